"""Argument records: the variant conversion of values passed as the managed
type Object, the handle probes, by-reference and nullable parameters,
argument counts and sizes, and the scope guards, through the runtime probe."""

import collections
import datetime
import decimal
import enum
import gc
import sys
import unittest
import uuid

import _korvex_rtprobe as probe
import korvex_testbed

from probe_objects_fixture import SPOT, WIDGET, fake_classes

ctl = None


def setUpModule():
    global ctl
    probe.start_host()
    ctl = korvex_testbed.control()
    ctl.tb_type_register(WIDGET, None, None, 1)
    ctl.tb_type_register(SPOT, None, None, 2)


class Color(enum.IntEnum):
    RED = 1


class Index:
    def __index__(self):
        return 42


class HandleCase(unittest.TestCase):
    def setUp(self):
        gc.collect()
        self.live = ctl.tb_live_handles()

    def tearDown(self):
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), self.live, "handles leaked")


class VariantTest(HandleCase):
    def test_kinds(self):
        widget = ctl.tb_object_new(WIDGET, 0)
        spot = ctl.tb_object_new(SPOT, 0)
        foreign = ctl.tb_object_new(WIDGET, 0)
        wrappers = {"object": probe.wrap(probe.ProbeObject, widget),
                    "struct": probe.wrap(probe.ProbeStruct, spot),
                    "foreign": probe.wrap(probe.ProbeForeign, foreign)}
        now = datetime.datetime(2022, 11, 1, 12, 30)
        # In the order of the conversion's tests.
        rows = [("None", None, 0),
                ("True", True, 5),
                ("int", 1, 6),
                ("IntEnum member", Color.RED, 6),
                ("float", 1.0, 7),
                ("DecimalTuple", decimal.Decimal("1.5").as_tuple(), 9),
                ("Decimal", decimal.Decimal("1.5"), 8),
                ("UUID", uuid.UUID(int=7), 14),
                ("timedelta", datetime.timedelta(seconds=3), 13),
                ("datetime", now, 10),
                ("date", now.date(), 11),
                ("time", now.time(), 12),
                ("str", "text", 3),
                ("bytes", b"ab", 4),
                ("bytearray", bytearray(b"ab"), 4),
                ("memoryview", memoryview(b"ab"), 4),
                ("list", [1], 15),
                ("tuple", (1,), 16)]
        for name, value, kind in rows:
            with self.subTest(name):
                before = sys.getrefcount(value)
                result = probe.variant(value)
                self.assertEqual(result[0], kind)
                self.assertIs(result[1], value)
                del result
                if value is not None:   # None's count moves with the interpreter
                    self.assertEqual(sys.getrefcount(value), before)
        handle_rows = [("object wrapper", wrappers["object"], 1, widget),
                       ("struct wrapper", wrappers["struct"], 2, spot),
                       ("other deliverable's wrapper", wrappers["foreign"], 1, foreign)]
        for name, value, kind, handle in handle_rows:
            with self.subTest(name):
                self.assertEqual(probe.variant(value), (kind, handle))

    def test_unknown_variant_type(self):
        Other = collections.namedtuple("Other", "a b")
        rows = [("object", object()), ("set", {1}), ("dict", {}),
                ("list subclass", type("L", (list,), {})()),
                ("tuple subclass", type("T", (tuple,), {})()),
                ("namedtuple", Other(1, 2)),
                ("null handle wrapper", probe.ProbeObject()),
                ("null handle struct", probe.ProbeStruct())]
        # A marked enumeration member is still an int (kind 6, tested above).
        rows += [row for row in fake_classes() if row[0] != "enum member"]
        for name, value in rows:
            with self.subTest(name):
                with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                    probe.variant(value)


    def test_failed_type_import_fails_conversion(self):
        for module in ("decimal", "uuid"):
            with self.subTest(module):
                saved = sys.modules[module]
                sys.modules[module] = None      # makes the import fail
                try:
                    with self.assertRaises(ImportError):
                        probe.variant(object())
                finally:
                    sys.modules[module] = saved
        self.assertEqual(probe.variant(2.5), (7, 2.5))


