"""Generated forms beside the plain class: context managers of disposable
classes, the struct CharacterRange and the interface IDeviceContext with
their variant-record converters and capsules, by-reference parameters, a
method whose last form is its base class's, and a constructible class's
handles across failed and repeated construction."""

import ctypes
import io
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, disposed_error, handle_text
from drawing_fixture import capsule, check_disposed_members, cr_handle, wrap

NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
IMAGE = NS + "WrpCs_Image_E71BF8B3"
BITMAP = NS + "WrpCs_Bitmap_DB30973A"
CHARRANGE = NS + "WrpCs_Characte_C678D6A4"
IDC = NS + "WrpCs_IDeviceC_0EF5A1E0"
STRFMT = NS + "WrpCs_StringFo_FE6DFA8E"

ctl = None


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


class ObjectOutArg(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_void_p), ("key", ctypes.c_int64)]


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class DisposableTest(LeakFree):
    DISPOSABLE = ["Bitmap", "BufferedGraphics", "BufferedGraphicsContext", "IDeviceContext",
                  "Graphics", "Image", "Pen", "StringFormat", "Region", "Brush", "Font",
                  "FontFamily", "SolidBrush", "TextureBrush", "Icon"]
    NOT_DISPOSABLE = ["BitmapSuffixInSameAssemblyAttribute", "CharacterRange", "IconConverter",
                      "ImageConverter", "FontConverter", "ImageAnimator", "Brushes", "Pens"]

    def test_which_classes_are_context_managers(self):
        for name in self.DISPOSABLE:
            with self.subTest(name):
                names = list(vars(getattr(t, name)))
                self.assertEqual(names.index("__exit__"), names.index("__enter__") + 1)
        self.assertIn("__enter__", vars(t.FontConverter.FontNameConverter))
        for name in self.NOT_DISPOSABLE:
            with self.subTest(name):
                self.assertNotIn("__enter__", vars(getattr(t, name)))

    def test_with_returns_the_object_and_disposes_on_exit(self):
        pen = t.Pen(t.Color.red)
        with pen as entered:
            self.assertIs(entered, pen)
            self.assertEqual(calls("Korvex.Marlux.Interop.ObjectHost"), [])
        disposals = [m for m, _ in calls("Korvex.Marlux.Interop.ObjectHost")]
        self.assertEqual(disposals, ["Dispose"])
        self.assertTrue(ctl.tb_handle_is_disposed(ctypes.c_void_p(cr_handle(pen))))
        self.assertEqual(pen.__exit__(1, 2, 3), None)
        # The wrapper keeps its handle: a member reaches the disposed pen,
        # which refuses.
        with self.assertRaises(RuntimeError) as caught:
            pen.width
        self.assertEqual(str(caught.exception), disposed_error("System.Drawing.Pen"))

    def test_members_of_disposed_objects_refuse_and_object_members_answer(self):
        im = t.imaging
        # (a new object, a member call, the managed type)
        picture = korvex_testbed.picture(2, 2)
        cases = [
            (lambda: t.Pen(t.Color.red), lambda o: o.width, "System.Drawing.Pen"),
            (lambda: t.Bitmap(2, 3), lambda o: o.get_pixel(0, 0), "System.Drawing.Bitmap"),
            (lambda: t.Bitmap(io.BytesIO(picture)), lambda o: o.save(io.BytesIO(), None),
             "System.Drawing.Bitmap"),
            (lambda: im.Metafile(io.BytesIO(picture)), lambda o: o.get_metafile_header(),
             "System.Drawing.Imaging.Metafile"),
            (lambda: t.StringFormat(), lambda o: o.alignment, "System.Drawing.StringFormat"),
            (lambda: t.Region(), lambda o: o.make_empty(), "System.Drawing.Region"),
        ]
        for make, member, managed_type in cases:
            with self.subTest(managed_type):
                check_disposed_members(self, make, member, managed_type)

    def test_an_exception_in_the_block_propagates(self):
        with self.assertRaisesRegex(KeyError, "x"):
            with t.SolidBrush(t.Color.red):
                raise KeyError("x")
        with self.assertRaisesRegex(ValueError, "y"):
            with t.StringFormat():
                raise ValueError("y")


