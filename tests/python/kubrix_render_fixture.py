"""Shared fixture of the tests of the 3D render namespace: its types in
registration order with their kind, native id, binding class, interface
marks and base, its enumerations with their members, member getters and
underlying types, wrappers of any of its types over new managed objects,
and the members that take each interface through its argument converter."""

import re

import korvex.kubrix as k
import korvex_testbed
from kubrix_root_fixture import carried

R = k.render
RNS = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render."
MANAGED = "Korvex.Kubrix.Render."

# The interface marks that the tables name besides the namespace's own
# types.
DISPOSABLE = "_IDisposableWrapper"
NAMED = "INamedObject"

# The registration table: (type, kind, native id, binding class, interfaces
# listed as additional and implicit marks, base), in the order the namespace
# readies and registers them (ASCII order of the names). "A3DObject" is the
# root namespace's class; None is no wrapped base.
TYPES = [
    ("DescriptorSetUpdater", "class", "22C38589", "WrpCs_Descript_E2836DCF", [DISPOSABLE], None),
    ("DriverException", "class", "090CAAFE", "WrpCs_DriverEx_49F732CD", [], None),
    ("EntityRenderer", "class", "E661E64F", "WrpCs_EntityRe_A6C28D86", [], None),
    ("EntityRendererKey", "class", "11992B4F", "WrpCs_EntityRe_5144F055", [], None),
    ("GLSLSource", "class", "C1C505DA", "WrpCs_GLSLSour_8172804A", [], "ShaderSource"),
    ("IBuffer", "interface", "9107A317", "WrpCs_IBuffer_D1A17BA9", [DISPOSABLE], None),
    ("ICommandList", "interface", "24D1C3AB", "WrpCs_ICommand_E4A460DD", [], None),
    ("IDescriptorSet", "interface", "88CFD056", "WrpCs_IDescrip_48A8B1FF", [DISPOSABLE], None),
    ("IIndexBuffer", "interface", "7F77BD7C", "WrpCs_IIndexBu_3F7AAF9C",
     ["IBuffer", DISPOSABLE], None),
    ("IPipeline", "interface", "ABFF0773", "WrpCs_IPipelin_EB9C094C", [DISPOSABLE], None),
    ("IRenderQueue", "interface", "7A47C397", "WrpCs_IRenderQ_3A95BE58", [], None),
    ("IRenderTarget", "interface", "7AFB9B95", "WrpCs_IRenderT_BA5266A5", [DISPOSABLE], None),
    ("IRenderTexture", "interface", "8CF6684C", "WrpCs_IRenderT_4C8E0F1B",
     ["IRenderTarget", DISPOSABLE], None),
    ("IRenderWindow", "interface", "F7E116F8", "WrpCs_IRenderW_37A1402E",
     ["IRenderTarget", DISPOSABLE], None),
    ("ITexture1D", "interface", "2B30A8FD", "WrpCs_ITexture_6B9F0CF9",
     ["ITextureUnit", DISPOSABLE], None),
    ("ITexture2D", "interface", "783EE60B", "WrpCs_ITexture_B816C509",
     ["ITextureUnit", DISPOSABLE], None),
    ("ITextureCubemap", "interface", "9345729E", "WrpCs_ITexture_D3D0BB59",
     ["ITextureUnit", DISPOSABLE], None),
    ("ITextureUnit", "interface", "58742E41", "WrpCs_ITexture_18BDDF85", [DISPOSABLE], None),
    ("IVertexBuffer", "interface", "A16E54F9", "WrpCs_IVertexB_E1A114B2",
     ["IBuffer", DISPOSABLE], None),
    ("InitializationException", "class", "D762F87B", "WrpCs_Initiali_17948A4A", [], None),
    ("PostProcessing", "class", "33E57D97", "WrpCs_PostProc_F36C42F6", [NAMED], "A3DObject"),
    ("PushConstant", "class", "88A6C188", "WrpCs_PushCons_48F773D6", [], None),
    ("RenderFactory", "class", "76C50BDF", "WrpCs_RenderFa_B6E02CC1", [], None),
    ("RenderParameters", "class", "086BC5CD", "WrpCs_RenderPa_C802B3DB", [], None),
    ("RenderResource", "class", "88780624", "WrpCs_RenderRe_48A0930E", [DISPOSABLE], None),
    ("RenderState", "class", "752155D2", "WrpCs_RenderSt_B5148C2C", [DISPOSABLE], None),
    ("Renderer", "class", "7DC42DA2", "WrpCs_Renderer_3DBC2987", [DISPOSABLE], None),
    ("RendererVariableManager", "class", "08DD7E5C", "WrpCs_Renderer_489EA1ED", [], None),
    ("SPIRVSource", "class", "4BDF9996", "WrpCs_SPIRVSou_8BAB63D4", [], "ShaderSource"),
    ("ShaderException", "class", "26116189", "WrpCs_ShaderEx_66E3FF7C", [], None),
    ("ShaderProgram", "class", "2D9D8FC1", "WrpCs_ShaderPr_6D2010CA", [DISPOSABLE], None),
    ("ShaderSet", "class", "B30E0C1F", "WrpCs_ShaderSe_F360338F", [DISPOSABLE], None),
    ("ShaderSource", "class", "1C1254D0", "WrpCs_ShaderSo_DC8150E6", [], None),
    ("ShaderVariable", "class", "4F7918CD", "WrpCs_ShaderVa_0F5FF6FE", [], None),
    ("StencilState", "class", "B5631304", "WrpCs_StencilS_7514A139", [], None),
    ("TextureData", "class", "97B80BB4", "WrpCs_TextureD_D7B2CDC7", [], None),
    ("Viewport", "class", "34195D36", "WrpCs_Viewport_F4822066", [], None),
    ("WindowHandle", "class", "0E711159", "WrpCs_WindowHa_CE31EF0E", [], None),
]
NAMES = [row[0] for row in TYPES]
KIND = dict((row[0], row[1]) for row in TYPES)
NATIVE_ID = dict((row[0], row[2]) for row in TYPES)
BINDING = dict((row[0], RNS + row[3]) for row in TYPES)
MARKS = dict((row[0], row[4]) for row in TYPES)
BASE = dict((row[0], row[5]) for row in TYPES)
INTERFACES = [n for n in NAMES if KIND[n] == "interface"]
CLASSES = [n for n in NAMES if KIND[n] == "class"]