class HandleProbeTest(HandleCase):
    def test_probes(self):
        widget = ctl.tb_object_new(WIDGET, 0)
        spot = ctl.tb_object_new(SPOT, 0)
        foreign = ctl.tb_object_new(WIDGET, 0)
        obj = probe.wrap(probe.ProbeObject, widget)
        stc = probe.wrap(probe.ProbeStruct, spot)
        other = probe.wrap(probe.ProbeForeign, foreign)
        # (refobj probe, generic probe, generic probe accepting None)
        rows = [("object", obj, widget, (0, widget), (0, widget)),
                ("struct", stc, None, (1, spot), (1, spot)),
                ("other deliverable", other, foreign, (0, foreign), (0, foreign)),
                ("None", None, None, None, (-7, None)),
                ("plain object", object(), None, None, None)]
        rows += [(name, value, None, None, None) for name, value in fake_classes()]
        for name, value, refobj, generic, generic_none in rows:
            with self.subTest(name):
                self.assertEqual(probe.refobj_handle(value), refobj)
                self.assertEqual(probe.gen_not_null_handle(value), generic)
                self.assertEqual(probe.gen_handle(value), generic_none)

    def test_unknown_handle_reads_wrappers_only(self):
        widget = ctl.tb_object_new(WIDGET, 0)
        obj = probe.wrap(probe.ProbeObject, widget)
        self.assertEqual(probe.handle_of(obj), widget)
        for name, value in fake_classes():
            with self.subTest(name):
                self.assertIsNone(probe.handle_of(value))


class ByRefTest(unittest.TestCase):
    def test_by_reference(self):
        # (argument, value the managed side reads, list after the call)
        rows = [("empty list", [], None, [99]),
                ("None item", [None], None, [99]),
                ("input value", [3], 3, [99]),
                ("more items", [3, 4], 3, [99, 4]),
                ("index protocol", [Index()], 42, [99])]
        for name, argument, read, after in rows:
            with self.subTest(name):
                out = 99
                self.assertEqual(probe.byref(argument, out), read)
                self.assertEqual(argument, after)

    def test_out_value_reference_moves_into_list(self):
        for name, argument in [("append", []), ("replace", [None])]:
            with self.subTest(name):
                out = object()
                before = sys.getrefcount(out)
                probe.byref(argument, out)
                self.assertIs(argument[0], out)
                self.assertEqual(sys.getrefcount(out), before + 1)
                del argument[0]
                self.assertEqual(sys.getrefcount(out), before)

    def test_a_call_whose_result_fails_leaves_the_list_unchanged(self):
        # The out value goes into the list only once the result converted.
        for fail, expected in ((False, [7]), (True, [5])):
            with self.subTest(fail=fail):
                argument = [5]
                if fail:
                    with self.assertRaisesRegex(RuntimeError, "^the managed side returned no "
                                                              "object$"):
                        probe.byref_call(argument, fail)
                else:
                    self.assertIsNone(probe.byref_call(argument, fail))
                self.assertEqual(argument, expected)

    def test_refused(self):
        message = "^argument should be empty list or list contains default value, not '%s'$"
        rows = [("tuple", (), TypeError, message % "tuple"),
                ("None", None, TypeError, message % "NoneType"),
                ("list subclass", type("Sub", (list,), {})(), TypeError, message % "Sub"),
                ("element", ["x"], TypeError,
                 "^argument should be integer or None, not 'str'$")]
        for name, argument, error, text in rows:
            with self.subTest(name):
                with self.assertRaisesRegex(error, text):
                    probe.byref(argument, 1)

    def test_nullable(self):
        rows = [("None", None, (0, 0)), ("value", 5, (1, 5)), ("index", Index(), (1, 42))]
        for name, value, expected in rows:
            with self.subTest(name):
                self.assertEqual(probe.nullable(value), expected)
        with self.assertRaisesRegex(TypeError, "^argument should be integer or None, not 'str'$"):
            probe.nullable("x")