class CharacterRangeTest(LeakFree):
    # (arguments, keywords, entry point, decoded arguments)
    CTORS = [
        ((2, 5), {}, "ctor_000_CharacterRange", "2, 5"),
        ((), {}, "ctor_001_CharacterRange", ""),
        ((), {"first": 1, "length": 2}, "ctor_000_CharacterRange", "1, 2"),
        ((2.7, 5), {}, "ctor_000_CharacterRange", "2, 5"),
    ]

    def test_constructor_dispatch(self):
        for args, kwds, entry, decoded in self.CTORS:
            with self.subTest(args=args, kwds=kwds):
                ctl.tb_call_log_clear()
                cr = t.CharacterRange(*args, **kwds)
                self.assertEqual(calls(CHARRANGE), [(entry, decoded)])
                self.assertEqual(ctl.tb_handle_kind(ctypes.c_void_p(cr_handle(cr))), 2)  # a struct
                del cr
        with self.assertRaises(TypeError) as caught:
            t.CharacterRange(1)
        self.assertEqual(len(caught.exception.args[0]), 2)

    def test_properties_comparison_and_marks(self):
        cr = t.CharacterRange(2, 5)
        cr.first = 7
        self.assertEqual((cr.first, cr.length), (7, 5))
        ctl.tb_call_log_clear()
        for call, text in ((lambda: setattr(cr, "first", "7"), r"^can't build 'Int32' from 'str'$"),
                           (lambda: delattr(cr, "length"), "length")):
            with self.assertRaisesRegex(TypeError, text):
                call()
        self.assertEqual([c for c in calls(CHARRANGE) if c[0].startswith("set_")], [])
        self.assertTrue(cr == cr)
        self.assertEqual(t.CharacterRange(1, 2), t.CharacterRange(1, 2))  # struct equality
        self.assertIs(cr.__eq__(t.Pens.red), NotImplemented)
        self.assertIs(t.CharacterRange.__dict__["_korvex_clr_host"], Ellipsis)
        self.assertIs(t.CharacterRange.__dict__["_korvex_clr_castable_obj"], None)
        self.assertEqual(list(k for k in vars(t.CharacterRange) if k.startswith(("get_", "_c", "_t", "_r", "_i"))),
                         ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj",
                          "_cast_as", "_is_assignable"])

    def test_type_helpers_pass_a_variant(self):
        cr = t.CharacterRange(2, 5)
        me = "variant(1, System.Drawing.CharacterRange#%d)" % ctl.tb_handle_object_id(
            ctypes.c_void_p(cr_handle(cr)))
        ctl.tb_call_log_clear()
        self.assertIs(t.CharacterRange._is_assignable(cr), True)
        self.assertIs(t.CharacterRange._is_assignable(5), False)
        self.assertIn("status=1", repr(t.CharacterRange._cast_as(cr)))
        self.assertIn("status=0", repr(t.CharacterRange._cast_as(None)))
        self.assertEqual([c[0] for c in calls(CHARRANGE)], ["btp_IsAssignable", "btp_CastAs"])
        self.assertEqual([a for _, a in calls(CHARRANGE)], [me, me])

    def test_capsule_converts_through_variant_records(self):
        to_clr, to_py = capsule("CharacterRange", ctypes.POINTER(VariantArg), ctypes.c_void_p)
        cr = t.CharacterRange(3, 4)
        arg = VariantArg(7, None)
        self.assertEqual(to_clr(cr, ctypes.byref(arg)), 1)
        self.assertEqual(arg.kind, 1)
        ctl.tb_call_log_clear()
        back = to_py(ctl.tb_handle_dup(ctypes.c_void_p(arg.value)))
        self.assertIs(type(back), t.CharacterRange)
        self.assertEqual(back.first, 3)
        for value, name in ((None, "NoneType"), (t.Pens.red, "korvex.tessaline.Pen"), (1, "int")):
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    to_clr(value, ctypes.byref(VariantArg()))
                self.assertEqual(str(caught.exception),
                                 "can't build CharacterRange value from '%s'" % name)
        self.assertIsNone(to_py(None))


