"""The drawing module's native value types Point, PointF, Size, SizeF,
Rectangle, RectangleF and Color: construction, fields, derived properties,
managed members (computed by the stand-in's real behaviour), comparison,
converters and capsules, the built-ins, and a binding failure that leaves
the native parts working."""

import struct
import sys
import tracemalloc
import unittest

import korvex.tessaline as t
import korvex_testbed
import _korvex_rtprobe as probe
from argument_refusals import missing

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
COLOR = NS + "WrpCs_Color_ADFCB9C9"
TB_FAULT_THROW_AFTER = 4  # testbed/control.h

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def fields(value):
    names = {t.Point: "x y", t.PointF: "x y", t.Size: "width height", t.SizeF: "width height",
             t.Rectangle: "x y width height", t.RectangleF: "x y width height", t.Color: "a r g b"}
    return tuple(getattr(value, n) for n in names[type(value)].split())


LeakFree = korvex_testbed.LeakFree


class ConstructionTest(LeakFree):
    def test_forms(self):
        rows = [
            (lambda: t.Point(), (0, 0)),
            (lambda: t.Point(7), (7, 7)),
            (lambda: t.Point(True), (1, 1)),
            (lambda: t.Point(t.Size(3, 4)), (3, 4)),
            (lambda: t.Point(-2147483648, 2147483647), (-2147483648, 2147483647)),
            (lambda: t.PointF(1, 2), (1.0, 2.0)),
            (lambda: t.Size(t.Point(3, 4)), (3, 4)),
            (lambda: t.SizeF(t.PointF(1.5, 2.5)), (1.5, 2.5)),
            (lambda: t.SizeF(t.SizeF(1.0, 2.0)), (1.0, 2.0)),
            (lambda: t.SizeF(1, 2), (1.0, 2.0)),
            (lambda: t.Rectangle(t.Point(1, 2), t.Size(3, 4)), (1, 2, 3, 4)),
            (lambda: t.RectangleF(t.PointF(), t.SizeF()), (0.0, 0.0, 0.0, 0.0)),
            (lambda: t.RectangleF(1, 2, 3, 4), (1.0, 2.0, 3.0, 4.0)),
            (lambda: t.Color(), (0, 0, 0, 0)),
            (lambda: t.Color(1, 2, 3), (255, 1, 2, 3)),
            (lambda: t.Color(1, 2, 3, 4), (1, 2, 3, 4)),
        ]
        for make, expected in rows:
            with self.subTest(expected=expected):
                self.assertEqual(fields(make()), expected)

    def test_refusals(self):
        pointf = "korvex.tessaline.PointF"
        rows = [
            (lambda: t.Point(1, 2, 3), AttributeError, "0, 1 or 2 arguments is required (3 given)"),
            (lambda: t.Point(t.PointF(1.0, 2.0)), TypeError,
             "integer or \"Size\" is required (got type '%s')" % pointf),
            (lambda: t.PointF(1.0), AttributeError, "0 or 2 arguments is required (1 given)"),
            (lambda: t.Size(5), TypeError, "\"Point\" is required (got type 'int')"),
            (lambda: t.Size(1, 2, 3), AttributeError, "0, 1 or 2 arguments is required (3 given)"),
            (lambda: t.SizeF(t.Size(1, 2)), TypeError,
             "\"SizeF\" or \"PointF\" is required (got type 'korvex.tessaline.Size')"),
            (lambda: t.Rectangle(1, 2), TypeError,
             "\"Point\" and \"Size\" is required (got type 'int and int')"),
            (lambda: t.Rectangle(1, 2, 3), AttributeError, "0, 2 or 4 arguments is required (3 given)"),
            (lambda: t.RectangleF(1, 2, 3), AttributeError,
             "function takes 0 () or 4 (x y width height) arguments (3 given)"),
            (lambda: t.Color(1, 2), AttributeError, "0, 3 or 4 arguments is required (2 given)"),
        ]
        for make, error, text in rows:
            with self.subTest(text):
                with self.assertRaises(error) as caught:
                    make()
                self.assertEqual(str(caught.exception), text)

    def test_parser_refusals(self):
        rows = [(lambda: t.Color(256, 0, 0), OverflowError), (lambda: t.Color(-1, 0, 0), OverflowError),
                (lambda: t.Color(1.5, 0, 0), TypeError), (lambda: t.Point(2 ** 31, 0), OverflowError),
                (lambda: t.Point("a", 0), TypeError)]
        for make, error in rows:
            with self.subTest(error=error):
                self.assertRaises(error, make)

    def test_keywords_are_refused(self):
        # Keyword arguments are never silently ignored.
        for make in (lambda: t.Point(x=5, y=6), lambda: t.Size(width=1, height=2),
                     lambda: t.Color(r=1, g=2, b=3), lambda: t.RectangleF(x=1.0),
                     lambda: t.Point(1, y=2)):
            with self.assertRaises(TypeError) as caught:
                make()
            self.assertIn("takes no keyword arguments", str(caught.exception))

    def test_one_argument_forms_keep_to_32_bits(self):
        for value in (2 ** 31, 2 ** 32 + 3, -2 ** 31 - 1, 2 ** 70):
            with self.subTest(value=value):
                self.assertRaises(OverflowError, t.Point, value)

    def test_init_again_without_arguments_keeps_the_value(self):
        p = t.Point(1, 2)
        p.__init__()
        self.assertEqual(fields(p), (1, 2))
        p.__init__(5)
        self.assertEqual(fields(p), (5, 5))

    def test_not_subclassable(self):
        for value_type in (t.Point, t.PointF, t.Size, t.SizeF, t.Rectangle, t.RectangleF, t.Color):
            with self.subTest(value_type.__name__), self.assertRaises(TypeError):
                type("Sub", (value_type,), {})


