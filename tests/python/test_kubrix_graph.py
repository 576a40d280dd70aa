"""The 3D scene graph classes of the root namespace: Node, Scene, Transform,
FileFormat, FileFormatType, AssetInfo and ImageRenderOptions, with the call
log as the oracle of their dispatch, and their failures in fresh
interpreters."""

import datetime
import io
import os
import shutil
import tempfile
import threading
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed

from korvex_testbed import LeakFree, calls, handle_text
from korvex_testbed import wrapper_handle as handle_of
from argument_refusals import missing
from kubrix_root_fixture import FORMAT, NODE, NS, SCENE, TRANSFORM, type_error, wrap

ASSET = NS + "WrpCs_AssetInf_22F9CF93"
TICKS_2020 = 637135200000000000  # 2020-01-02 00:00:00 in 100 ns ticks

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def names(binding):
    return [c[0] for c in calls(binding)]


class NodeTest(LeakFree):
    def test_constructors(self):
        ctl.tb_call_log_clear()
        k.Node()
        k.Node("a")
        k.Node(name="a", entity=None)
        k.Node(None)
        self.assertEqual([c[:2] for c in calls(NODE)], [
            ("ctor_000_Node", ""), ("ctor_002_Node", '"a"'), ("ctor_001_Node", '"a", null'),
            ("ctor_002_Node", "null")])
        messages = type_error(lambda: k.Node(entity=None))[0]
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[1], missing("name", 1))
        self.assertEqual(names(NODE), ["ctor_000_Node", "ctor_002_Node", "ctor_001_Node",
                                       "ctor_002_Node"])

    def test_get_child(self):
        node = k.Node()
        children = [k.Node("w"), k.Node("x")]
        for child in children:
            node.add_child_node(child)
        me = handle_text(node)
        for arg, logged, found in ((0, "0", "w"), ("x", '"x"', "x"), (1.5, "1", "x"),
                                   (-7.9, "-7", None), (2, "2", None), ("v", '"v"', None)):
            with self.subTest(arg=arg):
                ctl.tb_call_log_clear()
                child = node.get_child(arg)
                self.assertEqual(None if child is None else child.name, found)
                if found is not None:
                    self.assertIs(type(child), k.Node)
                    self.assertEqual(child, children[["w", "x"].index(found)])
                entry = "call_001_GetChild" if isinstance(arg, str) else "call_000_GetChild"
                self.assertEqual(calls(NODE), [(entry, "%s, %s" % (me, logged))])
        rows = [(float("nan"), ["value is not a number", "can't build String from 'float'"]),
                (2 ** 31, ["value too big to convert to 'Int32'", "can't build String from 'int'"]),
                (True, ["can't build 'Int32' from 'bool'", "can't build String from 'bool'"])]
        ctl.tb_call_log_clear()
        for arg, messages in rows:
            with self.subTest(arg=arg):
                self.assertEqual(type_error(lambda: node.get_child(arg)), (messages,))
        self.assertEqual(calls(NODE), [])
        ctl.tb_call_log_clear()
        node.get_child(index=1)
        node.get_child(node_name="a")
        self.assertEqual(names(NODE), ["call_000_GetChild", "call_001_GetChild"])

    def test_members(self):
        node, other = k.Node(), k.Node()
        node.visible = True
        self.assertIs(node.visible, True)
        for value in (1, 0, None):
            with self.subTest(value=value):
                self.assertEqual(type_error(lambda: setattr(node, "visible", value)),
                                 ("can't build bool from '%s'" % type(value).__name__,))
        with self.assertRaises(TypeError):
            del node.visible
        node.parent_node = other
        self.assertEqual(node.parent_node, other)
        node.parent_node = None
        self.assertIsNone(node.parent_node)
        ctl.tb_call_log_clear()
        node.merge(None)
        node.add_child_node(other)
        self.assertIsNone(node.select_single_object("a/b"))
        self.assertEqual(calls(NODE)[:2], [("call_000_Merge", handle_text(node) + ", null"),
                                           ("call_000_AddChildNode", "%s, %s" % (
                                               handle_text(node), handle_text(other)))])

    def test_transform_read_twice(self):
        node = k.Node()
        handle = ctl.tb_object_new("Korvex.Kubrix.Transform", 0)
        ctl.tb_prop_set_object(handle_of(node), "Transform", handle)
        ctl.tb_handle_free(handle)
        first, second = node.transform, node.transform
        self.assertIs(type(first), k.Transform)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)


