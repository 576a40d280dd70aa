"""`_IListWrapper` and `_IColWrapper` side by side with a plain list.

Every row runs one operation on a fresh wrapper over a managed ArrayList and
on a fresh list of the same elements; the results, the raised errors and the
contents afterwards must agree, except where the row says how the wrapper
differs.
"""

import ctypes
import sys
import unittest

import korvex_testbed
from placeholder_testbed import (BAG, CONTROL, INTEROP, SI_COLLECTION, SI_LIST, HandleCase,
                                 Managed, calls, cast, describe, entry_point, ilist,
                                 new_collection, outcome, wrap_ilist)
from placeholder_list_rows import (ASSIGNMENT, BASE, INDEXING, METHODS, SLICES, as_list, del_item,
                                   imul, set_item)


class ListSideBySideTest(HandleCase):
    def check_rows(self, rows, values=BASE):
        for name, operation, differs in rows:
            with self.subTest(name):
                wrapper = ilist(values)
                plain = list(values)
                before = sys.getrefcount(wrapper)
                got, got_error = outcome(operation, wrapper)
                want, want_error = outcome(operation, plain)
                self.assertEqual(sys.getrefcount(wrapper), before)
                if differs is None:
                    self.assertEqual((as_list(got), got_error), (want, want_error))
                    self.assertEqual(list(wrapper), plain)
                elif differs == "pops the last":
                    self.assertEqual(got, values[-1])
                    self.assertEqual(list(wrapper), values[:-1])
                elif differs[0] == "gives":
                    self.assertEqual((got, got_error), (differs[1], None))
                else:
                    self.assertIsNone(got)
                    self.assertEqual(got_error, differs)
                    self.assertEqual(list(wrapper), values, "changed although refused")

    def test_indexing(self):
        self.check_rows(INDEXING)

    def test_slices(self):
        self.check_rows(SLICES)

    def test_assignment(self):
        self.check_rows(ASSIGNMENT)

    def test_methods(self):
        self.check_rows(METHODS)

    def test_strings(self):
        rows = [
            ("index", lambda x: x.index("a"), None),
            ("index with start", lambda x: x.index("a", 2), None),
            ("index missing", lambda x: x.index("z"), (ValueError, "value is not in list")),
            ("count", lambda x: x.count("a"), None),
            ("in", lambda x: "c" in x, None),
            ("remove", lambda x: x.remove("a"), None),
            ("remove missing", lambda x: x.remove("z"), None),
            ("sort", lambda x: x.sort(), None),
            ("sort reversed", lambda x: x.sort(reverse=True), None),
            ("set", set_item(1, "\u20ac\U0001f600"), None),
            ("append empty", lambda x: x.append(""), None),
        ]
        self.check_rows(rows, ["b", "a", "c", "a"])

    def test_empty_list(self):
        rows = [
            ("pop", lambda x: x.pop(), None),
            ("pop first", lambda x: x.pop(0), None),
            ("first", lambda x: x[0], None),
            ("slice", lambda x: x[::-1], None),
            ("repeat", lambda x: x * 3, None),
            ("in-place repeat huge", imul(2 ** 62), None),
            ("delete all", del_item(slice(None)), None),
        ]
        self.check_rows(rows, [])


