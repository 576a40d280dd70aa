"""The 3D entities' curves, surfaces and swept solids and the EndPoint
struct: constructor dispatch and every property as the call log sees them,
the completed members (points given as arrays, the List of segments, curve
sampling), the generic rows over segments and shapes, the struct form,
the failure statuses, refusals and handles that must not go astray, and
static members checking their class before their argument."""

import math
import sys
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_generic_fixture import GENERIC, boxed, managed_array, wrap
from argument_refusals import too_many
from kubrix_root_fixture import ENTITY, NS, chains_without, error_of, unbound_text

e = k.entities
u = k.utilities

EN = NS + "WrpNs_Entities."
B = {
    "Curve": EN + "WrpCs_Curve_58C20B31",
    "Circle": EN + "WrpCs_Circle_FDB3961D",
    "Ellipse": EN + "WrpCs_Ellipse_35C9A618",
    "Line": EN + "WrpCs_Line_F96465B9",
    "CompositeCurve": EN + "WrpCs_Composit_B51475D0",
    "Segment": EN + "WrpCs_Segment_F5EAE214",
    "TrimmedCurve": EN + "WrpCs_TrimmedC_3E811145",
    "TransformedCurve": EN + "WrpCs_Transfor_B5CFEA11",
    "NurbsCurve": EN + "WrpCs_NurbsCur_4078E388",
    "NurbsSurface": EN + "WrpCs_NurbsSur_4A3367D8",
    "NurbsDirection": EN + "WrpCs_NurbsDir_5273BEB0",
    "Patch": EN + "WrpCs_Patch_F1308C6A",
    "PatchDirection": EN + "WrpCs_PatchDir_8C83385A",
    "LinearExtrusion": EN + "WrpCs_LinearEx_D7B4A41B",
    "RevolvedAreaSolid": EN + "WrpCs_Revolved_50A5B884",
    "SweptAreaSolid": EN + "WrpCs_SweptAre_08A2969B",
    "Shape": EN + "WrpCs_Shape_B85AFE6F",
    "EndPoint": EN + "WrpCs_EndPoint_5C0B1B93",
}
VECTOR3 = NS + "WrpNs_Utilities.WrpCs_Vector3_361B67C0"
END_POINT = "Korvex.Kubrix.Entities.EndPoint"
HELPERS = "Korvex.Marlux.Generic."

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def log(name):
    return calls(B[name])


def ctor_calls(name):
    return [c for c in log(name) if c[0].startswith("ctor_")]


def single(name):
    if name == "Segment":
        return e.CompositeCurve.Segment
    return getattr(e, name)


class Marked(object):
    """Not a wrapper, whatever it claims."""
    _korvex_clr_host = None


class MarkedStruct(object):
    _korvex_clr_host = Ellipsis


# ---------------------------------------------------------------------------
# Constructors