class FieldTest(LeakFree):
    def test_writes(self):
        rows = [
            (t.Point(), "x", 5, 5), (t.Point(), "y", True, 1), (t.Point(), "x", -2 ** 31, -2 ** 31),
            (t.PointF(), "x", True, 1.0), (t.PointF(), "y", 3, 3.0), (t.SizeF(), "height", 3, 3.0),
            (t.Size(), "width", 2 ** 31 - 1, 2 ** 31 - 1), (t.RectangleF(), "width", 0.5, 0.5),
        ]
        for value, name, written, read in rows:
            with self.subTest(name=name, written=written):
                setattr(value, name, written)
                got = getattr(value, name)
                self.assertEqual((type(got), got), (type(read), read))

    def test_refused_writes(self):
        rows = [
            (t.Point(), "x", 1.5, TypeError, "integer is required (got type 'float')"),
            (t.Point(), "x", 2 ** 32 + 5, OverflowError, "value too big to convert to 'Int32'"),
            (t.Size(), "width", 2 ** 32 + 1, OverflowError, "value too big to convert to 'Int32'"),
            (t.Rectangle(), "height", -2 ** 31 - 1, OverflowError, "value too small to convert to 'Int32'"),
            (t.PointF(), "y", "s", TypeError, "real is required (got type 'str')"),
            (t.Rectangle(), "size", t.PointF(1.0, 1.0), TypeError,
             "\"Size\" is required (got type 'korvex.tessaline.PointF')"),
            (t.Rectangle(), "location", t.PointF(), TypeError,
             "\"Point\" is required (got type 'korvex.tessaline.PointF')"),
            (t.RectangleF(), "size", t.Size(), TypeError,
             "\"SizeF\" is required (got type 'korvex.tessaline.Size')"),
        ]
        for value, name, written, error, text in rows:
            with self.subTest(name=name, written=written):
                before = fields(value)
                with self.assertRaises(error) as caught:
                    setattr(value, name, written)
                self.assertEqual(str(caught.exception), text)
                self.assertEqual(fields(value), before)

    def test_read_only_and_deletion(self):
        rows = [(t.Rectangle(), n, AttributeError) for n in ("left", "top", "right", "bottom", "is_empty")] + \
               [(t.Color(1, 2, 3), n, AttributeError) for n in "argb"]
        for value, name, error in rows:
            with self.subTest(name=name):
                self.assertRaises(error, setattr, value, name, 0)
        for value, name in ((t.Point(1, 2), "x"), (t.Color(1, 2, 3), "a"), (t.Rectangle(), "location")):
            with self.subTest(delete=name):
                before = fields(value)
                self.assertRaises((TypeError, AttributeError), delattr, value, name)
                self.assertEqual(fields(value), before)

    def test_rectangle_derived(self):
        r = t.Rectangle(1, 2, 3, 4)
        self.assertEqual((r.left, r.top, r.right, r.bottom), (1, 2, 4, 6))
        self.assertEqual((r.location, r.size), (t.Point(1, 2), t.Size(3, 4)))
        r.location = t.Point(5, 6)
        r.size = t.Size(7, 8)
        self.assertEqual(fields(r), (5, 6, 7, 8))
        rf = t.RectangleF(0.5, 1, 2, 3)
        self.assertEqual((rf.right, rf.bottom, rf.location, rf.size),
                         (2.5, 4.0, t.PointF(0.5, 1), t.SizeF(2, 3)))

    def test_right_wraps_around(self):
        rows = [((2147483647, 0, 1, 0), "right", -2147483648), ((0, -2147483648, 0, -1), "bottom", 2147483647),
                ((2147483647, 2147483647, 2147483647, 2147483647), "right", -2)]
        for values, name, expected in rows:
            with self.subTest(values=values):
                self.assertEqual(getattr(t.Rectangle(*values), name), expected)

    def test_reads_allocate_only_the_result(self):
        r = t.Rectangle(1, 2, 3, 4)
        before = sys.getrefcount(r)
        for _ in range(100):
            r.x, r.right, r.location
        self.assertEqual(sys.getrefcount(r), before)
        blocks = sys.getallocatedblocks()
        for _ in range(1000):
            r.width
        self.assertLess(sys.getallocatedblocks() - blocks, 10)


