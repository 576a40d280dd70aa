"""The generated patterns on the drawing root namespace: host classes bound
by name in their order, validity, overload dispatch, properties, converters
and type helpers of instance classes, static classes with static fields,
and enumerations built at import."""

import pickle
import re
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, bound, calls, handle_text
from argument_refusals import missing

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
BRUSH = NS + "WrpCs_Brush_2E8C6935"
BRUSHES = NS + "WrpCs_Brushes_30B03D40"
HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class BindingOrderTest(LeakFree):
    # The entry points of each class, as their Parts list them.
    EXPECTED = {
        PEN: ["ctor_000_Pen", "ctor_001_Pen", "ctor_002_Pen", "ctor_003_Pen",
              "call_000_MultiplyTransform", "call_001_MultiplyTransform",
              "call_000_TranslateTransform", "call_001_TranslateTransform",
              "call_000_ScaleTransform", "call_001_ScaleTransform", "call_000_RotateTransform",
              "call_001_RotateTransform", "call_000_Clone", "call_000_SetLineCap",
              "call_000_ResetTransform",
              "get_Width", "set_Width", "get_StartCap", "set_StartCap", "get_EndCap",
              "set_EndCap", "get_DashCap", "set_DashCap", "get_LineJoin", "set_LineJoin",
              "get_MiterLimit", "set_MiterLimit", "get_Alignment", "set_Alignment",
              "get_Transform", "set_Transform", "get_PenType", "get_Color", "set_Color",
              "get_Brush", "set_Brush", "get_DashStyle", "set_DashStyle", "get_DashOffset",
              "set_DashOffset", "get_DashPattern", "set_DashPattern", "get_CompoundArray",
              "set_CompoundArray", "get_CustomStartCap", "set_CustomStartCap",
              "get_CustomEndCap", "set_CustomEndCap"] + HELPERS,
        BRUSH: ["call_000_Clone"] + HELPERS,
        NS + "WrpCs_SolidBru_43898902": ["ctor_000_SolidBrush", "call_000_Clone", "get_Color",
                                         "set_Color"] + HELPERS,
        NS + "WrpCs_TextureB_F9278296": [
            "ctor_%03d_TextureBrush" % i for i in range(8)] + [
            "call_000_MultiplyTransform", "call_001_MultiplyTransform",
            "call_000_TranslateTransform", "call_001_TranslateTransform",
            "call_000_ScaleTransform", "call_001_ScaleTransform", "call_000_RotateTransform",
            "call_001_RotateTransform", "call_000_Clone", "call_000_ResetTransform",
            "get_Transform", "set_Transform", "get_WrapMode", "set_WrapMode",
            "get_Image"] + HELPERS,
        NS + "WrpCs_ColorTra_634B8567": ["call_000_ToWin32", "call_000_ToOle", "call_000_FromOle",
                                         "call_000_FromWin32", "call_000_FromHtml",
                                         "call_000_ToHtml", "btp_TypeOf"],
        NS + "WrpCs_Buffered_374BB03D": ["getsa_Current", "btp_TypeOf"],
        NS + "WrpCs_SystemFo_BDC8800F": [
            "call_000_GetFontByName", "getsa_CaptionFont", "getsa_DefaultFont",
            "getsa_DialogFont", "getsa_IconTitleFont", "getsa_MenuFont",
            "getsa_MessageBoxFont", "getsa_SmallCaptionFont", "getsa_StatusFont", "btp_TypeOf"],
    }
    # Classes that the table names by their first use.
    FIRST_USE = {
        PEN: lambda: t.Pen._is_assignable(None),
        BRUSH: lambda: t.Brush._is_assignable(None),
        NS + "WrpCs_SolidBru_43898902": lambda: t.SolidBrush._is_assignable(None),
        NS + "WrpCs_TextureB_F9278296": lambda: t.TextureBrush._is_assignable(None),
        NS + "WrpCs_ColorTra_634B8567": lambda: t.ColorTranslator._type_of(),
        NS + "WrpCs_Buffered_374BB03D": lambda: t.BufferedGraphicsManager.current,
        NS + "WrpCs_SystemFo_BDC8800F": lambda: t.SystemFonts.caption_font,
    }

    def test_each_class_binds_its_entry_points_in_order(self):
        for binding_class, expected in self.EXPECTED.items():
            with self.subTest(binding_class):
                self.FIRST_USE[binding_class]()
                self.assertEqual(bound(binding_class), expected)

    def test_static_holders_bind_their_getters_then_type_of(self):
        rows = [(t.Brushes.red, BRUSHES, 142, "getsa_Transparent", "getsa_YellowGreen"),
                (t.Pens.red, NS + "WrpCs_Pens_409718E3", 142, "getsa_Transparent",
                 "getsa_YellowGreen")]
        for _, binding_class, count, first, last in rows:
            with self.subTest(binding_class):
                names = bound(binding_class)
                self.assertEqual((len(names), names[0], names[-2], names[-1]),
                                 (count, first, last, "btp_TypeOf"))


