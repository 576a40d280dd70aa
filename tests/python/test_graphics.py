"""The drawing surface and the classes around it: Bitmap, the two bitmap
suffix attributes, BufferedGraphics and BufferedGraphicsContext, the
CharacterRange and IDeviceContext bindings and Graphics. Their binding
lists, the dispatch of their overload sets as the call log sees it, the
by-reference and byte-array members, the properties, and their failures in
fresh interpreters."""

import ctypes
import decimal
import io
import sys
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, bound, calls, handle_text

from drawing_binding_failures import run as run_fresh, text as binding_text
from drawing_fixture import (HELPERS, IMAGE, NS, bench_rows_run, capsule, cr_handle as handle_of,
                             messages)

D = decimal.Decimal
BITMAP = NS + "WrpCs_Bitmap_DB30973A"
SAME = NS + "WrpCs_BitmapSu_ABE1A1FB"
SATELLITE = NS + "WrpCs_BitmapSu_A26CE332"
BUFFERED = NS + "WrpCs_Buffered_04F62F70"
CONTEXT = NS + "WrpCs_Buffered_DB2A678C"
CHARRANGE = NS + "WrpCs_Characte_C678D6A4"
IDC = NS + "WrpCs_IDeviceC_0EF5A1E0"
GRAPHICS = NS + "WrpCs_Graphics_8D427901"

# Graphics's binding order as its class frame states it: each method with
# the count of its overloads, then the property accessors, then the helpers.
GRAPHICS_METHODS = [
    ("Flush", 2), ("SetClip", 9), ("IntersectClip", 3), ("ExcludeClip", 2),
    ("TranslateClip", 2), ("IsVisible", 8), ("MultiplyTransform", 2),
    ("TranslateTransform", 2), ("ScaleTransform", 2), ("RotateTransform", 2), ("DrawArc", 4),
    ("DrawBezier", 3), ("DrawRectangle", 3), ("DrawRectangles", 2), ("DrawEllipse", 4),
    ("DrawPie", 4), ("DrawPolygon", 2), ("DrawCurve", 7), ("DrawClosedCurve", 4),
    ("FillRectangle", 4), ("FillRectangles", 2), ("FillPolygon", 4), ("FillEllipse", 4),
    ("FillPie", 3), ("FillClosedCurve", 6), ("DrawString", 6), ("MeasureString", 7),
    ("DrawImage", 22), ("DrawImageUnscaled", 4), ("DrawLine", 4), ("DrawLines", 2),
    ("CopyFromScreen", 4), ("TransformPoints", 2), ("BeginContainer", 3), ("DrawBeziers", 2),
    ("DrawIcon", 2), ("ReleaseHdc", 1), ("ResetClip", 1), ("ResetTransform", 1), ("DrawPath", 1),
    ("Clear", 1), ("MeasureCharacterRanges", 1), ("DrawImageUnscaledAndClipped", 1),
    ("AddMetafileComment", 1), ("DrawIconUnstretched", 1), ("EndContainer", 1), ("FillPath", 1),
    ("FillRegion", 1), ("FromImage", 1), ("GetNearestColor", 1), ("Restore", 1), ("Save", 1),
    ("GetContextInfo", 1)]
GRAPHICS_ACCESSORS = [
    "get_Clip", "set_Clip", "get_ClipBounds", "get_CompositingMode", "set_CompositingMode",
    "get_CompositingQuality", "set_CompositingQuality", "get_DpiX", "get_DpiY",
    "get_InterpolationMode", "set_InterpolationMode", "get_IsClipEmpty",
    "get_IsVisibleClipEmpty", "get_PageScale", "set_PageScale", "get_PageUnit", "set_PageUnit",
    "get_PixelOffsetMode", "set_PixelOffsetMode", "get_RenderingOrigin", "set_RenderingOrigin",
    "get_SmoothingMode", "set_SmoothingMode", "get_TextContrast", "set_TextContrast",
    "get_TextRenderingHint", "set_TextRenderingHint", "get_Transform", "set_Transform",
    "get_VisibleClipBounds"]
GRAPHICS_METHOD_ENTRIES = ["call_%03d_%s" % (n, name) for name, count in GRAPHICS_METHODS
                           for n in range(count)]

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def entries(binding_class):
    """The entry points called, type helpers left out."""
    return [m for m, _ in calls(binding_class) if not m.startswith("btp_")]


class Rows(LeakFree):
    def run_rows(self, binding_class, rows, prefix=""):
        """Each row (call, entry point, decoded arguments or None) calls
        exactly that entry point; `prefix` starts the decoded text."""
        for index, (call, entry, args) in enumerate(rows):
            with self.subTest(index=index, entry=entry):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual(entries(binding_class), [entry])
                if args is not None:
                    self.assertEqual([a for m, a in calls(binding_class) if m == entry][0],
                                     prefix + args)