class ListBehaviourTest(HandleCase):
    def test_elements_of_every_kind(self):
        inner = new_collection([1])
        values = [1, -2 ** 40, 2.5, "text", "", None, True, False, Managed(inner)]
        wrapper = ilist(values)
        got = list(wrapper)
        self.assertEqual(got[:8], values[:8])
        self.assertEqual([type(v) for v in got[:8]], [type(v) for v in values[:8]])
        self.assertIs(type(got[8]), INTEROP._IListWrapper)   # a managed IList element
        self.assertEqual(list(got[8]), [1])
        CONTROL.tb_handle_free(inner)

    def test_slice_deletion_is_normalised(self):
        rows = [
            ("every second of six", list(range(6)), slice(0, 4, 2), "2, 2, -2"),
            ("past the end", [1, 2, 3], slice(5, 10), "2, 0, -1"),
            ("backwards", list(range(6)), slice(4, 0, -2), "4, 2, -2"),
            ("everything", list(range(3)), slice(None), "2, 3, -1"),
        ]
        for name, values, key, arguments in rows:
            with self.subTest(name):
                wrapper = ilist(values)
                CONTROL.tb_call_log_clear()
                del wrapper[key]
                self.assertEqual([c.split(", ", 1)[1] for c in calls(SI_LIST, "MpRemoveItems")],
                                 [arguments + ")"])

    def test_pop_arguments(self):
        rows = [("none", (), "0, 0"), ("None", (None,), "0, 0"), ("index", (1,), "1, 1"),
                ("negative", (-1,), "1, -1")]
        for name, args, passed in rows:
            with self.subTest(name):
                wrapper = ilist([1, 2, 3])
                CONTROL.tb_call_log_clear()
                wrapper.pop(*args)
                self.assertEqual(len(calls(SI_LIST, "Pop")), 1)
                self.assertIn(", %s, ptr)" % passed, calls(SI_LIST, "Pop")[0])

    def test_huge_values_never_reach_the_managed_side_cut(self):
        rows = [
            ("item", lambda w: w[2 ** 32], IndexError),
            ("pop", lambda w: w.pop(2 ** 32 + 1), IndexError),
            ("delete", lambda w: w.__delitem__(-2 ** 32), IndexError),
        ]
        for name, operation, error in rows:
            with self.subTest(name):
                wrapper = ilist([1, 2])
                CONTROL.tb_call_log_clear()
                with self.assertRaises(error):
                    operation(wrapper)
                self.assertEqual([c for c in calls(SI_LIST) if "Item" in c or "Pop" in c
                                  or "RemoveAt" in c], [])
                self.assertEqual(list(wrapper), [1, 2])

    def test_insert_and_index_bounds_saturate(self):
        wrapper = ilist([1, 2])
        CONTROL.tb_call_log_clear()
        wrapper.insert(2 ** 40, 3)
        wrapper.insert(-2 ** 40, 0)
        self.assertEqual(wrapper.index(3, -2 ** 40, 2 ** 40), 3)
        self.assertEqual(list(wrapper), [0, 1, 2, 3])
        self.assertEqual([c.split(", ")[1] for c in calls(SI_LIST, "Insert")],
                         ["2147483647", "-2147483648"])

    def test_extend_hands_a_managed_list_over_in_one_call(self):
        wrapper, other = ilist([1]), ilist([2, 3])
        CONTROL.tb_call_log_clear()
        wrapper.extend(other)
        self.assertEqual(list(wrapper), [1, 2, 3])
        self.assertEqual(len(calls(SI_LIST, "SqInplaceConcat")), 1)
        self.assertEqual(calls(SI_LIST, "Add"), [])

    def test_extend_falls_back_when_the_managed_side_declines(self):
        wrapper, other = ilist([1]), ilist([2, 3])
        CONTROL.tb_script_result(SI_LIST, "SqInplaceConcat", "0")
        CONTROL.tb_call_log_clear()
        wrapper.extend(other)
        self.assertEqual(list(wrapper), [1, 2, 3])
        self.assertEqual(len(calls(SI_LIST, "Add")), 2)

    def test_slice_assignment_from_a_managed_list(self):
        rows = [("handled", None, 0), ("declined", "0", 2)]
        for name, scripted, stores in rows:
            with self.subTest(name):
                wrapper, other = ilist([1, 2, 3, 4]), ilist(["a", "b"])
                CONTROL.tb_script_result(SI_LIST, "MpSetItems", scripted)
                CONTROL.tb_call_log_clear()
                wrapper[::2] = other
                self.assertEqual(list(wrapper), ["a", 2, "b", 4])
                self.assertEqual(len(calls(SI_LIST, "MpSetItems")), 1)
                self.assertEqual(len(calls(SI_LIST, "SqSetItemNoCheck")), stores)

    def test_in_place_operators_keep_the_object(self):
        wrapper = ilist([1])
        alias = wrapper
        wrapper += [2]
        wrapper *= 2
        self.assertIs(wrapper, alias)
        self.assertEqual(list(alias), [1, 2, 1, 2])

    def test_length_property(self):
        self.assertEqual(ilist([1, 2, 3]).length, 3)
        with self.assertRaises(AttributeError):
            ilist([]).length = 1