def set_item(nodes, index, value):
    nodes[index] = value


def del_item(nodes, index):
    del nodes[index]


class ParentTest(LeakFree):
    # p starts with children a and b (made by create_child_node), q with none,
    # c belongs to nobody. Each row changes the graph through one path; then
    # every node's parent_node must agree with every node's child_nodes.
    ROWS = [
        ("made", lambda p, q, a, b, c: None, "pp-", "ab", ""),
        ("add_child_node", lambda p, q, a, b, c: q.add_child_node(a), "qp-", "b", "a"),
        ("add_child_node again", lambda p, q, a, b, c: p.add_child_node(a), "pp-", "ba", ""),
        ("parent_node", lambda p, q, a, b, c: setattr(a, "parent_node", q), "qp-", "b", "a"),
        ("parent_node of a free node", lambda p, q, a, b, c: setattr(c, "parent_node", p),
         "ppp", "abc", ""),
        ("parent_node None", lambda p, q, a, b, c: setattr(a, "parent_node", None), "-p-", "b",
         ""),
        ("append", lambda p, q, a, b, c: q.child_nodes.append(b), "pq-", "a", "b"),
        ("insert", lambda p, q, a, b, c: q.child_nodes.insert(0, a), "qp-", "b", "a"),
        ("extend", lambda p, q, a, b, c: q.child_nodes.extend([c, a]), "qpq", "b", "ca"),
        ("concatenate", lambda p, q, a, b, c: q.child_nodes.__iadd__([b]), "pq-", "a", "b"),
        ("set item", lambda p, q, a, b, c: set_item(p.child_nodes, 0, c), "-pp", "cb", ""),
        ("set item from another parent", lambda p, q, a, b, c: set_item(q.child_nodes, 0, a)
         if q.child_nodes.append(c) is None else None, "qp-", "b", "a"),
        ("set slice", lambda p, q, a, b, c: set_item(p.child_nodes, slice(0, 1), [c]),
         "-pp", "cb", ""),
        ("reversed slice", lambda p, q, a, b, c: set_item(p.child_nodes, slice(None, None),
                                                          p.child_nodes[::-1]), "pp-", "ba", ""),
        ("delete item", lambda p, q, a, b, c: del_item(p.child_nodes, 0), "-p-", "b", ""),
        ("delete slice", lambda p, q, a, b, c: del_item(p.child_nodes, slice(0, 2)), "---", "",
         ""),
        ("remove", lambda p, q, a, b, c: p.child_nodes.remove(b), "p--", "a", ""),
        ("pop", lambda p, q, a, b, c: p.child_nodes.pop(0), "-p-", "b", ""),
        ("clear", lambda p, q, a, b, c: p.child_nodes.clear(), "---", "", ""),
    ]

    def test_parent_follows_children(self):
        for row, change, parents, p_names, q_names in self.ROWS:
            with self.subTest(row=row):
                p, q, c = k.Node("p"), k.Node("q"), k.Node("c")
                a, b = p.create_child_node("a"), p.create_child_node("b")
                change(p, q, a, b, c)
                got = "".join("-" if n.parent_node is None else n.parent_node.name
                              for n in (a, b, c))
                self.assertEqual(got, parents)
                self.assertEqual("".join(n.name for n in p.child_nodes), p_names)
                self.assertEqual("".join(n.name for n in q.child_nodes), q_names)
                for node in (a, b, c):
                    if node.parent_node is not None:
                        self.assertIs(type(node.parent_node), k.Node)
                        self.assertIn(node, list(node.parent_node.child_nodes))
                del p, q, a, b, c

    def test_hostile_graphs(self):
        # A list outliving its node still takes writes.
        p, q = k.Node("p"), k.Node("q")
        q.add_child_node(p)
        self.assertEqual((p.parent_node, len(p.child_nodes)), (q, 0))
        p.child_nodes.clear()
        self.assertEqual(p.parent_node, q)
        orphan = k.Node("o").child_nodes
        orphan.append(q)
        self.assertEqual(list(orphan), [q])
        del p, q, orphan

    # A graph never holds a cycle: each row puts a node under itself or one of
    # its descendants (r holds a, a holds b), and is refused with the graph as
    # it was. A cycle left would also be a leak that the sanitizer run reports.
    CYCLES = [
        ("add_child_node itself", lambda r, a, b: a.add_child_node(a), "node"),
        ("add_child_node its parent", lambda r, a, b: b.add_child_node(a), "node"),
        ("add_child_node its root", lambda r, a, b: b.add_child_node(r), "node"),
        ("parent_node itself", lambda r, a, b: setattr(a, "parent_node", a), "value"),
        ("parent_node its child", lambda r, a, b: setattr(r, "parent_node", b), "value"),
        ("append itself", lambda r, a, b: a.child_nodes.append(a), "item"),
        ("insert its root", lambda r, a, b: b.child_nodes.insert(0, r), "item"),
        ("extend", lambda r, a, b: b.child_nodes.extend([a]), "item"),
        ("concatenate", lambda r, a, b: b.child_nodes.__iadd__([a]), "item"),
    ]

    def test_cycles_refused(self):
        for row, change, parameter in self.CYCLES:
            with self.subTest(row=row):
                r = k.Node("r")
                a = r.create_child_node("a")
                b = a.create_child_node("b")
                with self.assertRaises(RuntimeError) as refused:
                    change(r, a, b)
                self.assertEqual(str(refused.exception),
                                 "Proxy error(System.ArgumentException): A node cannot be added "
                                 "under itself or one of its descendants. (Parameter '%s')"
                                 % parameter)
                self.assertEqual([[n.name for n in node.child_nodes] for node in (r, a, b)],
                                 [["a"], ["b"], []])
                self.assertEqual([n.parent_node for n in (r, a, b)], [None, r, a])
                del r, a, b, refused

    def test_global_transform_of_a_child(self):
        root = k.Scene().root_node
        arm = root.create_child_node("arm")
        hand = arm.create_child_node("hand")
        arm.transform.translation = k.utilities.Vector3(1, 2, 3)
        hand.transform.translation = k.utilities.Vector3(10, 0, 0)
        self.assertEqual(hand.parent_node, arm)
        moved = hand.global_transform.translation
        self.assertEqual((moved.x, moved.y, moved.z), (11, 2, 3))
        hand.parent_node = None
        moved = hand.global_transform.translation
        self.assertEqual((moved.x, moved.y, moved.z), (10, 0, 0))
        del root, arm, hand, moved

    def test_parents_read_from_a_file(self):
        scene = k.Scene()
        arm = scene.root_node.create_child_node("arm")
        arm.create_child_node("hand")
        stream = io.BytesIO()
        scene.save(stream, k.FileFormat.WAVEFRONT_OBJ)
        stream.seek(0)
        again = k.Scene()
        again.open(stream)
        arm = again.root_node.get_child("arm")
        hand = arm.get_child("hand")
        self.assertEqual(arm.parent_node, again.root_node)
        self.assertEqual(hand.parent_node, arm)
        k.Node("other").add_child_node(hand)
        self.assertEqual(len(arm.child_nodes), 0)
        del scene, arm, stream, again, hand

    def test_a_deep_chain(self):
        # A chain of 5,000 nodes is made, saved, freed, opened, walked, bound
        # and freed again on a thread of a small stack: nothing recurses per
        # level of the graph.
        depth = 5000
        outcome = []

        def work():
            try:
                scene = k.Scene()
                at = scene.root_node
                for i in range(depth):
                    at = at.create_child_node("n%d" % i)
                    at.transform.translation = k.utilities.Vector3(1, 0, 0)
                at.entity = k.entities.Box(2, 2, 2)
                stream = io.BytesIO()
                scene.save(stream, k.FileFormat.WAVEFRONT_OBJ)
                del scene, at
                again = k.Scene()
                again.open(io.BytesIO(stream.getvalue()))
                node, levels = again.root_node, 0
                while len(node.child_nodes):
                    node, levels = node.child_nodes[0], levels + 1
                box = again.root_node.get_bounding_box()
                outcome.extend([levels, node.parent_node.name, box.minimum.x, box.maximum.x])
                try:
                    node.add_child_node(again.root_node)
                except RuntimeError as refused:
                    outcome.append(str(refused))
                del again, node, box
            except BaseException as error:  # reported by the test's thread
                outcome.append(error)

        old = threading.stack_size(512 * 1024)
        try:
            thread = threading.Thread(target=work)
            thread.start()
            thread.join()
        finally:
            threading.stack_size(old)
        self.assertEqual(outcome, [depth, "n%d" % (depth - 2), depth - 1.0, depth + 1.0,
                                   "Proxy error(System.ArgumentException): A node cannot be "
                                   "added under itself or one of its descendants. "
                                   "(Parameter 'node')"])


