"""The 3D entities' geometry: Geometry, Mesh, PointCloud, PolygonBuilder,
PolygonModifier and TriMesh. Overload dispatch with the call log as the
oracle, results wrapped in their declared types, bytes and stream
arguments, the triangle mesh's readers, by-reference index arrays and
Python objects made by the managed side, iteration of meshes and triangle
meshes; every test leaves the managed handles as it found them."""

import decimal
import io
import os
import sys
import unittest
import weakref

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text, wrapper_handle
from kubrix_generic_fixture import GENERIC, managed_array
from kubrix_root_fixture import NS, error_of

e = k.entities
u = k.utilities

EN = NS + "WrpNs_Entities.WrpCs_"
B = dict((name, EN + suffix) for name, suffix in (
    ("Geometry", "Geometry_55FA2394"), ("Mesh", "Mesh_8CFAC268"),
    ("PointCloud", "PointClo_A2849ED4"), ("PolygonBuilder", "PolygonB_3A69BE29"),
    ("PolygonModifier", "PolygonM_04CAA077"), ("TriMesh", "TriMesh_F39C68D4")))
BYREF = "argument should be empty list or list contains default value, not '%s'"
ctl = korvex_testbed.control()


def log(name, prefix=("ctor_", "call_")):
    """The constructor and method calls of one class's binding class."""
    return [c for c in calls(B[name]) if c[0].startswith(prefix)]


def all_calls():
    """(method, arguments) of every line of the call log."""
    return [tuple(ctl.tb_call_log_entry(i).split("\t")[2:4])
            for i in range(ctl.tb_call_log_count())]


def messages(call):
    """The per-form messages of an overload set that nothing fits."""
    args = error_of(TypeError, call)
    assert len(args) == 1 and isinstance(args[0], list), args
    return args[0]


def int_array(values):
    return managed_array("A4A29720", values)



def mesh_with_points(count=8):
    """A mesh of `count` control points, which its polygons' indices name."""
    mesh = e.Mesh()
    mesh.control_points.extend(k.utilities.Vector4(i, 0, 0, 1) for i in range(count))
    return mesh