class Constructors(LeakFree):
    def test_named_forms(self):
        # The types whose second form takes a name (None: the null string).
        for name in ("Line", "NurbsCurve", "NurbsSurface", "Patch", "Shape"):
            with self.subTest(name=name):
                cls = getattr(e, name)
                made = [cls(), cls("n"), cls(name="n"), cls(None)]
                self.assertEqual(ctor_calls(name), [
                    ("ctor_000_" + name, ""), ("ctor_001_" + name, '"n"'),
                    ("ctor_001_" + name, '"n"'), ("ctor_001_" + name, "null")])
                self.assertTrue(all(type(m) is cls for m in made))
                ctl.tb_call_log_clear()
                messages = error_of(TypeError, lambda: cls(5))[0]
                self.assertEqual(len(messages), 2)
                self.assertRegex(messages[0], too_many(0, 1))
                self.assertEqual(messages[1], "can't build String from 'int'")
                self.assertEqual(len(error_of(TypeError, lambda: cls("a", "b"))[0]), 2)
                self.assertEqual(log(name), [])

    def test_circle_and_ellipse(self):
        e.Circle()
        for args, kwargs in (((2.0,), {}), ((2,), {}), ((), {"radius": 2.0})):
            e.Circle(*args, **kwargs)
        e.Ellipse(semi_axis2=1.0, semi_axis1=3.0)
        e.Ellipse(1, 2)
        self.assertEqual(ctor_calls("Circle"), [("ctor_000_Circle", "")]
                         + [("ctor_001_Circle", "2")] * 3)
        self.assertEqual(ctor_calls("Ellipse"), [("ctor_001_Ellipse", "3, 1"),
                                                 ("ctor_001_Ellipse", "1, 2")])
        ctl.tb_call_log_clear()
        for cls, args in ((e.Circle, (1.0, 2.0)), (e.Circle, ("a",)), (e.Circle, (True,)),
                          (e.Ellipse, (1.0,)), (e.Ellipse, (1.0, None))):
            with self.subTest(cls=cls.__name__, args=args):
                self.assertEqual(len(error_of(TypeError, lambda: cls(*args))[0]), 2)
        self.assertEqual(log("Circle") + log("Ellipse"), [])

    def test_transformed_curve(self):
        circle, matrix = e.Circle(), u.Matrix4.identity
        hc, hm = handle_text(circle), handle_text(matrix)
        ctl.tb_call_log_clear()
        e.TransformedCurve(circle, matrix)
        e.TransformedCurve(transformation=matrix, basis_curve=circle)
        e.TransformedCurve(None, matrix)
        self.assertEqual(ctor_calls("TransformedCurve"), [
            ("ctor_001_TransformedCurve", "%s, variant(1, %s)" % (hc, hm))] * 2 + [
            ("ctor_001_TransformedCurve", "null, variant(1, %s)" % hm)])
        ctl.tb_call_log_clear()
        messages = error_of(TypeError, lambda: e.TransformedCurve(circle, None))[0]
        self.assertEqual(messages[1], "can't build Matrix4 value from 'NoneType'")
        messages = error_of(TypeError, lambda: e.TransformedCurve(matrix, matrix))[0]
        self.assertEqual(messages[1], "can't build Curve value from "
                                      "'korvex.kubrix.utilities.Matrix4'")
        self.assertEqual(log("TransformedCurve"), [])

    def test_linear_extrusion(self):
        profile = k.profiles.CircleShape()
        hp = handle_text(profile)
        ctl.tb_call_log_clear()
        e.LinearExtrusion(profile, 2.0)
        e.LinearExtrusion(shape=None, height=2)
        self.assertEqual(ctor_calls("LinearExtrusion"), [
            ("ctor_001_LinearExtrusion", hp + ", 2"), ("ctor_001_LinearExtrusion", "null, 2")])
        ctl.tb_call_log_clear()
        self.assertEqual(len(error_of(TypeError, lambda: e.LinearExtrusion(profile))[0]), 2)
        messages = error_of(TypeError, lambda: e.LinearExtrusion(e.Circle(), 1.0))[0]
        self.assertEqual(messages[1], "can't build Profile value from "
                                      "'korvex.kubrix.entities.Circle'")
        self.assertEqual(log("LinearExtrusion"), [])

    def test_end_point_forms(self):
        v = u.Vector3(1, 2, 3)
        hv = handle_text(v)
        ctl.tb_call_log_clear()
        made = [e.EndPoint(), e.EndPoint(0.5), e.EndPoint(2), e.EndPoint(v=0.5),
                e.EndPoint(point=v), e.EndPoint(v)]
        self.assertEqual(ctor_calls("EndPoint"), [
            ("ctor_002_EndPoint", ""), ("ctor_001_EndPoint", "0.5"), ("ctor_001_EndPoint", "2"),
            ("ctor_001_EndPoint", "0.5"), ("ctor_000_EndPoint", "variant(1, %s)" % hv),
            ("ctor_000_EndPoint", "variant(1, %s)" % hv)])
        self.assertEqual([m.as_value for m in made[1:4]], [0.5, 2.0, 0.5])
        self.assertEqual([m.is_cartesian_point for m in made], [False] * 4 + [True] * 2)
        self.assertEqual(made[4].as_point.z, 3.0)
        ctl.tb_call_log_clear()
        messages = error_of(TypeError, lambda: e.EndPoint(None))[0]
        self.assertEqual(messages[:2], ["can't build Vector3 value from 'NoneType'",
                                        "can't build 'Double' from 'NoneType'"])
        self.assertRegex(messages[2], too_many(0, 1))
        self.assertEqual(len(error_of(TypeError, lambda: e.EndPoint(radian=1.0))[0]), 3)
        self.assertEqual(log("EndPoint"), [])

    def test_single_constructors(self):
        # One form: the parser's own error, not a list; nothing is called.
        for name in ("CompositeCurve", "Segment", "TrimmedCurve", "NurbsDirection",
                     "PatchDirection", "RevolvedAreaSolid", "SweptAreaSolid"):
            with self.subTest(name=name):
                cls = single(name)
                self.assertIs(type(cls()), cls)
                self.assertEqual(ctor_calls(name), [("ctor_000_" + name, "")])
                ctl.tb_call_log_clear()
                for call in (lambda: cls(1), lambda: cls(None), lambda: cls(name="x")):
                    args = error_of(TypeError, call)
                    self.assertEqual(len(args), 1)
                    self.assertIsInstance(args[0], str)
                self.assertEqual(log(name), [])

    def test_curve_has_no_constructor(self):
        self.assertEqual(error_of(TypeError, e.Curve), ("type has no available constructor",))
        self.assertEqual(log("Curve"), [])

    def test_reinit_and_failed_forms_keep_handles_balanced(self):
        circle = e.Circle(1.0)
        circle.__init__(2.0)
        self.assertEqual(circle.radius, 2.0)
        with self.assertRaises(TypeError):
            circle.__init__("x")
        self.assertEqual(circle.radius, 2.0)
        # A form whose managed call failed keeps the old handle; the one that
        # came back with the exception is given back (LeakFree).
        ctl.tb_script_result(B["Circle"], "ctor_001_Circle#despite_throw", "1")
        ctl.tb_throw_next(B["Circle"], "ctor_001_Circle", "System.ArgumentException", "no")
        with self.assertRaisesRegex(RuntimeError, "no"):
            circle.__init__(3.0)
        self.assertEqual(circle.radius, 2.0)
        point = e.EndPoint(1.0)
        point.__init__()
        self.assertFalse(point.is_cartesian_point)

    def test_handles_that_came_with_an_exception_are_given_back(self):
        # LeakFree checks every handle came back.
        curve = e.NurbsCurve()
        rows = [("Circle", "ctor_001_Circle", lambda: e.Circle(1.0)),
                ("EndPoint", "ctor_001_EndPoint", lambda: e.EndPoint(1.0)),
                ("EndPoint", "call_000_FromDegree", lambda: e.EndPoint.from_degree(1.0)),
                ("Line", "call_000_FromPoints", lambda: e.Line.from_points([])),
                ("NurbsCurve", "call_000_Evaluate", lambda: curve.evaluate(2)),
                ("NurbsSurface", "call_000_ToMesh", lambda: e.NurbsSurface().to_mesh())]
        for name, entry, call in rows:
            with self.subTest(entry=entry):
                ctl.tb_script_result(B[name], entry + "#despite_throw", "1")
                ctl.tb_throw_next(B[name], entry, "System.InvalidOperationException", "no")
                with self.assertRaisesRegex(RuntimeError, "no"):
                    call()