class ComparisonTest(unittest.TestCase):
    def test_equality(self):
        nan = float("nan")
        rows = [
            (t.Point(1, 2), t.Point(1, 2), True), (t.Point(1, 2), t.Point(2, 1), False),
            (t.Point(1, 2), t.Size(1, 2), False), (t.Point(1, 2), (1, 2), False),
            (t.Size(1, 2), t.Size(1, 2), True), (t.SizeF(nan, 0), t.SizeF(nan, 0), False),
            (t.Rectangle(1, 2, 3, 4), t.Rectangle(1, 2, 3, 4), True),
            (t.RectangleF(nan, 0, 0, 0), None, False),
            (t.Color(), t.Color.empty(), True), (t.Color(), t.Color(0, 0, 0, 0), False),
            (t.Color(0, 0, 0, 0), t.Color(0, 0, 0, 0), True),
            (t.Color(1, 2, 3), (255, 1, 2, 3), False), (t.Color.red, t.Color(255, 0, 0), False),
            (t.Color.from_argb(255, 1, 2, 3), t.Color(1, 2, 3), True),
        ]
        for a, b, equal in rows:
            b = a if b is None else b
            with self.subTest(a=fields(a), b=b if not hasattr(b, "__dict__") else fields(b)):
                self.assertIs(a == b, equal)
                self.assertIs(a != b, not equal)

    def test_other_types_get_not_implemented(self):
        for value in (t.Point(), t.Color(), t.RectangleF()):
            with self.subTest(type(value).__name__):
                self.assertIs(value.__eq__(t.SizeF()), NotImplemented)
                self.assertIs(value.__lt__(value), NotImplemented)
                self.assertRaises(TypeError, lambda: value < value)
                self.assertRaises(TypeError, hash, value)

    def test_repr_is_the_default(self):
        for value in (t.Point(), t.Color.red, t.RectangleF()):
            self.assertTrue(repr(value).startswith("<korvex.tessaline.%s object at " % type(value).__name__))


