"""The members of the render interfaces: what a derived interface takes from
its base interface (the base's accessors and methods, bound and called on the
base's binding class with the derived object's handle), the overload sets of
`load_data`, `create_viewport`, `save` and `to_bitmap`, and the drawing
values they exchange."""

import os
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, wrapper_handle
from kubrix_generic_fixture import ARRAYS
from kubrix_render_fixture import BINDING, MANAGED, R
from kubrix_root_fixture import carried

ctl = korvex_testbed.control()
E = k.entities
U = k.utilities


def make(name):
    """A wrapper of exactly the render interface `name` over a new managed
    object of that type."""
    return getattr(R, name)._cast_to(carried(MANAGED + name)).value


def logged(*names):
    """(binding class, entry point, arguments) of the calls the binding
    classes of the render types `names` logged, in order."""
    rows = []
    for name in names:
        rows += [(name, m, a) for m, a in calls(BINDING[name])]
    return rows


def entries(name):
    return [m for m, _ in calls(BINDING[name])]


def owner(args):
    """The managed object an entry point was called on (its first
    argument), by type name."""
    return args.split(",")[0].split("#")[0]


def foreign_array(m8, count):
    """A managed array of the catalogue row `m8` behind a wrapper of another
    type (a PropertyCollection), as only the managed side can tell it."""
    handle = ARRAYS.tbg_array_new(m8, count)
    carrier = k.A3DObject()
    ctl.tb_prop_set_object(wrapper_handle(carrier), "Properties", handle)
    ctl.tb_handle_free(handle)
    return carrier.properties


def run(call):
    ctl.tb_call_log_clear()
    return call()


# What a derived interface takes from its base: (interface, use of a shared
# member, base interface, the base's entry point that serves it).
SHARED = [
    ("IIndexBuffer", lambda o: o.size, "IBuffer", "get_Size"),
    ("IVertexBuffer", lambda o: o.size, "IBuffer", "get_Size"),
    ("IRenderTexture", lambda o: o.size, "IRenderTarget", "get_Size"),
    ("IRenderWindow", lambda o: setattr(o, "size", t.Size(2, 3)), "IRenderTarget", "set_Size"),
    ("IRenderTexture", lambda o: o.create_viewport(None), "IRenderTarget", "call_002_CreateViewport"),
    ("IRenderWindow", lambda o: o.create_viewport(E.Camera(), U.RelativeRectangle()), "IRenderTarget",
     "call_001_CreateViewport"),
    ("ITexture1D", lambda o: o.width, "ITextureUnit", "get_Width"),
    ("ITexture2D", lambda o: setattr(o, "mipmap", 3), "ITextureUnit", "set_Mipmap"),
    ("ITextureCubemap", lambda o: o.scroll, "ITextureUnit", "get_Scroll"),
]

# The members of each interface in the order of its tables: `__enter__` and
# `__exit__`, its own methods, the methods shared from its base, then its own
# properties and the shared ones (built-in helpers left out).
TABLES = {
    "IBuffer": ["__enter__", "__exit__", "load_data", "size"],
    "IIndexBuffer": ["__enter__", "__exit__", "load_data", "index_data_type", "count", "size"],
    "IVertexBuffer": ["__enter__", "__exit__", "load_data", "vertex_declaration", "size"],
    "IDescriptorSet": ["__enter__", "__exit__", "begin_update"],
    "IPipeline": ["__enter__", "__exit__"],
    "ICommandList": ["draw", "draw_index", "push_constants", "bind_pipeline", "bind_vertex_buffer",
                     "bind_index_buffer", "bind_descriptor_set"],
    "IRenderQueue": ["add"],
    "IRenderTarget": ["__enter__", "__exit__", "create_viewport", "size", "viewports"],
    "IRenderTexture": ["__enter__", "__exit__", "create_viewport", "targets", "depth_texture",
                       "size", "viewports"],
    "IRenderWindow": ["__enter__", "__exit__", "create_viewport", "size", "viewports"],
    "ITextureUnit": ["__enter__", "__exit__", "type", "width", "height", "depth", "u_wrap", "v_wrap",
                     "w_wrap", "minification", "magnification", "mipmap", "scroll", "scale"],
    "ITexture1D": ["__enter__", "__exit__", "save", "load", "to_bitmap", "type", "width", "height",
                   "depth", "u_wrap", "v_wrap", "w_wrap", "minification", "magnification", "mipmap",
                   "scroll", "scale"],
    "ITextureCubemap": ["__enter__", "__exit__", "load", "save", "to_bitmap", "type", "width",
                        "height", "depth", "u_wrap", "v_wrap", "w_wrap", "minification",
                        "magnification", "mipmap", "scroll", "scale"],
}