# ---------------------------------------------------------------------------
# Properties


def v3(x):
    return u.Vector3(x, 0, 0)


def plain(expected):
    return lambda test, got: (test.assertIs(type(got), type(expected)),
                              test.assertEqual(got, expected))


def struct_x(cls, x):
    return lambda test, got: (test.assertIs(type(got), cls), test.assertEqual(got.x, x))


def a_curve(test, got):
    # A result declared as Curve is a plain Curve; the circle is reached by a cast.
    test.assertIs(type(got), e.Curve)
    test.assertEqual(e.Circle._cast_to(got).value.radius, 4.0)


def a_profile(test, got):
    test.assertIs(type(got), k.profiles.Profile)


def an_end_point(test, got):
    test.assertIs(type(got), e.EndPoint)
    test.assertEqual(got.as_value, 0.25)


def read_write():
    """Every read/write property: (class, Python name, managed name, value
    kind, value set, how the value read back is checked)."""
    circle = e.Circle(4.0)
    profile = k.profiles.CircleShape()
    matrix = u.Matrix4(*range(16))
    point = e.EndPoint(0.25)
    seg, trim, nurbs, nd = (e.CompositeCurve.Segment, e.TrimmedCurve, e.NurbsCurve,
                            e.NurbsDirection)
    pd, lin, rev, swept = (e.PatchDirection, e.LinearExtrusion, e.RevolvedAreaSolid,
                           e.SweptAreaSolid)
    last_nurbs, last_patch = list(e.NurbsType)[-1], list(e.PatchDirectionType)[-1]
    return [
        (e.Circle, "color", "Color", "vector", v3(0.5), struct_x(u.Vector3, 0.5)),
        (e.Circle, "radius", "Radius", "double", 2.5, plain(2.5)),
        (e.Ellipse, "semi_axis1", "SemiAxis1", "double", 1.5, plain(1.5)),
        (e.Ellipse, "semi_axis2", "SemiAxis2", "double", 3, plain(3.0)),
        (e.Line, "visible", "Visible", "bool", True, plain(True)),
        (seg, "curve", "Curve", "curve", circle, a_curve),
        (seg, "same_direction", "SameDirection", "bool", True, plain(True)),
        (trim, "basis_curve", "BasisCurve", "curve", circle, a_curve),
        (trim, "first", "First", "end", point, an_end_point),
        (trim, "second", "Second", "end", point, an_end_point),
        (trim, "same_direction", "SameDirection", "bool", False, plain(False)),
        (e.TransformedCurve, "transform_matrix", "TransformMatrix", "matrix", matrix,
         lambda test, got: test.assertEqual((type(got), got.m01), (u.Matrix4, 1.0))),
        (e.TransformedCurve, "basis_curve", "BasisCurve", "curve", circle, a_curve),
        (nurbs, "order", "Order", "int", 4, plain(4)),
        (nurbs, "dimension", "Dimension", "int", e.CurveDimension(1), plain(1)),
        (nurbs, "curve_type", "CurveType", "int", 77, plain(77)),  # no member: passed on
        (nurbs, "rational", "Rational", "bool", True, plain(True)),
        (nd, "order", "Order", "int", 3, plain(3)),
        (nd, "divisions", "Divisions", "int", 2.9, plain(2)),
        (nd, "type", "Type", "int", last_nurbs, plain(int(last_nurbs))),
        (nd, "count", "Count", "int", -5, plain(-5)),
        (pd, "type", "Type", "int", last_patch, plain(int(last_patch))),
        (pd, "divisions", "Divisions", "int", 2.9, plain(2)),
        (pd, "control_points", "ControlPoints", "int", 6, plain(6)),
        (pd, "closed", "Closed", "bool", True, plain(True)),
        (lin, "shape", "Shape", "profile", profile, a_profile),
        (lin, "direction", "Direction", "vector", v3(2.0), struct_x(u.Vector3, 2.0)),
        (lin, "height", "Height", "double", 0.5, plain(0.5)),
        (lin, "slices", "Slices", "int", 12, plain(12)),
        (lin, "center", "Center", "bool", True, plain(True)),
        (lin, "twist_offset", "TwistOffset", "vector", v3(3.0), struct_x(u.Vector3, 3.0)),
        (lin, "twist", "Twist", "double", 90, plain(90.0)),
        (rev, "angle_start", "AngleStart", "double", 0.5, plain(0.5)),
        (rev, "angle_end", "AngleEnd", "double", 1.5, plain(1.5)),
        (rev, "axis", "Axis", "vector", v3(1.0), struct_x(u.Vector3, 1.0)),
        (rev, "origin", "Origin", "vector", v3(-1.0), struct_x(u.Vector3, -1.0)),
        (rev, "shape", "Shape", "profile", profile, a_profile),
        (swept, "shape", "Shape", "profile", profile, a_profile),
        (swept, "directrix", "Directrix", "curve", circle, a_curve),
        (swept, "start_point", "StartPoint", "end", point, an_end_point),
        (swept, "end_point", "EndPoint", "end", point, an_end_point),
    ]


