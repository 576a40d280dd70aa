"""What the 3D library refuses, as the stand-ins refuse it: sizes below what
a primitive can be made of, a matrix of another count than 16, polygon
indices that name no control point, and a shape whose points a managed
collection cannot hold, refused before any of it is made. Each refusal is
the managed exception and text the library raises, and leaves nothing
behind (the handle count of LeakFree)."""

import unittest

import korvex.kubrix as k

from korvex_testbed import LeakFree

e, u = k.entities, k.utilities

NEGATIVE = "Proxy error(System.ArgumentOutOfRangeException): Non-negative number required. " \
           "(Parameter '%s')"
NOT_POSITIVE = "Proxy error(System.ArgumentOutOfRangeException): Positive number required. " \
               "(Parameter '%s')"
OUT_OF_RANGE = "Proxy error(System.ArgumentOutOfRangeException): Index was out of range. Must " \
               "be non-negative and less than the size of the collection. (Parameter '%s')"
NOT_16 = "Proxy error(System.ArgumentException): The array must hold 16 elements."
NO_MEMORY = "Proxy error(System.OutOfMemoryException): Insufficient memory to continue the " \
            "execution of the program."


def refusal(call):
    try:
        call()
    except RuntimeError as error:
        return str(error)
    return None


def set_to(obj, name, value):
    def change():
        setattr(obj, name, value)
    return change


class Sizes(LeakFree):
    CONSTRUCTORS = [
        (lambda: e.Box(-1, 2, 2), NEGATIVE % "length"),
        (lambda: e.Box(1, 2, -0.5), NEGATIVE % "height"),
        (lambda: e.Box("b", 1, 1, 1, 1, 0, 1), NOT_POSITIVE % "widthSegments"),
        (lambda: e.Plane(1, float("nan")), NEGATIVE % "width"),
        (lambda: e.Plane("p", 1, 1, -3, 1), NOT_POSITIVE % "lengthSegments"),
        (lambda: e.Sphere(-1), NEGATIVE % "radius"),
        (lambda: e.Sphere(1, -5, 8), NOT_POSITIVE % "widthSegments"),
        (lambda: e.Sphere("s", 1, 8, 0, 0, 1, 0, 1), NOT_POSITIVE % "heightSegments"),
        (lambda: e.Cylinder(-1, 2), NEGATIVE % "radius"),
        (lambda: e.Cylinder(1, 2, -1), NEGATIVE % "height"),
        (lambda: e.Cylinder(1, -1, 1, 8, 1, False), NEGATIVE % "radiusBottom"),
        (lambda: e.Cylinder("c", 1, 1, 1, 0, 1, False, 0, 1), NOT_POSITIVE % "radialSegments"),
        (lambda: e.Torus(1, -0.5), NEGATIVE % "tube"),
        (lambda: e.Torus(-1, 0.5, 3), NEGATIVE % "radius"),
        (lambda: e.Torus("t", 1, 0.5, 8, -1, 0), NOT_POSITIVE % "tubularSegments"),
        (lambda: e.Dish(1, -1), NEGATIVE % "height"),
        (lambda: e.Dish("d", 1, 1, 8, -8), NOT_POSITIVE % "heightSegments"),
        (lambda: e.Pyramid(1, -2, 3), NEGATIVE % "ybottom"),
        (lambda: e.Pyramid("p", 1, 1, -1, 1, 1), NEGATIVE % "xtop"),
    ]

    def test_constructors(self):
        for row, (make, text) in enumerate(self.CONSTRUCTORS):
            with self.subTest(row=row, text=text):
                self.assertEqual(refusal(make), text)
        # Zero is a size: a flat box, a sphere of one point.
        box = e.Box(0, 0, 0)
        self.assertEqual((box.length, box.width, box.height), (0, 0, 0))
        self.assertEqual(len(e.Sphere(0, 3, 2).to_mesh().control_points), 5)
        del box

    def test_setters_keep_the_old_value(self):
        rows = [(e.Box, "length", -1, NEGATIVE), (e.Box, "height_segments", 0, NOT_POSITIVE),
                (e.Plane, "width", -2, NEGATIVE), (e.Sphere, "radius", float("nan"), NEGATIVE),
                (e.Sphere, "width_segments", -5, NOT_POSITIVE),
                (e.Cylinder, "radius_top", -1, NEGATIVE),
                (e.Cylinder, "radial_segments", 0, NOT_POSITIVE), (e.Torus, "tube", -1, NEGATIVE),
                (e.Torus, "tubular_segments", -1, NOT_POSITIVE), (e.Dish, "radius", -1, NEGATIVE),
                (e.Dish, "width_segments", 0, NOT_POSITIVE),
                (e.RectangularTorus, "outer_radius", -1, NEGATIVE),
                (e.RectangularTorus, "radial_segments", -3, NOT_POSITIVE),
                (e.Pyramid, "height", -3, NEGATIVE)]
        for cls, name, value, text in rows:
            with self.subTest(cls=cls.__name__, name=name):
                obj = cls()
                setattr(obj, name, 3)
                self.assertEqual(refusal(set_to(obj, name, value)), text % "value")
                self.assertEqual(getattr(obj, name), 3)
                del obj

    def test_matrix_of_16(self):
        for count in (0, 15, 17, 32):
            with self.subTest(count=count):
                self.assertEqual(refusal(lambda: u.Matrix4([1.0] * count)), NOT_16)
        self.assertEqual(u.Matrix4([float(i) for i in range(16)]).m33, 15.0)