class EnumerationTest(LeakFree):
    # (enumeration, number of members, member, its testbed value)
    TABLE = [
        (t.ContentAlignment, 9, "BOTTOM_RIGHT", 1024),
        (t.GraphicsUnit, 7, "MILLIMETER", 6),
        (t.RotateFlipType, 8, "ROTATE_270_FLIP_X", 7),  # 16 names, 8 distinct values
        (t.CopyPixelOperation, 17, "NO_MIRROR_BITMAP", -2 ** 31),
        (t.FontStyle, 5, "STRIKEOUT", 8),
        (t.StringAlignment, 3, "FAR", 2),
        (t.StringDigitSubstitute, 4, "NONE", 1),
        (t.StringFormatFlags, 9, "NO_CLIP", 0x4000),
        (t.StringTrimming, 6, "NONE", 0),
        (t.StringUnit, 8, "EM", 32),
        (t.KnownColor, 174, "MENU_HIGHLIGHT", 174),
    ]

    def test_members_values_module_and_marks(self):
        for enum_type, count, name, value in self.TABLE:
            with self.subTest(enum_type.__name__):
                member = getattr(enum_type, name)
                self.assertEqual((len(enum_type), int(member)), (count, value))
                self.assertIsInstance(member, int)
                self.assertEqual(enum_type.__module__, "korvex.tessaline")
                self.assertIs(enum_type.__dict__["_korvex_clr_castable_obj"], Ellipsis)
                self.assertIs(pickle.loads(pickle.dumps(member)), member)
                self.assertIs(enum_type(value), member)

    def test_known_color_order_and_aliases(self):
        self.assertEqual(list(t.KnownColor)[26], t.KnownColor.TRANSPARENT)
        self.assertIs(t.RotateFlipType.ROTATE_180_FLIP_XY, t.RotateFlipType.ROTATE_NONE_FLIP_NONE)
        self.assertIs(t.RotateFlipType.ROTATE_90_FLIP_Y, t.RotateFlipType.ROTATE_270_FLIP_X)

    def test_the_eight_methods(self):
        member = t.FontStyle.BOLD
        rows = [
            ("_cast_to(5)", lambda: t.FontStyle._cast_to(5), "cast0"),
            ("_cast_as(None)", lambda: t.FontStyle._cast_as(None), "cast0"),
            ("_cast_from", lambda: member._cast_from(object()), "cast0"),
            ("_is_assignable(None)", lambda: t.FontStyle._is_assignable(None), False),
            ("_is_assignable(brush)", lambda: t.FontStyle._is_assignable(t.Brushes.red), False),
        ]
        for label, call, expected in rows:
            with self.subTest(label):
                result = call()
                if expected == "cast0":
                    self.assertEqual(repr(result), repr(t.Pen._cast_to(5)))
                else:
                    self.assertIs(result, expected)
        for name in ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum",
                     "_cast_as", "_is_assignable", "get_type"):
            with self.subTest(name):
                self.assertIn(name, t.FontStyle.__dict__)
        self.assertIsNotNone(t.FontStyle._type_of())
        self.assertIsNotNone(member.get_type())
        with self.assertRaisesRegex(TypeError, r"^_reinterpret_obj\(\) expects a \.Net Object "
                                               r"argument, got a str object$"):
            t.FontStyle._reinterpret_obj("x")


