"""The renderer, its render factory, render parameters and render resources
of korvex.kubrix.render: `create_renderer` behind the type's gate, on the
type and on an instance's type; renderers and render resources as context
managers; the rendering resources the factory makes, whose Python types are
chosen at run time; the target a renderer renders into; the asset
directories as a live list; and what a failed wrapping gives back. The call
log is the oracle."""

import os
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import (LeakFree, calls, disposed_error, error_chain, handle_text, png_pixels,
                            wrapper_handle)

from kubrix_render_fixture import BINDING, MANAGED, R
from drawing_fixture import check_disposed_members

CTL = korvex_testbed.control()
RENDERER = BINDING["Renderer"]
FACTORY = BINDING["RenderFactory"]
PARAMETERS = BINDING["RenderParameters"]
OBJECT_HOST = "Korvex.Marlux.Interop.ObjectHost"
CHAINED = "one or more refereced type is not initialized"


def type_error(call):
    with unittest.TestCase().assertRaises(TypeError) as caught:
        call()
    return caught.exception


def managed(type_name, carrier):
    """A wrapper of a new managed object of the class `type_name` of this
    namespace: handed to Python through the renderer `carrier`'s node, then
    typed by the class's `_cast_as`."""
    handle = CTL.tb_object_new(MANAGED + type_name, 0)
    CTL.tb_prop_set_object(wrapper_handle(carrier), "Node", handle)
    CTL.tb_handle_free(handle)
    return getattr(R, type_name)._cast_as(carrier.node).value


