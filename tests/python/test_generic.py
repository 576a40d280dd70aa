"""The drawing module's generic collections: the `_generic` submodule and its
marks, the helpers' binding on first use, arrays behaving as fixed-size
lists, array arguments, the item readers of the generic callback table,
iterators, and the members that take or return arrays."""

import ctypes
import gc
import struct
import unittest
import uuid

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of
from drawing_generic_fixture import ARRAYS, ASSEMBLY, CONTROL, GENERIC, managed_array, wrap

INTEROP = t._marlux._interop
HELPERS = "Korvex.Marlux.Generic."
PEN = "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_337548DB"
IMAGE = "WrpNs_System.WrpNs_Drawing.WrpCs_Image_E71BF8B3"

REGISTRATION = ["3D48B6B2", "FCB07591", "ADFCB9C9", "2A1D6ECF", "A4A29720", "91E140D8",
                "0B12C88A", "8A028265", "59F49626", "8606C0B8", "37056592", "90ED2467",
                "B0C6ACAA"]
CALLBACKS = ["8A028265", "C678D6A4", "ADFCB9C9", "8D7E2A03", "91E140D8", "DC6A195F",
             "2A1D6ECF", "64F1E5C1", "AC7C9D35", "7758351C", "D94E3781", "37056592",
             "A2718E40", "A4A29720", "E7C32114", "FCB07591", "F25B175D", "CBE911FC"]

# The entry points of each helper, in the order their Parts give them.
ARRAY_ENTRIES = ["SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem",
                 "SqSetItemNoChek", "MpSetItems", "Reverse", "Sort", "IndexBy", "CountOf",
                 "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                 "btp_IsAssignable", "btp_AreSameProtoType"]
ENUMERATOR_ENTRIES = ["MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable",
                      "btp_AreSameProtoType"]
ENUMERABLE_ENTRIES = ["GetEnumerator"]
INPUT_ENTRIES = ["btp_IsAssignable"]


def calls(helper, method=None):
    rows = [CONTROL.tb_call_log_entry(i).split("\t") for i in range(CONTROL.tb_call_log_count())]
    return [(r[2], r[3]) for r in rows
            if r[1] == helper and (method is None or r[2] == method)]


def managed_object(type_name):
    """A wrapper of a new managed object of `type_name`."""
    handle = CONTROL.tb_object_new(type_name, 1)
    carrier = ARRAYS.tbg_array_new("90ED2467", 1)
    ARRAYS.tbg_array_set_object(carrier, 0, handle)
    CONTROL.tb_handle_free(handle)
    return wrap("90ED2467", carrier)[0]


LeakFree = korvex_testbed.LeakFree


# ---------------------------------------------------------------------------
# The submodule


class SubmoduleTest(unittest.TestCase):
    def test_the_26_types_in_order_with_their_marks(self):
        names = [n for n in vars(GENERIC) if not n.startswith("__")]
        self.assertEqual(names, ["_ArrayWrapper_" + m for m in REGISTRATION] +
                         ["_IterWrapper_" + m for m in REGISTRATION])
        array_ifcs = {INTEROP._IListWrapper, INTEROP._IColWrapper, INTEROP._IterableWrapper}
        iter_ifcs = {INTEROP._IDisposableWrapper, INTEROP._IterWrapper}
        for m8 in REGISTRATION:
            for prefix, ifcs in (("_ArrayWrapper_", array_ifcs), ("_IterWrapper_", iter_ifcs)):
                cls = getattr(GENERIC, prefix + m8)
                self.assertEqual(cls.__name__, prefix + m8)
                self.assertEqual(cls.__module__, "korvex.tessaline._marlux._generic")
                self.assertEqual(cls.__dict__["_additional_interfaces"], ifcs)
                self.assertEqual(cls.__dict__["_implicit_interfaces"], ifcs)
                self.assertIsNone(cls.__dict__["_korvex_clr_host"])
                self.assertIsNone(cls.__dict__["_korvex_clr_castable_obj"])
            self.assertTrue(issubclass(getattr(GENERIC, "_ArrayWrapper_" + m8),
                                       INTEROP._ArrayWrapper))

    def test_method_tables_in_their_order(self):
        array = [n for n in GENERIC._ArrayWrapper_FCB07591.__dict__
                 if not n.startswith("__") or n in ("__enter__", "__exit__")]
        self.assertEqual(array[:13], ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj",
                                      "_cast_as", "_is_assignable", "get_type", "index", "count",
                                      "sort", "reverse", "copy", "contains"])
        iterator = [n for n in GENERIC._IterWrapper_FCB07591.__dict__
                    if not n.startswith("__") or n in ("__enter__", "__exit__")]
        self.assertEqual(iterator[:9], ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj",
                                        "_cast_as", "_is_assignable", "get_type", "__enter__",
                                        "__exit__"])

    def test_no_constructor(self):
        for cls in (GENERIC._ArrayWrapper_FCB07591, GENERIC._IterWrapper_FCB07591):
            with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                cls()
        with self.assertRaises(TypeError) as caught:
            GENERIC._IterWrapper_FCB07591._reinterpret_obj(1)
        self.assertEqual(str(caught.exception),
                         "cannot convert from  'int' to "
                         "'korvex.tessaline._marlux._generic._IterWrapper_FCB07591'")


