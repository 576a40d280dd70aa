"""What the drawing members do with the tools they are given and with the
surface they draw on: every member of Graphics that takes a pen, a brush,
an image or an icon refuses a null or disposed one before it draws, and
refuses to draw once its image was disposed; the predefined pens, brushes
and icons of the library are the library's, so a first drawing with them
draws, and each is one object that every caller shares: a predefined pen or
brush refuses any change and a dispose, a system icon outlives a dispose."""

import ast
import decimal
import os
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, disposed_error, null_error

from drawing_fixture import NS, canvas

GRAPHICS = NS + "WrpCs_Graphics_8D427901"
D = decimal.Decimal
WHITE = 0xFFFFFFFF
NOT_VALID = "Proxy error(System.ArgumentException): Parameter is not valid."

# Each tool: how a live one is made, the parameter a null one is refused
# as, and the managed type a disposed one names.
TOOLS = {
    "pen": (lambda: t.Pen(t.Color.red), "pen", "System.Drawing.Pen"),
    "brush": (lambda: t.SolidBrush(t.Color.red), "brush", "System.Drawing.SolidBrush"),
    "image": (lambda: t.Bitmap(2, 2), "image", "System.Drawing.Bitmap"),
    "icon": (lambda: t.Icon(korvex_testbed.picture_file("tool.ico", 2, 2)), "icon",
             "System.Drawing.Icon"),
}
KINDS = {"Pen": "pen", "Brush": "brush", "Image": "image", "Icon": "icon"}

R, RF = t.Rectangle(1, 1, 3, 2), t.RectangleF(1, 1, 3, 2)
PTS = [t.PointF(1, 1), t.PointF(4, 1), t.PointF(4, 3), t.PointF(1, 4)]
P, PF = t.Point(1, 1), t.PointF(1, 1)


def path():
    p = t.drawing2d.GraphicsPath()
    p.add_rectangle(R)
    return p