class DeviceContextTest(LeakFree):
    def test_no_constructor_and_no_reinterpretation(self):
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            t.IDeviceContext()
        graphics = wrap("Graphics", "System.Drawing.Graphics")
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError) as caught:
            t.IDeviceContext._reinterpret_obj(graphics)
        self.assertEqual(str(caught.exception), "cannot convert from  'korvex.tessaline.Graphics' "
                                                "to 'korvex.tessaline.IDeviceContext'")
        self.assertEqual(calls(IDC), [])
        self.assertIs(t.IDeviceContext._is_assignable(graphics), True)
        self.assertIs(t.IDeviceContext._is_assignable(t.Pens.red), False)

    def test_argument_converter(self):
        to_clr, _ = capsule("IDeviceContext", ctypes.POINTER(VariantArg),
                            ctypes.POINTER(ObjectOutArg))
        graphics = wrap("Graphics", "System.Drawing.Graphics")
        rows = [(None, 0, False), (graphics, 0, True)]
        for value, kind, has_handle in rows:
            with self.subTest(value=type(value).__name__):
                ctl.tb_call_log_clear()
                arg = VariantArg(9, None)
                self.assertEqual(to_clr(value, ctypes.byref(arg)), 1)
                self.assertEqual((arg.kind, arg.value is not None), (kind, has_handle))
                self.assertEqual(calls(IDC), [])  # no managed call
        with self.assertRaises(TypeError) as caught:
            to_clr(t.Pens.red, ctypes.byref(VariantArg()))
        self.assertEqual(str(caught.exception),
                         "can't build IDeviceContext value from 'korvex.tessaline.Pen'")
        self.assertEqual([c[0] for c in calls(IDC)], ["btp_IsAssignable"])

    def test_result_keeps_the_implementing_type(self):
        _, to_py = capsule("IDeviceContext", ctypes.POINTER(VariantArg),
                           ctypes.POINTER(ObjectOutArg))
        rows = [("System.Drawing.Graphics", t.Graphics), ("System.Drawing.Pen", t.IDeviceContext),
                ("System.Drawing.IDeviceContext", t.IDeviceContext)]
        for managed, expected in rows:
            with self.subTest(managed):
                out = ObjectOutArg(ctl.tb_object_new(managed, 0), ctl.tb_type_key(managed.encode()))
                self.assertIs(type(to_py(ctypes.byref(out))), expected)
        self.assertIsNone(to_py(ctypes.byref(ObjectOutArg(None, 0))))

    def test_methods(self):
        _, to_py = capsule("IDeviceContext", ctypes.POINTER(VariantArg),
                           ctypes.POINTER(ObjectOutArg))
        managed = "System.Drawing.IDeviceContext"
        dc = to_py(ctypes.byref(ObjectOutArg(ctl.tb_object_new(managed, 0),
                                             ctl.tb_type_key(managed.encode()))))
        ctl.tb_call_log_clear()
        self.assertIsNone(dc.release_hdc())
        self.assertEqual([c[0] for c in calls(IDC)], ["call_000_ReleaseHdc"])
        with dc as entered:
            self.assertIs(entered, dc)