# ---------------------------------------------------------------------------
# Binding, in a fresh process each

BINDING_PROBE = r"""
import json
import korvex.tessaline as t
import korvex_testbed
ctl = korvex_testbed.control()
def bound():
    rows = [ctl.tb_bind_log_entry(i).split("\t") for i in range(ctl.tb_bind_log_count())]
    return [(r[1], r[2]) for r in rows if r[1].startswith("Korvex.Marlux.Generic.")]
results = {"import": bound()}
def attempt(name, fn):
    try:
        fn()
        results[name] = None
    except BaseException as error:
        chain = []
        while error is not None:
            chain.append([type(error).__name__, str(error)])
            error = error.__cause__
        results[name] = chain
pen = t.Pen(t.Color.red)
attempt("set", lambda: setattr(pen, "dash_pattern", [1.0, 2.0]))
attempt("get", lambda: pen.dash_pattern)
attempt("iter", lambda: list(pen.dash_pattern))
attempt("colors", lambda: t._marlux._generic._ArrayWrapper_ADFCB9C9._is_assignable(pen))
results["bound"] = bound()
print(json.dumps(results))
"""


def binding_text(helper, method):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (helper, ASSEMBLY, method, 0x80131513 - 2 ** 32))


def run_binding(removed=None):
    env = {"KORVEX_TESTBED_REMOVE": "%s!%s" % (ASSEMBLY, removed) if removed else None}
    return korvex_testbed.run_fresh_json(BINDING_PROBE, env=env)


class BindingTest(unittest.TestCase):
    def helper_log(self, results, helper):
        return [method for cls, method in results["bound"] if cls == HELPERS + helper]

    def test_import_binds_nothing_and_first_use_binds_each_helper_in_order(self):
        results = run_binding()
        self.assertEqual(results["import"], [])
        self.assertEqual([results[k] for k in ("set", "get", "iter", "colors")], [None] * 4)
        self.assertEqual(self.helper_log(results, "SiApiArray_FCB07591"), ARRAY_ENTRIES)
        self.assertEqual(self.helper_log(results, "SiApiEnumerable_FCB07591"), ENUMERABLE_ENTRIES)
        self.assertEqual(self.helper_log(results, "SiApiEnumerator_FCB07591"), ENUMERATOR_ENTRIES)
        self.assertEqual(self.helper_log(results, "SiApiArray_ADFCB9C9"), ARRAY_ENTRIES)

    def test_a_missing_entry_point_stops_its_helper_and_fails_only_its_type(self):
        helper = HELPERS + "SiApiArray_FCB07591"
        results = run_binding(helper + "::SqSetItemNoChek")
        self.assertEqual(self.helper_log(results, "SiApiArray_FCB07591"),
                         ARRAY_ENTRIES[:ARRAY_ENTRIES.index("SqSetItemNoChek") + 1])
        failure = [["TypeError", binding_text(helper, "SqSetItemNoChek")]]
        # A list argument never consults the array's binding.
        self.assertIsNone(results["set"])
        self.assertEqual(results["get"], failure)
        self.assertEqual(results["iter"], failure)
        self.assertIsNone(results["colors"])

    def test_a_missing_enumerable_fails_its_array_chained(self):
        helper = HELPERS + "SiApiEnumerable_FCB07591"
        results = run_binding(helper + "::GetEnumerator")
        self.assertEqual(results["get"], [
            ["TypeError", "one or more refereced type is not initialized"],
            ["TypeError", binding_text(helper, "GetEnumerator")]])

    def test_a_missing_enumerator_fails_iteration_only(self):
        helper = HELPERS + "SiApiEnumerator_FCB07591"
        results = run_binding(helper + "::btp_CastTo")
        self.assertIsNone(results["get"])
        self.assertEqual(results["iter"], [["TypeError", binding_text(helper, "btp_CastTo")]])
        self.assertEqual(self.helper_log(results, "SiApiEnumerator_FCB07591"),
                         ENUMERATOR_ENTRIES[:3])


