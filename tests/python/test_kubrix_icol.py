"""The 3D module's managed collections as sized, searchable, growable
Python collections: the two stand-alone collections (of Pose and of
Deformer) and the collection side of the lists (length, membership,
append, remove, clear, contains go to the collection helper), the
concatenation, repetition and copy that read a collection through its
enumeration, and what happens when that enumeration disagrees with the
count the collection reports."""

import operator
import os
import sys
import unittest

import korvex.kubrix as k
import korvex_testbed
from kubrix_generic_fixture import CONTROL, LeakFree
from kubrix_icol_fixture import (COLLECTIONS, DEFORMER, INT32, INTS, NODE, POSE, STR, UNIT, VEC4,
                                 arguments, collection_helper, entries, enumerable_helper,
                                 enumerator_helper, list_helper, managed_collection, sample,
                                 script, throw, wrapper_type)

HERE = os.path.dirname(os.path.abspath(__file__))
NOT_THERE = "list.remove(x): x not in list"
NOT_ITERABLE = "argument must be iterable or sequence"
CLASS_NAMES = {POSE: "Pose", DEFORMER: "Deformer", NODE: "Node"}


class ShapeTest(unittest.TestCase):
    def test_collections_have_no_item_access(self):
        for m8 in COLLECTIONS:
            items = managed_collection(m8, [sample(m8)])
            for run in (lambda c: c[0], lambda c: c[0:1], lambda c: operator.setitem(c, 0, None),
                        lambda c: operator.delitem(c, 0)):
                with self.subTest(m8=m8, run=run):
                    with self.assertRaises(TypeError):
                        run(items)
            for name in ("insert", "pop", "index", "sort", "reverse"):
                with self.subTest(m8=m8, name=name):
                    self.assertFalse(hasattr(items, name))
                    with self.assertRaises(AttributeError):
                        getattr(items, name)
            for name in ("append", "remove", "clear", "extend", "contains", "count", "copy",
                         "length", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj",
                         "_cast_as", "_is_assignable", "get_type"):
                with self.subTest(m8=m8, name=name):
                    self.assertTrue(hasattr(items, name))

    def test_length_is_read_only(self):
        for m8 in (POSE, NODE):
            items = managed_collection(m8)
            with self.subTest(m8=m8):
                with self.assertRaises(AttributeError):
                    items.length = 3
                with self.assertRaises(AttributeError):
                    del items.length
                self.assertEqual(items.length, 0)


class HostileTest(LeakFree):
    def test_a_bare_collection_fails_through_the_managed_side(self):
        # `T.__new__(T)` holds no managed collection: every operation gets
        # the managed side's NullReferenceException.
        for m8 in COLLECTIONS:
            cls = wrapper_type(m8)
            bare = cls.__new__(cls)
            for name, run in (("len", len), ("append", lambda c: c.append(None)),
                              ("copy", lambda c: c.copy()), ("+", lambda c: c + []),
                              ("in", lambda c: None in c), ("*", lambda c: c * 2),
                              ("iter", list), ("extend", lambda c: c.extend([None])),
                              ("count", lambda c: c.count(None))):
                with self.subTest(m8=m8, operation=name):
                    with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                        run(bare)

    def test_collections_of_other_elements_are_not_equal(self):
        poses, children = k.Scene().poses, k.Node().child_nodes
        deformers = managed_collection(DEFORMER)
        for one, other in ((poses, children), (children, poses), (poses, deformers)):
            self.assertFalse(one == other)
            self.assertTrue(one != other)


