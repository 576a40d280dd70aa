"""The drawing root namespace's instance classes beside the pens and
brushes: Image, Icon, the type converters, Region, StringFormat,
ImageAnimator, Font, FontFamily and ToolboxBitmapAttribute. Their binding
lists, the dispatch of their overload sets as the call log sees it, the
managed Type argument, the values of the managed type Object that `tag`
keeps, their results, and their failures in fresh interpreters."""

import datetime
import decimal
import io
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest
import uuid

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import calls

from drawing_binding_failures import run as run_fresh, text as binding_text
from drawing_fixture import (HELPERS, IMAGE, NS, bench_rows_run, cr_handle as handle_of, messages,
                             wrap)

ICON = NS + "WrpCs_Icon_3BF6B873"
REGION = NS + "WrpCs_Region_90ED2467"
STRFMT = NS + "WrpCs_StringFo_FE6DFA8E"
ANIMATOR = NS + "WrpCs_ImageAni_BC8DE950"
FONT = NS + "WrpCs_Font_238358F8"
FAMILY = NS + "WrpCs_FontFami_3D48B6B2"
TOOLBOX = NS + "WrpCs_ToolboxB_527A9112"
CONVERTERS = [  # (Python type, binding class, constructor entry point)
    (lambda: t.IconConverter, NS + "WrpCs_IconConv_B3831E33", "ctor_000_IconConverter"),
    (lambda: t.ImageConverter, NS + "WrpCs_ImageCon_9F61D0CB", "ctor_000_ImageConverter"),
    (lambda: t.ImageFormatConverter, NS + "WrpCs_ImageFor_14DECDA1",
     "ctor_000_ImageFormatConverter"),
    (lambda: t.FontConverter, NS + "WrpCs_FontConv_7B2F3389", "ctor_000_FontConverter"),
    (lambda: t.FontConverter.FontNameConverter, NS + "WrpCs_FontName_8CCF68F7",
     "ctor_000_FontNameConverter"),
    (lambda: t.FontConverter.FontUnitConverter, NS + "WrpCs_FontUnit_05F4415C",
     "ctor_000_FontUnitConverter"),
]

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def methods(binding_class):
    """The entry points called, type helpers left out."""
    return [m for m, _ in calls(binding_class) if not m.startswith("btp_")]


def args_of(binding_class, entry):
    """The argument texts of the first call of `entry`."""
    return [a for m, a in calls(binding_class) if m == entry][0]


def bound(binding_class):
    rows = [ctl.tb_bind_log_entry(i).split("\t") for i in range(ctl.tb_bind_log_count())]
    return [r[2] for r in rows if r[1] == binding_class]


def handle_text(handle):
    """How the call log names a managed handle."""
    return "%s#%d" % (ctl.tb_handle_type_name(handle), ctl.tb_handle_object_id(handle))


class LeakFree(korvex_testbed.LeakFree):
    """Each test leaves the live-handle count where it found it and drops the
    answers it scripted."""

    def tearDown(self):
        ctl.tb_script_clear(None)
        super().tearDown()