def _getters(*names):
    return [(name, name) for name in names]


# The enumerations in the order the namespace builds them (ASCII order of
# the names): (name, binding class, underlying type, [(member, getter
# suffix)]) with the members in declaration order; each member's value is
# read through "getsa_" + its getter suffix.
ENUMS = [
    ("BlendFactor", "WrpCs_BlendFac_94989038", "int32", [
        ("ZERO", "Zero"), ("ONE", "One"), ("SRC_COLOR", "SrcColor"),
        ("ONE_MINUS_SRC_COLOR", "OneMinusSrcColor"), ("DST_COLOR", "DstColor"),
        ("ONE_MINUS_DST_COLOR", "OneMinusDstColor"), ("SRC_ALPHA", "SrcAlpha"),
        ("ONE_MINUS_SRC_ALPHA", "OneMinusSrcAlpha"), ("DST_ALPHA", "DstAlpha"),
        ("ONE_MINUS_DST_ALPHA", "OneMinusDstAlpha"), ("CONSTANT_COLOR", "ConstantColor"),
        ("ONE_MINUS_CONSTANT_COLOR", "OneMinusConstantColor"),
        ("CONSTANT_ALPHA", "ConstantAlpha"), ("ONE_MINUS_CONSTANT_ALPHA", "OneMinusConstantAlpha"),
        ("SRC_ALPHA_SATURATE", "SrcAlphaSaturate")]),
    ("CompareFunction", "WrpCs_CompareF_05D43103", "int32", [
        ("NEVER", "Never"), ("LESS", "Less"), ("EQUAL", "Equal"), ("L_EQUAL", "LEqual"),
        ("GREATER", "Greater"), ("NOT_EQUAL", "NotEqual"), ("G_EQUAL", "GEqual"),
        ("ALWAYS", "Always")]),
    ("CubeFace", "WrpCs_CubeFace_A813AB3A", "int32", [
        ("POSITIVE_X", "PositiveX"), ("NEGATIVE_X", "NegativeX"), ("POSITIVE_Y", "PositiveY"),
        ("NEGATIVE_Y", "NegativeY"), ("POSITIVE_Z", "PositiveZ"), ("NEGATIVE_Z", "NegativeZ")]),
    ("CullFaceMode", "WrpCs_CullFace_A43D001D", "int32", [
        ("BACK", "Back"), ("FRONT", "Front"), ("BOTH", "Both")]),
    ("DrawOperation", "WrpCs_DrawOper_75FA5898", "int32", [
        ("POINTS", "Points"), ("LINES", "Lines"), ("LINE_STRIP", "LineStrip"),
        ("TRIANGLES", "Triangles"), ("TRIANGLE_STRIP", "TriangleStrip"),
        ("TRIANGLE_FAN", "TriangleFan")]),
    ("EntityRendererFeatures", "WrpCs_EntityRe_81CDEE8B", "uint8", [
        ("DEFAULT", "Default"), ("FRAME_BEGIN", "FrameBegin"), ("FRAME_END", "FrameEnd"),
        ("SHADOWMAP", "Shadowmap")]),
    ("FrontFace", "WrpCs_FrontFac_30EA60FF", "int32", [
        ("CLOCKWISE", "Clockwise"), ("COUNTER_CLOCKWISE", "CounterClockwise")]),
    ("IndexDataType", "WrpCs_IndexDat_9629CA30", "int32", [
        ("INT32", "Int32"), ("INT16", "Int16")]),
    ("PixelFormat", "WrpCs_PixelFor_A362749B", "int32",
     [("UNKNOWN", "Unknown")] + _getters(
         "L8", "L16", "A8", "A4L4", "BYTE_LA", "R5G6B5", "B5G6R5", "R3G3B2", "A4R4G4B4",
         "A1R5G5B5", "R8G8B8", "B8G8R8", "A8R8G8B8", "A8B8G8R8", "B8G8R8A8", "R8G8B8A8",
         "X8R8G8B8", "X8B8G8R8", "A2R10G10B10", "A2B10G10R10", "DXT1", "DXT2", "DXT3", "DXT4",
         "DXT5", "FLOAT16_R", "FLOAT16_RGB", "FLOAT16_RGBA", "FLOAT32_R", "FLOAT32_RGB",
         "FLOAT32_RGBA", "FLOAT16_GR", "FLOAT32_GR", "DEPTH", "SHORT_RGBA", "SHORT_GR",
         "SHORT_RGB", "R32_UINT", "R32G32_UINT", "R32G32B32A32_UINT", "R8")),
    ("PolygonMode", "WrpCs_PolygonM_8FA7FB92", "int32", [
        ("POINT", "Point"), ("LINE", "Line"), ("FILL", "Fill")]),
    ("PresetShaders", "WrpCs_PresetSh_A791D255", "int32", [
        ("DEFAULT", "Default"), ("CUSTOMIZED", "Customized")]),
    ("RenderQueueGroupId", "WrpCs_RenderQu_89726CF3", "int32", [
        ("BACKGROUND", "Background"), ("SKIES", "Skies"), ("GEOMETRIES", "Geometries"),
        ("MAIN", "Main"), ("OPAQUE", "Opaque"), ("OVERLAY", "Overlay")]),
    ("RenderStage", "WrpCs_RenderSt_A69992D2", "int32", [
        ("IDLE", "Idle"), ("SHADOW_MAP", "ShadowMap"), ("SCENE", "Scene"),
        ("POST_PROCESSING", "PostProcessing")]),
    ("ShaderStage", "WrpCs_ShaderSt_552541FC", "int32", [
        ("VERTEX_SHADER", "VertexShader"), ("FRAGMENT_SHADER", "FragmentShader"),
        ("GEOMETRY_SHADER", "GeometryShader"), ("COMPUTE_SHADER", "ComputeShader")]),
    ("StencilAction", "WrpCs_StencilA_945A3465", "int32", [
        ("KEEP", "Keep"), ("ZERO", "Zero"), ("REPLACE", "Replace"), ("INCREMENT", "Increment"),
        ("INCREMENT_WRAP", "IncrementWrap"), ("DECREMENT", "Decrement"),
        ("DECREMENT_WRAP", "DecrementWrap"), ("INVERT", "Invert")]),
    ("TextureType", "WrpCs_TextureT_CF65CCC2", "int32", [
        ("TEXTURE_1D", "Texture1D"), ("TEXTURE_2D", "Texture2D"), ("TEXTURE_3D", "Texture3D"),
        ("CUBE_MAP", "CubeMap"), ("ARRAY_2D", "Array2D")]),
]
ENUM_NAMES = [row[0] for row in ENUMS]
ENUM_BINDING = dict((row[0], RNS + row[1]) for row in ENUMS)
UNDERLYING = dict((row[0], row[2]) for row in ENUMS)
MEMBERS = dict((row[0], row[3]) for row in ENUMS)


