"""Answers a real drawing library always gives, through public calls: arrays
(empty ones where nothing is listed) for every read-only array member, the
elements a matrix holds, a path's points, types and bounds, a region's
bounds, and what a surface (within its clip) and a region answer as
visible."""

import decimal
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree

ctl = korvex_testbed.control()
d2, im = t.drawing2d, t.imaging
GENERIC = t._marlux._generic
# The bounds a real infinite region reports.
HUGE = (-4194304.0, -4194304.0, 8388608.0, 8388608.0)


def rect(r):
    return (r.x, r.y, r.width, r.height)


class EmptyArrayTest(LeakFree):
    def test_unset_read_only_arrays_are_empty_arrays_of_their_kind(self):
        image = t.Bitmap(2, 2)
        path = d2.GraphicsPath()
        rows = [(lambda: image.property_id_list, "A4A29720"),
                (lambda: image.property_items, "8606C0B8"),
                (lambda: image.frame_dimensions_list, "59F49626"),
                (lambda: t.FontFamily.families, "3D48B6B2"),
                (lambda: t.FontFamily.get_families(None), "3D48B6B2"),
                (lambda: t.text.InstalledFontCollection().families, "3D48B6B2"),
                (lambda: t.text.PrivateFontCollection().families, "3D48B6B2"),
                (lambda: path.path_points, "2A1D6ECF"),
                (lambda: t.StringFormat().get_tab_stops([0.0]), "FCB07591"),
                (lambda: t.Region().get_region_scans(d2.Matrix()), "37056592"),
                (lambda: t.printing.PreviewPrintController().get_preview_page_info(), "B0C6ACAA")]
        for index, (read, m8) in enumerate(rows):
            with self.subTest(index=index):
                got = read()
                self.assertIs(type(got), getattr(GENERIC, "_ArrayWrapper_" + m8))
                self.assertEqual(got[:], [])
        self.assertEqual((type(path.path_types), path.path_types), (bytearray, bytearray()))

    def test_a_scripted_null_still_gives_none(self):
        path_class = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_E8B9B59C"
        for getter, name in (("get_PathPoints", "path_points"), ("get_PathTypes", "path_types")):
            ctl.tb_script_result(path_class, getter, "null")
            self.assertIsNone(getattr(d2.GraphicsPath(), name))


class MatrixTest(LeakFree):
    def elements(self, m):
        return [round(v, 4) for v in m.elements]

    def test_elements_follow_the_transformations(self):
        rows = [(lambda m: None, [1, 0, 0, 1, 0, 0], True),
                (lambda m: m.translate(5, 6), [1, 0, 0, 1, 5, 6], False),
                (lambda m: (m.translate(5, 6), m.scale(2, 3)), [2, 0, 0, 3, 5, 6], False),
                (lambda m: (m.translate(5, 6), m.scale(2, 3, d2.MatrixOrder.APPEND)),
                 [2, 0, 0, 3, 10, 18], False),
                (lambda m: m.rotate(90), [0, 1, -1, 0, 0, 0], False),
                (lambda m: m.shear(2, 0), [1, 0, 2, 1, 0, 0], False),
                (lambda m: (m.scale(2, 4), m.invert()), [0.5, 0, 0, 0.25, 0, 0], False),
                (lambda m: m.multiply(d2.Matrix(1, 2, 3, 4, 5, 6)), [1, 2, 3, 4, 5, 6], False),
                (lambda m: (m.translate(1, 1), m.reset()), [1, 0, 0, 1, 0, 0], True)]
        for index, (change, expected, identity) in enumerate(rows):
            with self.subTest(index=index):
                m = d2.Matrix()
                change(m)
                self.assertEqual(self.elements(m), expected)
                self.assertEqual((m.offset_x, m.offset_y), tuple(expected[4:]))
                self.assertIs(m.is_identity, identity)
                self.assertEqual(self.elements(m.clone()), expected)
        onto = [t.PointF(10, 20), t.PointF(14, 20), t.PointF(10, 26)]
        self.assertEqual(list(d2.Matrix(t.RectangleF(1, 1, 2, 3), onto).elements),
                         [2, 0, 0, 2, 8, 18])
        self.assertEqual(list(d2.Matrix(t.Rectangle(0, 0, 1, 1), [t.Point(0, 0), t.Point(0, 1),
                                                                  t.Point(-1, 0)]).elements),
                         [0, 1, -1, 0, 0, 0])
        with self.assertRaisesRegex(RuntimeError, r"ArgumentException"):
            d2.Matrix(t.RectangleF(0, 0, 1, 1), onto[:2])
        m = d2.Matrix(1, 2, 3, 4, 5, 6)
        self.assertEqual(list(m.elements), [1, 2, 3, 4, 5, 6])
        self.assertIs(m.is_invertible, True)
        singular = d2.Matrix(1, 2, 2, 4, 0, 0)
        self.assertIs(singular.is_invertible, False)
        with self.assertRaisesRegex(RuntimeError, r"ArgumentException"):
            singular.invert()
        # Each read is a new array: changing one leaves the matrix alone.
        elements = m.elements
        elements[0] = 9.0
        self.assertEqual(m.elements[0], 1.0)


