"""`_ArrayWrapper`, `_ArrListWrapper`, `_ColBaseWrapper` and `_RoColBaseWrapper`
side by side with a plain list.

The operation tables of the IList wrapper run unchanged on wrappers over a
managed ArrayList, a managed object array and a managed CollectionBase; the
rows where a wrapper differs from list say how.
"""

import ctypes
import sys
import unittest

import korvex_testbed
import _korvex_rtprobe as probe
from placeholder_testbed import (ARRAY_LIST, ASSEMBLY, BAG, CONTROL, INTEROP, HandleCase, Managed,
                                 calls, cast, describe, handle_of, ilist, new_collection, outcome)
from placeholder_list_rows import ASSIGNMENT, BASE, INDEXING, METHODS, SLICES, as_list

OBJECT_ARRAY = "System.Object[]"
ITEM_COLLECTION = "Korvex.Testbed.ItemCollection"      # a CollectionBase
READ_ONLY_ITEMS = "Korvex.Testbed.ReadOnlyItems"      # a ReadOnlyCollectionBase
SI_ARRAY = "Korvex.Marlux.Interop.SiApiArray"
SI_ARRAY_LIST = "Korvex.Marlux.Interop.SiApiArrayList"
OLIST_TABLE, WRITE_CLR_ARRLIST, WRITE_CLR_ARRAY = 7, 10, 11


def _writer(entry):
    return ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
        CONTROL.tb_asm_static_callback(ASSEMBLY, OLIST_TABLE, entry))


_write_arrlist = _writer(WRITE_CLR_ARRLIST)
_write_array = _writer(WRITE_CLR_ARRAY)


def array(values):
    return _write_array(new_collection(values, OBJECT_ARRAY))


def arrlist(values):
    return _write_arrlist(new_collection(values))


def colbase(values):
    return cast(INTEROP._ColBaseWrapper, values, ITEM_COLLECTION)


def rocolbase(values):
    return cast(INTEROP._RoColBaseWrapper, values, READ_ONLY_ITEMS)


def full_name(kind):
    return "%s.%s" % (kind.__module__, kind.__name__)


FIXED = (ValueError, "elements removing not supported")
RESIZING = ("append", "insert", "extend", "remove", "pop", "clear")


def array_difference(name):
    """How the fixed-size array differs from list in a row of the tables."""
    if name.startswith("delete"):
        return FIXED
    if name.split()[0] in RESIZING:
        return "no such method"
    if name.startswith("in-place") and "huge" not in name:
        return ("gives", False)   # falls back to + and *: a new list is bound
    return None


class SideBySideTest(HandleCase):
    def check(self, make, rows, values=BASE, differs=lambda name: None):
        for name, operation, listed in rows:
            difference = differs(name) or listed
            with self.subTest(kind=make.__name__, row=name):
                wrapper = make(values)
                plain = list(values)
                before = sys.getrefcount(wrapper)
                got, got_error = outcome(operation, wrapper)
                want, want_error = outcome(operation, plain)
                self.assertEqual(sys.getrefcount(wrapper), before)
                if difference is None:
                    self.assertEqual((as_list(got), got_error), (want, want_error))
                    self.assertEqual(list(wrapper), plain)
                    continue
                if difference == "pops the last":
                    self.assertEqual(got, values[-1])
                    self.assertEqual(list(wrapper), values[:-1])
                    continue
                if difference == "no such method":
                    self.assertEqual(got_error[0], AttributeError)
                elif difference[0] == "gives":
                    self.assertEqual((got, got_error), (difference[1], None))
                    continue
                else:
                    self.assertIsNone(got)
                    self.assertEqual(got_error, difference)
                self.assertEqual(list(wrapper), values, "changed although refused")

    def test_lists_behave_as_list(self):
        for make in (arrlist, colbase):
            for rows in (INDEXING, SLICES, ASSIGNMENT, METHODS):
                self.check(make, rows)

    def test_array_keeps_its_size(self):
        for rows in (INDEXING, SLICES, ASSIGNMENT, METHODS):
            self.check(array, rows, differs=array_difference)

    def test_read_only_collection(self):
        rows = [
            ("len", len, None), ("in", lambda x: 4 in x, None),
            ("not in", lambda x: 99 in x, None), ("count", lambda x: x.count(1), None),
            ("copy", lambda x: x.copy(), None), ("iterate", list, None),
            ("concat", lambda x: x + [1], None), ("repeat", lambda x: x * 2, None),
            ("repeat huge", lambda x: x * 2 ** 62, None),
            ("contains", lambda x: x.contains(9), ("gives", True)),
            ("length", lambda x: x.length, ("gives", len(BASE))),
            ("no item access", lambda x: x[0], "not subscriptable"),
        ]
        for name, operation, difference in rows:
            with self.subTest(name):
                wrapper, plain = rocolbase(BASE), list(BASE)
                got, got_error = outcome(operation, wrapper)
                if difference is None:
                    self.assertEqual((as_list(got), got_error), outcome(operation, plain))
                elif difference == "not subscriptable":
                    self.assertEqual(got_error[0], TypeError)
                else:
                    self.assertEqual((got, got_error), (difference[1], None))