def mesh_of(*points):
    mesh = k.entities.Mesh()
    mesh.control_points.extend(k.utilities.Vector4(x, y, z, 1) for x, y, z in points)
    return mesh


def placed(entity, at, *children):
    node = k.Node("n", entity)
    node.transform.translation = k.utilities.Vector3(*at)
    for child in children:
        node.add_child_node(child)
    return node


class BoundsTest(LeakFree):
    e = k.entities
    # What get_bounding_box answers: the corners, or None for the null box.
    ROWS = [
        ("box", lambda e: e.Box(2, 4, 6), ((-1, -3, -2), (1, 3, 2))),
        ("sphere", lambda e: e.Sphere(2), ((-2, -2, -2), (2, 2, 2))),
        ("mesh", lambda e: mesh_of((1, 2, 3), (-1, 0, 5), (0, 7, 4)), ((-1, 0, 3), (1, 7, 5))),
        ("empty mesh", lambda e: e.Mesh(), None),
        ("camera", lambda e: e.Camera(), None),
        ("node of a moved mesh", lambda e: placed(mesh_of((1, 2, 3)), (10, 0, 0)),
         ((11, 2, 3), (11, 2, 3))),
        ("node with a child", lambda e: placed(e.Box(2, 2, 2), (10, 0, 0),
                                               placed(mesh_of((0, 0, 0)), (0, 5, 0))),
         ((9, -1, -1), (11, 5, 1))),
        ("empty node", lambda e: k.Node(), None),
    ]

    def test_boxes(self):
        u = k.utilities
        for row, make, corners in self.ROWS:
            with self.subTest(row=row):
                box = make(self.e).get_bounding_box()
                self.assertIs(type(box), u.BoundingBox)
                if corners is None:
                    self.assertEqual(box.extent, u.BoundingBoxExtent.NULL)
                    continue
                self.assertEqual(box.extent, u.BoundingBoxExtent.FINITE)
                got = [(v.x, v.y, v.z) for v in (box.minimum, box.maximum)]
                for corner, want in zip(got, corners):
                    for value, expected in zip(corner, want):
                        self.assertAlmostEqual(value, expected)
                del box