# ---------------------------------------------------------------------------
# Arrays as fixed-size lists


def region():
    return managed_object("System.Drawing.Region")


class ListBehaviourTest(LeakFree):
    """One table of operations, run on arrays of several element forms and
    on a plain list holding the same values."""

    ROWS = {
        "FCB07591": [1.5, -2.0, 3.25, 0.5, 3.25],
        "ADFCB9C9": [t.Color.red, t.Color.blue, t.Color.red, t.Color.green],
        "59F49626": [uuid.UUID(int=1), uuid.UUID(int=2), uuid.UUID(int=1)],
        "8A028265": [b"ab", b"", b"xyz", b"ab"],
    }

    def cases(self):
        for m8, values in self.ROWS.items():
            yield m8, managed_array(m8, values), list(values)
        regions = [region(), None, region()]
        yield "90ED2467", managed_array("90ED2467", regions), regions

    def test_reading_as_a_list_reads(self):
        for m8, a, model in self.cases():
            with self.subTest(m8):
                n = len(model)
                self.assertEqual(len(a), n)
                self.assertEqual(a.length, n)
                for i in range(-n, n):
                    self.assertEqual(a[i], model[i])
                for start in (None, 0, 1, -1, n + 3, -n - 3):
                    for stop in (None, 0, 2, -1, n + 3):
                        for step in (None, 1, 2, -1, -2, 3):
                            key = slice(start, stop, step)
                            self.assertEqual(a[key], model[key], key)
                self.assertEqual(a.copy(), model)
                self.assertEqual(a + [7], model + [7])
                self.assertEqual(a + (7,), model + [7])
                self.assertEqual(a * 2, model * 2)
                self.assertEqual(a * 0, [])
                self.assertEqual(a * -3, [])
                for value in model:
                    if value is None:
                        continue
                    self.assertEqual(a.index(value), model.index(value))
                    self.assertEqual(a.count(value), model.count(value))
                    self.assertIn(value, a)
                    self.assertTrue(a.contains(value))
                for bad in (n, -n - 1, 2 ** 40, -2 ** 40):
                    with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                        a[bad]

    def test_writing_as_a_list_writes(self):
        for m8, a, model in self.cases():
            with self.subTest(m8):
                a.reverse()
                model.reverse()
                self.assertEqual(a[:], model)
                a[::2] = model[::2][::-1]
                model[::2] = model[::2][::-1]
                self.assertEqual(a[:], model)
                a[0] = model[-1]
                model[0] = model[-1]
                self.assertEqual(a[:], model)
                a[1:1] = []
                self.assertEqual(a[:], model)

    def test_a_failed_element_read_fails_the_slice(self):
        # The managed call after the length (the first element read) and
        # the last one fail in turn: the slice raises and keeps nothing.
        for m8, a, model in self.cases():
            for key in (slice(None), slice(None, None, -2)):
                for nth in (2, len(model[key]) + 1):
                    with self.subTest(m8, key=key, nth=nth):
                        CONTROL.tb_fault_arm(nth, 1)
                        try:
                            with self.assertRaises(RuntimeError):
                                a[key]
                            self.assertEqual(CONTROL.tb_fault_pending(), 0)
                        finally:
                            CONTROL.tb_fault_arm(0, 0)
                        self.assertEqual(a[key], model[key])

    def test_sort_as_a_list_sorts(self):
        a = managed_array("FCB07591", [3.0, 1.0, 2.0])
        a.sort()
        self.assertEqual(a[:], [1.0, 2.0, 3.0])
        a.sort(reverse=True)
        self.assertEqual(a[:], [3.0, 2.0, 1.0])
        a.sort(None, False)
        self.assertEqual(a[:], [1.0, 2.0, 3.0])
        with self.assertRaisesRegex(ValueError, "^custom sorting key is not supported$"):
            a.sort(key=abs)

    def test_refusals_and_their_messages(self):
        a = managed_array("FCB07591", [1.0, 2.0, 3.0])
        rows = [
            (lambda: a["1"], TypeError, "list indices must be integers or slices, not str"),
            (lambda: a.__delitem__(0), ValueError, "elements removing not supported"),
            (lambda: a.__delitem__(slice(None)), ValueError, "elements removing not supported"),
            (lambda: a.__setitem__(slice(0, 2), [1.0]), ValueError,
             "attempt to assign sequence of size 1 to extended slice of size 2"),
            (lambda: a.__setitem__(slice(None), {1.0, 2.0, 3.0}), TypeError,
             "must assign iterable to extended slice"),
            (lambda: a.index(9.0), ValueError, "value is not in list"),
            (lambda: a + 5, ValueError, "argument must be iterable or sequence"),
            (lambda: "x" in a, TypeError, None),
        ]
        for action, error, text in rows:
            with self.assertRaises(error) as caught:
                action()
            if text is not None:
                self.assertEqual(str(caught.exception), text)
        self.assertEqual(a[:], [1.0, 2.0, 3.0])

    def test_a_refused_item_in_a_slice_writes_nothing(self):
        # Every item converts before the first write.
        a = managed_array("FCB07591", [1.0, 2.0, 3.0])
        with self.assertRaises(TypeError):
            a[0:3] = [5.0, "x", 6.0]
        self.assertEqual(a[:], [1.0, 2.0, 3.0])

    def test_equality_follows_the_managed_array(self):
        a = managed_array("FCB07591", [1.0])
        self.assertTrue(a == a)
        self.assertFalse(a != a)
        self.assertFalse(a == [1.0])
        colors = managed_array("ADFCB9C9", [t.Color.red])
        self.assertFalse(a == colors)
        with self.assertRaises(TypeError):
            a < a  # noqa: B015

    def test_a_null_handle_is_the_managed_side_s_error(self):
        cls = GENERIC._ArrayWrapper_FCB07591
        empty = cls.__new__(cls)
        for action in (len, lambda a: a[0], list):
            with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                action(empty)

    def test_type_helpers(self):
        a = managed_array("FCB07591", [1.0])
        cls = GENERIC._ArrayWrapper_FCB07591
        self.assertFalse(cls._is_assignable(3))
        self.assertFalse(cls._is_assignable(None))
        self.assertTrue(cls._is_assignable(a))
        self.assertEqual(cls._cast_as(None).status, 0)
        self.assertEqual(a._cast_from(5).status, 0)
        result = cls._cast_as(a)
        self.assertEqual((result.status, type(result.value)), (1, cls))
        self.assertTrue(result.value == a)
        self.assertEqual(hash(result.value), hash(a))
        with self.assertRaisesRegex(TypeError, "_reinterpret_obj\\(\\) expects a .Net Object"):
            cls._reinterpret_obj(1)