class BindingOrderTest(LeakFree):
    EXPECTED = [
        (BITMAP, lambda: t.Bitmap,
         ["ctor_%03d_Bitmap" % n for n in range(11)] + [
             "call_000_Clone", "call_001_Clone", "call_000_MakeTransparent",
             "call_001_MakeTransparent", "call_000_LockBits", "call_001_LockBits",
             "call_000_UnlockBits", "call_000_GetPixel", "call_000_SetPixel",
             "call_000_SetResolution"] + HELPERS, 26),
        (SAME, lambda: t.BitmapSuffixInSameAssemblyAttribute,
         ["ctor_000_BitmapSuffixInSameAssemblyAttribute"] + HELPERS, 6),
        (SATELLITE, lambda: t.BitmapSuffixInSatelliteAssemblyAttribute,
         ["ctor_000_BitmapSuffixInSatelliteAssemblyAttribute"] + HELPERS, 6),
        (BUFFERED, lambda: t.BufferedGraphics,
         ["call_000_Render", "call_001_Render", "get_Graphics"] + HELPERS, 8),
        (CONTEXT, lambda: t.BufferedGraphicsContext,
         ["ctor_000_BufferedGraphicsContext", "call_000_Allocate", "call_000_Invalidate",
          "get_MaximumBuffer", "set_MaximumBuffer"] + HELPERS, 10),
        (CHARRANGE, lambda: t.CharacterRange,
         ["ctor_000_CharacterRange", "ctor_001_CharacterRange", "get_First", "set_First",
          "get_Length", "set_Length"] + HELPERS, 11),
        (IDC, lambda: t.IDeviceContext,
         ["call_000_ReleaseHdc", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"], 5),
        (GRAPHICS, lambda: t.Graphics, GRAPHICS_METHOD_ENTRIES + GRAPHICS_ACCESSORS + HELPERS,
         200),
    ]

    def test_each_class_binds_its_entry_points_in_order(self):
        for binding_class, get_type, expected, total in self.EXPECTED:
            with self.subTest(binding_class):
                get_type()._is_assignable(None)
                self.assertEqual(bound(binding_class), expected)
                self.assertEqual(len(expected), total)

    def test_the_graphics_frame_counts(self):
        self.assertEqual((len(GRAPHICS_METHOD_ENTRIES), len(GRAPHICS_ACCESSORS), len(HELPERS)),
                         (165, 30, 5))

    def test_the_graphics_method_table_follows_the_binding_order(self):
        def py_name(name):
            return "".join("_" + c.lower() if c.isupper() else c for c in name).lstrip("_")

        names = [k for k, v in vars(t.Graphics).items() if k in ("__enter__", "__exit__") or
                 not k.startswith("__") and (callable(v) or isinstance(v, staticmethod))]
        own = [n for n in names if not n.startswith("_") and n != "get_type"]
        expected = [py_name(name) for name, _ in GRAPHICS_METHODS]
        self.assertEqual(own, expected)
        self.assertEqual(names[:2], ["__enter__", "__exit__"])
        self.assertEqual(names[-7:], ["get_type", "_type_of", "_cast_to", "_cast_from",
                                      "_reinterpret_obj", "_cast_as", "_is_assignable"])


class BitmapTest(Rows):
    def setUp(self):
        super().setUp()
        self.image = t.Bitmap(2, 2)
        self.type_obj = t.Pen._type_of()
        self.picture = korvex_testbed.picture(2, 2)

    def tearDown(self):
        self.image = self.type_obj = None
        super().tearDown()

    def test_constructor_forms(self):
        img, me = self.image, handle_text(self.image)
        handle = self.type_obj.handle
        type_text = "%s#%d" % (ctl.tb_handle_type_name(handle), ctl.tb_handle_object_id(handle))
        stream = lambda: io.BytesIO(self.picture)  # noqa: E731
        png = korvex_testbed.picture_file("a.png")
        with io.BufferedReader(io.BytesIO(self.picture)) as binary:
            rows = [
                (lambda: t.Bitmap(png), "ctor_000_Bitmap", '"%s"' % png),
                (lambda: self.assertRaises(RuntimeError, t.Bitmap, None), "ctor_000_Bitmap",
                 "null"),
                (lambda: t.Bitmap(png, True), "ctor_001_Bitmap", '"%s", true' % png),
                (lambda: t.Bitmap(binary), "ctor_002_Bitmap", "variant(2)"),
                (lambda: t.Bitmap(stream()), "ctor_002_Bitmap", "variant(2)"),
                (lambda: t.Bitmap(640, 480), "ctor_003_Bitmap", "640, 480"),
                (lambda: t.Bitmap(640.9, 480), "ctor_003_Bitmap", "640, 480"),
                (lambda: t.Bitmap(D("7.5"), 3), "ctor_003_Bitmap", "7, 3"),
                (lambda: t.Bitmap(width=4, height=5), "ctor_003_Bitmap", "4, 5"),
                (lambda: t.Bitmap(10, 10, None), "ctor_004_Bitmap", "10, 10, null"),
                (lambda: t.Bitmap(10, 10, 5), "ctor_005_Bitmap", "10, 10, 5"),
                (lambda: t.Bitmap(img), "ctor_006_Bitmap", me),
                (lambda: t.Bitmap(original=None), "ctor_006_Bitmap", "null"),
                (lambda: t.Bitmap(img, t.Size(2, 3)), "ctor_007_Bitmap", None),
                (lambda: t.Bitmap(img, 2, 3), "ctor_008_Bitmap", me + ", 2, 3"),
                (lambda: t.Bitmap(stream(), False), "ctor_009_Bitmap", None),
                (lambda: t.Bitmap(self.type_obj, "res"), "ctor_010_Bitmap",
                 type_text + ', "res"'),
            ]
            self.run_rows(BITMAP, rows)

    def test_sizes_read_back_through_image(self):
        for args, size in (((640, 480), (640, 480)), ((640.9, 480), (640, 480)),
                           ((D("7.5"), 2), (7, 2))):
            with self.subTest(args=args):
                bitmap = t.Bitmap(*args)
                self.assertEqual((bitmap.width, bitmap.height), size)
                self.assertIs(type(bitmap.size), t.Size)
                self.assertEqual([m for m, _ in calls(IMAGE)][-3:],
                                 ["get_Width", "get_Height", "get_Size"])

    def test_no_form_fits(self):
        ctl.tb_call_log_clear()
        self.assertEqual(len(messages(self, lambda: t.Bitmap(), 11)), 11)
        texts = messages(self, lambda: t.Bitmap("a.png", 1), 11)
        self.assertEqual(texts[1], "can't build bool from 'int'")
        texts = messages(self, lambda: t.Bitmap(1j), 11)
        self.assertEqual(texts[0], "can't build String from 'complex'")
        texts = messages(self, lambda: t.Bitmap(10, 10, "g"), 11)
        self.assertEqual(texts[4], "can't build Graphics value from 'str'")
        self.assertEqual(entries(BITMAP), [])

    def test_pixels_transparency_and_resolution(self):
        bitmap = self.image
        rows = [
            (lambda: self.assertIs(type(bitmap.get_pixel(0, 1.5)), t.Color),
             "call_000_GetPixel", "0, 1, ptr"),
            (lambda: bitmap.set_pixel(1, 1, t.Color.red), "call_000_SetPixel", None),
            (lambda: self.assertIsNone(bitmap.make_transparent()), "call_000_MakeTransparent",
             None),
            (lambda: self.assertIsNone(bitmap.make_transparent(t.Color.red)),
             "call_001_MakeTransparent", None),
            (lambda: bitmap.set_resolution(96, 72.5), "call_000_SetResolution", "96, 72.5"),
        ]
        self.run_rows(BITMAP, rows, handle_text(bitmap) + ", ")
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, r"^argument should be Color, not 'int'$"):
            bitmap.set_pixel(0, 0, 5)
        texts = messages(self, lambda: bitmap.make_transparent(1), 2)
        self.assertEqual(texts[1], "argument should be Color, not 'int'")
        with self.assertRaisesRegex(TypeError, r"^can't build 'Single' from 'str'$"):
            bitmap.set_resolution("96", 72)
        self.assertEqual(entries(BITMAP), [])

    def test_comparison(self):
        bitmap = self.image
        self.assertEqual(bitmap, bitmap)
        other = t.Image.from_file(korvex_testbed.picture_file("a.png"))
        self.assertIs(bitmap.__eq__(other), NotImplemented)
        self.assertIs(bitmap._cast_from(bitmap).status, 0)


class SuffixAttributeTest(LeakFree):
    TYPES = [(lambda: t.BitmapSuffixInSameAssemblyAttribute, SAME),
             (lambda: t.BitmapSuffixInSatelliteAssemblyAttribute, SATELLITE)]

    def test_constructor_takes_no_argument(self):
        for get_type, binding_class in self.TYPES:
            cls = get_type()
            with self.subTest(cls.__name__):
                ctl.tb_call_log_clear()
                self.assertIs(type(cls()), cls)
                for args, kwds in (((1,), {}), ((), {"x": 1})):
                    with self.assertRaises(TypeError) as caught:
                        cls(*args, **kwds)
                    self.assertIsInstance(caught.exception.args[0], str)
                self.assertEqual(entries(binding_class), ["ctor_000_" + cls.__name__])
                self.assertNotIn("__enter__", vars(cls))

    def test_the_two_types_never_compare(self):
        same = t.BitmapSuffixInSameAssemblyAttribute()
        satellite = t.BitmapSuffixInSatelliteAssemblyAttribute()
        self.assertIs(same.__eq__(satellite), NotImplemented)
        self.assertIs(satellite.__eq__(same), NotImplemented)
        self.assertNotEqual(same, satellite)
        self.assertEqual(same, same)

    def test_the_converter_asks_the_managed_side_for_the_other(self):
        to_clr, _ = capsule("BitmapSuffixInSameAssemblyAttribute",
                            ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p)
        satellite = t.BitmapSuffixInSatelliteAssemblyAttribute()
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^can't build BitmapSuffixInSameAssemblyAttribute "
                                               "value from 'korvex.tessaline."
                                               "BitmapSuffixInSatelliteAssemblyAttribute'$"):
            to_clr(satellite, ctypes.byref(ctypes.c_void_p()))
        self.assertEqual([m for m, _ in calls(SAME)], ["btp_IsAssignable"])