class ManagedMembersTest(LeakFree):
    def test_results(self):
        r = t.Rectangle(1, 2, 3, 4)
        rf = t.RectangleF(0, 0, 1, 1)
        rows = [
            (lambda: t.Point.add(t.Point(1, 2), t.Size(3, 4)), t.Point(4, 6)),
            (lambda: t.Point.add(pt=t.Point(1, 2), sz=t.Size(3, 4)), t.Point(4, 6)),
            (lambda: t.Point.subtract(t.Point(1, 2), t.Size(3, 4)), t.Point(-2, -2)),
            (lambda: t.Point.ceiling(t.PointF(1.2, -1.2)), t.Point(2, -1)),
            (lambda: t.Point.truncate(t.PointF(1.7, -1.7)), t.Point(1, -1)),
            (lambda: t.Point.round(t.PointF(2.5, 3.5)), t.Point(2, 4)),
            (lambda: t.Point().is_empty, True), (lambda: t.Point(0, 1).is_empty, False),
            (lambda: t.PointF.add(t.PointF(), t.Size(1, 2)), t.PointF(1, 2)),
            (lambda: t.PointF.add(t.PointF(), t.SizeF(1.5, 2.0)), t.PointF(1.5, 2)),
            (lambda: t.PointF.subtract(t.PointF(1, 1), t.SizeF(0.5, 0.5)), t.PointF(0.5, 0.5)),
            (lambda: t.Size.add(sz1=t.Size(1, 2), sz2=t.Size(3, 4)), t.Size(4, 6)),
            (lambda: t.Size.round(t.SizeF(1.5, 2.5)), t.Size(2, 2)),
            (lambda: t.Size.ceiling(t.SizeF(1.1, 2.0)), t.Size(2, 2)),
            (lambda: t.SizeF(1.5, 2.5).to_size(), t.Size(1, 2)),
            (lambda: t.SizeF(1.5, 2.5).to_point_f(), t.PointF(1.5, 2.5)),
            (lambda: t.SizeF.subtract(t.SizeF(2, 2), t.SizeF(1, 0.5)), t.SizeF(1, 1.5)),
            (lambda: r.contains(1, 2), True), (lambda: r.contains(4, 2), False),
            (lambda: r.contains(t.Point(3, 5)), True), (lambda: r.contains(t.Rectangle(1, 2, 1, 1)), True),
            (lambda: r.contains(rect=t.Rectangle(0, 0, 2, 2)), False),
            (lambda: t.Rectangle.inflate(r, 1, 1), t.Rectangle(0, 1, 5, 6)),
            (lambda: t.Rectangle.intersect(r, t.Rectangle(0, 0, 2, 3)), t.Rectangle(1, 2, 1, 1)),
            (lambda: t.Rectangle.intersect(a=r, b=t.Rectangle(10, 10, 1, 1)), t.Rectangle()),
            (lambda: t.Rectangle.union(a=r, b=t.Rectangle(0, 0, 1, 1)), t.Rectangle(0, 0, 4, 6)),
            (lambda: t.Rectangle.from_ltrb(left=0, top=0, right=2, bottom=3), t.Rectangle(0, 0, 2, 3)),
            (lambda: t.Rectangle.round(t.RectangleF(0.5, 1.5, 1.5, 2.5)), t.Rectangle(0, 2, 2, 2)),
            (lambda: t.Rectangle.ceiling(t.RectangleF(0.1, 0.1, 1.1, 1.1)), t.Rectangle(1, 1, 2, 2)),
            (lambda: t.Rectangle.truncate(t.RectangleF(0.9, 0.9, 1.9, 1.9)), t.Rectangle(0, 0, 1, 1)),
            (lambda: r.intersects_with(t.Rectangle(3, 5, 1, 1)), True),
            (lambda: r.intersects_with(t.Rectangle(4, 6, 1, 1)), False),
            (lambda: t.Rectangle().is_empty, True), (lambda: r.is_empty, False),
            (lambda: rf.contains(0.5, 0.5), True), (lambda: rf.contains(1.0, 0.5), False),
            (lambda: t.RectangleF.inflate(rf, 0.5, 0.5), t.RectangleF(-0.5, -0.5, 2, 2)),
            (lambda: t.RectangleF(0, 0, 0, 1).is_empty, True),
        ]
        for call, expected in rows:
            with self.subTest(expected=expected if not hasattr(expected, "__dict__") else fields(expected)):
                got = call()
                self.assertEqual(type(got), type(expected))
                self.assertEqual(got, expected)

    def test_float_arguments_narrow_to_32_bits(self):
        ctl.tb_call_log_clear()
        t.RectangleF(0, 0, 1, 1).contains(0.1, 0.5)
        entries = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
        args = [e[3] for e in entries if e[2] == "call_000_Contains"]
        self.assertEqual(args, ["%.17g, 0.5" % struct.unpack("f", struct.pack("f", 0.1))[0]])

    def test_in_place_operations_write_back(self):
        # The instance forms change the value as the managed struct would.
        rows = [
            (t.Point(1, 2), lambda v: v.offset(3, 4), (4, 6)),
            (t.Point(1, 2), lambda v: v.offset(t.Point(3, 4)), (4, 6)),
            (t.Point(1, 2), lambda v: v.offset(p=t.Point(-1, -2)), (0, 0)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.offset(1, 1), (2, 3, 3, 4)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.offset(t.Point(1, 1)), (2, 3, 3, 4)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.inflate(1, 1), (0, 1, 5, 6)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.inflate(t.Size(1, 1)), (0, 1, 5, 6)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.intersect(t.Rectangle(0, 0, 2, 3)), (1, 2, 1, 1)),
            (t.RectangleF(0, 0, 1, 1), lambda v: v.inflate(x=1.0, y=1.0), (-1.0, -1.0, 3.0, 3.0)),
            (t.RectangleF(0, 0, 1, 1), lambda v: v.offset(t.PointF(0.5, 0.5)), (0.5, 0.5, 1.0, 1.0)),
        ]
        for value, operation, expected in rows:
            with self.subTest(expected=expected):
                self.assertIsNone(operation(value))
                self.assertEqual(fields(value), expected)

    def test_failed_in_place_operation_leaves_the_value(self):
        r = t.Rectangle(1, 2, 3, 4)
        ctl.tb_throw_next(NS + "WrpCs_Rectangl_D94E3781", "call_001_Offset", "System.Exception", "no")
        with self.assertRaises(RuntimeError):
            r.offset(1, 1)
        self.assertEqual(fields(r), (1, 2, 3, 4))
        self.assertRaises(TypeError, r.offset, "x")
        self.assertEqual(fields(r), (1, 2, 3, 4))

    def test_in_place_operation_that_throws_after_its_work_leaves_the_value(self):
        # The managed struct changed its copy and then threw: the value keeps
        # what it had. The same call afterwards changes it.
        rows = [
            (t.Point(1, 2), lambda v: v.offset(3, 4), "call_000_Offset", (4, 6)),
            (t.Rectangle(1, 2, 3, 4), lambda v: v.inflate(width=1, height=1), "call_000_Inflate", (0, 1, 5, 6)),
            (t.RectangleF(0, 0, 1, 1), lambda v: v.offset(t.PointF(0.5, 0.5)), "call_000_Offset",
             (0.5, 0.5, 1.0, 1.0)),
        ]
        for value, operation, method, changed in rows:
            with self.subTest(method=method, value=fields(value)):
                before = fields(value)
                ctl.tb_fault_arm(1, TB_FAULT_THROW_AFTER)
                try:
                    with self.assertRaises(RuntimeError) as caught:
                        operation(value)
                finally:
                    ctl.tb_fault_arm(0, 0)
                self.assertEqual(str(caught.exception),
                                 "Proxy error(Korvex.Testbed.InjectedFault): injected into " + method)
                self.assertEqual(fields(value), before)
                operation(value)
                self.assertEqual(fields(value), changed)

    def test_static_forms_leave_the_argument(self):
        r = t.Rectangle(1, 2, 3, 4)
        t.Rectangle.inflate(r, 1, 1)
        t.Rectangle.intersect(r, t.Rectangle(0, 0, 2, 2))
        self.assertEqual(fields(r), (1, 2, 3, 4))

    def test_keyword_names_are_interned_once(self):
        # A keyword call of these forms binds by names interned on its first
        # call: the calls after it take no reference and keep no memory.
        a, b = t.SizeF(1, 2), t.SizeF(3, 4)
        t.SizeF.add(sz1=a, sz2=b)
        name = sys.intern("sz1")
        references = sys.getrefcount(name)
        tracemalloc.start()
        try:
            before = tracemalloc.get_traced_memory()[0]
            for _ in range(10000):
                t.SizeF.add(sz1=a, sz2=b)
            kept = tracemalloc.get_traced_memory()[0] - before
        finally:
            tracemalloc.stop()
        self.assertEqual(sys.getrefcount(name), references)
        self.assertLess(kept, 20000)

    def test_overload_failures_list_every_form(self):
        int32_str = "can't build 'Int32' from 'str'"
        rows = [  # call, the messages of its overloads in their order
            (lambda: t.Point(1, 2).offset("s"), [int32_str, "argument should be Point, not 'str'"]),
            (lambda: t.Rectangle().contains("x"),
             [int32_str, "argument should be Point, not 'str'",
              "argument should be Rectangle, not 'str'"]),
            (lambda: t.Rectangle().offset("x"), ["argument should be Point, not 'str'", int32_str]),
            (lambda: t.Rectangle().inflate("x"), [int32_str, "argument should be Size, not 'str'"]),
            (lambda: t.PointF.add(t.PointF(), t.Point()),
             ["argument should be Size, not 'korvex.tessaline.Point'",
              "argument should be SizeF, not 'korvex.tessaline.Point'"]),
            (lambda: t.Color.from_argb(1, 2),
             ["function takes at most 1 argument (2 given)", missing("green", 3),
              "argument should be Color, not 'int'", missing("blue", 3)]),
        ]
        for call, expected in rows:
            with self.assertRaises(TypeError) as caught:
                call()
            with self.subTest(expected=expected):
                self.assertEqual(caught.exception.args, (expected,))

    def test_single_forms_pass_the_converter_error(self):
        rows = [
            (lambda: t.Point.add(t.Point(1, 2), t.PointF(3.0, 4.0)),
             "argument should be Size, not 'korvex.tessaline.PointF'"),
            (lambda: t.Size.add(t.Size(1, 2), t.SizeF(3.0, 4.0)),
             "argument should be Size, not 'korvex.tessaline.SizeF'"),
            (lambda: t.Size.round(t.Size(1, 2)), "argument should be SizeF, not 'korvex.tessaline.Size'"),
            (lambda: t.Rectangle.round(t.Rectangle()),
             "argument should be RectangleF, not 'korvex.tessaline.Rectangle'"),
            (lambda: t.Rectangle.union(None, None), "argument should be Rectangle, not 'NoneType'"),
        ]
        for call, text in rows:
            with self.subTest(text):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), text)

    def test_mixed_members(self):
        self.assertIsInstance(t.Rectangle.__dict__["inflate"], t._MixMethodDescrType)
        self.assertIsInstance(t.RectangleF.__dict__["intersect"], t._MixMethodDescrType)
        self.assertNotIn("inflate", [m for m in dir(t.Point)])