class CountAndSizeTest(unittest.TestCase):
    def test_args_count_messages(self):
        rows = [(2, "pop", 0, 1, "pop() takes at most 1 argument (2 given)"),
                (0, "f", 1, 1, "f() takes exactly 1 argument (0 given)"),
                (3, "f", 2, 2, "f() takes exactly 2 arguments (3 given)"),
                (0, "seek", 1, 2, "seek() takes at least 1 argument (0 given)"),
                (1, None, 2, 3, "function takes at least 2 arguments (1 given)"),
                (5, None, 0, 2, "function takes at most 2 arguments (5 given)"),
                (2**40, "big", 0, 1, "big() takes at most 1 argument (%d given)" % 2**40)]
        for given, name, low, high, text in rows:
            with self.subTest(text):
                with self.assertRaises(TypeError) as caught:
                    probe.check_args_count(given, name, low, high)
                self.assertEqual(str(caught.exception), text)
        for given in (0, 1):
            self.assertIs(probe.check_args_count(given, "pop", 0, 1), False)

    def test_sizes(self):
        rows = [("int", 5, 5), ("negative", -3, -3), ("bool", True, 1),
                ("index protocol", Index(), 42), ("largest", 2**63 - 1, 2**63 - 1)]
        for name, value, expected in rows:
            with self.subTest(name):
                self.assertEqual(probe.to_ssize_t(value), expected)
        refused = [("too big", 2**63, OverflowError, None),
                   ("float", 1.5, TypeError, "^argument should be integer or None, not 'float'$"),
                   ("None", None, TypeError,
                    "^argument should be integer or None, not 'NoneType'$")]
        for name, value, error, text in refused:
            with self.subTest(name):
                with self.assertRaisesRegex(error, text or ""):
                    probe.to_ssize_t(value)

    def test_optional_size(self):
        rows = [("None keeps the default", (None,), 7), ("value", (3,), 3),
                ("no argument", (), 7)]
        for name, args, expected in rows:
            with self.subTest(name):
                self.assertEqual(probe.optional_ssize_t(args, 7), expected)
        with self.assertRaisesRegex(TypeError, "not 'str'"):
            probe.optional_ssize_t(("x",), 7)

    def test_length_and_iteration(self):
        rows = [("list", [], True, True), ("dict", {}, True, True), ("str", "", True, True),
                ("int", 1, False, False), ("generator", (i for i in ()), False, True),
                ("range", range(2), True, True), ("object", object(), False, False)]
        for name, value, has_length, has_iter in rows:
            with self.subTest(name):
                self.assertIs(probe.has_length(value), has_length)
                self.assertIs(probe.has_iter(value), has_iter)
        self.assertIsNone(probe.return_none())


class GuardTest(HandleCase):
    def test_guards_release_what_was_not_handed_over(self):
        for handed_over in range(5):
            with self.subTest(handed_over=handed_over):
                objects = [object() for _ in range(4)]
                counts = [sys.getrefcount(o) for o in objects]
                handles = [ctl.tb_object_new(WIDGET, 0) for _ in range(3)]
                kept = probe.guards(objects, handles, handed_over)
                self.assertEqual(kept, objects[:handed_over])
                del kept
                self.assertEqual([sys.getrefcount(o) for o in objects], counts)
                live = [bool(ctl.tb_handle_is_live(h)) for h in handles]
                self.assertEqual(live, [i < handed_over for i in range(3)])
                for handle in handles[:handed_over]:
                    ctl.tb_handle_free(handle)


if __name__ == "__main__":
    unittest.main()
