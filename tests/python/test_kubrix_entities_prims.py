"""The 3D entities namespace's primitives, frustums and interfaces: constructor
dispatch and property values with the call log as oracle, the interface
views, the members of other namespaces that take these types, and the
faults mended on their paths (casts, markers, assignability, handles)."""

import math
import os
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from argument_refusals import too_many
from kubrix_root_fixture import NS, carried, error_of

e = k.entities
u = k.utilities

EN = NS + "WrpNs_Entities."
BINDINGS = {
    "Primitive": EN + "WrpCs_Primitiv_7E5C378B",
    "Cylinder": EN + "WrpCs_Cylinder_45F5AAB9",
    "Box": EN + "WrpCs_Box_1A3CEE21",
    "Dish": EN + "WrpCs_Dish_F92DF2B2",
    "Plane": EN + "WrpCs_Plane_690B79E2",
    "Pyramid": EN + "WrpCs_Pyramid_0D2F4947",
    "RectangularTorus": EN + "WrpCs_Rectangu_DA954B21",
    "Sphere": EN + "WrpCs_Sphere_0E00D2CD",
    "Torus": EN + "WrpCs_Torus_F87D6364",
    "Frustum": EN + "WrpCs_Frustum_E178B2CF",
    "Camera": EN + "WrpCs_Camera_664169EC",
    "Light": EN + "WrpCs_Light_49616FCC",
    "IIndexedVertexElement": EN + "WrpCs_IIndexed_4755293A",
    "IMeshConvertible": EN + "WrpCs_IMeshCon_A0744624",
    "IOrientable": EN + "WrpCs_IOrienta_4F23802C",
}
SCENE = NS + "WrpCs_Scene_B2322C55"
CHANNEL = NS + "WrpNs_Deformers.WrpCs_MorphTar_3BD44F18"
ARBITRARY = NS + "WrpNs_Profiles.WrpCs_Arbitrar_E53C5FD3"
WATERMARK = NS + "WrpNs_Utilities.WrpCs_Watermar_3CF64FFE"
PRIMITIVES = ("Box", "Cylinder", "Dish", "Plane", "Pyramid", "RectangularTorus", "Sphere",
              "Torus")
INTERFACES = ("IIndexedVertexElement", "IMeshConvertible", "IOrientable")
PERSPECTIVE, ORTHOGRAPHIC = e.ProjectionType.PERSPECTIVE, e.ProjectionType.ORTHOGRAPHIC

# Each class's own properties in binding order: (Python name, managed name,
# value kind).
PROPERTIES = {
    "Primitive": "cast_shadows CastShadows bool; receive_shadows ReceiveShadows bool",
    "Cylinder": "offset_bottom OffsetBottom Vector3; offset_top OffsetTop Vector3;"
                " generate_fan_cylinder GenerateFanCylinder bool; shear_bottom ShearBottom Vector2;"
                " shear_top ShearTop Vector2; radius_top RadiusTop float;"
                " radius_bottom RadiusBottom float; height Height float;"
                " radial_segments RadialSegments int; height_segments HeightSegments int;"
                " open_ended OpenEnded bool; theta_start ThetaStart float;"
                " theta_length ThetaLength float",
    "Box": "length_segments LengthSegments int; width_segments WidthSegments int;"
           " height_segments HeightSegments int; length Length float; width Width float;"
           " height Height float",
    "Dish": "height Height float; radius Radius float; width_segments WidthSegments int;"
            " height_segments HeightSegments int",
    "Plane": "up Up Vector3; length Length float; width Width float;"
             " length_segments LengthSegments int; width_segments WidthSegments int",
    "Pyramid": "bottom_area BottomArea Vector2; top_area TopArea Vector2;"
               " bottom_offset BottomOffset Vector3; height Height float",
    "RectangularTorus": "inner_radius InnerRadius float; outer_radius OuterRadius float;"
                        " height Height float; arc Arc float; angle_start AngleStart float;"
                        " radial_segments RadialSegments int",
    "Sphere": "width_segments WidthSegments int; height_segments HeightSegments int;"
              " phi_start PhiStart float; phi_length PhiLength float;"
              " theta_start ThetaStart float; theta_length ThetaLength float; radius Radius float",
    "Torus": "radius Radius float; tube Tube float; radial_segments RadialSegments int;"
             " tubular_segments TubularSegments int; arc Arc float",
    "Frustum": "rotation_mode RotationMode enum; near_plane NearPlane float;"
               " far_plane FarPlane float; aspect Aspect float; ortho_height OrthoHeight float;"
               " up Up Vector3; look_at LookAt Vector3; direction Direction Vector3;"
               " target Target Node",
    "Camera": "aperture_mode ApertureMode enum; field_of_view FieldOfView float;"
              " field_of_view_x FieldOfViewX float; field_of_view_y FieldOfViewY float;"
              " width Width float; height Height float; aspect_ratio AspectRatio float;"
              " magnification Magnification Vector2; projection_type ProjectionType enum",
    "Light": "color Color Vector3; light_type LightType enum; cast_light CastLight bool;"
             " intensity Intensity float; hot_spot HotSpot float; falloff Falloff float;"
             " constant_attenuation ConstantAttenuation float;"
             " linear_attenuation LinearAttenuation float;"
             " quadratic_attenuation QuadraticAttenuation float; cast_shadows CastShadows bool;"
             " shadow_color ShadowColor Vector3",
}
# An object of each class whose properties the table sets: a concrete class
# where the declaring one has no constructor.
MADE_AS = {"Primitive": "Sphere", "Frustum": "Light"}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def properties(name):
    return [row.split() for row in PROPERTIES[name].split(";")]