class ColorTest(LeakFree):
    def test_named_colours(self):
        rows = [("red", 141, "Red", -65536), ("alice_blue", 28, "AliceBlue", -984833),
                ("transparent", 27, "Transparent", 0x00FFFFFF), ("yellow_green", 167, "YellowGreen", -6632142)]
        for name, number, managed, argb in rows:
            with self.subTest(name):
                c = getattr(t.Color, name)
                self.assertEqual((c.name, c.to_known_color(), c.to_argb()), (managed, number, argb))
                self.assertTrue(c.is_known_color and c.is_named_color)
                self.assertFalse(c.is_system_color or c.is_empty)
                self.assertEqual(t.Color.from_known_color(number), c)
                self.assertEqual(t.Color.from_known_color(t.KnownColor(number)), c)
                self.assertEqual(t.Color.from_name(managed.lower()), c)
                self.assertEqual(getattr(t.Color(), name), c)  # read through an instance
        self.assertIsNot(t.Color.red, t.Color.red)
        self.assertEqual(len([n for n, v in vars(t.Color).items()
                              if type(v).__name__ == "_FieldDescrType" or type(v) is t._FieldDescrType]), 141)

    def test_known_colour_numbers_are_plain_ints(self):
        number = t.Color.tomato.to_known_color()
        self.assertIs(type(number), int)
        self.assertIs(t.KnownColor(number), t.KnownColor.TOMATO)
        self.assertEqual(t.SystemColors.window.to_known_color(), t.KnownColor.WINDOW)
        self.assertTrue(t.SystemColors.window.is_system_color)

    def test_argb_forms(self):
        rows = [
            (lambda: t.Color.from_argb(-16776961), (255, 0, 0, 255)),
            (lambda: t.Color.from_argb(argb=0x01020304), (1, 2, 3, 4)),
            (lambda: t.Color.from_argb(1, 2, 3, 4), (1, 2, 3, 4)),
            (lambda: t.Color.from_argb(alpha=1, red=2, green=3, blue=4), (1, 2, 3, 4)),
            (lambda: t.Color.from_argb(255, 0, 0), (255, 255, 0, 0)),
            (lambda: t.Color.from_argb(128, t.Color.red), (128, 255, 0, 0)),
            (lambda: t.Color.from_argb(alpha=128, base_color=t.Color(1, 2, 3)), (128, 1, 2, 3)),
        ]
        for call, expected in rows:
            with self.subTest(expected=expected):
                self.assertEqual(fields(call()), expected)
        self.assertEqual(t.Color.from_argb(1, 2, 3, 4).to_argb(), 0x01020304)
        self.assertEqual(t.Color(1, 2, 3).name, "ff010203")

    def test_argb_refusals(self):
        with self.assertRaises(TypeError) as caught:
            t.Color.from_argb(4278190335)
        self.assertEqual(len(caught.exception.args[0]), 4)
        self.assertEqual(caught.exception.args[0][0], "value too big to convert to 'Int32'")
        with self.assertRaises(TypeError) as caught:
            t.Color.from_argb(128, 255)
        self.assertEqual(caught.exception.args[0][2], "argument should be Color, not 'int'")
        with self.assertRaises(RuntimeError) as caught:
            t.Color.from_argb(1, 2, 3, 256)
        self.assertIn("System.ArgumentException", str(caught.exception))

    def test_empty_and_state(self):
        empty, black = t.Color(), t.Color(0, 0, 0, 0)
        self.assertEqual((empty.is_empty, black.is_empty, t.Color.empty().is_empty), (True, False, True))
        self.assertEqual((empty.name, empty.to_argb()), ("0", 0))
        self.assertEqual(probe.values_to_record("korvex.tessaline._C_APITV1_Color", empty, 8),
                         b"\0\0\0\0" + struct.pack("<i", 1))
        self.assertEqual(probe.values_to_record("korvex.tessaline._C_APITV1_Color", black, 8), bytes(8))

    def test_hue_saturation_brightness(self):
        rows = [(t.Color.red, 0.0, 1.0, 0.5), (t.Color(0, 255, 0), 120.0, 1.0, 0.5),
                (t.Color(0, 0, 255), 240.0, 1.0, 0.5), (t.Color(128, 128, 128), 0.0, 0.0, 128 / 255),
                (t.Color(255, 128, 0), 30.117647, 1.0, 0.5)]
        for c, hue, saturation, brightness in rows:
            with self.subTest(fields(c)):
                for got, want in ((c.get_hue(), hue), (c.get_saturation(), saturation),
                                  (c.get_brightness(), brightness)):
                    self.assertIs(type(got), float)
                    self.assertAlmostEqual(got, want, places=5)

    def test_from_name(self):
        self.assertEqual(t.Color.from_name("CornflowerBlue"), t.Color.cornflower_blue)
        unknown = t.Color.from_name("no such colour")
        self.assertEqual((unknown.is_named_color, unknown.is_known_color), (True, False))
        ctl.tb_call_log_clear()
        with self.assertRaises(RuntimeError):
            t.Color.from_name(None)  # passed on as a null string
        entries = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
        self.assertIn([ASSEMBLY, COLOR, "call_000_FromName", "null"], entries)

    def test_translations(self):
        # Each form carries the components in its own order (0x00BBGGRR for
        # Win32 and OLE), so a record read in the wrong order shows.
        c = t.Color(0x12, 0x34, 0x56)
        tr = t.ColorTranslator
        rows = [
            (lambda: tr.to_win32(c), 0x563412), (lambda: tr.to_ole(c), 0x563412),
            (lambda: fields(tr.from_win32(0x563412)), (255, 0x12, 0x34, 0x56)),
            (lambda: fields(tr.from_ole(0x0000FF)), (255, 255, 0, 0)),
            (lambda: tr.to_html(c), "#123456"), (lambda: tr.to_html(t.Color.alice_blue), "AliceBlue"),
            (lambda: tr.to_html(t.SystemColors.window), "window"), (lambda: tr.to_html(t.Color()), ""),
            (lambda: fields(tr.from_html("#123456")), (255, 0x12, 0x34, 0x56)),
            (lambda: fields(tr.from_html("#abc")), (255, 0xAA, 0xBB, 0xCC)),
            (lambda: tr.from_html("alicebluE") == t.Color.alice_blue, True),
            (lambda: tr.from_html(None).is_empty, True),
            (lambda: fields(t.Graphics.from_image(t.Bitmap(1, 1)).get_nearest_color(c)),
             (255, 0x12, 0x34, 0x56)),
        ]
        for index, (call, expected) in enumerate(rows):
            with self.subTest(index=index):
                self.assertEqual(call(), expected)
        with self.assertRaisesRegex(RuntimeError, "not a valid value"):
            tr.from_html("no such colour")