class EntityRendererKeyTest(LeakFree):
    # Each class's own entry: entities, curves, point clouds and profiles.
    ROWS = [
        (lambda: k.entities.Box(), NS + "WrpCs_Entity_4F4F4155"),
        (lambda: k.entities.Circle(), NS + "WrpNs_Entities.WrpCs_Curve_58C20B31"),
        (lambda: k.entities.PointCloud(), NS + "WrpNs_Entities.WrpCs_PointClo_A2849ED4"),
        (lambda: k.profiles.CircleShape(), NS + "WrpNs_Profiles.WrpCs_Profile_D9FC537B"),
    ]

    def test_each_class_asks_its_own_entry(self):
        for make, binding in self.ROWS:
            obj = make()
            with self.subTest(type(obj).__name__):
                ctl.tb_call_log_clear()
                key = obj.get_entity_renderer_key()
                self.assertIs(type(key), k.render.EntityRendererKey)
                self.assertEqual([m for m, _ in calls(binding)], ["call_000_GetEntityRendererKey"])
                ctl.tb_script_result(binding, "GetEntityRendererKey", "null")
                try:
                    self.assertIsNone(obj.get_entity_renderer_key())
                finally:
                    ctl.tb_script_result(binding, "GetEntityRendererKey", None)
                with self.assertRaises(TypeError):
                    obj.get_entity_renderer_key(1)


