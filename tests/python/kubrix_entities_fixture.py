"""Shared fixture of the tests of the 3D entities namespace: the types in
their registration order with their binding classes, bases and interface
marks, the enumerations with their member getters, wrappers of any of the
types over new managed objects, and each type's entry points in binding
order."""

import korvex.kubrix as k
from kubrix_root_fixture import HELPERS, INTERFACE_HELPERS, NS, carried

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

# Each type's entry points in binding order, as its table lists them.
ENTRY_POINTS = {
    "Box": ["ctor_000_Box", "ctor_001_Box", "ctor_002_Box", "call_000_ToMesh",
        "get_LengthSegments", "set_LengthSegments", "get_WidthSegments", "set_WidthSegments",
        "get_HeightSegments", "set_HeightSegments", "get_Length", "set_Length", "get_Width",
        "set_Width", "get_Height", "set_Height"] + HELPERS,
    "Camera": ["ctor_000_Camera", "ctor_001_Camera", "ctor_002_Camera", "ctor_003_Camera",
        "call_000_MoveForward", "get_ApertureMode", "set_ApertureMode", "get_FieldOfView",
        "set_FieldOfView", "get_FieldOfViewX", "set_FieldOfViewX", "get_FieldOfViewY",
        "set_FieldOfViewY", "get_Width", "set_Width", "get_Height", "set_Height",
        "get_AspectRatio", "set_AspectRatio", "get_Magnification", "set_Magnification",
        "get_ProjectionType", "set_ProjectionType"] + HELPERS,
    "Circle": ["ctor_000_Circle", "ctor_001_Circle", "get_Radius", "set_Radius"] + HELPERS,
    "CompositeCurve": ["ctor_000_CompositeCurve", "call_000_AddSegment", "get_Segments"] + HELPERS,
    "CompositeCurve.Segment": ["ctor_000_Segment", "get_Curve", "set_Curve", "get_SameDirection",
        "set_SameDirection"] + HELPERS,
    "Curve": ["call_000_GetEntityRendererKey", "get_Color", "set_Color"] + HELPERS,
    "Cylinder": ["ctor_000_Cylinder", "ctor_001_Cylinder", "ctor_002_Cylinder",
        "ctor_003_Cylinder", "ctor_004_Cylinder", "call_000_ToMesh", "get_OffsetBottom",
        "set_OffsetBottom", "get_OffsetTop", "set_OffsetTop", "get_GenerateFanCylinder",
        "set_GenerateFanCylinder", "get_ShearBottom", "set_ShearBottom", "get_ShearTop",
        "set_ShearTop", "get_RadiusTop", "set_RadiusTop", "get_RadiusBottom", "set_RadiusBottom",
        "get_Height", "set_Height", "get_RadialSegments", "set_RadialSegments",
        "get_HeightSegments", "set_HeightSegments", "get_OpenEnded", "set_OpenEnded",
        "get_ThetaStart", "set_ThetaStart", "get_ThetaLength", "set_ThetaLength"] + HELPERS,
    "Dish": ["ctor_000_Dish", "ctor_001_Dish", "ctor_002_Dish", "call_000_ToMesh", "get_Height",
        "set_Height", "get_Radius", "set_Radius", "get_WidthSegments", "set_WidthSegments",
        "get_HeightSegments", "set_HeightSegments"] + HELPERS,
    "Ellipse": ["ctor_000_Ellipse", "ctor_001_Ellipse", "get_SemiAxis1", "set_SemiAxis1",
        "get_SemiAxis2", "set_SemiAxis2"] + HELPERS,
    "EndPoint": ["ctor_000_EndPoint", "ctor_001_EndPoint", "ctor_002_EndPoint",
        "call_000_FromDegree", "call_000_FromRadian", "get_IsCartesianPoint", "get_AsPoint",
        "get_AsValue"] + HELPERS,
    "Frustum": ["get_RotationMode", "set_RotationMode", "get_NearPlane", "set_NearPlane",
        "get_FarPlane", "set_FarPlane", "get_Aspect", "set_Aspect", "get_OrthoHeight",
        "set_OrthoHeight", "get_Up", "set_Up", "get_LookAt", "set_LookAt", "get_Direction",
        "set_Direction", "get_Target", "set_Target"] + HELPERS,
    "Geometry": ["ctor_000_Geometry", "call_000_CreateElement", "call_001_CreateElement",
        "call_000_CreateElementUV", "call_001_CreateElementUV", "call_000_GetElement",
        "call_000_GetVertexElementOfUV", "call_000_AddElement", "get_Visible", "set_Visible",
        "get_Deformers", "get_ControlPoints", "get_CastShadows", "set_CastShadows",
        "get_ReceiveShadows", "set_ReceiveShadows", "get_VertexElements"] + HELPERS,
    "IIndexedVertexElement": ["get_Indices"] + INTERFACE_HELPERS,
    "IMeshConvertible": ["call_000_ToMesh"] + INTERFACE_HELPERS,
    "IOrientable": ["get_Direction", "set_Direction", "get_Target", "set_Target"] +
        INTERFACE_HELPERS,
    "Light": ["ctor_000_Light", "ctor_001_Light", "ctor_002_Light", "get_Color", "set_Color",
        "get_LightType", "set_LightType", "get_CastLight", "set_CastLight", "get_Intensity",
        "set_Intensity", "get_HotSpot", "set_HotSpot", "get_Falloff", "set_Falloff",
        "get_ConstantAttenuation", "set_ConstantAttenuation", "get_LinearAttenuation",
        "set_LinearAttenuation", "get_QuadraticAttenuation", "set_QuadraticAttenuation",
        "get_CastShadows", "set_CastShadows", "get_ShadowColor", "set_ShadowColor"] + HELPERS,
    "Line": ["ctor_000_Line", "ctor_001_Line", "call_000_FromPoints",
        "call_000_MakeDefaultIndices", "get_Visible", "set_Visible", "get_Segments"] + HELPERS,
    "LinearExtrusion": ["ctor_000_LinearExtrusion", "ctor_001_LinearExtrusion", "call_000_ToMesh",
        "get_Shape", "set_Shape", "get_Direction", "set_Direction", "get_Height", "set_Height",
        "get_Slices", "set_Slices", "get_Center", "set_Center", "get_TwistOffset",
        "set_TwistOffset", "get_Twist", "set_Twist"] + HELPERS,
    "Mesh": ["ctor_000_Mesh", "ctor_001_Mesh", "ctor_002_Mesh", "ctor_003_Mesh", "ctor_004_Mesh",
        "call_000_CreatePolygon", "call_001_CreatePolygon", "call_002_CreatePolygon",
        "call_003_CreatePolygon", "call_000_GetPolygonSize", "call_000_ToMesh", "get_Edges",
        "get_PolygonCount", "get_Polygons"] + HELPERS,
    "NurbsCurve": ["ctor_000_NurbsCurve", "ctor_001_NurbsCurve", "call_000_Evaluate",
        "call_000_EvaluateAt", "get_Order", "set_Order", "get_Dimension", "set_Dimension",
        "get_CurveType", "set_CurveType", "get_Rational", "set_Rational"] + HELPERS,
    "NurbsDirection": ["ctor_000_NurbsDirection", "get_Order", "set_Order", "get_Divisions",
        "set_Divisions", "get_Type", "set_Type", "get_Count", "set_Count"] + HELPERS,
    "NurbsSurface": ["ctor_000_NurbsSurface", "ctor_001_NurbsSurface", "call_000_ToMesh", "get_U",
        "get_V"] + HELPERS,
    "Patch": ["ctor_000_Patch", "ctor_001_Patch", "get_U", "get_V"] + HELPERS,
    "PatchDirection": ["ctor_000_PatchDirection", "get_Type", "set_Type", "get_Divisions",
        "set_Divisions", "get_ControlPoints", "set_ControlPoints", "get_Closed", "set_Closed"] +
        HELPERS,
    "Plane": ["ctor_000_Plane", "ctor_001_Plane", "ctor_002_Plane", "call_000_ToMesh", "get_Up",
        "set_Up", "get_Length", "set_Length", "get_Width", "set_Width", "get_LengthSegments",
        "set_LengthSegments", "get_WidthSegments", "set_WidthSegments"] + HELPERS,
    "PointCloud": ["ctor_000_PointCloud", "ctor_001_PointCloud", "call_000_FromGeometry",
        "call_001_FromGeometry", "call_000_GetEntityRendererKey"] + HELPERS,
    "PolygonBuilder": ["ctor_000_PolygonBuilder", "call_000_Begin", "call_000_AddVertex",
        "call_000_End"] + HELPERS,
    "PolygonModifier": ["call_000_Triangulate", "call_001_Triangulate", "call_002_Triangulate",
        "call_003_Triangulate", "call_004_Triangulate", "call_005_Triangulate",
        "call_000_MergeMesh", "call_001_MergeMesh", "call_002_MergeMesh", "call_000_Scale",
        "call_001_Scale", "call_000_GenerateUV", "call_001_GenerateUV", "call_000_SplitMesh",
        "call_001_SplitMesh", "call_002_SplitMesh", "call_000_BuildTangentBinormal",
        "call_001_BuildTangentBinormal", "call_000_GenerateNormal"] + HELPERS,
    "Primitive": ["call_000_ToMesh", "get_CastShadows", "set_CastShadows", "get_ReceiveShadows",
        "set_ReceiveShadows"] + HELPERS,
    "Pyramid": ["ctor_000_Pyramid", "ctor_001_Pyramid", "ctor_002_Pyramid", "ctor_003_Pyramid",
        "call_000_ToMesh", "get_BottomArea", "set_BottomArea", "get_TopArea", "set_TopArea",
        "get_BottomOffset", "set_BottomOffset", "get_Height", "set_Height"] + HELPERS,
    "RectangularTorus": ["ctor_000_RectangularTorus", "ctor_001_RectangularTorus",
        "call_000_ToMesh", "get_InnerRadius", "set_InnerRadius", "get_OuterRadius",
        "set_OuterRadius", "get_Height", "set_Height", "get_Arc", "set_Arc", "get_AngleStart",
        "set_AngleStart", "get_RadialSegments", "set_RadialSegments"] + HELPERS,
    "RevolvedAreaSolid": ["ctor_000_RevolvedAreaSolid", "call_000_ToMesh", "get_AngleStart",
        "set_AngleStart", "get_AngleEnd", "set_AngleEnd", "get_Axis", "set_Axis", "get_Origin",
        "set_Origin", "get_Shape", "set_Shape"] + HELPERS,
    "Shape": ["ctor_000_Shape", "ctor_001_Shape", "call_000_FromControlPoints", "get_Indices"] +
        HELPERS,
    "Skeleton": ["ctor_000_Skeleton", "ctor_001_Skeleton", "get_Size", "set_Size", "get_Type",
        "set_Type"] + HELPERS,
    "Sphere": ["ctor_000_Sphere", "ctor_001_Sphere", "ctor_002_Sphere", "ctor_003_Sphere",
        "call_000_ToMesh", "get_WidthSegments", "set_WidthSegments", "get_HeightSegments",
        "set_HeightSegments", "get_PhiStart", "set_PhiStart", "get_PhiLength", "set_PhiLength",
        "get_ThetaStart", "set_ThetaStart", "get_ThetaLength", "set_ThetaLength", "get_Radius",
        "set_Radius"] + HELPERS,
    "SweptAreaSolid": ["ctor_000_SweptAreaSolid", "call_000_ToMesh", "get_Shape", "set_Shape",
        "get_Directrix", "set_Directrix", "get_StartPoint", "set_StartPoint", "get_EndPoint",
        "set_EndPoint"] + HELPERS,
    "Torus": ["ctor_000_Torus", "ctor_001_Torus", "ctor_002_Torus", "ctor_003_Torus",
        "call_000_ToMesh", "get_Radius", "set_Radius", "get_Tube", "set_Tube",
        "get_RadialSegments", "set_RadialSegments", "get_TubularSegments", "set_TubularSegments",
        "get_Arc", "set_Arc"] + HELPERS,
    "TransformedCurve": ["ctor_000_TransformedCurve", "ctor_001_TransformedCurve",
        "get_TransformMatrix", "set_TransformMatrix", "get_BasisCurve", "set_BasisCurve"] +
        HELPERS,
    "TriMesh": ["ctor_000_TriMesh", "call_000_FromMesh", "call_001_FromMesh",
        "call_000_IndicesToArray", "call_001_IndicesToArray", "call_000_CopyFrom",
        "call_000_BeginVertex", "call_000_EndVertex", "call_000_WriteVerticesTo",
        "call_000_Write16bIndicesTo", "call_000_Write32bIndicesTo", "call_000_VerticesToArray",
        "call_000_FromRawData", "call_000_LoadVerticesFromBytes", "call_000_ReadVector4",
        "call_000_ReadFVector4", "call_000_ReadVector3", "call_000_ReadFVector3",
        "call_000_ReadVector2", "call_000_ReadFVector2", "call_000_ReadDouble",
        "call_000_ReadFloat", "get_VertexDeclaration", "get_VerticesCount", "get_IndicesCount",
        "get_UnmergedVerticesCount", "get_Capacity", "get_VerticesSizeInBytes"] + HELPERS,
    "TrimmedCurve": ["ctor_000_TrimmedCurve", "get_BasisCurve", "set_BasisCurve", "get_First",
        "set_First", "get_Second", "set_Second", "get_SameDirection", "set_SameDirection"] +
        HELPERS,
    "VertexElement": ["call_000_SetIndices", "call_000_Clear", "get_VertexElementType", "get_Name",
        "set_Name", "get_MappingMode", "set_MappingMode", "get_ReferenceMode", "set_ReferenceMode",
        "get_Indices"] + HELPERS,
    "VertexElementBinormal": ["ctor_000_VertexElementBinormal"] + HELPERS,
    "VertexElementDoublesTemplate": ["call_000_CopyTo", "call_000_SetData", "call_000_Clear"] +
        HELPERS,
    "VertexElementEdgeCrease": ["ctor_000_VertexElementEdgeCrease"] + HELPERS,
    "VertexElementHole": ["ctor_000_VertexElementHole", "call_000_SetData", "call_000_Clear"] +
        HELPERS,
    "VertexElementIntsTemplate": ["call_000_CopyTo", "call_000_SetData", "call_000_Clear",
        "get_Data"] + HELPERS,
    "VertexElementMaterial": ["ctor_000_VertexElementMaterial", "call_000_Clear"] + HELPERS,
    "VertexElementNormal": ["ctor_000_VertexElementNormal"] + HELPERS,
    "VertexElementPolygonGroup": ["ctor_000_VertexElementPolygonGroup"] + HELPERS,
    "VertexElementSmoothingGroup": ["ctor_000_VertexElementSmoothingGroup"] + HELPERS,
    "VertexElementSpecular": ["ctor_000_VertexElementSpecular"] + HELPERS,
    "VertexElementTangent": ["ctor_000_VertexElementTangent"] + HELPERS,
    "VertexElementUV": ["ctor_000_VertexElementUV", "ctor_001_VertexElementUV", "call_000_AddData",
        "call_001_AddData"] + HELPERS,
    "VertexElementUserData": ["ctor_000_VertexElementUserData", "call_000_Clear", "get_Data",
        "set_Data"] + HELPERS,
    "VertexElementVector4": ["call_000_CopyTo", "call_000_SetData", "call_000_Clear", "get_Data"] +
        HELPERS,
    "VertexElementVertexColor": ["ctor_000_VertexElementVertexColor"] + HELPERS,
    "VertexElementVertexCrease": ["ctor_000_VertexElementVertexCrease"] + HELPERS,
    "VertexElementVisibility": ["ctor_000_VertexElementVisibility", "call_000_SetData",
        "call_000_Clear"] + HELPERS,
    "VertexElementWeight": ["ctor_000_VertexElementWeight"] + HELPERS,
}
