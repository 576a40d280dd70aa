"""The 3D module's generic core at work: the generic callback table the
module hands over (every slot filled; the writing and searching slots have
their own suite), the members completed by the generic wrappers (Matrix4
from and to a double array, a file format's extensions, the iteration of
property collections, animation channels, keyframe sequences and vertex
declarations), and the faults mended on the way."""

import ctypes
import gc
import sys
import unittest

import _korvex_rtprobe as probe
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of
from kubrix_animation_fixture import new_channel
from kubrix_generic_fixture import (ARRAYS, CONTROL, GENERIC, HELPERS, LeakFree, callback, calls,
                                    carrier, kubrix, managed_array, wrap)

u = kubrix.utilities
a = kubrix.animation

PY_DECREF = korvex_testbed.PY_DECREF


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


class PyStringArg(ctypes.Structure):
    _fields_ = [("length", ctypes.c_int32), ("width", ctypes.c_int32), ("data", ctypes.c_void_p)]


# ---------------------------------------------------------------------------
# The generic callback table


# (position, slots) of the 27 tables, and the reading slot's element record.
TABLES = [(0, 1), (1, 7), (2, 1), (3, 1), (4, 1), (5, 7), (6, 1), (7, 1), (8, 1), (9, 1),
          (10, 1), (11, 1), (12, 7), (13, 1), (14, 1), (15, 1), (16, 3), (17, 1), (18, 3),
          (19, 1), (20, 1), (21, 1), (22, 1), (23, 3), (24, 1), (25, 1), (26, 1)]
ITERATORS = {0: ctypes.c_void_p, 2: VariantArg, 3: VariantArg, 6: VariantArg, 11: VariantArg}


def list_reader(position, record):
    return callback(position, 0, ctypes.c_int, ctypes.py_object, ctypes.c_int32,
                    ctypes.POINTER(record))


def sequence_reader(position, record):
    return callback(position, 0, ctypes.c_int, ctypes.py_object, ctypes.c_int32,
                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(record))


def iter_next(position):
    return callback(position, 0, ctypes.c_int, ctypes.py_object,
                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ITERATORS[position]))