class TransformTest(LeakFree):
    SETTERS = [("set_geometric_translation", "SetGeometricTranslation", ("x", "y", "z")),
               ("set_geometric_scaling", "SetGeometricScaling", ("sx", "sy", "sz")),
               ("set_geometric_rotation", "SetGeometricRotation", ("rx", "ry", "rz")),
               ("set_translation", "SetTranslation", ("tx", "ty", "tz")),
               ("set_scale", "SetScale", ("sx", "sy", "sz")),
               ("set_euler_angles", "SetEulerAngles", ("rx", "ry", "rz")),
               ("set_rotation", "SetRotation", ("rw", "rx", "ry", "rz")),
               ("set_pre_rotation", "SetPreRotation", ("rx", "ry", "rz")),
               ("set_post_rotation", "SetPostRotation", ("rx", "ry", "rz"))]

    def test_setters(self):
        transform = wrap("Transform")
        me = handle_text(transform)
        for name, managed, keywords in self.SETTERS:
            with self.subTest(name=name):
                method = getattr(transform, name)
                ctl.tb_call_log_clear()
                values = dict((kw, i + 1) for i, kw in enumerate(keywords))
                result = method(**values)
                self.assertIs(type(result), k.Transform)
                self.assertIsNot(result, transform)
                self.assertEqual(calls(TRANSFORM), [("call_000_" + managed, me + ", " + ", ".join(
                    "%d" % (i + 1) for i in range(len(keywords))))])
                ctl.tb_call_log_clear()
                self.assertEqual(type_error(lambda: method(True, *range(len(keywords) - 1))),
                                 ("can't build 'Double' from 'bool'",))
                with self.assertRaises(TypeError):
                    method(*range(len(keywords) - 1))
                self.assertEqual(calls(TRANSFORM), [])
        with self.assertRaises(TypeError):
            transform.set_geometric_translation(tx=1.0, ty=2.0, tz=3.0)
        chained = transform.set_translation(1, 0, 0).set_scale(2, 2, 2)
        self.assertIs(type(chained), k.Transform)

    def test_no_constructor(self):
        for cls in (k.Transform, k.GlobalTransform):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(type_error(cls), ("type has no available constructor",))


class TextTest(LeakFree):
    def test_to_string_of_nodes_and_formats(self):
        # (an object, what str() gives: the managed ToString)
        cases = [(lambda: k.Node("box node"), "Node(box node)"),
                 (lambda: k.Node("\u00e9\u4e2d\U0001f600"), "Node(\u00e9\u4e2d\U0001f600)"),
                 (k.Node, "Node()"),
                 (lambda: k.Scene().root_node, "Node()"),
                 (lambda: k.FileFormat.WAVEFRONT_OBJ, "FileFormat(WavefrontOBJ)"),
                 (lambda: k.FileFormat.FBX7400ASCII, "FileFormat(FBX7400ASCII)"),
                 (lambda: k.FileFormat.PLY, "PlyFormat(PLY)"),
                 (lambda: k.FileFormat.RVM_BINARY, "RvmFormat(RvmBinary)")]
        for make, text in cases:
            with self.subTest(text=text):
                self.assertEqual(str(make()), text)
        node = k.Node("a")
        node.name = "renamed"
        self.assertEqual(str(node), "Node(renamed)")
        ctl.tb_script_to_string("Korvex.Kubrix.Node", "scripted")
        try:
            self.assertEqual(str(node), "scripted")
        finally:
            ctl.tb_script_to_string("Korvex.Kubrix.Node", None)