class BindingOrderTest(LeakFree):
    # Each class's entry points as its description of the drawing library
    # lists them, waiting members included.
    SET_OPS = ["call_%03d_%s" % (n, op) for op in ("Intersect", "Union", "Xor", "Exclude",
                                                   "Complement") for n in range(4)]
    EXPECTED = {
        IMAGE: ["call_000_FromFile", "call_001_FromFile", "call_000_FromStream",
                "call_001_FromStream", "call_002_FromStream", "call_000_Save", "call_001_Save",
                "call_002_Save", "call_003_Save", "call_004_Save", "call_000_SaveAdd",
                "call_001_SaveAdd", "call_000_GetFrameCount", "call_000_SelectActiveFrame",
                "call_000_RotateFlip", "call_000_RemovePropertyItem",
                "call_000_GetEncoderParameterList", "call_000_IsExtendedPixelFormat",
                "call_000_IsCanonicalPixelFormat", "call_000_GetPixelFormatSize",
                "call_000_IsAlphaPixelFormat", "call_000_GetBounds", "call_000_GetPropertyItem",
                "call_000_SetPropertyItem", "call_000_Clone", "get_Tag", "set_Tag",
                "get_PhysicalDimension", "get_Size", "get_Width", "get_Height",
                "get_HorizontalResolution", "get_VerticalResolution", "get_Flags",
                "get_RawFormat", "get_PixelFormat", "get_FrameDimensionsList", "get_Palette",
                "set_Palette", "get_PropertyIdList", "get_PropertyItems"] + HELPERS,
        ICON: ["ctor_00%d_Icon" % n for n in range(9)] + [
            "call_000_ExtractAssociatedIcon", "call_000_Clone", "call_000_Save",
            "call_000_ToBitmap", "get_Height", "get_Size", "get_Width"] + HELPERS,
        REGION: ["ctor_00%d_Region" % n for n in range(5)] + SET_OPS + [
            "call_000_Translate", "call_001_Translate"] + [
            "call_%03d_IsVisible" % n for n in range(15)] + [
            "call_000_Clone", "call_000_MakeInfinite", "call_000_MakeEmpty",
            "call_000_Transform", "call_000_GetBounds", "call_000_IsEmpty",
            "call_000_IsInfinite", "call_000_Equals", "call_000_GetRegionData",
            "call_000_GetRegionScans"] + HELPERS,
        STRFMT: ["ctor_000_StringFormat", "ctor_001_StringFormat", "ctor_002_StringFormat",
                 "ctor_003_StringFormat", "call_000_Clone",
                 "call_000_SetMeasurableCharacterRanges", "call_000_SetTabStops",
                 "call_000_GetTabStops", "call_000_SetDigitSubstitution", "get_FormatFlags",
                 "set_FormatFlags", "get_Alignment", "set_Alignment", "get_LineAlignment",
                 "set_LineAlignment", "get_HotkeyPrefix", "set_HotkeyPrefix", "get_Trimming",
                 "set_Trimming", "get_DigitSubstitutionMethod",
                 "get_DigitSubstitutionLanguage", "getsa_GenericDefault",
                 "getsa_GenericTypographic"] + HELPERS,
        ANIMATOR: ["call_000_UpdateFrames", "call_001_UpdateFrames",
                   "call_000_CanAnimate"] + HELPERS,
        FONT: ["ctor_%03d_Font" % n for n in range(13)] + [
            "call_000_GetHeight", "call_001_GetHeight", "call_002_GetHeight",
            "call_000_ToLogFont", "call_001_ToLogFont", "call_000_Clone",
            "call_000_FromLogFont", "get_Size", "get_Style", "get_Bold", "get_Italic",
            "get_Strikeout", "get_Underline", "get_FontFamily", "get_Name", "get_Unit",
            "get_GdiCharSet", "get_GdiVerticalFont", "get_OriginalFontName",
            "get_SystemFontName", "get_IsSystemFont", "get_Height",
            "get_SizeInPoints"] + HELPERS,
        FAMILY: ["ctor_000_FontFamily", "ctor_001_FontFamily", "ctor_002_FontFamily",
                 "call_000_GetName", "call_000_GetFamilies", "call_000_IsStyleAvailable",
                 "call_000_GetEmHeight", "call_000_GetCellAscent", "call_000_GetCellDescent",
                 "call_000_GetLineSpacing", "get_Name", "getsa_Families",
                 "getsa_GenericSansSerif", "getsa_GenericSerif",
                 "getsa_GenericMonospace"] + HELPERS,
        TOOLBOX: ["ctor_000_ToolboxBitmapAttribute", "ctor_001_ToolboxBitmapAttribute",
                  "ctor_002_ToolboxBitmapAttribute", "call_000_GetImage", "call_001_GetImage",
                  "call_002_GetImage", "call_003_GetImage", "call_004_GetImage",
                  "call_000_GetImageFromResource", "getsa_Default"] + HELPERS,
    }
    TOTALS = {IMAGE: 46, ICON: 21, REGION: 57, STRFMT: 28, ANIMATOR: 8, FONT: 41, FAMILY: 20,
              TOOLBOX: 15}
    TYPES = {IMAGE: "Image", ICON: "Icon", REGION: "Region", STRFMT: "StringFormat",
             ANIMATOR: "ImageAnimator", FONT: "Font", FAMILY: "FontFamily",
             TOOLBOX: "ToolboxBitmapAttribute"}

    def test_each_class_binds_its_entry_points_in_order(self):
        for binding_class, expected in self.EXPECTED.items():
            with self.subTest(binding_class):
                getattr(t, self.TYPES[binding_class])._is_assignable(None)
                self.assertEqual(bound(binding_class), expected)
                self.assertEqual(len(expected), self.TOTALS[binding_class])

    def test_the_generator_refuses_a_class_whose_total_differs(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        with tempfile.TemporaryDirectory() as folder:
            api = os.path.join(folder, "api")
            shutil.copytree(os.path.join(root, "api"), api)
            path = os.path.join(api, "tessaline", "root.api")
            with open(path) as source:
                text = source.read()
            with open(path, "w") as target:
                target.write(text.replace("'capsule': '_C_APIT_Icon', 'entry_points': 21",
                                          "'capsule': '_C_APIT_Icon', 'entry_points': 22"))
            run = subprocess.run(
                [sys.executable, "-m", "korvex_gen", "--module",
                 os.path.join(api, "tessaline", "module.api"), "--kinds",
                 os.path.join(api, "kinds.api"), "--include", os.path.join(root, "pyrt"),
                 "--product-dir", folder, "--testbed-dir", folder, "--check"],
                cwd=os.path.join(root, "tools"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                universal_newlines=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("Icon: the class states 22 entry points; its members bind 21", run.stderr)

    def test_the_converters_bind_their_constructor_and_the_helpers(self):
        for get_type, binding_class, ctor in CONVERTERS:
            with self.subTest(binding_class):
                get_type()._is_assignable(None)
                self.assertEqual(bound(binding_class), [ctor] + HELPERS)


class TypeArgumentTest(LeakFree):
    """The managed Type argument: its handle reaches the entry point, and the
    reference the conversion holds lives for one form."""

    def setUp(self):
        super().setUp()
        self.type_obj = t.Pen._type_of()
        ctl.tb_call_log_clear()

    def tearDown(self):
        self.type_obj = None
        super().tearDown()

    def test_the_handle_reaches_the_entry_point(self):
        attr = t.ToolboxBitmapAttribute(self.type_obj)
        self.assertIs(type(attr), t.ToolboxBitmapAttribute)
        t.ToolboxBitmapAttribute(self.type_obj, "name")
        icon = t.Icon(self.type_obj, "resource")
        expected = handle_text(self.type_obj.handle)
        self.assertEqual(calls(TOOLBOX), [
            ("ctor_001_ToolboxBitmapAttribute", expected),
            ("ctor_002_ToolboxBitmapAttribute", expected + ', "name"')])
        self.assertEqual(calls(ICON), [("ctor_005_Icon", expected + ', "resource"')])
        self.assertIs(type(icon), t.Icon)

    def test_the_reference_is_released_on_every_path(self):
        attr = t.ToolboxBitmapAttribute("file")
        start = sys.getrefcount(self.type_obj)
        rows = [
            ("success", lambda: attr.get_image(self.type_obj, True), None),
            ("a later argument fails", lambda: attr.get_image(self.type_obj, "n", 1),
             TypeError),
            ("every form fails", lambda: t.ToolboxBitmapAttribute(self.type_obj, 5), TypeError),
            ("static", lambda: t.ToolboxBitmapAttribute.get_image_from_resource(
                self.type_obj, "n", 1), TypeError),
            ("icon", lambda: t.Icon(self.type_obj, 5), TypeError),
        ]
        for label, call, error in rows:
            with self.subTest(label):
                if error is None:
                    call()
                else:
                    self.assertRaises(error, call)
                self.assertEqual(sys.getrefcount(self.type_obj), start)
        ctl.tb_throw_next(TOOLBOX, "ctor_001_ToolboxBitmapAttribute", "System.Exception", "no")
        with self.assertRaisesRegex(RuntimeError, "no"):
            t.ToolboxBitmapAttribute(self.type_obj)
        ctl.tb_throw_next(TOOLBOX, "call_003_GetImage", "System.Exception", "no")
        with self.assertRaisesRegex(RuntimeError, "no"):
            attr.get_image(self.type_obj, False)
        self.assertEqual(sys.getrefcount(self.type_obj), start)


class IconTest(LeakFree):
    def test_dispatch(self):
        icon = t.Icon(korvex_testbed.picture_file("a.ico"))
        stream = lambda: io.BytesIO(korvex_testbed.picture(16, 16))  # noqa: E731
        b = korvex_testbed.picture_file("b.ico")
        rows = [
            (lambda: t.Icon(b), "ctor_004_Icon", '"%s"' % b),
            (lambda: t.Icon(stream()), "ctor_002_Icon", None),
            (lambda: self.assertRaisesRegex(RuntimeError, r"ArgumentNullException", t.Icon, None),
             "ctor_002_Icon", "variant(0, null)"),
            (lambda: t.Icon(icon, t.Size(16, 16)), "ctor_001_Icon", None),
            (lambda: t.Icon(b, t.Size(32, 32)), "ctor_008_Icon", None),
            (lambda: t.Icon(icon, 16, 16), "ctor_000_Icon",
             handle_text(handle_of(icon)) + ", 16, 16"),
            (lambda: self.assertRaisesRegex(RuntimeError, r"ArgumentNullException",
                                            t.Icon, None, 16, 16),
             "ctor_000_Icon", "null, 16, 16"),
            (lambda: t.Icon(stream(), 48, 48.9), "ctor_003_Icon", None),
            (lambda: t.Icon(b, 32, 32), "ctor_007_Icon", '"%s", 32, 32' % b),
            (lambda: t.Icon(file_name=b, size=t.Size(1, 2)), "ctor_008_Icon", None),
        ]
        for make, entry, args in rows:
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                make()
                self.assertEqual(methods(ICON), [entry])
                if args is not None:
                    self.assertEqual(args_of(ICON, entry), args)
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: t.Icon(icon), 9)
        self.assertEqual(texts[2], "can't build Stream from 'korvex.tessaline.Icon'")
        self.assertEqual(methods(ICON), [])

    def test_members(self):
        icon = t.Icon(korvex_testbed.picture_file("a.ico", 32, 48), 16, 8)
        self.assertEqual((icon.width, icon.height), (16, 8))  # the file's picture scaled
        self.assertIsInstance(icon.size, t.Size)
        self.assertIsNot(icon.size, icon.size)
        self.assertIs(type(icon.to_bitmap()), t.Bitmap)
        self.assertIs(type(t.Icon.extract_associated_icon("a.exe")), t.Icon)
        self.assertIs(type(icon.extract_associated_icon("a.exe")), t.Icon)
        self.assertIsNone(icon.save(io.BytesIO()))
        with self.assertRaisesRegex(TypeError, r"^can't build Stream from 'int'$"):
            icon.save(1)
        with self.assertRaisesRegex(TypeError, r"^can't build String from 'int'$"):
            t.Icon.extract_associated_icon(1)
        for name in ("width", "height", "size"):
            with self.subTest(name), self.assertRaises(AttributeError):
                setattr(icon, name, 1)
        self.assertEqual(icon, icon)
        self.assertIs(icon.__eq__(1), NotImplemented)
        with icon as entered:
            self.assertIs(entered, icon)


class ConverterClassesTest(LeakFree):
    def test_construct_without_arguments_only(self):
        for get_type, binding_class, ctor in CONVERTERS:
            cls = get_type()
            with self.subTest(cls.__name__):
                ctl.tb_call_log_clear()
                obj = cls()
                self.assertIs(type(obj), cls)
                self.assertEqual(methods(binding_class), [ctor])
                for args, kwds in (((1,), {}), ((), {"x": 1})):
                    with self.assertRaises(TypeError) as caught:
                        cls(*args, **kwds)
                    self.assertIsInstance(caught.exception.args[0], str)
                self.assertEqual(methods(binding_class), [ctor])

    def test_names_nesting_and_context_managers(self):
        self.assertFalse(hasattr(t, "FontNameConverter"))
        self.assertFalse(hasattr(t, "FontUnitConverter"))
        self.assertEqual(t.FontConverter.FontNameConverter.__name__, "FontNameConverter")
        self.assertEqual(repr(t.FontConverter.FontUnitConverter),
                         "<class 'korvex.tessaline.FontConverter.FontUnitConverter'>")
        self.assertIn("_C_APIT_FontConverter+FontUnitConverter", vars(t))
        for get_type, _, _ in CONVERTERS:
            cls = get_type()
            with self.subTest(cls.__name__):
                self.assertEqual("__enter__" in vars(cls), cls is t.FontConverter.FontNameConverter)

    def test_comparison(self):
        a, b = t.ImageConverter(), t.ImageConverter()
        self.assertEqual(a, a)
        ctl.tb_script_equals("System.Drawing.ImageConverter", 1)
        self.assertEqual(a, b)
        self.assertIs(a.__eq__(t.IconConverter()), NotImplemented)


class RegionTest(LeakFree):
    def setUp(self):
        super().setUp()
        self.region = wrap("Region", "System.Drawing.Region")
        ctl.tb_call_log_clear()

    def tearDown(self):
        self.region = None
        super().tearDown()

    def test_translate_and_is_visible(self):
        r, D = self.region, decimal.Decimal
        rows = [
            (lambda: r.translate(1, 2), "call_000_Translate", "1, 2"),
            (lambda: r.translate(1.5, 2), "call_000_Translate", "1.5, 2"),
            (lambda: r.translate(D(1), D(2)), "call_001_Translate", "1, 2"),
            (lambda: r.translate(dx=1, dy=2), "call_000_Translate", "1, 2"),
            (lambda: r.is_visible(1, 2), "call_000_IsVisible", "1, 2"),
            (lambda: r.is_visible(1.5, 2.5), "call_000_IsVisible", "1.5, 2.5"),
            (lambda: r.is_visible(1, 2, None), "call_002_IsVisible", "1, 2, null"),
            (lambda: r.is_visible(D(1), D(2), None), "call_008_IsVisible", "1, 2, null"),
            (lambda: r.is_visible(1, 2, 3, 4), "call_004_IsVisible", "1, 2, 3, 4"),
            (lambda: r.is_visible(D(1), D(2), D(3), D(4)), "call_011_IsVisible", "1, 2, 3, 4"),
            (lambda: r.is_visible(t.Point(1, 2)), "call_009_IsVisible", None),
            (lambda: r.is_visible(t.PointF(1, 2)), "call_001_IsVisible", None),
            (lambda: r.is_visible(point=t.PointF(1, 2)), "call_001_IsVisible", None),
            (lambda: r.is_visible(point=t.Point(1, 2)), "call_009_IsVisible", None),
            (lambda: r.is_visible(t.RectangleF(0, 0, 1, 1)), "call_005_IsVisible", None),
            (lambda: r.is_visible(t.Rectangle(0, 0, 1, 1), None), "call_014_IsVisible", None),
        ]
        for call, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                result = call()
                self.assertEqual(methods(REGION), [entry])
                if args is not None:
                    self.assertEqual(args_of(REGION, entry),
                                     handle_text(handle_of(r)) + ", " + args)
                if "IsVisible" in entry:
                    # A region that keeps nothing is infinite: it holds
                    # every point.
                    self.assertIs(result, True)
        ctl.tb_call_log_clear()
        self.assertEqual(messages(self, lambda: r.translate(True, 1), 2)[0],
                         "can't build 'Single' from 'bool'")
        texts = messages(self, lambda: r.is_visible(D(1), D(2)), 15)
        self.assertEqual(texts[0], "can't build 'Single' from 'decimal.Decimal'")
        messages(self, lambda: r.is_visible(True, 1), 15)
        messages(self, lambda: r.is_visible((1, 2)), 15)
        self.assertEqual(methods(REGION), [])

    def test_single_forms_and_results(self):
        r = self.region
        self.assertEqual((r.is_empty(None), r.is_infinite(None)), (False, True))
        ctl.tb_script_result(REGION, "IsEmpty", "1")
        self.assertIs(r.is_empty(None), True)
        self.assertIs(r.equals(r, None), False)
        bounds = r.get_bounds(None), r.get_bounds(None)
        self.assertIsInstance(bounds[0], t.RectangleF)
        self.assertIsNot(bounds[0], bounds[1])
        clone = r.clone()
        self.assertIs(type(clone), t.Region)
        self.assertNotEqual(handle_of(clone), handle_of(r))
        self.assertIsNone(r.make_empty())
        self.assertIsNone(r.make_infinite())
        with self.assertRaisesRegex(TypeError, r"^can't build Graphics value from 'int'$"):
            r.is_empty(1)
        self.assertIs(r.__eq__(5), NotImplemented)

    def test_members_taking_drawing2d_types(self):
        d2 = t.drawing2d
        path, matrix = d2.GraphicsPath(), d2.Matrix()
        other = t.Region()
        rect, rectf = t.Rectangle(1, 2, 3, 4), t.RectangleF(1.5, 2, 3, 4)
        ctl.tb_call_log_clear()
        rows = [
            (lambda: t.Region(), "ctor_000_Region"),
            (lambda: t.Region(rectf), "ctor_001_Region"),
            (lambda: t.Region(rect), "ctor_002_Region"),
            (lambda: t.Region(path), "ctor_003_Region"),
            (lambda: t.Region(path=path), "ctor_003_Region"),
        ]
        for name in ("Intersect", "Union", "Xor", "Exclude", "Complement"):
            method = name.lower()
            rows += [
                (lambda m=method: getattr(other, m)(rectf), "call_000_" + name),
                (lambda m=method: getattr(other, m)(rect), "call_001_" + name),
                (lambda m=method: getattr(other, m)(path), "call_002_" + name),
                (lambda m=method: getattr(other, m)(region=other), "call_003_" + name),
            ]
        rows += [(lambda: other.transform(matrix), "call_000_Transform"),
                 (lambda: other.get_region_data(), "call_000_GetRegionData"),
                 (lambda: other.get_region_scans(matrix), "call_000_GetRegionScans")]
        for index, (call, entry) in enumerate(rows):
            with self.subTest(index=index, entry=entry):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual(methods(REGION), [entry])
        ctl.tb_call_log_clear()
        refused = messages(self, lambda: other.union(matrix), 4)
        self.assertEqual(refused[3], "can't build Region value from 'korvex.tessaline.drawing2d.Matrix'")
        self.assertEqual(methods(REGION), [])


class FontTest(LeakFree):
    def setUp(self):
        super().setUp()
        self.family = wrap("FontFamily", "System.Drawing.FontFamily")
        ctl.tb_call_log_clear()

    def tearDown(self):
        self.family = None
        super().tearDown()

    def test_constructor_dispatch(self):
        family, bold = self.family, t.FontStyle.BOLD
        font = t.Font("Arial", 10)
        fam = handle_text(handle_of(family))
        rows = [
            (lambda: t.Font(family, 12, bold), "ctor_001_Font", fam + ", 12, 1"),
            (lambda: t.Font(family, 12, style=bold), "ctor_004_Font", fam + ", 12, 1"),
            (lambda: t.Font(family, 10), "ctor_003_Font", fam + ", 10"),
            (lambda: t.Font("n", 10.5), "ctor_008_Font", '"n", 10.5'),
            (lambda: t.Font(font, t.FontStyle.ITALIC), "ctor_000_Font", None),
            (lambda: t.Font(font, 2.9), "ctor_000_Font", handle_text(handle_of(font)) + ", 2"),
            (lambda: t.Font(family_name="n", em_size=12, style=1, unit=3), "ctor_010_Font",
             '"n", 12, 1, 3'),
            (lambda: t.Font("n", 10, 1, 3, 255, False), "ctor_012_Font", None),
        ]
        # None reaches the prototype's and the family's forms, which refuse it.
        no_family = ("Proxy error(System.ArgumentNullException): Value cannot be null. "
                     "(Parameter 'family')")
        refused = [
            (lambda: t.Font(None, 12), "ctor_000_Font", "null, 12",
             "Proxy error(System.ArgumentNullException): Value cannot be null. "
             "(Parameter 'prototype')"),
            (lambda: t.Font(None, 12, 1), "ctor_001_Font", "null, 12, 1", no_family),
            (lambda: t.Font(None, 12, 1, 3), "ctor_005_Font", "null, 12, 1, 3", no_family),
            (lambda: t.Font(None, 12, 1, 3, 0), "ctor_006_Font", None, no_family),
            (lambda: t.Font(None, 12, 1, 3, 0, True), "ctor_007_Font", None, no_family),
        ]
        for make, entry, args, error in [row + (None,) for row in rows] + refused:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                if error is None:
                    self.assertIs(type(make()), t.Font)
                else:
                    with self.assertRaises(RuntimeError) as caught:
                        make()
                    self.assertEqual(str(caught.exception), error)
                    del caught
                self.assertEqual(methods(FONT), [entry])
                if args is not None:
                    self.assertEqual(args_of(FONT, entry), args)

    def test_every_form_keeps_what_it_is_made_of(self):
        family = t.FontFamily("Serif")
        bold, italic, pixel = t.FontStyle.BOLD, t.FontStyle.ITALIC, t.GraphicsUnit.PIXEL
        under = t.FontStyle.UNDERLINE | t.FontStyle.STRIKEOUT
        prototype = t.Font("Mono", 7.5, italic, pixel, 2, True)
        # (font, em size, style, unit, name, character set, vertical); the
        # library's defaults: a regular style, the point unit, character set 1
        rows = [
            (lambda: t.Font(prototype, bold), 7.5, bold, pixel, "Mono", 2, True),
            (lambda: t.Font(family, 9.5, pixel), 9.5, 0, pixel, "Serif", 1, False),
            (lambda: t.Font("Sans", 9.5, pixel), 9.5, 0, pixel, "Sans", 1, False),
            (lambda: t.Font(family, 11), 11, 0, 3, "Serif", 1, False),
            (lambda: t.Font(family, 11, style=under), 11, under, 3, "Serif", 1, False),
            (lambda: t.Font(family, 12, bold, pixel), 12, bold, pixel, "Serif", 1, False),
            (lambda: t.Font(family, 12, italic, pixel, 4), 12, italic, pixel, "Serif", 4, False),
            (lambda: t.Font(family, 12, bold, pixel, 4, True), 12, bold, pixel, "Serif", 4, True),
            (lambda: t.Font("Sans", 13), 13, 0, 3, "Sans", 1, False),
            # Three arguments reach the unit's form first: the style is named.
            (lambda: t.Font("Sans", 13, style=bold), 13, bold, 3, "Sans", 1, False),
            (lambda: t.Font("Sans", 13, bold), 13, 0, bold, "Sans", 1, False),
            (lambda: t.Font("Sans", 14, bold, pixel), 14, bold, pixel, "Sans", 1, False),
            (lambda: t.Font("Sans", 14, under, pixel, 5), 14, under, pixel, "Sans", 5, False),
            (lambda: t.Font("Sans", 15, bold, 6, 5, True), 15, bold, 6, "Sans", 5, True),
        ]
        for index, (make, size, style, unit, name, char_set, vertical) in enumerate(rows):
            with self.subTest(index=index):
                font = make()
                self.assertEqual((font.size, font.style, font.unit, font.name, font.gdi_char_set,
                                  font.gdi_vertical_font),
                                 (size, style, unit, name, char_set, vertical))
                self.assertEqual([font.bold, font.italic, font.underline, font.strikeout],
                                 [bool(style & flag) for flag in (1, 2, 4, 8)])
        for size, text in ((0, "0"), (-2.5, "-2.5"), (float("nan"), "NaN"),
                           (float("inf"), "\u221e")):
            for make in (lambda: t.Font("Sans", size), lambda: t.Font(family, size, bold)):
                with self.subTest(size=size), self.assertRaises(RuntimeError) as caught:
                    make()
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.ArgumentException): Value of '%s' is not "
                                 "valid for 'emSize'. 'emSize' should be greater than 0 and less "
                                 "than or equal to System.Single.MaxValue. (Parameter 'emSize')"
                                 % text)
        del caught

    def test_failed_thrown_and_repeated_construction(self):
        font = t.Font("n", 10)
        first = handle_of(font)
        font.__init__("m", 11)
        self.assertNotEqual(handle_of(font), first)
        self.assertFalse(ctl.tb_handle_is_live(first))
        ctl.tb_throw_next(FONT, "ctor_008_Font", "System.ArgumentException", "bad")
        ctl.tb_script_result(FONT, "ctor_008_Font#despite_throw", "1")
        with self.assertRaisesRegex(RuntimeError, "bad"):
            font.__init__("o", 12)
        self.assertEqual(methods(FONT)[-1], "ctor_008_Font")
        with self.assertRaises(TypeError):
            font.__init__()
        self.assertEqual((font.name, font.size), ("m", 11.0))  # the old handle kept

    def test_no_form_fits(self):
        texts = messages(self, lambda: t.Font(), 13)
        self.assertTrue(all("required" in text.lower() for text in texts), texts)
        byte_texts = messages(self, lambda: t.Font("n", 10, 1, 3, 256), 13)
        self.assertEqual(byte_texts[11], "value too big to convert to 'Byte'")
        # A float beyond the byte fails that form as the int does: never the
        # character set 300 - 256.
        self.assertEqual(messages(self, lambda: t.Font("n", 10, 1, 3, 300.0), 13), byte_texts)
        texts = messages(self, lambda: t.Font(self.family, 10, 1, 3, 0, 1), 13)
        self.assertEqual(texts[7], "can't build bool from 'int'")
        self.assertEqual(methods(FONT), [])

    def test_methods(self):
        font = t.Font("n", 10)
        ctl.tb_call_log_clear()
        for args, entry in (((None,), "call_000_GetHeight"), ((96,), "call_001_GetHeight"),
                            ((), "call_002_GetHeight")):
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                self.assertEqual(font.get_height(*args), 0.0)
                self.assertEqual(methods(FONT), [entry])
        ctl.tb_call_log_clear()
        self.assertIsNone(font.to_log_font([1]))
        self.assertIsNone(font.to_log_font(1, None))
        self.assertEqual(methods(FONT), ["call_001_ToLogFont", "call_000_ToLogFont"])
        self.assertIs(type(t.Font.from_log_font(5)), t.Font)
        with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
            t.Font.from_log_font({})
        self.assertEqual(font, font)
        self.assertIs(type(font.clone()), t.Font)

    def test_properties(self):
        font = t.Font("n", 10, t.FontStyle.ITALIC, t.GraphicsUnit.POINT, 200, True)
        handle = handle_of(font)
        self.assertEqual((font.style, font.unit, font.gdi_char_set), (2, 3, 200))
        for name in ("style", "unit", "gdi_char_set", "height"):
            with self.subTest(name):
                self.assertIs(type(getattr(font, name)), int)
        self.assertIs(font.gdi_vertical_font, True)
        self.assertIs(font.bold, False)
        self.assertIsInstance(font.size, float)
        ctl.tb_prop_set_string(handle, "Name", "Arial \U0001F600")
        self.assertEqual(font.name, "Arial \U0001F600")
        self.assertIsNone(font.system_font_name)
        # A font always has its family: the one it keeps, or None only when
        # the managed side answers a null.
        kept = font.font_family
        self.assertIs(type(kept), t.FontFamily)
        self.assertEqual(kept, font.font_family)
        ctl.tb_script_result(FONT, "get_FontFamily", "null")
        self.assertIsNone(font.font_family)
        ctl.tb_script_clear(None)
        ctl.tb_prop_set_object(handle, "FontFamily", handle_of(self.family))
        families = font.font_family, font.font_family
        self.assertIs(type(families[0]), t.FontFamily)
        self.assertIsNot(families[0], families[1])
        for name in ("style", "name", "font_family", "size_in_points"):
            with self.subTest(name), self.assertRaises(AttributeError):
                setattr(font, name, 1)


