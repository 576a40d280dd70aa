"""The 3D profiles namespace: its registration, the binding lists of its
sixteen classes, constructor dispatch and the dimensions as the call log
sees them, inherited members running through the declaring class's host,
the Profile converter and validity along the base chain."""

import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from argument_refusals import too_many
from kubrix_root_fixture import (A3D, ENTITY, HELPERS, NS, chains_without, check_bind_order,
                                 check_named_classes, check_namespace_contents, check_types_map,
                                 error_of, unbound_text)

p = k.profiles

PN = NS + "WrpNs_Profiles."
BINDINGS = {
    "ArbitraryProfile": PN + "WrpCs_Arbitrar_E53C5FD3",
    "CShape": PN + "WrpCs_CShape_9E5D40AB",
    "CircleShape": PN + "WrpCs_CircleSh_37F2ECA8",
    "EllipseShape": PN + "WrpCs_EllipseS_F70F5B98",
    "HShape": PN + "WrpCs_HShape_85B5EF47",
    "HollowCircleShape": PN + "WrpCs_HollowCi_90862F64",
    "HollowRectangleShape": PN + "WrpCs_HollowRe_0B2C3E1F",
    "LShape": PN + "WrpCs_LShape_017879A5",
    "MirroredProfile": PN + "WrpCs_Mirrored_B99B03EF",
    "ParameterizedProfile": PN + "WrpCs_Paramete_C2F9B83F",
    "Profile": PN + "WrpCs_Profile_D9FC537B",
    "RectangleShape": PN + "WrpCs_Rectangl_441FBFCD",
    "TShape": PN + "WrpCs_TShape_29A1DAB2",
    "TrapeziumShape": PN + "WrpCs_Trapeziu_AC049570",
    "UShape": PN + "WrpCs_UShape_480EA138",
    "ZShape": PN + "WrpCs_ZShape_7791401B",
}
NAMES = sorted(BINDINGS)

# The dimensions each shape declares, by managed property name, in binding
# order, as the tables list them.
DIMENSIONS = {
    "CShape": "Depth Width Girth WallThickness InternalFilletRadius",
    "HShape": "OverallDepth BottomFlangeWidth TopFlangeWidth TopFlangeThickness "
              "TopFlangeEdgeRadius TopFlangeFilletRadius BottomFlangeThickness WebThickness "
              "BottomFlangeFilletRadius BottomFlangeEdgeRadius",
    "LShape": "Depth Width Thickness FilletRadius EdgeRadius",
    "TShape": "Depth FlangeWidth WebThickness FlangeThickness FilletRadius FlangeEdgeRadius "
              "WebEdgeRadius",
    "TrapeziumShape": "BottomXDim TopXDim YDim TopXOffset",
    "UShape": "Depth FlangeWidth WebThickness FlangeThickness FilletRadius EdgeRadius",
    "ZShape": "Depth FlangeWidth WebThickness FlangeThickness FilletRadius EdgeRadius",
    "CircleShape": "Radius",
    "HollowCircleShape": "WallThickness",
    "EllipseShape": "SemiAxis1 SemiAxis2",
    "RectangleShape": "RoundingRadius XDim YDim",
    "HollowRectangleShape": "WallThickness InnerFilletRadius",
}
# Python names of the dimensions, in the tables' order.
PY_NAMES = {
    "CShape": "depth width girth wall_thickness internal_fillet_radius",
    "HShape": "overall_depth bottom_flange_width top_flange_width top_flange_thickness "
              "top_flange_edge_radius top_flange_fillet_radius bottom_flange_thickness "
              "web_thickness bottom_flange_fillet_radius bottom_flange_edge_radius",
    "LShape": "depth width thickness fillet_radius edge_radius",
    "TShape": "depth flange_width web_thickness flange_thickness fillet_radius "
              "flange_edge_radius web_edge_radius",
    "TrapeziumShape": "bottom_x_dim top_x_dim y_dim top_x_offset",
    "UShape": "depth flange_width web_thickness flange_thickness fillet_radius edge_radius",
    "ZShape": "depth flange_width web_thickness flange_thickness fillet_radius edge_radius",
    "CircleShape": "radius",
    "HollowCircleShape": "wall_thickness",
    "EllipseShape": "semi_axis1 semi_axis2",
    "RectangleShape": "rounding_radius x_dim y_dim",
    "HollowRectangleShape": "wall_thickness inner_fillet_radius",
}
HOLLOW = ("HollowCircleShape", "HollowRectangleShape")  # no get_extent of their own