# ---------------------------------------------------------------------------
# Arguments


class Sized(object):
    def __len__(self):
        return 2

    def __getitem__(self, index):
        if index >= 2:
            raise IndexError(index)
        return float(index)


class Unsized(object):
    def __getitem__(self, index):
        return 1.0


class Marked(object):
    """Carries the marks without being a wrapper."""
    _korvex_clr_host = None
    _korvex_clr_castable_obj = None


class ArgumentTest(LeakFree):
    def set_logged(self, pen, value):
        CONTROL.tb_call_log_clear()
        pen.dash_pattern = value
        return calls(PEN, "set_DashPattern")[0][1].split(", ", 1)[1]

    def test_accepted_arguments_and_their_kinds(self):
        class ListChild(list):
            def __getitem__(self, index):
                raise AssertionError("read through the list interface")

        pen = t.Pen(t.Color.red)
        own = managed_array("FCB07591", [4.0])
        rows = [
            (None, "variant(0, null)"),
            ([1.5, 2], "variant(2, [1.5, 2])"),
            (ListChild([1.0]), "variant(2, [1])"),
            ((1.0, 2.0), "variant(3, [1, 2])"),
            (range(3), "variant(3, [0, 1, 2])"),
            (Sized(), "variant(3, [0, 1])"),
            (own, "variant(0, System.Single[]#"),
        ]
        for index, (value, logged) in enumerate(rows):
            with self.subTest(row=index):  # the subtest outlives tearDown: no wrapper in it
                self.assertTrue(self.set_logged(pen, value).startswith(logged))
        self.assertEqual(pen.dash_pattern[:], [4.0])

    def test_refused_arguments(self):
        pen = t.Pen(t.Color.red)
        colors = managed_array("ADFCB9C9", [t.Color.red])
        rows = [({1: 2}, "dict"), ({1.0}, "set"), ((x for x in [1.0]), "generator"), (5, "int"),
                (Unsized(), "Unsized"), (1.5, "float"), (Marked(), "Marked"),
                (colors, "korvex.tessaline._marlux._generic._ArrayWrapper_ADFCB9C9")]
        for value, name in rows:
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    pen.dash_pattern = value
                self.assertEqual(str(caught.exception),
                                 "can't build Array value from '%s'" % name)

    def test_an_item_refused_inside_the_call_keeps_the_old_value(self):
        pen = t.Pen(t.Color.red)
        pen.dash_pattern = [1.0, 2.0]
        for bad in ([1.0, "x"], [True], (1.0, None)):
            with korvex_testbed.raises_callback_error(self, TypeError):
                pen.dash_pattern = bad
        self.assertEqual(pen.dash_pattern[:], [1.0, 2.0])

    def test_marked_objects_are_never_probed(self):
        a = managed_array("FCB07591", [1.0])
        CONTROL.tb_call_log_clear()
        self.assertFalse(a == Marked())
        self.assertEqual(calls(HELPERS + "SiApiArray_FCB07591"), [])

    def test_nested_rows_and_element_classes(self):
        fmt = t.StringFormat()
        CONTROL.tb_call_log_clear()
        fmt.set_tab_stops(1.5, [2.0, 4.0])
        logged = calls("WrpNs_System.WrpNs_Drawing.WrpCs_StringFo_FE6DFA8E",
                       "call_000_SetTabStops")
        self.assertTrue(logged[0][1].endswith("1.5, variant(2, [2, 4])"), logged)
        self.assertEqual(fmt.get_tab_stops([0.0])[:], [])
        ranges = [t.CharacterRange(0, 2), t.CharacterRange(3, 1)]
        CONTROL.tb_call_log_clear()
        fmt.set_measurable_character_ranges(ranges)
        logged = calls("WrpNs_System.WrpNs_Drawing.WrpCs_StringFo_FE6DFA8E",
                       "call_000_SetMeasurableCharacterRanges")
        self.assertTrue(logged[0][1].split(", ", 1)[1].startswith("variant(2, [System.Drawing"))
        with self.assertRaisesRegex(TypeError, "can't build Array value from 'korvex.tessaline.CharacterRange'"):
            fmt.set_measurable_character_ranges(ranges[0])
        # An input-only array asks the managed side about a wrapped object.
        floats = managed_array("FCB07591", [1.0])
        CONTROL.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "can't build Array value from 'korvex.tessaline."
                                               "_marlux._generic._ArrayWrapper_FCB07591'"):
            fmt.set_measurable_character_ranges(floats)
        self.assertEqual([m for m, _ in calls(HELPERS + "SiApiArray_C678D6A4")],
                         ["btp_IsAssignable"])


