"""The render data classes with the call log as oracle: TextureData's three
constructors and its static readers (gated first, None passed on to the
managed side, Python files and wrapped managed streams), its drawing
bitmaps; Viewport's values; StencilState reached through a render state."""

import io
import os
import tempfile
import unittest

import korvex.fluvo
import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text, picture
from kubrix_render_fixture import BINDING, R, wrap
from kubrix_root_fixture import ASSEMBLY, unbound_text

DATA = BINDING["TextureData"]
VIEWPORT = BINDING["Viewport"]
STENCIL = BINDING["StencilState"]
SIX = "width height stride bytes_per_pixel pixel_format data".split()
PIXELS = [0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0x01020304, 0x7F7F7F7F]


def entries(binding):
    return [m for m, _ in calls(binding) if m.startswith(("ctor_", "call_"))]


def error_text(call, error=TypeError):
    try:
        call()
    except error as caught:
        return caught.args[0]
    raise AssertionError("no %s" % error.__name__)


def words(data):
    """The 32-bit little-endian words of a texture's data."""
    return [int.from_bytes(bytes(data[i:i + 4]), "little") for i in range(0, len(data), 4)]


class TextureDataDispatch(LeakFree):
    def test_forms(self):
        values = dict(zip(SIX, (2, 3, 8, 4, 7, b"\x01\xab")))
        cases = [((), {}, "ctor_002_TextureData", ""),
                 (tuple(values.values()), {}, "ctor_000_TextureData", "2, 3, 8, 4, 7, bytes(01ab)"),
                 ((), values, "ctor_000_TextureData", "2, 3, 8, 4, 7, bytes(01ab)"),
                 ((2, 3, 8, 4, 7, None), {}, "ctor_000_TextureData", "2, 3, 8, 4, 7, null")]
        for args, kwargs, entry, logged in cases:
            with self.subTest(entry=entry, args=repr(args), kwargs=sorted(kwargs)):
                korvex_testbed.control().tb_call_log_clear()
                data = R.TextureData(*args, **kwargs)
                self.assertIs(type(data), R.TextureData)
                self.assertEqual(calls(DATA)[0], (entry, logged))
                self.assertEqual(entries(DATA), [entry])
        data = R.TextureData(*values.values())
        self.assertEqual([getattr(data, n) for n in SIX[:5]], [2, 3, 8, 4, 7])
        self.assertEqual(data.data, bytearray(b"\x01\xab"))

    def test_no_form_fits(self):
        for args, kwargs in [((), {"width": 2}), ((1, 2, 3, 4, 5, "text"), {}),
                             ((1, 2, 3, 4, 5, b"", 7), {}), ((True,) * 5 + (b"",), {})]:
            with self.subTest(args=repr(args), kwargs=sorted(kwargs)):
                korvex_testbed.control().tb_call_log_clear()
                messages = error_text(lambda: R.TextureData(*args, **kwargs))
                self.assertEqual(len(messages), 3)
                self.assertEqual(messages[0], messages[1])  # the repeated signature
                self.assertEqual(entries(DATA), [])
        self.assertIn("height", error_text(lambda: R.TextureData(width=2))[0])

    def test_properties_are_read_only_and_data_is_a_new_bytearray(self):
        data = R.TextureData(1, 1, 4, 4, 0, b"abcd")
        first, second = data.data, data.data
        self.assertIs(type(first), bytearray)
        self.assertIsNot(first, second)
        first[0] = 0
        self.assertEqual(data.data, bytearray(b"abcd"))
        for name in SIX:
            with self.subTest(name=name):
                self.assertRaises(AttributeError, setattr, data, name, 1)