class FontFamilyTest(LeakFree):
    def test_members(self):
        family = wrap("FontFamily", "System.Drawing.FontFamily")
        ctl.tb_call_log_clear()
        self.assertEqual(family.get_em_height(t.FontStyle.BOLD), 0)
        self.assertIs(family.is_style_available(1), False)
        ctl.tb_script_result(FAMILY, "GetName", "Serif")
        self.assertEqual(family.get_name(0), "Serif")
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int32' from 'bool'$"):
            family.is_style_available(True)
        self.assertEqual(methods(FAMILY), ["call_000_GetEmHeight", "call_000_IsStyleAvailable",
                                           "call_000_GetName"])
        fields = [t.FontFamily.generic_serif, t.FontFamily.generic_serif,
                  family.generic_monospace, t.FontFamily.generic_sans_serif]
        self.assertTrue(all(type(f) is t.FontFamily for f in fields))
        self.assertIsNot(fields[0], fields[1])
        with self.assertRaises(TypeError):
            t.FontFamily.generic_serif = None
        self.assertIs(type(t.FontFamily.generic_serif), t.FontFamily)
        # The constructor, whole now that font collections are built; the
        # first form that converts wins, so an int name is the generic family.
        fonts = t.text.InstalledFontCollection()
        for index, (call, entry) in enumerate([
                (lambda: t.FontFamily("Serif"), "ctor_000_FontFamily"),
                (lambda: t.FontFamily("Serif", fonts), "ctor_001_FontFamily"),
                (lambda: t.FontFamily(name="Serif", font_collection=None), "ctor_001_FontFamily"),
                (lambda: t.FontFamily(t.text.GenericFontFamilies.SERIF), "ctor_002_FontFamily")]):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                self.assertIs(type(call()), t.FontFamily)
                self.assertEqual(methods(FAMILY), [entry])
        del fonts
        # The array members: None when the managed side answers a null array.
        ctl.tb_script_result(FAMILY, "getsa_Families", "null")
        ctl.tb_script_result(FAMILY, "GetFamilies", "null")
        ctl.tb_call_log_clear()
        self.assertIsNone(t.FontFamily.families)
        self.assertIsNone(t.FontFamily.get_families(None))
        self.assertEqual(methods(FAMILY), ["getsa_Families", "call_000_GetFamilies"])


