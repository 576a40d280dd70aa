"""Binding of the managed helpers of the 3D module's IList and ICol
wrappers on first use, seen in fresh interpreters through the stand-ins'
bind log: a list type binds its list helper (20 entry points), then its
collection helper (8), then its enumerable; a collection type binds its
collection helper with the type helpers (13), then its enumerable. A
helper that lacks an entry point stops binding there and makes the types
that need it unusable, with the same error on every later use."""

import unittest

from kubrix_ilist_fixture import (CHAINED, COLLECTION_ENTRIES, COLLECTION_ROWS, LIST_ENTRIES,
                                  LIST_ROWS, ROWS, TYPE_HELPERS, collection_helper, list_helper,
                                  type_name)
from kubrix_generic_fixture import ASSEMBLY, HELPERS, binding_text, enumerable_entries, first_use

NODE, POSE, INT32 = "F44BC945", "FD7D0633", "A4A29720"


def use_of(m8):
    return "G.%s._type_of()" % type_name(m8)


def generic(lines):
    """The bind-log lines of the generic wrappers' managed helpers."""
    return [line for line in lines if line[1].startswith(HELPERS)]


def grouped(lines):
    """[(helper, [(entry, bound)])] of bind-log lines, a group per run of
    lines of one helper."""
    groups = []
    for _, helper, method, status in generic(lines):
        if not groups or groups[-1][0] != helper:
            groups.append((helper, []))
        groups[-1][1].append((method, status == "0"))
    return groups


def expected_groups(m8):
    """The helpers and entry points that the first use of the row's type
    binds, in order."""
    own = ([(HELPERS + list_helper(m8), LIST_ENTRIES),
            (HELPERS + collection_helper(m8), COLLECTION_ENTRIES)]
           if any(row.m8 == m8 for row in LIST_ROWS) else
           [(HELPERS + collection_helper(m8), COLLECTION_ENTRIES + TYPE_HELPERS)])
    return own + [(HELPERS + "SiApiEnumerable_" + m8, enumerable_entries(m8))]


class FirstUseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.uses = [use_of(row.m8) for row in ROWS]
        cls.found = first_use(cls.uses)

    def test_import_binds_none_of_these_helpers(self):
        helpers = {HELPERS + list_helper(r.m8) for r in ROWS}
        helpers |= {HELPERS + collection_helper(r.m8) for r in ROWS}
        self.assertEqual([line for line in self.found["import"] if line[1] in helpers], [])

    def test_each_type_binds_its_helpers_in_order_once(self):
        for row, ((error, added), (again, added_again)) in zip(ROWS, self.found["uses"]):
            with self.subTest(type_name(row.m8)):
                self.assertIsNone(error)
                self.assertIsNone(again)
                self.assertTrue(all(line[0] == ASSEMBLY for line in generic(added)), added)
                self.assertEqual(grouped(added),
                                 [(helper, [(entry, True) for entry in entries])
                                  for helper, entries in expected_groups(row.m8)])
                self.assertEqual(generic(added_again), [])

    def test_totals(self):
        lines = [line for results in self.found["uses"] for line in results[0][1]]
        lists = [line for line in lines if line[1].startswith(HELPERS + "SiApiCntList_")]
        cols = [line for line in lines if line[1].startswith(HELPERS + "SiApiCntCollection_")]
        self.assertEqual((len(lists), len(cols)), (500, 226))
        # A collection-only element has no list helper.
        for row in COLLECTION_ROWS:
            self.assertNotIn(HELPERS + list_helper(row.m8), {line[1] for line in lines})


class MissingEntryPointTest(unittest.TestCase):
    """Each row: the entry point removed (or offered under another name),
    the bind-log lines that the first use of the type adds, and the error
    of that type's uses (its own helper's text, or the chained error over
    a dependency's). The other uses work as before."""

    USES = {"node": use_of(NODE), "pose": use_of(POSE), "int32": use_of(INT32),
            "node member": "k.Node().child_nodes", "pose member": "k.Scene().poses"}
    ROWS = [
        # The collection helper of a list type is a dependency, checked
        # whole though no list operation calls its "CountOf"; the
        # enumerable is then not asked.
        (collection_helper(NODE) + "::CountOf", "node",
         [(list_helper(NODE), LIST_ENTRIES, None), (collection_helper(NODE), COLLECTION_ENTRIES,
                                                    "CountOf")], "chained"),
        # The fourth entry is spelt "SqSetItemNoChek"; the right spelling
        # does not bind, and nothing after it is asked for.
        (list_helper(NODE) + "::SqSetItemNoChek=SqSetItemNoCheck", "node",
         [(list_helper(NODE), LIST_ENTRIES[:4], "SqSetItemNoChek")], "own"),
        (list_helper(NODE) + "::btp_AreSameProtoType", "node",
         [(list_helper(NODE), LIST_ENTRIES, "btp_AreSameProtoType")], "own"),
        ("SiApiEnumerable_" + NODE + "::GetEnumerator", "node",
         [(list_helper(NODE), LIST_ENTRIES, None), (collection_helper(NODE), COLLECTION_ENTRIES,
                                                    None),
          ("SiApiEnumerable_" + NODE, ["GetEnumerator"], "GetEnumerator")], "chained"),
        # A collection type's type helpers belong to its own helper.
        (collection_helper(POSE) + "::btp_IsAssignable", "pose",
         [(collection_helper(POSE), COLLECTION_ENTRIES + TYPE_HELPERS[:4], "btp_IsAssignable")],
         "own"),
        ("SiApiEnumerable_" + POSE + "::GetEnumerator", "pose",
         [(collection_helper(POSE), COLLECTION_ENTRIES + TYPE_HELPERS, None),
          ("SiApiEnumerable_" + POSE, ["GetEnumerator"], "GetEnumerator")], "chained"),
    ]

    def test_a_missing_entry_point(self):
        uses = list(self.USES.values())
        for removed, broken, lines, state in self.ROWS:
            with self.subTest(removed=removed):
                found = dict(zip(self.USES, first_use(uses, HELPERS + removed)["uses"]))
                (error, added), (again, added_again) = found[broken]
                helper, method = removed.split("::")
                text = binding_text(HELPERS + helper, method.split("=")[0])
                wanted = [["TypeError", text]]
                if state == "chained":
                    wanted.insert(0, ["TypeError", CHAINED])
                self.assertEqual(error, wanted)
                self.assertEqual((again, generic(added_again)), (error, []))
                self.assertEqual(grouped(added), [
                    (HELPERS + h, [(e, e != failed) for e in entries])
                    for h, entries, failed in lines])
                # A member whose result is that type raises the same error
                # and binds nothing more; the other types are unaffected.
                member = found[broken + " member"]
                self.assertEqual([member[0][0], generic(member[0][1])], [error, []])
                for name, ((other, _), _) in found.items():
                    if not name.startswith(broken):
                        self.assertIsNone(other, name)


if __name__ == "__main__":
    unittest.main()