class SharedMembers(LeakFree):
    def test_shared_members_call_the_base_binding_class(self):
        for name, use, base, entry in SHARED:
            with self.subTest(name=name, entry=entry):
                obj = make(name)
                run(lambda: use(obj))
                self.assertEqual([(b, m) for b, m, _ in logged(name, base)], [(base, entry)])
                self.assertEqual(owner(logged(base)[0][2]), MANAGED + name)

    def test_tables_hold_own_members_then_shared_ones(self):
        for name, members in TABLES.items():
            with self.subTest(name=name):
                names = [n for n in vars(getattr(R, name))
                         if not n.startswith("_") or n in ("__enter__", "__exit__")]
                self.assertEqual([n for n in names if n != "get_type"], members)
                self.assertEqual(names.index("get_type"),
                                 len([m for m in members if callable(getattr(getattr(R, name), m))]))

    def test_shared_state_is_the_managed_objects(self):
        # A value written through the derived interface reads back through a
        # wrapper of the base interface over the same object, and the other
        # way round.
        texture = make("ITexture2D")
        texture.u_wrap = 2.0
        unit = R.ITextureUnit._cast_to(texture).value
        self.assertEqual((texture.u_wrap, unit.u_wrap), (2, 2))
        unit.scale = U.Vector2(0.5, 4.0)
        self.assertEqual((texture.scale.x, texture.scale.y), (0.5, 4.0))
        window = make("IRenderWindow")
        window.size = t.Size(640, 480)
        target = R.IRenderTarget._cast_to(window).value
        self.assertEqual((target.size.width, target.size.height), (640, 480))

    def test_refused_values_leave_shared_properties_alone(self):
        window = make("IRenderWindow")
        window.size = t.Size(8, 6)
        texture = make("ITextureCubemap")
        texture.scroll = U.Vector2(1.0, 2.0)
        for obj, name, value in ((window, "size", None), (window, "size", (8, 6)),
                                 (texture, "scroll", None), (texture, "u_wrap", "1")):
            with self.subTest(name=name, value=value):
                self.assertRaises(TypeError, setattr, obj, name, value)
                self.assertRaises(TypeError, delattr, obj, name)
        self.assertEqual((window.size.width, window.size.height), (8, 6))
        self.assertEqual((texture.scroll.x, texture.scroll.y), (1.0, 2.0))


class DepthTexture(LeakFree):
    def test_depth_texture_by_run_time_type(self):
        target = make("IRenderTexture")
        self.assertIs(type(target.depth_texture), R.ITextureUnit)  # an unwrapped class
        kept = make("ITexture2D")
        ctl.tb_prop_set_object(wrapper_handle(target), "DepthTexture", wrapper_handle(kept))
        texture = target.depth_texture
        self.assertIs(type(texture), R.ITexture2D)
        self.assertTrue(ctl.tb_handle_same_object(wrapper_handle(texture), wrapper_handle(kept)))
        run(lambda: texture.height)
        self.assertEqual(entries("ITextureUnit"), ["get_Height"])
        ctl.tb_script_result(BINDING["IRenderTexture"], "get_DepthTexture", "null")
        self.assertIsNone(target.depth_texture)


def tri_mesh():
    return E.TriMesh("t", None)


