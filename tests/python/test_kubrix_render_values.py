"""The render namespace's values, one sweep over every property of every
class and interface with the call log as oracle: a good value of the
property's kind is passed as the log shows and reads back in its read type;
a value of a wrong kind raises the converter's text and calls nothing;
deletion raises TypeError and calls nothing; a read-only property refuses
assignment and deletion. Then the particular values: an unsigned mask,
the scissor box by value, the list of asset directories, the unsigned
error code."""

import decimal
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
import kubrix_dispatch_model as formats_model
from korvex_testbed import LeakFree, calls, handle_text, wrapper_handle
from kubrix_render_fixture import BINDING, R, is_wrapper, obtain
from kubrix_root_fixture import carried

u = k.utilities

# The properties of each type in its getset order: (Python name, managed
# name, value kind, "rw" or "ro"). Kinds: bool, int32, uint32, float32,
# str, bytes, enum:<Enumeration>, class:<Class> (a render class, or a root
# or entities class by its path), struct:<Struct> (utilities), iface:<Interface>,
# Size and Rectangle (drawing values by record), list (of str),
# ilist:<Element> (a managed IList of render elements).
STAGES = ("compute_shader ComputeShader {0} rw; geometry_shader GeometryShader {0} rw;"
          " vertex_shader VertexShader {0} rw; fragment_shader FragmentShader {0} rw")
TEXTURE_UNIT = ("type Type int32 ro; width Width int32 ro; height Height int32 ro;"
                " depth Depth int32 ro; u_wrap UWrap int32 rw; v_wrap VWrap int32 rw;"
                " w_wrap WWrap int32 rw; minification Minification int32 rw;"
                " magnification Magnification int32 rw; mipmap Mipmap int32 rw;"
                " scroll Scroll struct:Vector2 rw; scale Scale struct:Vector2 rw")
PROPERTIES = {
    "DriverException": "error_code ErrorCode uint32 ro",
    "GLSLSource": STAGES.format("str"),
    "SPIRVSource": "maximum_descriptor_sets MaximumDescriptorSets int32 rw; " +
                   STAGES.format("bytes"),
    "ShaderSet": "lambert Lambert class:ShaderProgram rw; phong Phong class:ShaderProgram rw;"
                 " pbr Pbr class:ShaderProgram rw; fallback Fallback class:ShaderProgram rw",
    "ShaderVariable": "name Name str ro",
    "IBuffer": "size Size int32 ro",
    "IIndexBuffer": "index_data_type IndexDataType int32 ro; count Count int32 ro",
    "IVertexBuffer": "vertex_declaration VertexDeclaration class:utilities.VertexDeclaration ro",
    "IRenderTarget": "size Size Size rw; viewports Viewports ilist:Viewport ro",
    "IRenderTexture": "targets Targets ilist:ITextureUnit ro;"
                      " depth_texture DepthTexture iface:ITextureUnit ro",
    "ITextureUnit": TEXTURE_UNIT,
    "Renderer": "shader_set ShaderSet class:ShaderSet rw;"
                " variables Variables class:RendererVariableManager ro;"
                " preset_shaders PresetShaders enum:PresetShaders rw;"
                " render_factory RenderFactory class:RenderFactory ro;"
                " asset_directories AssetDirectories list ro;"
                " post_processings PostProcessings ilist:PostProcessing ro;"
                " enable_shadows EnableShadows bool rw;"
                " render_target RenderTarget iface:IRenderTarget ro;"
                " node Node class:Node rw; frustum Frustum class:entities.Frustum rw;"
                " render_stage RenderStage enum:RenderStage ro;"
                " material Material class:shading.Material rw;"
                " shader Shader class:ShaderProgram rw;"
                " fallback_entity_renderer FallbackEntityRenderer class:EntityRenderer rw",
    "RenderParameters": "double_buffering DoubleBuffering bool rw; color_bits ColorBits int32 rw;"
                        " depth_bits DepthBits int32 rw; stencil_bits StencilBits int32 rw",
    "RenderState": "blend Blend bool rw; blend_color BlendColor struct:FVector4 rw;"
                   " source_blend_factor SourceBlendFactor enum:BlendFactor rw;"
                   " destination_blend_factor DestinationBlendFactor enum:BlendFactor rw;"
                   " cull_face CullFace bool rw; cull_face_mode CullFaceMode enum:CullFaceMode rw;"
                   " front_face FrontFace enum:FrontFace rw; depth_test DepthTest bool rw;"
                   " depth_mask DepthMask bool rw;"
                   " depth_function DepthFunction enum:CompareFunction rw;"
                   " stencil_test StencilTest bool rw; stencil_reference StencilReference int32 rw;"
                   " stencil_mask StencilMask uint32 rw;"
                   " stencil_front_face StencilFrontFace class:StencilState ro;"
                   " stencil_back_face StencilBackFace class:StencilState ro;"
                   " scissor_test ScissorTest bool rw; scissor_box ScissorBox Rectangle rw;"
                   " polygon_mode PolygonMode enum:PolygonMode rw",
    "PostProcessing": "input Input iface:ITextureUnit rw",
    "RendererVariableManager": "world_time WorldTime float32 ro;"
                               " shadow_caster ShadowCaster struct:FVector3 rw;"
                               " shadowmap Shadowmap iface:ITextureUnit rw;"
                               " matrix_light_space MatrixLightSpace struct:FMatrix4 rw;"
                               " matrix_view_projection MatrixViewProjection struct:FMatrix4 ro;"
                               " matrix_world_view_projection MatrixWorldViewProjection"
                               " struct:FMatrix4 ro;"
                               " matrix_world MatrixWorld struct:FMatrix4 ro;"
                               " matrix_world_normal MatrixWorldNormal struct:FMatrix4 ro;"
                               " matrix_projection MatrixProjection struct:FMatrix4 rw;"
                               " matrix_view MatrixView struct:FMatrix4 rw;"
                               " camera_position CameraPosition struct:FVector3 rw;"
                               " depth_bias DepthBias float32 rw;"
                               " viewport_size ViewportSize struct:FVector2 ro;"
                               " world_ambient WorldAmbient struct:FVector3 ro",
}
# Interfaces that share a base interface's properties, after their own;
# the base's binding serves them.
SHARED_FROM = {"IIndexBuffer": "IBuffer", "IVertexBuffer": "IBuffer",
               "IRenderTexture": "IRenderTarget", "IRenderWindow": "IRenderTarget",
               "ITexture1D": "ITextureUnit", "ITexture2D": "ITextureUnit",
               "ITextureCubemap": "ITextureUnit"}