# ---------------------------------------------------------------------------
# Readers called directly


def reader(entry, out_type):
    address = ARRAYS.tbg_generic_reader(entry)
    if entry < 18:
        proto = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_int32,
                                  ctypes.POINTER(out_type))
    else:
        proto = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_int32,
                                  ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(out_type))
    return proto(address)


# The reference the sequence reader handed over, given back (a function
# object of its own: other tests set the argument types of pythonapi's).
PY_DECREF = korvex_testbed.PY_DECREF


PY_BUFFER_RELEASE = ctypes.PyDLL(None).PyBuffer_Release
PY_BUFFER_RELEASE.argtypes = [ctypes.c_void_p]
PY_BUFFER_RELEASE.restype = None


class PyBytesArg(ctypes.Structure):
    _fields_ = [("held", ctypes.c_int32), ("length", ctypes.c_int32), ("data", ctypes.c_void_p)]


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


class ReaderTest(unittest.TestCase):
    FLOAT = CALLBACKS.index("FCB07591")
    ROWS = CALLBACKS.index("F25B175D")

    def test_table_entries(self):
        for entry in range(36):
            self.assertTrue(ARRAYS.tbg_generic_reader(entry), entry)

    def test_list_reader(self):
        read = reader(self.FLOAT, ctypes.c_float)
        out = ctypes.c_float()
        items = [1.5, 2, 3.25]
        for i, expected in enumerate(items):
            self.assertEqual(read(items, i, ctypes.byref(out)), 0)
            self.assertEqual(out.value, expected)
        for bad in (3, -1):  # no negative indexing
            with self.assertRaisesRegex(IndexError, "list index out of range"):
                read(items, bad, ctypes.byref(out))
        with self.assertRaises(TypeError):
            read([True], 0, ctypes.byref(out))

    def test_sequence_reader_hands_the_item_over(self):
        korvex_testbed.check_sequence_reader(self, reader(self.FLOAT + 18, ctypes.c_float),
                                             ctypes.c_float, 12345.5, "not a number")

    def test_byte_array_readers_lend_a_view(self):
        read = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_int32, ctypes.c_void_p,
                                 ctypes.POINTER(PyBytesArg))(ARRAYS.tbg_generic_reader(0))
        view = ctypes.create_string_buffer(256)
        data = bytearray(b"abc")
        record = PyBytesArg(0, 0, None)
        self.assertEqual(read([data], 0, ctypes.addressof(view), ctypes.byref(record)), 0)
        self.assertEqual((record.held, record.length), (1, 3))
        self.assertEqual(ctypes.string_at(record.data, 3), b"abc")
        with self.assertRaises(BufferError):
            data.append(1)  # exported while the view is held
        PY_BUFFER_RELEASE(ctypes.addressof(view))
        data.append(1)
        record = PyBytesArg(0, 0, None)
        self.assertEqual(read([None], 0, ctypes.addressof(view), ctypes.byref(record)), 0)
        self.assertEqual((record.held, record.length), (0, -1))
        with self.assertRaisesRegex(TypeError, "can't build byte\\[\\] from 'int'"):
            read([5], 0, ctypes.addressof(view), ctypes.byref(record))

    def test_float_rows_nest(self):
        read = reader(self.ROWS, VariantArg)
        out = VariantArg()
        rows = [[1.0], (2.0,), None]
        self.assertEqual(read(rows, 0, ctypes.byref(out)), 0)
        self.assertEqual((out.kind, out.value), (2, id(rows[0])))
        self.assertEqual(read(rows, 1, ctypes.byref(out)), 0)
        self.assertEqual(out.kind, 3)
        self.assertEqual(read(rows, 2, ctypes.byref(out)), 0)
        self.assertEqual(out.value, None)
        with self.assertRaisesRegex(TypeError, "can't build Array value from 'float'"):
            read([1.0], 0, ctypes.byref(out))