# (interface, positional arguments, keywords, binding class called, entry
# point, the arguments after the object's handle as the call log shows them,
# None where they do not matter).
LOAD_DATA = [
    ("IBuffer", (b"ab",), {}, "IBuffer", "call_000_LoadData", "bytes(6162)"),
    ("IIndexBuffer", (None,), {}, "IIndexBuffer", "call_000_LoadData", "null"),
    ("IIndexBuffer", (tri_mesh,), {}, "IIndexBuffer", "call_000_LoadData", None),
    ("IIndexBuffer", ([0, 1, 2],), {}, "IIndexBuffer", "call_001_LoadData", "variant(2, [0, 1, 2])"),
    ("IIndexBuffer", (b"\x00\x01",), {}, "IIndexBuffer", "call_001_LoadData", "variant(3, [0, 1])"),
    ("IIndexBuffer", (), {"indices": (4, 5)}, "IIndexBuffer", "call_001_LoadData", "variant(3, [4, 5])"),
    ("IIndexBuffer", (lambda: foreign_array("A4A29720", 1),), {}, "IIndexBuffer",
     "call_001_LoadData", None),
    ("IIndexBuffer", (lambda: foreign_array("110A8374", 1),), {}, "IIndexBuffer",
     "call_002_LoadData", None),
    ("IIndexBuffer", (lambda: foreign_array("A2718E40", 1),), {}, "IIndexBuffer",
     "call_003_LoadData", None),
    ("IIndexBuffer", (), {"data": b"ab"}, "IBuffer", "call_000_LoadData", "bytes(6162)"),
    ("IVertexBuffer", (None,), {}, "IVertexBuffer", "call_000_LoadData", "null"),
    ("IVertexBuffer", (tri_mesh,), {}, "IVertexBuffer", "call_000_LoadData", None),
    ("IVertexBuffer", ((1.0, 2.0),), {}, "IVertexBuffer", "call_001_LoadData", None),
    ("IVertexBuffer", ([1, 2],), {}, "IVertexBuffer", "call_001_LoadData", None),
    ("IVertexBuffer", (b"ab",), {}, "IVertexBuffer", "call_001_LoadData", None),
    ("IVertexBuffer", (), {"data": b"ab"}, "IBuffer", "call_000_LoadData", "bytes(6162)"),
    ("IVertexBuffer", (), {"data": None}, "IBuffer", "call_000_LoadData", "null"),
]


def made(value):
    return value() if callable(value) else value


class LoadData(LeakFree):
    def test_each_call_reaches_one_form(self):
        # Subtest labels hold no wrappers: unittest keeps them past tearDown.
        for row, (name, args, kwargs, binding, entry, text) in enumerate(LOAD_DATA):
            with self.subTest(row=row, name=name, entry=entry):
                obj = make(name)
                args = tuple(made(a) for a in args)
                self.assertIsNone(run(lambda: obj.load_data(*args, **kwargs)))
                log = logged(name, "IBuffer") if name != "IBuffer" else logged(name)
                self.assertEqual([(b, m) for b, m, _ in log], [(binding, entry)])
                self.assertEqual(owner(log[0][2]), MANAGED + name)
                if text is not None:
                    self.assertEqual(log[0][2].split(", ", 1)[1], text)

    def test_no_form_lists_every_message_the_base_form_last(self):
        own = ["can't build TriMesh value from 'float'"]
        cases = [("IIndexBuffer", own + ["can't build Array value from 'float'"] * 3),
                 ("IVertexBuffer", own + ["can't build Array value from 'float'"])]
        for name, messages in cases:
            with self.subTest(name=name):
                obj = make(name)
                with self.assertRaises(TypeError) as caught:
                    run(lambda: obj.load_data(1.5))
                self.assertEqual(caught.exception.args,
                                 (messages + ["can't build byte[] from 'float'"],))
                self.assertEqual(logged(name, "IBuffer"), [])

    def test_a_managed_error_of_the_base_form_comes_through(self):
        obj = make("IIndexBuffer")
        ctl.tb_throw_next(BINDING["IBuffer"], "call_000_LoadData", "System.IO.IOException", "full")
        with self.assertRaises(RuntimeError) as caught:
            run(lambda: obj.load_data(data=b"x"))
        self.assertIn("full", str(caught.exception))
        self.assertEqual(entries("IIndexBuffer"), [])