class Polygons(LeakFree):
    def test_indices_name_control_points(self):
        mesh = e.Mesh()
        self.assertEqual(refusal(lambda: mesh.create_polygon(0, 1, 2)), OUT_OF_RANGE % "v1")
        mesh.control_points.extend(u.Vector4(i, i * i, 0, 1) for i in range(4))
        rows = [
            (lambda: mesh.create_polygon([0, 1, 99]), OUT_OF_RANGE % "indices"),
            (lambda: mesh.create_polygon((-1, 0, 1)), OUT_OF_RANGE % "indices"),
            (lambda: mesh.create_polygon(0, 1, 4), OUT_OF_RANGE % "v3"),
            (lambda: mesh.create_polygon(0, 1, 2, -1), OUT_OF_RANGE % "v4"),
            (lambda: mesh.create_polygon([9, 0, 1, 2], 1, 3), None),  # only the range is read
            (lambda: mesh.create_polygon([0, 1, 2, 9], 1, 3), OUT_OF_RANGE % "indices"),
            (lambda: mesh.create_polygon([3, 2, 1, 0]), None),
        ]
        for row, (call, text) in enumerate(rows):
            with self.subTest(row=row):
                self.assertEqual(refusal(call), text)
        self.assertEqual([list(p) for p in mesh.polygons], [[0, 1, 2], [3, 2, 1, 0]])
        del mesh


class ShapeSizes(LeakFree):
    # Two sizes whose product is beyond what a managed collection holds
    # (1 << 24 elements): refused before a point is made, so the call ends
    # at once rather than after minutes of work.
    def test_beyond_a_collection(self):
        def rectangular_torus():
            torus = e.RectangularTorus()
            torus.radial_segments = 10 ** 8
            return torus

        def extrusion():
            shape = k.profiles.RectangleShape()
            shape.x_dim = shape.y_dim = 1.0
            solid = e.LinearExtrusion(shape, 1.0)
            solid.slices = 10 ** 7
            return solid

        rows = [
            ("sphere", lambda: e.Sphere(1, 10 ** 5, 10 ** 5)),
            ("plane", lambda: e.Plane("p", 1, 1, 10 ** 5, 10 ** 5)),
            ("torus", lambda: e.Torus("t", 1, 0.5, 10 ** 5, 10 ** 5, 0)),
            ("dish", lambda: e.Dish("d", 1, 1, 2 ** 31 - 1, 2 ** 31 - 1)),
            ("cylinder", lambda: e.Cylinder(1, 1, 1, 10 ** 8, 1, False)),
            ("rectangular torus", rectangular_torus),
            ("extrusion", extrusion),
        ]
        for name, make in rows:
            with self.subTest(name=name):
                shape = make()
                self.assertEqual(refusal(shape.to_mesh), NO_MEMORY)
                del shape
        # The base's entry point of a primitive of the same sizes.
        self.assertEqual(refusal(lambda: e.Primitive.to_mesh(e.Sphere(1, 10 ** 5, 10 ** 5))),
                         NO_MEMORY)


if __name__ == "__main__":
    unittest.main()