class MeshDispatch(LeakFree):
    def test_constructors(self):
        bmp, m = t.Bitmap(2, 2), u.Matrix4()
        hb, hm = handle_text(bmp), handle_text(m)
        rows = [
            ((), {}, "ctor_000_Mesh", ""),
            ((None,), {}, "ctor_001_Mesh", "null"),
            ((bmp,), {}, "ctor_001_Mesh", hb),
            ((bmp, m), {}, "ctor_002_Mesh", "%s, variant(1, %s)" % (hb, hm)),
            ((bmp, True, m), {}, "ctor_003_Mesh", "%s, true, variant(1, %s)" % (hb, hm)),
            ((), {"height_map": None, "transform": m}, "ctor_002_Mesh",
             "null, variant(1, %s)" % hm),
            (("m",), {}, "ctor_004_Mesh", '"m"'),
            ((), {"name": "m"}, "ctor_004_Mesh", '"m"'),
        ]
        # Subtests are labelled by row: their parameters live until the
        # test has ended, and wrappers among them would count as leaked.
        for row, (args, kwargs, entry, logged) in enumerate(rows):
            with self.subTest(row=row):
                ctl.tb_call_log_clear()
                self.assertIs(type(e.Mesh(*args, **kwargs)), e.Mesh)
                self.assertEqual(log("Mesh"), [(entry, logged)])
        del bmp, m

    def test_constructors_refused(self):
        bmp, m = t.Bitmap(2, 2), u.Matrix4()
        for row, args in enumerate(((bmp, 1, m), (1.5,), (bmp, m, m, m))):
            with self.subTest(row=row):
                ctl.tb_call_log_clear()
                self.assertEqual(len(messages(lambda: e.Mesh(*args))), 5)
                self.assertEqual(log("Mesh"), [])
        self.assertIn("can't build bool from 'int'", messages(lambda: e.Mesh(bmp, 1, m))[3])
        del bmp, m

    def test_a_failed_drawing_query_ends_the_dispatch(self):
        # The drawing module's converters (reached through its capsules) ask
        # whether a Pen is a Bitmap or an ImageFormat; when that managed query
        # raises, the call ends with that error, asked once, and no later
        # form is tried.
        pen, camera, scene = t.Pens.red, e.Camera("c"), k.Scene()
        rows = [("Bitmap", lambda: e.Mesh(pen)),
                ("ImageFormat", lambda: scene.render(camera, "x.png", t.Size(2, 2), pen))]
        for name, call in rows:
            with self.subTest(name=name):
                refusal = "can't build %s value from 'korvex.tessaline.Pen'" % name
                self.assertIn(refusal, messages(call))
                ctl.tb_call_log_clear()
                ctl.tb_fault_arm(1, 1)
                try:
                    with self.assertRaises(TypeError) as caught:
                        call()
                finally:
                    ctl.tb_fault_arm(0, 0)
                self.assertEqual(caught.exception.args, (refusal,))
                self.assertIs(type(caught.exception.__cause__), RuntimeError)
                self.assertIn("InjectedFault", str(caught.exception.__cause__))
                asked = [c[0] for c in all_calls()]
                self.assertEqual(asked, ["btp_IsAssignable"])
        del pen, camera, scene, caught, rows, call

    def test_create_polygon(self):
        mesh = mesh_with_points()
        h = handle_text(mesh)
        wrapped = int_array([4, 5])
        rows = [
            (([0, 1, 2],), {}, "call_001_CreatePolygon", "variant(2, [0, 1, 2])"),
            (((0, 1, 2),), {}, "call_001_CreatePolygon", "variant(3, [0, 1, 2])"),
            ((range(2),), {}, "call_001_CreatePolygon", "variant(3, [0, 1])"),
            ((None,), {}, "call_001_CreatePolygon", "variant(0, null)"),
            ((wrapped,), {}, "call_001_CreatePolygon", "variant(0, %s)" % handle_text(wrapped)),
            ((0, 1, 2), {}, "call_003_CreatePolygon", "0, 1, 2"),
            ((0, 1, 2, 3), {}, "call_002_CreatePolygon", "0, 1, 2, 3"),
            ((), {"indices": [0, 1, 2, 3], "offset": 1, "length": 3}, "call_000_CreatePolygon",
             "variant(2, [0, 1, 2, 3]), 1, 3"),
            ((7.9, 1, 2), {}, "call_003_CreatePolygon", "7, 1, 2"),
        ]
        for row, (args, kwargs, entry, logged) in enumerate(rows):
            with self.subTest(row=row):
                ctl.tb_call_log_clear()
                self.assertIsNone(mesh.create_polygon(*args, **kwargs))
                self.assertEqual(log("Mesh"), [(entry, "%s, %s" % (h, logged))])
        # The managed mesh kept what each form passed.
        self.assertEqual([list(p) for p in mesh], [
            [0, 1, 2], [0, 1, 2], [0, 1], [], [4, 5], [0, 1, 2], [0, 1, 2, 3], [1, 2, 3],
            [7, 1, 2]])
        # A str is a sized sequence (kind 3): the managed side reads its
        # characters, which the integer reader refuses.
        ctl.tb_call_log_clear()
        self.assertEqual(korvex_testbed.carried_by(lambda: mesh.create_polygon("abc")),
                         ("TypeError", "can't build 'Int32' from 'str'"))
        self.assertEqual(log("Mesh"),
                         [("call_001_CreatePolygon", "%s, variant(3, <read failed>)" % h)])
        for row, args in enumerate((({1, 2},), ((x for x in [1]),), (1,), (1, 2))):
            with self.subTest(row=row):
                ctl.tb_call_log_clear()
                self.assertEqual(len(messages(lambda: mesh.create_polygon(*args))), 4)
                self.assertEqual(log("Mesh"), [])
        self.assertEqual(messages(lambda: mesh.create_polygon({1}))[1],
                         "can't build Array value from 'set'")
        del mesh, wrapped

    def test_a_number_read_from_a_list_is_not_kept_after_its_conversion(self):
        # Each element puts -1 in its own place while it is converted, so the
        # list drops it: a number is a copy, and the element is gone before
        # the next one is read; the mesh keeps what the elements were.
        mesh = mesh_with_points()
        seen = []

        class Replacing(decimal.Decimal):
            def as_tuple(self):
                seen.append([ref() is None for ref in refs])
                indices[[i for i, item in enumerate(indices) if item is self][0]] = -1
                return decimal.Decimal.as_tuple(self)

        indices = [Replacing(i) for i in range(3)]
        refs = [weakref.ref(item) for item in indices]
        self.assertIsNone(mesh.create_polygon(indices))
        self.assertEqual(seen, [[False, False, False], [True, False, False], [True, True, False]])
        self.assertEqual([list(p) for p in mesh], [[0, 1, 2]])
        self.assertEqual(indices, [-1, -1, -1])
        self.assertEqual([ref() is None for ref in refs], [True, True, True])
        del mesh

    def test_single_forms_raise_the_parsers_error(self):
        mesh = e.Mesh()
        for row, call in enumerate((e.Geometry, e.TriMesh, e.PolygonBuilder,
                                    lambda: mesh.get_polygon_size(), lambda: mesh.to_mesh(1),
                                    lambda: e.PolygonModifier.generate_normal())):
            with self.subTest(row=row):
                args = error_of(TypeError, call)
                self.assertEqual(len(args), 1)
                self.assertIsInstance(args[0], str)
        self.assertEqual(error_of(TypeError, lambda: e.PolygonBuilder(5)),
                         ("can't build Mesh value from 'int'",))
        geometry = e.Geometry(None)
        self.assertEqual(log("Geometry"), [("ctor_000_Geometry", "null")])
        del mesh, geometry

    def test_mesh_methods(self):
        mesh = mesh_with_points()
        h = handle_text(mesh)
        mesh.create_polygon(0, 1, 2, 3)
        mesh.create_polygon([4, 5, 6])
        ctl.tb_call_log_clear()
        self.assertEqual([mesh.get_polygon_size(0), mesh.get_polygon_size(index=1)], [4, 3])
        self.assertEqual(mesh.polygon_count, 2)
        copy = mesh.to_mesh()
        self.assertIs(type(copy), e.Mesh)
        self.assertIsNot(copy, mesh)
        self.assertEqual(log("Mesh"), [("call_000_GetPolygonSize", "%s, 0" % h),
                                       ("call_000_GetPolygonSize", "%s, 1" % h),
                                       ("call_000_ToMesh", h)])
        for call in (lambda: mesh.get_polygon_size(2),
                     lambda: mesh.create_polygon([0, 1], 1, 2)):
            with self.assertRaises(RuntimeError):
                call()
        self.assertEqual(mesh.polygon_count, 2)
        del mesh, copy


