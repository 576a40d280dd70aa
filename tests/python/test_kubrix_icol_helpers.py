"""The type helpers and the equality of the 3D module's managed collection
wrappers (lists and collections alike), and the list argument converters at
work in `PolygonModifier.merge_mesh` and `triangulate`: which Python values
cross as what, and what the managed side then reads of them."""

import sys
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import wrapper_handle
from kubrix_generic_fixture import (CONTROL, HELPERS, LeakFree, calls, carrier, managed_array,
                                    managed_list)
from kubrix_icol_fixture import (COLLECTIONS, DEFORMER, INT32, INTS, NODE, POSE, VEC4,
                                 collection_helper, entries, list_helper, managed_collection,
                                 own_helper, script, throw, wrapper_type)
from kubrix_type_checks import Marked, StructMarked, empty

# Both collections and lists of three element kinds.
KINDS = (POSE, DEFORMER, NODE, INT32, VEC4)
MODIFIER = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_PolygonM_04CAA077"
NODE_BINDING = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945"
V4 = k.utilities.Vector4


def every_helper_call(m8):
    return entries(collection_helper(m8)) + ([] if m8 in COLLECTIONS else
                                             entries(list_helper(m8)))


def kind_of(logged):
    """The kind of a logged variant argument ("variant(2, ...)" gives 2)."""
    assert logged.startswith("variant("), logged
    return int(logged[len("variant("):].split(",")[0].rstrip(")"))


def under_another_type(items):
    """The managed collection of `items` handed back to Python as another
    wrapper type (a string array property holding it)."""
    holder = carrier()
    CONTROL.tb_prop_set_object(wrapper_handle(holder), "Extensions", wrapper_handle(items))
    return holder.extensions