class ManagedOrderTest(HandleCase):
    UNORDERED = (r"^Proxy error\(System\.InvalidOperationException\): "
                 r"Failed to compare two elements in the array\.$")
    MODIFIED = (r"^Proxy error\(System\.InvalidOperationException\): Collection was modified; "
                r"enumeration operation may not execute\.$")

    def test_sort_orders_as_the_managed_comparer(self):
        nan = float("nan")
        rows = [([2.0, nan, 1, None], False, [None, nan, 1, 2.0]),
                ([2.0, nan, 1], True, [2.0, 1, nan]),
                (["b", "B", None, "a"], False, [None, "B", "a", "b"]),
                ([True, False], False, [False, True])]
        for values, reverse, expected in rows:
            with self.subTest(values=values, reverse=reverse):
                x = ilist(values)
                x.sort(reverse=reverse)
                got = list(x)
                self.assertEqual([repr(v) for v in got], [repr(v) for v in expected])
        # Values of different kinds, and objects, have no order: the sort
        # fails and changes nothing.
        inner = [new_collection([1]), new_collection([2])]
        for values in ([1, "a"], [True, 1], [Managed(inner[0]), None, Managed(inner[1])]):
            with self.subTest(values=values):
                x = ilist(values)
                shape = [type(v) for v in x]
                with self.assertRaisesRegex(RuntimeError, self.UNORDERED):
                    x.sort()
                self.assertEqual([type(v) for v in x], shape)
        del x
        for handle in inner:
            CONTROL.tb_handle_free(handle)

    def test_a_change_during_iteration_ends_it(self):
        for name, change in (("sort", lambda x: x.sort()), ("reverse", lambda x: x.reverse()),
                             ("same element set", lambda x: x.__setitem__(0, x[0]))):
            with self.subTest(name):
                x = ilist([3, 1, 2])
                seen = []
                with self.assertRaisesRegex(RuntimeError, self.MODIFIED):
                    for item in x:
                        seen.append(item)
                        change(x)
                self.assertEqual(seen, [3])


class FailureStatusTest(HandleCase):
    """Failure statuses of the managed side are never read as success."""

    def test_statuses(self):
        rows = [
            ("SqGetItem", "7", lambda w: w[0]),
            ("SqSetItem", "5", lambda w: w.__setitem__(0, 1)),
            ("RemoveAt", "3", lambda w: w.__delitem__(0)),
            ("Pop", "9", lambda w: w.pop()),
            ("SqLength", "-4", len),
            ("CountOf", "-1", lambda w: w.count(1)),
            ("SqContains", "-1", lambda w: 1 in w),
            ("SqContains", "-3", lambda w: w.contains(1)),
            ("SqGetItemNoCheck", "null", lambda w: w[0:2]),
            ("SqGetItemNoCheck", "null", lambda w: w * 2),
            ("SqGetItemNoCheck", "null", lambda w: w + []),
        ]
        for method, status, operation in rows:
            with self.subTest(method=method, status=status):
                wrapper = ilist([1, 2])
                helper = SI_COLLECTION if method == "SqLength" else SI_LIST
                CONTROL.tb_script_result(helper, method, status)
                with self.assertRaisesRegex(RuntimeError, method):
                    operation(wrapper)
                CONTROL.tb_script_clear(None)
                self.assertEqual(list(wrapper), [1, 2])

    def test_index_statuses(self):
        rows = [
            ("SqGetItem", "2", lambda w: w[0], "list index out of range"),
            ("SqSetItem", "2", lambda w: w.__setitem__(0, 1), "list index out of range"),
            ("RemoveAt", "2", lambda w: w.__delitem__(0), "list index out of range"),
            ("Pop", "1", lambda w: w.pop(), "pop from empty list"),
            ("Pop", "2", lambda w: w.pop(), "pop index out of range"),
        ]
        for method, status, operation, text in rows:
            with self.subTest(method=method, status=status):
                wrapper = ilist([1, 2])
                CONTROL.tb_script_result(SI_LIST, method, status)
                with self.assertRaises(IndexError) as caught:
                    operation(wrapper)
                self.assertEqual(str(caught.exception), text)
                CONTROL.tb_script_clear(None)

    def test_managed_exceptions_propagate(self):
        rows = [("Add", lambda w: w.append(1)), ("Sort", lambda w: w.sort()),
                ("Clear", lambda w: w.clear()), ("IndexBy", lambda w: w.index(1)),
                ("SqInplaceRepeat", lambda w: w.__imul__(2)), ("Reverse", lambda w: w.reverse()),
                ("MpRemoveItems", lambda w: w.__delitem__(slice(0, 1))),
                ("SqGetItemNoCheck", lambda w: w[:])]
        for method, operation in rows:
            with self.subTest(method):
                wrapper = ilist([1, 2])
                CONTROL.tb_throw_next(SI_LIST, method, "System.Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.Boom\): bad$"):
                    operation(wrapper)