class ElementResults(LeakFree):
    def test_declared_types(self):
        mesh = e.Mesh()
        h = handle_text(mesh)
        normal = "Korvex.Kubrix.Entities.VertexElementNormal"
        for method in ("CreateElement", "GetElement", "CreateElementUV", "GetVertexElementOfUV"):
            ctl.tb_script_result(B["Geometry"], method, normal)
        rows = [
            (lambda: mesh.create_element(e.VertexElementType.NORMAL), e.VertexElement,
             ("call_000_CreateElement", "%s, %d" % (h, e.VertexElementType.NORMAL))),
            (lambda: mesh.create_element(1, 2, 3), e.VertexElement,
             ("call_001_CreateElement", "%s, 1, 2, 3" % h)),
            (lambda: mesh.create_element(-7), e.VertexElement,
             ("call_000_CreateElement", "%s, -7" % h)),
            (lambda: mesh.get_element(type=5), e.VertexElement,
             ("call_000_GetElement", "%s, 5" % h)),
            (lambda: mesh.create_element_uv(0), e.VertexElementUV,
             ("call_000_CreateElementUV", "%s, 0" % h)),
            (lambda: mesh.create_element_uv(0, 1, 2), e.VertexElementUV,
             ("call_001_CreateElementUV", "%s, 0, 1, 2" % h)),
            (lambda: mesh.get_vertex_element_of_uv(3), e.VertexElementUV,
             ("call_000_GetVertexElementOfUV", "%s, 3" % h)),
        ]
        for call, declared, logged in rows:
            with self.subTest(logged=logged):
                ctl.tb_call_log_clear()
                self.assertIs(type(call()), declared)
                self.assertEqual(log("Geometry"), [logged])
        self.assertEqual(len(messages(lambda: mesh.create_element("x"))), 2)
        ctl.tb_script_result(B["Geometry"], "GetElement", "null")
        self.assertIsNone(mesh.get_element(1))
        del mesh

    def test_add_element_and_flags(self):
        mesh = e.Mesh()
        h = handle_text(mesh)
        element = mesh.create_element(1)
        ctl.tb_call_log_clear()
        self.assertIsNone(mesh.add_element(element))
        self.assertIsNone(mesh.add_element(element=None))
        logged = log("Geometry")
        self.assertEqual(logged, [("call_000_AddElement", "%s, %s" % (h, handle_text(element))),
                                  ("call_000_AddElement", "%s, null" % h)])
        ctl.tb_call_log_clear()
        for value, text in ((5, "'int'"), (mesh, "'korvex.kubrix.entities.Mesh'")):
            self.assertEqual(error_of(TypeError, lambda: mesh.add_element(value)),
                             ("can't build VertexElement value from %s" % text,))
        self.assertEqual(log("Geometry"), [])
        for name in ("visible", "cast_shadows", "receive_shadows"):
            with self.subTest(name=name):
                self.assertIs(getattr(mesh, name), False)
                setattr(mesh, name, True)
                self.assertIs(getattr(mesh, name), True)
                with self.assertRaises(TypeError):
                    setattr(mesh, name, 1)
                with self.assertRaises(TypeError):
                    delattr(mesh, name)
                self.assertIs(getattr(mesh, name), True)
        del mesh, element

    def test_generate_normal(self):
        mesh = e.Mesh()
        pm = e.PolygonModifier
        ctl.tb_call_log_clear()
        self.assertIs(type(pm.generate_normal(None)), e.VertexElementNormal)
        self.assertIs(type(pm.generate_normal(mesh=mesh)), e.VertexElementNormal)
        self.assertEqual(log("PolygonModifier"), [("call_000_GenerateNormal", "null"),
                                                  ("call_000_GenerateNormal", handle_text(mesh))])
        del mesh


