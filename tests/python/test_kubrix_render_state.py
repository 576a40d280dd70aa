"""The render state, the entity renderers and their keys, post-processing
and the renderer's variables, as the call log sees them: the drawing
Rectangle by value, the unsigned stencil mask, the stencil-face states, the
byte-wide features of an entity renderer and its two constructors."""

import math
import re
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, disposed_error, wrapper_handle
from kubrix_render_fixture import BINDING, MANAGED, R
from kubrix_root_fixture import carried

u = k.utilities
ctl = korvex_testbed.control()


def logged(name):
    """(entry point, arguments after the receiver) of each call of the
    render class `name` (a constructor has no receiver)."""
    rows = calls(BINDING[name])
    return [(m, a if m.startswith("ctor_") else a.partition(", ")[2]) for m, a in rows]


def made(name):
    """A wrapper of exactly R.<name> over a new managed object of it."""
    return getattr(R, name)._cast_to(carried(MANAGED + name)).value


def record(obj, name):
    """The 16-byte record that the stand-in keeps as property `name`, as its
    four signed 32-bit fields."""
    fields = []
    for i in range(2):
        word = ctl.tb_prop_int(wrapper_handle(obj), ("%s.Raw%d" % (name, i)).encode())
        fields += [word & 0xFFFFFFFF, (word >> 32) & 0xFFFFFFFF]
    return [f - (1 << 32) if f >= 1 << 31 else f for f in fields]


class RenderStateTest(LeakFree):
    def test_constructor_takes_no_argument(self):
        state = R.RenderState()
        self.assertEqual([m for m, _ in logged("RenderState")], ["ctor_000_RenderState"])
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError):
            R.RenderState(1)
        self.assertEqual(logged("RenderState"), [])
        del state

    def test_scissor_box_crosses_by_value(self):
        state = R.RenderState()
        fresh = state.scissor_box  # the out record starts zeroed
        self.assertEqual((fresh.x, fresh.y, fresh.width, fresh.height), (0, 0, 0, 0))
        state.scissor_box = t.Rectangle(10, -20, 300, 200)
        self.assertEqual(record(state, "ScissorBox"), [10, -20, 300, 200])
        first, second = state.scissor_box, state.scissor_box
        self.assertIs(type(first), t.Rectangle)
        self.assertIsNot(first, second)
        self.assertEqual((first.x, first.y, first.width, first.height), (10, -20, 300, 200))
        first.width = 1  # a copy: the state keeps its box until it is assigned
        self.assertEqual(state.scissor_box.width, 300)

    def test_scissor_box_refuses_what_is_no_rectangle(self):
        state = R.RenderState()
        for value, name in ((None, "NoneType"), ((10, 20, 300, 200), "tuple"),
                            (t.RectangleF(1, 2, 3, 4), "korvex.tessaline.RectangleF")):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    state.scissor_box = value
                self.assertEqual(str(caught.exception),
                                 "argument should be Rectangle, not '%s'" % name)
                self.assertEqual(logged("RenderState"), [])

    def test_stencil_mask_is_unsigned(self):
        state = R.RenderState()
        for value in (0, 4294967295, 7.9):
            with self.subTest(value=value):
                state.stencil_mask = value
                self.assertEqual(state.stencil_mask, int(value))
        for value, error in ((-1, OverflowError), (2 ** 32, OverflowError),
                             (math.nan, OverflowError), (True, TypeError), ("1", TypeError)):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                with self.assertRaises(error):
                    state.stencil_mask = value
                self.assertEqual(logged("RenderState"), [])
        self.assertEqual(state.stencil_mask, 7)

    def test_stencil_faces_are_new_wrappers_read_only(self):
        state = R.RenderState()
        for name, entry in (("stencil_front_face", "get_StencilFrontFace"),
                            ("stencil_back_face", "get_StencilBackFace")):
            with self.subTest(name=name):
                first, second = getattr(state, name), getattr(state, name)
                self.assertIs(type(first), R.StencilState)
                self.assertIsNot(first, second)
                self.assertEqual(first, second)  # the state's own stencil state
                with self.assertRaises(AttributeError):
                    setattr(state, name, first)
                ctl.tb_script_result(BINDING["RenderState"].encode(), entry.encode(), b"null")
                self.assertIsNone(getattr(state, name))
                ctl.tb_script_clear(None)
        self.assertNotEqual(state.stencil_front_face, state.stencil_back_face)

    def test_blend_color_and_enumerations(self):
        state = R.RenderState()
        state.blend_color = u.FVector4(1, 2, 3, 4)
        color = state.blend_color
        self.assertIs(type(color), u.FVector4)
        self.assertEqual((color.x, color.w), (1, 4))
        with self.assertRaises(TypeError) as caught:
            state.blend_color = None
        self.assertEqual(str(caught.exception), "can't build FVector4 value from 'NoneType'")
        state.depth_function = R.CompareFunction.L_EQUAL
        self.assertIs(type(state.depth_function), int)
        self.assertEqual(state.depth_function, 3)
        with self.assertRaises(TypeError) as caught:
            state.blend = 1
        self.assertEqual(str(caught.exception), "can't build bool from 'int'")

    def test_compare_to_passes_handles(self):
        state, other = R.RenderState(), R.RenderState()
        ctl.tb_call_log_clear()
        self.assertEqual(state.compare_to(None), 0)
        state.compare_to(other)
        state.compare_to(state)
        args = [a for m, a in logged("RenderState")]
        self.assertEqual(args[0], "null")
        self.assertNotEqual(args[1], args[2])
        self.assertEqual(args[2], korvex_testbed.handle_text(state))
        with self.assertRaises(TypeError) as caught:
            state.compare_to(R.EntityRendererKey("k"))
        self.assertEqual(str(caught.exception),
                         "can't build RenderState value from 'korvex.kubrix.render.EntityRendererKey'")

    def test_with_disposes_and_lets_errors_through(self):
        with self.assertRaises(KeyError):
            with R.RenderState() as state:
                self.assertIs(type(state), R.RenderState)
                raise KeyError("inside")
        self.assertTrue(ctl.tb_handle_is_disposed(wrapper_handle(state)))
        # The handle is kept: the call reaches the disposed state, which refuses.
        with self.assertRaises(RuntimeError) as caught:
            state.blend = True
        self.assertEqual(str(caught.exception),
                         disposed_error("Korvex.Kubrix.Render.RenderState"))