class ArrayTest(HandleCase):
    def test_slice_assignment_sets_in_place(self):
        wrapper = array([1, 2, 3, 4])
        wrapper[1:3] = ("x", "y")
        self.assertEqual(describe(wrapper), "1, 'x', 'y', 4")

    def test_augmented_assignment_rebinds_a_new_list(self):
        wrapper = array([1, 2])
        name = wrapper
        name += [3]
        self.assertIs(type(name), list)
        self.assertEqual((name, list(wrapper)), ([1, 2, 3], [1, 2]))
        name = wrapper
        name *= 2
        self.assertEqual((name, list(wrapper)), ([1, 2, 1, 2], [1, 2]))

    def test_managed_array_elements_come_back_as_arrays(self):
        inner = new_collection([7], OBJECT_ARRAY)
        outer = ilist([Managed(inner)])
        element = outer[0]
        self.assertIs(type(element), INTEROP._ArrayWrapper)
        self.assertEqual(list(element), [7])
        CONTROL.tb_handle_free(inner)


class ArrayListTest(HandleCase):
    def test_slice_deletion_passes_the_lowest_index_of_a_range(self):
        rows = [  # key, (start, count, step) passed, elements left
            (slice(2, 5), "2, 3, -1", [0, 1, 5]),
            (slice(None, None, 2), "4, 3, -2", [1, 3, 5]),
            (slice(None, None, -1), "0, 6, -1", []),
            (slice(4, 0, -2), "4, 2, -2", [0, 1, 3, 5]),
            (slice(1, 2), "1, 1, -1", [0, 2, 3, 4, 5]),
        ]
        for key, passed, left in rows:
            with self.subTest(key=key):
                wrapper = arrlist(list(range(6)))
                CONTROL.tb_call_log_clear()
                del wrapper[key]
                [line] = calls(SI_ARRAY_LIST, "MpRemoveItems")
                self.assertTrue(line.endswith(", %s)" % passed), line)
                self.assertEqual(list(wrapper), left)

    def test_bulk_extension_reserves_first(self):
        rows = [  # source, EnsureCapacity count or None
            ([1, 2, 3], 3), ((1, 2), 2), (range(4), 4), ((x for x in (1, 2)), None),
        ]
        for source, reserved in rows:
            with self.subTest(source=type(source).__name__):
                wrapper = arrlist([])
                CONTROL.tb_call_log_clear()
                wrapper.extend(source)
                names = [line.split("(")[0] for line in calls(SI_ARRAY_LIST)]
                if reserved is None:
                    self.assertNotIn("EnsureCapacity", names)
                else:
                    self.assertEqual(names[0], "EnsureCapacity")
                    self.assertTrue(calls(SI_ARRAY_LIST, "EnsureCapacity")[0]
                                    .endswith(", %d)" % reserved))
                self.assertEqual(names.count("Add"), len(list(wrapper)))

    def test_a_refused_capacity_stops_before_adding(self):
        wrapper = arrlist([1])
        CONTROL.tb_throw_next(SI_ARRAY_LIST, "EnsureCapacity", "System.OutOfMemoryException",
                              "no room")
        with self.assertRaisesRegex(RuntimeError, "no room"):
            wrapper.extend([2, 3])
        self.assertEqual(list(wrapper), [1])

    def test_extension_from_a_managed_list_is_one_call(self):
        wrapper, other = arrlist([1]), ilist([2, 3])
        CONTROL.tb_call_log_clear()
        wrapper += other
        self.assertEqual(calls(SI_ARRAY_LIST, "Add"), [])
        self.assertEqual(list(wrapper), [1, 2, 3])


