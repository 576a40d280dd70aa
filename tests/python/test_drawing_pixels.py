"""What the drawing calls leave in a bitmap's pixels, what a saved picture
holds as a PNG file, and the values the library publishes or always
answers: a product fault in a drawing call (a coordinate, a size, a colour
or an overload swapped), in a file name or in a Guid shows here."""

import os
import shutil
import tempfile
import unittest
import uuid

import korvex.tessaline as t
import korvex_testbed
from drawing_fixture import canvas
from korvex_testbed import LeakFree, disposed_error, png_pixels

d2 = t.drawing2d
im = t.imaging

WHITE, RED, BLUE = 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF
ART = {WHITE: ".", RED: "R", BLUE: "B"}


def argb(bitmap, x, y):
    return bitmap.get_pixel(x, y).to_argb() & 0xFFFFFFFF


def art(bitmap):
    """The pixels as rows of characters: '.' white, 'R' red, 'B' blue, '?'
    any other colour."""
    return ["".join(ART.get(argb(bitmap, x, y), "?") for x in range(bitmap.width))
            for y in range(bitmap.height)]


# A 3 x 2 block at (2, 1), drawn by every form.
BLOCK = ["........",
         "..RRR...",
         "..RRR...",
         "........",
         "........",
         "........"]


class ShapesTest(LeakFree):
    def test_every_fill_form_fills_its_rectangle(self):
        red = t.SolidBrush(t.Color.red)
        rows = [
            lambda g: g.fill_rectangle(red, 2, 1, 3, 2),
            lambda g: g.fill_rectangle(red, 2.0, 1.0, 3.0, 2.0),
            lambda g: g.fill_rectangle(red, t.Rectangle(2, 1, 3, 2)),
            lambda g: g.fill_rectangle(red, t.RectangleF(2, 1, 3, 2)),
            lambda g: g.fill_rectangles(red, [t.RectangleF(2, 1, 3, 2)]),
            lambda g: g.fill_polygon(red, [t.PointF(2, 1), t.PointF(5, 1), t.PointF(5, 3), t.PointF(2, 3)]),
            lambda g: g.fill_polygon(red, [t.PointF(2, 1), t.PointF(5, 1), t.PointF(5, 3),
                                           t.PointF(2, 3)], d2.FillMode.WINDING),
            lambda g: g.fill_region(red, t.Region(t.Rectangle(2, 1, 3, 2))),
            lambda g: g.fill_path(red, self.path(lambda p: p.add_rectangle(t.Rectangle(2, 1, 3, 2)))),
            lambda g: g.draw_string("abc", t.Font("n", 2), red, 2, 1),  # 1 x 2.5 per character
        ]
        for index, draw in enumerate(rows):
            with self.subTest(index=index):
                bitmap, g = canvas()
                draw(g)
                expected = BLOCK if index != 9 else BLOCK[:3] + ["..RRR..."] + BLOCK[4:]
                self.assertEqual(art(bitmap), expected)

    def test_a_pixel_is_filled_when_its_centre_is_inside(self):
        red = t.SolidBrush(t.Color.red)
        rows = [(t.RectangleF(0.2, 0.2, 0.6, 0.6), [(0, 0)]),
                (t.RectangleF(0.6, 0.6, 0.6, 0.6), []),
                (t.RectangleF(0.5, 0.5, 1, 1), [(1, 1)]),  # the right and bottom edges are inside
                (t.RectangleF(1.4, 0, 0.2, 1), [(1, 0)])]
        for rect, points in rows:
            with self.subTest(rect=(rect.x, rect.y, rect.width, rect.height)):
                bitmap, g = canvas(3, 3)
                g.fill_rectangle(red, rect)
                self.assertEqual([(x, y) for y in range(3) for x in range(3) if argb(bitmap, x, y) == RED],
                                 points)

    @staticmethod
    def path(add):
        path = d2.GraphicsPath()
        add(path)
        return path

    def test_lines_take_their_ends_width_and_colour(self):
        # Pixels are sampled at their centres, (x + 0.5, y + 0.5); a centre
        # on a right or bottom edge is inside: a one-pixel line along x = 1
        # draws column 1, and a line through pixel centres draws both ends.
        rows = [
            (lambda g, pen: g.draw_line(pen, 1, 2, 1, 4), [(1, 2), (1, 3)]),
            (lambda g, pen: g.draw_line(pen, 1.0, 2.0, 1.0, 4.0), [(1, 2), (1, 3)]),
            (lambda g, pen: g.draw_line(pen, t.Point(1, 2), t.Point(1, 4)), [(1, 2), (1, 3)]),
            (lambda g, pen: g.draw_line(pen, t.PointF(1, 2), t.PointF(1, 4)), [(1, 2), (1, 3)]),
            (lambda g, pen: g.draw_line(pen, t.PointF(1.5, 2.5), t.PointF(1.5, 4.5)),
             [(1, 2), (1, 3), (1, 4)]),
            (lambda g, pen: g.draw_lines(pen, [t.PointF(0, 0), t.PointF(2, 0), t.PointF(2, 1)]),
             [(0, 0), (1, 0), (2, 0)]),
            (lambda g, pen: g.draw_lines(pen, [t.PointF(0.5, 0.5), t.PointF(2.5, 0.5), t.PointF(2.5, 1.5)]),
             [(0, 0), (1, 0), (2, 0), (2, 1)]),
            (lambda g, pen: g.draw_rectangle(pen, 3, 1, 2, 1),
             [(3, 1), (4, 1), (5, 1), (3, 2), (4, 2)]),
        ]
        for index, (draw, points) in enumerate(rows):
            with self.subTest(index=index):
                bitmap, g = canvas()
                draw(g, t.Pen(t.Color.blue))
                blue = [(x, y) for y in range(bitmap.height) for x in range(bitmap.width)
                        if argb(bitmap, x, y) == BLUE]
                self.assertEqual(sorted(blue), sorted(points))
        bitmap, g = canvas()
        g.draw_line(t.Pen(t.Color.from_argb(255, 10, 20, 30), 3), 0, 2, 7, 2)
        self.assertEqual([argb(bitmap, 4, y) for y in range(5)],
                         [WHITE, 0xFF0A141E, 0xFF0A141E, 0xFF0A141E, WHITE])

    def test_ellipses_and_images(self):
        bitmap, g = canvas(9, 7)
        g.fill_ellipse(t.SolidBrush(t.Color.red), 1, 1, 6, 4)
        # The pixels whose centres lie inside, as symmetric as the ellipse.
        self.assertEqual(art(bitmap)[:6], [".........", "..RRRR...", ".RRRRRR..", ".RRRRRR..",
                                           "..RRRR...", "........."])
        source = t.Bitmap(2, 1)
        source.set_pixel(0, 0, t.Color.red)
        source.set_pixel(1, 0, t.Color.blue)
        rows = [lambda g: g.draw_image(source, 3, 2),
                lambda g: g.draw_image(source, t.Point(3, 2)),
                lambda g: g.draw_image(source, t.RectangleF(3, 2, 4, 1)),
                lambda g: g.draw_image_unscaled(source, 3, 2)]
        for index, draw in enumerate(rows):
            with self.subTest(index=index):
                bitmap, g = canvas()
                draw(g)
                rows = art(bitmap)
                self.assertEqual(rows[2], "...RRBB." if index == 2 else "...RB...")
                self.assertEqual(rows[1] + rows[3], "." * 16)

    def test_world_transform_and_clear(self):
        bitmap, g = canvas()
        self.assertEqual(list(g.transform.elements), [1, 0, 0, 1, 0, 0])
        g.translate_transform(2, 1)
        g.scale_transform(3, 2)
        self.assertEqual(list(g.transform.elements), [3, 0, 0, 2, 2, 1])
        g.fill_rectangle(t.SolidBrush(t.Color.red), 0, 0, 1, 1)
        self.assertEqual(art(bitmap), BLOCK)
        g.reset_transform()
        g.clear(t.Color.blue)
        self.assertEqual({argb(bitmap, x, y) for x in range(8) for y in range(6)}, {BLUE})

    def test_brushes_give_their_colours(self):
        bitmap, g = canvas(9, 2)
        # The colour at each pixel's centre: the ends are the centres of 0 and 8.
        g.fill_rectangle(d2.LinearGradientBrush(t.PointF(0.5, 0), t.PointF(8.5, 0), t.Color.red,
                                                t.Color.blue), 0, 0, 9, 1)
        g.fill_rectangle(d2.HatchBrush(d2.HatchStyle.VERTICAL, t.Color.blue, t.Color.red),
                         0, 1, 9, 1)
        self.assertEqual([argb(bitmap, x, 0) for x in (0, 4, 8)], [RED, 0xFF800080, BLUE])
        self.assertEqual(art(bitmap)[1], "BRRRRRRRB")
        bitmap, g = canvas(2, 1)
        g.fill_rectangle(t.SolidBrush(t.Color.from_argb(128, 0, 0, 255)), 0, 0, 1, 1)
        self.assertEqual(argb(bitmap, 0, 0), 0xFF7F7FFF)  # blended over white

    def test_null_tools_are_refused_as_the_library_refuses_them(self):
        pen, brush = t.Pen(t.Color.red), t.SolidBrush(t.Color.red)
        path = self.path(lambda p: p.add_rectangle(t.Rectangle(1, 1, 2, 2)))
        square = [t.PointF(1, 1), t.PointF(3, 1), t.PointF(3, 3)]
        rows = [(lambda g: g.draw_line(None, 0, 1, 7, 1), "pen"),
                (lambda g: g.draw_lines(None, square), "pen"),
                (lambda g: g.draw_rectangle(None, 1, 1, 2, 2), "pen"),
                (lambda g: g.draw_ellipse(None, 1, 1, 2, 2), "pen"),
                (lambda g: g.draw_path(None, path), "pen"),
                (lambda g: g.draw_path(pen, None), "path"),
                (lambda g: g.draw_polygon(pen, None), "points"),
                (lambda g: g.fill_rectangle(None, 1, 1, 2, 2), "brush"),
                (lambda g: g.fill_rectangle(None, t.RectangleF(1, 1, 2, 2)), "brush"),
                (lambda g: g.fill_rectangles(brush, None), "rects"),
                (lambda g: g.fill_ellipse(None, 1, 1, 2, 2), "brush"),
                (lambda g: g.fill_polygon(brush, None), "points"),
                (lambda g: g.fill_polygon(None, square), "brush"),
                (lambda g: g.fill_path(brush, None), "path"),
                (lambda g: g.fill_region(brush, None), "region"),
                (lambda g: g.draw_string("ab", t.Font("n", 2), None, 1, 1), "brush"),
                (lambda g: g.draw_image(None, 1, 1), "image"),
                (lambda g: g.draw_image(None, t.RectangleF(1, 1, 2, 2)), "image"),
                (lambda g: g.draw_image(t.Bitmap(1, 1), None), "destPoints"),
                (lambda g: g.multiply_transform(None), "matrix"),
                (lambda g: setattr(g, "transform", None), "value"),
                (lambda g: t.Pen(None), "brush"),
                (lambda g: t.Pen(None, 2.0), "brush")]
        for index, (draw, parameter) in enumerate(rows):
            with self.subTest(index=index, parameter=parameter):
                bitmap, g = canvas()
                with self.assertRaises(RuntimeError) as caught:
                    draw(g)
                self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                 "Value cannot be null. (Parameter '%s')" % parameter)
                self.assertEqual(art(bitmap), ["." * 8] * 6)
                self.assertTrue(g.transform.is_identity)
        del caught

    def test_a_point_list_is_read_and_its_faults_reported(self):
        bitmap, g = canvas()
        bad = [t.PointF(1, 1), "corner", t.PointF(3, 3)]
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.Exception\): "
                                                  r"TypeError: .*'str'"):
            g.fill_polygon(t.SolidBrush(t.Color.red), bad)
        # The brush is asked about first, as the library does.
        with self.assertRaisesRegex(RuntimeError, r"\(Parameter 'brush'\)$"):
            g.fill_polygon(None, bad)
        self.assertEqual(art(bitmap), ["." * 8] * 6)

    def test_a_generic_family_is_a_new_object_on_each_read(self):
        first = t.FontFamily.generic_monospace
        first.__exit__(None, None, None)
        again = t.FontFamily.generic_monospace
        self.assertIsNot(again, first)
        self.assertEqual(again.name, "Courier New")
        self.assertNotEqual(korvex_testbed.handle_text(again), korvex_testbed.handle_text(first))

    def test_a_pen_disposed_while_an_argument_converts_is_refused(self):
        import decimal
        bitmap, g = canvas()
        pen = t.Pen(t.Color.red)

        class Disposing(decimal.Decimal):
            def as_tuple(self):
                pen.__exit__(None, None, None)
                return decimal.Decimal.as_tuple(self)

        with self.assertRaises(RuntimeError) as caught:
            g.draw_line(pen, Disposing(0), 1, 7, 1)
        self.assertEqual(str(caught.exception), disposed_error("System.Drawing.Pen"))
        self.assertEqual(art(bitmap)[1], "........")
        del caught