class EntityRendererTest(LeakFree):
    FEATURES = R.EntityRendererFeatures

    def test_constructor_forms(self):
        # (arguments, keywords, the entry called and its arguments)
        table = [
            (("key",), {}, "ctor_001_EntityRenderer", '"key"'),
            ((None,), {}, "ctor_001_EntityRenderer", "null"),
            (("key", self.FEATURES.FRAME_BEGIN), {}, "ctor_000_EntityRenderer", '"key", 1'),
            ((), {"key": "k", "features": 3}, "ctor_000_EntityRenderer", '"k", 3'),
            (("key", 255.9), {}, "ctor_000_EntityRenderer", '"key", 255'),
            (("key", 255), {}, "ctor_000_EntityRenderer", '"key", 255'),
        ]
        for args, kwargs, entry, text in table:
            with self.subTest(args=args, kwargs=kwargs):
                ctl.tb_call_log_clear()
                R.EntityRenderer(*args, **kwargs)
                self.assertEqual(logged("EntityRenderer"), [(entry, text)])

    def test_features_are_one_unsigned_byte(self):
        for value, first in ((256, "value too big to convert to 'Byte'"),
                             (-1.0, "value too small to convert to 'Byte'"),
                             (True, "can't build 'Byte' from 'bool'")):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    R.EntityRenderer("key", value)
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[0], first)
                self.assertIn("at most 1", messages[1])
                self.assertEqual(logged("EntityRenderer"), [])

    def test_methods_pass_their_arguments(self):
        renderer = R.EntityRenderer("key")
        node, entity = k.Node("n"), k.entities.Box()
        ctl.tb_call_log_clear()
        self.assertIsNone(renderer.initialize(None))
        self.assertIsNone(renderer.reset_scene_cache())
        renderer.frame_begin(None, None)
        renderer.prepare_render_queue(None, None, node, entity)
        for resource in (3.5, None, node):
            renderer.render_entity(None, None, node, resource, 2)
        self.assertIsNone(renderer.dispose())
        rows = logged("EntityRenderer")
        self.assertEqual([m for m, _ in rows],
                         ["call_000_Initialize", "call_000_ResetSceneCache",
                          "call_000_FrameBegin", "call_000_PrepareRenderQueue"]
                         + ["call_000_RenderEntity"] * 3 + ["call_000_Dispose"])
        self.assertEqual(rows[2][1], "null, variant(0, null)")
        # the resource is the last variant of each call: float, None, object
        kinds = [re.findall(r"variant\((\d+)", a)[-1] for m, a in rows if m == "call_000_RenderEntity"]
        self.assertEqual(kinds, ["7", "0", "1"])
        self.assertTrue(rows[4][1].endswith(", 2"))

    def test_refusals_call_nothing(self):
        renderer = R.EntityRenderer("key")
        table = [
            (lambda: renderer.initialize("r"), "can't build Renderer value from 'str'"),
            (lambda: renderer.prepare_render_queue(None, None, 1, None),
             "can't build Node value from 'int'"),
            (lambda: renderer.frame_end(None, 1), "can't build IRenderQueue value from 'int'"),
            (lambda: renderer.render_entity(None, None, None, object(), 0), "unknown variant type"),
            (lambda: renderer.reset_scene_cache(1), None),
        ]
        for call, text in table:
            ctl.tb_call_log_clear()
            with self.assertRaises(TypeError) as caught:
                call()
            if text is not None:
                self.assertEqual(str(caught.exception), text)
            self.assertEqual(logged("EntityRenderer"), [])

    def test_no_context_manager(self):
        renderer = R.EntityRenderer("key")
        self.assertFalse(hasattr(renderer, "__enter__"))
        with self.assertRaises((AttributeError, TypeError)):
            with renderer:
                pass