class ConverterTest(HandleCase):
    @classmethod
    def setUpClass(cls):
        probe.start_host()
        probe.ph_interop()

    def test_python_values(self):
        class ListChild(list):
            pass

        rows = [  # converter, value, variant kind or the refusal's value name
            ("array", None, 0), ("array", [1], 2), ("array", ListChild(), 2), ("array", (1,), 3),
            ("array", range(2), 3), ("array", {1: 2}, "Array"), ("array", 5, "Array"),
            ("arrlist", [1], 2), ("arrlist", "text", 3), ("arrlist", iter([1]), "ArrayList"),
            ("colbase", (1,), 3), ("colbase", 2.5, "CollectionBase"),
            ("rocolbase", [1], 2), ("rocolbase", object(), "ReadOnlyCollectionBase"),
        ]
        for converter, value, expected in rows:
            with self.subTest(converter=converter, value=type(value).__name__):
                if isinstance(expected, int):
                    got = probe.ph_convert(converter, value)
                    self.assertEqual(got, (expected, None if value is None else id(value)))
                else:
                    with self.assertRaises(TypeError) as caught:
                        probe.ph_convert(converter, value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'"
                                     % (expected, type(value).__name__))

    def test_managed_objects_are_asked_by_handle(self):
        rows = [  # converter, managed type, helper asked, accepted
            ("arrlist", ARRAY_LIST, SI_ARRAY_LIST, True),
            ("arrlist", BAG, SI_ARRAY_LIST, False),
            ("array", OBJECT_ARRAY, SI_ARRAY, True),
            ("array", ARRAY_LIST, SI_ARRAY, False),
            ("colbase", ITEM_COLLECTION, "Korvex.Marlux.Interop.SiApiCollectionBase", True),
            ("rocolbase", ARRAY_LIST, "Korvex.Marlux.Interop.SiApiReadOnlyCollectionBase",
             False),
        ]
        names = {"arrlist": "ArrayList", "array": "Array", "colbase": "CollectionBase",
                 "rocolbase": "ReadOnlyCollectionBase"}
        for converter, type_name, helper, accepted in rows:
            with self.subTest(converter=converter, type=type_name):
                wrapper = ilist([1], type_name)
                CONTROL.tb_call_log_clear()
                if accepted:
                    self.assertEqual(probe.ph_convert(converter, wrapper),
                                     (0, handle_of(wrapper)))
                else:
                    with self.assertRaises(TypeError) as caught:
                        probe.ph_convert(converter, wrapper)
                    self.assertEqual(str(caught.exception),
                                     "can't build %s value from '%s'"
                                     % (names[converter], full_name(type(wrapper))))
                [line] = calls(helper, "btp_IsAssignable")
                self.assertTrue(line.startswith("btp_IsAssignable(%s#" % type_name), line)