class ICollectionTest(HandleCase):
    def icol(self, values):
        return cast(INTEROP._IColWrapper, values, BAG)

    def test_side_by_side(self):
        rows = [
            ("len", len), ("iterate", list), ("in", lambda x: 4 in x),
            ("not in", lambda x: 99 in x), ("count", lambda x: x.count(1)),
            ("copy", lambda x: x.copy()), ("repeat", lambda x: x * 2),
            ("repeat zero", lambda x: x * 0), ("repeat negative", lambda x: x * -3),
            ("repeat huge", lambda x: x * 2 ** 62), ("concat", lambda x: x + [7]),
            ("concat number", lambda x: x + 5),
        ]
        for name, operation in rows:
            with self.subTest(name):
                got, got_error = outcome(operation, self.icol(BASE))
                want, want_error = outcome(operation, list(BASE))
                if name == "concat number":
                    self.assertEqual(got_error,
                                     (ValueError, "argument must be iterable or sequence"))
                else:
                    self.assertEqual((got, got_error), (want, want_error))

    def test_contains_and_length(self):
        collection = self.icol(["a", "b"])
        self.assertIs(collection.contains("a"), True)
        self.assertIs(collection.contains("z"), False)
        self.assertEqual(collection.length, 2)
        self.assertFalse(hasattr(collection, "__getitem__"))

    def test_enumeration_that_disagrees_with_the_count(self):
        for count in ("5", "7"):
            for name, operation in (("copy", lambda c: c.copy()), ("repeat", lambda c: c * 2),
                                    ("concat", lambda c: c + [])):
                with self.subTest(count=count, operation=name):
                    collection = self.icol(BASE)
                    CONTROL.tb_script_result(SI_COLLECTION, "SqLength", count)
                    with self.assertRaises(ValueError) as caught:
                        operation(collection)
                    self.assertEqual(str(caught.exception),
                                     "argument must be iterable or sequence")


class ManagedReadsPythonTest(HandleCase):
    """The managed side reads Python lists, sequences and iterables that are
    handed to it through the list, sequence and iterator callbacks."""

    def test_collections_made_from_python_objects(self):
        def gen():
            yield "g"
            yield 2

        rows = [
            (SI_LIST, "CreateInstanceFromPyList", [1, "a", 2.5, None, True], None),
            (SI_COLLECTION, "CreateInstanceFromPyList", [], None),
            (SI_LIST, "CreateInstanceFromPySequence", (3, "b"), None),
            (SI_LIST, "CreateInstanceFromPySequence", range(3), None),
            (SI_COLLECTION, "CreateInstanceFromPyIterable", gen(), ["g", 2]),
            ("Korvex.Marlux.Interop.SiApiEnumerable", "CreateInstanceFromPyIterable",
             {"k": 1}, ["k"]),
        ]
        for helper, method, source, expected in rows:
            with self.subTest(helper=helper, method=method, source=type(source).__name__):
                before = sys.getrefcount(source)
                create = entry_point(helper, method, ctypes.c_void_p, ctypes.py_object)
                wrapper = wrap_ilist(create(source))
                self.assertEqual(list(wrapper), list(source) if expected is None else expected)
                self.assertEqual(sys.getrefcount(source), before)

    def test_unconvertible_items_fail(self):
        rows = [(SI_LIST, "CreateInstanceFromPyList", [1, object()]),
                (SI_LIST, "CreateInstanceFromPySequence", (1, object())),
                (SI_COLLECTION, "CreateInstanceFromPyIterable", iter([object()]))]
        for helper, method, source in rows:
            with self.subTest(method=method):
                create = entry_point(helper, method, ctypes.c_void_p, ctypes.py_object)
                with korvex_testbed.raises_callback_error(self, TypeError, "unknown variant type"):
                    create(source)


class ListCallbackTest(HandleCase):
    def test_write_clr_ilist_owns_the_handle(self):
        handle = new_collection([1, 2])
        wrapper = wrap_ilist(handle)
        self.assertIs(type(wrapper), INTEROP._IListWrapper)
        self.assertEqual(sys.getrefcount(wrapper), 2)
        self.assertEqual(describe(wrapper), "1, 2")
        del wrapper
        self.assertFalse(CONTROL.tb_handle_is_live(handle))


if __name__ == "__main__":
    unittest.main()