class BufferedGraphicsTest(Rows):
    def setUp(self):
        super().setUp()
        self.g = t.Graphics.from_image(t.Bitmap(4, 4))
        self.context = t.BufferedGraphicsContext()
        self.buffer = self.context.allocate(self.g, t.Rectangle(0, 0, 10, 10))

    def tearDown(self):
        self.g = self.context = self.buffer = None
        super().tearDown()

    def test_render(self):
        buf, g = self.buffer, self.g
        me, target = handle_text(buf), handle_text(g)
        rows = [(lambda: buf.render(), "call_000_Render", me),
                (lambda: buf.render(g), "call_001_Render", me + ", " + target),
                (lambda: buf.render(None), "call_001_Render", me + ", null"),
                (lambda: buf.render(target=g), "call_001_Render", me + ", " + target)]
        self.run_rows(BUFFERED, rows)
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: buf.render(5), 2)
        self.assertEqual(texts[1], "can't build Graphics value from 'int'")
        self.assertEqual(entries(BUFFERED), [])
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            t.BufferedGraphics()

    def test_allocate_and_invalidate(self):
        context = self.context
        self.assertIs(type(self.buffer), t.BufferedGraphics)
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, r"^argument should be Rectangle, not "
                                               r"'korvex.tessaline.RectangleF'$"):
            context.allocate(self.g, t.RectangleF(0, 0, 1, 1))
        with self.assertRaises(TypeError):
            context.invalidate(1)
        self.assertEqual(entries(CONTEXT), [])
        self.assertIsNone(context.invalidate())
        self.assertEqual(entries(CONTEXT), ["call_000_Invalidate"])
        with self.assertRaises(TypeError) as caught:
            t.BufferedGraphicsContext(1)
        self.assertIsInstance(caught.exception.args[0], str)
        self.assertIs(type(t.BufferedGraphicsManager.current), t.BufferedGraphicsContext)
        with context.allocate(None, t.Rectangle(0, 0, 1, 1)) as entered:
            self.assertIs(type(entered), t.BufferedGraphics)
        handle = ctypes.c_void_p(handle_of(entered))
        self.assertTrue(ctl.tb_handle_is_disposed(handle))

    def test_graphics_reads_a_new_wrapper_each_time(self):
        # A buffer always has its Graphics, the one it keeps; None only when
        # the managed side answers a null.
        kept = self.buffer.graphics
        self.assertIs(type(kept), t.Graphics)
        self.assertEqual(kept, self.buffer.graphics)
        ctl.tb_script_result(BUFFERED, "get_Graphics", "null")
        self.assertIsNone(self.buffer.graphics)
        ctl.tb_script_clear(None)
        ctl.tb_prop_set_object(ctypes.c_void_p(handle_of(self.buffer)), "Graphics",
                               ctypes.c_void_p(handle_of(self.g)))
        first, second = self.buffer.graphics, self.buffer.graphics
        self.assertIs(type(first), t.Graphics)
        self.assertIsNot(first, second)
        self.assertNotEqual(handle_of(first), handle_of(second))
        self.assertEqual(first, self.g)
        with self.assertRaises(AttributeError):
            self.buffer.graphics = self.g

    def test_maximum_buffer(self):
        context = self.context
        self.assertEqual(context.maximum_buffer, t.Size(0, 0))
        context.maximum_buffer = t.Size(100, 50)
        self.assertEqual(context.maximum_buffer, t.Size(100, 50))
        self.assertIsNot(context.maximum_buffer, context.maximum_buffer)
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, r"^argument should be Size, not 'tuple'$"):
            context.maximum_buffer = (100, 100)
        with self.assertRaises(TypeError):
            del context.maximum_buffer
        self.assertEqual(entries(CONTEXT), [])
        self.assertEqual(context.maximum_buffer, t.Size(100, 50))