class FileFormatTest(LeakFree):
    def test_static_fields(self):
        first, second = k.FileFormat.FBX7400ASCII, k.FileFormat.FBX7400ASCII
        self.assertIs(type(first), k.FileFormat)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        self.assertNotEqual(first, k.FileFormat.FBX6100ASCII)
        self.assertEqual(first.FBX7400ASCII, first)
        self.assertIs(type(k.FileFormatType.COLLADA), k.FileFormatType)
        self.assertIsInstance(vars(k.FileFormat)["GLTF"], k._FieldDescrType)
        # The codecs' fields are typed by the formats namespace.
        for name, cls in (("PDF", k.formats.PdfFormat), ("PLY", k.formats.PlyFormat),
                          ("DRACO", k.formats.DracoFormat), ("RVM_TEXT", k.formats.RvmFormat),
                          ("RVM_BINARY", k.formats.RvmFormat)):
            with self.subTest(name=name):
                self.assertIs(type(getattr(k.FileFormat, name)), cls)
        with self.assertRaises(TypeError):
            k.FileFormat.GLTF = None

    def test_extension_and_type(self):
        # (the format's field, its extension, its type's field), formats of
        # a subclass among them.
        rows = [("FBX7400ASCII", "fbx", "FBX"), ("WAVEFRONT_OBJ", "obj", "WAVEFRONT_OBJ"),
                ("GLTF2_BINARY", "glb", "GLTF"), ("PDF", "pdf", "PDF"),
                ("RVM_BINARY", "rvm", "RVM"), ("SIEMENS_JT9", "jt", "SIEMENS_JT"),
                ("MAYA_BINARY", "mb", "MAYA")]
        for field, extension, type_field in rows:
            with self.subTest(field=field):
                fmt = getattr(k.FileFormat, field)
                self.assertEqual(fmt.extension, extension)
                self.assertEqual(list(fmt.extensions), [extension])
                kind = fmt.file_format_type
                self.assertIs(type(kind), k.FileFormatType)
                self.assertTrue(kind == getattr(k.FileFormatType, type_field))
                self.assertFalse(kind != getattr(k.FileFormatType, type_field))
                self.assertTrue(kind != k.FileFormatType.STL)
        # Found by its extension, a format comes back as exactly FileFormat,
        # even one whose field has a subclass: a PdfFormat and a FileFormat
        # are never equal, though they stand for one managed object.
        by_extension = [(".obj", "WAVEFRONT_OBJ"), ("GLB", "GLTF_BINARY"), ("pdf", "PDF")]
        for name, field in by_extension:
            with self.subTest(name=name):
                found = k.FileFormat.get_format_by_extension(name)
                self.assertIs(type(found), k.FileFormat)
                expected = getattr(k.FileFormat, field)
                self.assertTrue(ctl.tb_handle_same_object(handle_of(found), handle_of(expected)))
                self.assertEqual(found == expected, field != "PDF")
        self.assertIsNone(k.FileFormat.get_format_by_extension("nope"))
        self.assertIsNone(k.FileFormat.get_format_by_extension(None))
        self.assertEqual(k.FileFormatType.X.extension, "x")
        self.assertEqual(k.FileFormatType.COLLADA.extension, "dae")
        del fmt, kind, found, expected

    def test_detect(self):
        ctl.tb_call_log_clear()
        # The library reads the file (not there) or the stream (none given).
        with self.assertRaisesRegex(RuntimeError, r"FileNotFoundException\): Could not find file"):
            k.FileFormat.detect("a.fbx")
        k.FileFormat.detect(io.BytesIO(b"x"), "a.fbx")
        with self.assertRaisesRegex(RuntimeError, r"ArgumentNullException"):
            k.FileFormat.detect(stream=None, file_name=None)
        k.FileFormat.get_format_by_extension(".obj")
        self.assertEqual(calls(FORMAT), [
            ("call_001_Detect", '"a.fbx"'), ("call_000_Detect", 'variant(2), "a.fbx"'),
            ("call_000_Detect", "variant(0, null), null"),
            ("call_000_GetFormatByExtension", '".obj"')])
        messages = type_error(lambda: k.FileFormat.detect(1, 2))[0]
        self.assertEqual((len(messages), messages[0]), (2, "can't build Stream from 'int'"))
        self.assertEqual(type_error(lambda: k.FileFormat.detect(1)),
                         (["can't build Stream from 'int'", "can't build String from 'int'"],))

    def test_detect_tells_a_scene_file_and_nothing_else(self):
        # The stand-ins write every format as their scene file, which names
        # the format (test_kubrix_formats_codecs). Of a file written before
        # it did, the name's extension tells which, else the save options it
        # was saved with.
        def scene_saved(how):
            stream = io.BytesIO()
            k.Scene().save(stream, how)
            lines = stream.getvalue().split(b"\n")
            self.assertTrue(lines[1].startswith(b"format "))
            return b"\n".join(lines[:1] + lines[2:])
        plain = scene_saved(k.FileFormat.WAVEFRONT_OBJ)
        with_options = scene_saved(k.formats.PlySaveOptions())
        unknown = plain.replace(b"\n", b"\nformat Nope\n", 1)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)

        def written(name, data):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            return path
        # (the bytes, the file name, the static field detected or None)
        rows = [(plain, "scene.obj", "WAVEFRONT_OBJ"), (plain, "C:\\a.b\\scene.PDF", "PDF"),
                (with_options, None, "PLY"), (with_options, "scene.stl", "STL_BINARY"),
                (plain, None, None), (plain, "scene.nope", None), (plain, "a.b/scene", None),
                (b"", "scene.obj", None), (b"x", "a.fbx", None), (plain[:10], "scene.obj", None),
                (b"\x89PNG\r\n\x1a\n" + bytes(40), "scene.obj", None), (unknown, "scene.obj", None)]
        for data, name, field in rows:
            detections = [("stream", lambda: k.FileFormat.detect(io.BytesIO(data), name))]
            if name and "/" not in name and "\\" not in name:
                detections.append(("file", lambda: k.FileFormat.detect(written(name, data))))
            for how, detect in detections:
                with self.subTest(how, data=data[:12], name=name):
                    found = detect()
                    if field is None:
                        self.assertIsNone(found)
                    else:
                        expected = getattr(k.FileFormat, field)
                        self.assertIs(type(found), k.FileFormat)
                        self.assertTrue(ctl.tb_handle_same_object(handle_of(found),
                                                                  handle_of(expected)))
        del found, expected

    def test_detect_without_fluvo(self):
        # The stream converter's failure to import korvex.fluvo is the first
        # overload's message; the second overload still runs.
        code = ("import json, korvex.kubrix as k\n"
                "try:\n    k.FileFormat.detect(object(), 'a')\n"
                "except TypeError as e:\n    print(json.dumps(e.args[0]))")
        messages = korvex_testbed.run_fresh_json(code, env={"KORVEX_TESTBED_HIDE": "fluvo"})
        self.assertEqual(len(messages), 2)
        self.assertIn("fluvo", messages[0])

    def test_properties(self):
        fmt = k.FileFormat.WAVEFRONT_OBJ
        ctl.tb_prop_set_int(handle_of(fmt), "ContentType", 1)
        self.assertIs(type(fmt.content_type), int)
        self.assertEqual(fmt.content_type, k.FileContentType.ASCII)
        self.assertIs(fmt.can_import, True)
        with self.assertRaises(AttributeError):
            fmt.extension = "x"

    def test_a_result_of_an_unbound_class_is_given_back(self):
        # (the receiver, the result's class, the Python attribute, the managed
        # property the stand-in keeps it under, the result's entry point removed)
        rows = [("k.FileFormat.GLTF", "FileFormatType", "file_format_type", "FileFormatType",
                 "WrpCs_FileForm_593941AF::get_Extension"),
                ("k.Node()", "Transform", "transform", "Transform",
                 "WrpCs_Transfor_487DAA2C::get_TransformMatrix")]
        code = ("import ctypes, gc, json, korvex.kubrix as k, korvex_testbed as tb\n"
                "c = tb.control(); owner = %s\n"
                "h = c.tb_object_new('Korvex.Kubrix.%s', 0)\n"
                "addr = ctypes.c_void_p.from_address(id(owner) + object.__basicsize__).value\n"
                "c.tb_prop_set_object(addr, '%s', h); c.tb_handle_free(h)\n"
                "gc.collect(); before = c.tb_live_handles(); out = []\n"
                "for _ in range(2):\n"
                "    try:\n        owner.%s\n    except TypeError as e:\n"
                "        out.append(str(e))\n"
                "gc.collect(); out.append(c.tb_live_handles() - before)\n"
                "print(json.dumps(out))")
        for owner, managed, attribute, prop, removed in rows:
            with self.subTest(attribute=attribute):
                env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Kubrix!WrpNs_Korvex."
                                                "WrpNs_Kubrix." + removed}
                first, second, handles = korvex_testbed.run_fresh_json(
                    code % (owner, managed, prop, attribute), env=env)
                self.assertIn("Method '%s' not found" % removed.split("::")[1], first)
                self.assertEqual((second, handles), (first, 0))