class PictureTest(LeakFree):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)
        super().tearDown()

    def test_saved_as_a_png_file_and_read_back(self):
        bitmap, g = canvas(3, 2)
        bitmap.set_pixel(2, 1, t.Color.from_argb(128, 1, 2, 3))
        bitmap.set_pixel(0, 1, t.Color.red)
        saves = [("a.png", lambda path: bitmap.save(path)),
                 ("b.png", lambda path: bitmap.save(path, im.ImageFormat.png))]
        for name, save in saves:
            with self.subTest(name):
                path = os.path.join(self.folder, name)
                save(path)
                with open(path, "rb") as f:
                    width, height, rows = png_pixels(f.read())
                self.assertEqual((width, height), (3, 2))
                self.assertEqual((rows[0][:4], rows[1][:4], rows[1][8:]),
                                 (b"\xff\xff\xff\xff", b"\xff\x00\x00\xff", b"\x01\x02\x03\x80"))
                again = t.Bitmap(path)
                self.assertEqual((again.width, again.height, argb(again, 2, 1)), (3, 2, 0x80010203))
                self.assertEqual(again.raw_format, im.ImageFormat.png)
                self.assertNotEqual(again.raw_format, im.ImageFormat.bmp)

    def test_copies_sizes_and_turns(self):
        source = t.Bitmap(3, 2)
        source.set_pixel(0, 0, t.Color.red)
        source.set_pixel(2, 1, t.Color.blue)
        copy = source.clone()
        self.assertEqual((copy.width, copy.height, argb(copy, 0, 0), argb(copy, 2, 1)),
                         (3, 2, RED, BLUE))
        for made in (t.Bitmap(source, t.Size(2, 3)), t.Bitmap(source, 2, 3)):
            self.assertEqual((made.width, made.height, argb(made, 0, 0), argb(made, 1, 2)),
                             (2, 3, RED, BLUE))
        source.rotate_flip(t.RotateFlipType.ROTATE_90_FLIP_NONE)
        self.assertEqual((source.width, source.height, argb(source, 1, 0), argb(source, 0, 2)),
                         (2, 3, RED, BLUE))

    def test_refusals(self):
        rows = [(lambda: t.Bitmap(0, 5), "System.ArgumentException): Parameter is not valid."),
                (lambda: t.Bitmap(5, -1), "System.ArgumentException): Parameter is not valid."),
                (lambda: t.Bitmap("/nowhere/a\0b.png"),
                 "System.IO.FileNotFoundException): Could not find file '/nowhere/a\0b.png'.")]
        for call, text in rows:
            with self.subTest(text), self.assertRaises(RuntimeError) as caught:
                call()
            self.assertEqual(str(caught.exception), "Proxy error(" + text)
        del caught


