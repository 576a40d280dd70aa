"""Shared fixture of the tests of the 3D module's generic IList and ICol
wrappers: the element rows (identifier, element kind, Python and managed
element types), their wrapper types and managed helpers with the entry
points each binds, sample elements of every kind, wrapped managed
collections made through the generic control API, and the call log of the
list and collection helpers."""

import collections

import korvex.kubrix as k

from kubrix_generic_fixture import ARRAYS, CONTROL, GENERIC, HELPERS, calls, managed_array, wrap
from kubrix_root_fixture import carried

# m8: the element identifier; kind: int32, double, string, struct, int32
# array, interface or class; python: the element's Python type, as a path
# below korvex.kubrix ("" for the builtins, the int32 array wrapper by its
# generic name); managed: the managed element type (None for the builtins).
Row = collections.namedtuple("Row", "m8 kind python managed")

LIST_ROWS = [
    Row("A4A29720", "int32", "int", None),
    Row("1BA766B5", "double", "float", None),
    Row("CBE911FC", "string", "str", None),
    Row("29B75A02", "struct", "utilities.Vector4", "Korvex.Kubrix.Utilities.Vector4"),
    Row("DAF680C1", "int32 array", "_marlux._generic._ArrayWrapper_A4A29720", None),
    Row("18BDDF85", "interface", "render.ITextureUnit", "Korvex.Kubrix.Render.ITextureUnit"),
    Row("37375028", "class", "A3DObject", "Korvex.Kubrix.A3DObject"),
    Row("EC695E95", "class", "animation.AnimationClip", "Korvex.Kubrix.Animation.AnimationClip"),
    Row("FACCC928", "class", "animation.AnimationNode", "Korvex.Kubrix.Animation.AnimationNode"),
    Row("E9794787", "class", "animation.BindPoint", "Korvex.Kubrix.Animation.BindPoint"),
    Row("07637985", "class", "deformers.Bone", "Korvex.Kubrix.Deformers.Bone"),
    Row("8B4B1CEE", "class", "BonePose", "Korvex.Kubrix.BonePose"),
    Row("8A107839", "class", "CustomObject", "Korvex.Kubrix.CustomObject"),
    Row("4F4F4155", "class", "Entity", "Korvex.Kubrix.Entity"),
    Row("5ED1D8D0", "class", "animation.KeyFrame", "Korvex.Kubrix.Animation.KeyFrame"),
    Row("29AF0C10", "class", "animation.KeyframeSequence",
        "Korvex.Kubrix.Animation.KeyframeSequence"),
    Row("C7CA00E0", "class", "shading.Material", "Korvex.Kubrix.Shading.Material"),
    Row("3BD44F18", "class", "deformers.MorphTargetChannel",
        "Korvex.Kubrix.Deformers.MorphTargetChannel"),
    Row("F44BC945", "class", "Node", "Korvex.Kubrix.Node"),
    Row("F36C42F6", "class", "render.PostProcessing", "Korvex.Kubrix.Render.PostProcessing"),
    Row("B2322C55", "class", "Scene", "Korvex.Kubrix.Scene"),
    Row("3199558B", "class", "shading.ShaderTechnique", "Korvex.Kubrix.Shading.ShaderTechnique"),
    Row("B85AFE6F", "class", "entities.Shape", "Korvex.Kubrix.Entities.Shape"),
    Row("B9948951", "class", "entities.VertexElement", "Korvex.Kubrix.Entities.VertexElement"),
    Row("F4822066", "class", "render.Viewport", "Korvex.Kubrix.Render.Viewport"),
]
COLLECTION_ROWS = [
    Row("FD7D0633", "class", "Pose", "Korvex.Kubrix.Pose"),
    Row("8927AD99", "class", "deformers.Deformer", "Korvex.Kubrix.Deformers.Deformer"),
]
ROWS = LIST_ROWS + COLLECTION_ROWS
BY_M8 = {row.m8: row for row in ROWS}

# One list of each element kind.
INT32, DOUBLE, STRING, VECTOR4, INT32_ARRAY, TEXTURE_UNIT, NODE = (
    "A4A29720", "1BA766B5", "CBE911FC", "29B75A02", "DAF680C1", "18BDDF85", "F44BC945")
KINDS = [INT32, DOUBLE, STRING, VECTOR4, INT32_ARRAY, TEXTURE_UNIT, NODE]
POSE, DEFORMER = "FD7D0633", "8927AD99"

MODULE = "korvex.kubrix._marlux._generic"
CHAINED = "one or more refereced type is not initialized"