def wrap(name, managed=None):
    """A new wrapper of exactly e.<name> over a new managed object of the
    class `managed` (default: the same name)."""
    return getattr(e, name)._cast_to(carried("Korvex.Kubrix.Entities." + (managed or name))).value


def sample(kind, index):
    """A value of the kind, and what reads back and what the call log shows."""
    if kind == "float":
        return index + 0.5, index + 0.5, repr(index + 0.5)
    if kind in ("int", "enum"):
        return index + 2, index + 2, str(index + 2)
    if kind == "bool":
        return True, True, "true"
    if kind == "Node":
        node = k.Node("n%d" % index)
        return node, node, None
    vector = u.Vector3(index, 1, 2) if kind == "Vector3" else u.Vector2(index, 1)
    return vector, vector, None


class Constructors(LeakFree):
    def test_dispatch(self):
        # (class, args, keywords, entry point, its logged arguments)
        rows = [
            ("Cylinder", (), {}, "ctor_000_Cylinder", ""),
            ("Cylinder", (1.0, 2.0), {}, "ctor_001_Cylinder", "1, 2"),
            ("Cylinder", (1, 2), {}, "ctor_001_Cylinder", "1, 2"),
            ("Cylinder", (), {"height": 2.0, "radius": 1.0}, "ctor_001_Cylinder", "1, 2"),
            ("Cylinder", (1.0, 2.0, 3.0), {}, "ctor_002_Cylinder", "1, 2, 3"),
            ("Cylinder", (1.0, 2.0, 3.0, 8, 1, True), {}, "ctor_003_Cylinder",
             "1, 2, 3, 8, 1, true"),
            ("Cylinder", ("c", 1, 2, 3, 8, 1, False, 0, 6.5), {}, "ctor_004_Cylinder",
             '"c", 1, 2, 3, 8, 1, false, 0, 6.5'),
            ("Box", (1.0, 2.0, 3.0), {}, "ctor_001_Box", "1, 2, 3"),
            ("Box", (), {"height": 3.0, "width": 2.0, "length": 1.0}, "ctor_001_Box", "1, 2, 3"),
            ("Box", ("b", 1.0, 2.0, 3.0, 1, 2, 3), {}, "ctor_002_Box", '"b", 1, 2, 3, 1, 2, 3'),
            ("Box", (None, 1.0, 2.0, 3.0, 1, 1, 1), {}, "ctor_002_Box", "null, 1, 2, 3, 1, 1, 1"),
            ("Dish", (2.0, 1.0), {}, "ctor_001_Dish", "2, 1"),
            ("Dish", ("d", 2.0, 1.0, 8, 4), {}, "ctor_002_Dish", '"d", 2, 1, 8, 4'),
            ("Plane", (4.0, 5.0), {}, "ctor_001_Plane", "4, 5"),
            ("Plane", ("p", 4.0, 5.0, 2, 3), {}, "ctor_002_Plane", '"p", 4, 5, 2, 3'),
            ("Pyramid", (1.0, 2.0, 3.0), {}, "ctor_001_Pyramid", "1, 2, 3"),
            ("Pyramid", (), {"xbottom": 1.0, "ybottom": 2.0, "height": 3.0}, "ctor_001_Pyramid",
             "1, 2, 3"),
            ("Pyramid", (1.0, 2.0, 0.5, 0.5, 3.0), {}, "ctor_002_Pyramid", "1, 2, 0.5, 0.5, 3"),
            ("Pyramid", ("p", 1.0, 2.0, 0.5, 0.5, 3.0), {}, "ctor_003_Pyramid",
             '"p", 1, 2, 0.5, 0.5, 3'),
            ("RectangularTorus", ("r",), {}, "ctor_001_RectangularTorus", '"r"'),
            ("RectangularTorus", (None,), {}, "ctor_001_RectangularTorus", "null"),
            ("Sphere", (2.0,), {}, "ctor_001_Sphere", "2"),
            ("Sphere", (2.0, 16, 8), {}, "ctor_002_Sphere", "2, 16, 8"),
            ("Sphere", ("s", 2.0, 16, 8, 0.0, 1.0, 0.0, 1.0), {}, "ctor_003_Sphere",
             '"s", 2, 16, 8, 0, 1, 0, 1'),
            ("Torus", (2.0, 0.5), {}, "ctor_001_Torus", "2, 0.5"),
            ("Torus", (2.0, 0.5, 3.0), {}, "ctor_002_Torus", "2, 0.5, 3"),
            ("Torus", ("t", 2.0, 0.5, 24, 12, 3.0), {}, "ctor_003_Torus", '"t", 2, 0.5, 24, 12, 3'),
            ("Camera", (), {}, "ctor_000_Camera", ""),
            ("Camera", (ORTHOGRAPHIC,), {}, "ctor_001_Camera", "1"),
            ("Camera", (77,), {}, "ctor_001_Camera", "77"),
            ("Camera", ("main",), {}, "ctor_002_Camera", '"main"'),
            ("Camera", (None,), {}, "ctor_002_Camera", "null"),
            ("Camera", ("main", ORTHOGRAPHIC), {}, "ctor_003_Camera", '"main", 1'),
            ("Camera", (), {"projection_type": ORTHOGRAPHIC, "name": "m"}, "ctor_003_Camera",
             '"m", 1'),
            ("Light", (), {}, "ctor_000_Light", ""),
            ("Light", ("sun",), {}, "ctor_001_Light", '"sun"'),
            ("Light", ("sun", e.LightType.SPOT), {}, "ctor_002_Light", '"sun", 2'),
        ]
        for name, args, kwargs, entry, logged in rows:
            with self.subTest(name=name, args=args, kwargs=kwargs):
                ctl.tb_call_log_clear()
                made = getattr(e, name)(*args, **kwargs)
                self.assertIs(type(made), getattr(e, name))
                self.assertEqual(calls(BINDINGS[name]), [(entry, logged)])
                del made

    def test_no_form_fits(self):
        # (class, args, keywords, number of forms); nothing reaches the
        # managed side, and each form's own complaint is listed in order.
        rows = [
            ("Cylinder", ("a",), {}, 5),
            ("Cylinder", (), {"radius": 1.0, "height": 2.0, "colour": 3}, 5),
            ("Cylinder", (1e20, 2.0, 3.0, 1e20, 1, True), {}, 5),
            ("Box", (1.0, 2.0), {}, 3),
            ("Dish", (1.0,), {}, 3),
            ("Plane", (1.0, 2.0, 3.0), {}, 3),
            ("Pyramid", (1.0, 2.0), {}, 4),
            ("RectangularTorus", (1.0,), {}, 2),
            ("Sphere", (1.0, 2.0), {}, 4),
            ("Torus", (1.0,), {}, 4),
            ("Camera", (b"x",), {}, 4),
            ("Camera", (float("nan"),), {}, 4),
            ("Light", (), {"type": e.LightType.SPOT}, 3),
        ]
        for name, args, kwargs, forms in rows:
            with self.subTest(name=name, args=args, kwargs=kwargs):
                messages = error_of(TypeError, lambda: getattr(e, name)(*args, **kwargs))
                self.assertEqual(len(messages), 1)
                self.assertEqual(len(messages[0]), forms)
                self.assertTrue(all(isinstance(m, str) for m in messages[0]))
                if args:
                    self.assertRegex(messages[0][0], too_many(0, len(args)))
                self.assertEqual(calls(BINDINGS[name]), [])

    def test_refused_after_the_gate(self):
        for name in ("Primitive", "Frustum") + INTERFACES:
            with self.subTest(name=name):
                ctl.tb_call_log_clear()
                self.assertEqual(error_of(TypeError, getattr(e, name)),
                                 ("type has no available constructor",))
                self.assertEqual(calls(BINDINGS[name]), [])

    def test_values_kept(self):
        cylinder = e.Cylinder(1.0, 2.0)
        self.assertEqual((cylinder.radius_top, cylinder.radius_bottom, cylinder.height),
                         (1.0, 1.0, 2.0))
        camera = e.Camera("main", ORTHOGRAPHIC)
        self.assertEqual((camera.name, camera.projection_type), ("main", 1))
        self.assertIs(type(camera.projection_type), int)

    def test_reinit_releases_the_old_handle(self):
        # LeakFree counts the handles; the object takes the new one.
        sphere = e.Sphere(1.0)
        sphere.__init__(3.0)
        self.assertEqual(sphere.radius, 3.0)
        with self.assertRaises(TypeError):
            sphere.__init__("x", "y")
        self.assertEqual(sphere.radius, 3.0)