class PointClouds(LeakFree):
    def test_constructors(self):
        made = [e.PointCloud(), e.PointCloud("p"), e.PointCloud(None)]
        self.assertEqual(log("PointCloud"), [("ctor_001_PointCloud", ""),
                                             ("ctor_000_PointCloud", '"p"'),
                                             ("ctor_000_PointCloud", "null")])
        self.assertEqual(len(messages(lambda: e.PointCloud(1))), 2)
        del made

    def test_from_geometry_on_type_and_instance(self):
        mesh, cloud = e.Mesh(), e.PointCloud()
        h = handle_text(mesh)
        ctl.tb_call_log_clear()
        results = [e.PointCloud.from_geometry(mesh), cloud.from_geometry(mesh),
                   cloud.from_geometry(g=mesh, density=4), e.PointCloud.from_geometry(None)]
        self.assertEqual([type(r) for r in results], [e.PointCloud] * 4)
        self.assertEqual(log("PointCloud"), [
            ("call_000_FromGeometry", h), ("call_000_FromGeometry", h),
            ("call_001_FromGeometry", "%s, 4" % h), ("call_000_FromGeometry", "null")])
        self.assertEqual(messages(lambda: e.PointCloud.from_geometry(5)),
                         ["can't build Geometry value from 'int'",
                          "can't build Geometry value from 'int'"])
        del mesh, cloud, results

    def test_static_gate_comes_first(self):
        # With the binding class gone, the static method raises the type's
        # binding error before it looks at its arguments, and calls nothing.
        code = "\n".join([
            "import json, korvex.kubrix as k, korvex_testbed",
            "ctl = korvex_testbed.control()",
            "out = []",
            "for call in (lambda: k.entities.PointCloud.from_geometry(5),",
            "             lambda: k.entities.TriMesh.from_mesh(5),",
            "             lambda: k.entities.PolygonModifier.generate_normal(5)):",
            "    try:",
            "        call()",
            "    except TypeError as error:",
            "        out.append(str(error))",
            "print(json.dumps(out))"])
        removed = ",".join(B[n] for n in ("PointCloud", "TriMesh", "PolygonModifier"))
        texts = korvex_testbed.run_fresh_json(code, env={"KORVEX_TESTBED_REMOVE": removed})
        self.assertEqual(len(texts), 3)
        for text, name in zip(texts, ("PointClo_A2849ED4", "TriMesh_F39C68D4",
                                      "PolygonM_04CAA077")):
            self.assertIn(name, text)
            self.assertNotIn("can't build", text)