# ---------------------------------------------------------------------------
# Iterators


class IteratorTest(LeakFree):
    def test_iteration(self):
        a = managed_array("FCB07591", [0.1, 2.0])
        it = iter(a)
        self.assertIsInstance(it, GENERIC._IterWrapper_FCB07591)
        self.assertIsNot(iter(a), it)
        self.assertIs(iter(it), it)
        self.assertEqual(list(it), [0.10000000149011612, 2.0])
        for _ in range(2):
            with self.assertRaises(StopIteration):
                next(it)
        self.assertEqual(list(managed_array("FCB07591", [])), [])

    def test_iterators_compare_by_their_enumerators(self):
        a = managed_array("FCB07591", [1.0])
        it, other = iter(a), iter(a)
        self.assertTrue(it == it)
        self.assertFalse(it == other)
        self.assertFalse(it == 5)
        with self.assertRaises(TypeError):
            it < other  # noqa: B015
        cls = GENERIC._IterWrapper_FCB07591
        self.assertFalse(cls._is_assignable(3))
        self.assertEqual(it._cast_from(a).status, 0)

    def test_cast_as_takes_wrapped_objects_only(self):
        # The enumerators' btp_CastAs takes the VariantArg of a wrapped object:
        # None reaches no managed call. The untyped enumerator passes it on.
        for m8 in REGISTRATION:
            cls = getattr(GENERIC, "_IterWrapper_" + m8)
            CONTROL.tb_call_log_clear()
            got = cls._cast_as(None)
            self.assertEqual((got.status, got.value), (0, None), m8)
            self.assertEqual(calls(HELPERS + "SiApiEnumerator_" + m8), [], m8)
        it = iter(managed_array("FCB07591", [1.0]))
        CONTROL.tb_call_log_clear()
        GENERIC._IterWrapper_FCB07591._cast_as(it)
        self.assertEqual(len(calls(HELPERS + "SiApiEnumerator_FCB07591", "btp_CastAs")), 1)
        CONTROL.tb_call_log_clear()
        INTEROP._IterWrapper._cast_as(None)
        self.assertEqual(calls("Korvex.Marlux.Interop.SiApiEnumerator", "btp_CastAs"),
                         [("btp_CastAs", "variant(0)")])

    def test_null_elements_are_none(self):
        r = region()
        self.assertEqual(list(managed_array("90ED2467", [None, r])), [None, r])

    def test_with_disposes(self):
        a = managed_array("FCB07591", [1.0])
        with iter(a) as it:
            self.assertIsInstance(it, GENERIC._IterWrapper_FCB07591)
            handle = handle_of(it)
        self.assertTrue(CONTROL.tb_handle_is_disposed(handle))
        with self.assertRaises(KeyError):
            with iter(a):
                raise KeyError("passes")

    def test_failed_steps_raise(self):
        a = managed_array("FCB07591", [1.0])
        it = iter(a)
        CONTROL.tb_script_result(HELPERS + "SiApiEnumerator_FCB07591", "MoveNext", "7")
        with self.assertRaisesRegex(RuntimeError, "MoveNext"):
            next(it)
        CONTROL.tb_script_result(HELPERS + "SiApiEnumerable_FCB07591", "GetEnumerator", "-1")
        with self.assertRaisesRegex(RuntimeError, "GetEnumerator"):
            iter(a)