class TypeHelperTest(LeakFree):
    def test_type_of_on_the_type_and_on_an_object(self):
        for m8 in KINDS:
            with self.subTest(m8=m8):
                cls, items = wrapper_type(m8), managed_collection(m8)
                CONTROL.tb_call_log_clear()
                self.assertEqual(type(cls._type_of()).__name__, "Type")
                self.assertEqual(type(items._type_of()).__name__, "Type")
                self.assertEqual(every_helper_call(m8), ["btp_TypeOf", "btp_TypeOf"])
                self.assertEqual(entries(own_helper(m8)), ["btp_TypeOf", "btp_TypeOf"])

    def test_cast_to_none_asks_with_a_null_object(self):
        for m8 in KINDS:
            with self.subTest(m8=m8):
                CONTROL.tb_call_log_clear()
                self.assertIsNone(wrapper_type(m8)._cast_to(None).value)
                logged = calls(own_helper(m8))
                self.assertEqual([m for m, _ in logged], ["btp_CastTo"])
                self.assertEqual(kind_of(logged[0][1]), 0)

    def test_what_is_no_wrapper_calls_nothing(self):
        values = [5, 3.5, [1, 2], "a", Marked(), StructMarked(), V4, wrapper_type(POSE),
                  wrapper_type(NODE)]
        for m8 in KINDS:
            cls = wrapper_type(m8)
            for value in values:
                with self.subTest(m8=m8, value=value):
                    CONTROL.tb_call_log_clear()
                    self.assertTrue(empty(cls._cast_to(value)))
                    self.assertTrue(empty(cls._cast_as(value)))
                    self.assertIs(cls._is_assignable(value), False)
                    self.assertEqual(every_helper_call(m8), [])
            with self.subTest(m8=m8, value=None):
                self.assertTrue(empty(cls._cast_as(None)))
                self.assertIs(cls._is_assignable(None), False)
                self.assertEqual(every_helper_call(m8), [])

    def test_objects_and_structs_cross_as_their_kind(self):
        node, vector = k.Node(), V4(1, 2, 3, 4)
        for m8 in KINDS:
            cls = wrapper_type(m8)
            for value, kind in ((node, 0), (vector, 1), (managed_list(NODE, []), 0),
                                (managed_collection(POSE), 0)):
                with self.subTest(m8=m8, value=type(value).__name__):
                    CONTROL.tb_call_log_clear()
                    cls._is_assignable(value)
                    cls._cast_to(value)
                    cls._cast_as(value)
                    logged = calls(own_helper(m8))
                    self.assertEqual([m for m, _ in logged],
                                     ["btp_IsAssignable", "btp_CastTo", "btp_CastAs"])
                    self.assertEqual([kind_of(a) for _, a in logged], [kind] * 3)

    def test_results_are_of_the_called_type(self):
        for m8 in KINDS:
            with self.subTest(m8=m8):
                cls = wrapper_type(m8)
                items = managed_collection(m8)
                other = under_another_type(items)
                self.assertIsNot(type(other), cls)
                self.assertIs(cls._is_assignable(other), True)
                for cast in (cls._cast_to, cls._cast_as):
                    result = cast(other)
                    self.assertNotEqual(result.status, 0)
                    self.assertIs(type(result.value), cls)
                    self.assertEqual(result.value, items)
                # A collection of another element is no such collection.
                stranger = managed_collection(NODE if m8 != NODE else POSE)
                self.assertIs(cls._is_assignable(stranger), False)
                self.assertTrue(empty(cls._cast_to(stranger)))
                self.assertIsNone(cls._cast_as(stranger).value)

    def test_failure_statuses_are_errors(self):
        # A failure status without an error is an error, never a result.
        for m8 in KINDS:
            cls, source = wrapper_type(m8), managed_collection(m8)
            for entry, status, run in (("btp_TypeOf", "0", cls._type_of),
                                       ("btp_CastTo", "-1", lambda: cls._cast_to(source)),
                                       ("btp_CastAs", "-1", lambda: cls._cast_as(source))):
                with self.subTest(m8=m8, entry=entry):
                    script(own_helper(m8), entry, status)
                    with self.assertRaises(RuntimeError):
                        run()
                    CONTROL.tb_script_clear(None)
            for entry, cast in (("btp_CastTo", cls._cast_to), ("btp_CastAs", cls._cast_as)):
                with self.subTest(m8=m8, entry=entry, status=0):
                    script(own_helper(m8), entry, "0")
                    self.assertTrue(empty(cast(source)))
                    CONTROL.tb_script_clear(None)

    def test_assignability_errors_are_not_masked(self):
        for m8 in KINDS:
            with self.subTest(m8=m8):
                throw(own_helper(m8), "btp_IsAssignable", "Boom", "bad")
                with self.assertRaises(RuntimeError) as caught:
                    wrapper_type(m8)._is_assignable(k.Node())
                self.assertEqual(str(caught.exception), "Proxy error(Boom): bad")

    def test_reinterpretation_is_refused(self):
        for m8 in KINDS:
            cls = wrapper_type(m8)
            full = "korvex.kubrix._marlux._generic." + cls.__name__
            for value, name in ((5, "int"), (None, "NoneType"),
                                (managed_collection(m8), full),
                                (k.Node(), "korvex.kubrix.Node")):
                with self.subTest(m8=m8, value=name):
                    CONTROL.tb_call_log_clear()
                    with self.assertRaises(TypeError) as caught:
                        cls._reinterpret_obj(value)
                    self.assertEqual(str(caught.exception),
                                     "cannot convert from  '%s' to '%s'" % (name, full))
                    self.assertEqual(every_helper_call(m8), [])

    def test_cast_from_converts_nothing(self):
        for m8 in KINDS:
            items = managed_collection(m8)
            with self.subTest(m8=m8):
                CONTROL.tb_call_log_clear()
                for value in (None, 5, items, k.Node()):
                    self.assertTrue(empty(items._cast_from(value)))
                self.assertEqual(every_helper_call(m8), [])

    def test_argument_counts(self):
        cls = wrapper_type(POSE)
        for run in (lambda: cls._type_of(1), lambda: cls._cast_to(), lambda: cls._cast_as(1, 2),
                    lambda: cls._is_assignable()):
            with self.assertRaises(TypeError):
                run()
        self.assertEqual(entries(collection_helper(POSE)), [])