class Values(LeakFree):
    def test_every_property(self):
        for owner in sorted(PROPERTIES):
            with self.subTest(owner=owner):
                obj = getattr(e, MADE_AS.get(owner, owner))()
                h = handle_text(obj)
                for index, (py, managed, kind) in enumerate(properties(owner)):
                    value, expected, logged = sample(kind, index)
                    ctl.tb_call_log_clear()
                    setattr(obj, py, value)
                    got = getattr(obj, py)
                    self.assertEqual([m for m, _ in calls(BINDINGS[owner])],
                                     ["set_" + managed, "get_" + managed])
                    if logged is not None:
                        self.assertEqual(calls(BINDINGS[owner])[0][1], "%s, %s" % (h, logged))
                        self.assertEqual(got, expected)
                        self.assertIs(type(got), type(expected))
                    elif kind == "Node":
                        self.assertIs(type(got), k.Node)
                        self.assertEqual(got, expected)
                    else:
                        self.assertIs(type(got), type(expected))
                        self.assertIsNot(got, getattr(obj, py))
                        self.assertEqual((got.x, got.y), (expected.x, expected.y))
                    del value, expected, got
                del obj

    def test_refused_values_call_nothing(self):
        cylinder, camera, light, pyramid = e.Cylinder(), e.Camera(), e.Light(), e.Pyramid()
        other = e.Camera()
        ctl.tb_call_log_clear()
        rows = [
            (cylinder, "radial_segments", True, TypeError, "can't build 'Int32' from 'bool'"),
            (cylinder, "radial_segments", 1e20, OverflowError,
             "value too big to convert to 'Int32'"),
            (cylinder, "radial_segments", float("nan"), OverflowError, "value is not a number"),
            (camera, "projection_type", -1e20, OverflowError,
             "value too small to convert to 'Int32'"),
            (camera, "projection_type", float("nan"), OverflowError, "value is not a number"),
            (camera, "projection_type", None, TypeError, "can't build 'Int32' from 'NoneType'"),
            (cylinder, "open_ended", 1, TypeError, "can't build bool from 'int'"),
            (light, "cast_light", 1, TypeError, "can't build bool from 'int'"),
            (cylinder, "offset_bottom", None, TypeError, "can't build Vector3 value from 'NoneType'"),
            (light, "color", None, TypeError, "can't build Vector3 value from 'NoneType'"),
            (camera, "magnification", None, TypeError,
             "can't build Vector2 value from 'NoneType'"),
            (pyramid, "bottom_area", u.Vector3(1, 2, 3), TypeError,
             "can't build Vector2 value from 'korvex.kubrix.utilities.Vector3'"),
            (camera, "target", other, TypeError,
             "can't build Node value from 'korvex.kubrix.entities.Camera'"),
        ]
        for obj, name, value, kind, text in rows:
            with self.subTest(name=name, value=type(value).__name__):  # keeps no wrapper
                self.assertEqual(error_of(kind, lambda: setattr(obj, name, value)), (text,))
        for obj, name in ((cylinder, "height"), (camera, "target"), (light, "color")):
            with self.assertRaises(TypeError):
                delattr(obj, name)
        for name in ("Cylinder", "Camera", "Light", "Pyramid", "Frustum", "Primitive"):
            self.assertEqual(calls(BINDINGS[name]), [], name)

    def test_enumerations_and_nulls(self):
        camera = e.Camera()
        h = handle_text(camera)
        camera.projection_type = e.ProjectionType.ORTHOGRAPHIC
        self.assertEqual(camera.projection_type, 1)
        self.assertIs(type(camera.projection_type), int)
        camera.aperture_mode = 2.9  # truncated toward zero
        self.assertEqual(camera.aperture_mode, 2)
        camera.target = k.Node("t")
        ctl.tb_call_log_clear()
        camera.target = None
        self.assertIsNone(camera.target)
        self.assertEqual(calls(BINDINGS["Frustum"]),
                         [("set_Target", h + ", null"), ("get_Target", h)])

    def test_to_mesh(self):
        for name in PRIMITIVES:
            with self.subTest(name=name):
                obj = getattr(e, name)()
                ctl.tb_call_log_clear()
                mesh = obj.to_mesh()
                self.assertIs(type(mesh), e.Mesh)
                self.assertEqual(calls(BINDINGS[name]), [("call_000_ToMesh", handle_text(obj))])
                with self.assertRaises(TypeError):
                    obj.to_mesh(1)
                del obj, mesh
        # The base's method runs the base's entry point on any primitive.
        box = e.Box()
        ctl.tb_call_log_clear()
        self.assertIs(type(e.Primitive.to_mesh(box)), e.Mesh)
        self.assertEqual([m for m, _ in calls(BINDINGS["Primitive"])], ["call_000_ToMesh"])

    def check_mesh(self, mesh, points, sizes, extents):
        """The mesh has `points` control points, polygons of each size as
        counted in `sizes`, and spans `extents` in x, y and z."""
        at = [(p.x, p.y, p.z, p.w) for p in mesh.control_points]
        polygons = [list(p) for p in mesh.polygons]
        self.assertEqual(len(at), points)
        counted = {}
        for polygon in polygons:
            counted[len(polygon)] = counted.get(len(polygon), 0) + 1
            self.assertTrue(all(0 <= i < points for i in polygon), polygon)
            self.assertEqual(len(set(polygon)), len(polygon), polygon)
        self.assertEqual(counted, sizes)
        self.assertEqual(mesh.polygon_count, len(polygons))
        if extents is not None:
            got = tuple(round(max(p[a] for p in at) - min(p[a] for p in at), 9)
                        for a in range(3))
            self.assertEqual(got, extents)
            self.assertEqual({p[3] for p in at}, {1.0})

    def test_solids_sweep_their_profile(self):
        p, u = k.profiles, k.utilities
        rectangle = p.RectangleShape()
        rectangle.x_dim, rectangle.y_dim = 2.0, 4.0

        def extrusion(**values):
            solid = e.LinearExtrusion(rectangle, 3.0)
            for name, value in values.items():
                setattr(solid, name, value)
            return solid

        def revolved(**values):
            solid = e.RevolvedAreaSolid()
            solid.shape, solid.origin = p.CircleShape(0.5), u.Vector3(-2, 0, 0)
            for name, value in values.items():
                setattr(solid, name, value)
            return solid

        def swept(directrix):
            solid = e.SweptAreaSolid()
            solid.shape, solid.directrix = p.CircleShape(0.5), directrix
            return solid

        cases = [  # (a solid, control points, polygons by size, extents of x, y and z)
            (lambda: extrusion(), 8, {4: 6}, (2.0, 4.0, 3.0)),
            (lambda: extrusion(slices=3, direction=u.Vector3(1, 0, 0)), 16, {4: 14},
             (5.0, 4.0, 0.0)),
            (lambda: revolved(), 16 * 16, {4: 256}, (5.0, 1.0, 5.0)),
            (lambda: revolved(angle_end=math.pi / 2), 5 * 16, {4: 64, 16: 2}, (2.5, 1.0, 2.5)),
            (lambda: e.LinearExtrusion(), 0, {}, None),  # no profile
            (lambda: swept(e.Circle(3.0)), 16 * 16, {4: 256}, (7.0, 7.0, 1.0)),
            (lambda: swept(e.Line()), 0, {}, None),  # a path the stand-ins do not follow
            (lambda: e.SweptAreaSolid(), 0, {}, None),
        ]
        for make, points, sizes, extents in cases:
            solid = make()
            with self.subTest(solid=str(solid), points=points):
                self.check_mesh(solid.to_mesh(), points, sizes, extents)
        # A centred extrusion spans -height/2 to +height/2 along its direction.
        zs = {pt.z for pt in extrusion(center=True).to_mesh().control_points}
        self.assertEqual(zs, {-1.5, 1.5})
        del rectangle, solid

    def test_meshes_have_the_shape_and_its_dimensions(self):
        def ring(arc):
            torus = e.RectangularTorus()
            torus.inner_radius, torus.outer_radius, torus.height = 1.0, 2.0, 0.5
            torus.radial_segments, torus.arc = 8, arc
            return torus

        # (a primitive, control points, polygons by size, extents of x, y and z)
        cases = [
            (lambda: e.Box(1.0, 2.0, 3.0), 8, {4: 6}, (1.0, 3.0, 2.0)),
            (lambda: e.Box("b", 4.0, 5.0, 6.0, 2, 2, 2), 8, {4: 6}, (4.0, 6.0, 5.0)),
            (lambda: e.Plane(4.0, 2.0), 4, {4: 1}, (4.0, 0.0, 2.0)),
            (lambda: e.Plane("p", 4.0, 2.0, 3, 2), 12, {4: 6}, (4.0, 0.0, 2.0)),
            (lambda: e.Sphere(2.0, 8, 4), 2 + 3 * 8, {3: 16, 4: 16}, (4.0, 4.0, 4.0)),
            (lambda: e.Cylinder(1.0, 4.0), 32, {4: 16, 16: 2}, (2.0, 4.0, 2.0)),
            (lambda: e.Cylinder(0.5, 2.0, 3.0), 32, {4: 16, 16: 2}, (4.0, 3.0, 4.0)),
            (lambda: e.Cylinder(1.0, 1.0, 2.0, 8, 1, True), 16, {4: 8}, (2.0, 2.0, 2.0)),
            (lambda: e.Torus(3.0, 1.0), 24 * 12, {4: 288}, (8.0, 2.0, 8.0)),
            (lambda: e.Pyramid(2.0, 4.0, 3.0), 5, {4: 1, 3: 4}, (2.0, 3.0, 4.0)),
            (lambda: e.Pyramid("p", 2.0, 4.0, 1.0, 1.0, 3.0), 8, {4: 6}, (2.0, 3.0, 4.0)),
            (lambda: e.Dish(2.0, 1.0), 1 + 8 * 16, {3: 16, 4: 112}, (4.0, 1.0, 4.0)),
            (lambda: ring(2 * math.pi), 32, {4: 32}, (4.0, 0.5, 4.0)),
            (lambda: ring(math.pi / 2), 36, {4: 34}, (2.0, 0.5, 2.0)),
        ]
        for make, points, sizes, extents in cases:
            primitive = make()
            for to_mesh in (primitive.to_mesh, lambda: e.Primitive.to_mesh(primitive)):
                with self.subTest(primitive=str(primitive), points=points):
                    self.check_mesh(to_mesh(), points, sizes, extents)
        # A pyramid keeps its areas and height; its top is at +height/2.
        pyramid = e.Pyramid(2.0, 4.0, 1.0, 3.0, 5.0)
        self.assertEqual([(v.x, v.y) for v in (pyramid.bottom_area, pyramid.top_area)],
                         [(2.0, 4.0), (1.0, 3.0)])
        self.assertEqual(pyramid.height, 5.0)
        top = {(p.x, p.z) for p in pyramid.to_mesh().control_points if p.y == 2.5}
        self.assertEqual(top, {(-0.5, -1.5), (0.5, -1.5), (-0.5, 1.5), (0.5, 1.5)})
        del pyramid
        # The cylinder's radii are those of its ends: the bottom at -height/2.
        mesh = e.Cylinder(0.5, 2.0, 3.0).to_mesh()
        radii = {round(p.y, 9): round((p.x ** 2 + p.z ** 2) ** 0.5, 9) for p in mesh.control_points}
        self.assertEqual(radii, {-1.5: 2.0, 1.5: 0.5})
        del mesh

    def test_move_forward(self):
        camera = e.Camera()
        h = handle_text(camera)
        self.assertIsNone(camera.move_forward(2.5))
        self.assertIsNone(camera.move_forward(distance=1))
        self.assertEqual(calls(BINDINGS["Camera"]),
                         [("call_000_MoveForward", h + ", 2.5"), ("call_000_MoveForward", h + ", 1")])
        self.assertIsInstance(error_of(TypeError, lambda: camera.move_forward("x"))[0], str)

    def test_comparison_by_exact_type(self):
        camera = e.Camera()
        again = e.Camera._cast_to(camera).value
        as_frustum = e.Frustum._cast_to(camera).value
        self.assertTrue(camera == again)
        self.assertFalse(camera == as_frustum)
        self.assertTrue(camera != as_frustum)
        self.assertFalse(camera == e.Camera())
        self.assertEqual(hash(camera), hash(again))
        with self.assertRaises(TypeError):
            camera < again
        # A managed camera read through a Frustum result is a Frustum.
        self.assertIs(type(as_frustum), e.Frustum)
        self.assertFalse(hasattr(as_frustum, "projection_type"))