def accessors(names):
    return [p + n for n in names.split() for p in ("get_", "set_")]


def shape_order(name):
    ctors = ["ctor_000_" + name] + (["ctor_001_CircleShape"] if name == "CircleShape" else [])
    extent = [] if name in HOLLOW else ["call_000_GetExtent"]
    return (BINDINGS[name], ctors + extent + accessors(DIMENSIONS[name]) + HELPERS)


BIND_ORDER = dict((name, shape_order(name)) for name in DIMENSIONS)
BIND_ORDER.update({
    "Profile": (BINDINGS["Profile"], ["call_000_GetEntityRendererKey"] + HELPERS),
    "ParameterizedProfile": (BINDINGS["ParameterizedProfile"], ["call_000_GetExtent"] + HELPERS),
    "ArbitraryProfile": (BINDINGS["ArbitraryProfile"],
                         ["ctor_000_ArbitraryProfile", "ctor_001_ArbitraryProfile", "get_Curve",
                          "set_Curve"] + HELPERS),
    "MirroredProfile": (BINDINGS["MirroredProfile"],
                        ["ctor_000_MirroredProfile", "get_BaseProfile"] + HELPERS),
})
BASES = {"Profile": k.Entity, "ParameterizedProfile": "Profile", "ArbitraryProfile": "Profile",
         "MirroredProfile": "Profile", "HollowCircleShape": "CircleShape",
         "HollowRectangleShape": "RectangleShape"}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class Registration(unittest.TestCase):
    def test_namespace_contents(self):
        check_namespace_contents(self, p, "korvex.kubrix.profiles", NAMES)

    def test_types_and_marks(self):
        bases = {}
        for name in NAMES:
            base = BASES.get(name, "ParameterizedProfile")
            bases[name] = getattr(p, base) if isinstance(base, str) else base
        check_named_classes(self, p, bases)

    def test_types_map_keys(self):
        check_types_map(self, p, "Korvex.Kubrix.Profiles.", NAMES)


class Binding(unittest.TestCase):
    def test_bind_order(self):
        self.assertEqual(sorted(BIND_ORDER), NAMES)
        check_bind_order(self, p, BIND_ORDER)