class PathTest(LeakFree):
    def test_points_types_and_bounds_follow_what_is_added(self):
        p = d2.GraphicsPath()
        self.assertEqual((p.point_count, rect(p.get_bounds())), (0, (0, 0, 0, 0)))
        p.add_line(1, 2, 10, 20)
        self.assertEqual(rect(p.get_bounds()), (1, 2, 9, 18))
        p.add_rectangle(t.Rectangle(-5, 0, 3, 3))
        p.add_lines([t.Point(100, 1)])
        self.assertEqual([(q.x, q.y) for q in p.path_points],
                         [(1, 2), (10, 20), (-5, 0), (-2, 0), (-2, 3), (-5, 3), (100, 1)])
        self.assertEqual(p.path_types, bytearray([0, 1, 0, 1, 1, 0x81, 0]))
        self.assertEqual(p.point_count, 7)
        self.assertEqual(rect(p.get_bounds()), (-5, 0, 105, 20))
        self.assertEqual(rect(p.get_bounds(d2.Matrix(2, 0, 0, 2, 1, 0))), (-9, 0, 210, 40))
        self.assertEqual(rect(p.get_bounds(None, t.Pen(t.Color.red, 4))), (-7, -2, 109, 24))
        last = p.get_last_point()
        self.assertEqual((last.x, last.y), (100, 1))
        data = p.path_data
        self.assertEqual(([(q.x, q.y) for q in data.points], data.types),
                         ([(q.x, q.y) for q in p.path_points], p.path_types))
        copy = d2.GraphicsPath(p.path_points, p.path_types)
        self.assertEqual((copy.point_count, copy.path_types), (7, p.path_types))
        p.close_figure()
        self.assertEqual(p.path_types[-1], 0x80)
        p.reset()
        self.assertEqual((p.point_count, p.path_types), (0, bytearray()))

    def test_a_polygon_is_a_closed_figure(self):
        p = d2.GraphicsPath()
        p.add_polygon([t.Point(0, 0), t.Point(4, 0), t.Point(0, 3)])
        p.add_rectangles([t.Rectangle(1, 1, 2, 2)])
        self.assertEqual(p.path_types, bytearray([0, 1, 0x81, 0, 1, 1, 0x81]))
        self.assertEqual(rect(p.get_bounds()), (0, 0, 4, 3))

    def test_a_bad_point_adds_nothing(self):
        p = d2.GraphicsPath()
        with korvex_testbed.raises_callback_error(self, TypeError,
                                                  "argument should be Point, not 'str'"):
            p.add_lines([t.Point(0, 0), "x"])
        self.assertEqual(p.point_count, 0)