class Interfaces(LeakFree):
    def test_orientable_view_shares_the_camera(self):
        camera = e.Camera()
        camera.direction = u.Vector3(1, 2, 3)
        view = e.IOrientable._cast_to(camera).value
        self.assertIs(type(view), e.IOrientable)
        self.assertEqual(view.direction.z, 3.0)
        node = k.Node("n")
        ctl.tb_call_log_clear()
        view.target = node
        self.assertEqual(camera.target, node)
        self.assertEqual([m for m, _ in calls(BINDINGS["IOrientable"])], ["set_Target"])
        view.direction = u.Vector3(4, 5, 6)
        self.assertEqual(camera.direction.x, 4.0)
        view.target = None
        self.assertIsNone(camera.target)
        self.assertEqual(error_of(TypeError, lambda: setattr(view, "direction", None)),
                         ("can't build Vector3 value from 'NoneType'",))
        with self.assertRaises(TypeError):
            del view.target
        self.assertFalse(view == camera)
        self.assertFalse(camera == view)
        self.assertTrue(view == e.IOrientable._cast_as(camera).value)

    def test_mesh_convertible_view(self):
        box = e.Box()
        view = e.IMeshConvertible._cast_to(box).value
        ctl.tb_call_log_clear()
        self.assertIs(type(view.to_mesh()), e.Mesh)
        self.assertEqual([m for m, _ in calls(BINDINGS["IMeshConvertible"])], ["call_000_ToMesh"])

    def test_values_the_helpers_take(self):
        vector = u.Vector3(1, 2, 3)
        camera = e.Camera()
        ctl.tb_call_log_clear()
        # A struct reaches an interface as kind 1; a class refuses it unasked.
        self.assertFalse(e.IOrientable._is_assignable(vector))
        self.assertIsNone(e.IOrientable._cast_as(vector).value)
        self.assertEqual([(m, a.split(",")[0]) for m, a in calls(BINDINGS["IOrientable"])],
                         [("btp_IsAssignable", "variant(1"), ("btp_CastAs", "variant(1")])
        ctl.tb_call_log_clear()
        self.assertFalse(e.Camera._is_assignable(vector))
        cast = e.Camera._cast_as(vector)
        self.assertEqual((cast.status, cast.value), (0, None))
        self.assertEqual(calls(BINDINGS["Camera"]), [])
        # None: a null handle for _cast_to, nothing asked otherwise.
        for value in (None, 5):
            self.assertIs(e.IOrientable._is_assignable(value), False)
            cast = e.IOrientable._cast_as(value)
            self.assertEqual((cast.status, cast.value), (0, None))
        self.assertEqual(calls(BINDINGS["IOrientable"]), [])
        self.assertIsNone(e.IOrientable._cast_to(None).value)
        self.assertEqual(calls(BINDINGS["IOrientable"]), [("btp_CastTo", "variant(0, null)")])
        self.assertTrue(e.IOrientable._is_assignable(camera))
        self.assertFalse(e.IMeshConvertible._is_assignable(camera))

    def test_reinterpret_is_refused(self):
        camera = e.Camera()
        for name in INTERFACES:
            for value, type_name in ((camera, "korvex.kubrix.entities.Camera"), (3, "int")):
                with self.subTest(name=name, value=type_name):
                    self.assertEqual(
                        error_of(TypeError, lambda: getattr(e, name)._reinterpret_obj(value)),
                        ("cannot convert from  '%s' to 'korvex.kubrix.entities.%s'"
                         % (type_name, name),))
        self.assertEqual(error_of(TypeError, lambda: e.Primitive._reinterpret_obj(3)),
                         ("_reinterpret_obj() expects a .Net Object argument, got a int object",))