# The refusals of each value kind: (value, error type, text); nothing is
# called.
NAN = float("nan")
REFUSALS = {
    "double": [(None, TypeError, "can't build 'Double' from 'NoneType'"),
               (True, TypeError, "can't build 'Double' from 'bool'"),
               ("1", TypeError, "can't build 'Double' from 'str'")],
    "int": [(True, TypeError, "can't build 'Int32' from 'bool'"),
            ("3", TypeError, "can't build 'Int32' from 'str'"),
            (None, TypeError, "can't build 'Int32' from 'NoneType'"),
            (2 ** 31, OverflowError, "value too big to convert to 'Int32'"),
            (1e20, OverflowError, "value too big to convert to 'Int32'"),
            (-1e20, OverflowError, "value too small to convert to 'Int32'"),
            (NAN, OverflowError, "value is not a number")],
    "bool": [(1, TypeError, "can't build bool from 'int'"),
             (None, TypeError, "can't build bool from 'NoneType'")],
    "vector": [(None, TypeError, "can't build Vector3 value from 'NoneType'"),
               ((1, 2, 3), TypeError, "can't build Vector3 value from 'tuple'")],
    "end": [(None, TypeError, "can't build EndPoint value from 'NoneType'"),
            (0.5, TypeError, "can't build EndPoint value from 'float'"),
            (MarkedStruct(), TypeError, "can't build EndPoint value from 'MarkedStruct'")],
    "matrix": [(None, TypeError, "can't build Matrix4 value from 'NoneType'")],
    "curve": [(5, TypeError, "can't build Curve value from 'int'"),
              (Marked(), TypeError, "can't build Curve value from 'Marked'")],
    "profile": [(5, TypeError, "can't build Profile value from 'int'")],
}


def binding_of(cls):
    return B["Segment" if cls is e.CompositeCurve.Segment else cls.__name__]


class Properties(LeakFree):
    def test_every_property_round_trips_through_its_entry_points(self):
        for cls, name, managed, _, value, check in read_write():
            with self.subTest(cls=cls.__name__, name=name):
                obj = cls()
                h = handle_text(obj)
                setattr(obj, name, value)
                first, second = getattr(obj, name), getattr(obj, name)
                check(self, first)
                if not isinstance(first, (bool, int, float)):
                    self.assertIsNot(first, second)  # each read is a new wrapper
                # Curve's color runs through Curve's own entry points.
                binding = B["Curve"] if name == "color" else binding_of(cls)
                entries = [c for c in calls(binding) if c[0] in ("set_" + managed,
                                                                 "get_" + managed)]
                self.assertEqual([c[0] for c in entries],
                                 ["set_" + managed, "get_" + managed, "get_" + managed])
                self.assertTrue(entries[0][1].startswith(h + ", "))
                self.assertEqual(entries[1][1], h)
                del obj, first, second

    def test_refused_values_call_nothing(self):
        for cls, name, _, kind, _, _ in read_write():
            with self.subTest(cls=cls.__name__, name=name):
                obj = cls()
                ctl.tb_call_log_clear()
                for bad, error, text in REFUSALS[kind]:
                    with self.assertRaises(error) as caught:
                        setattr(obj, name, bad)
                    self.assertEqual(str(caught.exception), text)
                with self.assertRaises(TypeError):
                    delattr(obj, name)
                self.assertEqual([c for c in entity_calls() if c[0].startswith(("set_", "btp_"))],
                                 [])
                del obj, caught

    def test_none_sends_a_null_handle(self):
        sweep = e.SweptAreaSolid()
        h = handle_text(sweep)
        sweep.directrix = e.Line()
        sweep.directrix = None
        sweep.shape = None
        self.assertIsNone(sweep.directrix)
        self.assertIsNone(sweep.shape)
        self.assertEqual([c for c in log("SweptAreaSolid") if c[0].startswith("set_")][1:],
                         [("set_Directrix", h + ", null"), ("set_Shape", h + ", null")])

    def test_directions_are_kept_objects(self):
        for surface, cls in ((e.NurbsSurface(), e.NurbsDirection),
                             (e.Patch("p"), e.PatchDirection)):
            with self.subTest(cls=cls.__name__):
                first, second = surface.u, surface.u
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                self.assertEqual(first, second)
                self.assertNotEqual(surface.u, surface.v)
                surface.u.divisions = 7
                self.assertEqual(surface.u.divisions, 7)
                self.assertEqual(surface.v.divisions, 0)
                for name in ("u", "v"):
                    with self.assertRaises(AttributeError):
                        setattr(surface, name, cls())
                del surface, first, second

    def test_to_mesh_gives_a_mesh(self):
        for cls in (e.NurbsSurface, e.LinearExtrusion, e.RevolvedAreaSolid, e.SweptAreaSolid):
            with self.subTest(cls=cls.__name__):
                obj = cls()
                h = handle_text(obj)
                self.assertIs(type(obj.to_mesh()), e.Mesh)
                self.assertEqual(log(cls.__name__)[-1], ("call_000_ToMesh", h))
                with self.assertRaises(TypeError):
                    obj.to_mesh(1)
                ctl.tb_script_result(B[cls.__name__], "ToMesh", "null")
                self.assertIsNone(obj.to_mesh())
                del obj