# ---------------------------------------------------------------------------
# Mended faults


class MendedTest(LeakFree):
    ARRAY = HELPERS + "SiApiArray_FCB07591"

    def test_wide_indexes_never_read_element_0(self):
        a = managed_array("FCB07591", [1.0, 2.0])
        CONTROL.tb_call_log_clear()
        for key in (2 ** 32, -2 ** 32 - 1, 2 ** 40):
            with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                a[key]
            with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                a[key] = 1.0
        self.assertEqual(calls(self.ARRAY, "SqGetItem") + calls(self.ARRAY, "SqSetItem"), [])

    def test_index_bounds_clamp(self):
        a = managed_array("FCB07591", [1.0, 2.0])
        CONTROL.tb_call_log_clear()
        self.assertEqual(a.index(2.0, -2 ** 40, 2 ** 40), 1)
        self.assertTrue(calls(self.ARRAY, "IndexBy")[0][1].split(", ")[1:5] ==
                        ["1", "-2147483648", "1", "2147483647"])

    def test_huge_repetition_raises_memory_error_first(self):
        a = managed_array("FCB07591", [1.0, 2.0])
        CONTROL.tb_call_log_clear()
        with self.assertRaises(MemoryError):
            a * 2 ** 62
        self.assertEqual(calls(self.ARRAY, "SqGetItemNoCheck"), [])

    def test_reversed_self_assignment_when_the_managed_side_declines(self):
        a = managed_array("FCB07591", [1.0, 2.0, 3.0, 4.0])
        CONTROL.tb_script_result(self.ARRAY, "MpSetItems", "0")
        a[::-1] = a
        self.assertEqual(a[:], [4.0, 3.0, 2.0, 1.0])
        b = GENERIC._ArrayWrapper_FCB07591._cast_as(a).value
        a[:] = b[::-1]
        a[::-1] = b
        self.assertEqual(a[:], [4.0, 3.0, 2.0, 1.0])

    def test_fresh_wrappers_of_a_source_are_released(self):
        class Fresh(object):
            def __len__(self):
                return 2

            def __getitem__(self, index):
                if index >= 2:
                    raise IndexError(index)
                return region()

        a = managed_array("90ED2467", [None, None])
        a[:] = Fresh()
        self.assertEqual(len([x for x in a if x is not None]), 2)

    def test_an_element_written_beside_a_failure_is_given_back(self):
        a = managed_array("90ED2467", [region()])
        CONTROL.tb_script_result(HELPERS + "SiApiArray_90ED2467", "SqGetItem", "5")
        gc.collect()
        live = CONTROL.tb_live_handles()
        with self.assertRaisesRegex(RuntimeError, "SqGetItem"):
            a[0]
        gc.collect()
        self.assertEqual(CONTROL.tb_live_handles(), live)

    def test_silent_failures_raise(self):
        a = managed_array("FCB07591", [1.0])
        CONTROL.tb_script_result(self.ARRAY, "SqGetItem", "5")
        with self.assertRaisesRegex(RuntimeError, "SqGetItem"):
            a[0]
        CONTROL.tb_script_clear(None)
        CONTROL.tb_throw_next(self.ARRAY, "btp_IsAssignable", "System.InvalidOperationException",
                              "refused")
        with self.assertRaisesRegex(RuntimeError, "refused"):
            GENERIC._ArrayWrapper_FCB07591._is_assignable(a)