def getters(name):
    """The member getters of an enumeration, in declaration order."""
    return ["getsa_" + getter for _, getter in MEMBERS[name]]


def render_type(name):
    """A type that the tables name: a render type, the root's `A3DObject`
    or `INamedObject`, the runtime's disposable placeholder, or `object`
    for None."""
    if name is None:
        return object
    if name in ("A3DObject", NAMED):
        return getattr(k, name)
    if name == DISPOSABLE:
        return k._marlux._interop._IDisposableWrapper
    return getattr(R, name)


def full_name(name):
    """The Python type name of a render type or enumeration."""
    return "korvex.kubrix.render." + name


def managed_name(name):
    """The managed full name of a render type (the types map's key)."""
    return MANAGED + name


def wrap(name):
    """A new wrapper of exactly the render type `name` over a new managed
    object of that type: read back through a root property declared as
    PropertyCollection, then cast."""
    return render_type(name)._cast_to(carried(managed_name(name))).value


# The types that extend the managed IDisposable, and the interfaces that
# share each base interface's members.
DISPOSABLES = [n for n in NAMES if DISPOSABLE in MARKS[n]]
DERIVED = {"IBuffer": ["IIndexBuffer", "IVertexBuffer"],
           "IRenderTarget": ["IRenderTexture", "IRenderWindow"],
           "ITextureUnit": ["ITexture1D", "ITexture2D", "ITextureCubemap"]}