class GraphicsTest(Rows):
    def setUp(self):
        super().setUp()
        self.image = t.Bitmap(8, 8)
        self.g = t.Graphics.from_image(self.image)
        self.pen, self.brush = t.Pen(t.Color.red), t.SolidBrush(t.Color.blue)
        self.font, self.fmt = t.Font("n", 10), t.StringFormat()
        self.me = handle_text(self.g) + ", "

    def tearDown(self):
        self.image = self.g = self.pen = self.brush = self.font = self.fmt = None
        super().tearDown()

    def test_obtained_only_from_an_image(self):
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            t.Graphics()
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System\.ArgumentNullException\): "
                                                  r"Value cannot be null\. \(Parameter 'image'\)$"):
            t.Graphics.from_image(None)
        self.assertEqual(calls(GRAPHICS), [("call_000_FromImage", "null")])
        ctl.tb_script_result(GRAPHICS, "FromImage", "null")
        self.assertIsNone(t.Graphics.from_image(self.image))
        with self.assertRaisesRegex(TypeError, "^can't build Image value from 'int'$"):
            t.Graphics.from_image(1)
        self.assertEqual(self.g, self.g)
        self.assertIs(self.g.__eq__(1), NotImplemented)
        with self.g as entered:
            self.assertIs(entered, self.g)

    def test_frame_members(self):
        g, pen, brush = self.g, self.pen, self.brush
        region, matrix, path = t.Region(), t.drawing2d.Matrix(), t.drawing2d.GraphicsPath()
        rect, rectf = t.Rectangle(1, 2, 3, 4), t.RectangleF(1, 2, 3, 4)
        rows = [
            (lambda: g.flush(), "call_000_Flush", None),
            (lambda: g.flush(1), "call_001_Flush", "1"),
            (lambda: g.set_clip(None), "call_000_SetClip", "null"),
            (lambda: g.set_clip(g, 1), "call_001_SetClip", None),
            (lambda: g.set_clip(rect), "call_002_SetClip", "rectangle(1, 2, 3, 4)"),
            (lambda: g.set_clip(rectf, combine_mode=4), "call_005_SetClip",
             "rectanglef(1, 2, 3, 4), 4"),
            (lambda: g.set_clip(path), "call_006_SetClip", None),
            (lambda: g.set_clip(region, 0), "call_008_SetClip", None),
            (lambda: g.intersect_clip(rectf), "call_001_IntersectClip", "rectanglef(1, 2, 3, 4)"),
            (lambda: g.intersect_clip(region), "call_002_IntersectClip", None),
            (lambda: g.exclude_clip(rect), "call_000_ExcludeClip", "rectangle(1, 2, 3, 4)"),
            (lambda: g.translate_clip(1, 2), "call_000_TranslateClip", "1, 2"),
            (lambda: g.translate_clip(D(1), D(2)), "call_001_TranslateClip", "1, 2"),
            (lambda: g.reset_clip(), "call_000_ResetClip", None),
            (lambda: g.multiply_transform(matrix), "call_000_MultiplyTransform", None),
            (lambda: g.multiply_transform(matrix, 1), "call_001_MultiplyTransform", None),
            (lambda: g.translate_transform(1, 2.5), "call_000_TranslateTransform", "1, 2.5"),
            (lambda: g.scale_transform(2, 2, order=1), "call_001_ScaleTransform", "2, 2, 1"),
            (lambda: g.rotate_transform(90), "call_000_RotateTransform", "90"),
            (lambda: g.reset_transform(), "call_000_ResetTransform", None),
            (lambda: g.copy_from_screen(t.Point(0, 5), t.Point(1, 6), t.Size(2, 3)),
             "call_000_CopyFromScreen", "point(0, 5), point(1, 6), size(2, 3)"),
            (lambda: g.copy_from_screen(0, 0, 1, 1, t.Size(2, 3)), "call_001_CopyFromScreen",
             "0, 0, 1, 1, size(2, 3)"),
            (lambda: g.copy_from_screen(0, 0, 1, 1, t.Size(2, 2), 13369376),
             "call_003_CopyFromScreen", None),
            (lambda: self.assertIs(type(g.get_nearest_color(t.Color.red)), t.Color),
             "call_000_GetNearestColor", None),
            (lambda: self.assertIsNone(g.get_context_info()), "call_000_GetContextInfo", None),
            (lambda: g.release_hdc(), "call_000_ReleaseHdc", None),
            (lambda: g.fill_region(brush, region), "call_000_FillRegion", None),
            (lambda: g.draw_path(pen, path), "call_000_DrawPath", None),
            (lambda: g.fill_path(brush, path), "call_000_FillPath", None),
        ]
        self.run_rows(GRAPHICS, rows, self.me)
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: g.set_clip(region), 9)
        self.assertEqual(texts[0], "can't build Graphics value from 'korvex.tessaline.Region'")
        with self.assertRaisesRegex(TypeError, "^can't build Brush value from "
                                               "'korvex.tessaline.Pen'$"):
            g.fill_path(pen, path)
        self.assertEqual(entries(GRAPHICS), [])

    def test_is_visible(self):
        g = self.g
        rows = [
            (lambda: g.is_visible(1, 2), "call_000_IsVisible", "1, 2"),
            (lambda: g.is_visible(1.7, 2.2), "call_000_IsVisible", "1, 2"),
            (lambda: g.is_visible(t.Point(1, 2)), "call_001_IsVisible", None),
            (lambda: g.is_visible(1e20, 0), "call_002_IsVisible", "1.0000000200408773e+20, 0"),
            (lambda: g.is_visible(t.PointF(1, 2)), "call_003_IsVisible", None),
            (lambda: g.is_visible(0.5, 0.5, 2.5, 2.5), "call_004_IsVisible", "0, 0, 2, 2"),
            (lambda: g.is_visible(t.Rectangle(0, 0, 1, 1)), "call_005_IsVisible", None),
            (lambda: g.is_visible(1e20, 0, 1, 1), "call_006_IsVisible", None),
            (lambda: g.is_visible(rect=t.RectangleF(0, 0, 1, 1)), "call_007_IsVisible", None),
        ]
        self.run_rows(GRAPHICS, rows, self.me)
        ctl.tb_script_result(GRAPHICS, "IsVisible", "1")
        self.assertIs(g.is_visible(0, 0), True)
        texts = messages(self, lambda: g.is_visible(True, 1), 8)
        self.assertEqual(texts[0], "can't build 'Int32' from 'bool'")

    def test_drawing_dispatch(self):
        g, pen, brush, font, fmt = self.g, self.pen, self.brush, self.font, self.fmt
        pts, ptfs = [t.Point(0, 0), t.Point(5, 5)], [t.PointF(0, 0), t.PointF(5, 0)]
        icon = t.Icon(korvex_testbed.picture_file("a.ico"))
        pen_text = handle_text(pen) + ", "
        rows = [
            (lambda: g.draw_line(pen, 0, 0, 10, 10), "call_001_DrawLine",
             pen_text + "0, 0, 10, 10"),
            (lambda: g.draw_line(pen, 0.9, 0.9, 10.9, 10.9), "call_001_DrawLine",
             pen_text + "0, 0, 10, 10"),
            (lambda: g.draw_line(pen, t.PointF(0, 0), t.PointF(1, 1)), "call_000_DrawLine", None),
            (lambda: g.draw_line(pen, t.Point(0, 0), t.Point(1, 1)), "call_002_DrawLine", None),
            (lambda: g.draw_line(pen, 1e20, 0, 1, 1), "call_003_DrawLine", None),
            (lambda: g.draw_arc(pen, 0, 0, 1, 1, 0, 90), "call_000_DrawArc", None),
            (lambda: g.draw_arc(pen, D(0), D(0), D(1), D(1), D(0), D(90)), "call_002_DrawArc",
             None),
            (lambda: g.draw_arc(pen, t.Rectangle(0, 0, 1, 1), 0, 90), "call_003_DrawArc", None),
            (lambda: g.draw_bezier(pen, *[t.Point(0, 0)] * 4), "call_002_DrawBezier", None),
            (lambda: g.draw_rectangle(pen, t.Rectangle(1, 2, 3, 4)), "call_000_DrawRectangle",
             None),
            (lambda: g.draw_rectangle(pen, 1, 2, 3, 4), "call_001_DrawRectangle",
             pen_text + "1, 2, 3, 4"),
            (lambda: g.draw_ellipse(pen, 1, 2, 3, 4), "call_001_DrawEllipse", None),
            (lambda: g.draw_pie(pen, D(1), D(2), D(3), D(4), D(0), D(90)), "call_003_DrawPie",
             None),
            (lambda: g.fill_rectangle(brush, t.Rectangle(1, 2, 3, 4)), "call_002_FillRectangle",
             None),
            (lambda: g.fill_ellipse(brush, t.RectangleF(1, 2, 3, 4)), "call_000_FillEllipse",
             None),
            (lambda: g.fill_pie(brush, t.Rectangle(1, 2, 3, 4), 0, 90), "call_000_FillPie", None),
            (lambda: g.fill_polygon(brush, ptfs), "call_000_FillPolygon", None),
            (lambda: g.fill_polygon(brush, ptfs, 1), "call_001_FillPolygon", None),
            (lambda: g.draw_polygon(pen, tuple(ptfs)), "call_000_DrawPolygon", None),
            (lambda: g.draw_beziers(pen, pts), "call_000_DrawBeziers", None),
            (lambda: g.draw_curve(pen, ptfs, 0.5), "call_001_DrawCurve", None),
            (lambda: g.draw_curve(pen, ptfs, 1, 2), "call_002_DrawCurve", None),
            (lambda: g.draw_closed_curve(pen, ptfs, 0.5, 0), "call_001_DrawClosedCurve", None),
            (lambda: g.fill_closed_curve(brush, ptfs, 0, 0.5), "call_002_FillClosedCurve", None),
            (lambda: g.draw_rectangles(pen, [t.RectangleF(0, 0, 1, 1)]),
             "call_000_DrawRectangles", None),
            (lambda: g.fill_rectangles(brush, [t.RectangleF(0, 0, 1, 1)]), "call_000_FillRectangles",
             None),
            (lambda: g.draw_string("abc", font, brush, 1, 2), "call_000_DrawString", None),
            (lambda: g.draw_string(None, font, brush, 1, 2), "call_000_DrawString",
             "null, %s, %s, 1, 2" % (handle_text(font), handle_text(brush))),
            (lambda: g.draw_string("abc", font, brush, t.PointF(1, 2), fmt),
             "call_003_DrawString", None),
            (lambda: g.draw_string("abc", font, brush, t.RectangleF(0, 0, 50, 20), fmt),
             "call_005_DrawString", None),
            (lambda: g.draw_image_unscaled(self.image, 1, 2), "call_001_DrawImageUnscaled",
             None),
            (lambda: g.draw_image_unscaled_and_clipped(self.image, t.Rectangle(0, 0, 1, 1)),
             "call_000_DrawImageUnscaledAndClipped", None),
            (lambda: g.draw_icon(icon, 1, 2), "call_001_DrawIcon", None),
            (lambda: g.draw_icon_unstretched(icon, t.Rectangle(0, 0, 1, 1)),
             "call_000_DrawIconUnstretched", None),
            (lambda: g.clear(t.Color.red), "call_000_Clear", None),
        ]
        self.run_rows(GRAPHICS, rows, self.me)
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: g.draw_rectangle(pen, t.RectangleF(0, 0, 1, 1)), 3)
        self.assertEqual(texts[0],
                         "argument should be Rectangle, not 'korvex.tessaline.RectangleF'")
        with self.assertRaisesRegex(TypeError, r"^argument should be Color, not 'NoneType'$"):
            g.clear(None)
        self.assertEqual(entries(GRAPHICS), [])
        # A list takes the first array form; its elements are read during the
        # call with that form's element conversion.
        with korvex_testbed.raises_callback_error(
                self, TypeError, "argument should be PointF, not 'korvex.tessaline.Point'"):
            g.draw_lines(pen, pts)
        self.assertEqual(entries(GRAPHICS), ["call_000_DrawLines"])

    def test_points_containers_and_states(self):
        g = self.g
        points = [t.PointF(1, 2)]
        ctl.tb_call_log_clear()
        self.assertIsNone(g.transform_points(0, 1, points))
        self.assertEqual(len(points), 1)
        self.assertEqual((points[0].x, points[0].y), (1, 2))
        container = g.begin_container()
        self.assertIs(type(container), t.drawing2d.GraphicsContainer)
        self.assertIs(type(g.begin_container(t.RectangleF(0, 0, 1, 1), t.RectangleF(0, 0, 2, 2),
                                             2)), t.drawing2d.GraphicsContainer)
        self.assertIsNone(g.end_container(container))
        state = g.save()
        self.assertIs(type(state), t.drawing2d.GraphicsState)
        self.assertIsNone(g.restore(state))
        ranges = g.measure_character_ranges("abc", self.font, t.RectangleF(0, 0, 1, 1), self.fmt)
        self.assertEqual((type(ranges).__name__, len(ranges)), ("_ArrayWrapper_90ED2467", 0))
        del ranges
        self.assertEqual(entries(GRAPHICS), [
            "call_000_TransformPoints", "call_000_BeginContainer", "call_002_BeginContainer",
            "call_000_EndContainer", "call_000_Save", "call_000_Restore",
            "call_000_MeasureCharacterRanges"])
        with self.assertRaisesRegex(TypeError, "^can't build GraphicsState value from "):
            g.restore(container)