class CreateRenderer(LeakFree):
    def test_on_the_type_and_on_an_instance_type(self):
        r = R.Renderer.create_renderer()
        other = type(r).create_renderer()
        self.assertIs(type(r), R.Renderer)
        self.assertIs(type(other), R.Renderer)
        self.assertNotEqual(handle_text(r), handle_text(other))
        CTL.tb_call_log_clear()
        r.create_renderer().create_renderer()
        self.assertEqual(calls(RENDERER), [("call_000_CreateRenderer", "")] * 2)

    def test_no_constructor_and_no_arguments(self):
        cases = [
            (lambda: R.Renderer(), "type has no available constructor"),
            (lambda: R.RenderFactory(), "type has no available constructor"),
            (lambda: R.RenderResource(), "type has no available constructor"),
            (lambda: R.Renderer.create_renderer(1), "create_renderer() takes no arguments (1 given)"),
            (lambda: R.Renderer.create_renderer(x=1), "create_renderer() takes no keyword arguments"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                self.assertIn(text, str(type_error(call)))
        self.assertEqual(calls(RENDERER), [])

    def test_a_null_or_failing_call(self):
        CTL.tb_script_result(RENDERER, "CreateRenderer", "null")
        self.assertIsNone(R.Renderer.create_renderer())
        CTL.tb_script_result(RENDERER, "CreateRenderer", None)
        CTL.tb_throw_next(RENDERER, "call_000_CreateRenderer", "System.InvalidOperationException",
                          "no device")
        with self.assertRaises(RuntimeError) as caught:
            R.Renderer.create_renderer()
        self.assertEqual(str(caught.exception),
                         "Proxy error(System.InvalidOperationException): no device")


GATE = """
import json
import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import calls, error_chain
R = k.render
CTL = korvex_testbed.control()

def attempt(call):
    before = CTL.tb_live_handles()
    try:
        call()
        error = None
    except TypeError as e:
        error = error_chain(e)
    return [error, CTL.tb_live_handles() - before]

r = R.Renderer.create_renderer() if %(make)r else None
p = R.RenderParameters(True, 32, 24, 8)
CTL.tb_call_log_clear()
out = [attempt(lambda: %(call)s)]
out.append(calls(%(binding)r))
print(json.dumps(out))
"""


class Gate(unittest.TestCase):
    """Fresh interpreters where a binding fails: `create_renderer` gates
    before it calls anything; a result whose type cannot be used gives its
    handle back at once."""

    def run_case(self, removed, call, binding, make=False):
        code = GATE % {"call": call, "binding": binding, "make": make}
        return korvex_testbed.run_fresh_json(code, env={"KORVEX_TESTBED_REMOVE": removed})

    def binding_text(self, binding, method):
        return ("While initializing the host for the '%s (Assembly=WrpInterop.Korvex.Kubrix)' "
                "type, an error occurred - Method '%s' not found (error=-2146233069)"
                % (binding, method))

    def test_create_renderer_gates_first(self):
        placeholder = "Korvex.Marlux.Interop.SiApiDisposable"
        cases = [
            (RENDERER, "get_FallbackEntityRenderer",
             [["TypeError", self.binding_text(RENDERER, "get_FallbackEntityRenderer")]]),
            (placeholder, "btp_IsAssignable",
             [["TypeError", CHAINED], ["TypeError", self.binding_text(placeholder, "btp_IsAssignable")]]),
        ]
        for owner, method, chain in cases:
            with self.subTest(removed=owner):
                attempt, called = self.run_case(owner + "::" + method,
                                                "R.Renderer.create_renderer()", RENDERER)
                self.assertEqual(attempt, [chain, 0])
                self.assertEqual(called, [])

    def test_a_result_that_cannot_be_wrapped_is_given_back(self):
        cases = [
            ("RenderFactory", "r.render_factory", RENDERER, "get_RenderFactory"),
            ("IRenderTexture", "r.render_factory.create_render_texture(p, 64, 64)", FACTORY,
             "call_001_CreateRenderTexture"),
        ]
        for broken, call, binding, entry in cases:
            with self.subTest(broken=broken):
                attempt, called = self.run_case(BINDING[broken] + "::btp_IsAssignable", call,
                                                binding, make=True)
                self.assertEqual(attempt, [[["TypeError", self.binding_text(
                    BINDING[broken], "btp_IsAssignable")]], 0])
                self.assertEqual([method for method, _ in called][-1], entry)


class Disposal(LeakFree):
    def test_with_disposes_at_the_end(self):
        carrier = R.Renderer.create_renderer()
        for name, make in (("Renderer", R.Renderer.create_renderer),
                           ("RenderResource", lambda: managed("RenderResource", carrier))):
            with self.subTest(type=name):
                obj = make()
                self.assertIs(type(obj), getattr(R, name))
                text = handle_text(obj)
                CTL.tb_call_log_clear()
                with obj as entered:
                    self.assertIs(entered, obj)
                    self.assertEqual(calls(OBJECT_HOST), [])
                self.assertEqual(calls(OBJECT_HOST), [("Dispose", text)])
                self.assertTrue(CTL.tb_handle_is_disposed(wrapper_handle(obj)))

    def test_an_exception_gets_through_and_members_reach_the_disposed_renderer(self):
        r = R.Renderer.create_renderer()
        text = handle_text(r)
        CTL.tb_call_log_clear()
        with self.assertRaises(ValueError):
            with r:
                raise ValueError("inside")
        self.assertEqual(calls(OBJECT_HOST), [("Dispose", text)])
        with self.assertRaises(RuntimeError) as caught:
            r.clear_cache()
        self.assertEqual(str(caught.exception), disposed_error(MANAGED + "Renderer"))
        self.assertEqual(calls(RENDERER), [("call_000_ClearCache", text)])


class DisposedResources(LeakFree):
    def test_members_of_disposed_objects_refuse_and_object_members_answer(self):
        # (what, a new object, a member call, the managed type)
        renderer = R.Renderer.create_renderer()
        factory = renderer.render_factory
        parameters = R.RenderParameters(True, 32, 24, 8)
        cases = [
            ("Renderer", R.Renderer.create_renderer, lambda o: o.render_factory, "Renderer"),
            ("render texture", lambda: factory.create_render_texture(parameters, 8, 8),
             lambda o: o.targets, "IRenderTexture"),
            ("texture unit", lambda: factory.create_texture_unit(), lambda o: o.width,
             "ITexture2D"),
            ("RenderState", R.RenderState, lambda o: setattr(o, "blend", True), "RenderState"),
        ]
        for what, make, member, managed_type in cases:
            with self.subTest(what):
                check_disposed_members(self, make, member, MANAGED + managed_type)


class WithFactory(LeakFree):
    """A renderer, its factory and render parameters, made before the
    live handles are counted."""

    def setUp(self):
        self.renderer = R.Renderer.create_renderer()
        self.factory = self.renderer.render_factory
        self.parameters = R.RenderParameters(True, 32, 24, 8)
        super().setUp()


class Factory(WithFactory):

    def test_resources_come_out_as_their_interfaces(self):
        # (call, Python type, managed type, entry point, arguments after the
        # factory, kept properties)
        f, p = self.factory, self.parameters
        shader = f.create_shader_program(None)
        declaration = k.utilities.VertexDeclaration()
        tt = R.TextureType
        P, S, D = handle_text(p), handle_text(shader), handle_text(declaration)
        cases = [
            (lambda: f.create_render_texture(p, 640, 480), "IRenderTexture", "IRenderTexture",
             "call_001_CreateRenderTexture", [P, "640", "480"], {}),
            (lambda: f.create_render_texture(p, 2, 640, 480), "IRenderTexture", "IRenderTexture",
             "call_000_CreateRenderTexture", [P, "2", "640", "480"], {}),
            (lambda: f.create_cube_render_texture(parameters=p, width=64, height=32),
             "IRenderTexture", "IRenderTexture", "call_000_CreateCubeRenderTexture",
             [P, "64", "32"], {}),
            (lambda: f.create_render_window(p, None), "IRenderWindow", "IRenderWindow",
             "call_000_CreateRenderWindow", [P, "null"], {}),
            (lambda: f.create_texture_unit(), "ITexture2D", "ITexture2D",
             "call_001_CreateTextureUnit", [], {"Type": 1}),
            (lambda: f.create_texture_unit(tt.TEXTURE_1D), "ITexture1D", "ITexture1D",
             "call_000_CreateTextureUnit", ["0"], {"Type": 0}),
            (lambda: f.create_texture_unit(texture_type=tt.CUBE_MAP), "ITextureCubemap",
             "ITextureCubemap", "call_000_CreateTextureUnit", ["3"], {"Type": 3}),
            (lambda: f.create_texture_unit(tt.TEXTURE_3D), "ITextureUnit", "ITextureUnit",
             "call_000_CreateTextureUnit", ["2"], {"Type": 2}),
            (lambda: f.create_vertex_buffer(declaration), "IVertexBuffer", "IVertexBuffer",
             "call_000_CreateVertexBuffer", [D], {}),
            (lambda: f.create_index_buffer(), "IIndexBuffer", "IIndexBuffer",
             "call_000_CreateIndexBuffer", [], {}),
            (lambda: f.create_uniform_buffer(256), "IBuffer", "IBuffer",
             "call_000_CreateUniformBuffer", ["256"], {"Size": 256}),
            (lambda: f.create_descriptor_set(shader), "IDescriptorSet", "IDescriptorSet",
             "call_000_CreateDescriptorSet", [S], {}),
            (lambda: f.create_pipeline(shader, None, declaration, R.DrawOperation.TRIANGLES),
             "IPipeline", "IPipeline", "call_000_CreatePipeline", [S, "null", D, "3"],
             {"DrawOperation": 3}),
        ]
        factory = handle_text(f)
        for call, py_type, managed_type, entry, args, kept in cases:
            with self.subTest(entry=entry, args=args):
                CTL.tb_call_log_clear()
                made = call()
                self.assertEqual(calls(FACTORY), [(entry, ", ".join([factory] + args + ["ptr"]))])
                self.assertIs(type(made), getattr(R, py_type))
                self.assertTrue(handle_text(made).startswith(MANAGED + managed_type + "#"))
                for name, value in kept.items():
                    self.assertEqual(CTL.tb_prop_int(wrapper_handle(made), name), value)

    def test_render_texture_targets(self):
        # One 2D texture unit per target, in the texture's targets.
        f, p = self.factory, self.parameters
        for args, count in (((p, 640, 480), 1), ((p, 2, 640, 480), 2), ((p, 0, 1, 1), 0),
                            ((p, -1, 1, 1), 0)):
            with self.subTest(args=args[1:]):
                targets = f.create_render_texture(*args).targets
                self.assertEqual([type(t) for t in targets], [R.ITexture2D] * count)
                self.assertEqual([CTL.tb_prop_int(wrapper_handle(t), "Type") for t in targets],
                                 [1] * count)  # TextureType.TEXTURE_2D
        CTL.tb_call_log_clear()
        with self.assertRaises(RuntimeError):
            f.create_render_texture(p, 2 ** 31 - 1, 1, 1)
        self.assertEqual([m for m, _ in calls(FACTORY)], ["call_000_CreateRenderTexture"])

    def test_scripted_results(self):
        # A null result is None; a run-time type wins only where it lists the
        # declared interface.
        f, p = self.factory, self.parameters
        cases = [
            ("CreateIndexBuffer", "null", f.create_index_buffer, None),
            ("CreateTextureUnit", "null", f.create_texture_unit, None),
            ("CreateTextureUnit", MANAGED + "ITextureCubemap", f.create_texture_unit,
             R.ITextureCubemap),
            ("CreateRenderTexture", MANAGED + "ITexture1D", lambda: f.create_render_texture(p, 8, 8),
             R.IRenderTexture),
            ("CreateRenderWindow", MANAGED + "IRenderTexture",
             lambda: f.create_render_window(p, None), R.IRenderWindow),
        ]
        for method, answer, call, expected in cases:
            with self.subTest(method=method, answer=answer):
                CTL.tb_script_result(FACTORY, method, answer)
                made = call()
                CTL.tb_script_result(FACTORY, method, None)
                if expected is None:
                    self.assertIsNone(made)
                else:
                    self.assertIs(type(made), expected)
                    self.assertTrue(handle_text(made).startswith(answer + "#"))

    def test_a_failing_call_makes_nothing(self):
        for entry, call in (("call_000_CreateIndexBuffer", self.factory.create_index_buffer),
                            ("call_000_CreateRenderTexture",
                             lambda: self.factory.create_render_texture(self.parameters, 2, 8, 8))):
            with self.subTest(entry=entry):
                CTL.tb_call_log_clear()
                CTL.tb_throw_next(FACTORY, entry, "System.InvalidOperationException", "lost")
                with self.assertRaises(RuntimeError):
                    call()
                self.assertEqual([m for m, _ in calls(FACTORY)], [entry])

    def test_shader_programs_are_a_class_result(self):
        glsl = managed("GLSLSource", self.renderer)
        text = handle_text(glsl)
        program = self.factory.create_shader_program(glsl)
        self.assertIs(type(program), R.ShaderProgram)
        self.assertEqual(calls(FACTORY), [("call_000_CreateShaderProgram",
                                           "%s, %s" % (handle_text(self.factory), text))])

    def test_refused_arguments_call_nothing(self):
        f, p = self.factory, self.parameters
        cases = [
            (lambda: f.create_index_buffer(1), "create_index_buffer() takes no arguments (1 given)"),
            (lambda: f.create_render_window(p, 5), "can't build WindowHandle value from 'int'"),
            (lambda: f.create_render_window(self.renderer, None),
             "can't build RenderParameters value from 'korvex.kubrix.render.Renderer'"),
            (lambda: f.create_shader_program(p),
             "can't build ShaderSource value from 'korvex.kubrix.render.RenderParameters'"),
            (lambda: f.create_uniform_buffer("64"), "'str'"),
        ]
        CTL.tb_call_log_clear()
        for call, text in cases:
            with self.subTest(text=text):
                self.assertIn(text, str(type_error(call)))
        self.assertEqual(calls(FACTORY), [])


class RenderTarget(WithFactory):

    def test_none_until_the_renderer_renders(self):
        r = self.renderer
        self.assertIsNone(r.render_target)
        texture = self.factory.create_render_texture(self.parameters, 64, 64)
        r.render(texture)
        # Declared IRenderTarget; its run-time type lists that interface.
        target = r.render_target
        self.assertIs(type(target), R.IRenderTexture)
        self.assertEqual(target, texture)
        self.assertIsNot(r.render_target, target)
        window = self.factory.create_render_window(self.parameters, None)
        r.execute(r.get_post_processing("bloom"), window)
        self.assertIs(type(r.render_target), R.IRenderWindow)
        self.assertEqual(r.render_target, window)
        CTL.tb_call_log_clear()
        r.render(None)
        self.assertIsNone(r.render_target)
        self.assertEqual(calls(RENDERER), [("call_000_Render", "%s, variant(0, null)" % handle_text(r)),
                                           ("get_RenderTarget", "%s, ptr" % handle_text(r))])

    def test_targets_have_the_size_and_give_bitmaps_of_it(self):
        # (a render texture, its width and height, its target units)
        f, p = self.factory, self.parameters
        cases = [(lambda: f.create_render_texture(p, 5, 3), (5, 3), 1),
                 (lambda: f.create_render_texture(p, 2, 7, 4), (7, 4), 2),
                 (lambda: f.create_render_texture(parameters=p, width=3, height=9), (3, 9), 1),
                 (lambda: f.create_cube_render_texture(p, 6, 2), (6, 2), 1)]
        for make, (width, height), count in cases:
            with self.subTest(size=(width, height), count=count):
                texture = make()
                self.assertEqual((texture.size.width, texture.size.height), (width, height))
                units = list(texture.targets)
                self.assertEqual(len(units), count)
                for unit in units:
                    self.assertEqual((unit.width, unit.height), (width, height))
                    bitmap = unit.to_bitmap()
                    self.assertIs(type(bitmap), t.Bitmap)
                    self.assertEqual((bitmap.width, bitmap.height), (width, height))
                    self.assertEqual(bitmap.get_pixel(width - 1, height - 1).to_argb(), 0)
        del texture, units, unit, bitmap

    def test_viewports_are_kept_and_clear_the_pixels(self):
        f, p, r = self.factory, self.parameters, self.renderer
        texture = f.create_render_texture(p, 2, 4, 3)
        camera, area = k.entities.Camera(), k.utilities.RelativeRectangle()
        back, front = t.Color.from_argb(255, 10, 20, 30), t.Color.from_argb(128, 1, 2, 3)
        self.assertEqual(list(texture.viewports), [])
        made = [texture.create_viewport(camera, front, area),
                texture.create_viewport(camera, area),
                texture.create_viewport(camera=camera),
                texture.create_viewport(camera, back, area)]
        self.assertEqual(list(texture.viewports), made)
        self.assertEqual([handle_text(v.frustum) for v in made], [handle_text(camera)] * 4)
        self.assertEqual([v.enabled for v in made], [True] * 4)
        self.assertEqual([v.background_color.to_argb() for v in made],
                         [front.to_argb(), 0, 0, back.to_argb()])

        def pixels():
            return [(u.to_bitmap().get_pixel(0, 0).to_argb(), u.to_bitmap().get_pixel(3, 2).to_argb())
                    for u in texture.targets]
        self.assertEqual(pixels(), [(0, 0)] * 2)  # nothing drawn before the renderer renders
        # The viewport of the highest z order clears last; a disabled one not at all.
        made[0].z_order = 5
        made[3].enabled = False
        r.render(texture)
        self.assertEqual(pixels(), [(front.to_argb(), front.to_argb())] * 2)
        made[0].enabled = False
        made[3].enabled = True
        r.render(texture)
        self.assertEqual(pixels(), [(back.to_argb(), back.to_argb())] * 2)
        del made

    def test_what_is_no_render_target_is_refused(self):
        r = self.renderer
        unit = self.factory.create_texture_unit()
        CTL.tb_call_log_clear()
        cases = [
            (lambda: r.render(1), "can't build IRenderTarget value from 'int'"),
            (lambda: r.render(unit),
             "can't build IRenderTarget value from 'korvex.kubrix.render.ITexture2D'"),
            (lambda: r.execute(None, [self.renderer]), "can't build IRenderTarget value from 'list'"),
            (lambda: r.execute(unit, None),
             "can't build PostProcessing value from 'korvex.kubrix.render.ITexture2D'"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                self.assertEqual(str(type_error(call)), text)
        self.assertEqual([m for m, _ in calls(RENDERER)], [])


class Pictures(WithFactory):
    """What rendering leaves in pixels: Scene.render draws the scene through
    the camera into a bitmap or a named file, and a render texture's units
    save what the renderer cleared them with."""

    RED, BLUE = 0xFFFF0000, 0xFF0000FF

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.path = os.path.join(self.folder, "x.png")
        # A red 4-unit box at the origin, seen from 10 units along +Z
        # (through the default field of view of 45 degrees).
        U = k.utilities
        self.scene, self.camera = k.Scene(), k.entities.Camera("eye")
        self.eye = self.scene.root_node.create_child_node("eye", self.camera)
        self.eye.transform.translation = U.Vector3(0, 0, 10)
        self.camera.look_at = U.Vector3(0, 0, 0)
        red = k.shading.LambertMaterial("red")
        red.diffuse_color = U.Vector3(1, 0, 0)
        self.scene.root_node.create_child_node("box", k.entities.Box(4, 4, 4), red)
        self.options = k.ImageRenderOptions()
        self.options.background_color = t.Color.from_argb(255, 0, 0, 255)
        del red
        super().setUp()

    def span(self, bitmap):
        """The size of the picture, the colours of its corner and its centre,
        and the first and last column of the centre row that are red."""
        w, h = bitmap.width, bitmap.height
        argb = [bitmap.get_pixel(x, h // 2).to_argb() & 0xFFFFFFFF for x in range(w)]
        red = [x for x, c in enumerate(argb) if c == self.RED]
        return ((w, h), bitmap.get_pixel(0, 0).to_argb() & 0xFFFFFFFF, argb[w // 2],
                (red[0], red[-1]) if red else None)

    def test_into_a_bitmap(self):
        bitmap = t.Bitmap(40, 30)
        self.scene.render(self.camera, bitmap)
        self.assertEqual(self.span(bitmap), ((40, 30), 0, self.RED, (11, 28)))
        self.scene.render(self.camera, bitmap, self.options)
        self.assertEqual(self.span(bitmap), ((40, 30), self.BLUE, self.RED, (11, 28)))
        # The camera given is the one looking: moved to the right, it sees
        # the box further left, and its right side; a camera that no node
        # places sits at the origin, inside the box, and sees it all round.
        self.eye.transform.translation = k.utilities.Vector3(3, 0, 10)
        self.camera.look_at = k.utilities.Vector3(3, 0, 0)
        self.scene.render(self.camera, bitmap, self.options)
        self.assertEqual(self.span(bitmap)[3], (0, 16))
        self.scene.render(k.entities.Camera(), bitmap, self.options)
        self.assertEqual(self.span(bitmap), ((40, 30), self.RED, self.RED, (0, 39)))

    def written(self):
        """The size of the picture in the file when it is a PNG file (read as
        a standard decoder reads it), else the file's first four bytes."""
        with open(self.path, "rb") as f:
            data = f.read()
        return png_pixels(data)[:2] if data[:4] == b"\x89PNG" else data[:4]

    def test_into_a_file(self):
        png, bmp = t.imaging.ImageFormat.png, t.imaging.ImageFormat.bmp
        # (the call, what the file holds, its format: a PNG file where PNG
        # or no format is asked, else the stand-ins' own)
        rows = [(lambda: self.scene.render(self.camera, self.path),
                 ((640, 480), 0, self.RED, (175, 464)), (640, 480)),
                (lambda: self.scene.render(self.camera, self.path, t.Size(80, 60), png),
                 ((80, 60), 0, self.RED, (22, 57)), (80, 60)),
                (lambda: self.scene.render(self.camera, self.path, t.Size(80, 60), png, self.options),
                 ((80, 60), self.BLUE, self.RED, (22, 57)), (80, 60)),
                (lambda: self.scene.render(self.camera, self.path, t.Size(80, 60), bmp, self.options),
                 ((80, 60), self.BLUE, self.RED, (22, 57)), b"TBIM")]
        for call, expected, written in rows:
            with self.subTest(expected=expected, written=written):
                if os.path.exists(self.path):
                    os.remove(self.path)
                call()
                self.assertEqual(self.span(t.Bitmap(self.path)), expected)
                self.assertEqual(self.written(), written)

    def test_textures_save_what_was_rendered(self):
        texture = self.factory.create_render_texture(self.parameters, 6, 4)
        texture.create_viewport(self.camera, t.Color.from_argb(255, 0, 0, 255), k.utilities.RelativeRectangle())
        self.renderer.render(texture)
        unit = texture.targets[0]
        bitmap = t.Bitmap(1, 1)
        unit.save(bitmap)
        self.assertEqual(self.span(bitmap)[:3], ((6, 4), self.BLUE, self.BLUE))
        # (the format asked, the file's format)
        for image_format, written in ((t.imaging.ImageFormat.png, (6, 4)), (None, (6, 4)),
                                      (t.imaging.ImageFormat.bmp, b"TBIM")):
            with self.subTest(written=written):
                unit.save(self.path, image_format)
                self.assertEqual(self.span(t.Bitmap(self.path))[:3], ((6, 4), self.BLUE, self.BLUE))
                self.assertEqual(self.written(), written)


class RendererProperties(LeakFree):
    def test_kept_objects_come_as_new_wrappers(self):
        r = R.Renderer.create_renderer()
        for name, py_type in (("render_factory", R.RenderFactory),
                              ("variables", R.RendererVariableManager)):
            with self.subTest(property=name):
                first, second = getattr(r, name), getattr(r, name)
                self.assertIs(type(first), py_type)
                self.assertIsNot(first, second)
                self.assertEqual(first, second)
                self.assertEqual(handle_text(first), handle_text(second))

    def test_asset_directories_are_a_live_list(self):
        r = R.Renderer.create_renderer()
        first = r.asset_directories
        self.assertEqual(type(first).__name__, "_ListWrapper_CBE911FC")
        first.append("textures")
        first.append("shaders")
        second = r.asset_directories
        self.assertIsNot(second, first)
        self.assertEqual(list(second), ["textures", "shaders"])
        with self.assertRaises(AttributeError):
            r.asset_directories = ["elsewhere"]
        CTL.tb_script_result(RENDERER, "get_AssetDirectories", "null")
        self.assertIsNone(r.asset_directories)


class Parameters(LeakFree):
    def test_the_constructor_keeps_its_arguments(self):
        cases = [
            ((True, 32.9, 24, 8), {}, "true, 32, 24, 8", (True, 32, 24, 8)),
            ((), dict(double_buffering=False, color_bits=16, depth_bits=0, stencil_bits=-1),
             "false, 16, 0, -1", (False, 16, 0, -1)),
        ]
        for args, kwargs, logged, values in cases:
            with self.subTest(args=args, kwargs=kwargs):
                CTL.tb_call_log_clear()
                p = R.RenderParameters(*args, **kwargs)
                self.assertEqual(calls(PARAMETERS), [("ctor_000_RenderParameters", logged)])
                self.assertEqual((p.double_buffering, p.color_bits, p.depth_bits, p.stencil_bits),
                                 values)

    def test_refused_arguments_create_nothing(self):
        cases = [
            ((1, 32, 24, 8), "can't build bool from 'int'"),
            ((True, "32", 24, 8), "'str'"),
            ((True, 32, 24), "(pos 4)"),
            ((True, 32, 24, 8, 0), "at most 4 arguments (5 given)"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                self.assertIn(text, str(type_error(lambda: R.RenderParameters(*args))))
        self.assertEqual(calls(PARAMETERS), [])


if __name__ == "__main__":
    unittest.main()