# The managed helpers' entry points, in binding order.
LIST_ENTRIES = ["SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek", "Insert",
                "RemoveAt", "Pop", "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
                "MpRemoveItems", "Reverse", "Sort", "IndexBy", "CountOf", "btp_TypeOf",
                "btp_CastTo", "btp_CastAs", "btp_IsAssignable", "btp_AreSameProtoType"]
TYPE_HELPERS = LIST_ENTRIES[-5:]
COLLECTION_ENTRIES = ["SqLength", "Add", "Remove", "Clear", "SqInplaceConcat",
                      "SqInplaceRepeat", "SqContains", "CountOf"]


def is_list(m8):
    return BY_M8[m8] in LIST_ROWS


def type_name(m8):
    return ("_IListWrapper_" if is_list(m8) else "_IColWrapper_") + m8


def wrapper_type(m8):
    return getattr(GENERIC, type_name(m8))


def list_helper(m8):
    return "SiApiCntList_" + m8


def collection_helper(m8):
    return "SiApiCntCollection_" + m8


def entries(helper_name):
    """The entry points that the helper `SiApiCnt..._<m8>` binds, in order."""
    m8 = helper_name[-8:]
    if helper_name.startswith("SiApiCntList_"):
        return list(LIST_ENTRIES)
    return COLLECTION_ENTRIES + ([] if is_list(m8) else TYPE_HELPERS)


def element_type(m8):
    """The Python type of an element of the row."""
    path = BY_M8[m8].python
    if "." not in path and not path[0].isupper():
        return {"int": int, "float": float, "str": str}[path]
    found = k
    for part in path.split("."):
        found = getattr(found, part)
    return found


def element(m8, seed=0):
    """A new element of the row, distinct for each `seed`: a number, a str,
    a Vector4, a managed int32 array, or a wrapper of exactly the element
    type over a new managed object (a Node named after the seed)."""
    kind = BY_M8[m8].kind
    if kind == "int32":
        return 1000 + seed
    if kind == "double":
        return seed + 0.5
    if kind == "string":
        return "e%d" % seed
    if kind == "struct":
        return k.utilities.Vector4(seed, 1, 2, 3)
    if kind == "int32 array":
        return managed_array(INT32, [seed, seed + 1])
    if m8 == NODE:
        return k.Node("n%d" % seed)
    return element_type(m8)._cast_to(carried(BY_M8[m8].managed)).value


def samples(m8, count=3):
    """`count` distinct elements of the row."""
    return [element(m8, seed) for seed in range(count)]


def refused(m8):
    """A value that the element converter refuses with TypeError, and the
    converter's message."""
    kind = BY_M8[m8].kind
    if kind in ("int32", "double"):
        return "x", "can't build '%s' from 'str'" % ("Int32" if kind == "int32" else "Double")
    if kind == "string":
        return 5, "can't build String from 'int'"
    if kind == "int32 array":
        return 5, "can't build Array value from 'int'"
    return 5, "can't build %s value from 'int'" % element_type(m8).__name__


def new_collection(m8, values=()):
    """A wrapper of the row's type over a new managed collection holding
    `values` (None a null element), written through the wrapper's own item
    assignment (lists) or `append` (collections)."""
    values = list(values)
    wrapper = wrap(type_name(m8), ARRAYS.tbg_ilist_new(m8, len(values) if is_list(m8) else 0))
    for i, value in enumerate(values):
        if not is_list(m8):
            wrapper.append(value)
        elif value is not None:
            wrapper[i] = value
    return wrapper


def same_collection(wrapper):
    """Another wrapper of the managed collection that `wrapper` wraps."""
    return type(wrapper)._cast_as(wrapper).value


def names(helper_name):
    """The entry points called on a helper, in order, from the call log."""
    return [method for method, _ in calls(helper_name)]


def arguments(helper_name, method):
    """The arguments after the collection handle of each call of `method`
    on a helper, as the call log shows them."""
    return [args.split(", ", 1)[1] if ", " in args else ""
            for _, args in calls(helper_name, method)]


def script(helper_name, method, answer):
    """The helper's `method` answers `answer` (a status as text; None stops
    the scripting) until the script is cleared."""
    CONTROL.tb_script_result(HELPERS + helper_name, method, answer)


def throw_next(helper_name, method, text="managed failure"):
    """The helper's next `method` call raises a managed exception."""
    CONTROL.tb_throw_next(HELPERS + helper_name, method, "System.InvalidOperationException", text)