class ImagingMembersTest(Rows):
    """The members that take imaging types: draw_image's forms and the
    locked bits of a bitmap."""

    def setUp(self):
        super().setUp()
        self.image = t.Bitmap(8, 8)
        self.g = t.Graphics.from_image(self.image)
        self.attrs = t.imaging.ImageAttributes()

    def tearDown(self):
        self.image = self.g = self.attrs = None
        super().tearDown()

    def test_draw_image_routes_by_count_and_type(self):
        g, img, attrs = self.g, self.image, self.attrs
        r, rf = t.Rectangle(0, 0, 2, 2), t.RectangleF(0, 0, 2, 2)
        ptfs, pts = [t.PointF(0, 0)], [t.Point(0, 0)]
        rows = [
            (lambda: g.draw_image(img, t.PointF(1, 2)), "call_000_DrawImage", None),
            # The single-precision pair comes first and takes ints.
            (lambda: g.draw_image(img, 1, 2), "call_001_DrawImage", None),
            (lambda: g.draw_image(img, rf), "call_002_DrawImage", None),
            (lambda: g.draw_image(img, t.Point(1, 2)), "call_004_DrawImage", None),
            (lambda: g.draw_image(img, r), "call_006_DrawImage", None),
            (lambda: g.draw_image(img, ptfs), "call_008_DrawImage", None),
            (lambda: g.draw_image(img, ptfs, rf, 2), "call_014_DrawImage", None),
            (lambda: g.draw_image(img, ptfs, rf, 2, attrs), "call_015_DrawImage", None),
            (lambda: g.draw_image(img, r, 1, 2, 3, 4, 2), "call_018_DrawImage", None),
            (lambda: g.draw_image(img, r, 1, 2, 3, 4, 2, None), "call_019_DrawImage", None),
            (lambda: g.draw_image(img, r, 1, 2, 3, 4, 2, image_attr=attrs),
             "call_021_DrawImage", None),
        ]
        self.run_rows(GRAPHICS, rows)
        self.assertEqual(calls(GRAPHICS)[-1][1].split(", ")[-1], handle_text(attrs))
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: g.draw_image(img, r, 1, 2, 3, 4, 2, img), 22)
        self.assertIn("ImageAttributes", texts[19])
        self.assertEqual(entries(GRAPHICS), [])

    def test_lock_and_unlock_bits(self):
        bmp, r = self.image, t.Rectangle(0, 0, 2, 2)
        ctl.tb_call_log_clear()
        data = bmp.lock_bits(r, 1, 2)
        self.assertIs(type(data), t.imaging.BitmapData)
        again = bmp.lock_bits(r, 1, 2, data)
        self.assertIs(type(again), t.imaging.BitmapData)
        bmp.unlock_bits(data)
        self.assertEqual(entries(BITMAP), ["call_000_LockBits", "call_001_LockBits",
                                           "call_000_UnlockBits"])
        self.assertEqual(calls(BITMAP)[-1][1], "%s, %s" % (handle_text(bmp), handle_text(data)))
        ctl.tb_call_log_clear()
        messages(self, lambda: bmp.lock_bits(r, 1, 2, bmp), 2)
        with self.assertRaises(TypeError):
            bmp.unlock_bits(r)
        self.assertEqual(entries(BITMAP), [])
        data = again = None


