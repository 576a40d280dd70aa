"""`PolygonModifier.triangulate` over control points and polygons: each
polygon cut into a fan of triangles, whichever way the points and polygons
are passed, and one normal per triangle when normals are asked for."""

import unittest

import korvex.kubrix as k
from kubrix_generic_fixture import LeakFree, managed_array
from kubrix_icol_fixture import INT32, INTS, VEC4, managed_collection

V3, V4 = k.utilities.Vector3, k.utilities.Vector4
NORMALS = "361B67C0"
triangulate = k.entities.PolygonModifier.triangulate

# A right-handed square in the z = 0 plane, then a fifth point above it.
SQUARE = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
PENTAGON = SQUARE[:3] + [(0.5, 2, 0), (0, 1, 0)]


def points(coordinates):
    return [V4(x, y, z, 1) for x, y, z in coordinates]


def rows(result):
    return [list(triangle) for triangle in result]


class TriangulateTest(LeakFree):
    def test_polygons_cut_into_fans(self):
        pentagon = [[0, 1, 2], [0, 2, 3], [0, 3, 4]]
        cases = [
            ("pentagon", [[0, 1, 2, 3, 4]], pentagon),
            ("tuples", ((4, 3, 2, 1),), [[4, 3, 2], [4, 2, 1]]),
            ("short and null polygons", [[0, 1], [2], [], None, (1, 2, 3)], [[1, 2, 3]]),
            ("several", [[0, 1, 2, 3], [3, 2, 1]], [[0, 1, 2], [0, 2, 3], [3, 2, 1]]),
            ("none", [], []),
        ]
        for name, polygons, expected in cases:
            given = points(PENTAGON)
            arguments = {
                "lists": (given, polygons),
                "tuples": (tuple(given), tuple(polygons)),
                "managed lists": (managed_collection(VEC4, given),
                                  managed_collection(INTS, polygons)),
            }
            for kind, args in arguments.items():
                with self.subTest(name=name, kind=kind):
                    result = triangulate(*args)
                    self.assertEqual(type(result).__name__, "_ArrayWrapper_DAF680C1")
                    self.assertEqual(rows(result), expected)
            del given, arguments, args, result

    def test_one_polygon_and_the_points_alone(self):
        given = points(PENTAGON)
        pentagon = [[0, 1, 2], [0, 2, 3], [0, 3, 4]]
        cases = [
            ("polygon list", lambda: triangulate(given, polygon=[0, 1, 2, 3, 4]), pentagon),
            ("polygon tuple", lambda: triangulate(given, polygon=(3, 1, 0)), [[3, 1, 0]]),
            ("managed polygon", lambda: triangulate(tuple(given), managed_array(INT32, [2, 3, 4, 0])),
             [[2, 3, 4], [2, 4, 0]]),
            ("two indices", lambda: triangulate(given, polygon=[0, 1]), []),
            ("points list", lambda: triangulate(given), pentagon),
            ("points tuple", lambda: triangulate(tuple(given[:3])), [[0, 1, 2]]),
            ("managed points", lambda: triangulate(managed_collection(VEC4, given[:4])),
             [[0, 1, 2], [0, 2, 3]]),
            ("two points", lambda: triangulate(given[:2]), []),
        ]
        for name, call, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(rows(call()), expected)
        del given, cases, call

    def test_normals_one_per_triangle(self):
        cases = [
            ("counter-clockwise square", SQUARE, [[0, 1, 2, 3]], [(0, 0, 1)] * 2),
            ("clockwise square", SQUARE, [[3, 2, 1, 0]], [(0, 0, -1)] * 2),
            ("scaled and tilted", [(0, 0, 0), (0, 3, 0), (0, 0, 5)], [[0, 1, 2]], [(1, 0, 0)]),
            ("degenerate", [(0, 0, 0), (1, 1, 1), (2, 2, 2)], [[0, 1, 2]], [(0, 0, 0)]),
            ("repeated point", SQUARE, [[0, 0, 1]], [(0, 0, 0)]),
            ("no triangle", SQUARE, [[0, 1]], []),
        ]
        for name, coordinates, polygons, expected in cases:
            with self.subTest(name=name):
                out = [None]
                result = triangulate(points(coordinates), polygons, True, out)
                self.assertEqual(len(result), len(expected))
                self.assertEqual(type(out[0]).__name__, "_ArrayWrapper_361B67C0")
                self.assertEqual([(n.x, n.y, n.z) for n in out[0]], expected)
                del out, result

    def test_normals_not_asked_for(self):
        # The by-reference array comes back as it went in.
        for given, expected in ((None, None), (managed_array(NORMALS, [V3(1, 2, 3)]), [(1, 2, 3)])):
            with self.subTest(expected=expected):
                out = [given]
                result = triangulate(points(SQUARE), [[0, 1, 2, 3]], False, out)
                self.assertEqual(rows(result), [[0, 1, 2], [0, 2, 3]])
                self.assertEqual(out[0] if given is None else [(n.x, n.y, n.z) for n in out[0]],
                                 expected)
                del out, result
        del given

    def test_an_index_outside_the_points(self):
        for polygon in ([0, 1, 4], [-1, 0, 1]):
            with self.subTest(polygon=polygon):
                out = [None]
                with self.assertRaisesRegex(RuntimeError, "ArgumentOutOfRangeException"):
                    triangulate(points(SQUARE), [polygon], True, out)
                self.assertEqual(out, [None])
                # Without normals the points are never looked at.
                self.assertEqual(rows(triangulate(points(SQUARE), [polygon])), [polygon])
                del out


if __name__ == "__main__":
    unittest.main()