def entity_calls():
    rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
    return [(r[2], r[3]) for r in rows if r[1].startswith(EN)]


# ---------------------------------------------------------------------------
# Completed members


class PointArrays(LeakFree):
    def test_array_arguments(self):
        v = u.Vector3(1, 2, 3)
        array = managed_array("361B67C0", [v])
        for cls, method, entry in ((e.Line, "from_points", "call_000_FromPoints"),
                                   (e.Shape, "from_control_points",
                                    "call_000_FromControlPoints")):
            with self.subTest(cls=cls.__name__):
                ctl.tb_call_log_clear()
                results = [getattr(cls, method)(arg) for arg in ([], [v], (v, v), None, array)]
                self.assertTrue(all(type(r) is cls for r in results))
                kinds = [c[1].split(",")[0] for c in log(cls.__name__) if c[0] == entry]
                self.assertEqual(kinds, ["variant(2", "variant(2", "variant(3", "variant(0",
                                         "variant(0"])
                ctl.tb_call_log_clear()
                for bad, name in ((5, "int"), (e.Circle(), "korvex.kubrix.entities.Circle")):
                    self.assertEqual(error_of(TypeError, lambda: getattr(cls, method)(bad)),
                                     ("can't build Array value from '%s'" % name,))
                self.assertEqual([c for c in log(cls.__name__) if c[0] == entry], [])
                # A list's items are read by the managed side, which stops at
                # the first one that is no Vector3.
                self.assertEqual(korvex_testbed.carried_by(lambda: getattr(cls, method)([v, 5])),
                                 ("TypeError", "can't build Vector3 value from 'int'"))
                self.assertEqual([c for c in log(cls.__name__) if c[0] == entry],
                                 [(entry, "variant(2, <read failed>)")])
        keyword = e.Shape.from_control_points(control_points=[v])
        self.assertIs(type(e.Line.from_points(points=())), e.Line)
        del v, array, keyword

    def test_composite_segments(self):
        composite = e.CompositeCurve()
        h = handle_text(composite)
        circle, line = e.Circle(1.0), e.Line()
        hc = handle_text(circle)
        ctl.tb_call_log_clear()
        segments = composite.segments
        self.assertIs(type(segments), GENERIC._ListWrapper_40FCDDB9)
        self.assertEqual(len(segments), 0)
        self.assertIsNone(composite.add_segment(circle, True))
        self.assertIsNone(composite.add_segment(same_direction=False, curve=line))
        composite.add_segment(None, True)
        self.assertEqual([c for c in log("CompositeCurve") if c[0] == "call_000_AddSegment"][0],
                         ("call_000_AddSegment", "%s, %s, true" % (h, hc)))
        self.assertEqual(len(segments), 3)  # the same managed List
        items = list(composite.segments)
        self.assertEqual([type(s) for s in items], [e.CompositeCurve.Segment] * 3)
        self.assertEqual([s.same_direction for s in items], [True, False, True])
        self.assertIs(type(items[1].curve), e.Curve)  # a Line read as a plain Curve
        self.assertIsNone(items[2].curve)
        ctl.tb_call_log_clear()
        for call, error in ((lambda: composite.add_segment(circle), TypeError),
                            (lambda: composite.add_segment(circle, 1), TypeError),
                            (lambda: composite.add_segment(5, True), TypeError)):
            self.assertRaises(error, call)
        self.assertEqual(log("CompositeCurve"), [])
        with self.assertRaises(TypeError) as caught:
            segments.append(circle)
        self.assertEqual(str(caught.exception),
                         "can't build Segment value from 'korvex.kubrix.entities.Circle'")
        with self.assertRaises(AttributeError):
            composite.segments = segments
        segments.append(e.CompositeCurve.Segment())
        self.assertEqual(len(composite.segments), 4)
        ctl.tb_script_result(B["CompositeCurve"], "get_Segments", "null")
        self.assertIsNone(composite.segments)
        del composite, circle, line, segments, items, caught

    def test_segments_iterate(self):
        composite = e.CompositeCurve()
        composite.add_segment(e.Ellipse(), False)
        segments = composite.segments
        it = iter(segments)
        self.assertIs(type(it), GENERIC._IterWrapper_40FCDDB9)
        (only,) = list(it)
        self.assertIs(type(only), e.CompositeCurve.Segment)
        self.assertEqual(only, segments[0])
        self.assertIs(type(e.Ellipse._cast_to(only.curve).value), e.Ellipse)
        del composite, segments, it, only

    def test_nurbs_sampling(self):
        curve = e.NurbsCurve()
        h = handle_text(curve)
        ctl.tb_call_log_clear()
        points = curve.evaluate(5)
        self.assertIs(type(points), GENERIC._ArrayWrapper_29B75A02)
        self.assertEqual([type(p) for p in points], [u.Vector4] * 5)
        self.assertEqual([p.x for p in points], [0.0, 0.25, 0.5, 0.75, 1.0])
        self.assertEqual(len(curve.evaluate(steps=2.9)), 2)  # truncated
        at = curve.evaluate_at(u=1)
        self.assertIs(type(at), u.Vector4)
        self.assertEqual((at.x, at.w), (1.0, 1.0))
        self.assertEqual(log("NurbsCurve"), [("call_000_Evaluate", h + ", 5"),
                                             ("call_000_Evaluate", h + ", 2"),
                                             ("call_000_EvaluateAt", h + ", 1")])
        ctl.tb_call_log_clear()
        for call, error in ((lambda: curve.evaluate(True), TypeError),
                            (lambda: curve.evaluate("10"), TypeError),
                            (lambda: curve.evaluate(1e20), OverflowError),
                            (lambda: curve.evaluate(), TypeError),
                            (lambda: curve.evaluate_at(True), TypeError)):
            self.assertRaises(error, call)
        self.assertEqual(log("NurbsCurve"), [])
        with self.assertRaisesRegex(RuntimeError, "negative"):
            curve.evaluate(-1)
        ctl.tb_script_result(B["NurbsCurve"], "Evaluate", "null")
        self.assertIsNone(curve.evaluate(3))
        del curve, points, at