class EqualityTest(LeakFree):
    def test_the_managed_answer_decides(self):
        for m8, owner, name in ((POSE, k.Scene, "poses"), (NODE, k.Node, "child_nodes")):
            with self.subTest(m8=m8):
                one = owner()
                first, second = getattr(one, name), getattr(one, name)
                CONTROL.tb_call_log_clear()
                self.assertIsNot(first, second)
                self.assertTrue(first == second)
                self.assertFalse(first != second)
                self.assertTrue(first == first)
                other = getattr(owner(), name)
                self.assertFalse(first == other)
                self.assertTrue(first != other)
                # The own helper answers whether the other is of the same
                # prototype: a list's list helper, not its collection helper.
                self.assertIn("btp_AreSameProtoType", entries(own_helper(m8)))
                if m8 not in COLLECTIONS:
                    self.assertNotIn("btp_AreSameProtoType", entries(collection_helper(m8)))
                for op in (lambda: first < second, lambda: first >= other):
                    with self.assertRaises(TypeError):
                        op()

    def test_what_is_no_generic_wrapper_is_not_equal(self):
        items = managed_collection(DEFORMER)
        for other in ([], (), None, 0, "x", Marked()):
            with self.subTest(other=other):
                CONTROL.tb_call_log_clear()
                self.assertFalse(items == other)
                self.assertFalse(other == items)
                self.assertTrue(items != other)
                self.assertTrue(other != items)
                self.assertEqual(entries(collection_helper(DEFORMER)), [])

    def test_another_prototype_is_not_equal(self):
        node = k.Node()
        items = managed_collection(POSE)
        CONTROL.tb_call_log_clear()
        self.assertFalse(items == node)
        self.assertTrue(items != node)
        self.assertIn("btp_TypeOf", entries(NODE_BINDING))
        self.assertEqual(entries(collection_helper(POSE)), ["btp_AreSameProtoType"] * 2)

    def test_fake_marks_are_never_read(self):
        asked = []

        class Fake(object):
            _korvex_clr_castable_obj = None
            _korvex_clr_host = None

            @staticmethod
            def _type_of():
                asked.append(1)
                return wrapper_type(POSE)._type_of()

        items = managed_collection(POSE)
        CONTROL.tb_call_log_clear()
        self.assertFalse(items == Fake())
        self.assertTrue(items != Fake())
        self.assertEqual(asked, [])
        self.assertEqual(entries(collection_helper(POSE)), [])

    def test_a_failed_prototype_query_is_the_comparisons_error(self):
        items = managed_collection(POSE)
        throw(collection_helper(POSE), "btp_AreSameProtoType", text="no prototype")
        with self.assertRaisesRegex(RuntimeError, "no prototype"):
            items == items

    def test_hash_is_the_managed_objects(self):
        scene = k.Scene()
        self.assertEqual(hash(scene.poses), hash(scene.poses))


class MergeMeshTest(LeakFree):
    """The list converter of Node lists through `merge_mesh(nodes=...)`."""

    def merged(self, value):
        CONTROL.tb_call_log_clear()
        result = k.entities.PolygonModifier.merge_mesh(nodes=value)
        self.assertIs(type(result), k.entities.Mesh)
        logged = [a for m, a in calls(MODIFIER) if m == "call_001_MergeMesh"]
        self.assertEqual(len(logged), 1)
        return logged[0]

    def test_what_crosses_as_what(self):
        class Sub(list):
            pass
        a, b = k.Node("a"), k.Node("b")
        owner = k.Node()
        owner.child_nodes.append(a)
        rows = [(None, 0), (owner.child_nodes, 0), (managed_list(NODE, [a]), 0),
                ([a, b], 2), (Sub([a]), 2), ([], 2), ((a, None), 3), (range(0), 3)]
        for value, kind in rows:
            with self.subTest(value=type(value).__name__):
                logged = self.merged(value)
                self.assertEqual(kind_of(logged), kind)
                # Exact wrappers cross without asking the managed side.
                self.assertNotIn("btp_IsAssignable", entries(list_helper(NODE)))

    def test_what_is_refused(self):
        rows = [(5, "int"), ({}, "dict"), (set(), "set"), ((n for n in ()), "generator"),
                (k.Node(), "korvex.kubrix.Node"),
                (managed_collection(POSE), "korvex.kubrix._marlux._generic._IColWrapper_FD7D0633"),
                (managed_list("B2322C55", []), "korvex.kubrix._marlux._generic._ListWrapper_B2322C55")]
        for value, name in rows:
            with self.subTest(value=name):
                CONTROL.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    k.entities.PolygonModifier.merge_mesh(nodes=value)
                messages = caught.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertIn("can't build IList value from '%s'" % name, messages)
                self.assertEqual([m for m, _ in calls(MODIFIER) if m.startswith("call_")], [])

    def test_a_wrapped_object_is_offered_to_the_managed_side(self):
        node = k.Node()
        CONTROL.tb_call_log_clear()
        self.assertIs(type(k.entities.PolygonModifier.merge_mesh(node)), k.entities.Mesh)
        self.assertEqual([m for m, _ in calls(MODIFIER) if m.startswith("call_")],
                         ["call_002_MergeMesh"])
        self.assertEqual(entries(list_helper(NODE)), ["btp_IsAssignable"])
        script(list_helper(NODE), "btp_IsAssignable", "1")
        logged = self.merged(node)
        self.assertEqual(kind_of(logged), 0)

    def test_a_failed_assignability_query_ends_the_dispatch(self):
        node = k.Node()
        throw(list_helper(NODE), "btp_IsAssignable", text="query failed")
        with self.assertRaises(TypeError) as caught:
            k.entities.PolygonModifier.merge_mesh(node)
        self.assertEqual(caught.exception.args,
                         ("can't build IList value from 'korvex.kubrix.Node'",))
        self.assertIsInstance(caught.exception.__cause__, RuntimeError)
        self.assertIn("query failed", str(caught.exception.__cause__))
        # The form that takes a node is never tried.
        self.assertEqual([m for m, _ in calls(MODIFIER) if m.startswith("call_")], [])

    def test_the_managed_side_reads_the_python_list(self):
        a, b = k.Node("a"), k.Node("b")
        names = (korvex_testbed.handle_text(a), korvex_testbed.handle_text(b))
        before = [sys.getrefcount(a), sys.getrefcount(b)]
        self.assertEqual(self.merged([a, b, None]), "variant(2, [%s, %s, null])" % names)
        self.assertEqual(self.merged((a, b, None)), "variant(3, [%s, %s, null])" % names)
        self.assertEqual([sys.getrefcount(a), sys.getrefcount(b)], before)
        with korvex_testbed.raises_callback_error(self, TypeError, "can't build Node value from 'int'"):
            k.entities.PolygonModifier.merge_mesh(nodes=[a, 5])
        self.assertEqual([sys.getrefcount(a), sys.getrefcount(b)], before)