class Constructors(LeakFree):
    def test_circle(self):
        circle = BINDINGS["CircleShape"]
        made = [p.CircleShape(), p.CircleShape(2), p.CircleShape(radius=2.5)]
        self.assertEqual([c[:2] for c in calls(circle) if c[0].startswith("ctor")], [
            ("ctor_000_CircleShape", ""), ("ctor_001_CircleShape", "2"),
            ("ctor_001_CircleShape", "2.5")])
        self.assertEqual(made[2].radius, 2.5)
        ctl.tb_call_log_clear()
        for args in (("2",), (1, 2), (True,)):
            with self.subTest(args=args):
                messages = error_of(TypeError, lambda: p.CircleShape(*args))[0]
                self.assertEqual(len(messages), 2)
                self.assertRegex(messages[0], too_many(0, len(args)))
        self.assertEqual(calls(circle), [])

    def test_single_constructors(self):
        # One form: the parser's own TypeError, not a list; nothing is called.
        for name in sorted(set(DIMENSIONS) - {"CircleShape"}):
            with self.subTest(name=name):
                cls = getattr(p, name)
                self.assertIs(type(cls()), cls)
                ctl.tb_call_log_clear()
                for call in (lambda: cls(1), lambda: cls(None), lambda: cls(x_dim=1)):
                    args = error_of(TypeError, call)
                    self.assertEqual(len(args), 1)
                    self.assertIsInstance(args[0], str)
                self.assertEqual(calls(BINDINGS[name]), [])

    def test_no_constructor(self):
        for cls in (p.Profile, p.ParameterizedProfile):
            with self.subTest(name=cls.__name__):
                self.assertEqual(error_of(TypeError, cls), ("type has no available constructor",))

    def test_mirrored(self):
        circle = p.CircleShape(1)
        mirrored = p.MirroredProfile(circle)
        also = p.MirroredProfile(base_profile=None)
        self.assertEqual([c for c in calls(BINDINGS["MirroredProfile"])], [
            ("ctor_000_MirroredProfile", handle_text(circle)),
            ("ctor_000_MirroredProfile", "null")])
        base = mirrored.base_profile
        self.assertIs(type(base), p.Profile)
        self.assertIsNone(also.base_profile)
        # Each side's comparison answers only for its own exact type.
        self.assertFalse(base == circle)
        self.assertTrue(base != circle)
        self.assertEqual(p.CircleShape._cast_as(base).value.radius, 1.0)
        self.assertEqual(error_of(TypeError, lambda: p.MirroredProfile(5)),
                         ("can't build Profile value from 'int'",))
        self.assertEqual(error_of(TypeError, lambda: p.MirroredProfile(k.Node())),
                         ("can't build Profile value from 'korvex.kubrix.Node'",))
        self.assertEqual(len(error_of(TypeError, p.MirroredProfile)), 1)
        with self.assertRaises(AttributeError):
            mirrored.base_profile = circle

    def test_arbitrary_profile(self):
        # The second form takes a curve; None passes a null one.
        arbitrary = BINDINGS["ArbitraryProfile"]
        p.ArbitraryProfile()
        p.ArbitraryProfile(None)
        self.assertEqual([c[0] for c in calls(arbitrary) if c[0].startswith("ctor")],
                         ["ctor_000_ArbitraryProfile", "ctor_001_ArbitraryProfile"])
        messages = error_of(TypeError, lambda: p.ArbitraryProfile(5))[0]
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[1], "can't build Curve value from 'int'")