# (member, tool kind, the call with the tool `x` on the surface `g`, the
# entry point the call reaches): every form the member's arguments reach
# from Python, each with valid other arguments.
ROWS = [
    ("draw_arc", "pen", lambda g, x: g.draw_arc(x, 1, 1, 4, 4, 0, 90), "call_000_DrawArc"),
    ("draw_arc", "pen", lambda g, x: g.draw_arc(x, RF, 0, 90), "call_001_DrawArc"),
    ("draw_arc", "pen", lambda g, x: g.draw_arc(x, D(1), D(1), D(4), D(4), D(0), D(90)),
     "call_002_DrawArc"),
    ("draw_arc", "pen", lambda g, x: g.draw_arc(x, R, 0, 90), "call_003_DrawArc"),
    ("draw_bezier", "pen", lambda g, x: g.draw_bezier(x, 1, 1, 2, 4, 4, 4, 5, 1),
     "call_000_DrawBezier"),
    ("draw_bezier", "pen", lambda g, x: g.draw_bezier(x, *PTS), "call_001_DrawBezier"),
    ("draw_bezier", "pen", lambda g, x: g.draw_bezier(x, P, P, P, P), "call_002_DrawBezier"),
    ("draw_beziers", "pen", lambda g, x: g.draw_beziers(x, [P, P, P, P]), "call_000_DrawBeziers"),
    ("draw_rectangle", "pen", lambda g, x: g.draw_rectangle(x, R), "call_000_DrawRectangle"),
    ("draw_rectangle", "pen", lambda g, x: g.draw_rectangle(x, 1, 1, 3, 2),
     "call_001_DrawRectangle"),
    ("draw_rectangle", "pen", lambda g, x: g.draw_rectangle(x, D(1), D(1), D(3), D(2)),
     "call_002_DrawRectangle"),
    ("draw_rectangles", "pen", lambda g, x: g.draw_rectangles(x, [RF]), "call_000_DrawRectangles"),
    ("draw_ellipse", "pen", lambda g, x: g.draw_ellipse(x, RF), "call_000_DrawEllipse"),
    ("draw_ellipse", "pen", lambda g, x: g.draw_ellipse(x, 1, 1, 3, 2), "call_001_DrawEllipse"),
    ("draw_ellipse", "pen", lambda g, x: g.draw_ellipse(x, R), "call_002_DrawEllipse"),
    ("draw_ellipse", "pen", lambda g, x: g.draw_ellipse(x, D(1), D(1), D(3), D(2)),
     "call_003_DrawEllipse"),
    ("draw_pie", "pen", lambda g, x: g.draw_pie(x, RF, 0, 90), "call_000_DrawPie"),
    ("draw_pie", "pen", lambda g, x: g.draw_pie(x, 1, 1, 4, 4, 0, 90), "call_001_DrawPie"),
    ("draw_pie", "pen", lambda g, x: g.draw_pie(x, R, 0, 90), "call_002_DrawPie"),
    ("draw_pie", "pen", lambda g, x: g.draw_pie(x, D(1), D(1), D(4), D(4), D(0), D(90)),
     "call_003_DrawPie"),
    ("draw_polygon", "pen", lambda g, x: g.draw_polygon(x, PTS), "call_000_DrawPolygon"),
    ("draw_curve", "pen", lambda g, x: g.draw_curve(x, PTS), "call_000_DrawCurve"),
    ("draw_curve", "pen", lambda g, x: g.draw_curve(x, PTS, 0.5), "call_001_DrawCurve"),
    ("draw_curve", "pen", lambda g, x: g.draw_curve(x, PTS, 0, 2), "call_002_DrawCurve"),
    ("draw_curve", "pen", lambda g, x: g.draw_curve(x, PTS, 0, 2, 0.5), "call_003_DrawCurve"),
    ("draw_closed_curve", "pen", lambda g, x: g.draw_closed_curve(x, PTS),
     "call_000_DrawClosedCurve"),
    ("draw_closed_curve", "pen", lambda g, x: g.draw_closed_curve(x, PTS, 0.5, 0),
     "call_001_DrawClosedCurve"),
    ("draw_line", "pen", lambda g, x: g.draw_line(x, PF, PF), "call_000_DrawLine"),
    ("draw_line", "pen", lambda g, x: g.draw_line(x, 1, 1, 5, 1), "call_001_DrawLine"),
    ("draw_line", "pen", lambda g, x: g.draw_line(x, P, P), "call_002_DrawLine"),
    ("draw_line", "pen", lambda g, x: g.draw_line(x, 3e9, 1, 5, 1), "call_003_DrawLine"),
    ("draw_lines", "pen", lambda g, x: g.draw_lines(x, PTS), "call_000_DrawLines"),
    ("draw_path", "pen", lambda g, x: g.draw_path(x, path()), "call_000_DrawPath"),
    ("fill_rectangle", "brush", lambda g, x: g.fill_rectangle(x, RF), "call_000_FillRectangle"),
    ("fill_rectangle", "brush", lambda g, x: g.fill_rectangle(x, 1, 1, 3, 2),
     "call_001_FillRectangle"),
    ("fill_rectangle", "brush", lambda g, x: g.fill_rectangle(x, R), "call_002_FillRectangle"),
    ("fill_rectangle", "brush", lambda g, x: g.fill_rectangle(x, D(1), D(1), D(3), D(2)),
     "call_003_FillRectangle"),
    ("fill_rectangles", "brush", lambda g, x: g.fill_rectangles(x, [RF]),
     "call_000_FillRectangles"),
    ("fill_polygon", "brush", lambda g, x: g.fill_polygon(x, PTS), "call_000_FillPolygon"),
    ("fill_polygon", "brush", lambda g, x: g.fill_polygon(x, PTS, 1), "call_001_FillPolygon"),
    ("fill_ellipse", "brush", lambda g, x: g.fill_ellipse(x, RF), "call_000_FillEllipse"),
    ("fill_ellipse", "brush", lambda g, x: g.fill_ellipse(x, 1, 1, 3, 2), "call_001_FillEllipse"),
    ("fill_ellipse", "brush", lambda g, x: g.fill_ellipse(x, R), "call_002_FillEllipse"),
    ("fill_ellipse", "brush", lambda g, x: g.fill_ellipse(x, D(1), D(1), D(3), D(2)),
     "call_003_FillEllipse"),
    ("fill_pie", "brush", lambda g, x: g.fill_pie(x, R, 0, 90), "call_000_FillPie"),
    ("fill_pie", "brush", lambda g, x: g.fill_pie(x, 1, 1, 4, 4, 0, 90), "call_001_FillPie"),
    ("fill_pie", "brush", lambda g, x: g.fill_pie(x, D(1), D(1), D(4), D(4), D(0), D(90)),
     "call_002_FillPie"),
    ("fill_closed_curve", "brush", lambda g, x: g.fill_closed_curve(x, PTS),
     "call_000_FillClosedCurve"),
    ("fill_closed_curve", "brush", lambda g, x: g.fill_closed_curve(x, PTS, 1),
     "call_001_FillClosedCurve"),
    ("fill_closed_curve", "brush", lambda g, x: g.fill_closed_curve(x, PTS, 1, 0.5),
     "call_002_FillClosedCurve"),
    ("fill_path", "brush", lambda g, x: g.fill_path(x, path()), "call_000_FillPath"),
    ("fill_region", "brush", lambda g, x: g.fill_region(x, t.Region(RF)), "call_000_FillRegion"),
    ("draw_string", "brush", lambda g, x: g.draw_string("ab", t.Font("n", 2), x, 1, 1),
     "call_000_DrawString"),
    ("draw_string", "brush", lambda g, x: g.draw_string("ab", t.Font("n", 2), x, RF),
     "call_004_DrawString"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, PF), "call_000_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, 1, 1), "call_001_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, RF), "call_002_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, 1, 1, 3, 2), "call_003_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, P), "call_004_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, D(1), D(1)), "call_005_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, R), "call_006_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, D(1), D(1), D(3), D(2)),
     "call_007_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, PTS[:3]), "call_008_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, 1, 1, RF, 2), "call_010_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, RF, RF, 2), "call_012_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, R, R, 2), "call_013_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, PTS[:3], RF, 2), "call_014_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, R, 0, 0, 2, 2, 2), "call_018_DrawImage"),
    ("draw_image", "image", lambda g, x: g.draw_image(x, R, D(0), D(0), D(2), D(2), 2),
     "call_020_DrawImage"),
    ("draw_image_unscaled", "image", lambda g, x: g.draw_image_unscaled(x, P),
     "call_000_DrawImageUnscaled"),
    ("draw_image_unscaled", "image", lambda g, x: g.draw_image_unscaled(x, 1, 1),
     "call_001_DrawImageUnscaled"),
    ("draw_image_unscaled", "image", lambda g, x: g.draw_image_unscaled(x, R),
     "call_002_DrawImageUnscaled"),
    ("draw_image_unscaled", "image", lambda g, x: g.draw_image_unscaled(x, 1, 1, 3, 2),
     "call_003_DrawImageUnscaled"),
    ("draw_image_unscaled_and_clipped", "image",
     lambda g, x: g.draw_image_unscaled_and_clipped(x, R),
     "call_000_DrawImageUnscaledAndClipped"),
    ("draw_icon", "icon", lambda g, x: g.draw_icon(x, R), "call_000_DrawIcon"),
    ("draw_icon", "icon", lambda g, x: g.draw_icon(x, 1, 1), "call_001_DrawIcon"),
    ("draw_icon_unstretched", "icon", lambda g, x: g.draw_icon_unstretched(x, R),
     "call_000_DrawIconUnstretched"),
]