class ToolboxBitmapAttributeTest(LeakFree):
    def test_dispatch(self):
        type_obj = t.Pen._type_of()
        attr = t.ToolboxBitmapAttribute("file")
        rows = [
            (lambda: t.ToolboxBitmapAttribute("x"), "ctor_000_ToolboxBitmapAttribute", '"x"'),
            (lambda: t.ToolboxBitmapAttribute(None), "ctor_000_ToolboxBitmapAttribute", "null"),
            (lambda: t.ToolboxBitmapAttribute(type_obj, None), "ctor_002_ToolboxBitmapAttribute",
             None),
            (lambda: t.ToolboxBitmapAttribute(t=type_obj), "ctor_001_ToolboxBitmapAttribute",
             None),
            (lambda: attr.get_image(5), "call_000_GetImage", None),
            (lambda: attr.get_image(None, True), "call_001_GetImage", None),
            (lambda: attr.get_image(type=type_obj), "call_002_GetImage", None),
            (lambda: attr.get_image(type_obj), "call_002_GetImage", None),
            (lambda: attr.get_image(type_obj, True), "call_003_GetImage", None),
            (lambda: attr.get_image(type_obj, "n", False), "call_004_GetImage", None),
            (lambda: t.ToolboxBitmapAttribute.get_image_from_resource(type_obj, "n", True),
             "call_000_GetImageFromResource", None),
        ]
        for call, entry, args in rows:
            with self.subTest(entry=entry):
                ctl.tb_call_log_clear()
                result = call()
                self.assertEqual(methods(TOOLBOX), [entry])
                if args is not None:
                    self.assertEqual(args_of(TOOLBOX, entry), args)
                if entry.startswith("call_"):
                    self.assertIs(type(result), t.Image)
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: attr.get_image(object(), 1), 5)
        self.assertEqual(texts[1], "unknown variant type")
        self.assertEqual(texts[3], "expected a .Net Type argument, got a object object")
        messages(self, lambda: t.ToolboxBitmapAttribute(1), 3)
        with self.assertRaises(TypeError) as caught:
            t.ToolboxBitmapAttribute.get_image_from_resource(type_obj, "n")
        self.assertIsInstance(caught.exception.args[0], str)
        self.assertEqual(methods(TOOLBOX), [])

    def test_default_field(self):
        fields = t.ToolboxBitmapAttribute.DEFAULT, t.ToolboxBitmapAttribute.DEFAULT
        self.assertIs(type(fields[0]), t.ToolboxBitmapAttribute)
        self.assertIsNot(fields[0], fields[1])
        self.assertFalse(hasattr(t.ToolboxBitmapAttribute, "default"))
        with self.assertRaises(TypeError):
            t.ToolboxBitmapAttribute.DEFAULT = None
        self.assertNotIn("__enter__", vars(t.ToolboxBitmapAttribute))


