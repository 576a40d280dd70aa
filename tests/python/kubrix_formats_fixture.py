"""Shared fixture of the tests of the 3D formats namespace: the classes in
their registration order with their binding classes and bases, the
enumerations with their member getters, wrappers of any of the classes over
new managed objects, and the members that take each class through its
argument converter."""

import io

import korvex.kubrix as k
import korvex_testbed
from kubrix_root_fixture import NS, SCENE, carried
from kubrix_utilities_fixture import B as UTILITIES

F = k.formats
FNS = NS + "WrpNs_Formats."
MANAGED = "Korvex.Kubrix.Formats."

# The registration table: (class, binding class, base), in the order the
# namespace readies and registers them. "FileFormat" is the root
# namespace's class; None is no wrapped base.
TYPES = [
    ("K3dwSaveOptions", "WrpCs_K3dwSave_C2A8B4E4", "SaveOptions"),
    ("AmfSaveOptions", "WrpCs_AmfSaveO_F95AA836", "SaveOptions"),
    ("ColladaSaveOptions", "WrpCs_ColladaS_5B62A174", "SaveOptions"),
    ("Discreet3dsLoadOptions", "WrpCs_Discreet_2B733C2E", "LoadOptions"),
    ("Discreet3dsSaveOptions", "WrpCs_Discreet_4C5946EF", "SaveOptions"),
    ("DracoFormat", "WrpCs_DracoFor_D2446B8A", "FileFormat"),
    ("DracoSaveOptions", "WrpCs_DracoSav_A8225008", "SaveOptions"),
    ("FbxLoadOptions", "WrpCs_FbxLoadO_1026C8EB", "LoadOptions"),
    ("FbxSaveOptions", "WrpCs_FbxSaveO_0761A18E", "SaveOptions"),
    ("GltfLoadOptions", "WrpCs_GltfLoad_7DD29662", "LoadOptions"),
    ("GltfSaveOptions", "WrpCs_GltfSave_5AA9A0F9", "SaveOptions"),
    ("Html5SaveOptions", "WrpCs_Html5Sav_C32755E8", "SaveOptions"),
    ("IOConfig", "WrpCs_IOConfig_4E9783E2", None),
    ("LoadOptions", "WrpCs_LoadOpti_CC664E2B", "IOConfig"),
    ("ObjLoadOptions", "WrpCs_ObjLoadO_2B11898E", "LoadOptions"),
    ("ObjSaveOptions", "WrpCs_ObjSaveO_4CF7924F", "SaveOptions"),
    ("PdfFormat", "WrpCs_PdfForma_6BD23C25", "FileFormat"),
    ("PdfLoadOptions", "WrpCs_PdfLoadO_4EC9CCAD", "LoadOptions"),
    ("PdfSaveOptions", "WrpCs_PdfSaveO_D9119F2A", "SaveOptions"),
    ("PlyFormat", "WrpCs_PlyForma_E4C1575B", "FileFormat"),
    ("PlyLoadOptions", "WrpCs_PlyLoadO_E99A749B", "LoadOptions"),
    ("PlySaveOptions", "WrpCs_PlySaveO_8EE72038", "SaveOptions"),
    ("RvmFormat", "WrpCs_RvmForma_4804B416", "FileFormat"),
    ("RvmLoadOptions", "WrpCs_RvmLoadO_350A7C51", "LoadOptions"),
    ("RvmSaveOptions", "WrpCs_RvmSaveO_121E75FD", "SaveOptions"),
    ("SaveOptions", "WrpCs_SaveOpti_9BED8E3D", "IOConfig"),
    ("StlLoadOptions", "WrpCs_StlLoadO_B783500B", "LoadOptions"),
    ("StlSaveOptions", "WrpCs_StlSaveO_9013E8AD", "SaveOptions"),
    ("U3dLoadOptions", "WrpCs_U3dLoadO_B66B2229", "LoadOptions"),
    ("U3dSaveOptions", "WrpCs_U3dSaveO_E114D858", "SaveOptions"),
    ("UsdSaveOptions", "WrpCs_UsdSaveO_211A41B5", "SaveOptions"),
    ("XLoadOptions", "WrpCs_XLoadOpt_04506925", "LoadOptions"),
]
NAMES = [row[0] for row in TYPES]
BINDING = dict((row[0], FNS + row[1]) for row in TYPES)
BASE = dict((row[0], row[2]) for row in TYPES)
CODECS = [n for n in NAMES if BASE[n] == "FileFormat"]
OPTIONS = [n for n in NAMES if n not in CODECS]