class CollectionOperationsTest(LeakFree):
    """The same on both collections and on a list, all through the
    collection helper."""

    def test_an_empty_collection(self):
        for m8 in COLLECTIONS + (NODE,):
            with self.subTest(m8=m8):
                items = managed_collection(m8)
                one = sample(m8)
                self.assertEqual((len(items), items.length), (0, 0))
                self.assertEqual(items.copy(), [])
                self.assertFalse(one in items)
                self.assertIs(items.contains(one), False)
                self.assertEqual(items.count(one), 0)
                with self.assertRaises(ValueError) as caught:
                    items.remove(one)
                self.assertEqual(str(caught.exception), NOT_THERE)

    def test_operations_reach_the_collection_helper(self):
        for m8 in COLLECTIONS + (NODE,):
            with self.subTest(m8=m8):
                items = managed_collection(m8)
                a, b = sample(m8, "a"), sample(m8, "b")
                CONTROL.tb_call_log_clear()
                self.assertIsNone(items.append(a))
                self.assertIsNone(items.append(b))
                items.append(a)
                self.assertEqual((len(items), items.length), (3, 3))
                self.assertIs(a in items, True)
                self.assertIs(items.contains(b), True)
                count = items.count(a)
                self.assertEqual((type(count), count), (int, 2))
                self.assertIsNone(items.remove(a))
                self.assertEqual(items.copy(), [b, a])
                self.assertIsNone(items.clear())
                self.assertEqual(len(items), 0)
                logged = entries(collection_helper(m8))
                # Adds, removals and the clearing are the collection helper's,
                # never the list helper's.
                self.assertEqual(logged.count("Add"), 3)
                self.assertEqual(logged.count("Remove"), 1)
                self.assertEqual(logged.count("Clear"), 1)
                self.assertEqual(logged.count("SqContains"), 2)
                if m8 in COLLECTIONS:
                    self.assertEqual(logged.count("CountOf"), 1)
                else:
                    self.assertNotIn("CountOf", logged)
                    helper_calls = entries(list_helper(m8))
                    self.assertIn("CountOf", helper_calls)
                    for entry in ("Add", "Remove", "Clear", "SqContains", "SqLength"):
                        self.assertNotIn(entry, helper_calls)

    def test_null_elements(self):
        for m8 in COLLECTIONS + (NODE,):
            with self.subTest(m8=m8):
                items = managed_collection(m8, [None])
                self.assertEqual(items.copy(), [None])
                self.assertIn(None, items)
                self.assertEqual(items.count(None), 1)
                items.remove(None)
                self.assertEqual(len(items), 0)

    def test_elements_of_another_kind_are_refused(self):
        for m8 in COLLECTIONS + (NODE,):
            items = managed_collection(m8, [sample(m8)])
            text = "^can't build %s value from 'str'$" % CLASS_NAMES[m8]
            for run in (lambda c: c.append("a"), lambda c: c.remove("a"),
                        lambda c: "a" in c, lambda c: c.contains("a"), lambda c: c.count("a"),
                        lambda c: c.extend(["a"])):
                with self.subTest(m8=m8, run=run):
                    CONTROL.tb_call_log_clear()
                    with self.assertRaisesRegex(TypeError, text):
                        run(items)
                    self.assertEqual(entries(collection_helper(m8)), [])
            self.assertEqual(len(items), 1)

    def test_kinds_of_list_elements(self):
        # (element, a value, another value, a refused value and its text)
        vec = k.utilities.Vector4
        rows = [
            (INT32, 2.9, 7, True, "can't build 'Int32' from 'bool'"),
            (STR, "a", None, 5, "can't build String from 'int'"),
            (VEC4, vec(1, 2, 3, 4), vec(0, 0, 0, 1), None,
             "can't build Vector4 value from 'NoneType'"),
            (INTS, None, [1, 2], 5, "can't build Array value from 'int'"),
            (UNIT, None, None, "a", "can't build ITextureUnit value from 'str'"),
        ]
        for m8, one, other, refused, text in rows:
            with self.subTest(m8=m8):
                items = managed_collection(m8)
                CONTROL.tb_call_log_clear()
                items.append(one)
                items.append(other)
                self.assertEqual(len(items), 2)
                self.assertTrue(items.contains(one))
                with self.assertRaises(TypeError) as caught:
                    items.append(refused)
                self.assertEqual(str(caught.exception), text)
                with self.assertRaises(TypeError):
                    refused in items
                self.assertEqual(entries(collection_helper(m8)).count("Add"), 2)
                items.clear()
                self.assertEqual(len(items), 0)

    def test_managed_failures(self):
        items = managed_collection(POSE, [sample(POSE)])
        helper = collection_helper(POSE)
        for entry, run in (("SqLength", len), ("SqLength", lambda c: c.length),
                           ("Add", lambda c: c.append(None)), ("Remove", lambda c: c.remove(None)),
                           ("Clear", lambda c: c.clear()), ("SqContains", lambda c: None in c),
                           ("SqContains", lambda c: c.contains(None)),
                           ("CountOf", lambda c: c.count(None)), ("SqLength", lambda c: c.copy())):
            with self.subTest(entry=entry, run=run):
                throw(helper, entry)
                with self.assertRaisesRegex(RuntimeError, "refused"):
                    run(items)
        self.assertEqual(len(items), 1)

    def test_a_negative_membership_answer_is_a_failure(self):
        for m8 in COLLECTIONS:
            with self.subTest(m8=m8):
                items = managed_collection(m8, [sample(m8)])
                script(collection_helper(m8), "SqContains", "-1")
                with self.assertRaises(RuntimeError):
                    None in items
                CONTROL.tb_script_clear(None)
                self.assertIs(None in items, False)

    def test_arguments_are_only_borrowed(self):
        one = sample(POSE)
        items = managed_collection(POSE)
        before = sys.getrefcount(one)
        for run in (lambda: items.append(one), lambda: one in items, lambda: items.count(one),
                    lambda: items.contains(one), lambda: items.extend([one, one]),
                    lambda: items.extend((one,)), lambda: items.remove(one)):
            run()
        self.assertEqual(sys.getrefcount(one), before)
        self.assertEqual(len(items), 3)