class ShapeIterator(LeakFree):
    def test_shape_items(self):
        # A managed enumerator over two shapes and a null element, as an
        # enumerable collection hands one out.
        shapes = [e.Shape("a"), None, e.Shape("b")]
        source = ctl.tb_object_new("System.Object", 0)
        ctl.tb_prop_set_int(source, "#count", len(shapes))
        for i, shape in enumerate(shapes):
            if shape is not None:
                ctl.tb_prop_set_object(source, "#%d" % i, korvex_testbed.wrapper_handle(shape))
        enumerator = ctl.tb_object_new("Korvex.Testbed.ArrayEnumerator", 0)
        ctl.tb_prop_set_object(enumerator, "source", source)
        ctl.tb_handle_free(source)
        it = wrap("_IterWrapper_B85AFE6F", enumerator)
        handle = handle_text(it)
        self.assertIs(type(it), GENERIC._IterWrapper_B85AFE6F)
        items = list(it)
        self.assertEqual([type(s) for s in items], [e.Shape, type(None), e.Shape])
        self.assertEqual([items[0], items[2]], [shapes[0], shapes[2]])
        self.assertEqual(calls(HELPERS + "SiApiEnumerator_B85AFE6F")[-4:],
                         [("MoveNext", "%s, ptr" % handle)] * 4)
        del shapes, it, items


# ---------------------------------------------------------------------------
# The struct


