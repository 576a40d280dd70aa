"""The 3D module's generic wrappers: the `_generic` submodule's types and
marks, the binding of their managed helpers on first use (fresh
interpreters with the stand-ins' bind log, and helpers that lack an entry
point), the type helpers and comparison of arrays, lists and iterators,
the iterator protocol, the array and list argument converters through
`Matrix4(m)` and `ImageRenderOptions.asset_directories`, and the faults the
3D wrappers must not have (silent failures, cut indexes, self-assignment,
sources that change while they are read)."""

import sys
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, error_chain
from korvex_testbed import wrapper_handle as handle_of
from kubrix_generic_fixture import (ASSEMBLY, CONTROL, GENERIC, HELPERS, binding_text, boxed,
                                    enumerable_entries, first_use, managed_array, managed_list)

PLACEHOLDERS = "Korvex.Marlux.Interop."
INTEROP = k._marlux._interop
MODULE = "korvex.kubrix._marlux._generic"
MATRIX4 = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Matrix4_FB77D528"
RENDER_OPTIONS = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_ImageRen_397D9354"
CHAINED = "one or more refereced type is not initialized"
TB_FAULT_STATUS = 2

# Readying and registration order of the submodule's 78 types.
ORDER = """
_ArrayWrapper_A4A29720 _IListWrapper_A4A29720 _ListWrapper_CBE911FC _IListWrapper_F36C42F6
_ArrayWrapper_CBE911FC _IListWrapper_F4822066 _ArrayWrapper_DAF680C1 _IListWrapper_29B75A02
_IListWrapper_DAF680C1 _ArrayWrapper_361B67C0 _IListWrapper_F44BC945 _ArrayWrapper_8CFAC268
_IterWrapper_ABC6A3BD _IterWrapper_FE65F165 _IListWrapper_8B4B1CEE _IterWrapper_1FFB0A0F
_ArrayWrapper_1BA766B5 _IListWrapper_18BDDF85 _IListWrapper_CBE911FC _ArrayWrapper_29B75A02
_IListWrapper_1BA766B5 _IListWrapper_B85AFE6F _ListWrapper_8A028265 _ListWrapper_B2322C55
_IListWrapper_E9794787 _IListWrapper_FACCC928 _IterWrapper_29AF0C10 _IListWrapper_29AF0C10
_IterWrapper_5ED1D8D0 _IListWrapper_5ED1D8D0 _IListWrapper_3199558B _ListWrapper_F44BC945
_IListWrapper_07637985 _IListWrapper_3BD44F18 _IListWrapper_B2322C55 _IListWrapper_37375028
_IListWrapper_EC695E95 _IColWrapper_FD7D0633 _ListWrapper_F372CE9B _IListWrapper_4F4F4155
_IListWrapper_8A107839 _IListWrapper_C7CA00E0 _IColWrapper_8927AD99 _IListWrapper_B9948951
_ArrayWrapper_57AC8DC4 _IterWrapper_F437B8C9 _ListWrapper_40FCDDB9 _IterWrapper_DAF680C1
_IterWrapper_361B67C0 _IterWrapper_A4A29720 _IterWrapper_CBE911FC _IterWrapper_F36C42F6
_IterWrapper_F4822066 _IterWrapper_29B75A02 _IterWrapper_F44BC945 _IterWrapper_8CFAC268
_IterWrapper_8B4B1CEE _IterWrapper_1BA766B5 _IterWrapper_18BDDF85 _IterWrapper_B85AFE6F
_IterWrapper_8A028265 _IterWrapper_B2322C55 _IterWrapper_E9794787 _IterWrapper_FACCC928
_IterWrapper_3199558B _IterWrapper_07637985 _IterWrapper_3BD44F18 _IterWrapper_37375028
_IterWrapper_EC695E95 _IterWrapper_FD7D0633 _IterWrapper_F372CE9B _IterWrapper_4F4F4155
_IterWrapper_8A107839 _IterWrapper_C7CA00E0 _IterWrapper_8927AD99 _IterWrapper_B9948951
_IterWrapper_57AC8DC4 _IterWrapper_40FCDDB9
""".split()

# Every row's element class is described: the whole order is built.
BUILT = list(ORDER)

ARRAYS_WITH_ILIST = {"A4A29720", "CBE911FC", "DAF680C1", "1BA766B5", "29B75A02"}
LISTS_WITH_ILIST = {"CBE911FC", "B2322C55", "F44BC945"}

# The managed helpers' entry points, in binding order.
ARRAY_ENTRIES = ["SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
                 "SqSetItemNoChek", "MpSetItems", "Reverse", "Sort", "IndexBy", "CountOf",
                 "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                 "btp_IsAssignable", "btp_AreSameProtoType"]
LIST_ENTRIES = ["SqLength", "Add", "Remove", "Clear", "SqContains", "SqGetItem",
                "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert", "RemoveAt", "Pop",
                "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems", "MpRemoveItems", "Reverse",
                "Sort", "IndexBy", "CountOf", "EnsureCapacity", "btp_TypeOf", "btp_CastTo",
                "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable", "btp_AreSameProtoType"]
ENUMERATOR_ENTRIES = ["MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable",
                      "btp_AreSameProtoType"]
TYPE_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable",
                "btp_AreSameProtoType"]
CNT_LIST_ENTRIES = ["SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert",
                    "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
                    "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf"] + TYPE_HELPERS