class SceneTest(LeakFree):
    def test_constructors_and_static(self):
        ctl.tb_call_log_clear()
        k.Scene()
        k.Scene(None)
        with self.assertRaises(RuntimeError) as from_name:  # the file is read
            k.Scene("/no/such/a.fbx")
        k.Scene(parent_scene=None, name="s")
        with self.assertRaises(RuntimeError) as from_file:
            k.Scene.from_file("/no/such/a.fbx")
        missing = ("Proxy error(System.IO.FileNotFoundException): "
                   "Could not find file '/no/such/a.fbx'.")
        self.assertEqual([str(c.exception) for c in (from_name, from_file)], [missing] * 2)
        del from_name, from_file
        self.assertEqual(names(SCENE), ["ctor_000_Scene", "ctor_001_Scene", "ctor_003_Scene",
                                        "ctor_002_Scene", "call_000_FromFile"])
        self.assertEqual(type_error(lambda: k.Scene.from_file(1)),
                         ("can't build String from 'int'",))
        scene = k.Scene()
        scene.clear()
        # A scene always has its root node, the same one on every read.
        root = scene.root_node
        self.assertIs(type(root), k.Node)
        self.assertEqual(root, scene.root_node)
        self.assertEqual(root.transform, root.transform)
        ctl.tb_script_result(SCENE, "get_RootNode", "null")
        self.assertIsNone(scene.root_node)