class ExtendTest(LeakFree):
    def test_python_sources_are_added_item_by_item(self):
        def generated(values):
            for v in values:
                yield v
        for m8 in COLLECTIONS:
            a, b = sample(m8, "a"), sample(m8, "b")
            rows = [([a, b], [a, b]), ((a, b), [a, b]), (generated([a, b]), [a, b]),
                    ({a: 1, b: 2}, [a, b]), ([], []), ((), [])]
            for source, expected in rows:
                with self.subTest(m8=m8, source=type(source).__name__):
                    items = managed_collection(m8)
                    CONTROL.tb_call_log_clear()
                    self.assertIsNone(items.extend(source))
                    added = entries(collection_helper(m8))
                    self.assertNotIn("SqInplaceConcat", added)
                    self.assertEqual(added.count("Add"), len(expected))
                    self.assertEqual(items.copy(), expected)

    def test_what_cannot_be_added(self):
        def failing(one):
            yield one
            raise KeyError("from the generator")
        one = sample(POSE)
        rows = [(5, ValueError, NOT_ITERABLE, 0), (None, ValueError, NOT_ITERABLE, 0),
                (failing(one), KeyError, "from the generator", 1),
                ([one, 1, one], TypeError, "can't build Pose value from 'int'", 1),
                (iter([one, 1, one, one]), TypeError, "can't build Pose value from 'int'", 1)]
        for source, error, text, added in rows:
            with self.subTest(source=type(source).__name__):
                items = managed_collection(POSE)
                with self.assertRaisesRegex(error, text):
                    items.extend(source)
                # What came before the failing item stays added; an iterator
                # is not taken past it.
                self.assertEqual(len(items), added)
                if type(source).__name__ == "list_iterator":
                    self.assertEqual(len(list(source)), 2)
        items = managed_collection(POSE)
        for source, error, text in ((5, ValueError, NOT_ITERABLE),
                                    (failing(one), KeyError, "from the generator")):
            with self.subTest(source=type(source).__name__):
                with self.assertRaisesRegex(error, text):
                    items += source

    def test_a_managed_collection_is_offered_whole(self):
        for m8 in COLLECTIONS:
            for declined in (False, True):
                with self.subTest(m8=m8, declined=declined):
                    a, b = sample(m8, "a"), sample(m8, "b")
                    items = managed_collection(m8, [a])
                    source = managed_collection(m8, [b, a])
                    if declined:
                        script(collection_helper(m8), "SqInplaceConcat", "0")
                    CONTROL.tb_call_log_clear()
                    self.assertIsNone(items.extend(source))
                    logged = entries(collection_helper(m8))
                    self.assertEqual(logged[0], "SqInplaceConcat")
                    self.assertEqual(arguments(collection_helper(m8), "SqInplaceConcat")[0]
                                     [:9], "variant(0")
                    self.assertEqual(logged.count("Add"), 2 if declined else 0)
                    self.assertEqual(items.copy(), [a, b, a])
                    CONTROL.tb_script_clear(None)

    def test_extension_by_itself_doubles_it(self):
        # Declined by the managed side, the collection's own elements are
        # read before the first is added, as a list extended by itself.
        for declined in (False, True):
            with self.subTest(declined=declined):
                count, error = korvex_testbed.run_fresh_json(SELF_EXTENSION % (HERE, declined))
                self.assertEqual((count, error), (4, None))

    def test_in_place_forms_give_the_collection_itself(self):
        a = sample(DEFORMER)
        items = managed_collection(DEFORMER, [a])
        same = items
        items += [a]
        self.assertIs(items, same)
        CONTROL.tb_call_log_clear()
        items *= 3
        self.assertIs(items, same)
        self.assertEqual(arguments(collection_helper(DEFORMER), "SqInplaceRepeat"), ["3"])
        self.assertEqual(len(items), 6)
        throw(collection_helper(DEFORMER), "SqInplaceRepeat", text="no repeat")
        with self.assertRaisesRegex(RuntimeError, "no repeat"):
            items *= 2

    def test_in_place_repetition_counts_are_never_cut(self):
        items = managed_collection(POSE)
        # Beyond 32 bits a count clamps; it never passes its low 32 bits.
        for count in (2 ** 32 + 1, 2 ** 31, -2 ** 32 + 5, -2 ** 40 - 1):
            with self.subTest(count=count):
                CONTROL.tb_call_log_clear()
                items *= count
                passed = int(arguments(collection_helper(POSE), "SqInplaceRepeat")[0])
                if count > 0:
                    self.assertEqual(passed, 2 ** 31 - 1)
                else:
                    self.assertLessEqual(passed, 0)
                self.assertEqual(len(items), 0)


