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

BASE = [5, 1, 4, 1, 3, 9]
HUGE = (2 ** 32, 2 ** 62, -2 ** 32, -2 ** 62)


def set_item(key, value):
    def run(x):
        x[key] = value
    return run


def del_item(key):
    def run(x):
        del x[key]
    return run


def iadd(other):
    def run(x):
        y = x
        y += other
        return y is x
    return run


def imul(count):
    def run(x):
        y = x
        y *= count
        return y is x
    return run


# (name, operation, how the wrapper differs): None when it agrees with list,
# "pops the last", ("gives", result), or the (type, text) of what it raises.
INDEXING = [
    ("len", len, None),
    ("first", lambda x: x[0], None),
    ("last", lambda x: x[-1], None),
    ("past the end", lambda x: x[6], None),
    ("before the start", lambda x: x[-7], None),
    ("index from __index__", lambda x: x[True], None),
    ("not an index", lambda x: x["a"], None),
    ("float index", lambda x: x[1.0], None),
] + [("huge index %d" % i, (lambda i: lambda x: x[i])(i), None) for i in HUGE] + [
    ("index beyond ssize_t", lambda x: x[2 ** 64], None),
]

SLICES = [("slice [%r:%r:%r]" % s, (lambda s: lambda x: x[slice(*s)])(s), None) for s in [
    (None, None, None), (1, 4, None), (None, None, 2), (None, None, -1), (4, 1, -1),
    (10, None, None), (-100, 100, None), (None, None, 3), (5, 1, None), (-2, None, None),
    (None, None, -2), (1, -1, 2), (None, None, 2 ** 62), (None, None, -2 ** 62),
    (-2 ** 62, 2 ** 62, None), (2 ** 62, -2 ** 62, -1), (3, 3, None),
]]

# The wrapper words every index error alike.
ASSIGNMENT_INDEX = (IndexError, "list index out of range")

ASSIGNMENT = [
    ("set first", set_item(0, 7), None),
    ("set last", set_item(-1, "z"), None),
    ("set past the end", set_item(6, 7), ASSIGNMENT_INDEX),
    ("set before the start", set_item(-7, 7), ASSIGNMENT_INDEX),
    ("set not an index", set_item("a", 7), None),
] + [("set huge %d" % i, set_item(i, 7), ASSIGNMENT_INDEX) for i in HUGE] + [
    ("set unconvertible", set_item(0, object()), (TypeError, "unknown variant type")),
    ("delete first", del_item(0), None),
    ("delete last", del_item(-1), None),
    ("delete past the end", del_item(6), ASSIGNMENT_INDEX),
] + [("delete huge %d" % i, del_item(i), ASSIGNMENT_INDEX) for i in HUGE] + [
    ("slice assign every second", set_item(slice(None, None, 2), [7, 8, 9]), None),
    ("slice assign tuple", set_item(slice(1, 3), (7, 8)), None),
    ("slice assign reversed", set_item(slice(None, None, -1), "abcdef"), None),
    ("slice assign from range", set_item(slice(0, 3), range(3)), None),
    ("slice assign empty", set_item(slice(2, 2), []), None),
    ("slice assign wrong size, extended", set_item(slice(None, None, 2), [1]), None),
    ("slice assign growing",  set_item(slice(0, 2), [7, 8, 9]),
     (ValueError, "attempt to assign sequence of size 3 to extended slice of size 2")),
    ("slice assign shrinking",  set_item(slice(0, 3), [7]),
     (ValueError, "attempt to assign sequence of size 1 to extended slice of size 3")),
    ("slice assign not iterable", set_item(slice(1, 3), 5),
     (TypeError, "must assign iterable to extended slice")),
    ("slice assign unconvertible", set_item(slice(0, 1), [object()]),
     (TypeError, "unknown variant type")),
    ("delete slice", del_item(slice(1, 3)), None),
    ("delete every second", del_item(slice(0, 4, 2)), None),
    ("delete reversed", del_item(slice(None, None, -1)), None),
    ("delete past the end", del_item(slice(5, 10)), None),
    ("delete every third", del_item(slice(None, None, 3)), None),
    ("delete backwards", del_item(slice(4, 0, -2)), None),
    ("delete with huge step", del_item(slice(None, None, 2 ** 62)), None),
    ("delete with huge bounds", del_item(slice(-2 ** 62, 2 ** 62)), None),
    ("delete nothing", del_item(slice(3, 1)), None),
]