# The members that take each interface through its argument converter:
# (binding class of the member, its entry, the form's place in the list of
# messages when the member has several forms, a call with the value).
CONVERTERS = {
    "IBuffer": (BINDING["DescriptorSetUpdater"], "call_000_Bind", 0,
                lambda value: wrap("DescriptorSetUpdater").bind(value, 0, 4)),
    "IIndexBuffer": (BINDING["ICommandList"], "call_000_BindIndexBuffer", None,
                     lambda value: wrap("ICommandList").bind_index_buffer(value)),
    "IVertexBuffer": (BINDING["ICommandList"], "call_000_BindVertexBuffer", None,
                      lambda value: wrap("ICommandList").bind_vertex_buffer(value)),
    "IDescriptorSet": (BINDING["ICommandList"], "call_000_BindDescriptorSet", None,
                       lambda value: wrap("ICommandList").bind_descriptor_set(value)),
    "IPipeline": (BINDING["ICommandList"], "call_000_BindPipeline", None,
                  lambda value: wrap("ICommandList").bind_pipeline(value)),
    "ICommandList": (BINDING["PushConstant"], "call_000_Commit", None,
                     lambda value: wrap("PushConstant").commit(0, value)),
    "IRenderQueue": (BINDING["EntityRenderer"], "call_000_FrameBegin", None,
                     lambda value: wrap("EntityRenderer").frame_begin(None, value)),
    "IRenderTarget": (BINDING["Renderer"], "call_000_Render", None,
                      lambda value: wrap("Renderer").render(value)),
    "ITextureUnit": (BINDING["PostProcessing"], "set_Input", None,
                     lambda value: setattr(wrap("PostProcessing"), "input", value)),
}


def convert(name, value):
    """Passes `value` to a member through the argument converter of the
    interface `name`: the variant record that the member's entry received
    for it (from the call log), or None with the converter's message when
    it refused the value. A managed error of the call is ignored."""
    binding, entry, place, call = CONVERTERS[name]
    korvex_testbed.control().tb_call_log_clear()
    try:
        call(value)
    except RuntimeError:
        pass
    except TypeError as error:
        return None, error.args[0] if place is None else error.args[0][place]
    received = [args for method, args in korvex_testbed.calls(binding) if method == entry]
    return re.search(r"variant\([^)]*\)", received[0]).group(0), None


def obtain(name):
    """A new wrapper of exactly the render type `name` over a new managed
    object of that type."""
    return getattr(R, name)._cast_to(carried(managed_name(name))).value


def is_wrapper(value):
    return "_korvex_clr_host" in vars(type(value))