# An IList's collection helper stops before the type helpers.
CNT_COLLECTION_ENTRIES = ["SqLength", "Add", "Remove", "Clear", "SqInplaceConcat",
                          "SqInplaceRepeat", "SqContains", "CountOf"]


def kind_of(name):
    """('Array' | 'List' | 'IList' | 'ICol' | 'Iter', M8) of a type name."""
    kind, m8 = name[1:].split("Wrapper_")
    return kind, m8


def calls(helper, method=None):
    """(method, arguments) of the call-log lines of one managed helper."""
    rows = [CONTROL.tb_call_log_entry(i).split("\t") for i in range(CONTROL.tb_call_log_count())]
    return [(r[2], r[3]) for r in rows if r[1] == helper and (method is None or r[2] == method)]


def managed_calls():
    return CONTROL.tb_call_log_count()


class Marked(object):
    """Carries the marks of a wrapper without being one."""
    _korvex_clr_host = None
    _korvex_clr_castable_obj = None

    @staticmethod
    def _type_of():
        raise AssertionError("a fake wrapper is never probed")


# ---------------------------------------------------------------------------
# The submodule


class SubmoduleTest(unittest.TestCase):
    def test_the_built_types_in_their_order(self):
        names = [n for n in vars(GENERIC) if not n.startswith("__")]
        self.assertEqual(names, BUILT)
        self.assertEqual(len(BUILT), 78)
        for name in BUILT:
            cls = getattr(GENERIC, name)
            self.assertEqual((cls.__name__, cls.__module__), (name, MODULE))
            self.assertEqual(repr(cls), "<class '%s.%s'>" % (MODULE, name))

    def test_marks_by_kind(self):
        placeholders = {INTEROP._IListWrapper, INTEROP._IColWrapper, INTEROP._IterableWrapper}
        for name in BUILT:
            kind, m8 = kind_of(name)
            if kind in ("IList", "ICol"):
                expected = {INTEROP._IterableWrapper}
            elif kind == "Iter":
                expected = {INTEROP._IDisposableWrapper, INTEROP._IterWrapper}
            else:
                expected = set(placeholders)
                if m8 in (ARRAYS_WITH_ILIST if kind == "Array" else LISTS_WITH_ILIST):
                    expected.add(getattr(GENERIC, "_IListWrapper_" + m8))
            with self.subTest(name):
                marks = getattr(GENERIC, name).__dict__
                self.assertEqual(set(marks["_additional_interfaces"]), expected)
                self.assertEqual(set(marks["_implicit_interfaces"]), expected)
                self.assertIsNone(marks["_korvex_clr_host"])
                self.assertIsNone(marks["_korvex_clr_castable_obj"])

    def test_bases(self):
        for name in BUILT:
            cls = getattr(GENERIC, name)
            with self.subTest(name):
                if kind_of(name)[0] == "Array":
                    self.assertEqual(cls.__bases__, (INTEROP._ArrayWrapper,))
                else:
                    self.assertEqual(cls.__bases__, (object,))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_no_constructor(self):
        for name in BUILT:
            cls = getattr(GENERIC, name)
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")


# ---------------------------------------------------------------------------
# Binding on first use, in fresh interpreters with the bind log


class FirstUseTest(unittest.TestCase):
    """Each type's first use binds its own helper, then the helpers it
    depends on that nothing bound before (an IList's collection helper
    first); nothing binds at import, and a second use binds nothing again."""

    @classmethod
    def setUpClass(cls):
        uses = ["G.%s._type_of()" % name for name in BUILT]
        cls.uses = uses
        cls.found = first_use(uses)

    def test_import_binds_nothing(self):
        self.assertEqual([r for r in self.found["import"] if r[1].startswith(HELPERS)], [])

    def test_each_first_use_binds_its_part_s_entry_points(self):
        seen = {r[1] for r in self.found["import"] if r[0] == ASSEMBLY}
        for code, results in zip(self.uses, self.found["uses"]):
            name = code.split(".")[1].split("(")[0]
            kind, m8 = kind_of(name)
            (error, added), (again, added_again) = results
            with self.subTest(name):
                self.assertEqual(added_again, [], "bound again")
                self.assertIsNone(error)
                self.assertEqual(again, None)
                self.assertTrue(all(r[0] == ASSEMBLY and r[3] == "0" for r in added), added)
                groups = []
                for _, helper, method, _ in added:
                    if not groups or groups[-1][0] != helper:
                        groups.append((helper, []))
                    groups[-1][1].append(method)
                own = {"Array": ("SiApiArray_", ARRAY_ENTRIES),
                       "List": ("SiApiList_", LIST_ENTRIES),
                       "IList": ("SiApiCntList_", CNT_LIST_ENTRIES),
                       "ICol": ("SiApiCntCollection_", CNT_COLLECTION_ENTRIES + TYPE_HELPERS),
                       "Iter": ("SiApiEnumerator_", ENUMERATOR_ENTRIES)}[kind]
                self.assertEqual(groups[0], (HELPERS + own[0] + m8, own[1]))
                if kind == "IList":
                    self.assertEqual(groups[1], (HELPERS + "SiApiCntCollection_" + m8,
                                                 CNT_COLLECTION_ENTRIES))
                    del groups[1]
                rest = [helper for helper, _ in groups[1:]]
                placeholders = [h for h in rest if h.startswith(PLACEHOLDERS)]
                generic = [h for h in rest if not h.startswith(PLACEHOLDERS)]
                # Dependencies: the runtime's placeholders, then the enumerable
                # of the same element, each bound by its first user only.
                self.assertEqual(rest, placeholders + generic)
                self.assertTrue(all(h not in seen for h in rest), rest)
                if kind == "Iter":
                    self.assertEqual(generic, [])
                    wanted = PLACEHOLDERS + "SiApiDisposable"
                    self.assertEqual(placeholders, [] if wanted in seen else [wanted])
                else:
                    wanted = HELPERS + "SiApiEnumerable_" + m8
                    self.assertEqual(generic, [] if wanted in seen else [wanted])
                    for helper, methods in groups[1:]:
                        if helper == wanted:
                            self.assertEqual(methods, enumerable_entries(m8))
                    if kind in ("List", "IList", "ICol"):
                        self.assertEqual(placeholders, [])
                    elif PLACEHOLDERS + "SiApiArray" not in seen:
                        self.assertEqual(placeholders[:1], [PLACEHOLDERS + "SiApiArray"])
                        self.assertIn(PLACEHOLDERS + "SiApiEnumerable", placeholders + list(seen))
                seen.update(g[0] for g in groups)