class EntityRendererKeyTest(LeakFree):
    def test_made_from_a_name(self):
        for name, text in (("shadow", '"shadow"'), (None, "null")):
            ctl.tb_call_log_clear()
            self.assertIs(type(R.EntityRendererKey(name)), R.EntityRendererKey)
            self.assertEqual(logged("EntityRendererKey"), [("ctor_000_EntityRendererKey", text)])
        with self.assertRaises(TypeError) as caught:
            R.EntityRendererKey(1)
        self.assertEqual(str(caught.exception), "can't build String from 'int'")
        with self.assertRaises(TypeError):
            R.EntityRendererKey()


class PostProcessingTest(LeakFree):
    def test_an_a3d_object_without_constructor(self):
        with self.assertRaises(TypeError) as caught:
            R.PostProcessing()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        step = made("PostProcessing")
        self.assertIsInstance(step, k.A3DObject)
        self.assertNotIsInstance(step, k.INamedObject)  # a mark only
        step.name = "bloom"
        self.assertEqual(step.name, "bloom")



class TextureUnitProperties(LeakFree):
    """`PostProcessing.input` and `RendererVariableManager.shadowmap`: an
    interface both ways, the type of what is read chosen at run time."""
    ROWS = [("PostProcessing", "input", "set_Input"),
            ("RendererVariableManager", "shadowmap", "set_Shadowmap")]

    def test_texture_units_both_ways(self):
        for owner, name, setter in self.ROWS:
            with self.subTest(name=name):
                obj, texture = made(owner), made("ITexture2D")
                # nothing set: an object of a type no Python type maps
                self.assertIs(type(getattr(obj, name)), R.ITextureUnit)
                ctl.tb_call_log_clear()
                setattr(obj, name, None)
                self.assertIsNone(getattr(obj, name))
                setattr(obj, name, texture)
                read = getattr(obj, name)
                self.assertIs(type(read), R.ITexture2D)
                self.assertIsNot(read, texture)
                args = [a for m, a in logged(owner) if m == setter]
                self.assertEqual(args[0], "variant(0, null)")
                self.assertEqual(args[1], "variant(0, %s)" % korvex_testbed.handle_text(texture))
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    setattr(obj, name, 1)
                self.assertEqual(str(caught.exception),
                                 "can't build ITextureUnit value from 'int'")
                self.assertEqual(logged(owner), [])


class RendererVariablesTest(LeakFree):
    def test_structs_and_floats(self):
        variables = made("RendererVariableManager")
        with self.assertRaises(TypeError) as caught:
            R.RendererVariableManager()
        self.assertEqual(str(caught.exception), "type has no available constructor")
        matrix = u.FMatrix4()
        variables.matrix_view = matrix
        self.assertIs(type(variables.matrix_view), u.FMatrix4)
        self.assertIsNot(variables.matrix_view, variables.matrix_view)
        with self.assertRaises(TypeError) as caught:
            variables.matrix_view = None
        self.assertEqual(str(caught.exception), "can't build FMatrix4 value from 'NoneType'")
        variables.camera_position = u.FVector3(1, 2, 3)
        self.assertEqual(variables.camera_position.z, 3)
        variables.depth_bias = 1
        self.assertEqual(variables.depth_bias, 1.0)
        self.assertIs(type(variables.world_time), float)
        with self.assertRaises(TypeError):
            variables.depth_bias = True
        for name in ("world_time", "matrix_view_projection", "matrix_world_view_projection",
                     "matrix_world", "matrix_world_normal", "viewport_size", "world_ambient"):
            with self.subTest(name=name):
                with self.assertRaises(AttributeError):
                    setattr(variables, name, getattr(variables, name))
        self.assertIs(type(variables.viewport_size), u.FVector2)
        self.assertIs(type(variables.world_ambient), u.FVector3)


if __name__ == "__main__":
    unittest.main()