METHODS = [
    ("append", lambda x: x.append("s"), None),
    ("append float", lambda x: x.append(2.5), None),
    ("append None", lambda x: x.append(None), None),
    ("append unconvertible", lambda x: x.append(object()), (TypeError, "unknown variant type")),
    ("insert front", lambda x: x.insert(0, 7), None),
    ("insert negative", lambda x: x.insert(-1, 7), None),
    ("insert beyond the end", lambda x: x.insert(100, 7), None),
    ("insert far before", lambda x: x.insert(-100, 7), None),
] + [("insert huge %d" % i, (lambda i: lambda x: x.insert(i, 7))(i), None) for i in HUGE] + [
    ("insert beyond ssize_t", lambda x: x.insert(2 ** 64, 7), None),
    ("extend list", lambda x: x.extend([7, 8]), None),
    ("extend tuple", lambda x: x.extend((7,)), None),
    ("extend range", lambda x: x.extend(range(3)), None),
    ("extend iterator", lambda x: x.extend(iter("ab")), None),
    ("extend with itself copied", lambda x: x.extend(list(x)), None),
    ("extend not iterable", lambda x: x.extend(5),
     (ValueError, "argument must be iterable or sequence")),
    ("remove", lambda x: x.remove(1), None),
    ("remove missing", lambda x: x.remove(99), None),
    ("pop", lambda x: x.pop(), None),
    ("pop first", lambda x: x.pop(0), None),
    ("pop negative", lambda x: x.pop(-2), None),
    ("pop past the end", lambda x: x.pop(6), None),
    ("pop far before", lambda x: x.pop(-7), None),
] + [("pop huge %d" % i, (lambda i: lambda x: x.pop(i))(i), None) for i in HUGE] + [
    ("pop None", lambda x: x.pop(None), "pops the last"),
    ("pop two arguments", lambda x: x.pop(1, 2),
     (TypeError, "pop() takes at most 1 argument (2 given)")),
    ("pop not an index", lambda x: x.pop("a"),
     (TypeError, "argument should be integer or None, not 'str'")),
    ("clear", lambda x: x.clear(), None),
    ("index", lambda x: x.index(1), None),
    ("index with start", lambda x: x.index(1, 2), None),
    ("index with start and stop", lambda x: x.index(4, 1, 3), None),
    ("index with negative start", lambda x: x.index(9, -1), None),
    ("index missing", lambda x: x.index(99), (ValueError, "value is not in list")),
    ("index outside the bounds", lambda x: x.index(1, 4), (ValueError, "value is not in list")),
    ("index with huge bounds", lambda x: x.index(1, -2 ** 62, 2 ** 62), None),
    ("index with huge start", lambda x: x.index(1, 2 ** 62), (ValueError, "value is not in list")),
    ("count", lambda x: x.count(1), None),
    ("count missing", lambda x: x.count(99), None),
    ("in", lambda x: 4 in x, None),
    ("not in", lambda x: 99 in x, None),
    ("in unconvertible", lambda x: object() in x, (TypeError, "unknown variant type")),
    ("sort", lambda x: x.sort(), None),
    ("sort reversed", lambda x: x.sort(reverse=True), None),
    ("sort with key None", lambda x: x.sort(key=None, reverse=True), None),
    ("sort by position", lambda x: x.sort(None, True), ("gives", None)),
    ("sort with a key", lambda x: x.sort(key=str),
     (ValueError, "custom sorting key is not supported")),
    ("reverse", lambda x: x.reverse(), None),
    ("copy", lambda x: x.copy(), None),
    ("iterate", list, None),
    ("concat list", lambda x: x + [1, "a"], None),
    ("concat tuple", lambda x: x + (1, 2), ("gives", BASE + [1, 2])),
    ("concat range", lambda x: x + range(2), ("gives", BASE + [0, 1])),
    ("concat iterator", lambda x: x + iter([7]), ("gives", BASE + [7])),
    ("concat number", lambda x: x + 5, (ValueError, "argument must be iterable or sequence")),
    ("repeat", lambda x: x * 2, None),
    ("repeat reflected", lambda x: 2 * x, None),
    ("repeat zero", lambda x: x * 0, None),
    ("repeat negative", lambda x: x * -3, None),
    ("repeat huge", lambda x: x * 2 ** 62, None),
    ("repeat beyond ssize_t", lambda x: x * 2 ** 64, None),
    ("in-place concat", iadd([1]), None),
    ("in-place concat range", iadd(range(2)), None),
    ("in-place repeat", imul(2), None),
    ("in-place repeat zero", imul(0), None),
    ("in-place repeat negative", imul(-1), None),
    ("in-place repeat huge", imul(2 ** 62), None),
]


def as_list(value):
    return list(value) if isinstance(value, list) else value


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