class Dimensions(LeakFree):
    def test_every_dimension(self):
        for name, managed in sorted(DIMENSIONS.items()):
            with self.subTest(name=name):
                shape = getattr(p, name)()
                h = handle_text(shape)
                ctl.tb_call_log_clear()
                for index, (py, entry) in enumerate(zip(PY_NAMES[name].split(),
                                                        managed.split())):
                    setattr(shape, py, index + 0.5)
                    self.assertEqual(getattr(shape, py), index + 0.5)
                    self.assertEqual(calls(BINDINGS[name])[-2:], [
                        ("set_" + entry, "%s, %s" % (h, index + 0.5)), ("get_" + entry, h)])

    def test_double_converter(self):
        shape = p.LShape()
        shape.depth = 3
        self.assertEqual(shape.depth, 3.0)
        self.assertIs(type(shape.depth), float)
        ctl.tb_call_log_clear()
        for value, text in ((True, "can't build 'Double' from 'bool'"),
                            (None, "can't build 'Double' from 'NoneType'"),
                            ("1", "can't build 'Double' from 'str'")):
            with self.subTest(value=value):
                self.assertEqual(error_of(TypeError, lambda: setattr(shape, "depth", value)),
                                 (text,))
        with self.assertRaises(OverflowError):
            shape.depth = 2 ** 64
        with self.assertRaises(TypeError):
            del shape.depth
        self.assertEqual(calls(BINDINGS["LShape"]), [])
        self.assertEqual(shape.depth, 3.0)
        for value in (float("inf"), -float("inf")):
            shape.depth = value
            self.assertEqual(shape.depth, value)
        shape.depth = float("nan")
        self.assertNotEqual(shape.depth, shape.depth)

    def test_inherited_members_run_through_their_declaring_host(self):
        hollow = p.HollowCircleShape()
        h = handle_text(hollow)
        ctl.tb_call_log_clear()
        hollow.radius = 4
        hollow.wall_thickness = 0.25
        self.assertEqual((hollow.radius, hollow.wall_thickness), (4.0, 0.25))
        self.assertEqual(calls(BINDINGS["CircleShape"]),
                         [("set_Radius", h + ", 4"), ("get_Radius", h)])
        self.assertEqual(calls(BINDINGS["HollowCircleShape"]),
                         [("set_WallThickness", h + ", 0.25"), ("get_WallThickness", h)])
        rect = p.HollowRectangleShape()
        rect.x_dim = 2
        self.assertEqual(calls(BINDINGS["RectangleShape"])[-1][0], "set_XDim")
        # A shape is an entity with the root's members.
        rect.name = "r"
        self.assertEqual(rect.name, "r")
        for cls in (p.ParameterizedProfile, p.Profile, k.Entity):
            self.assertIsInstance(rect, cls)

    def test_extent(self):
        for name in ("CShape", "CircleShape", "HollowCircleShape", "ParameterizedProfile"):
            with self.subTest(name=name):
                shape = p.CShape() if name == "ParameterizedProfile" else getattr(p, name)()
                method = getattr(p, name).get_extent
                first, second = method(shape), method(shape)
                self.assertIs(type(first), k.utilities.Vector2)
                self.assertIsNot(first, second)
                # A hollow circle's extent runs CircleShape's entry point.
                owner = "CircleShape" if name == "HollowCircleShape" else name
                self.assertEqual(calls(BINDINGS[owner])[-1],
                                 ("call_000_GetExtent", handle_text(shape)))
                del shape, first, second

    def test_comparison(self):
        one = p.CShape()
        self.assertFalse(one == p.LShape())
        self.assertTrue(one == one)
        with self.assertRaises(TypeError):
            one < p.CShape()

    def test_cast_from_has_no_result(self):
        shape = p.HShape()
        ctl.tb_call_log_clear()
        for value in (None, 3, shape):
            self.assertIsNone(shape._cast_from(value).value)
        self.assertFalse(p.HShape._is_assignable(None))
        self.assertFalse(p.HShape._is_assignable(3))
        self.assertEqual(calls(BINDINGS["HShape"]), [])


class Validity(unittest.TestCase):
    CALLS = ("(lambda: k.profiles.CircleShape(), lambda: k.profiles.HollowCircleShape(),"
             " lambda: k.profiles.CShape(), lambda: k.profiles.MirroredProfile(None),"
             " lambda: k.profiles.Profile._type_of(), lambda: k.profiles.CShape._type_of())")

    def test_unbound_classes(self):
        chained = "one or more refereced type is not initialized"
        entity = unbound_text(ENTITY, "get_Excluded")
        circle = unbound_text(BINDINGS["CircleShape"], "set_Radius")
        params = unbound_text(BINDINGS["ParameterizedProfile"], "call_000_GetExtent")
        rows = [
            (ENTITY + "::get_Excluded", [[chained, entity]] * 6),
            (BINDINGS["CircleShape"] + "::set_Radius",
             [[circle], [chained, circle], None, None, None, None]),
            (BINDINGS["ParameterizedProfile"] + "::call_000_GetExtent",
             [[chained, params], [chained, params], [chained, params], None, None,
              [chained, params]]),
        ]
        for removed, expected in rows:
            with self.subTest(removed=removed):
                self.assertEqual(chains_without(removed, self.CALLS), expected)

    def test_unbound_root_base(self):
        base = unbound_text(A3D, "call_000_FindProperty")
        self.assertEqual(chains_without(A3D + "::call_000_FindProperty",
                                        "(lambda: k.profiles.ZShape(),)"),
                         [["one or more refereced type is not initialized", base]])


if __name__ == "__main__":
    unittest.main()