class ConverterTest(LeakFree):
    CASES = [  # (type, capsule suffix, value, record)
        (t.Point, "Point", t.Point(-1, 2), struct.pack("<ii", -1, 2)),
        (t.PointF, "PointF", t.PointF(0.5, -2), struct.pack("<dd", 0.5, -2)),
        (t.Size, "Size", t.Size(3, 4), struct.pack("<ii", 3, 4)),
        (t.SizeF, "SizeF", t.SizeF(1e300, 4), struct.pack("<dd", 1e300, 4)),
        (t.Rectangle, "Rectangle", t.Rectangle(1, 2, 3, 4), struct.pack("<iiii", 1, 2, 3, 4)),
        (t.RectangleF, "RectangleF", t.RectangleF(1, 2, 3, 4.5), struct.pack("<dddd", 1, 2, 3, 4.5)),
        (t.Color, "Color", t.Color.red, bytes([255, 255, 0, 0]) + struct.pack("<i", 2 | 141 << 8)),
    ]

    def test_capsules_read_back(self):
        for value_type, name, value, record in self.CASES:
            for prefix in ("_C_APITV1_", "_C_APIT_"):
                capsule = "korvex.tessaline." + prefix + name
                with self.subTest(capsule):
                    self.assertEqual(probe.values_to_record(capsule, value, len(record)), record)
                    made = probe.values_from_record(capsule, record)
                    self.assertIs(type(made), value_type)
                    self.assertEqual(made, value)
                    self.assertEqual(sys.getrefcount(made), 2)
            with self.subTest(pointer=name):
                self.assertTrue(probe.values_points_inside("korvex.tessaline._C_APIT_" + name, value))

    def test_capsules_refuse_other_objects(self):
        class Impostor(object):
            __class__ = t.Color
        for value_type, name, value, record in self.CASES:
            for prefix in ("_C_APITV1_", "_C_APIT_"):
                for wrong, type_name in ((None, "NoneType"), ((1, 2), "tuple"), (Impostor(), "Impostor")):
                    with self.subTest(prefix + name, wrong=type_name):
                        with self.assertRaises(TypeError) as caught:
                            probe.values_to_record("korvex.tessaline." + prefix + name, wrong, 8)
                        self.assertEqual(str(caught.exception),
                                         "argument should be %s, not '%s'" % (name, type_name))

    def test_the_module_publishes_two_capsules_per_type(self):
        names = sorted(n for n in dir(t) if n.startswith("_C_APIT"))
        for _, name, _, _ in self.CASES:
            self.assertIn("_C_APITV1_" + name, names)
            self.assertIn("_C_APIT_" + name, names)

    def test_values_reach_other_wrappers(self):
        pen = t.Pen(t.Color.red, 2.0)
        self.assertEqual(pen.color, t.Color.red)
        pen.color = t.Color()
        self.assertTrue(pen.color.is_empty)  # the state word crosses unchanged
        self.assertRaises(TypeError, setattr, pen, "color", None)