class CreateViewport(LeakFree):
    def test_forms_by_arguments_on_every_target(self):
        camera, rect = E.Camera(), U.RelativeRectangle()
        cases = [((camera, t.Color.red, rect), {}, "call_000_CreateViewport"),
                 ((camera, rect), {}, "call_001_CreateViewport"),
                 ((), {"camera": camera, "rect": rect}, "call_001_CreateViewport"),
                 ((camera,), {}, "call_002_CreateViewport"),
                 ((None,), {}, "call_002_CreateViewport")]
        for name in ("IRenderTarget", "IRenderTexture", "IRenderWindow"):
            target = make(name)
            for row, (args, kwargs, entry) in enumerate(cases):
                with self.subTest(name=name, row=row):
                    viewport = run(lambda: target.create_viewport(*args, **kwargs))
                    self.assertIs(type(viewport), R.Viewport)
                    self.assertEqual(entries("IRenderTarget"), [entry])
                    self.assertEqual(entries(name) if name != "IRenderTarget" else [], [])

    def test_no_form_lists_three_messages(self):
        target = make("IRenderWindow")
        for row, args in enumerate(((E.Camera(), t.Color.red), (1,), ())):
            with self.subTest(row=row):
                with self.assertRaises(TypeError) as caught:
                    run(lambda: target.create_viewport(*args))
                self.assertEqual(len(caught.exception.args[0]), 3)
                self.assertEqual(entries("IRenderTarget"), [])
        with self.assertRaises(TypeError) as caught:
            target.create_viewport(1)
        self.assertIn("can't build Camera value from 'int'", caught.exception.args[0])


class Textures(LeakFree):
    def test_flat_textures_save_load_and_make_bitmaps(self):
        data = R.TextureData._cast_to(carried(MANAGED + "TextureData")).value
        bitmap = t.Bitmap(2, 2)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "a.png")
        for name in ("ITexture1D", "ITexture2D"):
            texture = make(name)
            cases = [(lambda: texture.save(path, t.imaging.ImageFormat.png), "call_000_Save"),
                     (lambda: texture.save(bitmap), "call_001_Save"),
                     (lambda: texture.load(data), "call_000_Load"),
                     (lambda: texture.load(bitmap=None), "call_000_Load")]
            for call, entry in cases:
                with self.subTest(name=name, entry=entry):
                    self.assertIsNone(run(call))
                    self.assertEqual(entries(name), [entry])
            with self.subTest(name=name, entry="call_001_Save", bitmap=None):
                with self.assertRaises(RuntimeError) as caught:  # as the library refuses it
                    run(lambda: texture.save(None))
                self.assertIn("ArgumentNullException", str(caught.exception))
                self.assertEqual(entries(name), ["call_001_Save"])
                del caught
            with self.subTest(name=name, entry="call_000_ToBitmap"):
                self.assertIsInstance(run(texture.to_bitmap), t.Bitmap)
                self.assertEqual(entries(name), ["call_000_ToBitmap"])
                self.assertRaises(TypeError, texture.to_bitmap, 0)
        texture = make("ITexture2D")
        run(lambda: texture.save(path, t.imaging.ImageFormat.png))
        self.assertIn('"%s"' % path, calls(BINDING["ITexture2D"])[0][1])

    def test_cube_map_takes_a_face(self):
        cube = make("ITextureCubemap")
        data = R.TextureData._cast_to(carried(MANAGED + "TextureData")).value
        bitmap = run(lambda: cube.to_bitmap(R.CubeFace.NEGATIVE_Y))
        self.assertIsInstance(bitmap, t.Bitmap)
        self.assertEqual(calls(BINDING["ITextureCubemap"])[0][0], "call_000_ToBitmap")
        self.assertEqual(calls(BINDING["ITextureCubemap"])[0][1].split(", ")[1], "3")
        for call, entry in ((lambda: cube.save(0, bitmap), "call_000_Save"),
                            (lambda: cube.load(face=5, data=data), "call_000_Load")):
            with self.subTest(entry=entry):
                self.assertIsNone(run(call))
                self.assertEqual(entries("ITextureCubemap"), [entry])
        for row, call in enumerate((cube.to_bitmap, lambda: cube.save(bitmap), lambda: cube.load(data))):
            with self.subTest(row=row):
                self.assertRaises(TypeError, run, call)
                self.assertEqual(entries("ITextureCubemap"), [])


if __name__ == "__main__":
    unittest.main()