class ImageAnimatorTest(LeakFree):
    def test_static_methods(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.gif"))
        ctl.tb_call_log_clear()
        image_text = handle_text(handle_of(image))
        rows = [(lambda: t.ImageAnimator.update_frames(), "call_000_UpdateFrames", ""),
                (lambda: t.ImageAnimator.update_frames(image), "call_001_UpdateFrames",
                 image_text),
                (lambda: t.ImageAnimator.update_frames(None), "call_001_UpdateFrames", "null"),
                (lambda: t.ImageAnimator.update_frames(image=image), "call_001_UpdateFrames",
                 image_text)]
        for call, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                self.assertIsNone(call())
                self.assertEqual(calls(ANIMATOR), [(entry, args)])
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: t.ImageAnimator.update_frames(1), 2)
        self.assertEqual(texts[1], "can't build Image value from 'int'")
        ctl.tb_script_result(ANIMATOR, "CanAnimate", "1")
        self.assertIs(t.ImageAnimator.can_animate(image), True)
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError) as caught:
            t.ImageAnimator.can_animate()
        self.assertIsInstance(caught.exception.args[0], str)

        class Forged:
            _korvex_clr_host = None

        with self.assertRaisesRegex(TypeError, "^can't build Image value from 'Forged'$"):
            t.ImageAnimator.can_animate(Forged())
        self.assertEqual(calls(ANIMATOR), [])
        self.assertEqual(calls(IMAGE), [])
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            t.ImageAnimator()
        self.assertIs(t.ImageAnimator._is_assignable(5), False)