class Modifier(LeakFree):
    def test_refuses_construction(self):
        with self.assertRaises(TypeError):
            e.PolygonModifier()
        self.assertIsInstance(vars(e.PolygonModifier)["generate_normal"], staticmethod)

    def test_dispatch(self):
        pm = e.PolygonModifier
        mesh, node, scene, v = e.Mesh(), k.Node(), k.Scene(), u.Vector3(1, 2, 3)
        hm, hn, hs, hv = handle_text(mesh), handle_text(node), handle_text(scene), handle_text(v)
        rows = [
            (lambda: pm.generate_uv(mesh), e.VertexElementUV, ("call_001_GenerateUV", hm)),
            (lambda: pm.generate_uv(mesh, None), e.VertexElementUV,
             ("call_000_GenerateUV", "%s, null" % hm)),
            (lambda: pm.scale(node, v), type(None),
             ("call_001_Scale", "%s, variant(1, %s)" % (hn, hv))),
            (lambda: pm.scale(scene, v), k.Scene,
             ("call_000_Scale", "%s, variant(1, %s)" % (hs, hv))),
            (lambda: pm.split_mesh(node, 1, True, False), type(None),
             ("call_000_SplitMesh", "%s, 1, true, false" % hn)),
            (lambda: pm.split_mesh(scene, 0, True), type(None),
             ("call_001_SplitMesh", "%s, 0, true" % hs)),
            (lambda: pm.split_mesh(mesh, e.SplitMeshPolicy.CLONE_DATA),
             GENERIC._ArrayWrapper_8CFAC268,
             ("call_002_SplitMesh", "%s, %d" % (hm, e.SplitMeshPolicy.CLONE_DATA))),
            (lambda: pm.build_tangent_binormal(mesh), type(None),
             ("call_001_BuildTangentBinormal", hm)),
            (lambda: pm.build_tangent_binormal(None), type(None),
             ("call_000_BuildTangentBinormal", "null")),
        ]
        for call, result, logged in rows:
            with self.subTest(logged=logged):
                ctl.tb_call_log_clear()
                self.assertIs(type(call()), result)
                self.assertEqual(log("PolygonModifier"), [logged])
        for call, count in ((lambda: pm.split_mesh(node, 1, 1, False), 3),
                            (lambda: pm.split_mesh(node, 1), 3),
                            (lambda: pm.scale(node, None), 2),
                            (lambda: pm.generate_uv(5), 2)):
            ctl.tb_call_log_clear()
            self.assertEqual(len(messages(call)), count)
            self.assertEqual(log("PolygonModifier"), [])
        self.assertEqual(messages(lambda: pm.split_mesh(node, 1, 1, False))[0],
                         "can't build bool from 'int'")
        del mesh, node, scene, v

    def test_split_mesh_pieces(self):
        # The pieces are an array of meshes, whose items read as Mesh.
        result = e.PolygonModifier.split_mesh(e.Mesh(), 0)
        self.assertEqual(len(result), 0)
        pieces = managed_array("8CFAC268", [e.Mesh(), None])
        self.assertEqual([type(p) for p in pieces], [e.Mesh, type(None)])
        self.assertEqual(len(e.PolygonModifier.split_mesh(mesh=e.Mesh(), policy=1)), 0)
        del pieces, result


class PolygonBuilding(LeakFree):
    def test_builder(self):
        mesh = e.Mesh()
        hm = handle_text(mesh)
        builder = e.PolygonBuilder(mesh)
        self.assertEqual(log("PolygonBuilder"), [("ctor_000_PolygonBuilder", hm)])
        h = handle_text(builder)
        self.assertEqual([builder.begin(), builder.add_vertex(0), builder.add_vertex(index=1),
                          builder.end()], [None] * 4)
        self.assertEqual(log("PolygonBuilder"), [
            ("call_000_Begin", h),
            ("call_000_AddVertex", "%s, 0" % h), ("call_000_AddVertex", "%s, 1" % h),
            ("call_000_End", h)])
        with self.assertRaises(TypeError):
            builder.add_vertex(True)
        with self.assertRaises(TypeError):
            builder.begin(1)
        del mesh, builder