class CallbackTableTest(unittest.TestCase):
    def test_every_slot_is_filled(self):
        for position, slots in TABLES:
            for slot in range(slots):
                self.assertTrue(ARRAYS.tbg_generic_slot(position, slot), (position, slot))
            self.assertIsNone(ARRAYS.tbg_generic_slot(position, slots), (position, slots))
        self.assertIsNone(ARRAYS.tbg_generic_slot(27, 0))
        self.assertIsNone(ARRAYS.tbg_generic_slot(-1, 0))

    def test_list_readers_by_element(self):
        node = kubrix.Node("n")
        v3 = u.Vector3(1, 2, 3)
        inner = [4, 5]
        rows = [
            # (position, record, items, what each item reads as)
            (10, ctypes.c_int32, [-7, 2**31 - 1], [-7, 2**31 - 1]),
            (8, ctypes.c_double, [1.5, 2], [1.5, 2.0]),
            (14, ctypes.c_uint16, [65535, 0], [65535, 0]),
            (15, ctypes.c_uint32, [2**32 - 1], [2**32 - 1]),
            (9, ctypes.c_int16, [-32768], [-32768]),
            (7, ctypes.c_uint8, [True, False], [1, 0]),
            (1, ctypes.c_void_p, [node, None], [handle_of(node), None]),
        ]
        for position, record, items, expected in rows:
            read = list_reader(position, record)
            out = record()
            for i, value in enumerate(expected):
                with self.subTest(position=position, index=i):
                    self.assertEqual(read(items, i, ctypes.byref(out)), 0)
                    self.assertEqual(out.value, value)
            # A list is not counted from its end.
            for bad in (len(items), -1):
                with self.assertRaisesRegex(IndexError, "list index out of range"):
                    read(items, bad, ctypes.byref(out))
        structs = list_reader(4, VariantArg)
        out = VariantArg()
        self.assertEqual(structs([v3], 0, ctypes.byref(out)), 0)
        self.assertEqual((out.kind, out.value), (1, handle_of(v3)))
        rows = list_reader(12, VariantArg)
        self.assertEqual(rows([inner], 0, ctypes.byref(out)), 0)
        self.assertEqual((out.kind, out.value), (2, id(inner)))
        text = list_reader(13, PyStringArg)
        record = PyStringArg()
        self.assertEqual(text(["abc", None], 0, ctypes.byref(record)), 0)
        self.assertEqual(record.length, 3)
        self.assertEqual(text(["abc", None], 1, ctypes.byref(record)), 0)
        self.assertEqual(record.length, -1)

    def test_refused_items(self):
        out = VariantArg()
        cases = [
            (list_reader(1, ctypes.c_void_p), ctypes.c_void_p(), [3], TypeError,
             "can't build Node value from 'int'"),
            (list_reader(4, VariantArg), out, [u.Vector2()], TypeError,
             "can't build Vector3 value from 'korvex.kubrix.utilities.Vector2'"),
            (list_reader(12, VariantArg), out, [(1, 2).__iter__()], TypeError,
             "can't build Array value from 'tuple_iterator'"),
            (list_reader(10, ctypes.c_int32), ctypes.c_int32(), [2**31], OverflowError, ""),
            (list_reader(15, ctypes.c_uint32), ctypes.c_uint32(), [-1], OverflowError, ""),
        ]
        for read, record, items, error, text in cases:
            with self.subTest(text=text or error.__name__):
                with self.assertRaisesRegex(error, text):
                    read(items, 0, ctypes.byref(record))

    def test_sequence_reader_hands_the_item_over(self):
        korvex_testbed.check_sequence_reader(self, sequence_reader(22, ctypes.c_int32),
                                             ctypes.c_int32, 123456789, "x" * 7)

    def test_iter_next(self):
        step = iter_next(3)
        v = u.Vector3(1, 2, 3)
        it = iter([v])
        item, out = ctypes.c_void_p(), VariantArg()
        before = sys.getrefcount(v)
        self.assertEqual(step(it, ctypes.byref(item), ctypes.byref(out)), 0)
        self.assertEqual((item.value, out.kind, out.value), (id(v), 1, handle_of(v)))
        self.assertEqual(sys.getrefcount(v), before + 1)
        PY_DECREF(v)
        # The end leaves no error, again and again.
        self.assertEqual(step(it, ctypes.byref(item), ctypes.byref(out)), 1)
        self.assertEqual(step(it, ctypes.byref(item), ctypes.byref(out)), 1)

        def failing():
            yield v
            raise KeyError("inside")
        it = failing()
        self.assertEqual(step(it, ctypes.byref(item), ctypes.byref(out)), 0)
        PY_DECREF(v)
        with self.assertRaisesRegex(KeyError, "inside"):  # status 2, the error set
            step(it, ctypes.byref(item), ctypes.byref(out))
        # A refused item is released: nothing handed out, no reference left.
        odd = object()
        before = sys.getrefcount(odd)
        item = ctypes.c_void_p()
        with self.assertRaisesRegex(TypeError, "can't build Vector2 value from 'object'"):
            iter_next(2)(iter([odd]), ctypes.byref(item), ctypes.byref(out))
        self.assertIsNone(item.value)
        self.assertEqual(sys.getrefcount(odd), before)
        with self.assertRaisesRegex(TypeError, "'list' object is not an iterator"):
            step([v], ctypes.byref(item), ctypes.byref(out))

    def test_iter_next_of_each_table(self):
        node = kubrix.Node("n")
        cases = [(0, node, lambda out: out.value == handle_of(node)),
                 (6, u.Vector4(), lambda out: out.kind == 1),
                 (11, [1], lambda out: out.kind == 2)]
        for position, value, check in cases:
            with self.subTest(position=position):
                item, out = ctypes.c_void_p(), ITERATORS[position]()
                self.assertEqual(iter_next(position)(iter([value]), ctypes.byref(item),
                                                     ctypes.byref(out)), 0)
                self.assertTrue(check(out))
                self.assertEqual(item.value, id(value))
                PY_DECREF(value)


# ---------------------------------------------------------------------------
# Completed members


class MatrixArrays(LeakFree):
    def test_round_trip(self):
        values = [float(i) / 2 for i in range(16)]

        class Sized(object):
            def __len__(self):
                return 16

            def __getitem__(self, index):
                if not 0 <= index < 16:
                    raise IndexError(index)
                return values[index]

        for source in (values, tuple(values), Sized(), u.Matrix4(values).to_array()):
            with self.subTest(source=type(source).__name__):
                result = u.Matrix4(source).to_array()
                self.assertIs(type(result), GENERIC._ArrayWrapper_1BA766B5)
                self.assertEqual(list(result), values)
                self.assertEqual((len(result), result[-1], result[1:3]), (16, 7.5, [0.5, 1.0]))
        CONTROL.tb_call_log_clear()
        m = u.Matrix4(values)
        self.assertEqual([c[0] for c in calls("WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities."
                                              "WrpCs_Matrix4_FB77D528")], ["ctor_003_Matrix4"])
        self.assertEqual((m.m00, m.m12, m.m33), (0.0, 3.0, 7.5))

    def test_the_array_is_the_managed_one(self):
        array = managed_array("1BA766B5", list(range(16)))
        array[0] = 42
        self.assertEqual(u.Matrix4(array).m00, 42.0)
        self.assertEqual(calls("SiApiArray_1BA766B5", "SqSetItem")[-1][1].split(", ")[1:],
                         ["0", "42"])

    def test_refusals(self):
        # An item refused inside the managed call is that call's error.
        with korvex_testbed.raises_callback_error(self, TypeError, "can't build 'Double' from 'str'"):
            u.Matrix4([1.0] * 15 + ["x"])
        with self.assertRaisesRegex(RuntimeError, "ArgumentException"):
            u.Matrix4([1.0] * 3)
        # No form takes a generator.
        with self.assertRaises(TypeError) as caught:
            u.Matrix4(float(i) for i in range(16))
        self.assertIn("can't build Array value from 'generator'", str(caught.exception))