class MeasureStringTest(Rows):
    FITTED = "call_000_MeasureString.characters_fitted"
    FILLED = "call_000_MeasureString.lines_filled"

    def setUp(self):
        super().setUp()
        self.g = t.Graphics.from_image(t.Bitmap(8, 8))
        self.font, self.fmt = t.Font("n", 10), t.StringFormat()
        self.area = t.SizeF(100, 20)

    def tearDown(self):
        self.g = self.font = self.fmt = self.area = None
        super().tearDown()

    def measure(self, fitted, filled):
        return self.g.measure_string("abc", self.font, self.area, self.fmt, fitted, filled)

    def test_the_lists_carry_both_values(self):
        # (lists passed, scripted outs, decoded in values, lists after: what
        # was scripted, else the characters and lines of "abc")
        rows = [(([], []), (None, None), ("0", "0"), ([3], [1])),
                (([None], [None, "kept"]), ("7", "2"), ("0", "0"), ([7], [2, "kept"])),
                (([5], [3.9]), ("8", None), ("5", "3"), ([8], [1]))]
        for (fitted, filled), (out1, out2), (in1, in2), after in rows:
            with self.subTest(fitted=fitted, filled=filled):
                ctl.tb_script_result(GRAPHICS, self.FITTED, out1)
                ctl.tb_script_result(GRAPHICS, self.FILLED, out2)
                ctl.tb_call_log_clear()
                self.assertIs(type(self.measure(fitted, filled)), t.SizeF)
                self.assertEqual((fitted, filled), after)
                self.assertTrue(all(type(v[0]) is int for v in (fitted, filled)))
                # The stand-in logs the in values; the outs and the result
                # record follow natively.
                args = calls(GRAPHICS)[0][1].split(", ")
                self.assertEqual(args[-3:], [in1, in2, "ptr"])

    def test_the_size_follows_the_text_the_font_and_the_width(self):
        # The stand-ins lay a character out half an em wide and a line 1.25 em
        # high; a width above 0 wraps a line after the characters that fit.
        g, area = self.g, t.SizeF(20, 100)
        small, big = t.Font("n", 10), t.Font(t.FontFamily("n"), 20.0, t.GraphicsUnit.PIXEL)
        rows = [  # (measure, width, height)
            (lambda: g.measure_string("hello", small), 25, 12.5),
            (lambda: g.measure_string("hello", big), 50, 25),
            (lambda: g.measure_string("ab\ncdef", small), 20, 25),
            (lambda: g.measure_string("", small), 0, 0),
            (lambda: g.measure_string(None, small), 0, 0),
            (lambda: g.measure_string("abcdef", small, area), 20, 25),
            (lambda: g.measure_string("abcdef", small, t.SizeF(0, 5)), 30, 12.5),
            (lambda: g.measure_string("abcdef", small, area, self.fmt), 20, 25),
            (lambda: g.measure_string("abcdef", small, t.PointF(20, 100), self.fmt), 30, 12.5),
            (lambda: g.measure_string("abcdef", small, 10), 10, 37.5),
            (lambda: g.measure_string("abcdef", small, 10, self.fmt), 10, 37.5),
            (lambda: g.measure_string("abcdef", big, 25, self.fmt), 20, 75),
        ]
        for index, (measure, width, height) in enumerate(rows):
            with self.subTest(index=index):
                size = measure()
                self.assertEqual((size.width, size.height), (width, height))
        fitted, filled = [], []
        size = g.measure_string("abcdef", small, area, self.fmt, fitted, filled)
        self.assertEqual((size.width, size.height, fitted, filled), (20, 25, [6], [2]))
        disposed = t.Font("n", 10)
        disposed.__exit__(None, None, None)
        for font, error in ((None, "System.ArgumentNullException): Value cannot be null. "
                                   "(Parameter 'font')"),
                            (disposed, "System.ObjectDisposedException")):
            with self.subTest(error=error), self.assertRaises(RuntimeError) as caught:
                g.measure_string("abc", font)
            self.assertIn(error, str(caught.exception))
        del caught

    def test_refusals_and_failures_leave_the_lists(self):
        fitted, filled = [1], [2]
        ctl.tb_call_log_clear()
        texts = messages(self, lambda: self.measure((1,), filled), 7)
        self.assertEqual(texts[0], "argument should be empty list or list contains default "
                                   "value, not 'tuple'")
        messages(self, lambda: self.measure(fitted, ["x"]), 7)
        self.assertEqual(calls(GRAPHICS), [])
        ctl.tb_throw_next(GRAPHICS, "call_000_MeasureString", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            self.measure(fitted, filled)
        self.assertEqual((fitted, filled), ([1], [2]))

    def test_the_other_forms(self):
        g, font, fmt = self.g, self.font, self.fmt
        rows = [
            (lambda: g.measure_string("abc", font, t.PointF(1, 2), fmt), "call_001_MeasureString"),
            (lambda: g.measure_string("abc", font, self.area), "call_002_MeasureString"),
            (lambda: g.measure_string("abc", font, self.area, fmt), "call_003_MeasureString"),
            (lambda: g.measure_string(None, font), "call_004_MeasureString"),
            (lambda: g.measure_string("abc", font, 100), "call_005_MeasureString"),
            (lambda: g.measure_string("abc", font, 100, fmt), "call_006_MeasureString"),
            (lambda: g.measure_string(text="abc", font=font, width=100.5, format=None),
             "call_006_MeasureString"),
        ]
        self.run_rows(GRAPHICS, [(lambda c=c: self.assertIs(type(c()), t.SizeF), e, None)
                                 for c, e in rows])
        ctl.tb_call_log_clear()
        messages(self, lambda: g.measure_string(text="abc", font=font, width=100,
                                                string_format=fmt), 7)
        self.assertEqual(calls(GRAPHICS), [])


class MetafileCommentTest(LeakFree):
    def setUp(self):
        super().setUp()
        self.g = t.Graphics.from_image(t.Bitmap(8, 8))
        self.me = handle_text(self.g)

    def tearDown(self):
        self.g = None
        super().tearDown()

    def test_byte_sources(self):
        for value, decoded in ((b"\x00\xff", "bytes(00ff)"), (bytearray(b"\x01"), "bytes(01)"),
                               (memoryview(b"ab"), "bytes(6162)"), (b"", "bytes()"),
                               (None, "null")):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                self.assertIsNone(self.g.add_metafile_comment(value))
                self.assertEqual(calls(GRAPHICS),
                                 [("call_000_AddMetafileComment", self.me + ", " + decoded)])

    def test_refusals_and_the_released_view(self):
        rows = [("ab", TypeError, r"^can't build byte\[\] from 'str'$"),
                (memoryview(b"abcd")[::2], BufferError, None)]
        for value, error, text in rows:
            with self.subTest(value=repr(value)):
                ctl.tb_call_log_clear()
                with self.assertRaises(error) as caught:
                    self.g.add_metafile_comment(value)
                if text:
                    self.assertRegex(str(caught.exception), text)
                self.assertEqual(calls(GRAPHICS), [])
        buffer = bytearray(b"\x00")
        self.g.add_metafile_comment(buffer)
        buffer.append(1)  # would raise BufferError while a view is held
        ctl.tb_throw_next(GRAPHICS, "call_000_AddMetafileComment", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            self.g.add_metafile_comment(buffer)
        buffer.extend(b"\x02\x03")
        self.assertEqual(buffer, bytearray(b"\x00\x01\x02\x03"))
        start = sys.getrefcount(buffer)
        with self.assertRaises(TypeError):
            self.g.add_metafile_comment(buffer, 1)
        self.assertEqual(sys.getrefcount(buffer), start)


class PropertiesTest(LeakFree):
    ENUMS = [("compositing_mode", 1), ("compositing_quality", 3), ("interpolation_mode", 7),
             ("page_unit", t.GraphicsUnit.PIXEL), ("pixel_offset_mode", 4),
             ("smoothing_mode", 2.9), ("text_contrast", D(12)), ("text_rendering_hint", 5)]
    WRITABLE = ["clip", "compositing_mode", "compositing_quality", "interpolation_mode",
                "page_scale", "page_unit", "pixel_offset_mode", "rendering_origin",
                "smoothing_mode", "text_contrast", "text_rendering_hint", "transform"]

    def setUp(self):
        super().setUp()
        self.g = t.Graphics.from_image(t.Bitmap(8, 8))

    def tearDown(self):
        self.g = None
        super().tearDown()

    def test_integers_read_back_plain(self):
        g = self.g
        for name, value in self.ENUMS:
            with self.subTest(name):
                setattr(g, name, value)
                got = getattr(g, name)
                self.assertIs(type(got), int)
                self.assertEqual(got, int(value))
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int32' from 'str'$"):
            g.page_unit = "2"
        self.assertEqual(g.page_unit, 2)

    def test_values_records_and_classes(self):
        g = self.g
        g.page_scale = 2
        self.assertEqual((type(g.page_scale), g.page_scale), (float, 2.0))
        g.rendering_origin = t.Point(3, 4)
        self.assertEqual(g.rendering_origin, t.Point(3, 4))
        self.assertIs(type(g.clip_bounds), t.RectangleF)
        self.assertIs(type(g.visible_clip_bounds), t.RectangleF)
        self.assertEqual((type(g.dpi_x), type(g.dpi_y)), (float, float))
        self.assertIs(g.is_clip_empty, False)
        self.assertIs(g.is_visible_clip_empty, False)
        self.assertIs(g.clip.is_infinite(None), True)
        region, matrix = t.Region(), t.drawing2d.Matrix()
        g.clip, g.transform = region, matrix
        self.assertEqual((type(g.clip), type(g.transform)), (t.Region, t.drawing2d.Matrix))
        self.assertIsNot(g.clip, g.clip)
        me = handle_text(g)
        g.clip = None
        with self.assertRaisesRegex(RuntimeError, r"ArgumentNullException\): Value cannot be null\. "
                                                  r"\(Parameter 'value'\)$"):
            g.transform = None
        self.assertEqual(calls(GRAPHICS)[:2], [("set_Clip", me + ", null"),
                                               ("set_Transform", me + ", null")])
        self.assertEqual(list(g.transform.elements), list(matrix.elements))
        with self.assertRaisesRegex(TypeError, r"^can't build Region value from 'korvex"
                                               r".tessaline.drawing2d.Matrix'$"):
            g.clip = matrix
        for name in ("clip_bounds", "dpi_x", "is_clip_empty", "visible_clip_bounds"):
            with self.subTest(name), self.assertRaises(AttributeError):
                setattr(g, name, None)

    def test_deletion_calls_nothing(self):
        g = self.g
        ctl.tb_call_log_clear()
        for name in self.WRITABLE:
            with self.subTest(name), self.assertRaises(TypeError):
                delattr(g, name)
        self.assertEqual(calls(GRAPHICS), [])


class HandleAndIdentityTest(LeakFree):
    """Handles across repeated construction and failed calls, and what counts
    as a wrapper."""

    def test_a_second_init_releases_the_first_handle(self):
        bitmap = t.Bitmap(1, 1)
        first = ctypes.c_void_p(handle_of(bitmap))
        live = ctl.tb_live_handles()
        bitmap.__init__(2, 3)
        self.assertFalse(ctl.tb_handle_is_live(first))
        self.assertEqual(ctl.tb_live_handles(), live)
        self.assertEqual((bitmap.width, bitmap.height), (2, 3))

    def test_a_handle_returned_with_an_exception_is_released(self):
        g = t.Graphics.from_image(t.Bitmap(1, 1))
        context = t.BufferedGraphicsContext()
        rows = [(GRAPHICS, "call_000_FromImage", lambda: t.Graphics.from_image(t.Bitmap(1, 1))),
                (GRAPHICS, "call_000_Save", g.save),
                (GRAPHICS, "call_000_BeginContainer", g.begin_container),
                (CONTEXT, "call_000_Allocate",
                 lambda: context.allocate(g, t.Rectangle(0, 0, 1, 1)))]
        for binding_class, entry, call in rows:
            with self.subTest(entry):
                live = ctl.tb_live_handles()
                ctl.tb_script_result(binding_class, entry + "#despite_throw", "1")
                ctl.tb_throw_next(binding_class, entry, "Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
                    call()
                self.assertEqual(ctl.tb_live_handles(), live)

    def test_only_genuine_wrappers_pass(self):
        class Forged:
            _korvex_clr_host = None

        g, forged = t.Graphics.from_image(t.Bitmap(1, 1)), Forged()
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^can't build Image value from 'Forged'$"):
            t.Graphics.from_image(forged)
        texts = messages(self, lambda: g.set_clip(forged), 9)
        self.assertEqual(texts[0], "can't build Graphics value from 'Forged'")
        self.assertIs(t.Graphics._is_assignable(forged), False)
        self.assertIs(g.__eq__(forged), NotImplemented)
        self.assertEqual(entries(GRAPHICS), [])

    def test_a_failure_status_without_an_error_is_an_error(self):
        g = t.Graphics.from_image(t.Bitmap(1, 1))
        for name, call in (("_cast_to", lambda: t.Graphics._cast_to(g)),
                           ("_cast_as", lambda: t.Graphics._cast_as(g))):
            with self.subTest(name):
                ctl.tb_fault_arm(1, 2)  # the next managed call fails without an exception
                try:
                    with self.assertRaisesRegex(RuntimeError, "^the managed cast failed"):
                        call()
                finally:
                    ctl.tb_fault_arm(0, 0)


class FreshInterpreterTest(unittest.TestCase):
    # Run first in the fresh interpreter: a BufferedGraphics whose managed
    # Graphics is set, and the live-handle count; the check is run last.
    SETUP = "\n".join([
        "import ctypes, gc, korvex_testbed",
        "ctl = korvex_testbed.control()",
        "buf = t.BufferedGraphicsContext().allocate(None, t.Rectangle(0, 0, 1, 1))",
        "here = ctypes.c_void_p.from_address(id(buf) + object.__basicsize__).value",
        "made = ctypes.c_void_p(ctl.tb_object_new('System.Drawing.Graphics', 0))",
        "ctl.tb_prop_set_object(ctypes.c_void_p(here), 'Graphics', made)",
        "ctl.tb_handle_free(made)",
        "gc.collect()",
        "live = ctl.tb_live_handles()"])
    CHECK = "gc.collect()\nassert ctl.tb_live_handles() == live, 'live handles changed'"

    def run_probe(self, removed, lines):
        results = run_fresh(removed, ["exec(%r, globals())" % self.SETUP] + lines +
                            ["exec(%r, globals())" % self.CHECK])
        self.assertEqual((results[0], results[-1]), (None, None), results)
        return results[1:-1]

    def test_a_removed_graphics_entry_point(self):
        lines = ["t.Graphics.from_image(None)", "t.Graphics.from_image(1, 2)",
                 "t.Graphics._type_of()", "t.Graphics()", "buf.graphics",
                 "t.Bitmap(1, 1, t.Pens.red)"]
        results = self.run_probe(GRAPHICS + "::call_000_GetContextInfo", lines)
        failure = [["TypeError", binding_text(GRAPHICS, "call_000_GetContextInfo")]]
        self.assertEqual(results[:5], [failure] * 5)
        # The converter asks the class's validity of another wrapper: that form fails.
        self.assertIn(failure[0][1], results[5][0][1])

    def test_the_device_context_takes_no_part_in_graphics(self):
        lines = ["t.Graphics.from_image(t.Bitmap(1, 1))", "buf.graphics.flush()",
                 "t.IDeviceContext._type_of()"]
        results = self.run_probe(IDC + "::btp_IsAssignable", lines)
        self.assertEqual(results, [None, None,
                                   [["TypeError", binding_text(IDC, "btp_IsAssignable")]]])

    def test_a_removed_image_entry_point_fails_bitmap_chained(self):
        lines = ["t.Bitmap(1, 1)", "t.Bitmap._type_of()", "t.Bitmap._cast_to(None)"]
        results = self.run_probe(IMAGE + "::get_PropertyItems", lines)
        chained = [["TypeError", "one or more refereced type is not initialized"],
                   ["TypeError", binding_text(IMAGE, "get_PropertyItems")]]
        self.assertEqual(results, [chained] * 3)


class BenchRowsSmokeTest(unittest.TestCase):
    def test_the_rows_run(self):
        bench_rows_run(self, "graphics.py", 3)


if __name__ == "__main__":
    unittest.main()