class PenDispatchTest(LeakFree):
    # (call on a pen, entry point that ran, decoded arguments after the pen)
    CALLS = [
        (lambda p: p.rotate_transform(30), "call_000_RotateTransform", "30"),
        (lambda p: p.rotate_transform(30, 1), "call_001_RotateTransform", "30, 1"),
        (lambda p: p.rotate_transform(angle=2.5), "call_000_RotateTransform", "2.5"),
        (lambda p: p.translate_transform(1, 2), "call_000_TranslateTransform", "1, 2"),
        (lambda p: p.translate_transform(1, 2, order=1), "call_001_TranslateTransform", "1, 2, 1"),
        (lambda p: p.scale_transform(sx=2, sy=3), "call_000_ScaleTransform", "2, 3"),
        (lambda p: p.set_line_cap(0, 1, 2.7), "call_000_SetLineCap", "0, 1, 2"),
        (lambda p: p.reset_transform(), "call_000_ResetTransform", ""),
    ]

    def test_the_first_overload_that_converts_runs(self):
        pen = t.Pen(t.Color.red)
        me = handle_text(pen)
        for index, (call, entry, args) in enumerate(self.CALLS):
            with self.subTest(index=index, entry=entry):
                ctl.tb_call_log_clear()
                self.assertIsNone(call(pen))
                expected = me + (", " + args if args else "")
                self.assertEqual(calls(PEN), [(entry, expected)])

    def test_no_overload_fits_raises_the_list(self):
        pen = t.Pens.red
        missing_angle = missing("angle", 1)
        single_str = "can't build 'Single' from 'str'"
        single_none = "can't build 'Single' from 'NoneType'"
        rows = [  # call, the messages of its overloads in their order
            (lambda: pen.rotate_transform(), [missing_angle, missing_angle]),
            (lambda: pen.rotate_transform("a"), [single_str, single_str]),
            (lambda: pen.translate_transform(1, 2, 3, 4),
             ["function takes at most 2 arguments (4 given)",
              "function takes at most 3 arguments (4 given)"]),
            (lambda: pen.scale_transform(sx=1, sy=None), [single_none, single_none]),
        ]
        for index, (call, expected) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(caught.exception.args, (expected,))
                self.assertEqual(calls(PEN), [])

    def test_a_single_form_passes_its_own_error(self):
        pen = t.Pens.red
        with self.assertRaises(TypeError) as caught:
            pen.set_line_cap(0, 1)
        self.assertIsInstance(caught.exception.args[0], str)
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int32' from 'str'$"):
            pen.set_line_cap(0, 1, "x")

    def test_a_managed_exception_is_the_outcome(self):
        pen = t.Pens.red
        ctl.tb_throw_next(PEN, "call_001_RotateTransform", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            pen.rotate_transform(1, 2)


class PropertyTest(LeakFree):
    def test_round_trips(self):
        pen = t.Pen(t.Color.blue)
        rows = [("width", 2.5, 2.5), ("start_cap", 2, 2), ("start_cap", 2.7, 2),
                ("miter_limit", 3, 3.0), ("dash_style", t.FontStyle.BOLD, 1),
                ("alignment", -5, -5), ("dash_offset", 0.25, 0.25)]
        for name, value, expected in rows:
            with self.subTest(name=name, value=value):
                setattr(pen, name, value)
                self.assertEqual(getattr(pen, name), expected)
                self.assertIs(type(getattr(pen, name)), type(expected))

    def test_class_properties_round_trip_as_the_declared_type(self):
        pen = t.Pen(t.Color.blue)
        pen.brush = t.Brushes.green
        brush = pen.brush
        self.assertIs(type(brush), t.Brush)
        pen.brush = None
        self.assertIsNone(pen.brush)

    def test_refusals(self):
        pen = t.Pens.blue
        rows = [
            (lambda: setattr(pen, "width", None), TypeError, r"^can't build 'Single' from 'NoneType'$"),
            (lambda: setattr(pen, "start_cap", True), TypeError, r"^can't build 'Int32' from 'bool'$"),
            (lambda: setattr(pen, "brush", 5), TypeError, r"^can't build Brush value from 'int'$"),
            (lambda: setattr(pen, "brush", t.Pens.red), TypeError,
             r"^can't build Brush value from 'korvex.tessaline.Pen'$"),
            (lambda: delattr(pen, "width"), TypeError, "width"),
            (lambda: setattr(pen, "pen_type", 1), AttributeError, ""),
        ]
        for index, (call, error, text) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaisesRegex(error, text):
                    call()
                self.assertEqual([c for c in calls(PEN) if c[0].startswith("set_")], [])

    def test_comparison_identity_and_subclassing(self):
        pen = t.Pens.red
        self.assertTrue(pen == pen)
        self.assertFalse(pen != pen)
        self.assertEqual(t.Pens.red, t.Pens.red)  # two handles of one managed object
        self.assertNotEqual(t.Pen(t.Color.red), t.Pen(t.Color.red))  # two managed objects
        self.assertIs(pen.__eq__(1), NotImplemented)
        with self.assertRaises(TypeError):
            pen < pen
        with self.assertRaises(TypeError):
            type("P", (t.Pen,), {})
        brush = t.Brushes.red
        self.assertIs(t.Brush.__eq__(brush, t.Pens.red), NotImplemented)

    def test_clone_returns_what_the_managed_side_built(self):
        clone = t.Pens.red.clone()
        self.assertIs(type(clone), t.Pen)

    def test_new_without_init_holds_a_null_handle(self):
        pen = t.Pen.__new__(t.Pen)
        with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
            pen.width


class StaticClassTest(LeakFree):
    def test_static_fields_call_the_getter_on_each_read(self):
        rows = [(t.Brushes, "red", t.Brush, BRUSHES, "getsa_Red"),
                (t.Pens, "blue", t.Pen, NS + "WrpCs_Pens_409718E3", "getsa_Blue"),
                (t.SystemFonts, "caption_font", t.Font, NS + "WrpCs_SystemFo_BDC8800F",
                 "getsa_CaptionFont"),
                (t.SystemIcons, "win_logo", t.Icon, NS + "WrpCs_SystemIc_9500210C",
                 "getsa_WinLogo"),
                (t.BufferedGraphicsManager, "current", t.BufferedGraphicsContext,
                 NS + "WrpCs_Buffered_374BB03D", "getsa_Current")]
        for holder, name, result_type, binding_class, entry in rows:
            with self.subTest(name):
                ctl.tb_call_log_clear()
                first, second = getattr(holder, name), getattr(holder, name)
                self.assertIs(type(first), result_type)
                self.assertIsNot(first, second)
                self.assertEqual(calls(binding_class), [(entry, "")] * 2)
                self.assertEqual(type(holder.__dict__[name]).__name__, "_FieldDescrType")

    def test_a_null_result_is_none(self):
        ctl.tb_script_result(BRUSHES, "getsa_Tomato", "null")
        try:
            self.assertIsNone(t.Brushes.tomato)
        finally:
            ctl.tb_script_result(BRUSHES, "getsa_Tomato", None)

    def test_fields_in_declaration_order_and_nothing_else(self):
        names = [n for n, v in vars(t.Brushes).items() if type(v).__name__ == "_FieldDescrType"]
        self.assertEqual((len(names), names[0], names[-1]), (141, "transparent", "yellow_green"))
        self.assertEqual(names[68:70], ["light_green", "light_gray"])
        pens = [n for n, v in vars(t.SystemPens).items() if type(v).__name__ == "_FieldDescrType"]
        self.assertEqual(pens[7:10], ["control", "control_text", "control_dark"])
        brushes = [n for n, v in vars(t.SystemBrushes).items()
                   if type(v).__name__ == "_FieldDescrType"]
        self.assertEqual(brushes[20:22], ["inactive_caption", "inactive_border"])

    def test_the_degenerate_helpers_and_construction(self):
        rows = [t.Brushes, t.Pens, t.SystemFonts, t.SystemIcons, t.BufferedGraphicsManager,
                t.ColorTranslator]
        empty = repr(t.Pen._cast_to(5))
        for holder in rows:
            with self.subTest(holder.__name__):
                with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                    holder()
                self.assertIs(holder._is_assignable(t.Brushes.red), False)
                self.assertEqual(repr(holder._cast_to(None)), empty)
                self.assertEqual(repr(holder._cast_as(t.Brushes.red)), empty)
                with self.assertRaises(TypeError) as caught:
                    holder._reinterpret_obj(5)
                self.assertEqual(str(caught.exception), "cannot convert from  'int' to "
                                 "'korvex.tessaline.%s'" % holder.__name__)
                self.assertIsNotNone(holder._type_of())
        with self.assertRaises(TypeError):
            t.Brushes.red = None
        self.assertIs(type(t.Brushes.red), t.Brush)

    def test_static_method_with_a_string(self):
        font = t.SystemFonts.get_font_by_name("Caption")
        self.assertIs(type(font), t.Font)
        self.assertEqual(calls(NS + "WrpCs_SystemFo_BDC8800F"),
                         [("call_000_GetFontByName", '"Caption"')])
        with self.assertRaisesRegex(TypeError, r"^can't build String from 'int'$"):
            t.SystemFonts.get_font_by_name(system_font_name=5)


class ConverterAndCastTest(LeakFree):
    def test_cast_helpers(self):
        brush = t.Brushes.red
        self.assertIs(t.Brush._is_assignable(brush), True)
        self.assertIs(t.Pen._is_assignable(brush), False)
        self.assertIs(t.Pen._is_assignable(1), False)
        empty = repr(t.Pen._cast_to(5))
        self.assertEqual(repr(t.Pen._cast_as(None)), empty)
        self.assertEqual(repr(t.Pen._cast_as(brush)), empty)
        self.assertEqual(repr(t.Pens.red._cast_from(brush)), empty)
        cast = t.Brush._cast_as(brush)
        self.assertNotEqual(repr(cast), empty)
        with self.assertRaisesRegex(TypeError, r"^_reinterpret_obj\(\) expects a \.Net Object "
                                               r"argument, got a int object$"):
            t.Pen._reinterpret_obj(1)

    def test_failure_statuses_are_errors(self):
        brush = t.Brushes.red
        rows = [
            ("btp_CastAs", "script", lambda: t.Brush._cast_as(brush), RuntimeError,
             r"^the managed cast failed without reporting why$"),
            ("btp_CastTo", "script", lambda: t.Brush._cast_to(brush), RuntimeError,
             r"^the managed cast failed without reporting why$"),
            ("btp_IsAssignable", "throw", lambda: t.Brush._is_assignable(brush), RuntimeError,
             r"^Proxy error\(Boom\): bad$"),
        ]
        for entry, how, call, error, text in rows:
            with self.subTest(entry):
                if how == "script":
                    ctl.tb_script_result(BRUSH, entry, "-1")
                else:
                    ctl.tb_throw_next(BRUSH, entry, "Boom", "bad")
                try:
                    with self.assertRaisesRegex(error, text):
                        call()
                finally:
                    ctl.tb_script_result(BRUSH, entry, None)
                    ctl.tb_throw_clear()
        ctl.tb_throw_next(BRUSH, "btp_IsAssignable", "Boom", "bad")
        try:
            # A converter's slow path checks for the managed side's error too:
            # its refusal is caused by it.
            with self.assertRaisesRegex(TypeError, "^can't build Brush value from "
                                        "'korvex.tessaline.Pen'$") as caught:
                t.Pens.red.brush = t.Pens.red
            cause = caught.exception.__cause__
            self.assertEqual((type(cause), str(cause)), (RuntimeError, "Proxy error(Boom): bad"))
            del caught, cause
        finally:
            ctl.tb_throw_clear()

    def test_capsules_and_registration(self):
        for name in ("Pen", "Brush", "SolidBrush", "TextureBrush", "Image", "Bitmap", "Graphics",
                     "FontConverter+FontNameConverter"):
            with self.subTest(name):
                self.assertIn("_C_APIT_" + name, vars(t))
        for name in ("Brushes", "Pens", "ColorTranslator", "KnownColor"):
            with self.subTest(name):
                self.assertNotIn("_C_APIT_" + name, vars(t))
        self.assertIs(t.FontConverter.FontNameConverter.__dict__["_korvex_clr_host"], None)
        self.assertNotIn("FontNameConverter", vars(t))
        self.assertIs(t.SolidBrush.__base__, t.Brush)
        self.assertIs(t.Bitmap.__base__, t.Image)
        self.assertIs(t.CharacterRange.__dict__["_korvex_clr_host"], Ellipsis)


FAULT_STATUS = 2


class FailureStatusKindsTest(LeakFree):
    """A type helper or constructor whose entry point answers its failure
    result without reporting an exception raises RuntimeError, over the
    wrapper kinds of both modules."""

    def fails_by_status(self, call):
        """The exception of `call` with its next managed call answering its
        failure result (None when it returned)."""
        ctl.tb_fault_arm(1, FAULT_STATUS)
        try:
            call()
            return None
        except Exception as error:  # noqa: BLE001 - compared by the caller
            return error
        finally:
            ctl.tb_fault_arm(0, 0)

    def test_type_helpers(self):
        import korvex.kubrix as k
        generic, interop = t._marlux._generic, t._marlux._interop
        pen, point, node = t.Pen(t.Color.red), t.Point(1, 2), k.Node()
        char_range, boxed_point = t.CharacterRange(0, 1), point._as_uni_obj()
        managed = t.GraphicsUnit.PIXEL._as_uni_enum()  # a .Net Object for `_reinterpret_obj`
        rows = [  # (kind, call, entry point named in the message)
            ("class", t.Pen._type_of, "btp_TypeOf"),
            ("class", lambda: t.Pen._reinterpret_obj(managed), "btp_ReInterpretObj"),
            ("class", pen.get_type, None),
            ("submodule class", t.drawing2d.Matrix._type_of, "btp_TypeOf"),
            ("struct", t.CharacterRange._type_of, "btp_TypeOf"),
            ("struct", lambda: t.CharacterRange._reinterpret_obj(managed), "btp_ReInterpretObj"),
            ("struct", char_range.get_type, None),
            ("interface", t.IDeviceContext._type_of, "btp_TypeOf"),
            ("enumeration", t.GraphicsUnit._type_of, "btp_TypeOf"),
            ("enumeration", t.GraphicsUnit.PIXEL.get_type, "btp_GetType"),
            ("enumeration", t.GraphicsUnit.PIXEL._as_uni_enum, "btp_AsUniEnum"),
            ("enumeration", lambda: t.GraphicsUnit._reinterpret_obj(managed), "btp_ReInterpretObj"),
            ("value type", t.Point._type_of, "btp_TypeOf"),
            ("value type", point.get_type, "btp_GetType"),
            ("value type", point._as_uni_obj, "btp_AsUniObj"),
            ("value type", lambda: t.Point._reinterpret_obj(boxed_point), "btp_ReInterpretObj"),
            ("generic kind", generic._ArrayWrapper_FCB07591._type_of, "btp_TypeOf"),
            ("placeholder kind", interop._IListWrapper._type_of, "btp_TypeOf"),
            ("3D class", k.Node._type_of, "btp_TypeOf"),
            ("3D class", lambda: k.Node._reinterpret_obj(managed), "btp_ReInterpretObj"),
            ("3D class", node.get_type, None),
            ("3D interface", k.INamedObject._type_of, "btp_TypeOf"),
            ("3D enumeration", k.Axis._type_of, "btp_TypeOf"),
            ("3D enumeration", k.Axis.X_AXIS.get_type, "btp_GetType"),
            ("3D enumeration", k.Axis.X_AXIS._as_uni_enum, "btp_AsUniEnum"),
        ]
        for index, (kind, call, entry) in enumerate(rows):
            with self.subTest(index=index, kind=kind, entry=entry):
                call()  # answers without the fault
                raised = self.fails_by_status(call)
                self.assertIsInstance(raised, RuntimeError)
                if entry is not None:
                    self.assertEqual(str(raised), "%s failed with status 0 without reporting an "
                                                  "error" % entry)
                del raised

    def test_constructors(self):
        import korvex.kubrix as k
        points = [t.PointF(0, 0), t.PointF(1, 0), t.PointF(0, 1)]
        rows = [
            (t.drawing2d.PathGradientBrush, (points,)),
            (t.drawing2d.Blend, (4,)),
            (t.drawing2d.PathData, ()),
            (t.Pen, (t.Color.red, 2)),
            (t.CharacterRange, (0, 1)),
            (k.Node, ("n",)),
        ]
        for kind, arguments in rows:
            with self.subTest(kind.__name__):
                made = kind(*arguments)
                raised = self.fails_by_status(lambda: kind(*arguments))
                self.assertIsInstance(raised, RuntimeError)
                self.assertEqual(str(raised), "the managed constructor of '%s' returned no "
                                              "object without reporting an error" % (
                                                  kind.__module__ + "." + kind.__name__))
                # A second construction that fails that way keeps the object
                # as it was, its handle alive.
                before = korvex_testbed.wrapper_handle(made)
                raised = self.fails_by_status(lambda: made.__init__(*arguments))
                self.assertIsInstance(raised, RuntimeError)
                del raised
                self.assertEqual(korvex_testbed.wrapper_handle(made), before)
                self.assertTrue(ctl.tb_handle_is_live(before))


class BaseConstructorTest(LeakFree):
    def test_a_base_constructor_refuses_a_derived_wrapper(self):
        # Run on a wrapper of a derived class, a base class's constructor
        # would put a base object into it: refused before anything is
        # converted or called, the wrapper keeping its handle.
        import korvex.kubrix as k
        settings = t.printing.PageSettings()
        rows = [  # the wrapper, the base class whose __init__ runs, its arguments,
                  # arguments of the wrapper's own constructor
            (k.entities.Patch("p"), k.entities.Geometry, ("g",), ("q",)),
            (k.entities.Mesh("m"), k.A3DObject, ("a",), ("n",)),
            (t.printing.QueryPageSettingsEventArgs(settings), t.printing.PrintEventArgs, (),
             (settings,)),
            (t.drawing2d.AdjustableArrowCap(2.0, 3.0), t.drawing2d.CustomLineCap,
             (t.drawing2d.GraphicsPath(), None), (4.0, 5.0)),
        ]
        for made, base, arguments, own in rows:
            with self.subTest(base=base.__name__):
                handle = korvex_testbed.wrapper_handle(made)
                text = handle_text(made)
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    base.__init__(made, *arguments)
                self.assertEqual(str(caught.exception), (
                    "%s.%s.__init__() cannot initialize a '%s.%s' object" % (
                        base.__module__, base.__name__, type(made).__module__,
                        type(made).__name__)))
                self.assertEqual(ctl.tb_call_log_count(), 0)
                self.assertEqual(korvex_testbed.wrapper_handle(made), handle)
                self.assertEqual(handle_text(made), text)
                # Its own constructor still runs on it.
                type(made).__init__(made, *own)
                self.assertNotEqual(korvex_testbed.wrapper_handle(made), handle)
        del rows, made, caught, settings
        # Structs have no bases: CPython refuses another struct before us.
        with self.assertRaisesRegex(TypeError, "requires a 'korvex.kubrix.utilities.Vector3'"):
            k.utilities.Vector3.__init__(k.utilities.Vector4(1, 2, 3, 4), 1, 2, 3)


class ConstructorRouteTest(LeakFree):
    # Calling a wrapper type runs its constructors on the caller's argument
    # array; type.__call__ takes the route of an argument tuple, a keyword
    # dict, __new__ and __init__. Both must choose the same form, make the
    # same managed calls and refuse alike.
    def test_a_call_of_the_type_and_type_call_agree(self):
        import korvex.kubrix as k
        color = t.Color.red
        rows = [  # the type, positional arguments, keyword arguments
            (t.Pen, (color,), {}),
            (t.Pen, (color, 2.0), {}),
            (t.Pen, (), {"color": color, "width": 3.0}),
            (t.Pen, (t.SolidBrush(color),), {}),
            (t.Pen, (), {}),
            (t.Pen, ("red",), {}),
            (t.Pen, (color,), {"colour": 1}),
            (k.Node, (), {}),
            (k.Node, ("n",), {}),
            (k.Node, (), {"name": "n"}),
            (k.Node, (1, 2, 3), {}),
            (k.utilities.Vector3, (1.0, 2.0, 3.0), {}),
            (k.utilities.Vector3, (1.0,), {"y": 2.0, "z": 3.0}),
            (k.utilities.Vector3, ("x", 2.0, 3.0), {}),
        ]

        def outcome(route, cls, args, kwargs):
            ctl.tb_call_log_clear()
            try:
                made = route(cls, *args, **kwargs)
            except Exception as error:
                result = (type(error), str(error), repr(error.__cause__))
            else:
                result = type(made)
                del made
            # The managed calls made, object numbers left out: each route
            # makes objects of its own.
            log = [re.sub(r"#\d+", "#", ctl.tb_call_log_entry(i))
                   for i in range(ctl.tb_call_log_count())]
            return result, log

        for row, (cls, args, kwargs) in enumerate(rows):
            # The subtest's parameters live until the test ends: no wrapper
            # among them.
            with self.subTest(cls=cls.__name__, row=row):
                direct = outcome(lambda c, *a, **kw: c(*a, **kw), cls, args, kwargs)
                plain = outcome(type.__call__, cls, args, kwargs)
                self.assertEqual(direct, plain)


if __name__ == "__main__":
    unittest.main()