class ImageTest(LeakFree):
    def test_dispatch(self):
        ctl.tb_call_log_clear()
        self.assertIs(type(t.Image.from_file(korvex_testbed.picture_file("a.png"))), t.Image)
        with self.assertRaises(RuntimeError) as caught:
            t.Image.from_file(None)
        self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                                "Value cannot be null. (Parameter 'path')")
        picture = korvex_testbed.picture(1, 1)
        t.Image.from_stream(io.BytesIO(picture))
        t.Image.from_stream(io.BytesIO(picture), True, False)
        self.assertEqual(methods(IMAGE), ["call_000_FromFile", "call_000_FromFile",
                                          "call_000_FromStream", "call_002_FromStream"])
        self.assertEqual(calls(IMAGE)[1][1], "null")
        self.assertEqual(calls(IMAGE)[3][1].split(", ")[-2:], ["true", "false"])
        ctl.tb_call_log_clear()
        messages(self, lambda: t.Image.from_file(pathlib.Path("a.png")), 2)
        with open(__file__, "r") as text_file:
            texts = messages(self, lambda: t.Image.from_stream(text_file), 3)
        self.assertTrue(texts[0].startswith("can't build Stream from '"), texts)
        messages(self, lambda: t.Image.from_file("a.png", 1), 2)
        self.assertEqual(methods(IMAGE), [])
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            t.Image()

    def test_pixel_format_queries_and_results(self):
        ctl.tb_script_result(IMAGE, "IsAlphaPixelFormat", "1")
        ctl.tb_script_result(IMAGE, "GetPixelFormatSize", "32")
        self.assertIs(t.Image.is_alpha_pixel_format(2498570), True)
        self.assertIs(t.Image.is_canonical_pixel_format(1), False)
        self.assertEqual(t.Image.get_pixel_format_size(2498570), 32)
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        self.assertIs(type(image.pixel_format), int)
        self.assertIsInstance(image.size, t.Size)
        self.assertIsInstance(image.physical_dimension, t.SizeF)
        for name in ("width", "size", "pixel_format", "flags"):
            with self.subTest(name), self.assertRaises(AttributeError):
                setattr(image, name, 1)
        page_unit = []
        self.assertIsInstance(image.get_bounds(page_unit), t.RectangleF)
        self.assertEqual(page_unit, [0])
        self.assertIs(type(page_unit[0]), int)

    def test_tag_round_trips(self):
        image = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        pen = t.Pens.red
        aware = datetime.datetime(2024, 2, 29, 23, 59, 58, 123456,
                                  datetime.timezone(datetime.timedelta(hours=-5)))
        rows = [
            (None, None), (True, True), (False, False), (0, 0),
            (-2 ** 63, -2 ** 63), (2 ** 64 - 1, 2 ** 64 - 1), (2 ** 31, 2 ** 31),
            (1.5, 1.5), (float("inf"), float("inf")), ("", ""),
            ("a\U0001F600\u00e9", "a\U0001F600\u00e9"),
            (decimal.Decimal("-1.250"), decimal.Decimal("-1.250")),
            (decimal.Decimal("12.5").as_tuple(), decimal.Decimal("12.5")),
            (uuid.UUID("12345678-1234-5678-1234-567812345678"),
             uuid.UUID("12345678-1234-5678-1234-567812345678")),
            (datetime.datetime(2001, 2, 3, 4, 5, 6, 7), datetime.datetime(2001, 2, 3, 4, 5, 6, 7)),
            (aware, aware),
            (datetime.date(1999, 12, 31), datetime.datetime(1999, 12, 31)),
            (datetime.time(13, 14, 15), datetime.datetime(1, 1, 1, 13, 14, 15)),
            (datetime.timedelta(days=-2, microseconds=5),
             datetime.timedelta(days=-2, microseconds=5)),
            (b"\x00\x01\xff" * 5, bytearray(b"\x00\x01\xff" * 5)),
            (bytearray(b""), bytearray(b"")), (memoryview(b"ab"), bytearray(b"ab")),
        ]
        for value, expected in rows:
            with self.subTest(value=value):
                image.tag = value
                got = image.tag
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
                if isinstance(expected, datetime.datetime):
                    self.assertEqual(got.utcoffset(), expected.utcoffset())
        image.tag = pen
        got = image.tag
        self.assertIs(type(got), t.Pen)
        self.assertEqual(got, pen)
        for value in ([1, "a"], (2.5, None)):
            with self.subTest(value=value):
                image.tag = value
                self.assertEqual(list(image.tag), list(value))
        image.tag = "kept"
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
            image.tag = object()
        with self.assertRaises(TypeError):
            del image.tag
        self.assertEqual(methods(IMAGE), [])
        # Values the managed side fails to read leave the kept one.
        for value, error in (([1, object()], TypeError), (decimal.Decimal("1e40"), OverflowError)):
            with self.subTest(value=value), korvex_testbed.raises_callback_error(self, error):
                image.tag = value
        self.assertEqual(image.tag, "kept")
        self.assertEqual(methods(IMAGE), ["set_Tag", "set_Tag", "get_Tag"])