class RegionTest(LeakFree):
    def test_bounds_of_infinite_empty_and_rectangular_regions(self):
        path = d2.GraphicsPath()
        path.add_line(1, 1, 4, 5)
        rows = [(lambda r: None, HUGE, (False, True)),
                (lambda r: r.make_empty(), (0, 0, 0, 0), (True, False)),
                (lambda r: (r.make_empty(), r.make_infinite()), HUGE, (False, True)),
                (lambda r: r.intersect(t.RectangleF(1, 2, 3, 4)), (1, 2, 3, 4), (False, False)),
                (lambda r: (r.intersect(t.Rectangle(0, 0, 10, 10)),
                            r.intersect(t.Rectangle(5, 5, 10, 10))), (5, 5, 5, 5), (False, False)),
                (lambda r: (r.intersect(t.Rectangle(0, 0, 1, 1)),
                            r.intersect(t.Rectangle(5, 5, 1, 1))), (0, 0, 0, 0), (True, False)),
                (lambda r: (r.make_empty(), r.union(t.Rectangle(1, 2, 3, 4)),
                            r.union(t.RectangleF(10, 10, 1, 1))), (1, 2, 10, 9), (False, False)),
                (lambda r: (r.intersect(path), r.translate(1, -1)), (2, 0, 3, 4), (False, False)),
                (lambda r: (r.intersect(t.Rectangle(1, 1, 2, 2)), r.transform(d2.Matrix(2, 0, 0, 2, 0, 0))),
                 (2, 2, 4, 4), (False, False)),
                (lambda r: r.exclude(t.Region()), (0, 0, 0, 0), (True, False))]
        for index, (change, bounds, states) in enumerate(rows):
            with self.subTest(index=index):
                r = t.Region()
                change(r)
                self.assertEqual(rect(r.get_bounds(None)), bounds)
                self.assertEqual((r.is_empty(None), r.is_infinite(None)), states)
                self.assertEqual(rect(r.clone().get_bounds(None)), bounds)
        self.assertEqual(rect(t.Region(path).get_bounds(None)), (1, 1, 3, 4))
        self.assertEqual(rect(t.Region(t.Rectangle(0, 0, 0, 5)).get_bounds(None)), (0, 0, 0, 0))


D = decimal.Decimal
CM = d2.CombineMode
# A power of two past the int range: its multiples, scaled by 1 / S, are
# whole numbers again.
S = 2.0 ** 31


def surface(change=None, size=10):
    """A Graphics of a new bitmap of size x size, changed by `change`."""
    g = t.Graphics.from_image(t.Bitmap(size, size))
    if change:
        change(g)
    return g


def clipped(g):
    g.set_clip(t.Rectangle(0, 0, 5, 5))


def region_clipped(g):
    g.clip = t.Region(t.Rectangle(2, 2, 3, 3))


def unimaged():
    """The Graphics of a buffer: a Graphics with no image."""
    return t.BufferedGraphicsContext().allocate(None, t.Rectangle(0, 0, 10, 10)).graphics


def disposed_image():
    image = t.Bitmap(10, 10)
    g = t.Graphics.from_image(image)
    with image:
        pass
    return g


def square(change=None):
    """Region(Rectangle(0, 0, 5, 5)), changed by `change`."""
    r = t.Region(t.Rectangle(0, 0, 5, 5))
    if change:
        change(r)
    return r