class Extensions(LeakFree):
    def test_a_string_array(self):
        fmt = carrier()
        units = (ctypes.c_uint16 * 4)(*map(ord, ".fbx"))
        CONTROL.tb_prop_set_string16(handle_of(fmt), "Extension", units, 4)
        ext = fmt.extensions
        self.assertIs(type(ext), GENERIC._ArrayWrapper_CBE911FC)
        self.assertEqual(list(ext), [".fbx"])
        self.assertEqual(list(carrier().extensions), [])

    def test_strings_built_by_the_managed_side(self):
        ext = managed_array("CBE911FC", ["a", None, "\u00e9\U0001F600"])
        self.assertEqual(list(ext), ["a", None, "\u00e9\U0001F600"])
        self.assertEqual(ext[::-1], ["\u00e9\U0001F600", None, "a"])
        ext[1] = "b"
        ext[2] = None
        self.assertEqual(ARRAYS.tbg_array_describe(handle_of(ext)), "'a', 'b', null")
        with self.assertRaisesRegex(TypeError, "int"):
            ext[0] = 5


class Iteration(LeakFree):
    def check_iteration(self, obj, iter_type, element_type, expected):
        first, second = iter(obj), iter(obj)
        self.assertIs(type(first), getattr(GENERIC, iter_type))
        self.assertIsNot(first, second)
        self.assertIs(iter(first), first)
        items = list(first)
        self.assertTrue(all(type(i) is element_type for i in items))
        self.assertEqual(expected(items), True)
        for _ in range(2):
            with self.assertRaises(StopIteration):
                next(first)
        with second as inside:
            self.assertIs(inside, second)
        self.assertTrue(CONTROL.tb_handle_is_disposed(handle_of(second)))

    def test_property_collection(self):
        node = kubrix.Node("n")
        node.set_property("speed", 1)
        node.set_property("name2", "x")
        node.set_property("speed", 2)
        self.check_iteration(node.properties, "_IterWrapper_ABC6A3BD", kubrix.Property,
                             lambda items: [p.name for p in items] == ["speed", "name2"])

    def test_animation_channel(self):
        channel = new_channel("x")
        first, second = a.KeyframeSequence("one"), a.KeyframeSequence("two")
        channel.add_keyframe_sequence(first)
        channel.add_keyframe_sequence(second)
        self.check_iteration(channel, "_IterWrapper_29AF0C10", a.KeyframeSequence,
                             lambda items: [s.name for s in items] == ["one", "two"])

    def test_keyframe_sequence(self):
        seq = a.KeyframeSequence("s")
        seq.add(0.5, 2.0)
        seq.add(1.5, 4.0)
        self.check_iteration(seq, "_IterWrapper_5ED1D8D0", a.KeyFrame,
                             lambda items: [(f.time, f.value) for f in items] == [(0.5, 2.0),
                                                                                 (1.5, 4.0)])
        self.assertEqual(list(a.KeyframeSequence("empty")), [])

    def test_vertex_declaration(self):
        declaration = u.VertexDeclaration()
        declaration.add_field(1, 2, 0, "position")
        declaration.add_field(3, 4, 1, "uv")
        self.check_iteration(declaration, "_IterWrapper_FE65F165", u.VertexField,
                             lambda items: [(f.alias, f.semantic) for f in items] ==
                             [("position", 2), ("uv", 4)])
        declaration.clear()
        self.assertEqual(list(declaration), [])

    def test_arrays_iterate_through_their_enumerator(self):
        array = managed_array("A4A29720", [3, -1])
        CONTROL.tb_call_log_clear()
        self.assertEqual(list(array), [3, -1])
        self.assertEqual([c[0] for c in calls("SiApiEnumerable_A4A29720")], ["GetEnumerator"])
        self.assertEqual(len(calls("SiApiEnumerator_A4A29720", "MoveNext")), 3)
        rows = managed_array("DAF680C1", [[1, 2], None])
        self.assertEqual([type(r).__name__ for r in rows], ["_ArrayWrapper_A4A29720", "NoneType"])
        self.assertEqual(list(rows[0]), [1, 2])