def run_first_use(uses, removed=None):
    return {name: results for name, results in zip(uses, first_use(uses.values(), removed)["uses"])}


class RemovedEntryPointTest(unittest.TestCase):
    """A helper that lacks an entry point stops binding there; the types
    that need it fail (their own helper without a cause, a dependency with
    the chained error), every other type keeps working, and the same text
    comes back on every later use without a second binding."""

    USES = {
        "array double": "G._ArrayWrapper_1BA766B5._type_of()",
        "array int": "G._ArrayWrapper_A4A29720._type_of()",
        "array str": "G._ArrayWrapper_CBE911FC._type_of()",
        "list str": "G._ListWrapper_CBE911FC._type_of()",
        "list node": "G._ListWrapper_F44BC945._type_of()",
        "iter node": "G._IterWrapper_F44BC945._type_of()",
        "iter double": "G._IterWrapper_1BA766B5._type_of()",
        "iter str": "G._IterWrapper_CBE911FC._type_of()",
        "to_array": "k.utilities.Matrix4.identity.to_array()",
        "matrix from list": "k.utilities.Matrix4([0.5] * 16)",
        "matrix from wrapper": "k.utilities.Matrix4(k.utilities.Matrix4.identity.to_array())",
        "matrix from node": "k.utilities.Matrix4(k.Node())",
        "extensions": "k.FileFormat.FBX7400ASCII.extensions",
        "directories": "k.ImageRenderOptions().asset_directories",
        "set directories": "setattr(k.ImageRenderOptions(), 'asset_directories', ['a'])",
        "directories from node": "setattr(k.ImageRenderOptions(), 'asset_directories', k.Node())",
    }
    ROWS = [
        # helper, entry point removed, entries asked for, {use: 'own' | 'chained'}
        ("SiApiArray_1BA766B5", "SqLength", ["SqLength"],
         {"array double": "own", "to_array": "own", "matrix from wrapper": "own",
          "matrix from node": "own"}),
        # The managed helper spells the ninth entry right.
        ("SiApiList_CBE911FC", "SqSetItemNoChek=SqSetItemNoCheck", LIST_ENTRIES[:9],
         {"list str": "own", "directories": "own", "directories from node": "own"}),
        ("SiApiEnumerator_F44BC945", "btp_CastAs", ENUMERATOR_ENTRIES[:4], {"iter node": "own"}),
        ("SiApiEnumerable_CBE911FC", "GetEnumerator", ["GetEnumerator"],
         {"array str": "chained", "list str": "chained", "extensions": "chained",
          "directories": "chained", "directories from node": "chained"}),
    ]

    @classmethod
    def setUpClass(cls):
        cls.usual = run_first_use(cls.USES, None)

    def check(self, found, broken, text):
        for name, ((error, _), (again, added_again)) in found.items():
            with self.subTest(use=name):
                state = broken.get(name)
                self.assertEqual(added_again, [])
                if state is None:  # as without the removal
                    self.assertEqual(error, self.usual[name][0][0])
                    continue
                if name.startswith("matrix"):  # an overloaded call lists every form's refusal
                    self.assertEqual(error[0][0], "TypeError")
                    self.assertIn(text, error[0][1])
                elif state == "own":
                    self.assertEqual(error, [["TypeError", text]])
                else:
                    self.assertEqual(error, [["TypeError", CHAINED], ["TypeError", text]])
                self.assertEqual(again, error)

    def test_without_a_removal(self):
        refused = {"matrix from node": "can't build Array value from 'korvex.kubrix.Node'",
                   "directories from node": "can't build List value from 'korvex.kubrix.Node'"}
        for name, ((error, _), _) in self.usual.items():
            if name in refused:
                self.assertEqual(error[0][0], "TypeError")
                self.assertIn(refused[name], error[0][1])
            else:
                self.assertIsNone(error, name)

    def test_a_missing_entry_point(self):
        for helper, method, asked, broken in self.ROWS:
            with self.subTest(helper=helper, method=method):
                found = run_first_use(self.USES, HELPERS + helper + "::" + method)
                lines = [line for results in found.values() for line in results[0][1]
                         if line[1] == HELPERS + helper]
                self.assertEqual([line[2] for line in lines], asked)
                self.assertEqual([line[3] == "0" for line in lines],
                                 [True] * (len(asked) - 1) + [False])
                self.check(found, broken, binding_text(HELPERS + helper, method.split("=")[0]))

    def test_a_missing_idisposable_placeholder_fails_every_iterator(self):
        found = run_first_use(self.USES, PLACEHOLDERS + "SiApiDisposable")
        broken = {name: "chained" for name in self.USES if name.startswith("iter")}
        for name in broken:
            error = found[name][0][0]
            self.assertEqual(error[0], ["TypeError", CHAINED], name)
            self.assertIn(PLACEHOLDERS + "SiApiDisposable", error[1][1], name)
            self.assertEqual(found[name][1][0], error, name)
        texts = {found[name][0][0][1][1] for name in broken}
        self.assertEqual(len(texts), 1)  # one text for all
        self.check(found, broken, texts.pop())