class Mended(LeakFree):
    def test_failed_cast_status_without_an_error(self):
        camera = e.Camera()
        for name, call in (("Camera", lambda: e.Camera._cast_to(camera)),
                           ("IOrientable", lambda: e.IOrientable._cast_to(camera)),
                           ("Frustum", lambda: e.Frustum._cast_as(camera))):
            with self.subTest(name=name):
                entry = "btp_CastAs" if name == "Frustum" else "btp_CastTo"
                ctl.tb_script_result(BINDINGS[name], entry, "-1")
                with self.assertRaises(RuntimeError):
                    call()
                ctl.tb_script_clear(None)

    def test_out_handles_not_wrapped_are_released(self):
        # The managed side fills the out handle and answers status 0: the
        # helper gives the handle back (LeakFree counts it).
        camera = e.Camera()
        for name, entry, call in (
                ("Camera", "btp_CastTo", lambda: e.Camera._cast_to(camera)),
                ("Light", "btp_CastAs", lambda: e.Frustum._cast_as(camera)),
                ("IOrientable", "btp_CastAs", lambda: e.IOrientable._cast_as(camera))):
            with self.subTest(name=name):
                owner = "Frustum" if name == "Light" else name
                ctl.tb_script_result(BINDINGS[owner], entry, "0")
                result = call()
                self.assertEqual((result.status, result.value), (0, None))
                ctl.tb_script_clear(None)

    def test_helper_out_handles_start_zeroed(self):
        # The stand-ins count out handles that arrive holding anything.
        camera, vector = e.Camera(), u.Vector3(1, 2, 3)
        managed = PERSPECTIVE._as_uni_enum()  # a .Net Object for `_reinterpret_obj`
        before = ctl.tb_unzeroed_outs()
        for cls in (e.Camera, e.Frustum, e.Cylinder, e.IOrientable, e.IMeshConvertible):
            with self.subTest(name=cls.__name__):
                cls._type_of()
                cls._cast_to(camera)
                cls._cast_as(camera)
                cls._cast_as(vector)
                if cls not in (e.IOrientable, e.IMeshConvertible):
                    cls._reinterpret_obj(managed)
        self.assertGreater(len(calls(BINDINGS["IOrientable"])), 3)
        self.assertEqual(ctl.tb_unzeroed_outs(), before)

    def test_marker_only_objects_are_refused(self):
        class Marked(object):
            _korvex_clr_host = None
        camera, scene = e.Camera(), k.Scene()
        ctl.tb_call_log_clear()
        self.assertEqual(error_of(TypeError, lambda: setattr(camera, "target", Marked())),
                         ("can't build Node value from 'Marked'",))
        self.assertFalse(e.Camera._is_assignable(Marked()))
        self.assertFalse(e.IOrientable._is_assignable(Marked()))
        cast = e.IOrientable._cast_to(Marked())
        self.assertEqual((cast.status, cast.value), (0, None))
        messages = error_of(TypeError, lambda: scene.render(Marked(), "out.png"))[0]
        self.assertEqual(messages[0], "can't build Camera value from 'Marked'")
        for name in ("Camera", "Frustum", "IOrientable"):
            self.assertEqual(calls(BINDINGS[name]), [], name)
        self.assertEqual(calls(SCENE), [])

    def test_assignability_errors_are_not_masked(self):
        light, scene = e.Light(), k.Scene()
        as_frustum = e.Frustum._cast_to(light).value
        ctl.tb_call_log_clear()
        for name, call in (("Camera", lambda: e.Camera._is_assignable(light)),
                           ("IOrientable", lambda: e.IOrientable._is_assignable(light)),
                           ("Camera", lambda: scene.render(as_frustum, "out.png"))):
            with self.subTest(name=name):
                ctl.tb_throw_next(BINDINGS[name], "btp_IsAssignable", "System.Exception", "probe")
                with self.assertRaises((RuntimeError, TypeError)) as caught:
                    call()
                chain = korvex_testbed.error_chain(caught.exception)
                self.assertIn("probe", chain[-1][1])
        self.assertEqual(calls(SCENE), [])

    def test_handles_that_came_with_an_exception_are_released(self):
        camera, box = e.Camera(), e.Box()
        for name, entry, call in (
                ("Cylinder", "ctor_001_Cylinder", lambda: e.Cylinder(1.0, 2.0)),
                ("Camera", "ctor_002_Camera", lambda: e.Camera("c")),
                ("Box", "call_000_ToMesh", box.to_mesh),
                ("Frustum", "get_Target", lambda: camera.target)):
            with self.subTest(entry=entry):
                ctl.tb_script_result(BINDINGS[name], entry + "#despite_throw", "1")
                ctl.tb_throw_next(BINDINGS[name], entry, "System.InvalidOperationException", "no")
                with self.assertRaises(RuntimeError):
                    call()
                ctl.tb_script_clear(None)