class VisibilityTest(LeakFree):
    """Each row: what is asked, of what, and the answer. A rectangle holds
    x from its left edge up to its right one, that edge excluded, and so
    down to its bottom one."""

    def test_graphics_answer_from_their_surface_and_clip(self):
        scaled = lambda g: g.scale_transform(1 / S, 1 / S)
        rows = [
            # No clip: the bitmap's 10 x 10 pixels.
            ("ints inside", surface, lambda g: g.is_visible(1, 2), True),
            ("floats, truncated to (1, 2)", surface, lambda g: g.is_visible(1.7, 2.2), True),
            ("floats, truncated to (0, 0)", surface, lambda g: g.is_visible(-0.5, 0.5), True),
            ("right edge", surface, lambda g: g.is_visible(10, 0), False),
            ("left of it", surface, lambda g: g.is_visible(-1, 0), False),
            ("Point, bottom right pixel", surface, lambda g: g.is_visible(t.Point(9, 9)), True),
            ("Point, bottom edge", surface, lambda g: g.is_visible(t.Point(0, 10)), False),
            ("PointF inside", surface, lambda g: g.is_visible(t.PointF(9.9, 0.5)), True),
            ("PointF, right edge", surface, lambda g: g.is_visible(t.PointF(10, 0.5)), False),
            ("int rectangle inside", surface, lambda g: g.is_visible(9, 9, 5, 5), True),
            ("int rectangle from the edge", surface, lambda g: g.is_visible(10, 0, 5, 5), False),
            ("int rectangle up to the corner", surface, lambda g: g.is_visible(-5, -5, 5, 5), False),
            ("Rectangle over the corner", surface, lambda g: g.is_visible(t.Rectangle(-5, -5, 6, 6)),
             True),
            ("Rectangle of no width", surface, lambda g: g.is_visible(t.Rectangle(1, 1, 0, 5)), False),
            ("RectangleF inside", surface, lambda g: g.is_visible(t.RectangleF(9.5, 9.5, 1, 1)), True),
            ("RectangleF beyond", surface, lambda g: g.is_visible(t.RectangleF(10, 10, 1, 1)), False),
            # The float forms take values past the int range: a scale of
            # 1 / S brings them onto the bitmap, through the transform.
            ("float point, scaled to (3, 3)", lambda: surface(scaled),
             lambda g: g.is_visible(3.0 * S, 3.0 * S), True),
            ("float point, scaled to (10, 0)", lambda: surface(scaled),
             lambda g: g.is_visible(10.0 * S, 0.0), False),
            ("float rectangle, scaled", lambda: surface(scaled),
             lambda g: g.is_visible(3.0 * S, 3.0 * S, 3.0 * S, 3.0 * S), True),
            ("float rectangle, scaled from the edge", lambda: surface(scaled),
             lambda g: g.is_visible(10.0 * S, 0.0, 3.0 * S, 3.0 * S), False),
            ("translated onto (9, 0)", lambda: surface(lambda g: g.translate_transform(5, 0)),
             lambda g: g.is_visible(4, 0), True),
            ("translated onto (10, 0)", lambda: surface(lambda g: g.translate_transform(5, 0)),
             lambda g: g.is_visible(5, 0), False),
            ("visible clip bounds", surface, lambda g: rect(g.visible_clip_bounds), (0, 0, 10, 10)),
            ("clip bounds, infinite", surface, lambda g: rect(g.clip_bounds), HUGE),
            ("clip, infinite", surface, lambda g: g.clip.is_infinite(None), True),
            # A clip set by a rectangle: Rectangle(0, 0, 5, 5).
            ("clip: inside", lambda: surface(clipped), lambda g: g.is_visible(4, 4), True),
            ("clip: right edge", lambda: surface(clipped), lambda g: g.is_visible(5, 0), False),
            ("clip: bottom edge", lambda: surface(clipped), lambda g: g.is_visible(t.Point(0, 5)),
             False),
            ("clip: PointF inside", lambda: surface(clipped),
             lambda g: g.is_visible(t.PointF(4.9, 4.9)), True),
            ("clip: rectangle over it", lambda: surface(clipped),
             lambda g: g.is_visible(t.Rectangle(4, 4, 2, 2)), True),
            ("clip: rectangle from its edge", lambda: surface(clipped),
             lambda g: g.is_visible(t.RectangleF(5, 0, 2, 2)), False),
            ("clip: visible bounds", lambda: surface(clipped),
             lambda g: rect(g.visible_clip_bounds), (0, 0, 5, 5)),
            ("clip: bounds", lambda: surface(clipped), lambda g: rect(g.clip_bounds), (0, 0, 5, 5)),
            ("clip: read back", lambda: surface(clipped),
             lambda g: rect(g.clip.get_bounds(None)), (0, 0, 5, 5)),
            ("clip past the surface", lambda: surface(lambda g: g.set_clip(t.RectangleF(5, 5, 20, 20))),
             lambda g: (g.is_visible(12, 12), rect(g.visible_clip_bounds)), (False, (5, 5, 5, 5))),
            ("clip intersected", lambda: surface(lambda g: (clipped(g), g.intersect_clip(
                t.Rectangle(3, 1, 9, 9)))), lambda g: (g.is_visible(2, 2), g.is_visible(3, 1),
                                                      rect(g.clip_bounds)), (False, True, (3, 1, 2, 4))),
            ("clip combined by its mode", lambda: surface(lambda g: (clipped(g), g.set_clip(
                t.Rectangle(3, 3, 5, 5), CM.INTERSECT))), lambda g: rect(g.clip_bounds), (3, 3, 2, 2)),
            ("clip excluding everything", lambda: surface(lambda g: g.exclude_clip(t.Region())),
             lambda g: (g.is_visible(0, 0), rect(g.visible_clip_bounds)), (False, (0, 0, 0, 0))),
            ("clip translated", lambda: surface(lambda g: (clipped(g), g.translate_clip(1, 1))),
             lambda g: (g.is_visible(0, 0), g.is_visible(5, 5)), (False, True)),
            ("clip reset", lambda: surface(lambda g: (clipped(g), g.reset_clip())),
             lambda g: (g.is_visible(7, 7), rect(g.visible_clip_bounds)), (True, (0, 0, 10, 10))),
            ("clip kept on the device", lambda: surface(lambda g: (
                g.translate_transform(2, 0), clipped(g), g.reset_transform())),
             lambda g: (g.is_visible(1, 0), g.is_visible(2, 0), rect(g.clip_bounds)),
             (False, True, (2, 0, 5, 5))),
            # A clip set by a region: Region(Rectangle(2, 2, 3, 3)).
            ("region clip: its corner", lambda: surface(region_clipped),
             lambda g: g.is_visible(2, 2), True),
            ("region clip: left of it", lambda: surface(region_clipped),
             lambda g: g.is_visible(1, 2), False),
            ("region clip: right edge", lambda: surface(region_clipped),
             lambda g: g.is_visible(t.PointF(5, 3)), False),
            ("region clip: visible bounds", lambda: surface(region_clipped),
             lambda g: rect(g.visible_clip_bounds), (2, 2, 3, 3)),
            ("region clip by set_clip", lambda: surface(lambda g: g.set_clip(
                t.Region(t.Rectangle(6, 6, 2, 2)), CM.REPLACE)),
             lambda g: (g.is_visible(6, 6), g.is_visible(5, 6)), (True, False)),
            ("clip of another Graphics", lambda: surface(lambda g: g.set_clip(surface(clipped))),
             lambda g: (g.is_visible(4, 4), g.is_visible(5, 4)), (True, False)),
            # No surface to show anything on.
            ("no image", unimaged, lambda g: (g.is_visible(0, 0), rect(g.visible_clip_bounds)),
             (False, (0, 0, 0, 0))),
            ("image disposed", disposed_image, lambda g: g.is_visible(t.Rectangle(0, 0, 5, 5)), False),
        ]
        self.run_rows(rows)
        g = surface()
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System\.ArgumentException\): "
                                                  r"Parameter is not valid\.$"):
            g.set_clip(t.Rectangle(0, 0, 5, 5), 6)  # no such combine mode
        self.assertEqual(rect(g.clip_bounds), HUGE)

    def test_regions_answer_from_their_shape(self):
        g = surface()
        rows = [
            ("inside", square, lambda r: r.is_visible(1, 2), True),
            ("its top left corner", square, lambda r: r.is_visible(0.0, 0.0), True),
            ("right edge", square, lambda r: r.is_visible(5, 2), False),
            ("bottom edge", square, lambda r: r.is_visible(2, 5), False),
            ("by the right edge", square, lambda r: r.is_visible(4.99, 4.99), True),
            ("PointF", square, lambda r: r.is_visible(t.PointF(1, 2)), True),
            ("PointF, left of it", square, lambda r: r.is_visible(t.PointF(-0.01, 2)), False),
            ("Point", square, lambda r: r.is_visible(t.Point(4, 4)), True),
            ("Point, the far corner", square, lambda r: r.is_visible(t.Point(5, 5)), False),
            ("floats and a Graphics", square, lambda r: r.is_visible(1, 2, g), True),
            ("ints and a Graphics", square, lambda r: r.is_visible(D(4), D(4), g), True),
            ("ints and a Graphics, edge", square, lambda r: r.is_visible(D(5), D(4), g), False),
            ("PointF and a Graphics", square, lambda r: r.is_visible(t.PointF(5, 1), g), False),
            ("Point and a Graphics", square, lambda r: r.is_visible(t.Point(1, 2), g), True),
            ("float rectangle", square, lambda r: r.is_visible(4, 4, 2, 2), True),
            ("float rectangle from the edge", square, lambda r: r.is_visible(5, 0, 1, 1), False),
            ("RectangleF up to the corner", square,
             lambda r: r.is_visible(t.RectangleF(-1, -1, 1, 1)), False),
            ("RectangleF over the corner", square,
             lambda r: r.is_visible(t.RectangleF(-1, -1, 1.5, 1.5)), True),
            ("float rectangle and a Graphics", square,
             lambda r: r.is_visible(4.5, 0, 1, 1, g), True),
            ("RectangleF and a Graphics", square,
             lambda r: r.is_visible(t.RectangleF(0, 5, 1, 1), g), False),
            ("int rectangle", square, lambda r: r.is_visible(D(4), D(4), D(1), D(1)), True),
            ("int rectangle from the edge", square,
             lambda r: r.is_visible(D(0), D(5), D(1), D(1)), False),
            ("Rectangle", square, lambda r: r.is_visible(t.Rectangle(2, 2, 1, 1)), True),
            ("Rectangle of no height", square, lambda r: r.is_visible(t.Rectangle(2, 2, 1, 0)), False),
            ("int rectangle and a Graphics", square,
             lambda r: r.is_visible(D(-1), D(-1), D(2), D(2), g), True),
            ("Rectangle and a Graphics", square,
             lambda r: r.is_visible(t.Rectangle(5, 5, 1, 1), g), False),
            ("infinite", t.Region, lambda r: r.is_visible(-1e6, 1e6), True),
            ("infinite, a rectangle", t.Region, lambda r: r.is_visible(t.Rectangle(-9, -9, 1, 1)), True),
            ("empty", lambda: square(lambda r: r.make_empty()), lambda r: r.is_visible(1, 1), False),
            ("empty, a rectangle", lambda: square(lambda r: r.make_empty()),
             lambda r: r.is_visible(0, 0, 5, 5), False),
            ("made empty by an intersection", lambda: square(lambda r: r.intersect(
                t.Rectangle(6, 6, 1, 1))), lambda r: r.is_visible(0, 0), False),
            ("intersected", lambda: square(lambda r: r.intersect(t.Rectangle(3, 3, 5, 5))),
             lambda r: (r.is_visible(2, 2), r.is_visible(3, 3)), (False, True)),
            ("translated", lambda: square(lambda r: r.translate(1, 1)),
             lambda r: (r.is_visible(0, 0), r.is_visible(5, 5)), (False, True)),
            ("infinite made by a union", lambda: square(lambda r: r.union(t.Region())),
             lambda r: r.is_visible(100, 100), True),
            ("all excluded", lambda: square(lambda r: r.exclude(t.Region())),
             lambda r: r.is_visible(1, 1), False),
        ]
        self.run_rows(rows)

    def run_rows(self, rows):
        for name, make, ask, answer in rows:
            with self.subTest(name):
                self.assertEqual(ask(make()), answer)


if __name__ == "__main__":
    unittest.main()
