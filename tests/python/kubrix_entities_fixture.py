"""Shared fixture of the tests of the 3D entities namespace: the types in
their registration order with their binding classes, bases and interface
marks, the enumerations with their member getters, and wrappers of any of
the types over new managed objects."""

import korvex.kubrix as k
from kubrix_root_fixture import NS, carried

E = k.entities
ENS = NS + "WrpNs_Entities."
MANAGED = "Korvex.Kubrix.Entities."
NESTED = "CompositeCurve.Segment"
STRUCTS = ("EndPoint",)
INTERFACES = ("IIndexedVertexElement", "IMeshConvertible", "IOrientable")

# The registration table: (type, binding class, base, interface marks), in
# the order the namespace readies and registers them. Bases and marks name
# the types by their Python names ("Entity" and "INamedObject" are the root
# namespace's, "_IterableWrapper" the runtime's).
_N = ("INamedObject",)
_MESHY = ("INamedObject", "IMeshConvertible")
_ORIENTED = ("INamedObject", "IOrientable")
_INDEXED = ("IIndexedVertexElement",)
TYPES = [
    ("Box", "WrpCs_Box_1A3CEE21", "Primitive", _MESHY),
    ("Camera", "WrpCs_Camera_664169EC", "Frustum", _ORIENTED),
    ("Circle", "WrpCs_Circle_FDB3961D", "Curve", _N),
    ("CompositeCurve", "WrpCs_Composit_B51475D0", "Curve", _N),
    ("CompositeCurve.Segment", "WrpCs_Segment_F5EAE214", None, ()),
    ("Curve", "WrpCs_Curve_58C20B31", "Entity", _N),
    ("Cylinder", "WrpCs_Cylinder_45F5AAB9", "Primitive", _MESHY),
    ("Dish", "WrpCs_Dish_F92DF2B2", "Primitive", _MESHY),
    ("Ellipse", "WrpCs_Ellipse_35C9A618", "Curve", _N),
    ("EndPoint", "WrpCs_EndPoint_5C0B1B93", None, ()),
    ("Frustum", "WrpCs_Frustum_E178B2CF", "Entity", _ORIENTED),
    ("Geometry", "WrpCs_Geometry_55FA2394", "Entity", _N),
    ("IIndexedVertexElement", "WrpCs_IIndexed_4755293A", None, ()),
    ("IMeshConvertible", "WrpCs_IMeshCon_A0744624", None, ()),
    ("IOrientable", "WrpCs_IOrienta_4F23802C", None, ()),
    ("Light", "WrpCs_Light_49616FCC", "Frustum", _ORIENTED),
    ("Line", "WrpCs_Line_F96465B9", "Curve", _N),
    ("LinearExtrusion", "WrpCs_LinearEx_D7B4A41B", "Entity", _MESHY),
    ("Mesh", "WrpCs_Mesh_8CFAC268", "Geometry", _MESHY + ("_IterableWrapper",)),
    ("NurbsCurve", "WrpCs_NurbsCur_4078E388", "Curve", _N),
    ("NurbsDirection", "WrpCs_NurbsDir_5273BEB0", None, ()),
    ("NurbsSurface", "WrpCs_NurbsSur_4A3367D8", "Geometry", _MESHY),
    ("Patch", "WrpCs_Patch_F1308C6A", "Geometry", _N),
    ("PatchDirection", "WrpCs_PatchDir_8C83385A", None, ()),
    ("Plane", "WrpCs_Plane_690B79E2", "Primitive", _MESHY),
    ("PointCloud", "WrpCs_PointClo_A2849ED4", "Geometry", _N),
    ("PolygonBuilder", "WrpCs_PolygonB_3A69BE29", None, ()),
    ("PolygonModifier", "WrpCs_PolygonM_04CAA077", None, ()),
    ("Primitive", "WrpCs_Primitiv_7E5C378B", "Entity", _MESHY),
    ("Pyramid", "WrpCs_Pyramid_0D2F4947", "Primitive", _MESHY),
    ("RectangularTorus", "WrpCs_Rectangu_DA954B21", "Primitive", _MESHY),
    ("RevolvedAreaSolid", "WrpCs_Revolved_50A5B884", "Entity", _MESHY),
    ("Shape", "WrpCs_Shape_B85AFE6F", "Geometry", _N),
    ("Skeleton", "WrpCs_Skeleton_EEF8C1F7", "Entity", _N),
    ("Sphere", "WrpCs_Sphere_0E00D2CD", "Primitive", _MESHY),
    ("SweptAreaSolid", "WrpCs_SweptAre_08A2969B", "Entity", _MESHY),
    ("Torus", "WrpCs_Torus_F87D6364", "Primitive", _MESHY),
    ("TransformedCurve", "WrpCs_Transfor_B5CFEA11", "Curve", _N),
    ("TriMesh", "WrpCs_TriMesh_F39C68D4", "Entity", ("INamedObject", "_IterableWrapper")),
    ("TrimmedCurve", "WrpCs_TrimmedC_3E811145", "Curve", _N),
    ("VertexElement", "WrpCs_VertexEl_B9948951", None, _INDEXED),
    ("VertexElementBinormal", "WrpCs_VertexEl_B9B005E2", "VertexElementVector4", _INDEXED),
    ("VertexElementDoublesTemplate", "WrpCs_VertexEl_8FC7D613", "VertexElement", _INDEXED),
    ("VertexElementEdgeCrease", "WrpCs_VertexEl_B143C7D4", "VertexElementDoublesTemplate",
     _INDEXED),
    ("VertexElementHole", "WrpCs_VertexEl_57B08751", "VertexElement", _INDEXED),
    ("VertexElementIntsTemplate", "WrpCs_VertexEl_595FBFE2", "VertexElement", _INDEXED),
    ("VertexElementMaterial", "WrpCs_VertexEl_BAB1F902", "VertexElement", _INDEXED),
    ("VertexElementNormal", "WrpCs_VertexEl_2AE02226", "VertexElementVector4", _INDEXED),
    ("VertexElementPolygonGroup", "WrpCs_VertexEl_32578E1B", "VertexElementIntsTemplate",
     _INDEXED),
    ("VertexElementSmoothingGroup", "WrpCs_VertexEl_14E054CF", "VertexElementIntsTemplate",
     _INDEXED),
    ("VertexElementSpecular", "WrpCs_VertexEl_0E3D05B2", "VertexElementVector4", _INDEXED),
    ("VertexElementTangent", "WrpCs_VertexEl_4A8E5FA8", "VertexElementVector4", _INDEXED),
    ("VertexElementUV", "WrpCs_VertexEl_2A0FDD31", "VertexElementVector4", _INDEXED),
    ("VertexElementUserData", "WrpCs_VertexEl_90C885D4", "VertexElement", _INDEXED),
    ("VertexElementVector4", "WrpCs_VertexEl_6C94F4B9", "VertexElement", _INDEXED),
    ("VertexElementVertexColor", "WrpCs_VertexEl_14BD3902", "VertexElementVector4", _INDEXED),
    ("VertexElementVertexCrease", "WrpCs_VertexEl_EA76F20B", "VertexElementDoublesTemplate",
     _INDEXED),
    ("VertexElementVisibility", "WrpCs_VertexEl_67BA6BC7", "VertexElement", _INDEXED),
    ("VertexElementWeight", "WrpCs_VertexEl_99BCA434", "VertexElementDoublesTemplate", _INDEXED),
]
NAMES = [row[0] for row in TYPES]
BINDING = dict((row[0], ENS + row[1]) for row in TYPES)
BASE = dict((row[0], row[2]) for row in TYPES)
MARKS = dict((row[0], row[3]) for row in TYPES)
CLASSES = [n for n in NAMES if n not in STRUCTS + INTERFACES]