class HelperTest(HandleCase):
    KINDS = ("_ArrayWrapper", "_ArrListWrapper", "_ColBaseWrapper", "_RoColBaseWrapper")

    def test_reinterpret_needs_a_managed_object(self):
        for name in self.KINDS:
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    getattr(INTEROP, name)._reinterpret_obj(3)
                self.assertEqual(str(caught.exception), "_reinterpret_obj() expects a .Net "
                                 "Object argument, got a int object")

    def test_reinterpret_reports_the_managed_refusal(self):
        type_object = INTEROP._ArrayWrapper._type_of()   # a managed System.Type
        with self.assertRaisesRegex(RuntimeError, "InvalidCastException"):
            INTEROP._ArrayWrapper._reinterpret_obj(type_object)

    def test_is_assignable_passes_the_handle(self):
        rows = [(ARRAY_LIST, "_ArrListWrapper", True), (BAG, "_ArrListWrapper", False),
                (OBJECT_ARRAY, "_ArrayWrapper", True), (ITEM_COLLECTION, "_ColBaseWrapper", True),
                (ITEM_COLLECTION, "_RoColBaseWrapper", False)]
        for type_name, name, expected in rows:
            with self.subTest(type=type_name, kind=name):
                self.assertIs(getattr(INTEROP, name)._is_assignable(ilist([], type_name)),
                              expected)
                self.assertIs(getattr(INTEROP, name)._is_assignable(5), False)

    def test_interface_marks(self):
        for name in self.KINDS:
            expected = {INTEROP._IterableWrapper, INTEROP._IColWrapper}
            if name != "_RoColBaseWrapper":
                expected.add(INTEROP._IListWrapper)
            with self.subTest(name):
                kind = getattr(INTEROP, name)
                self.assertEqual(set(kind.__dict__["_additional_interfaces"]), expected)
                self.assertTrue(kind.__name__, name)


VALIDITY = r"""
import json, korvex.tessaline as t
interop = t._marlux._interop
found = {}
for name in ("_ArrayWrapper", "_ArrListWrapper", "_ColBaseWrapper", "_RoColBaseWrapper",
             "_StreamWrapper"):
    try:
        getattr(interop, name)._type_of()
        found[name] = None
    except TypeError as error:
        cause = error.__cause__
        found[name] = [str(error), None if cause is None else str(cause)]
print(json.dumps(found))
"""


class ValidityTest(unittest.TestCase):
    def test_a_missing_entry_point(self):
        chained = "one or more refereced type is not initialized"
        rows = [
            (SI_ARRAY, "SqSetItemNoChek", {"_ArrayWrapper": "own"}),
            (SI_ARRAY_LIST, "EnsureCapacity", {"_ArrListWrapper": "own"}),
            ("Korvex.Marlux.Interop.SiApiCntList", "Sort", {"_ColBaseWrapper": "chained"}),
            ("Korvex.Marlux.Interop.SiApiEnumerable", "GetEnumerator",
             {"_ArrayWrapper": "chained", "_ArrListWrapper": "chained",
              "_ColBaseWrapper": "chained", "_RoColBaseWrapper": "chained"}),
            ("Korvex.Marlux.Interop.SiApiStream", "btp_ReInterpretObj", {"_StreamWrapper": "own"}),
        ]
        for helper, method, broken in rows:
            with self.subTest(helper=helper, method=method):
                found = korvex_testbed.run_fresh_json(
                    VALIDITY, env={"KORVEX_TESTBED_REMOVE": "%s::%s" % (helper, method)})
                for name, result in found.items():
                    state = broken.get(name)
                    if state is None:
                        self.assertIsNone(result, name)
                    elif state == "own":
                        self.assertIn(method, result[0], name)
                        self.assertIsNone(result[1], name)
                    else:
                        self.assertEqual(result[0], chained, name)
                        self.assertIn(method, result[1], name)


if __name__ == "__main__":
    unittest.main()