class StringFormatTest(LeakFree):
    def test_dispatch_and_fields(self):
        rows = [((), "ctor_000_StringFormat"),
                ((t.StringFormatFlags.NO_WRAP,), "ctor_001_StringFormat"),
                ((t.StringFormatFlags.NO_WRAP, 0), "ctor_002_StringFormat"),
                ((None,), "ctor_003_StringFormat"), ((2.9,), "ctor_001_StringFormat")]
        for args, entry in rows:
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                t.StringFormat(*args)
                self.assertEqual(methods(STRFMT), [entry])
        messages(self, lambda: t.StringFormat("x"), 4)
        fmt = t.StringFormat()
        fmt.alignment = t.StringAlignment.FAR
        self.assertIs(type(fmt.alignment), int)
        self.assertEqual(fmt.alignment, 2)
        with self.assertRaises(AttributeError):
            fmt.digit_substitution_method = 1
        self.assertIsNot(t.StringFormat.generic_default, t.StringFormat.generic_default)


class FreshInterpreterTest(unittest.TestCase):
    # (binding class, removed entry point, uses that must fail with it)
    OWN = [
        (IMAGE, "get_PropertyItems", ["t.Image.from_file(object())", "t.Image.from_stream(1, 2)",
                                      "t.Image.is_alpha_pixel_format('x')",
                                      "t.Image.get_pixel_format_size()", "t.Image()",
                                      "t.ImageAnimator.can_animate(t.Pens.red)"]),
        (ICON, "get_Width", ["t.Icon('a')", "t.Icon.extract_associated_icon(1)",
                             "t.SystemIcons.error"]),
        (REGION, "call_014_IsVisible", ["t.Region()", "t.Region._type_of()"]),
        (FONT, "get_SizeInPoints", ["t.Font('n', 10)", "t.Font.from_log_font(object())",
                                    "t.SystemFonts.caption_font"]),
        (FAMILY, "getsa_GenericMonospace", ["t.FontFamily.generic_serif",
                                            "t.FontFamily._cast_to(None)"]),
        (TOOLBOX, "getsa_Default", ["t.ToolboxBitmapAttribute('x')",
                                    "t.ToolboxBitmapAttribute.DEFAULT",
                                    "t.ToolboxBitmapAttribute.get_image_from_resource()"]),
        (ANIMATOR, "call_000_CanAnimate", ["t.ImageAnimator.update_frames(1, 2, 3)",
                                           "t.ImageAnimator.can_animate()", "t.ImageAnimator()"]),
        (STRFMT, "get_Trimming", ["t.StringFormat()", "t.StringFormat.generic_default"]),
        (NS + "WrpCs_FontUnit_05F4415C", "btp_CastAs", ["t.FontConverter.FontUnitConverter()"]),
    ]

    def test_a_removed_own_entry_point(self):
        for binding_class, method, lines in self.OWN:
            with self.subTest(binding_class):
                results = run_fresh("%s::%s" % (binding_class, method), lines)
                failure = [["TypeError", binding_text(binding_class, method)]]
                self.assertEqual(results, [failure] * len(lines))

    def test_a_removed_disposable_placeholder(self):
        chained = "one or more refereced type is not initialized"
        failing = ["t.Image.from_file('a')", "t.Icon('a')", "t.Region._type_of()",
                   "t.Font('n', 10)", "t.FontFamily.generic_serif", "t.StringFormat()",
                   "t.FontConverter.FontNameConverter()"]
        working = ["t.ImageAnimator.update_frames()", "t.ToolboxBitmapAttribute('x')",
                   "t.ToolboxBitmapAttribute.DEFAULT", "t.IconConverter()", "t.ImageConverter()",
                   "t.ImageFormatConverter()", "t.FontConverter()",
                   "t.FontConverter.FontUnitConverter()"]
        results = run_fresh("Korvex.Marlux.Interop.SiApiDisposable::btp_CastAs",
                            failing + working)
        for line, result in zip(failing, results):
            with self.subTest(line):
                self.assertEqual(result[0], ["TypeError", chained])
                self.assertIn("btp_CastAs", result[1][1])
        self.assertEqual(results[len(failing):], [None] * len(working))


class BenchRowsSmokeTest(unittest.TestCase):
    def test_the_rows_run(self):
        bench_rows_run(self, "root_classes.py", 2)


if __name__ == "__main__":
    unittest.main()