class TextureDataReaders(LeakFree):
    def check_texture(self, texture, width, height, pixels):
        self.assertIs(type(texture), R.TextureData)
        self.assertEqual((texture.width, texture.height, texture.stride,
                          texture.bytes_per_pixel, texture.pixel_format),
                         (width, height, 4 * width, 4, korvex_testbed.PIXEL_FORMAT_ARGB))
        self.assertEqual(words(texture.data), pixels)

    def test_from_python_files_and_wrapped_streams(self):
        encoded = picture(3, 2, PIXELS)
        memory = k.utilities.MemoryFileSystem()
        stream = memory.write_file("p.tbim", None)
        stream.write(encoded)
        stream.close()
        sources = [("BytesIO", lambda: io.BytesIO(encoded), "variant(2)"),
                   ("BufferedReader", lambda: io.BufferedReader(io.BytesIO(encoded)), "variant(2)"),
                   ("BufferStream", lambda: korvex.fluvo.BufferStream(encoded), "variant(2)"),
                   ("managed", lambda: memory.read_file("p.tbim", None), "variant(0")]
        for name, source, logged in sources:
            with self.subTest(source=name):
                korvex_testbed.control().tb_call_log_clear()
                self.check_texture(R.TextureData.from_stream(source()), 3, 2, PIXELS)
                self.assertEqual(calls(DATA)[0][0], "call_000_FromStream")
                self.assertTrue(calls(DATA)[0][1].startswith(logged), calls(DATA))
        self.assertEqual(error_text(lambda: R.TextureData.from_stream("p.tbim")),
                         "can't build Stream from 'str'")
        self.assertEqual(error_text(lambda: R.TextureData.from_stream(io.BytesIO(b"TBIM")),
                                    RuntimeError),
                         "Proxy error(System.ArgumentException): Parameter is not valid.")

    def test_from_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "p.tbim")
            with open(path, "wb") as f:
                f.write(picture(2, 3, PIXELS))
            texture = R.TextureData.from_file(file_name=path)
            self.check_texture(texture, 2, 3, PIXELS)
            self.assertEqual(calls(DATA)[0], ("call_000_FromFile", '"%s"' % path))
            missing = os.path.join(folder, "none")
            self.assertIn("FileNotFoundException",
                          error_text(lambda: R.TextureData.from_file(missing), RuntimeError))
        self.assertEqual(error_text(lambda: R.TextureData.from_file(1)),
                         "can't build String from 'int'")

    def test_bitmaps_both_ways(self):
        bitmap = t.Bitmap(2, 1)
        bitmap.set_pixel(1, 0, t.Color.from_argb(1, 2, 3, 4))
        texture = R.TextureData.from_bitmap(bitmap)
        self.check_texture(texture, 2, 1, [0, 0x01020304])
        self.assertEqual(calls(DATA)[0], ("call_000_FromBitmap", handle_text(bitmap)))
        back = texture.to_bitmap()
        self.assertIs(type(back), t.Bitmap)
        self.assertEqual((back.width, back.height), (2, 1))
        self.assertEqual(back.get_pixel(1, 0).to_argb(), 0x01020304)
        self.assertIsNot(texture.to_bitmap(), back)
        made = R.TextureData(5, 4, 20, 4, korvex_testbed.PIXEL_FORMAT_ARGB, None).to_bitmap()
        self.assertEqual((made.width, made.height), (5, 4))
        self.assertEqual(error_text(lambda: R.TextureData.from_bitmap(R.TextureData())),
                         "can't build Bitmap value from 'korvex.kubrix.render.TextureData'")
        self.assertRaises(TypeError, texture.to_bitmap, 1)

    def test_none_reaches_the_managed_side(self):
        cases = [(R.TextureData.from_bitmap, "call_000_FromBitmap", "null", "bitmap"),
                 (R.TextureData.from_stream, "call_000_FromStream", "variant(0, null)", "stream"),
                 (R.TextureData.from_file, "call_000_FromFile", "null", "fileName")]
        for reader, entry, logged, parameter in cases:
            with self.subTest(entry=entry):
                korvex_testbed.control().tb_call_log_clear()
                self.assertEqual(
                    error_text(lambda: reader(None), RuntimeError),
                    "Proxy error(System.ArgumentNullException): Value cannot be null. "
                    "(Parameter '%s')" % parameter)
                self.assertEqual(calls(DATA), [(entry, logged)])


GATE = """
import json
import korvex.kubrix as k
from korvex_testbed import error_chain
R = k.render
out = []
for call in (lambda: R.TextureData.from_bitmap(1), lambda: R.TextureData.from_stream(None),
             lambda: R.TextureData.from_file(None), lambda: R.TextureData(),
             lambda: R.Viewport._is_assignable(None), lambda: R.StencilState._type_of()):
    try:
        call()
        out.append(None)
    except Exception as error:
        out.append(error_chain(error))
print(json.dumps(out))
"""


class Gate(unittest.TestCase):
    def test_statics_check_the_class_before_their_argument(self):
        removed = "%s!%s::get_PixelFormat" % (ASSEMBLY, DATA)
        got = korvex_testbed.run_fresh_json(GATE, env={"KORVEX_TESTBED_REMOVE": removed})
        refused = [["TypeError", unbound_text(DATA, "get_PixelFormat")]]
        self.assertEqual(got, [refused] * 4 + [None, None])