SWEPT = sorted(set(PROPERTIES) | set(SHARED_FROM))
# The element identifiers of the render ILists.
ILISTS = {"Viewport": "F4822066", "ITextureUnit": "18BDDF85", "PostProcessing": "F36C42F6"}


def rows(text):
    return [r.split() for r in text.split(";") if r.strip()]


def properties(name):
    """(Python name, managed name, kind, access, class whose binding serves
    it) of every property of the type: its own, then the shared ones."""
    own = [(p, m, kind, rw, name) for p, m, kind, rw in rows(PROPERTIES.get(name, ""))]
    base = SHARED_FROM.get(name)
    return own + ([(p, m, kind, rw, base) for p, m, kind, rw in rows(PROPERTIES[base])]
                  if base else [])


def kind_type(kind):
    """The Python type that a class, struct or interface kind names."""
    what, _, name = kind.partition(":")
    if what in ("class", "iface"):
        if "." in name:
            space, name = name.split(".")
            return getattr(getattr(k, space), name)
        return getattr(R, name) if hasattr(R, name) else getattr(k, name)
    if what == "struct":
        return getattr(u, name)
    return None


def struct_value(name, seed):
    if name == "FMatrix4":
        return u.FMatrix4(*[float(seed + i) for i in range(16)])
    return getattr(u, name)(*[seed + i * 0.5 for i in range({"Vector2": 2, "FVector2": 2,
                                                                 "FVector3": 3,
                                                                 "FVector4": 4}[name])])


def fields(value):
    """The components of a struct or drawing value, to compare."""
    if isinstance(value, t.Rectangle):
        return (value.x, value.y, value.width, value.height)
    if isinstance(value, t.Size):
        return (value.width, value.height)
    if isinstance(value, u.FMatrix4):
        return tuple(getattr(value, "m%d%d" % (i, j)) for i in range(4) for j in range(4))
    return tuple(getattr(value, c) for c in "xyzw" if hasattr(value, c))


def good_values(kind):
    """(value, what reads back, how the setter's value is logged): a read
    back value None is not compared for str and bytes (the managed side
    decides what a null reads as); a logged text None is worked out from
    a wrapper, and not compared for a scalar."""
    if kind in ("bool", "int32", "str", "bytes"):
        return formats_model.good_values(kind)
    if kind.startswith("enum:"):
        return formats_model.good_values("int32") + [
            (m, int(m), str(int(m))) for m in getattr(R, kind[5:])]
    if kind == "uint32":
        return [(4294967295, 4294967295, "4294967295"), (0, 0, "0"), (7.9, 7, "7"),
                (decimal.Decimal("4294967295"), 4294967295, "4294967295")]
    if kind == "float32":
        return [(1.5, 1.5, "1.5"), (1, 1.0, "1"), (-2.25, -2.25, "-2.25")]
    if kind.startswith("class:"):
        name = kind[6:].split(".")[-1]
        made = obtain(name) if hasattr(R, name) else kind_type(kind)._cast_to(
            carried_of(kind_type(kind))).value
        return [(made, made, None), (None, None, "null")]
    if kind.startswith("iface:"):
        return [(obtain(kind[6:]), "same", None), (obtain("ITexture2D"), "same", None),
                (None, None, "variant(0, null)")]
    if kind.startswith("struct:"):
        name = kind[7:]
        return [(struct_value(name, 1), "fields", None), (struct_value(name, -3), "fields", None)]
    if kind == "Size":
        return [(t.Size(640, 480), "fields", "size(640, 480)"),
                (t.Size(0, -1), "fields", "size(0, -1)")]
    if kind == "Rectangle":
        return [(t.Rectangle(10, 20, 300, 200), "fields", "rectangle(10, 20, 300, 200)"),
                (t.Rectangle(-1, 0, 0, 7), "fields", "rectangle(-1, 0, 0, 7)")]
    raise AssertionError("no good values of " + kind)