PNG = "b96b3caf-0728-11d3-9d7b-0000f81ef32e"


class PublishedTest(LeakFree):
    def test_published_guids(self):
        rows = [(im.ImageFormat, "memory_bmp", "b96b3caa-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "bmp", "b96b3cab-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "emf", "b96b3cac-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "wmf", "b96b3cad-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "jpeg", "b96b3cae-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "png", PNG),
                (im.ImageFormat, "gif", "b96b3cb0-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "tiff", "b96b3cb1-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "exif", "b96b3cb2-0728-11d3-9d7b-0000f81ef32e"),
                (im.ImageFormat, "icon", "b96b3cb5-0728-11d3-9d7b-0000f81ef32e"),
                (im.FrameDimension, "page", "7462dc86-6180-4c7e-8e3f-ee7333a7a483"),
                (im.FrameDimension, "resolution", "84236f7b-3bd3-428f-8dab-4ea1439ca315"),
                (im.FrameDimension, "time", "6aedbd6d-3fb5-418a-83a6-7f45229dc872"),
                (im.Encoder, "QUALITY", "1d5be4b5-fa4a-452d-9cdd-5db35105e7eb"),
                (im.Encoder, "COMPRESSION", "e09d739d-ccd4-44ee-8eba-3fbf8be4fc58"),
                (im.Encoder, "COLOR_DEPTH", "66087055-ad66-4c7c-9a18-38a2310b8337")]
        for cls, name, guid in rows:
            with self.subTest(name):
                self.assertEqual(getattr(cls, name).guid, uuid.UUID(guid))

    def test_equal_and_hashed_by_guid(self):
        made = im.ImageFormat(uuid.UUID(PNG))
        self.assertEqual(made.guid, uuid.UUID(PNG))
        self.assertTrue(im.ImageFormat.png == im.ImageFormat.png)
        self.assertTrue(made == im.ImageFormat.png)
        self.assertEqual(hash(made), hash(im.ImageFormat.png))
        self.assertFalse(made == im.ImageFormat.gif)
        self.assertFalse(im.FrameDimension(uuid.UUID(PNG)) == im.ImageFormat.png)

    def test_what_the_library_always_answers(self):
        g = t.Graphics.from_image(t.Bitmap(1, 1))
        self.assertEqual((g.dpi_x, g.dpi_y, g.page_scale, g.transform.is_identity),
                         (96, 96, 1, True))
        self.assertEqual([f.name for f in (t.FontFamily.generic_serif, t.FontFamily.generic_sans_serif,
                                           t.FontFamily.generic_monospace)],
                         ["Times New Roman", "Microsoft Sans Serif", "Courier New"])
        font = t.Font("n", 12)
        self.assertEqual((font.height, font.size_in_points), (20, 12))
        brush = d2.LinearGradientBrush(t.Point(0, 0), t.Point(4, 0), t.Color.red, t.Color.blue)
        self.assertTrue(brush.transform.is_identity)
        self.assertEqual([c.to_argb() & 0xFFFFFFFF for c in brush.linear_colors], [RED, BLUE])
        rows = [((b"ab",), 1), (("ab",), 2), ((1, 2), 5), ((b"ab", True), 7), ((1, 4, 3, 9), 8)]
        for args, value_type in rows:
            with self.subTest(args=args):
                self.assertEqual(im.EncoderParameter(im.Encoder.QUALITY, *args).value_type,
                                 value_type)
        path = d2.GraphicsPath()
        path.add_bezier(0, 0, 1, 1, 2, 1, 3, 0)
        self.assertEqual(path.point_count, 4)
        path.add_ellipse(0, 0, 4, 2)
        self.assertEqual(path.point_count, 17)
        path.add_string("ab\ncd", t.FontFamily.generic_serif, 0, 10, t.Point(0, 0), t.StringFormat())
        self.assertEqual(path.point_count, 25)


if __name__ == "__main__":
    unittest.main()