SELF_EXTENSION = """
import json, sys
sys.path.insert(0, %r)
import korvex.kubrix as k
from kubrix_icol_fixture import POSE, collection_helper, managed_collection, sample, script
items = managed_collection(POSE, [sample(POSE), sample(POSE)])
if %r:
    script(collection_helper(POSE), "SqInplaceConcat", "0")
error = None
try:
    items.extend(items)
except RuntimeError:
    error = "RuntimeError"
print(json.dumps([len(items), error]))
"""


class ConcatenationTest(LeakFree):
    """`+`, `*` and `copy` of a collection read it through its own
    enumeration; the results are new Python lists."""

    def test_concatenation(self):
        a, b = sample(POSE, "a"), sample(POSE, "b")
        items = managed_collection(POSE, [a, b])

        class Sub(list):
            def __getitem__(self, i):
                return "sub%d" % i
        rows = [([], [a, b]), ((), [a, b]), ([1], [a, b, 1]), ((1, None), [a, b, 1, None]),
                ("xy", [a, b, "x", "y"]), ({7: 0}, [a, b, 7]), (iter([3]), [a, b, 3]),
                (Sub([0, 0]), [a, b, "sub0", "sub1"]), (range(2), [a, b, 0, 1])]
        for other, expected in rows:
            with self.subTest(other=type(other).__name__):
                result = items + other
                self.assertIs(type(result), list)
                self.assertEqual(result, expected)
        self.assertEqual(items + managed_collection(DEFORMER, [None]), [a, b, None])
        self.assertEqual(items + managed_collection(NODE, [None]), [a, b, None])
        for other in (5, None, 2.5):
            with self.subTest(other=other):
                with self.assertRaisesRegex(ValueError, "^%s$" % NOT_ITERABLE):
                    items + other
        with self.assertRaises(TypeError):
            [1] + items
        self.assertEqual(len(items), 2)

    def test_repetition_and_copy(self):
        p, q = sample(DEFORMER, "p"), sample(DEFORMER, "q")
        items = managed_collection(DEFORMER, [p, q])
        for result in (items * 3, 3 * items):
            self.assertIs(type(result), list)
            self.assertEqual(result, [p, q] * 3)
            self.assertIs(result[0], result[2])
            self.assertIs(result[1], result[5])
        for count in (0, -2):
            self.assertEqual(items * count, [])
        self.assertEqual(managed_collection(DEFORMER) * 5, [])
        copied = items.copy()
        self.assertEqual((type(copied), copied), (list, [p, q]))
        copied.append(None)
        self.assertEqual(len(items), 2)

    def test_repetition_beyond_memory(self):
        items = managed_collection(POSE, [sample(POSE), sample(POSE)])
        for run in (lambda c: c * 2 ** 62, lambda c: 2 ** 62 * c):
            with self.assertRaises(MemoryError):
                run(items)
        self.assertEqual(len(items), 2)

    def test_an_enumeration_that_disagrees_with_the_count(self):
        operations = [("+ []", lambda c: c + []), ("+ iterable", lambda c: c + iter([1])),
                      ("* 2", lambda c: c * 2), ("* 0", lambda c: c * 0),
                      ("copy", lambda c: c.copy())]
        for m8 in COLLECTIONS:
            items = managed_collection(m8, [sample(m8), sample(m8)])
            for count in ("3", "1", "0"):
                for name, run in operations:
                    with self.subTest(m8=m8, count=count, operation=name):
                        script(collection_helper(m8), "SqLength", count)
                        try:
                            with self.assertRaisesRegex(ValueError, "^%s$" % NOT_ITERABLE):
                                run(items)
                        finally:
                            CONTROL.tb_script_clear(None)
            self.assertEqual(len(items), 2)

    def test_an_enumeration_error_stands(self):
        # The enumeration fails on its second step: its own error, not the
        # mismatch text.
        operations = [("+ []", lambda c: c + []), ("+ [1]", lambda c: c + [1]),
                      ("+ iterable", lambda c: c + iter([1])), ("* 2", lambda c: c * 2),
                      ("* 0", lambda c: c * 0), ("copy", lambda c: c.copy())]
        for m8 in COLLECTIONS:
            items = managed_collection(m8, [sample(m8), sample(m8)])
            for name, run in operations:
                with self.subTest(m8=m8, operation=name):
                    throw(enumerator_helper(m8), "MoveNext", text="Collection was modified")
                    with self.assertRaisesRegex(RuntimeError, "Collection was modified"):
                        run(items)
                    CONTROL.tb_throw_clear()

    def test_a_failed_length_reads_nothing(self):
        items = managed_collection(POSE, [sample(POSE)])
        # The operand is read before the length is asked.
        CONTROL.tb_call_log_clear()
        with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
            items + 5
        self.assertEqual(entries(collection_helper(POSE)), [])
        for run in (lambda c: c + [], lambda c: c * 2, lambda c: c.copy()):
            with self.subTest(run=run):
                throw(collection_helper(POSE), "SqLength", text="no length")
                CONTROL.tb_call_log_clear()
                with self.assertRaisesRegex(RuntimeError, "no length"):
                    run(items)
                self.assertEqual(entries(enumerable_helper(POSE)), [])
                self.assertEqual(entries(enumerator_helper(POSE)), [])

    def test_results_hold_their_elements_only(self):
        a = sample(POSE)
        items = managed_collection(POSE, [a])
        other = "an item held by this test only"
        before = sys.getrefcount(other)
        results = [items + [other], items + (other,), items * 2, items.copy()]
        self.assertEqual(results[0][1], other)
        del results
        self.assertEqual(sys.getrefcount(other), before)
        script(collection_helper(POSE), "SqLength", "2")
        for run in (lambda c: c + [other], lambda c: c + (other,), lambda c: c * 3):
            with self.assertRaises(ValueError):
                run(items)
        self.assertEqual(sys.getrefcount(other), before)


if __name__ == "__main__":
    unittest.main()