class IterationNeedsItsEnumerable(unittest.TestCase):
    def test_validity_counts_the_enumerable(self):
        code = ("import korvex.kubrix as k\n"
                "n = k.Node('n')\n"
                "try:\n    n.properties\nexcept TypeError as e:\n"
                "    print(repr(e)); print(repr(e.__cause__))\n")
        env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Kubrix!"
                                        "Korvex.Marlux.Generic.SiApiEnumerable_ABC6A3BD::GetEnumerator"}
        run = korvex_testbed.run_fresh(code, env=env)
        out = run.stdout + run.stderr
        self.assertIn("one or more refereced type is not initialized", out)
        self.assertIn("SiApiEnumerable_ABC6A3BD (Assembly=WrpInterop.Korvex.Kubrix)' type, an "
                      "error occurred - Method 'GetEnumerator' not found", out)


class IterableConverters(LeakFree):
    """The IEnumerable converters of the generic core, over the runtime
    probe's enumerables of Vector2 ("btp_IsAssignable" only) and Vector3
    elements: a wrapped object is judged by the managed side alone, any other
    iterable is handed over as it is (kind 2)."""

    CONVERTERS = ("iterable_9F9569E6", "iterable_361B67C0")

    @classmethod
    def setUpClass(cls):
        probe.start_host()

    def test_python_values(self):
        items = [u.Vector3()]
        values = [items, tuple(items), iter(items), (v for v in items), {1}, "ab", range(2)]
        for name in self.CONVERTERS:
            self.assertEqual(probe.ph_convert(name, None), (0, None))
            for value in values:
                with self.subTest(converter=name, value=type(value).__name__):
                    self.assertEqual(probe.ph_convert(name, value), (2, id(value)))
            with self.assertRaisesRegex(TypeError, "^can't build IEnumerable value from 'int'$"):
                probe.ph_convert(name, 3)

    def test_wrapped_objects(self):
        vectors = managed_array("361B67C0", [u.Vector3()])
        self.assertEqual(probe.ph_convert("iterable_361B67C0", vectors), (0, handle_of(vectors)))
        refusals = [("iterable_9F9569E6", vectors), ("iterable_361B67C0", u.Vector2()),
                    ("iterable_9F9569E6", u.Vector2())]
        for name, value in refusals:
            with self.subTest(converter=name, value=type(value).__name__):
                # Iterable in Python, yet never tried as a Python iterable.
                with self.assertRaises(TypeError) as caught:
                    probe.ph_convert(name, value)
                full_name = type(value).__module__ + "." + type(value).__name__
                self.assertEqual(str(caught.exception),
                                 "can't build IEnumerable value from '%s'" % full_name)

    def test_unbound_helper(self):
        code = ("import sys, korvex.kubrix as k, _korvex_rtprobe as probe\n"
                "probe.start_host()\n"
                "print(probe.ph_convert('iterable_361B67C0', [1])[0])\n"
                "for _ in range(2):\n"
                "    try:\n        probe.ph_convert('iterable_361B67C0', k.utilities.Vector3())\n"
                "    except TypeError as e:\n        print(repr(e), e.__cause__)\n")
        env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Probe!"
                                        "Korvex.Marlux.Generic.SiApiEnumerable_361B67C0::btp_IsAssignable",
               "PYTHONPATH": ":".join(sys.path)}
        run = korvex_testbed.run_fresh(code, env=env)
        lines = run.stdout.splitlines()
        self.assertEqual(lines[0], "2", run.stderr)
        text = ("TypeError(\"While initializing the host for the 'Korvex.Marlux.Generic."
                "SiApiEnumerable_361B67C0 (Assembly=WrpInterop.Korvex.Probe)' type, an error "
                "occurred - Method 'btp_IsAssignable' not found")
        for line in lines[1:]:
            self.assertTrue(line.startswith(text), line)
            self.assertTrue(line.endswith(" None"), line)  # not chained
        self.assertEqual(len(lines), 3)


# ---------------------------------------------------------------------------
# Mended faults