def carried_of(cls):
    """A wrapper that carries a new managed object of the class `cls`."""
    module = cls.__module__.split(".")
    space = "" if module[-1] == "kubrix" else module[-1].capitalize() + "."
    return carried("Korvex.Kubrix." + space + cls.__name__)


def bad_values(kind):
    """(value, exception type, message or None where the words are not
    ours)."""
    if kind in ("bool", "int32", "str", "bytes") or kind.startswith("enum:"):
        return formats_model.bad_values("int32" if kind.startswith("enum:") else kind)
    if kind == "uint32":
        return [(-1, OverflowError, None),
                (2 ** 32, OverflowError, "value too big to convert to 'UInt32'"),
                (-1.0, OverflowError, "value too small to convert to 'UInt32'"),
                (float("nan"), OverflowError, "value is not a number"),
                (True, TypeError, "can't build 'UInt32' from 'bool'"),
                (None, TypeError, "can't build 'UInt32' from 'NoneType'")]
    if kind == "float32":
        return [(True, TypeError, "can't build 'Single' from 'bool'"),
                (None, TypeError, "can't build 'Single' from 'NoneType'"),
                ("1.5", TypeError, "can't build 'Single' from 'str'")]
    if kind.startswith(("class:", "iface:", "struct:")):
        name = kind.split(":")[1].split(".")[-1]
        rows = [(5, TypeError, "can't build %s value from 'int'" % name),
                ((0, 0), TypeError, "can't build %s value from 'tuple'" % name)]
        if kind.startswith("struct:"):  # structs refuse None
            rows.append((None, TypeError, "can't build %s value from 'NoneType'" % name))
        return rows
    if kind == "Size":
        return [(None, TypeError, None), ((640, 480), TypeError, None)]
    if kind == "Rectangle":
        return [(None, TypeError, "argument should be Rectangle, not 'NoneType'"),
                ((10, 20, 300, 200), TypeError, "argument should be Rectangle, not 'tuple'"),
                (t.RectangleF(1, 2, 3, 4), TypeError,
                 "argument should be Rectangle, not 'korvex.tessaline.RectangleF'")]
    raise AssertionError("no bad values of " + kind)


def read_type(kind):
    """The type a read gives (None always allowed for a class, an interface
    or a list)."""
    if kind.startswith("ilist:"):
        return getattr(k._marlux._generic, "_IListWrapper_" + ILISTS[kind[len("ilist:"):]])
    if kind in ("int32", "uint32") or kind.startswith("enum:"):
        return int  # plain ints, never members
    return {"bool": bool, "float32": float, "str": str, "bytes": bytearray, "Size": t.Size,
            "Rectangle": t.Rectangle,
            "list": k._marlux._generic._ListWrapper_CBE911FC}.get(kind) or kind_type(kind)


def read_matches(test, kind, got, value, expected):
    """The value read back has the property's read type and value."""
    if expected is None:
        if kind not in ("str", "bytes"):
            test.assertIsNone(got)
        return
    if expected == "same":  # an interface: its run-time type or the declared one
        declared = kind_type(kind)
        test.assertTrue(type(got) in (declared, type(value)), got)
        test.assertEqual(handle_text(got), handle_text(value))
    elif expected == "fields":
        test.assertIs(type(got), type(value))
        test.assertEqual(fields(got), fields(value))
        test.assertIsNot(got, value)
    elif kind.startswith("class:"):
        test.assertIs(type(got), kind_type(kind))  # always the declared class
        test.assertIsNot(got, value)
        test.assertEqual(handle_text(got), handle_text(value))
    else:
        test.assertIs(type(got), type(expected))
        test.assertEqual(got, expected)