class BytesArguments(LeakFree):
    def test_buffers(self):
        tm = e.TriMesh("t", None)
        h = handle_text(tm)
        rows = [(b"\x01\xff", "bytes(01ff)"), (bytearray(b"ab"), "bytes(6162)"),
                (memoryview(b"xyz")[1:], "bytes(797a)"), (b"", "bytes()"), (None, "null")]
        for value, logged in rows:
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                self.assertIsNone(tm.load_vertices_from_bytes(value))
                self.assertEqual(log("TriMesh"), [("call_000_LoadVerticesFromBytes",
                                                   "%s, %s" % (h, logged))])
        del tm

    def test_refusals(self):
        tm = e.TriMesh("t", None)
        ctl.tb_call_log_clear()
        self.assertEqual(error_of(TypeError, lambda: tm.load_vertices_from_bytes("ab")),
                         ("can't build byte[] from 'str'",))
        # CPython refuses a strided view first, in its own words.
        with self.assertRaises(BufferError):
            tm.load_vertices_from_bytes(memoryview(b"abcd")[::2])
        self.assertEqual(log("TriMesh"), [])
        del tm

    def test_view_released_on_every_path(self):
        tm = e.TriMesh("t", None)
        data = bytearray(b"abc")
        calls_made = [
            lambda: tm.load_vertices_from_bytes(data),
            lambda: e.TriMesh.from_raw_data(None, data, [1, 2], False),
            lambda: e.TriMesh.from_raw_data(None, data, {1}, False),
            lambda: e.TriMesh.from_raw_data(None, data, [1], 1),
        ]
        for index, call in enumerate(calls_made):
            with self.subTest(index=index):
                try:
                    call()
                except TypeError:
                    pass
                data.extend(b"d")  # BufferError while a view is still held
                del data[-1:]
        ctl.tb_throw_next(B["TriMesh"], "call_000_LoadVerticesFromBytes", "System.Exception", "bad")
        with self.assertRaises(RuntimeError):
            tm.load_vertices_from_bytes(data)
        data.extend(b"d")
        self.assertEqual(sys.getrefcount(data), 2)
        del tm, data

    def test_from_raw_data(self):
        ctl.tb_call_log_clear()
        result = e.TriMesh.from_raw_data(vd=None, vertices=b"\x00\x01", indices=(0, 1, 2),
                                         generate_vertex_mapping=True)
        self.assertIs(type(result), e.TriMesh)
        self.assertEqual(log("TriMesh"), [("call_000_FromRawData",
                                           "null, bytes(0001), variant(3, [0, 1, 2]), true")])
        del result


class StreamArguments(LeakFree):
    WRITERS = (("write_vertices_to", "WriteVerticesTo"),
               ("write_16b_indices_to", "Write16bIndicesTo"),
               ("write_32b_indices_to", "Write32bIndicesTo"))

    def test_bytes_io_receives_what_is_written(self):
        tm = e.TriMesh("t", None)
        h = handle_text(tm)
        for method, key in self.WRITERS:
            with self.subTest(method=method):
                target = io.BytesIO()
                before = sys.getrefcount(target)
                ctl.tb_script_result(B["TriMesh"], key, "vertex " + key)
                ctl.tb_call_log_clear()
                self.assertIsNone(getattr(tm, method)(target))
                self.assertEqual(target.getvalue(), ("vertex " + key).encode())
                self.assertEqual(log("TriMesh"), [("call_000_" + key, "%s, variant(2)" % h)])
                self.assertEqual(sys.getrefcount(target), before)
        del tm

    def test_none_and_text_files(self):
        tm = e.TriMesh("t", None)
        h = handle_text(tm)
        ctl.tb_call_log_clear()
        with self.assertRaises(RuntimeError):
            tm.write_vertices_to(None)
        self.assertEqual(log("TriMesh"), [("call_000_WriteVerticesTo", "%s, variant(0, null)" % h)])
        with open(os.devnull, "w") as text:
            ctl.tb_call_log_clear()
            self.assertEqual(error_of(TypeError, lambda: tm.write_16b_indices_to(text)),
                             ("can't build Stream from '_io.TextIOWrapper'",))
            self.assertEqual(log("TriMesh"), [])
        del tm