def tool_members():
    """The instance members of Graphics whose forms take a pen, a brush, an
    image or an icon, as the API description lists them."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "api", "tessaline", "root.api")) as source:
        description = ast.literal_eval(source.read())
    graphics = [c for c in description["classes"] if c.get("class") == "Graphics"][0]
    members = set()
    for name, forms in graphics["methods"]:
        for form in forms:
            parameters = form.split("(", 1)[1].split(")")[0].split(",")
            kinds = [p.split(":")[1].strip() for p in parameters if ":" in p]
            if not form.startswith("static ") and any(k in KINDS for k in kinds):
                members.add(name)
    return members


def entries():
    """The Graphics entry points called, type helpers left out."""
    return [m for m, _ in calls(GRAPHICS) if not m.startswith("btp_")]


def pixels(bitmap):
    return [bitmap.get_pixel(x, y).to_argb() & 0xFFFFFFFF
            for y in range(bitmap.height) for x in range(bitmap.width)]


def disposed(kind):
    tool = TOOLS[kind][0]()
    tool.__exit__(None, None, None)
    return tool


class ToolRefusalTest(LeakFree):
    def test_the_table_names_every_member_that_takes_a_tool(self):
        self.assertEqual({row[0] for row in ROWS}, tool_members())

    def test_a_live_tool_reaches_each_form(self):
        for _, kind, draw, entry in ROWS:
            with self.subTest(entry=entry):
                bitmap, g = canvas()
                tool = TOOLS[kind][0]()
                korvex_testbed.control().tb_call_log_clear()
                self.assertIsNone(draw(g, tool))
                self.assertEqual(entries(), [entry])

    def test_a_null_or_disposed_tool_is_refused_and_nothing_drawn(self):
        for _, kind, draw, entry in ROWS:
            _, parameter, managed = TOOLS[kind]
            refusals = [(None, null_error(parameter)), (disposed(kind), disposed_error(managed))]
            for tool, error in refusals:
                with self.subTest(entry=entry, tool=tool is not None and "disposed" or None):
                    bitmap, g = canvas()
                    korvex_testbed.control().tb_call_log_clear()
                    with self.assertRaises(RuntimeError) as caught:
                        draw(g, tool)
                    self.assertEqual(str(caught.exception), error)
                    self.assertEqual(entries(), [entry])
                    self.assertEqual(pixels(bitmap), [WHITE] * 48)
                    del caught

    def test_a_null_point_list_is_refused(self):
        pen, brush = TOOLS["pen"][0](), TOOLS["brush"][0]()
        rows = [lambda g: g.draw_curve(pen, None), lambda g: g.draw_closed_curve(pen, None),
                lambda g: g.draw_beziers(pen, None), lambda g: g.fill_closed_curve(brush, None)]
        for index, draw in enumerate(rows):
            with self.subTest(index=index):
                bitmap, g = canvas()
                with self.assertRaises(RuntimeError) as caught:
                    draw(g)
                self.assertEqual(str(caught.exception), null_error("points"))
                del caught

    def test_a_tool_made_of_nothing_is_refused(self):
        rows = [(lambda: t.TextureBrush(None), "image"),
                (lambda: t.TextureBrush(None, t.drawing2d.WrapMode.CLAMP), "image"),
                (lambda: t.TextureBrush(None, RF), "image"),
                (lambda: t.Font(None, 10), "prototype"),
                (lambda: t.Font(None, 10, 1), "family")]
        for index, (make, parameter) in enumerate(rows):
            with self.subTest(index=index, parameter=parameter):
                with self.assertRaises(RuntimeError) as caught:
                    make()
                self.assertEqual(str(caught.exception), null_error(parameter))
                del caught
        with self.assertRaises(RuntimeError) as caught:
            t.TextureBrush(disposed("image"))
        self.assertEqual(str(caught.exception), disposed_error("System.Drawing.Bitmap"))
        del caught
        image = t.Bitmap(2, 2)
        clamp = t.drawing2d.WrapMode.CLAMP
        self.assertEqual(t.TextureBrush(image, clamp).wrap_mode, clamp)


class DisposedSurfaceTest(LeakFree):
    def test_a_graphics_whose_image_was_disposed_draws_no_more(self):
        rows = [(entry, kind, draw) for _, kind, draw, entry in ROWS]
        rows.append(("call_000_Clear", "pen", lambda g, x: g.clear(t.Color.red)))
        for entry, kind, draw in rows:
            with self.subTest(entry=entry):
                bitmap, g = canvas()
                tool = TOOLS[kind][0]()
                bitmap.__exit__(None, None, None)
                with self.assertRaises(RuntimeError) as caught:
                    draw(g, tool)
                self.assertEqual(str(caught.exception), NOT_VALID)
                del caught

    def test_the_tool_is_refused_before_the_surface(self):
        bitmap, g = canvas()
        bitmap.__exit__(None, None, None)
        rows = [(lambda: g.draw_line(None, 0, 1, 7, 1), r"Null.*\(Parameter 'pen'\)$"),
                (lambda: g.fill_pie(disposed("brush"), 1, 1, 4, 4, 0, 90), r"ObjectDisposed"),
                (lambda: g.draw_curve(t.Pen(t.Color.red), None), r"\(Parameter 'points'\)$")]
        for index, (draw, error) in enumerate(rows):
            with self.subTest(index=index):
                with self.assertRaisesRegex(RuntimeError, error):
                    draw()


REFUSED = "Proxy error(System.ArgumentException): Changes cannot be made to %s because " \
    "permissions are not valid."
PEN_REFUSED, BRUSH_REFUSED = REFUSED % "Pen", REFUSED % "Brush"
SYSTEM = (t.SystemPens, t.SystemBrushes)
# Members of each holder (the first and the last of Pens and of Brushes among them).
PENS = [(t.Pens, "transparent"), (t.Pens, "red"), (t.Pens, "yellow_green"),
        (t.SystemPens, "control_text"), (t.SystemPens, "highlight")]
BRUSHES = [(t.Brushes, "transparent"), (t.Brushes, "red"), (t.Brushes, "yellow_green"),
           (t.SystemBrushes, "window"), (t.SystemBrushes, "highlight")]
ICONS = [(t.SystemIcons, "application"), (t.SystemIcons, "error"), (t.SystemIcons, "shield")]


def named(text, change):
    change.__doc__ = text
    return change


def matrix():
    return t.drawing2d.Matrix(2, 0, 0, 2, 1, 1)


# Every change of a pen, each with the read that shows whether it was made.
PEN_CHANGES = [
    (named("width", lambda p: setattr(p, "width", 5)), lambda p: p.width),
    (named("color", lambda p: setattr(p, "color", t.Color.blue)), lambda p: p.color.to_argb()),
    (named("brush", lambda p: setattr(p, "brush", t.SolidBrush(t.Color.blue))),
     lambda p: p.brush is None),
    (named("dash_style", lambda p: setattr(p, "dash_style", 1)), lambda p: p.dash_style),
    (named("dash_pattern", lambda p: setattr(p, "dash_pattern", [1.0, 2.0])),
     lambda p: p.dash_pattern is None),
    (named("dash_offset", lambda p: setattr(p, "dash_offset", 0.5)), lambda p: p.dash_offset),
    (named("dash_cap", lambda p: setattr(p, "dash_cap", 2)), lambda p: p.dash_cap),
    (named("start_cap", lambda p: setattr(p, "start_cap", 2)), lambda p: p.start_cap),
    (named("end_cap", lambda p: setattr(p, "end_cap", 2)), lambda p: p.end_cap),
    (named("set_line_cap", lambda p: p.set_line_cap(1, 2, 3)),
     lambda p: (p.start_cap, p.end_cap, p.dash_cap)),
    (named("line_join", lambda p: setattr(p, "line_join", 1)), lambda p: p.line_join),
    (named("miter_limit", lambda p: setattr(p, "miter_limit", 3)), lambda p: p.miter_limit),
    (named("alignment", lambda p: setattr(p, "alignment", 1)), lambda p: p.alignment),
    (named("compound_array", lambda p: setattr(p, "compound_array", [0.0, 1.0])),
     lambda p: p.compound_array is None),
    (named("transform", lambda p: setattr(p, "transform", matrix())),
     lambda p: p.transform is None),
    (named("multiply_transform", lambda p: p.multiply_transform(matrix())),
     lambda p: p.transform is None),
    (named("multiply_transform, order", lambda p: p.multiply_transform(matrix(), 1)),
     lambda p: p.transform is None),
    (named("reset_transform", lambda p: p.reset_transform()), lambda p: p.transform is None),
    (named("rotate_transform", lambda p: p.rotate_transform(30)), lambda p: p.transform is None),
    (named("rotate_transform, order", lambda p: p.rotate_transform(30, 1)),
     lambda p: p.transform is None),
    (named("scale_transform", lambda p: p.scale_transform(2, 3)), lambda p: p.transform is None),
    (named("scale_transform, order", lambda p: p.scale_transform(2, 3, 1)),
     lambda p: p.transform is None),
    (named("translate_transform", lambda p: p.translate_transform(1, 2)),
     lambda p: p.transform is None),
    (named("translate_transform, order", lambda p: p.translate_transform(1, 2, 1)),
     lambda p: p.transform is None),
    (named("custom_start_cap", lambda p: setattr(
        p, "custom_start_cap", t.drawing2d.AdjustableArrowCap(3, 3))),
     lambda p: p.custom_start_cap is None),
    (named("custom_end_cap", lambda p: setattr(
        p, "custom_end_cap", t.drawing2d.AdjustableArrowCap(3, 3))),
     lambda p: p.custom_end_cap is None),
]
BRUSH_CHANGES = [
    (named("color", lambda b: setattr(b, "color", t.Color.blue)), lambda b: b.color.to_argb()),
]


def fields(holder):
    """The names of a static holder's fields, in their order."""
    return [name for name, value in vars(holder).items()
            if type(value).__name__ == "_FieldDescrType"]