class Values(LeakFree):
    def setUp(self):
        super().setUp()
        self.ctl = korvex_testbed.control()

    def test_sweep(self):
        for name in SWEPT:
            for prop, managed, kind, access, owner in properties(name):
                with self.subTest(name=name, prop=prop):
                    obj = obtain(name)
                    if access == "ro":
                        self.read_only(obj, prop, managed, kind, BINDING[owner])
                    else:
                        self.sweep(obj, prop, managed, kind, BINDING[owner])

    def test_own_properties(self):
        # Each type has exactly the table's properties, its own first, in
        # their order.
        for name in SWEPT:
            with self.subTest(name=name):
                listed = [p for p, _, _, _, _ in properties(name)]
                got = [n for n, v in vars(getattr(R, name)).items()
                       if type(v).__name__ == "getset_descriptor" and not n.startswith("__")
]
                self.assertEqual(got, listed)

    def read_only(self, obj, prop, managed, kind, binding):
        h = handle_text(obj)
        self.ctl.tb_call_log_clear()
        first, second = getattr(obj, prop), getattr(obj, prop)
        self.assertEqual(calls(binding), [("get_" + managed, h + (
            ", ptr" if kind in ("list", "Size") or kind.startswith(("iface:", "ilist:"))
            else ""))] * 2)
        wanted = read_type(kind)
        for got in (first, second):
            self.assertTrue(isinstance(got, wanted) or (got is None and kind not in (
                "int32", "uint32", "bool", "float32")) or kind.startswith("iface:"), got)
            self.assertIsNot(type(got), bool)
        if first is not None and not isinstance(first, (int, float, str)):
            self.assertIsNot(first, second)  # each read a new object
        self.ctl.tb_call_log_clear()
        with self.assertRaises(AttributeError):
            setattr(obj, prop, first)
        with self.assertRaises(AttributeError):
            delattr(obj, prop)
        self.assertEqual(calls(binding), [])

    def sweep(self, obj, prop, managed, kind, binding):
        h = handle_text(obj)
        for value, expected, logged in good_values(kind):
            if logged is None and is_wrapper(value):
                logged = ("variant(0, %s)" if kind.startswith("iface:") else
                          "variant(1, %s)" if kind.startswith("struct:") else "%s") % (
                    handle_text(value))
            self.ctl.tb_call_log_clear()
            setattr(obj, prop, value)
            got = getattr(obj, prop)
            log = calls(binding)
            self.assertEqual([c[0] for c in log], ["set_" + managed, "get_" + managed])
            if logged is not None:
                self.assertEqual(log[0][1], "%s, %s" % (h, logged))
            read_matches(self, kind, got, value, expected)
            if expected not in (None, "same") and not isinstance(got, (int, float, str)):
                self.assertIsNot(getattr(obj, prop), got)  # each read a new object
        before = getattr(obj, prop)
        before = fields(before) if kind.startswith("struct:") or kind in (
            "Size", "Rectangle") else handle_text(before) if kind.startswith(
            ("class:", "iface:")) and before is not None else before
        self.ctl.tb_call_log_clear()
        for value, error, message in bad_values(kind):
            with self.assertRaises(error) as caught:
                setattr(obj, prop, value)
            if message is not None:
                self.assertEqual(caught.exception.args, (message,))
        with self.assertRaises(TypeError):
            delattr(obj, prop)
        self.assertEqual(calls(binding), [])
        after = getattr(obj, prop)
        after = fields(after) if kind.startswith("struct:") or kind in (
            "Size", "Rectangle") else handle_text(after) if kind.startswith(
            ("class:", "iface:")) and after is not None else after
        self.assertEqual(after, before)  # the property kept its value


class Particulars(LeakFree):
    def test_stencil_mask_is_unsigned(self):
        state = R.RenderState()
        state.stencil_mask = 4294967295
        self.assertEqual(state.stencil_mask, 4294967295)  # never -1
        for value in (-1, 2 ** 32, float("nan")):
            with self.subTest(value=value):
                with self.assertRaises(OverflowError):
                    state.stencil_mask = value
                self.assertEqual(state.stencil_mask, 4294967295)

    def test_scissor_box_is_a_value(self):
        # A new Rectangle per read; changing one read changes nothing until
        # it is assigned back.
        state = R.RenderState()
        state.scissor_box = t.Rectangle(10, 20, 300, 200)
        first, second = state.scissor_box, state.scissor_box
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        first.x = 99
        self.assertEqual(state.scissor_box.x, 10)
        state.scissor_box = first
        self.assertEqual(fields(state.scissor_box), (99, 20, 300, 200))

    def test_error_code_reads_unsigned(self):
        error = R.DriverException(4294967295, "m")
        korvex_testbed.control().tb_prop_set_int(wrapper_handle(error), "ErrorCode", 2 ** 32 - 1)
        self.assertEqual(error.error_code, 4294967295)


if __name__ == "__main__":
    unittest.main()