class BuiltinsTest(LeakFree):
    def test_markers(self):
        for value_type in (t.Point, t.PointF, t.Size, t.SizeF, t.Rectangle, t.RectangleF, t.Color):
            with self.subTest(value_type.__name__):
                self.assertIs(value_type.__dict__["_korvex_clr_castable_obj"], True)
                self.assertNotIn("_korvex_clr_host", value_type.__dict__)

    def test_type_helpers(self):
        self.assertEqual(type(t.Point._type_of()).__name__, "Type")
        self.assertEqual(type(t.Color.red.get_type()).__name__, "Type")
        for value_type in (t.PointF, t.Rectangle, t.RectangleF, t.Color):
            result = value_type()._cast_from(object())
            self.assertEqual((result.status, result.value), (0, None))
        for value_type, value in ((t.Point, t.Point(3, 4)), (t.Size, t.Size(3, 4)), (t.SizeF, t.SizeF(1, 2))):
            with self.subTest(value_type.__name__):
                boxed = value._as_uni_obj()
                self.assertEqual(value_type._reinterpret_obj(boxed), value)
                cast = value._cast_from(value_type._type_of())
                self.assertEqual(cast.status, 1)
                self.assertEqual(value_type._reinterpret_obj(cast.value), value)
                with self.assertRaises(TypeError) as caught:
                    value._cast_from(1)
                self.assertEqual(str(caught.exception),
                                 "_cast_from() expects a .Net Type argument, got a int object")
        for arg in (42, t.Point(1, 2), None):
            result = t.Point._cast_to(arg)
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(t.Color._is_assignable(t.Point()), False)
        with self.assertRaises(TypeError) as caught:
            t.Rectangle._reinterpret_obj(1.5)
        self.assertEqual(str(caught.exception),
                         "_reinterpret_obj() expects a .Net Object argument, got a float object")


