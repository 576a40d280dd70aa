"""The binding lists of the 3D entities namespace: each of its types asks its
binding class for exactly the entry points its table lists, in order; a
missing entry point stops the binding there; and which types a binding
fault makes unusable, along the base chains."""

import unittest

from korvex_testbed import bound
from kubrix_entities_fixture import BASE, BINDING, ENTRY_POINTS, NAMES, entity_type
from kubrix_type_checks import derived_from
from kubrix_root_fixture import ENTITY
from kubrix_binding_checks import check_binding_stops, expected_chains, probe_without


GENERIC = "Korvex.Marlux.Generic."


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