class CompletedMembers(LeakFree):
    def test_scene_render_takes_a_camera(self):
        scene, camera = k.Scene(), e.Camera()
        h = handle_text(camera)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        picture = os.path.join(folder, "out.png")
        ctl.tb_call_log_clear()
        self.assertIsNone(scene.render(camera, picture))
        # A Frustum wrapper is taken when the managed object is a camera.
        self.assertIsNone(scene.render(e.Frustum._cast_to(camera).value, picture))
        self.assertEqual([(m, a.split(", ")[1]) for m, a in calls(SCENE)],
                         [("call_000_Render", h), ("call_000_Render", h)])
        light = e.Frustum._cast_to(e.Light()).value
        ctl.tb_call_log_clear()
        messages = error_of(TypeError, lambda: scene.render(light, "out.png"))[0]
        self.assertEqual(len(messages), 5)
        self.assertEqual(messages[0],
                         "can't build Camera value from 'korvex.kubrix.entities.Frustum'")
        self.assertEqual(calls(SCENE), [])
        self.assertEqual([m for m, _ in calls(BINDINGS["Camera"])], ["btp_IsAssignable"] * 5)

    def test_deformer_owner_is_a_geometry(self):
        owner = k.deformers.SkinDeformer().owner
        self.assertIs(type(owner), e.Geometry)

    def test_morph_weights_per_shape(self):
        channel = k.deformers.MorphTargetChannel()
        first, second = wrap("Shape"), wrap("Shape")
        channel.set_weight(first, 0.75)
        channel.set_weight(target=second, weight=2)
        self.assertEqual((channel.get_weight(first), channel.get_weight(second)), (0.75, 2.0))
        self.assertEqual(channel.get_weight(wrap("Shape")), 0.0)
        self.assertEqual([c for c in calls(CHANNEL) if c[0] == "call_000_SetWeight"][0],
                         ("call_000_SetWeight", "%s, %s, 0.75" % (handle_text(channel),
                                                                 handle_text(first))))
        self.assertEqual(error_of(TypeError, lambda: channel.get_weight(e.Box())),
                         ("can't build Shape value from 'korvex.kubrix.entities.Box'",))
        with self.assertRaises(RuntimeError):
            channel.get_weight(None)

    def test_arbitrary_profile_curve(self):
        p = k.profiles
        circle = wrap("Circle")
        profile = p.ArbitraryProfile(circle)
        p.ArbitraryProfile()
        self.assertEqual([m for m, _ in calls(ARBITRARY)],
                         ["ctor_001_ArbitraryProfile", "ctor_000_ArbitraryProfile"])
        curve = profile.curve
        self.assertIs(type(curve), e.Curve)  # declared as the base: the base it is
        self.assertIs(type(e.Circle._cast_to(curve).value), e.Circle)
        profile.curve = None
        self.assertIsNone(profile.curve)
        self.assertEqual(len(error_of(TypeError, lambda: p.ArbitraryProfile(5))[0]), 2)

    def test_from_geometry(self):
        geometry = wrap("Geometry", "Mesh")
        declaration = u.VertexDeclaration.from_geometry(geometry, True)
        box = u.BoundingBox.from_geometry(geometry=geometry)
        self.assertIs(type(declaration), u.VertexDeclaration)
        self.assertIs(type(box), u.BoundingBox)
        self.assertEqual(error_of(TypeError, lambda: u.BoundingBox.from_geometry(e.Box())),
                         ("can't build Geometry value from 'korvex.kubrix.entities.Box'",))
        with self.assertRaises(TypeError):
            u.VertexDeclaration.from_geometry(geometry, 1)

    def test_watermark_round_trip(self):
        w = u.Watermark
        mesh = e.Box().to_mesh()
        marked = w.encode_watermark(mesh, "\u00a9 korvex", "secret")
        self.assertIs(type(marked), e.Mesh)
        self.assertEqual(w.decode_watermark(marked, "secret"), "\u00a9 korvex")
        self.assertEqual(w.decode_watermark(input=marked, password="other"), None)
        self.assertIsNone(w.decode_watermark(mesh, None))
        with self.assertRaises(RuntimeError):
            w.encode_watermark(None, "t", "p")
        self.assertEqual([m for m, _ in calls(WATERMARK)],
                         ["call_000_EncodeWatermark"] + ["call_000_DecodeWatermark"] * 3 +
                         ["call_000_EncodeWatermark"])


if __name__ == "__main__":
    unittest.main()