class FailureStatuses(LeakFree):
    """A failure status that comes without a Python error is an error: never
    a success, never the silent end of an iteration."""

    def test_move_next(self):
        seq = a.KeyframeSequence("s")
        seq.add(1, 2)
        helper = HELPERS + "SiApiEnumerator_5ED1D8D0"
        CONTROL.tb_script_result(helper, "MoveNext", "2")
        with self.assertRaisesRegex(RuntimeError, "MoveNext"):
            next(iter(seq))
        CONTROL.tb_script_result(helper, "MoveNext", None)
        CONTROL.tb_throw_next(helper, "MoveNext", "System.InvalidOperationException", "changed")
        with self.assertRaisesRegex(RuntimeError, "InvalidOperationException.*changed"):
            list(seq)
        self.assertEqual(len(list(seq)), 1)

    def test_get_enumerator(self):
        helper = HELPERS + "SiApiEnumerable_FE65F165"
        declaration = u.VertexDeclaration()
        CONTROL.tb_script_result(helper, "GetEnumerator", "-1")
        with self.assertRaisesRegex(RuntimeError, "GetEnumerator"):
            iter(declaration)

    def test_null_ready_elements(self):
        strings = managed_array("CBE911FC", ["a"])
        CONTROL.tb_script_result(HELPERS + "SiApiArray_CBE911FC", "#unbuilt", "1")
        for read in (lambda: strings[0], lambda: strings[:], lambda: strings.copy()):
            with self.assertRaisesRegex(RuntimeError, "the managed element was not built"):
                read()
        CONTROL.tb_script_clear(None)
        # Byte-array and object enumerators, cast from a string enumerator.
        for m8 in ("CBE911FC", "8A028265", "F372CE9B"):
            with self.subTest(element=m8):
                it = getattr(GENERIC, "_IterWrapper_" + m8)._cast_to(iter(strings)).value
                CONTROL.tb_script_result(HELPERS + "SiApiEnumerator_" + m8, "#unbuilt", "1")
                with self.assertRaisesRegex(RuntimeError, "the managed element was not built"):
                    next(it)
                del it

    def test_negative_length(self):
        array = managed_array("57AC8DC4", [1, 2])
        CONTROL.tb_fault_arm(1, 2)  # SqLength answers -1 without an error
        with self.assertRaises(RuntimeError):
            len(array)
        self.assertEqual(len(array), 2)

    def test_cast_minus_one(self):
        array = managed_array("A4A29720", [1])
        for helper, method, call in (
                ("SiApiArray_A4A29720", "btp_CastTo",
                 lambda: GENERIC._ArrayWrapper_A4A29720._cast_to(array)),
                ("SiApiEnumerator_A4A29720", "btp_CastAs",
                 lambda: GENERIC._IterWrapper_A4A29720._cast_as(iter(array)))):
            with self.subTest(method=method):
                CONTROL.tb_script_result(HELPERS + helper, method, "-1")
                with self.assertRaises(RuntimeError):
                    call()


class TypeHelpers(LeakFree):
    def test_cast_as_none_calls_nothing(self):
        array = managed_array("1BA766B5", [1.0])
        for kind, helper in (("_ArrayWrapper_1BA766B5", "SiApiArray_1BA766B5"),
                             ("_IterWrapper_1BA766B5", "SiApiEnumerator_1BA766B5"),
                             ("_ArrayWrapper_CBE911FC", "SiApiArray_CBE911FC")):
            with self.subTest(kind=kind):
                CONTROL.tb_call_log_clear()
                result = getattr(GENERIC, kind)._cast_as(None)
                self.assertEqual((result.status, result.value), (0, None))
                self.assertEqual(calls(helper), [])
        CONTROL.tb_call_log_clear()
        self.assertIsNone(GENERIC._ArrayWrapper_1BA766B5._cast_to(None).value)
        self.assertEqual([c[0] for c in calls("SiApiArray_1BA766B5")], ["btp_CastTo"])
        del array

    def test_fake_marks_are_not_read(self):
        class Fake(object):
            _korvex_clr_host = None
            _korvex_clr_castable_obj = None

        fake = Fake()
        array = managed_array("A4A29720", [1])
        CONTROL.tb_call_log_clear()
        self.assertEqual(GENERIC._ArrayWrapper_A4A29720._cast_as(fake).status, 0)
        self.assertEqual(GENERIC._IterWrapper_A4A29720._cast_to(fake).status, 0)
        self.assertIs(GENERIC._ArrayWrapper_A4A29720._is_assignable(fake), False)
        self.assertFalse(array == fake)
        with self.assertRaises(TypeError):
            u.Matrix4(fake)
        self.assertEqual([c for c in calls("SiApiArray_A4A29720")
                          if c[0] != "btp_AreSameProtoType"], [])


if __name__ == "__main__":
    unittest.main()