class TriMeshMembers(LeakFree):
    def test_constructor_and_from_mesh(self):
        mesh = e.Mesh()
        hm = handle_text(mesh)
        tm = e.TriMesh("t", None)
        self.assertEqual(log("TriMesh"), [("ctor_000_TriMesh", '"t", null')])
        ctl.tb_call_log_clear()
        self.assertIs(type(e.TriMesh.from_mesh(mesh, True)), e.TriMesh)
        self.assertIs(type(tm.from_mesh(None, mesh)), e.TriMesh)
        self.assertIs(type(e.TriMesh.copy_from(tm, None)), e.TriMesh)
        self.assertEqual(log("TriMesh"), [("call_001_FromMesh", "%s, true" % hm),
                                          ("call_000_FromMesh", "null, %s" % hm),
                                          ("call_000_CopyFrom", "%s, null" % handle_text(tm))])
        for row, args in enumerate(((mesh,), (mesh, 1))):
            with self.subTest(row=row):
                ctl.tb_call_log_clear()
                self.assertEqual(len(messages(lambda: e.TriMesh.from_mesh(*args))), 2)
                self.assertEqual(log("TriMesh"), [])
        del mesh, tm

    def test_field_readers(self):
        tm = e.TriMesh("t", None)
        field = u.VertexDeclaration().add_field(0, 0, 0, "p")
        ctl.tb_script_result(B["TriMesh"], "ReadFloat", "0.1")
        ctl.tb_script_result(B["TriMesh"], "ReadDouble", "0.1")
        self.assertEqual(tm.read_float(0, field), 0.10000000149011612)
        self.assertEqual(tm.read_double(idx=0, field=None), 0.1)
        readers = [("read_vector4", u.Vector4), ("read_f_vector4", u.FVector4),
                   ("read_vector3", u.Vector3), ("read_f_vector3", u.FVector3),
                   ("read_vector2", u.Vector2), ("read_f_vector2", u.FVector2)]
        for name, result in readers:
            with self.subTest(name=name):
                first, second = getattr(tm, name)(1, field), getattr(tm, name)(1, field)
                self.assertIs(type(first), result)
                self.assertIsNot(first, second)
                del first, second
        self.assertEqual(error_of(OverflowError, lambda: tm.read_float(1e20, field)),
                         ("value too big to convert to 'Int32'",))
        self.assertEqual(error_of(TypeError, lambda: tm.read_double(0, 5)),
                         ("can't build VertexField value from 'int'",))
        del tm, field

    def test_counts_and_vertices(self):
        tm = e.TriMesh("t", None)
        ctl.tb_script_result(B["TriMesh"], "BeginVertex", "null")
        self.assertIsNone(tm.begin_vertex())
        self.assertIsNone(tm.end_vertex())
        for name in ("vertices_count", "indices_count", "unmerged_vertices_count", "capacity",
                     "vertices_size_in_bytes"):
            self.assertEqual(getattr(tm, name), 0)
        self.assertIs(type(tm.vertex_declaration), u.VertexDeclaration)
        del tm


class IndicesToArray(LeakFree):
    def test_lists_filled(self):
        tm = e.TriMesh("t", None)
        h = handle_text(tm)
        result = []
        references = sys.getrefcount(result)
        ctl.tb_call_log_clear()
        self.assertIsNone(tm.indices_to_array(result))
        self.assertEqual(len(result), 1)
        first = result[0]
        self.assertIs(type(first), GENERIC._ArrayWrapper_57AC8DC4)
        self.assertEqual(list(first), [0, 1, 2])
        # The same list again: its item is the in value, and is replaced.
        self.assertIsNone(tm.indices_to_array(result=result))
        self.assertEqual(len(result), 1)
        self.assertIsNot(result[0], first)
        self.assertEqual(sys.getrefcount(result), references)
        self.assertEqual(sys.getrefcount(result[0]), 2)
        self.assertEqual(log("TriMesh"), [
            ("call_000_IndicesToArray", "%s, variant(0, null)" % h),
            ("call_000_IndicesToArray", "%s, variant(0, %s)" % (h, handle_text(first)))])
        for given in ([None], [[7, 8]], [(7,)]):
            with self.subTest(given=repr(given)):
                tm.indices_to_array(given)
                self.assertEqual(len(given), 1)
                self.assertIs(type(given[0]), GENERIC._ArrayWrapper_57AC8DC4)
        del tm, result, first

    def test_the_32_bit_form(self):
        tm = e.TriMesh("t", None)
        wide = int_array([5, 70000])
        result = [wide]
        ctl.tb_call_log_clear()
        tm.indices_to_array(result)
        self.assertEqual([c[0] for c in log("TriMesh")], ["call_001_IndicesToArray"])
        self.assertIs(type(result[0]), GENERIC._ArrayWrapper_A4A29720)
        self.assertEqual(list(result[0]), [5, 70000])
        del tm, wide, result

    def test_refusals(self):
        tm = e.TriMesh("t", None)
        ctl.tb_call_log_clear()
        for given, count in (((), 2), ([5], 2), (None, 2)):
            with self.subTest(given=given):
                found = messages(lambda: tm.indices_to_array(given))
                self.assertEqual(len(found), count)
        self.assertEqual(messages(lambda: tm.indices_to_array(())), [BYREF % "tuple"] * 2)
        self.assertEqual(log("TriMesh"), [])
        del tm

    def test_managed_exception_leaves_the_list(self):
        tm = e.TriMesh("t", None)
        for despite in (None, "1"):
            with self.subTest(despite=despite):
                # The stand-in fills the out handle and the release slot,
                # then throws: the list stays, the handle is given back.
                ctl.tb_script_result(B["TriMesh"], "call_000_IndicesToArray#despite_throw", despite)
                ctl.tb_throw_next(B["TriMesh"], "call_000_IndicesToArray", "System.Exception",
                                  "bad")
                result = [None, "kept"]
                with self.assertRaises(RuntimeError):
                    tm.indices_to_array(result)
                self.assertEqual(result, [None, "kept"])
        del tm