class EndPointStruct(LeakFree):
    def test_kind_one_through_every_variant_converter(self):
        point = e.EndPoint(0.5)
        hp = handle_text(point)
        node = k.A3DObject()
        hn = handle_text(node)
        trimmed = e.TrimmedCurve()
        ctl.tb_call_log_clear()
        node.set_property("p", point)  # an Object parameter: its own kind of struct
        self.assertEqual(calls(NS + "WrpCs_A3DObjec_37375028")[-1][1].split(", ", 2)[-1],
                         "variant(2)")
        self.assertIsNone(e.Curve._cast_to(point).value)
        self.assertEqual(log("Curve")[-1], ("btp_CastTo", "variant(1, %s)" % hp))
        # Another struct type's converter asks its own type.
        with self.assertRaises(TypeError):
            trimmed.basis_curve = point  # a class converter: no struct
        with self.assertRaises(TypeError):
            u.Vector3().dot(point)
        self.assertEqual(calls(VECTOR3)[-1], ("btp_IsAssignable", "variant(1, %s)" % hp))
        self.assertEqual([c for c in log("TrimmedCurve") if c[0] == "set_BasisCurve"], [])
        # Its own converter takes an exact EndPoint as kind 1, and asks of others.
        trimmed.first = point
        self.assertEqual([c for c in log("TrimmedCurve") if c[0] == "set_First"],
                         [("set_First", "%s, variant(1, %s)" % (handle_text(trimmed), hp))])
        v = u.Vector3()
        hv = handle_text(v)
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError):
            trimmed.second = v
        self.assertEqual(log("EndPoint"), [("btp_IsAssignable", "variant(1, %s)" % hv)])
        ctl.tb_call_log_clear()
        self.assertFalse(e.EndPoint._is_assignable(v))
        self.assertFalse(e.EndPoint._is_assignable(node))
        self.assertTrue(e.EndPoint._is_assignable(point))
        self.assertIsNone(e.EndPoint._cast_as(v).value)
        self.assertEqual(log("EndPoint"), [
            ("btp_IsAssignable", "variant(1, %s)" % hv), ("btp_IsAssignable", "variant(0, %s)" % hn),
            ("btp_IsAssignable", "variant(1, %s)" % hp), ("btp_CastAs", "variant(1, %s)" % hv)])
        self.assertIs(type(e.EndPoint._cast_as(point).value), e.EndPoint)
        # An interface asks with the struct as kind 1 too.
        self.assertFalse(e.IMeshConvertible._is_assignable(point))
        self.assertIsNone(e.IMeshConvertible._cast_as(point).value)
        self.assertEqual([c[1] for c in calls(EN + "WrpCs_IMeshCon_A0744624")],
                         ["variant(1, %s)" % hp] * 2)
        # A class's own test takes no struct and asks nothing.
        ctl.tb_call_log_clear()
        self.assertFalse(e.Circle._is_assignable(point))
        self.assertIsNone(e.Circle._cast_as(point).value)
        self.assertEqual(log("Circle"), [])
        del point, node, trimmed, v

    def test_comparison_and_hash(self):
        sweep = e.SweptAreaSolid()
        sweep.start_point = e.EndPoint(1.0)
        first, second = sweep.start_point, sweep.start_point
        self.assertIsNot(first, second)
        self.assertTrue(first == second)
        self.assertFalse(first != second)
        self.assertNotEqual(first, e.EndPoint(2.0))
        ctl.tb_script_equals(END_POINT, 1)
        self.assertEqual(first, e.EndPoint(2.0))  # the managed answer decides
        ctl.tb_script_equals(END_POINT, -1)
        self.assertFalse(first == 1.0)
        self.assertFalse(first == u.Vector3())
        with self.assertRaises(TypeError):
            first < second
        ctl.tb_script_hash(END_POINT, 41)
        self.assertEqual(hash(first), 41)
        ctl.tb_script_hash(END_POINT, -1)
        self.assertEqual(hash(first), -2)
        ctl.tb_script_clear(END_POINT)
        self.assertEqual(type(first.get_type()).__name__, "Type")
        del sweep, first, second

    def test_read_only_and_static_members(self):
        point = e.EndPoint.from_degree(180)
        self.assertAlmostEqual(point.as_value, math.pi)
        self.assertEqual(e.EndPoint.from_radian(degree=1.5).as_value, 1.5)
        self.assertEqual([c for c in log("EndPoint") if c[0].startswith("call_")],
                         [("call_000_FromDegree", "180"), ("call_000_FromRadian", "1.5")])
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError):
            e.EndPoint.from_radian(radian=1.0)
        with self.assertRaises(TypeError):
            e.EndPoint.from_degree(None)
        self.assertEqual(log("EndPoint"), [])
        for name, value in (("as_value", 1.0), ("as_point", u.Vector3()),
                            ("is_cartesian_point", True)):
            with self.assertRaises(AttributeError):
                setattr(point, name, value)
            with self.assertRaises(AttributeError):
                delattr(point, name)
        self.assertIs(type(point.as_point), u.Vector3)
        self.assertIs(vars(e.EndPoint)["_korvex_clr_host"], Ellipsis)
        with self.assertRaises(TypeError):
            type("Sub", (e.EndPoint,), {})
        del point


# ---------------------------------------------------------------------------
# Mended faults