# The enumerations in the order the namespace builds them: (name, binding
# class, [(member, getter)]) in declaration order.
ENUMS = [
    ("ColladaTransformStyle", "WrpCs_ColladaT_A99AEA46", [
        ("COMPONENTS", "Components"), ("MATRIX", "Matrix")]),
    ("DracoCompressionLevel", "WrpCs_DracoCom_9907B850", [
        ("NO_COMPRESSION", "NoCompression"), ("FAST", "Fast"), ("STANDARD", "Standard"),
        ("OPTIMAL", "Optimal")]),
    ("GltfEmbeddedImageFormat", "WrpCs_GltfEmbe_79B03ED9", [
        ("NO_CHANGE", "NoChange"), ("JPEG", "Jpeg"), ("PNG", "Png")]),
    ("PdfLightingScheme", "WrpCs_PdfLight_F398A163", [
        ("ARTWORK", "Artwork"), ("NONE", "None"), ("WHITE", "White"), ("DAY", "Day"),
        ("NIGHT", "Night"), ("HARD", "Hard"), ("PRIMARY", "Primary"), ("BLUE", "Blue"),
        ("RED", "Red"), ("CUBE", "Cube"), ("CAD", "CAD"), ("HEADLAMP", "Headlamp")]),
    ("PdfRenderMode", "WrpCs_PdfRende_9980AAAA", [
        ("SOLID", "Solid"), ("SOLID_WIREFRAME", "SolidWireframe"),
        ("TRANSPARENT", "Transparent"), ("TRANSPARENT_WIREFRAME", "TransparentWireframe"),
        ("BOUNDING_BOX", "BoundingBox"), ("TRANSPARENT_BOUNDING_BOX", "TransparentBoundingBox"),
        ("TRANSPARENT_BOUNDING_BOX_OUTLINE", "TransparentBoundingBoxOutline"),
        ("WIREFRAME", "Wireframe"), ("SHADED_WIREFRAME", "ShadedWireframe"),
        ("HIDDEN_WIREFRAME", "HiddenWireframe"), ("VERTICES", "Vertices"),
        ("SHADED_VERTICES", "ShadedVertices"), ("ILLUSTRATION", "Illustration"),
        ("SOLID_OUTLINE", "SolidOutline"), ("SHADED_ILLUSTRATION", "ShadedIllustration")]),
]
ENUM_NAMES = [row[0] for row in ENUMS]
ENUM_BINDING = dict((row[0], FNS + row[1]) for row in ENUMS)


def formats_type(name):
    """A type that the tables name: a formats type, the root's
    `FileFormat`, or `object` for None."""
    if name is None:
        return object
    if name == "FileFormat":
        return k.FileFormat
    return getattr(F, name)


def full_name(name):
    """The Python type name of a formats type."""
    return "korvex.kubrix.formats." + name


def managed_name(name):
    """The managed full name of a formats type (the types map's key)."""
    return MANAGED + name


def wrap(name):
    """A new wrapper of exactly the class `name` over a new managed object
    of that class: read back through a root property declared as
    PropertyCollection, then cast."""
    return formats_type(name)._cast_to(carried(managed_name(name))).value


# The members that take each class through its argument converter, called
# so that only the form with that parameter can take the value and no file
# is written: (binding class of the member, its entry, the value's place
# among the entry's logged arguments, counted from the end, the form's
# place in the list of messages when the member has several forms, a call
# with the value).
CONVERTERS = {
    "IOConfig": (UTILITIES["MemoryFileSystem"], "call_000_ReadFile", -2, None,
                 lambda value: k.utilities.MemoryFileSystem().read_file("a", value)),
    "LoadOptions": (SCENE, "call_001_Open", -1, 1,
                    lambda value: k.Scene().open(file_name="a", options=value)),
    "SaveOptions": (SCENE, "call_001_Save", -1, 1,
                    lambda value: k.Scene().save(stream=io.BytesIO(), options=value)),
    "PlyLoadOptions": (BINDING["PlyFormat"], "call_000_Decode", -1, 0,
                       lambda value: k.FileFormat.PLY.decode(file_name="a", opt=value)),
    "PlySaveOptions": (BINDING["PlyFormat"], "call_000_Encode", -1, 0,
                       lambda value: k.FileFormat.PLY.encode(entity=None, stream=io.BytesIO(),
                                                             opt=value)),
    "DracoSaveOptions": (BINDING["DracoFormat"], "call_002_Encode", -1, 2,
                         lambda value: k.FileFormat.DRACO.encode(entity=None, options=value)),
}


def convert(name, value):
    """Passes `value` to a member through the argument converter of the
    class `name`: the handle text that the member's entry received for it
    (from the call log), or None with the converter's message when it
    refused the value. A managed error of the call is ignored."""
    binding, entry, arg, place, call = CONVERTERS[name]
    log = korvex_testbed.control()
    log.tb_call_log_clear()
    try:
        call(value)
    except RuntimeError:
        pass
    except TypeError as error:
        message = error.args[0] if place is None else error.args[0][place]
        return None, message
    received = [args for method, args in korvex_testbed.calls(binding) if method == entry]
    return received[0].split(", ")[arg], None