# The enumerations in the order the namespace builds them: (name, binding
# class, [(member, getter)]) in declaration order.
ENUMS = [
    ("ApertureMode", "WrpCs_Aperture_2472B57E", [
        ("HORIZ_AND_VERT", "HorizAndVert"), ("HORIZONTAL", "Horizontal"),
        ("VERTICAL", "Vertical"), ("FOCAL_LENGTH", "FocalLength")]),
    ("CurveDimension", "WrpCs_CurveDim_0818D3EE", [
        ("TWO_DIMENSIONAL", "TwoDimensional"), ("THREE_DIMENSIONAL", "ThreeDimensional")]),
    ("LightType", "WrpCs_LightTyp_B1A38D49", [
        ("POINT", "Point"), ("DIRECTIONAL", "Directional"), ("SPOT", "Spot"), ("AREA", "Area"),
        ("VOLUME", "Volume")]),
    ("MappingMode", "WrpCs_MappingM_48C85ADB", [
        ("CONTROL_POINT", "ControlPoint"), ("POLYGON_VERTEX", "PolygonVertex"),
        ("POLYGON", "Polygon"), ("EDGE", "Edge"), ("ALL_SAME", "AllSame")]),
    ("NurbsType", "WrpCs_NurbsTyp_577D7A73", [
        ("OPEN", "Open"), ("CLOSED", "Closed"), ("PERIODIC", "Periodic")]),
    ("PatchDirectionType", "WrpCs_PatchDir_A473E729", [
        ("BEZIER", "Bezier"), ("QUADRATIC_BEZIER", "QuadraticBezier"),
        ("CARDINAL_SPLINE", "CardinalSpline"), ("BASIS_SPLINE", "BasisSpline"),
        ("LINEAR", "Linear")]),
    ("ProjectionType", "WrpCs_Projecti_22117D5D", [
        ("PERSPECTIVE", "Perspective"), ("ORTHOGRAPHIC", "Orthographic")]),
    ("ReferenceMode", "WrpCs_Referenc_FF09A48C", [
        ("DIRECT", "Direct"), ("INDEX", "Index"), ("INDEX_TO_DIRECT", "IndexToDirect")]),
    ("RotationMode", "WrpCs_Rotation_48CC0414", [
        ("FIXED_TARGET", "FixedTarget"), ("FIXED_DIRECTION", "FixedDirection")]),
    ("SkeletonType", "WrpCs_Skeleton_E66F30B5", [("SKELETON", "Skeleton"), ("BONE", "Bone")]),
    ("SplitMeshPolicy", "WrpCs_SplitMes_9681C0EF", [
        ("CLONE_DATA", "CloneData"), ("COMPACT_DATA", "CompactData")]),
    ("TextureMapping", "WrpCs_TextureM_F4E9CFE7", [
        ("AMBIENT", "Ambient"), ("EMISSIVE", "Emissive"), ("DIFFUSE", "Diffuse"),
        ("OPACITY", "Opacity"), ("BUMP", "Bump"), ("NORMAL", "Normal"),
        ("SPECULAR", "Specular"), ("GLOW", "Glow"), ("REFLECTION", "Reflection"),
        ("SHADOW", "Shadow"), ("SHININESS", "Shininess"), ("DISPLACEMENT", "Displacement")]),
    ("VertexElementType", "WrpCs_VertexEl_011E1A1A", [
        ("BINORMAL", "Binormal"), ("NORMAL", "Normal"), ("TANGENT", "Tangent"),
        ("MATERIAL", "Material"), ("POLYGON_GROUP", "PolygonGroup"), ("UV", "UV"),
        ("VERTEX_COLOR", "VertexColor"), ("SMOOTHING_GROUP", "SmoothingGroup"),
        ("VERTEX_CREASE", "VertexCrease"), ("EDGE_CREASE", "EdgeCrease"),
        ("USER_DATA", "UserData"), ("VISIBILITY", "Visibility"), ("SPECULAR", "Specular"),
        ("WEIGHT", "Weight"), ("HOLE", "Hole")]),
]
ENUM_NAMES = [row[0] for row in ENUMS]
ENUM_BINDING = dict((row[0], ENS + row[1]) for row in ENUMS)


def entity_type(name):
    """The Python type of an entities type by its table name (the nested
    type as "CompositeCurve.Segment")."""
    cls = E
    for part in name.split("."):
        cls = getattr(cls, part)
    return cls


def table_type(name):
    """A type that the tables name as a base or an interface mark: one of
    this namespace, the root's `Entity` or `INamedObject`, the runtime's
    `_IterableWrapper`, or `object` for None."""
    if name is None:
        return object
    if name in ("Entity", "INamedObject"):
        return getattr(k, name)
    if name == "_IterableWrapper":
        return k._marlux._interop._IterableWrapper
    return entity_type(name)


def full_name(name):
    """The Python type name of an entities type."""
    return "korvex.kubrix.entities." + name


def managed_name(name):
    """The managed full name of an entities type (the types map's key)."""
    return MANAGED + name.replace(".", "+")


def wrap(name):
    """A new wrapper of exactly the class `name` over a new managed object
    of that class: read back through a root property declared as
    PropertyCollection, then cast."""
    return entity_type(name)._cast_to(carried(managed_name(name))).value