class Mended(LeakFree):
    def test_a_failure_status_without_an_error_raises(self):
        circle, point = e.Circle(), e.EndPoint()
        for name, entry, call in (("Circle", "btp_CastTo", lambda: e.Circle._cast_to(circle)),
                                  ("Circle", "btp_CastAs", lambda: e.Circle._cast_as(circle)),
                                  ("EndPoint", "btp_CastTo", lambda: e.EndPoint._cast_to(point)),
                                  ("EndPoint", "btp_CastAs", lambda: e.EndPoint._cast_as(point))):
            with self.subTest(name=name, entry=entry):
                ctl.tb_script_result(B[name], entry, "-1")
                with self.assertRaises(RuntimeError):
                    call()
                ctl.tb_script_result(B[name], entry, None)
        del circle, point

    def test_unwrapped_out_handles_are_given_back(self):
        # A status of 0 after the handle was written: LeakFree sees it back.
        circle, point = e.Circle(), e.EndPoint()
        for name, entry, call in (("Circle", "btp_CastTo", lambda: e.Circle._cast_to(circle)),
                                  ("Circle", "btp_CastAs", lambda: e.Circle._cast_as(circle)),
                                  ("EndPoint", "btp_CastAs",
                                   lambda: e.EndPoint._cast_as(point))):
            with self.subTest(name=name, entry=entry):
                ctl.tb_script_result(B[name], entry, "0")
                result = call()
                self.assertEqual((result.status, result.value), (0, None))
                ctl.tb_script_result(B[name], entry, None)
        del circle, point

    def test_marker_only_objects_are_refused(self):
        segment = e.CompositeCurve.Segment()
        trimmed = e.TrimmedCurve()
        ctl.tb_call_log_clear()
        for obj, name, value, text in (
                (segment, "curve", Marked(), "can't build Curve value from 'Marked'"),
                (trimmed, "first", MarkedStruct(), "can't build EndPoint value from 'MarkedStruct'"),
                (trimmed, "first", Marked(), "can't build EndPoint value from 'Marked'")):
            self.assertEqual(error_of(TypeError, lambda: setattr(obj, name, value)), (text,))
        self.assertFalse(e.Curve._is_assignable(Marked()))
        self.assertFalse(e.EndPoint._is_assignable(MarkedStruct()))
        self.assertEqual((e.EndPoint._cast_as(MarkedStruct()).value,
                          e.Curve._cast_to(Marked()).value), (None, None))
        self.assertEqual(entity_calls(), [])
        del segment, trimmed

    def test_assignability_errors_are_not_masked(self):
        segment, trimmed = e.CompositeCurve.Segment(), e.TrimmedCurve()
        node, v = k.Node(), u.Vector3()
        rows = [("Curve", lambda: setattr(segment, "curve", node),
                 "can't build Curve value from 'korvex.kubrix.Node'"),
                ("EndPoint", lambda: setattr(trimmed, "first", v),
                 "can't build EndPoint value from 'korvex.kubrix.utilities.Vector3'"),
                ("Curve", lambda: e.Curve._is_assignable(node), None),
                ("EndPoint", lambda: e.EndPoint._is_assignable(v), None)]
        for name, call, text in rows:
            with self.subTest(name=name, text=text):
                ctl.tb_throw_next(B[name], "btp_IsAssignable", "System.InvalidOperationException",
                                  "query")
                with self.assertRaises(Exception) as caught:
                    call()
                if text is None:
                    self.assertIsInstance(caught.exception, RuntimeError)
                else:
                    self.assertEqual((type(caught.exception), str(caught.exception)),
                                     (TypeError, text))
                    self.assertIsInstance(caught.exception.__cause__, RuntimeError)
        del segment, trimmed, node, v, caught

    def test_helper_out_handles_start_zeroed(self):
        # The stand-ins count out places that arrive holding anything; LeakFree
        # checks the count did not move.
        circle, point, segment = e.Circle(), e.EndPoint(), e.CompositeCurve.Segment()
        for cls, obj in ((e.Circle, circle), (e.EndPoint, point),
                         (e.CompositeCurve.Segment, segment)):
            with self.subTest(cls=cls.__name__):
                cls._type_of()
                self.assertIs(type(cls._cast_to(obj).value), cls)
                self.assertIs(type(cls._cast_as(obj).value), cls)
                self.assertIs(type(cls._reinterpret_obj(boxed(obj))), cls)
        e.CompositeCurve().segments
        self.assertEqual(ctl.tb_unzeroed_outs(), self.unzeroed)
        del circle, point, segment


# ---------------------------------------------------------------------------
# Static members check their class first


class StaticGate(unittest.TestCase):
    def test_static_members_check_their_class_before_the_argument(self):
        line = unbound_text(B["Line"], "get_Visible")
        point = unbound_text(B["EndPoint"], "get_AsValue")
        removed = "%s::get_Visible,%s::get_AsValue" % (B["Line"], B["EndPoint"])
        got = chains_without(removed, "(lambda: k.entities.Line.from_points(5),"
                                      " lambda: k.entities.EndPoint.from_degree(None),"
                                      " lambda: k.entities.Shape.from_control_points([]))")
        self.assertEqual(got, [[line], [point], None])

    def test_a_base_fault_reaches_the_static_member(self):
        text = unbound_text(ENTITY, "get_Excluded")
        self.assertEqual(chains_without(ENTITY + "::get_Excluded",
                                        "(lambda: k.entities.Shape.from_control_points(5),)"),
                         [["one or more refereced type is not initialized", text]])


if __name__ == "__main__":
    unittest.main()
