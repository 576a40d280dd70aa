"""Shared fixture of the tests of the 3D shading namespace: its classes in
registration order with their native id, binding class, interface marks and
base, its enumerations with their members and member getters, and wrappers
of its classes over new managed objects."""

import korvex.kubrix as k
from kubrix_root_fixture import carried

S = k.shading
SNS = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Shading."
MANAGED = "Korvex.Kubrix.Shading."
FULL = "korvex.kubrix.shading."

NAMED = "INamedObject"
ITERABLE = "_IterableWrapper"
MATERIAL_MARKS = [NAMED, ITERABLE]

# The registration table: (class, native id, binding class, interface marks
# in the order given, base), in the order the namespace registers them (ASCII
# order of the names). "A3DObject" is the root namespace's class; None is no
# wrapped base.
TYPES = [
    ("LambertMaterial", "C6021410", "WrpCs_LambertM_86F0D76E", MATERIAL_MARKS, "Material"),
    ("Material", "87C46C85", "WrpCs_Material_C7CA00E0", MATERIAL_MARKS, "A3DObject"),
    ("PbrMaterial", "D7E61D6A", "WrpCs_PbrMater_97F2CC10", MATERIAL_MARKS, "Material"),
    ("PbrSpecularMaterial", "402C912A", "WrpCs_PbrSpecu_0025FB2E", MATERIAL_MARKS, "Material"),
    ("PhongMaterial", "495504F2", "WrpCs_PhongMat_097C3D41", MATERIAL_MARKS, "LambertMaterial"),
    ("ShaderMaterial", "2EA16B99", "WrpCs_ShaderMa_6E97D393", MATERIAL_MARKS, "Material"),
    ("ShaderTechnique", "718E963B", "WrpCs_ShaderTe_3199558B", [], None),
    ("Texture", "0BD3DC59", "WrpCs_Texture_CB172637", [NAMED], "TextureBase"),
    ("TextureBase", "2E274330", "WrpCs_TextureB_EEF2E716", [NAMED], "A3DObject"),
    ("TextureSlot", "5FBFE37B", "WrpCs_TextureS_1FFB0A0F", [], None),
]
NAMES = [row[0] for row in TYPES]
NATIVE_ID = dict((row[0], row[1]) for row in TYPES)
BINDING = dict((row[0], SNS + row[2]) for row in TYPES)
MARKS = dict((row[0], row[3]) for row in TYPES)
BASE = dict((row[0], row[4]) for row in TYPES)
MATERIALS = [n for n in NAMES if MARKS[n] == MATERIAL_MARKS]

# The static fields: (owning class, field, getter) in installation order.
STATIC_FIELDS = [
    ("Material", "MAP_SPECULAR", "getsa_MapSpecular"),
    ("Material", "MAP_DIFFUSE", "getsa_MapDiffuse"),
    ("Material", "MAP_EMISSIVE", "getsa_MapEmissive"),
    ("Material", "MAP_AMBIENT", "getsa_MapAmbient"),
    ("Material", "MAP_NORMAL", "getsa_MapNormal"),
    ("PbrSpecularMaterial", "MAP_SPECULAR_GLOSSINESS", "getsa_MapSpecularGlossiness"),
]

# The binding class of the generic enumerable over texture slots, which every
# material's validity counts.
SLOT_ENUMERABLE = "Korvex.Marlux.Generic.SiApiEnumerable_1FFB0A0F"

# The enumerations in build order: (name, binding class, [(member, getter
# suffix)]) with the members in declaration order; each member's value is
# read through "getsa_" + its getter suffix.
ENUMS = [
    ("AlphaSource", "WrpCs_AlphaSou_1D6F9632", [
        ("NONE", "None"), ("PIXEL_ALPHA", "PixelAlpha"), ("FIXED_VALUE", "FixedValue")]),
    ("RenderingAPI", "WrpCs_Renderin_1EC0C39B", [
        ("NONE", "None"), ("PREVIEW", "Preview"), ("DIRECT_X", "DirectX"), ("OPEN_GL", "OpenGL"),
        ("OPEN_GLES", "OpenGLES"), ("MANTLE", "Mantle"), ("METAL", "Metal"),
        ("VULKAN", "Vulkan"), ("RENDER_MAN", "RenderMan"), ("RENDER_WARE", "RenderWare"),
        ("STAGE_3D", "Stage3D"), ("MENTAL_RAY", "MentalRay"), ("ARNOLD", "Arnold"),
        ("SHADER_FX", "ShaderFX"), ("CUSTOM", "Custom")]),
    ("ShadingLanguage", "WrpCs_ShadingL_C8EE4C06", [
        ("RENDER_MAN", "RenderMan"), ("HOUDINI_VEX", "HoudiniVEX"), ("GELATO", "Gelato"),
        ("OPEN_SHADING_LANGUAGE", "OpenShadingLanguage"), ("ARB_ASSEMBLY", "ARBAssembly"),
        ("DIRECT_X_SHADER_ASSEMBLY", "DirectXShaderAssembly"), ("HLSL", "HLSL"),
        ("GLSL", "GLSL"), ("AGAL", "AGAL"), ("PSSL", "PSSL"), ("METAL", "Metal"),
        ("CGFX", "CGFX"), ("SFX", "SFX"), ("MENTAL_RAY", "MentalRay")]),
    ("TextureFilter", "WrpCs_TextureF_D33DA05C", [
        ("NONE", "None"), ("POINT", "Point"), ("LINEAR", "Linear"),
        ("ANISOTROPIC", "Anisotropic")]),
    ("WrapMode", "WrpCs_WrapMode_23D0A93F", [
        ("WRAP", "Wrap"), ("CLAMP", "Clamp"), ("MIRROR", "Mirror"),
        ("MIRROR_ONCE", "MirrorOnce"), ("BORDER", "Border")]),
]
ENUM_NAMES = [row[0] for row in ENUMS]
ENUM_BINDING = dict((row[0], SNS + row[1]) for row in ENUMS)
MEMBERS = dict((row[0], row[2]) for row in ENUMS)


def getters(name):
    """The member getters of an enumeration, in declaration order."""
    return ["getsa_" + getter for _, getter in MEMBERS[name]]


def shading_type(name):
    """The Python type of a shading class or enumeration."""
    return getattr(S, name)


def mark_type(name):
    """A type that the tables name: a shading class, the root's `A3DObject`
    or `INamedObject`, the runtime's iterable placeholder, or `object` for
    None."""
    if name is None:
        return object
    if name in ("A3DObject", NAMED):
        return getattr(k, name)
    if name == ITERABLE:
        return k._marlux._interop._IterableWrapper
    return shading_type(name)


def managed_name(name):
    """The managed full name of a shading class (the types map's key)."""
    return MANAGED + name


def wrap(name):
    """A new wrapper of exactly the shading class `name` over a new managed
    object of that class: read back through a root property declared as
    PropertyCollection, then cast."""
    return shading_type(name)._cast_to(carried(managed_name(name))).value