class VerticesToArray(LeakFree):
    def test_bytearray(self):
        tm = e.TriMesh("t", None)
        self.assertEqual(tm.vertices_to_array(), bytearray())
        ctl.tb_script_result(B["TriMesh"], "VerticesToArray", "xyz")
        made = tm.vertices_to_array()
        self.assertIs(type(made), bytearray)
        self.assertEqual(made, bytearray(b"xyz"))
        self.assertEqual(sys.getrefcount(made), 2)
        with self.assertRaises(TypeError):
            tm.vertices_to_array(1)
        del tm, made

    def test_object_with_an_error_is_released(self):
        tm = e.TriMesh("t", None)
        ctl.tb_script_result(B["TriMesh"], "VerticesToArray#object", "1")
        self.assertIs(type(tm.vertices_to_array()), e.TriMesh)
        ctl.tb_script_result(B["TriMesh"], "call_000_VerticesToArray#despite_throw", "1")
        ctl.tb_throw_next(B["TriMesh"], "call_000_VerticesToArray", "System.Exception", "bad")
        with self.assertRaises(RuntimeError) as caught:
            tm.vertices_to_array()
        self.assertIn("bad", str(caught.exception))
        del tm

    def test_no_object_and_no_error(self):
        tm = e.TriMesh("t", None)
        ctl.tb_script_result(B["TriMesh"], "VerticesToArray#null", "1")
        self.assertEqual(error_of(RuntimeError, tm.vertices_to_array),
                         ("the managed side returned no object",))
        del tm


class Iteration(LeakFree):
    def test_mesh_polygons(self):
        mesh = mesh_with_points()
        self.assertIs(type(iter(mesh)), GENERIC._IterWrapper_DAF680C1)
        self.assertEqual(list(mesh), [])
        mesh.create_polygon(0, 1, 2)
        mesh.create_polygon(indices=(3, 4, 5, 6, 7), offset=1, length=3)
        # A null polygon among the mesh's polygons is yielded as None.
        mesh.polygons.append(None)
        items = list(mesh)
        self.assertEqual([type(i) for i in items],
                         [GENERIC._ArrayWrapper_A4A29720] * 2 + [type(None)])
        self.assertEqual([list(i) for i in items[:2]], [[0, 1, 2], [4, 5, 6]])
        del mesh, items

    def test_tri_mesh_vertices(self):
        tm = e.TriMesh("t", None)
        self.assertIs(type(iter(tm)), GENERIC._IterWrapper_F437B8C9)
        self.assertEqual(list(tm), [])
        handle = wrapper_handle(tm)
        ctl.tb_prop_set_int(handle, "#count", 2)
        vertex = ctl.tb_object_new("Korvex.Kubrix.Utilities.Vertex", 0)
        ctl.tb_prop_set_object(handle, "#0", vertex)
        ctl.tb_prop_set_object(handle, "#1", vertex)
        ctl.tb_handle_free(vertex)
        items = list(tm)
        self.assertEqual([type(i) for i in items], [u.Vertex, u.Vertex])
        self.assertIsNot(items[0], items[1])
        del tm, items


if __name__ == "__main__":
    unittest.main()