class TriangulateTest(LeakFree):
    def setUp(self):
        # Made before the live handles are counted, given back with the test.
        self.points = [V4(0, 0, 0, 1), V4(1, 0, 0, 1), V4(1, 1, 0, 1), V4(0, 1, 0, 1)]
        super().setUp()

    def tearDown(self):
        super().tearDown()
        del self.points

    def triangulated(self, *args, **kwargs):
        CONTROL.tb_call_log_clear()
        result = k.entities.PolygonModifier.triangulate(*args, **kwargs)
        self.assertEqual(type(result).__name__, "_ArrayWrapper_DAF680C1")
        logged = [(m, a) for m, a in calls(MODIFIER) if m.startswith("call_")]
        self.assertEqual(len(logged), 1)
        return logged[0]

    def test_lists_and_sequences_of_points_and_polygons(self):
        mesh = k.entities.Mesh()
        kept = mesh.control_points
        kept.extend(self.points)
        polygons = mesh.polygons
        polygons.extend([[0, 1, 2], (0, 2, 3), None])
        rows = [((self.points, [[0, 1, 2], [0, 2, 3]]), (2, 2), 2),
                ((tuple(self.points), ([0, 1, 2], (0, 2, 3), None)), (3, 3), 3),
                ((kept, [managed_array(INT32, [0, 1, 2]), (0, 2, 3)]), (0, 2), 2),
                ((self.points, polygons), (2, 0), 3),
                ((managed_array(VEC4, self.points), managed_array(INTS, [None])), (0, 0), 1)]
        for args, kinds, read in rows:
            with self.subTest(kinds=kinds):
                method, logged = self.triangulated(*args)
                self.assertEqual(method, "call_003_Triangulate")
                parts = split_variants(logged)
                self.assertEqual(tuple(kind_of(part) for part in parts), kinds)
                # Every point and every polygon of a Python container is
                # read, the inner arrays too.
                if kinds[0] != 0:
                    self.assertEqual(parts[0].count("Vector4#"), 4)
                if kinds[1] != 0:
                    self.assertEqual(parts[1].count("System.Int32[]#") + parts[1].count("null"),
                                     read)
                # Lists and arrays of the element cross without asking.
                self.assertNotIn("btp_IsAssignable", entries(list_helper(VEC4)))
                self.assertNotIn("btp_IsAssignable", entries(list_helper(INTS)))

    def test_points_alone(self):
        method, logged = self.triangulated(self.points)
        self.assertEqual(method, "call_005_Triangulate")
        self.assertEqual(kind_of(logged), 2)

    def test_what_is_refused(self):
        for value, name in ((5, "int"), ({}, "dict"), (k.Node(), "korvex.kubrix.Node")):
            with self.subTest(value=name):
                with self.assertRaises(TypeError) as caught:
                    k.entities.PolygonModifier.triangulate(self.points, value)
                messages = caught.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertIn("can't build IList value from '%s'" % name, messages)
        with self.assertRaises(TypeError) as caught:
            k.entities.PolygonModifier.triangulate(5)
        self.assertEqual(len(caught.exception.args[0]), 6)
        self.assertIn("can't build IList value from 'int'", caught.exception.args[0])

    def test_items_the_managed_side_refuses(self):
        for points, polygons, text in (
                ([V4(), 1], [[0]], "can't build Vector4 value from 'int'"),
                (self.points, [[0, "a"]], "can't build 'Int32' from 'str'"),
                (self.points, [5], "can't build Array value from 'int'")):
            with self.subTest(text=text):
                with korvex_testbed.raises_callback_error(self, TypeError, text):
                    k.entities.PolygonModifier.triangulate(points, polygons)


def split_variants(text):
    """The top-level "variant(...)" parts of a logged argument list."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return [p for p in parts if p.startswith("variant(")]


if __name__ == "__main__":
    unittest.main()