class ViewportValues(LeakFree):
    def setUp(self):
        super().setUp()
        self.viewport = wrap("Viewport")

    def tearDown(self):
        del self.viewport
        super().tearDown()

    def test_values_read_back(self):
        v = self.viewport
        rows = [("enabled", True, True), ("enabled", False, False), ("z_order", -7, -7),
                ("z_order", 2 ** 31 - 1, 2 ** 31 - 1), ("depth_clear", 0.5, 0.5),
                ("depth_clear", 0.1, 0.10000000149011612), ("depth_clear", 3, 3.0)]
        for name, value, read in rows:
            with self.subTest(name=name, value=value):
                setattr(v, name, value)
                self.assertEqual(getattr(v, name), read)
                self.assertIs(type(getattr(v, name)), type(read))

    def test_refused_values(self):
        v = self.viewport
        rows = [("enabled", 1, TypeError, "can't build bool from 'int'"),
                ("z_order", 2 ** 31, OverflowError, None), ("z_order", "1", TypeError, None),
                ("depth_clear", True, TypeError, "can't build 'Single' from 'bool'"),
                ("background_color", None, TypeError, "argument should be Color, not 'NoneType'"),
                ("frustum", 1, TypeError, "can't build Frustum value from 'int'"),
                ("area", None, TypeError, None), ("render_target", None, AttributeError, None)]
        for name, value, error, text in rows:
            with self.subTest(name=name, value=repr(value)):
                korvex_testbed.control().tb_call_log_clear()
                with self.assertRaises(error) as caught:
                    setattr(v, name, value)
                if text:
                    self.assertEqual(caught.exception.args[0], text)
                self.assertEqual([m for m, _ in calls(VIEWPORT) if m.startswith("set_")], [])
        for name in ("frustum", "enabled", "area", "z_order", "background_color", "depth_clear"):
            with self.subTest(deleted=name):
                self.assertRaises(TypeError, delattr, v, name)

    def test_background_color_is_a_new_color_per_read(self):
        v = self.viewport
        color = t.Color.from_argb(10, 20, 30, 40)
        korvex_testbed.control().tb_call_log_clear()
        v.background_color = color
        self.assertEqual(calls(VIEWPORT)[0],
                         ("set_BackgroundColor", handle_text(v) + ", color(10, 20, 30, 40)"))
        first, second = v.background_color, v.background_color
        self.assertIs(type(first), t.Color)
        self.assertIsNot(first, second)
        self.assertEqual((first.a, first.r, first.g, first.b), (10, 20, 30, 40))
        self.assertEqual(first, second)

    def test_objects_are_new_per_read(self):
        v = self.viewport
        frustum = wrap("Viewport").frustum  # none kept yet
        self.assertIsNone(frustum)
        camera = k.entities.Camera()
        v.frustum = camera
        first, second = v.frustum, v.frustum
        self.assertIsInstance(first, k.entities.Frustum)
        self.assertIsNot(first, second)
        self.assertEqual(handle_text(first).split("#")[0], handle_text(camera).split("#")[0])
        v.frustum = None
        self.assertIsNone(v.frustum)
        rect = k.utilities.RelativeRectangle()
        v.area = rect
        area = v.area
        self.assertIs(type(area), k.utilities.RelativeRectangle)
        self.assertIsNot(area, v.area)

    def test_render_target_takes_the_run_time_type(self):
        # The window's own type when the types map knows it, an IRenderTarget
        # wrapper for a type no Python type maps, None for none.
        ctl = korvex_testbed.control()
        rows = [("Korvex.Kubrix.Render.IRenderWindow", R.IRenderWindow),
                ("Korvex.Kubrix.Render.IRenderTexture", R.IRenderTexture),
                (None, R.IRenderTarget), ("null", type(None))]
        for scripted, expected in rows:
            with self.subTest(scripted=scripted):
                ctl.tb_script_result(VIEWPORT, "get_RenderTarget", scripted)
                target = self.viewport.render_target
                self.assertIs(type(target), expected)
                del target
        ctl.tb_script_result(VIEWPORT, "get_RenderTarget", None)
        self.assertIsNot(self.viewport.render_target, self.viewport.render_target)


class Stencils(LeakFree):
    def test_a_face_wrapper_sets_the_managed_state(self):
        state = R.RenderState()
        for name in ("stencil_front_face", "stencil_back_face"):
            with self.subTest(name=name):
                face = getattr(state, name)
                self.assertIs(type(face), R.StencilState)
                self.assertIsNot(face, getattr(state, name))
                korvex_testbed.control().tb_call_log_clear()
                for prop, setter in (("compare", "set_Compare"), ("fail_action", "set_FailAction"),
                                     ("depth_fail_action", "set_DepthFailAction"),
                                     ("pass_action", "set_PassAction")):
                    setattr(face, prop, 3)
                    self.assertEqual(calls(STENCIL)[-1], (setter, handle_text(face) + ", 3"))
                    self.assertEqual(getattr(face, prop), 3)
                    self.assertIs(type(getattr(face, prop)), int)
                face.compare = 1.9
                self.assertEqual(face.compare, 1)
                self.assertRaises(TypeError, setattr, face, "compare", True)
                self.assertRaises(OverflowError, setattr, face, "compare", 2 ** 31)
                self.assertRaises(TypeError, delattr, face, "compare")
                del face
        for cls in (R.StencilState, R.Viewport):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(error_text(cls), "type has no available constructor")
        self.assertFalse(R.StencilState._is_assignable(3))


if __name__ == "__main__":
    unittest.main()