# ---------------------------------------------------------------------------
# Type helpers and comparison, one table over the three kinds


def an_array():
    return managed_array("A4A29720", [1, 2])


def a_list():
    return managed_list("F44BC945", [k.Node("a")])


def an_iterator():
    return iter(managed_array("A4A29720", [1, 2]))


KINDS = [
    ("array", an_array, HELPERS + "SiApiArray_A4A29720"),
    ("list", a_list, HELPERS + "SiApiList_F44BC945"),
    ("iterator", an_iterator, HELPERS + "SiApiEnumerator_A4A29720"),
]


class TypeHelperTest(LeakFree):
    def test_type_of_and_get_type(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x = make()
                cls = type(x)
                CONTROL.tb_call_log_clear()
                self.assertEqual(type(cls._type_of()).__name__, "Type")
                self.assertEqual(type(x._type_of()).__name__, "Type")
                self.assertEqual([m for m, _ in calls(helper)], ["btp_TypeOf"] * 2)
                self.assertEqual(type(x.get_type()).__name__, "Type")
                self.assertRaises(TypeError, cls._type_of, 1)

    def test_casts(self):
        vector = k.utilities.Vector3(1, 2, 3)
        for label, make, helper in KINDS:
            with self.subTest(label):
                x = make()
                cls = type(x)
                CONTROL.tb_call_log_clear()
                for method in (cls._cast_to, cls._cast_as, x._cast_to):
                    got = method(x)
                    self.assertNotEqual(got.status, 0)
                    self.assertIs(type(got.value), cls)
                    self.assertTrue(got.value == x)
                    self.assertNotEqual(handle_of(got.value), handle_of(x))
                self.assertEqual([m for m, _ in calls(helper) if m.startswith("btp_Cast")],
                                 ["btp_CastTo", "btp_CastAs", "btp_CastTo"])
                # Refused arguments call nothing; _cast_as(None) neither.
                CONTROL.tb_call_log_clear()
                for method, value in ((cls._cast_to, 3), (cls._cast_to, "x"),
                                      (cls._cast_as, None), (cls._cast_as, 3),
                                      (cls._cast_as, Marked()), (cls._cast_to, Marked()),
                                      (x._cast_from, 5), (x._cast_from, x)):
                    got = method(value)
                    self.assertEqual((got.status, got.value), (0, None), (method, value))
                self.assertEqual(calls(helper), [])
                self.assertRaises(TypeError, cls._cast_from, 5)
                # _cast_to(None) asks the managed side with a null value.
                got = cls._cast_to(None)
                self.assertIsNone(got.value)
                self.assertEqual([m for m, _ in calls(helper)], ["btp_CastTo"])
                # A struct wrapper: refused by arrays and lists, passed on by iterators.
                CONTROL.tb_call_log_clear()
                got = cls._cast_as(vector)
                assignable = cls._is_assignable(vector)
                self.assertEqual((got.value, assignable), (None, False))
                asked = [m for m, _ in calls(helper)]
                self.assertEqual(asked, ["btp_CastAs", "btp_IsAssignable"]
                                 if label == "iterator" else [])

    def test_is_assignable(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x = make()
                cls = type(x)
                CONTROL.tb_call_log_clear()
                for value in (3, None, "x", Marked()):
                    self.assertIs(cls._is_assignable(value), False)
                self.assertEqual(calls(helper), [])
                self.assertIs(cls._is_assignable(x), True)
                others = [kind for kind in KINDS if kind[0] != label]
                self.assertIs(cls._is_assignable(others[0][1]()), False)

    def test_reinterpret_obj(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x = make()
                cls = type(x)
                CONTROL.tb_call_log_clear()
                if label == "iterator":
                    for value in (3, x, None):
                        with self.assertRaises(TypeError) as caught:
                            cls._reinterpret_obj(value)
                        self.assertEqual(str(caught.exception),
                                         "cannot convert from  '%s' to '%s.%s'"
                                         % (type(value).__name__ if value is not x else
                                            "%s.%s" % (MODULE, cls.__name__),
                                            MODULE, cls.__name__))
                    self.assertEqual(calls(helper), [])
                    continue
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(3)
                self.assertEqual(str(caught.exception),
                                 "_reinterpret_obj() expects a .Net Object argument, got a int "
                                 "object")
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(x)  # a wrapper is no plain managed Object
                self.assertEqual(str(caught.exception),
                                 "_reinterpret_obj() expects a .Net Object argument, got a "
                                 "%s.%s object" % (MODULE, cls.__name__))
                got = cls._reinterpret_obj(boxed(x))
                self.assertIs(type(got), cls)  # the wrapper itself, not a cast result
                self.assertEqual([m for m, _ in calls(helper)], ["btp_ReInterpretObj"])
                self.assertTrue(got == x)

    def test_failures_without_an_error_raise(self):
        for label, make, helper in KINDS:
            x = make()
            cls = type(x)
            actions = [("btp_TypeOf", cls._type_of), ("btp_CastTo", lambda: cls._cast_to(x)),
                       ("btp_CastAs", lambda: cls._cast_as(x))]
            if label != "iterator":
                plain = boxed(x)
                actions.append(("btp_ReInterpretObj", lambda: cls._reinterpret_obj(plain)))
            for entry, action in actions:
                with self.subTest(label=label, entry=entry):
                    CONTROL.tb_fault_arm(1, TB_FAULT_STATUS)
                    try:
                        with self.assertRaises(RuntimeError):
                            action()
                        self.assertEqual(CONTROL.tb_fault_pending(), 0)
                    finally:
                        CONTROL.tb_fault_arm(0, 0)
                    CONTROL.tb_throw_next(helper, entry, "System.InvalidCastException", "no")
                    with self.assertRaisesRegex(RuntimeError, "InvalidCastException"):
                        action()

    def test_a_null_handle_is_the_managed_side_s_error(self):
        uses = {"array": len, "list": lambda x: x.append(k.Node()), "iterator": next}
        for label, make, _ in KINDS:
            with self.subTest(label):
                cls = type(make())
                empty = cls.__new__(cls)
                self.assertEqual(handle_of(empty), None)
                with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                    uses[label](empty)

    def test_assignability_reports_a_managed_exception(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x = make()
                CONTROL.tb_throw_next(helper, "btp_IsAssignable",
                                      "System.InvalidOperationException", "refused")
                with self.assertRaisesRegex(RuntimeError, "refused"):
                    type(x)._is_assignable(x)


class ComparisonTest(LeakFree):
    def test_equality_by_handle_then_managed_equality(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x, other = make(), make()
                alias = type(x)._cast_as(x).value
                self.assertTrue(x == x)
                self.assertFalse(x != x)
                self.assertTrue(x == alias)
                self.assertFalse(x != alias)
                self.assertFalse(x == other)
                self.assertTrue(x != other)
                for value in (None, 5, [1, 2], Marked()):
                    self.assertIs(x.__eq__(value), NotImplemented)
                    self.assertIs(x.__ne__(value), NotImplemented)
                    self.assertFalse(x == value)
                    self.assertTrue(x != value)

    def test_other_kinds_are_not_comparable(self):
        made = [make() for _, make, _ in KINDS]
        for i, x in enumerate(made):
            for j, y in enumerate(made):
                if i != j:
                    self.assertFalse(x == y, (i, j))

    def test_ordering_asks_the_prototype_first(self):
        for label, make, helper in KINDS:
            with self.subTest(label):
                x, other = make(), make()
                CONTROL.tb_call_log_clear()
                with self.assertRaises(TypeError):
                    x < other  # noqa: B015
                # Both sides are asked before Python gives up.
                self.assertEqual([m for m, _ in calls(helper)],
                                 ["btp_TypeOf", "btp_AreSameProtoType"] * 2)
                CONTROL.tb_call_log_clear()
                self.assertFalse(x == Marked())
                self.assertEqual(calls(helper), [])


# ---------------------------------------------------------------------------
# Iterators


SOURCES = [
    ("int32 array", lambda: managed_array("A4A29720", [5, -1]), [5, -1],
     HELPERS + "SiApiEnumerator_A4A29720", HELPERS + "SiApiEnumerable_A4A29720"),
    ("str list", lambda: managed_list("CBE911FC", ["a", None]), ["a", None],
     HELPERS + "SiApiEnumerator_CBE911FC", HELPERS + "SiApiEnumerable_CBE911FC"),
    ("double array", lambda: managed_array("1BA766B5", []), [],
     HELPERS + "SiApiEnumerator_1BA766B5", HELPERS + "SiApiEnumerable_1BA766B5"),
]


class IteratorTest(LeakFree):
    def test_protocol(self):
        for label, make, values, enumerator, _ in SOURCES:
            with self.subTest(label):
                source = make()
                it = iter(source)
                self.assertEqual(type(it).__name__, "_IterWrapper_" + enumerator[-8:])
                self.assertTrue(repr(it).startswith("<%s._IterWrapper_" % MODULE))
                second = iter(source)
                self.assertIsNot(second, it)
                self.assertNotEqual(handle_of(second), handle_of(it))
                count = sys.getrefcount(it)
                again = iter(it)
                self.assertIs(again, it)
                self.assertEqual(sys.getrefcount(it), count + 1)
                del again
                self.assertEqual([next(it) for _ in values], values)
                CONTROL.tb_call_log_clear()
                for _ in range(3):
                    with self.assertRaises(StopIteration) as caught:
                        next(it)
                    self.assertEqual(caught.exception.args, ())
                self.assertEqual([m for m, _ in calls(enumerator)], ["MoveNext"] * 3)
                self.assertEqual(list(second), values)
                managed_type = CONTROL.tb_handle_type_name(handle_of(it))
                CONTROL.tb_script_hash(managed_type, 41)
                self.assertEqual(hash(it), 41)  # the managed hash code
                CONTROL.tb_script_hash(managed_type, -1)
                self.assertEqual(hash(it), -2)
                CONTROL.tb_script_clear(managed_type)

    def test_with_disposes(self):
        for label, make, values, _, _ in SOURCES:
            with self.subTest(label):
                source = make()
                with iter(source) as it:
                    self.assertEqual(type(it).__name__,
                                     "_IterWrapper_" + type(source).__name__[-8:])
                    handle = handle_of(it)
                    self.assertFalse(CONTROL.tb_handle_is_disposed(handle))
                self.assertTrue(CONTROL.tb_handle_is_disposed(handle))
                self.assertEqual(handle_of(it), handle)  # kept until deallocated
                with self.assertRaises(KeyError):
                    with iter(source):
                        raise KeyError("passes")
                self.assertIsNone(iter(source).__exit__(1, 2, 3))

    def test_no_constructor(self):
        cls = type(iter(managed_array("A4A29720", [])))
        with self.assertRaises(TypeError) as caught:
            cls()
        self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_failed_steps_raise(self):
        for label, make, values, enumerator, enumerable in SOURCES:
            with self.subTest(label):
                source = make()
                it = iter(source)
                CONTROL.tb_throw_next(enumerator, "MoveNext", "System.InvalidOperationException",
                                      "changed")
                with self.assertRaisesRegex(RuntimeError, "changed"):
                    next(it)
                CONTROL.tb_fault_arm(1, TB_FAULT_STATUS)  # a failure with no error set
                with self.assertRaises(RuntimeError):
                    next(it)
                CONTROL.tb_throw_next(enumerable, "GetEnumerator", "System.Exception", "none")
                with self.assertRaisesRegex(RuntimeError, "none"):
                    iter(source)
                CONTROL.tb_fault_arm(1, TB_FAULT_STATUS)
                with self.assertRaises(RuntimeError):
                    iter(source)
                self.assertEqual(list(iter(source)), values)

    def test_a_null_enumerator_is_none(self):
        source = managed_array("A4A29720", [1])
        # Success with no enumerator written.
        CONTROL.tb_script_result(HELPERS + "SiApiEnumerable_A4A29720", "GetEnumerator", "0")
        self.assertIsNone(type(source).__iter__(source))
        with self.assertRaises(TypeError):
            iter(source)


# ---------------------------------------------------------------------------
# Array and list arguments


class FloatList(list):
    def __getitem__(self, index):
        raise AssertionError("read through the list interface")


class Sized(object):
    """A sized sequence whose every item is one object; with a failure, its
    items after the first raise it."""

    def __init__(self, item, size, failure=None):
        self.item, self.size, self.failure = item, size, failure

    def __len__(self):
        return self.size

    def __getitem__(self, index):
        if index >= self.size:
            raise IndexError(index)
        if index and self.failure is not None:
            raise self.failure
        return self.item


def sixteen():
    return [float(i) / 2 for i in range(16)]


class ConverterTest(LeakFree):
    def logged(self, binding, entry):
        found = calls(binding, entry)
        self.assertEqual(len(found), 1, found)
        return found[0][1]

    def test_double_array_argument(self):
        matrix = k.utilities.Matrix4
        own = matrix(sixteen()).to_array()
        self.assertIs(type(own), GENERIC._ArrayWrapper_1BA766B5)
        accepted = [
            (None, "variant(0, null)", None),
            (own, "variant(0, ", sixteen()),
            (FloatList(sixteen()), "variant(2, ", sixteen()),
            (tuple(sixteen()), "variant(3, ", sixteen()),
            (range(16), "variant(3, ", [float(i) for i in range(16)]),
            (Sized(0.5, 16), "variant(3, ", [0.5] * 16),
        ]
        for value, logged, values in accepted:
            with self.subTest(value=type(value).__name__):
                CONTROL.tb_call_log_clear()
                if values is None:  # a null array reaches the managed side, which refuses it
                    self.assertRaises(RuntimeError, matrix, value)
                else:
                    self.assertEqual(matrix(value).to_array()[:], values)
                self.assertTrue(self.logged(MATRIX4, "ctor_003_Matrix4").startswith(logged))
        refused = [((x for x in sixteen()), "generator"), (set(sixteen()), "set"), (5, "int"),
                   (k.utilities.Vector3(1, 2, 3), "korvex.kubrix.utilities.Vector3"),
                   (k.Node(), "korvex.kubrix.Node"), (Marked(), "Marked"),
                   (managed_array("A4A29720", [1] * 16),
                    MODULE + "._ArrayWrapper_A4A29720"),
                   (managed_list("CBE911FC", ["a"]), MODULE + "._ListWrapper_CBE911FC")]
        for value, name in refused:
            with self.subTest(refused=name):
                CONTROL.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    matrix(value)
                self.assertIn("can't build Array value from '%s'" % name, caught.exception.args[0])
                self.assertEqual(calls(MATRIX4, "ctor_003_Matrix4"), [])
        # An item refused inside the managed call is that call's error,
        # collected by the managed side.
        for value in ("0123456789abcdef", sixteen()[:15] + ["x"], Sized("x", 16)):
            with self.subTest(items=type(value).__name__):
                with korvex_testbed.raises_callback_error(self, TypeError,
                                                          "can't build 'Double' from 'str'"):
                    matrix(value)

    def test_string_list_argument(self):
        options = k.ImageRenderOptions()
        other = k.ImageRenderOptions()
        other.asset_directories = ["x", "y"]
        own = other.asset_directories
        self.assertIs(type(own), GENERIC._ListWrapper_CBE911FC)

        class Strings(list):
            pass

        accepted = [
            (["a", None], "variant(2, ", ["a", None]),
            (None, "variant(0, null)", None),
            (own, "variant(0, ", ["x", "y"]),
            (Strings(["a"]), "variant(2, ", ["a"]),
            (("a", "b"), "variant(3, ", ["a", "b"]),
            ("ab", "variant(3, ", ["a", "b"]),
            (Sized("s", 2), "variant(3, ", ["s", "s"]),
            ([], "variant(2, ", []),
        ]
        for value, logged, values in accepted:
            with self.subTest(value=type(value).__name__):
                CONTROL.tb_call_log_clear()
                options.asset_directories = value
                self.assertIn(logged, self.logged(RENDER_OPTIONS, "set_AssetDirectories"))
                got = options.asset_directories
                self.assertEqual(None if got is None else got[:], values)
        refused = [((x for x in "ab"), "generator"), ({"a"}, "set"), (5, "int"),
                   (k.utilities.Vector3(1, 2, 3), "korvex.kubrix.utilities.Vector3"),
                   (k.Node(), "korvex.kubrix.Node"), (Marked(), "Marked"),
                   (k.FileFormat.FBX7400ASCII.extensions, MODULE + "._ArrayWrapper_CBE911FC"),
                   (managed_list("F44BC945", []), MODULE + "._ListWrapper_F44BC945")]
        options.asset_directories = ["kept"]
        for value, name in refused:
            with self.subTest(refused=name):
                CONTROL.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    options.asset_directories = value
                self.assertEqual(str(caught.exception), "can't build List value from '%s'" % name)
                self.assertEqual(calls(RENDER_OPTIONS, "set_AssetDirectories"), [])
        for value in (range(2), ["a", 5], Sized(5, 1)):
            with self.subTest(items=type(value).__name__):
                with korvex_testbed.raises_callback_error(self, TypeError,
                                                          "can't build String from 'int'"):
                    options.asset_directories = value
        with self.assertRaises(TypeError):
            del options.asset_directories

    def test_assignability_errors_end_the_conversion(self):
        node = k.Node()
        rows = [(HELPERS + "SiApiArray_1BA766B5", lambda: k.utilities.Matrix4(node)),
                (HELPERS + "SiApiList_CBE911FC",
                 lambda: setattr(k.ImageRenderOptions(), "asset_directories", node))]
        for helper, action in rows:
            with self.subTest(helper):
                CONTROL.tb_throw_next(helper, "btp_IsAssignable", "System.Exception", "probe")
                with self.assertRaises(Exception) as caught:
                    action()
                self.assertIn(["RuntimeError", "Proxy error(System.Exception): probe"],
                              error_chain(caught.exception) + [
                                  [type(e).__name__, str(e)]
                                  for e in [caught.exception.__context__] if e is not None])

    def test_sequence_items_are_given_back(self):
        item = float("1.25")
        text = "generic item %d" % id(self)
        counts = sys.getrefcount(item), sys.getrefcount(text)
        k.utilities.Matrix4(Sized(item, 16))
        options = k.ImageRenderOptions()
        options.asset_directories = Sized(text, 3)
        options.asset_directories = [text, text]
        with korvex_testbed.raises_callback_error(self, TypeError):
            options.asset_directories = [text, 5]
        with korvex_testbed.raises_callback_error(self, TypeError):
            k.utilities.Matrix4([item] * 15 + ["x"])
        del options
        self.assertEqual((sys.getrefcount(item), sys.getrefcount(text)), counts)


# ---------------------------------------------------------------------------
# Faults the wrappers must not have


class Shrinking(str):
    """A string that empties the list it sits in when a converter asks for
    its class."""

    @property
    def __class__(self):
        del self.source[:]
        return str


class MendedTest(LeakFree):
    def test_wide_indexes_are_never_cut(self):
        for label, x, helper in (
                ("array", managed_array("A4A29720", [1, 2]), HELPERS + "SiApiArray_A4A29720"),
                ("list", managed_list("CBE911FC", ["a", "b"]), HELPERS + "SiApiList_CBE911FC")):
            with self.subTest(label):
                value = x[0]
                CONTROL.tb_call_log_clear()
                for key in (2 ** 32, 2 ** 32 + 1, -2 ** 32 - 1, 2 ** 40, -2 ** 62):
                    with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                        x[key]
                    with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                        x[key] = value
                    if label == "list":
                        with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                            del x[key]
                        with self.assertRaisesRegex(IndexError, "^pop index out of range$"):
                            x.pop(key)
                asked = {m for m, _ in calls(helper)}
                self.assertFalse(asked & {"SqGetItem", "SqSetItem", "RemoveAt", "Pop"}, asked)
                self.assertEqual(x.index(x[1], -2 ** 40, 2 ** 40), 1)
                self.assertEqual(x.index(x[1], 1, 2 ** 32), 1)
                with self.assertRaisesRegex(ValueError, "^value is not in list$"):
                    x.index(x[0], 2 ** 32)
                self.assertEqual(len(x), 2)

    def test_huge_repetitions_raise_before_reading(self):
        for label, x, helper in (
                ("array", managed_array("A4A29720", [1, 2]), HELPERS + "SiApiArray_A4A29720"),
                ("list", managed_list("CBE911FC", ["a", "b"]), HELPERS + "SiApiList_CBE911FC")):
            with self.subTest(label):
                CONTROL.tb_call_log_clear()
                for count in (2 ** 62, 2 ** 63 - 1):
                    self.assertRaises(MemoryError, lambda: x * count)
                    self.assertRaises(MemoryError, lambda: count * x)
                self.assertEqual(calls(helper, "SqGetItemNoCheck"), [])
                if label == "list":
                    for count in (2 ** 62, 2 ** 32 + 1):  # never cut to 1
                        with self.assertRaises(MemoryError):
                            x *= count
                    self.assertEqual(calls(helper, "SqInplaceRepeat"), [])
                    self.assertEqual(x[:], ["a", "b"])
                    x *= -2 ** 40
                    self.assertEqual(x[:], [])

    def test_silent_failures_raise(self):
        """Every managed call of these operations, made to fail without
        an error, fails the operation; none answers a value or ends an
        iteration quietly."""
        def strings():
            return managed_list("CBE911FC", ["a", "b"])

        def numbers():
            return managed_array("A4A29720", [1, 2])

        actions = [
            ("len", numbers, len), ("item", numbers, lambda x: x[0]),
            ("str item", strings, lambda x: x[1]), ("str slice", strings, lambda x: x[0:2]),
            ("str copy", strings, lambda x: x.copy()),
            ("object slice", lambda: managed_list("F372CE9B", [1, "b"]), lambda x: x[:]),
            ("bytes slice", lambda: managed_list("8A028265", [bytearray(b"a")]),
             lambda x: x[:]),
            ("str array slice", lambda: managed_array("CBE911FC", ["a", "b"]),
             lambda x: x[::-1]),
            ("str array repeat", lambda: managed_array("CBE911FC", ["a"]), lambda x: x * 2),
            ("pop", strings, lambda x: x.pop(0)), ("pop last", strings, lambda x: x.pop()),
            ("set", numbers, lambda x: x.__setitem__(0, 3)),
            ("delete", strings, lambda x: x.__delitem__(0)),
            ("iterate", numbers, list), ("iterate str", strings, list),
        ]
        for label, make, action in actions:
            x = make()
            CONTROL.tb_call_log_clear()
            action(x)
            made = managed_calls()
            self.assertGreater(made, 0, label)
            for nth in range(1, made + 1):
                with self.subTest(label=label, nth=nth):
                    x = make()
                    fired = CONTROL.tb_fault_fired()
                    CONTROL.tb_fault_arm(nth, TB_FAULT_STATUS)
                    try:
                        action(x)
                    except RuntimeError:
                        self.assertEqual(CONTROL.tb_fault_fired(), fired + 1)
                    else:
                        # Only calls that give a handle back cannot fail.
                        self.assertEqual(CONTROL.tb_fault_fired(), fired, "no error")
                    finally:
                        CONTROL.tb_fault_arm(0, 0)

    def test_reversed_self_assignment(self):
        for label, make, helper, values in (
                ("array", managed_array, HELPERS + "SiApiArray_A4A29720", [1, 2, 3, 4]),
                ("list", managed_list, HELPERS + "SiApiList_CBE911FC", ["a", "b", "c", "d"])):
            m8 = helper[-8:]
            for declined in (False, True):
                with self.subTest(label=label, declined=declined):
                    if declined:
                        CONTROL.tb_script_result(helper, "MpSetItems", "0")
                    x = make(m8, values)
                    x[::-1] = x
                    self.assertEqual(x[:], values[::-1])
                    alias = type(x)._cast_as(x).value
                    x[:] = alias[::-1]
                    x[::-1] = alias
                    self.assertEqual(x[:], values[::-1])
                    x[1:3] = x[2:0:-1]
                    self.assertEqual(x[:], [values[3], values[1], values[2], values[0]])
                    CONTROL.tb_script_clear(None)

    def test_a_source_failing_partway_changes_nothing(self):
        for label, x in (("array", managed_array("A4A29720", [1, 2])),
                         ("object list", managed_list("F372CE9B", [1, 2]))):
            with self.subTest(label):
                with self.assertRaisesRegex(KeyError, "partway"):
                    x[:] = Sized(9, 2, KeyError("partway"))
                self.assertEqual(x[:], [1, 2])

    def test_a_source_that_shrinks_while_converted(self):
        actions = [("slice", lambda x, source: x.__setitem__(slice(None), source), 3),
                   ("extend", lambda x, source: x.extend(source), 6),
                   ("+=", lambda x, source: x.__iadd__(source), 6)]
        for label, action, length in actions:
            with self.subTest(label):
                x = managed_list("F372CE9B", [0, 0, 0])
                items = [Shrinking("a"), str(1000), str(1001)]
                items[0].source = items
                try:
                    action(x, items)
                except (ValueError, RuntimeError, IndexError):
                    pass
                else:
                    self.assertEqual(x[-3:], ["a", "1000", "1001"])
                    self.assertEqual(len(x), length)

    def test_fake_marks_are_never_read(self):
        class MarkedSequence(Sized, Marked):
            def __init__(self):
                Sized.__init__(self, 7, 1)

        array = managed_array("A4A29720", [1])
        numbers = managed_list("F372CE9B", [1])
        CONTROL.tb_call_log_clear()
        for x in (array, numbers, iter(array)):
            self.assertFalse(x == MarkedSequence())
        array[0:1] = MarkedSequence()
        numbers[0:1] = MarkedSequence()
        numbers.extend(MarkedSequence())
        numbers += MarkedSequence()
        self.assertEqual((array[:], numbers[:]), ([7], [7, 7, 7]))
        self.assertEqual([m for m, _ in calls(HELPERS + "SiApiArray_A4A29720")
                          if m in ("MpSetItems", "btp_AreSameProtoType")], [])
        self.assertEqual([m for m, _ in calls(HELPERS + "SiApiList_F372CE9B")
                          if m in ("MpSetItems", "SqInplaceConcat", "btp_AreSameProtoType")], [])


if __name__ == "__main__":
    unittest.main()