class ByReferenceTest(LeakFree):
    # (list passed, scripted out value, entry's decoded in value, list after)
    ROWS = [
        ([], None, "0", [0]),
        ([None], None, "0", [0]),
        ([t.GraphicsUnit.PIXEL], "5", "2", [5]),
        ([3, "rest"], "6", "3", [6, "rest"]),
    ]

    def test_the_list_carries_the_value_in_and_out(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        me = handle_text(image)
        for passed, scripted, decoded, after in self.ROWS:
            with self.subTest(passed=passed):
                ctl.tb_script_result(IMAGE, "call_000_GetBounds.page_unit", scripted)
                ctl.tb_call_log_clear()
                result = image.get_bounds(passed)
                self.assertIs(type(result), t.RectangleF)
                self.assertEqual(passed, after)
                self.assertIs(type(passed[0]), int)
                entry, args = calls(IMAGE)[0]
                self.assertEqual(entry, "call_000_GetBounds")
                self.assertTrue(args.startswith(me + ", " + decoded + ", "), args)
        ctl.tb_script_result(IMAGE, "call_000_GetBounds.page_unit", None)

    def test_refusals_and_failures_leave_the_list(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        rows = [((), r"^argument should be empty list or list contains default value, not 'tuple'$"),
                (5.0, r"^argument should be empty list or list contains default value, not 'float'$"),
                (type("L", (list,), {})(), "not 'L'$"),
                (["a"], r"^can't build 'Int32' from 'str'$")]
        for value, text in rows:
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                with self.assertRaisesRegex(TypeError, text):
                    image.get_bounds(value)
                self.assertEqual(calls(IMAGE), [])
        passed = [1]
        ctl.tb_throw_next(IMAGE, "call_000_GetBounds", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            image.get_bounds(passed)
        self.assertEqual(passed, [1])
        marker = object()
        before = __import__("sys").getrefcount(marker)
        passed = [marker]
        with self.assertRaises(TypeError):
            image.get_bounds(passed)
        del passed
        self.assertEqual(__import__("sys").getrefcount(marker), before)


class BaseFormTest(LeakFree):
    def test_bitmap_clone_ends_with_image_clone(self):
        bitmap = t.Bitmap(1, 2)  # the rectangles below lie inside it
        me = handle_text(bitmap)
        rows = [((t.RectangleF(0, 0, 1, 2), 3), BITMAP, "call_000_Clone", t.Bitmap),
                ((t.Rectangle(0, 0, 1, 2), 3), BITMAP, "call_001_Clone", t.Bitmap),
                ((), IMAGE, "call_000_Clone", t.Bitmap)]
        for args, binding_class, entry, result_type in rows:
            with self.subTest(entry=entry, binding=binding_class):
                ctl.tb_call_log_clear()
                clone = bitmap.clone(*args)
                self.assertIs(type(clone), result_type)
                self.assertEqual([(e, a.split(",")[0]) for e, a in calls(binding_class)],
                                 [(entry, me)])
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError) as caught:
            bitmap.clone(1)
        messages = caught.exception.args[0]
        self.assertEqual(len(messages), 3)
        self.assertIn("0", messages[2])  # the base form takes no argument
        self.assertEqual(calls(BITMAP) + calls(IMAGE), [])
        ctl.tb_throw_next(IMAGE, "call_000_Clone", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            bitmap.clone()

    def test_image_clone_alone(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        # The picture of a file is a managed Bitmap, and so is its copy.
        self.assertIs(type(image.clone()), t.Bitmap)
        self.assertIn("clone", vars(t.Image))


class ConstructionHandlesTest(LeakFree):
    # (arguments, entry point): StringFormat's four constructors
    ROWS = [((), "ctor_000_StringFormat"), ((t.StringFormatFlags.NO_WRAP,), "ctor_001_StringFormat"),
            ((t.StringFormatFlags.NO_WRAP, 0), "ctor_002_StringFormat"),
            ((2.9,), "ctor_001_StringFormat"), ((None,), "ctor_003_StringFormat")]

    def test_dispatch(self):
        for args, entry in self.ROWS:
            with self.subTest(args=args):
                ctl.tb_call_log_clear()
                t.StringFormat(*args)
                self.assertEqual([c[0] for c in calls(STRFMT)], [entry])
        with self.assertRaises(TypeError) as caught:
            t.StringFormat("x")
        self.assertEqual(len(caught.exception.args[0]), 4)
        ctl.tb_call_log_clear()
        t.StringFormat(t.StringFormat())
        self.assertEqual([c[0] for c in calls(STRFMT)], ["ctor_000_StringFormat",
                                                         "ctor_003_StringFormat"])

    def test_second_init_releases_the_first_handle(self):
        for cls, args in ((t.StringFormat, ()), (t.CharacterRange, (1, 2))):
            with self.subTest(cls.__name__):
                obj = cls(*args)
                live = ctl.tb_live_handles()
                for _ in range(3):
                    obj.__init__(*args)
                self.assertEqual(ctl.tb_live_handles(), live)

    def test_a_failed_construction_keeps_the_old_handle_and_leaks_nothing(self):
        fmt = t.StringFormat(1)
        me = handle_text(fmt)
        live = ctl.tb_live_handles()
        for scripted in (False, True):
            with self.subTest(handle_despite_throw=scripted):
                ctl.tb_script_result(STRFMT, "ctor_001_StringFormat#despite_throw",
                                     "1" if scripted else None)
                ctl.tb_throw_next(STRFMT, "ctor_001_StringFormat", "Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
                    fmt.__init__(2)
                self.assertEqual(handle_text(fmt), me)
                self.assertEqual(ctl.tb_live_handles(), live)
        ctl.tb_script_result(STRFMT, "ctor_001_StringFormat#despite_throw", None)
        with self.assertRaises(RuntimeError):
            ctl.tb_throw_next(STRFMT, "ctor_000_StringFormat", "Boom", "bad")
            t.StringFormat()

    def test_properties_and_static_fields(self):
        fmt = t.StringFormat()
        fmt.alignment = t.StringAlignment.FAR
        self.assertIs(type(fmt.alignment), int)
        self.assertEqual(fmt.alignment, 2)
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int32' from 'bool'$"):
            fmt.alignment = True
        with self.assertRaises(AttributeError):
            fmt.digit_substitution_method = 1
        self.assertIsNot(t.StringFormat.generic_default, t.StringFormat.generic_default)


if __name__ == "__main__":
    unittest.main()