# ---------------------------------------------------------------------------
# Members that take or return arrays


class MembersTest(LeakFree):
    def test_pen_arrays(self):
        pen = t.Pen(t.Color.red)
        self.assertIsNone(pen.dash_pattern)
        pen.dash_pattern = [1.0, 2.5]
        pen.compound_array = (0.0, 0.5, 1.0)
        self.assertEqual(pen.dash_pattern[:], [1.0, 2.5])
        self.assertEqual(list(pen.compound_array), [0.0, 0.5, 1.0])
        pen.dash_pattern = pen.compound_array
        self.assertEqual(pen.dash_pattern[:], [0.0, 0.5, 1.0])
        pen.dash_pattern = None
        self.assertIsNone(pen.dash_pattern)
        with self.assertRaises(TypeError):
            del pen.dash_pattern

    def test_image_arrays(self):
        image = t.Bitmap._cast_as(managed_object("System.Drawing.Bitmap")).value
        values = {"frame_dimensions_list": ("59F49626", "FrameDimensionsList", [uuid.UUID(int=7)]),
                  "property_id_list": ("A4A29720", "PropertyIdList", [3, 4]),
                  "property_items": ("8606C0B8", "PropertyItems", [None])}
        for name, (m8, prop, items) in values.items():
            with self.subTest(name):
                empty = getattr(image, name)
                self.assertEqual((type(empty), len(empty)),
                                 (getattr(GENERIC, "_ArrayWrapper_" + m8), 0))
                CONTROL.tb_script_result(IMAGE, "get_" + prop, "null")
                self.assertIsNone(getattr(image, name))
                CONTROL.tb_script_clear(None)
                array = managed_array(m8, items)
                CONTROL.tb_prop_set_object(handle_of(image), prop, handle_of(array))
                got = getattr(image, name)
                self.assertIs(type(got), getattr(GENERIC, "_ArrayWrapper_" + m8))
                self.assertEqual(got[:], items)

    def test_empty_arrays_stay_apart_from_null(self):
        data = t.drawing2d.PathData()
        pen = t.Pen(t.Color.red)
        parameters = t.imaging.EncoderParameters(1)
        rows = [(data, "types", b"", bytearray),
                (data, "types", bytearray(), bytearray),
                (pen, "dash_pattern", [], GENERIC._ArrayWrapper_FCB07591),
                (data, "points", (), GENERIC._ArrayWrapper_2A1D6ECF),
                (parameters, "param", [], GENERIC._ArrayWrapper_91E140D8)]
        for owner, name, empty, kind in rows:
            with self.subTest(name=name, empty=empty):
                setattr(owner, name, empty)
                got = getattr(owner, name)
                self.assertIs(type(got), kind)
                self.assertEqual(len(got), 0)
                setattr(owner, name, None)
                self.assertIsNone(getattr(owner, name))
        data.types = b""
        self.assertEqual(data.types, bytearray(b""))

    def test_font_families(self):
        # No fonts are installed on the stand-ins' machine: empty arrays.
        for families in (t.FontFamily.families, t.FontFamily.get_families(None),
                         t.text.InstalledFontCollection().families):
            self.assertEqual((type(families), families[:]), (GENERIC._ArrayWrapper_3D48B6B2, []))


if __name__ == "__main__":
    unittest.main()