class BindingFailureTest(unittest.TestCase):
    PROBE = r"""
import json, korvex.tessaline as t, _korvex_rtprobe as probe
out = []
def attempt(call):
    try:
        out.append(["ok", repr(call())])
    except Exception as error:
        out.append([type(error).__name__, str(error)])
%s
print(json.dumps(out))
"""

    def run_without(self, binding, method, lines):
        body = "\n".join("attempt(lambda: %s)" % line for line in lines)
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s%s" % (ASSEMBLY, NS + binding,
                                                     "::" + method if method else "")}
        return korvex_testbed.run_fresh_json(self.PROBE % body, env=env)

    def test_only_managed_members_fail(self):
        rows = [  # (line, fails)
            ("t.Color()", True), ("t.Color.red", True), ("t.Color.from_argb(1)", True),
            ("t.Color._type_of()", True), ("t.Color.empty().is_empty", True),
            ("t.Color.empty().name", True), ("t.Color.empty().get_hue()", True),
            ("(lambda c: (c.a, c.r, c.g, c.b))(t.Color.empty())", False),
            ("t.Color.empty() == t.Color.empty()", False),
            ("t.Color.empty()._cast_from(1).status", False),
            ("probe.values_from_record('korvex.tessaline._C_APITV1_Color', bytes(8)) == t.Color.empty()", False),
            ("probe.values_to_record('korvex.tessaline._C_APIT_Color', t.Color.empty(), 8)", False),
            ("t.Point(1, 2).x", False), ("t.Pen(t.Color.empty()).width", False),
        ]
        results = self.run_without("WrpCs_Color_ADFCB9C9", "get_Name", [r[0] for r in rows])
        for (line, fails), (kind, text) in zip(rows, results):
            with self.subTest(line):
                if fails:
                    self.assertEqual(kind, "TypeError")
                    self.assertIn("Method 'get_Name' not found", text)
                else:
                    self.assertEqual(kind, "ok", text)

    def test_a_missing_binding_class(self):
        rows = [("t.Point()", True), ("t.Point.empty().x", False), ("t.Point.empty().is_empty", True),
                ("t.Rectangle(1, 2, 3, 4).location.x", False), ("t.Point.add(t.Point(), t.Size())", True)]
        results = self.run_without("WrpCs_Point_DC6A195F", None, [r[0] for r in rows])
        for (line, fails), (kind, text) in zip(rows, results):
            with self.subTest(line):
                self.assertEqual(kind, "TypeError" if fails else "ok", text)


if __name__ == "__main__":
    unittest.main()