class ValuesTest(LeakFree):
    def test_background_color(self):
        options = k.ImageRenderOptions()
        colour = t.Color.from_argb(10, 20, 30, 40)
        options.background_color = colour
        first, second = options.background_color, options.background_color
        self.assertIs(type(first), t.Color)
        self.assertIsNot(first, second)
        self.assertEqual((first.a, first.r, first.g, first.b), (10, 20, 30, 40))
        self.assertEqual(type_error(lambda: setattr(options, "background_color", None)),
                         ("argument should be Color, not 'NoneType'",))
        self.assertEqual(type_error(lambda: setattr(options, "enable_shadows", 1)),
                         ("can't build bool from 'int'",))
        self.assertEqual(type_error(lambda: k.ImageRenderOptions(1))[0].count("argument"), 1)

    def test_asset_info(self):
        info = k.AssetInfo("a")
        info.title = "\U0001F600"
        self.assertEqual(info.title, "\U0001F600")
        info.unit_scale_factor = 2
        self.assertEqual((info.unit_scale_factor, type(info.unit_scale_factor)), (2.0, float))
        self.assertEqual(type_error(lambda: setattr(info, "unit_scale_factor", True)),
                         ("can't build 'Double' from 'bool'",))
        self.assertEqual(len(type_error(lambda: k.AssetInfo("a", "b"))[0]), 2)

    def test_optional_enumeration_values(self):
        info = k.AssetInfo()
        self.assertIsNone(info.up_vector)
        me = handle_text(info)
        info.coordinated_system = k.CoordinatedSystem.LEFT_HANDED
        self.assertIs(type(info.coordinated_system), int)
        info.up_vector = 2.9
        self.assertEqual(info.up_vector, 2)
        info.up_vector = None
        self.assertIsNone(info.up_vector)
        self.assertEqual([c for c in calls(ASSET) if c[0].startswith("set_")], [
            ("set_CoordinatedSystem", me + ", 1, 1"), ("set_UpVector", me + ", 1, 2"),
            ("set_UpVector", me + ", 0, 0")])
        ctl.tb_call_log_clear()
        for value, error in ((True, TypeError), (2 ** 31, OverflowError), ("x", TypeError)):
            with self.subTest(value=value):
                with self.assertRaises(error):
                    info.up_vector = value
        with self.assertRaises(TypeError):
            del info.up_vector
        self.assertEqual(calls(ASSET), [])

    def test_optional_dates(self):
        info = k.AssetInfo()
        self.assertIsNone(info.creation_time)
        utc = datetime.timezone.utc
        plus_two = datetime.timezone(datetime.timedelta(hours=2))
        rows = [  # (value set, the word sent, the value read back)
            (datetime.datetime(2020, 1, 2, 3, 4, 5), TICKS_2020 + 110450000000,
             datetime.datetime(2020, 1, 2, 3, 4, 5)),
            (datetime.datetime(2020, 1, 2, 5, tzinfo=plus_two), (TICKS_2020 + 3 * 36000000000) | 1 << 62,
             datetime.datetime(2020, 1, 2, 3, tzinfo=utc)),
            (datetime.date(2020, 1, 2), TICKS_2020, datetime.datetime(2020, 1, 2)),
            (datetime.time(1, 2, 3), 37230000000, datetime.datetime(1, 1, 1, 1, 2, 3)),
        ]
        for value, word, back in rows:
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                info.modification_time = value
                got = info.modification_time
                self.assertEqual((got, got.tzinfo), (back, back.tzinfo))
                self.assertEqual(calls(ASSET)[0][1].split(", ")[1:], ["1", str(word)])
        info.modification_time = None
        self.assertIsNone(info.modification_time)
        self.assertEqual(type_error(lambda: setattr(info, "creation_time", "2020")),
                         ("can't build DateTime from 'str'",))
        with self.assertRaises(OverflowError):
            info.creation_time = datetime.datetime(1, 1, 1, tzinfo=plus_two)

    def test_a_local_date_reads_its_offset(self):
        info = k.AssetInfo()
        ctl.tb_prop_set_int(handle_of(info), "CreationTime", TICKS_2020 | 2 << 62)
        ctl.tb_script_result(ASSET, "get_CreationTime#offset", str(-5 * 36000000000))
        got = info.creation_time
        self.assertEqual(got.utcoffset(), datetime.timedelta(hours=-5))
        self.assertEqual(got.replace(tzinfo=None), datetime.datetime(2020, 1, 2))


if __name__ == "__main__":
    unittest.main()