class PredefinedTest(LeakFree):
    BACK = 0xFF123456

    def drawn(self, draw):
        """The pixel (2, 2) of a bitmap of the background colour after draw(g)."""
        bitmap = t.Bitmap(5, 5)
        g = t.Graphics.from_image(bitmap)
        g.clear(t.Color.from_argb(255, 0x12, 0x34, 0x56))
        draw(g)
        return bitmap.get_pixel(2, 2).to_argb() & 0xFFFFFFFF

    def expected(self, colour):
        argb = colour.to_argb() & 0xFFFFFFFF
        return self.BACK if argb >> 24 == 0 else argb

    def test_pens_and_brushes_are_of_their_colours(self):
        holders = [(t.Pens, t.Brushes, t.Color), (t.SystemPens, t.SystemBrushes, t.SystemColors)]
        for pens, brushes, colours in holders:
            self.assertEqual(sorted(fields(pens)), sorted(fields(brushes)))
            self.assertEqual(len(fields(pens)), 141 if pens is t.Pens else 33)
            for name in fields(pens):
                colour = getattr(colours, name)
                with self.subTest(holder=pens.__name__, name=name):
                    pen = getattr(pens, name)
                    self.assertEqual(pen.width, 1.0)
                    self.assertEqual(pen.color.to_argb(), colour.to_argb())
                    self.assertEqual(pen.color.name, colour.name)
                    self.assertEqual(self.drawn(lambda g: g.draw_line(pen, 0, 2, 4, 2)),
                                     self.expected(colour))
                with self.subTest(holder=brushes.__name__, name=name):
                    brush = getattr(brushes, name)
                    solid = t.SolidBrush._cast_as(brush).value
                    self.assertEqual(solid.color.to_argb(), colour.to_argb())
                    self.assertEqual(self.drawn(lambda g: g.fill_rectangle(brush, 0, 0, 5, 5)),
                                     self.expected(colour))

    def test_the_system_colours_are_the_desktop_defaults(self):
        rows = [("control", 0xFFF0F0F0), ("control_text", 0xFF000000), ("window", 0xFFFFFFFF),
                ("highlight", 0xFF3399FF), ("active_caption", 0xFF99B4D1),
                ("gray_text", 0xFF6D6D6D)]
        for name, argb in rows:
            with self.subTest(name=name):
                self.assertEqual(getattr(t.SystemColors, name).to_argb() & 0xFFFFFFFF, argb)
                self.assertTrue(getattr(t.SystemColors, name).is_system_color)

    def test_each_member_is_one_shared_object(self):
        for holder, name in PENS + BRUSHES + ICONS:
            with self.subTest(holder=holder.__name__, name=name):
                first, second = getattr(holder, name), getattr(holder, name)
                self.assertIsNot(first, second)
                self.assertEqual(first, second)
                self.assertEqual(hash(first), hash(second))
                other = next(n for h, n in PENS + BRUSHES + ICONS if h is holder and n != name)
                self.assertNotEqual(first, getattr(holder, other))
        self.assertNotEqual(t.Pen(t.Color.red), t.Pen(t.Color.red))

    def test_a_predefined_pen_or_brush_refuses_every_change(self):
        rows = [(holder, name, t.Pen, PEN_REFUSED, change, read)
                for holder, name in PENS for change, read in PEN_CHANGES]
        rows += [(holder, name, t.SolidBrush, BRUSH_REFUSED, change, read)
                 for holder, name in BRUSHES for change, read in BRUSH_CHANGES]
        for holder, name, kind, refusal, change, read in rows:
            tool = lambda: kind._cast_as(getattr(holder, name)).value
            before = read(tool())
            with self.subTest(holder=holder.__name__, name=name, change=change.__doc__):
                with self.assertRaises(RuntimeError) as caught:
                    change(tool())
                self.assertEqual(str(caught.exception), refusal)
                del caught
                self.assertEqual(read(tool()), before)

    def test_a_pen_or_brush_of_the_user_changes_freely(self):
        rows = [(lambda: t.Pen(t.Color.red), change) for change, _ in PEN_CHANGES]
        rows += [(lambda: t.SolidBrush(t.Color.red), change) for change, _ in BRUSH_CHANGES]
        for make, change in rows:
            with self.subTest(change=change.__doc__):
                change(make())
        pen = t.Pen(t.Color.red)
        pen.width = 5
        self.assertEqual(pen.width, 5.0)
        brush = t.SolidBrush(t.Color.red)
        brush.color = t.Color.blue
        self.assertEqual(brush.color.to_argb(), t.Color.blue.to_argb())

    def test_a_predefined_pen_or_brush_refuses_a_dispose_and_still_draws(self):
        rows = [(holder, name, PEN_REFUSED, lambda g, x: g.draw_line(x, 0, 2, 4, 2))
                for holder, name in PENS]
        rows += [(holder, name, BRUSH_REFUSED, lambda g, x: g.fill_rectangle(x, 0, 0, 5, 5))
                 for holder, name in BRUSHES]
        for holder, name, refusal, draw in rows:
            colour = getattr(t.SystemColors if holder in SYSTEM else t.Color, name)
            with self.subTest(holder=holder.__name__, name=name):
                tool = getattr(holder, name)
                with self.assertRaises(RuntimeError) as caught:
                    tool.__exit__(None, None, None)
                self.assertEqual(str(caught.exception), refusal)
                del caught
                for drawing_tool in (tool, getattr(holder, name)):
                    self.assertEqual(self.drawn(lambda g: draw(g, drawing_tool)),
                                     self.expected(colour))

    def test_a_system_icon_stays_usable_after_a_dispose(self):
        for holder, name in ICONS:
            with self.subTest(name=name):
                icon = getattr(holder, name)
                self.assertIsNone(icon.__exit__(None, None, None))
                for again in (icon, getattr(holder, name)):
                    self.assertEqual((again.width, again.height), (32, 32))
                    self.assertEqual(again.to_bitmap().get_pixel(16, 16).a, 255)
                    t.Graphics.from_image(t.Bitmap(40, 40)).draw_icon(again, 1, 1)

    def test_system_icons_are_standard_icons(self):
        names = fields(t.SystemIcons)
        self.assertEqual(len(names), 10)
        for name in names:
            with self.subTest(name=name):
                icon = getattr(t.SystemIcons, name)
                self.assertEqual((icon.width, icon.height), (32, 32))
                self.assertEqual((icon.size.width, icon.size.height), (32, 32))
                bitmap = icon.to_bitmap()
                self.assertEqual((bitmap.width, bitmap.height), (32, 32))
                self.assertEqual(bitmap.get_pixel(16, 16).a, 255)
                self.assertEqual(bitmap.get_pixel(0, 0).a, 0)
                g = t.Graphics.from_image(t.Bitmap(40, 40))
                g.draw_image(bitmap, 4, 4)

    def test_a_scripted_result_still_replaces_the_object(self):
        ctl = korvex_testbed.control()
        ctl.tb_script_result(NS + "WrpCs_Pens_409718E3", "getsa_Red", "null")
        ctl.tb_script_result(NS + "WrpCs_SystemIc_9500210C", "getsa_Error", "null")
        self.assertIsNone(t.Pens.red)
        self.assertIsNone(t.SystemIcons.error)
        self.assertIsNotNone(t.Pens.blue)


if __name__ == "__main__":
    unittest.main()
