"""The binding lists of the 3D entities namespace: each of its types asks its
binding class for exactly the entry points its table lists, in order; a
missing entry point stops the binding there; and which types a binding
fault makes unusable, along the base chains."""

import unittest

import korvex_testbed
from korvex_testbed import bound
from kubrix_entities_fixture import BASE, BINDING, NAMES, entity_type
from kubrix_type_checks import derived_from
from kubrix_root_fixture import ASSEMBLY, ENTITY, HELPERS, unbound_text

INTERFACE_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]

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

CHAINED = "one or more refereced type is not initialized"
GENERIC = "Korvex.Marlux.Generic."

# Reports, in a fresh interpreter, for each type of a namespace fixture
# (BINDING, NAMES and a getter of the type by its table name) the texts of
# the TypeError that its first gated uses raised and of their causes (None
# where they passed): `_type_of`, then the creation slot, then `_type_of`
# again; the entry points each binding class was asked for by then; and
# what the caller's further lines leave in `extra`.
PROBE = """
import json, korvex.kubrix as k, korvex_testbed as tb
from %(fixture)s import BINDING, NAMES, %(getter)s as type_named
def chain(call):
    try:
        call()
        return None
    except TypeError as e:
        out = []
        while e is not None:
            out.append(str(e)); e = e.__cause__
        return out
def uses(cls):
    return [chain(cls._type_of), chain(lambda: cls.__new__(cls)), chain(cls._type_of)]
chains = dict((n, uses(type_named(n))) for n in NAMES)
extra = None
%(extra)s
print(json.dumps([chains, dict((n, tb.bound(BINDING[n])) for n in NAMES), extra]))
"""


def probe_without(removed, fixture="kubrix_entities_fixture", getter="entity_type", extra=""):
    """(chains, bound lists, extra) of every type of the fixture in a fresh
    interpreter whose interop assembly lacks the entry points `removed`
    ("<binding class>::<entry point>"), `extra` being what the lines
    `extra` leave in that name; each type's three uses must agree."""
    env = {"KORVEX_TESTBED_REMOVE": ",".join("%s!%s" % (ASSEMBLY, r) for r in removed)}
    code = PROBE % {"fixture": fixture, "getter": getter, "extra": extra}
    chains, asked, extra = korvex_testbed.run_fresh_json(code, env=env)
    for name, (first, created, again) in chains.items():
        if not first == created == again:
            raise AssertionError("%s: uses disagree: %r" % (name, chains[name]))
        chains[name] = first
    return chains, asked, extra


def check_binding_stops(test, entry_points, binding, fixture="kubrix_entities_fixture",
                        getter="entity_type"):
    """One entry point in the middle of each type's list ({type: entry
    points}) is missing: nothing after it is asked for, and the type reports
    it alone (the probe of `fixture`)."""
    cut = dict((n, len(entries) // 2) for n, entries in entry_points.items())
    removed = [binding[n] + "::" + entry_points[n][cut[n]] for n in entry_points]
    chains, asked, _ = probe_without(removed, fixture, getter)
    for name, entries in sorted(entry_points.items()):
        with test.subTest(name=name):
            test.assertEqual(asked[name], entries[:cut[name] + 1])
            test.assertEqual(chains[name], [unbound_text(binding[name], entries[cut[name]])])


def expected_chains(names, binding, removed, own, chained):
    """What the first uses of each type of `names` ({name: binding class}
    in `binding`) raise when the entry points `removed` ([(binding class,
    entry point)]) are missing: the types `own` their own binding text, the
    types `chained` the chained error over the text of the first binding
    class, the others nothing."""
    texts = dict((b, unbound_text(b, entry)) for b, entry in removed)
    first = texts[removed[0][0]]
    expected = {}
    for name in names:
        if name in own:
            expected[name] = [texts[binding[name]]]
        elif name in chained:
            expected[name] = [CHAINED, first]
        else:
            expected[name] = None
    return expected


def derived(base):
    return derived_from(base, BASE, NAMES)


class BindOrder(unittest.TestCase):
    def test_the_table_names_every_type(self):
        self.assertEqual(sorted(ENTRY_POINTS), sorted(NAMES))

    def test_each_type_binds_its_entry_points_in_order(self):
        for name in NAMES:
            with self.subTest(name=name):
                entity_type(name)._type_of()
                self.assertEqual(bound(BINDING[name]), ENTRY_POINTS[name])

    def test_a_missing_entry_point_stops_the_binding_there(self):
        check_binding_stops(self, ENTRY_POINTS, BINDING)


class Validity(unittest.TestCase):
    """Each row removes entry points and names the types that fail with
    their own text and those that fail chained on the text of the first
    binding class; every other type of the namespace stays usable."""

    ROWS = [
        # (removed: [(binding class, entry point)], own, chained)
        ([(BINDING["Cylinder"], "btp_CastAs")], {"Cylinder"}, set()),
        ([(BINDING["Primitive"], "btp_CastAs")], {"Primitive"},
         {"Box", "Cylinder", "Dish", "Plane", "Pyramid", "RectangularTorus", "Sphere", "Torus"}),
        ([(BINDING["Frustum"], "btp_CastAs")], {"Frustum"}, {"Camera", "Light"}),
        ([(BINDING["Curve"], "btp_CastAs")], {"Curve"},
         {"Circle", "Ellipse", "Line", "CompositeCurve", "TrimmedCurve", "TransformedCurve",
          "NurbsCurve"}),
        ([(BINDING["Geometry"], "btp_CastAs")], {"Geometry"},
         {"Mesh", "PointCloud", "NurbsSurface", "Patch", "Shape"}),
        ([(BINDING["VertexElement"], "btp_CastAs")], {"VertexElement"},
         set(n for n in NAMES if n.startswith("VertexElement")) - {"VertexElement"}),
        ([(BINDING["VertexElementDoublesTemplate"], "btp_CastAs")],
         {"VertexElementDoublesTemplate"},
         {"VertexElementEdgeCrease", "VertexElementVertexCrease", "VertexElementWeight"}),
        ([(GENERIC + "SiApiEnumerable_DAF680C1", "GetEnumerator")], set(), {"Mesh"}),
        ([(GENERIC + "SiApiEnumerable_F437B8C9", "GetEnumerator")], set(), {"TriMesh"}),
        ([(ENTITY, "get_Excluded")], set(), derived("Entity")),
        # Neither a struct, nor the nested type, nor an interface takes in
        # another host; a class does not take in its interfaces' hosts.
        ([(BINDING["EndPoint"], "btp_CastAs"), (BINDING["CompositeCurve.Segment"], "btp_CastAs"),
          (BINDING["IIndexedVertexElement"], "btp_CastAs"),
          (BINDING["IMeshConvertible"], "btp_CastAs"),
          (BINDING["IOrientable"], "btp_CastAs")],
         {"EndPoint", "CompositeCurve.Segment", "IIndexedVertexElement", "IMeshConvertible",
          "IOrientable"}, set()),
    ]

    def test_faults_reach_the_derived_types(self):
        for removed, own, chained in self.ROWS:
            with self.subTest(removed=removed[0]):
                chains, _, _ = probe_without(["%s::%s" % r for r in removed])
                self.assertEqual(chains, expected_chains(NAMES, BINDING, removed, own, chained))


if __name__ == "__main__":
    unittest.main()
