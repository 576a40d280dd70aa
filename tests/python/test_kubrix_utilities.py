"""The 3D utilities namespace: its registration and enumerations, the
binding lists of its types, the struct wrappers (dispatch with the call log
as the oracle, copies, casts, single-precision values, by-reference lists,
the optional Vector4 of AssetInfo), the vertex layout's item slot, the file
systems and the static classes."""

import gc
import io
import math
import struct
import sys
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_root_fixture import (ASSEMBLY, ENUM_HELPERS, HELPERS, NS, check_bind_order, error_of,
                                 unbound_text, wrap)
from kubrix_utilities_fixture import B, UN

u = k.utilities

STRUCTS = ["BoundingBox", "BoundingBox2D", "FMatrix4", "FVector2", "FVector3", "FVector4",
           "Matrix4", "Quaternion", "RelativeRectangle", "Vector2", "Vector3", "Vector4"]
CLASSES = ["DummyFileSystem", "FileSystem", "IOUtils", "LocalFileSystem", "MathUtils",
           "MemoryFileSystem", "ParseException", "SemanticAttribute", "TransformBuilder", "Vertex",
           "VertexDeclaration", "VertexField", "Watermark", "ZipArchiveFileSystem"]
FILE_SYSTEMS = ["DummyFileSystem", "FileSystem", "LocalFileSystem", "MemoryFileSystem",
                "ZipArchiveFileSystem"]
# Enumerations: members with their getters, in binding order.
ENUMS = {
    "BoundingBoxExtent": [("NULL", "Null"), ("FINITE", "Finite"), ("INFINITE", "Infinite")],
    "ComposeOrder": [("APPEND", "Append"), ("PREPEND", "Prepend")],
    "RotationOrder": [(n, n) for n in ("XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX")],
    "VertexFieldDataType": [
        ("FLOAT", "Float"), ("F_VECTOR2", "FVector2"), ("F_VECTOR3", "FVector3"),
        ("F_VECTOR4", "FVector4"), ("DOUBLE", "Double"), ("VECTOR2", "Vector2"),
        ("VECTOR3", "Vector3"), ("VECTOR4", "Vector4"), ("BYTE_VECTOR4", "ByteVector4"),
        ("INT8", "Int8"), ("INT16", "Int16"), ("INT32", "Int32"), ("INT64", "Int64")],
    "VertexFieldSemantic": [
        ("POSITION", "Position"), ("BINORMAL", "Binormal"), ("NORMAL", "Normal"),
        ("TANGENT", "Tangent"), ("UV", "UV"), ("VERTEX_COLOR", "VertexColor"),
        ("VERTEX_CREASE", "VertexCrease"), ("EDGE_CREASE", "EdgeCrease"),
        ("USER_DATA", "UserData"), ("VISIBILITY", "Visibility"), ("SPECULAR", "Specular"),
        ("WEIGHT", "Weight")],
}
VECTOR_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs",
                  "btp_IsAssignable"]
STATIC_FIELDS = {"BoundingBox": ["NULL", "INFINITE"], "BoundingBox2D": ["NULL", "INFINITE"],
                 "FMatrix4": ["IDENTITY"], "FVector3": ["ZERO", "UNIT_SCALE"],
                 "Matrix4": ["identity"], "Quaternion": ["IDENTITY"],
                 "Vector3": ["ORIGIN", "UNIT_SCALE", "X_AXIS", "Y_AXIS", "Z_AXIS"]}
M = ["m%d%d" % (r, c) for r in range(4) for c in range(4)]


def ctors(name, count):
    return ["ctor_%03d_%s" % (i, name) for i in range(count)]


def rw(*names):
    return [p + n for n in names for p in ("get_", "set_")]


def ro(*names):
    return ["get_" + n for n in names]


OPEN = ["call_000_ReadFile", "call_000_WriteFile"]
# Each type's entry points in binding order, as the Parts' tables list them.
BIND_ORDER = {
    "Vector2": ctors("Vector2", 4) + ["call_000_Dot", "call_000_Equals", "call_000_Cross",
                                      "call_000_Normalize", "call_000_CompareTo"]
    + rw("U", "V") + ro("Length") + rw("x", "y") + VECTOR_HELPERS,
    "Vector3": ctors("Vector3", 6) + ["call_000_AngleBetween", "call_001_AngleBetween",
                                      "call_000_Dot", "call_000_Normalize", "call_000_Sin",
                                      "call_000_Cos", "call_000_Cross", "call_000_Set",
                                      "call_000_CompareTo"]
    + ro("Length2", "Length") + rw("x", "y", "z")
    + ["getsa_Origin", "getsa_UnitScale", "getsa_XAxis", "getsa_YAxis", "getsa_ZAxis"]
    + VECTOR_HELPERS,
    "Vector4": ctors("Vector4", 7) + ["call_000_Set", "call_001_Set", "call_000_CompareTo"]
    + rw("x", "y", "z", "w") + VECTOR_HELPERS,
    "FVector2": ctors("FVector2", 3) + ["call_000_Equals"] + rw("x", "y") + VECTOR_HELPERS,
    "FVector3": ctors("FVector3", 4) + ["call_000_Normalize", "call_000_Cross"]
    + rw("x", "y", "z") + ["getsa_Zero", "getsa_UnitScale"] + VECTOR_HELPERS,
    "FVector4": ctors("FVector4", 6) + rw("x", "y", "z", "w") + VECTOR_HELPERS,
    "Matrix4": ctors("Matrix4", 5) + [
        "call_000_Translate", "call_001_Translate", "call_000_Scale", "call_001_Scale",
        "call_002_Scale", "call_000_RotateFromEuler", "call_001_RotateFromEuler",
        "call_000_Rotate", "call_001_Rotate", "call_000_Concatenate", "call_000_Transpose",
        "call_000_Normalize", "call_000_Inverse", "call_000_SetTRS", "call_000_ToArray",
        "call_000_Decompose"] + ro("Determinant") + rw(*M) + ["getsa_Identity"] + HELPERS,
    "FMatrix4": ctors("FMatrix4", 4) + ["call_000_Concatenate", "call_001_Concatenate",
                                        "call_000_Transpose", "call_000_Inverse"]
    + rw(*M) + ["getsa_Identity"] + HELPERS,
    "Quaternion": ctors("Quaternion", 2) + [
        "call_000_FromEulerAngle", "call_001_FromEulerAngle", "call_000_Conjugate",
        "call_000_Inverse", "call_000_Dot", "call_000_EulerAngles", "call_000_Normalize",
        "call_000_ToAngleAxis", "call_000_Concat", "call_000_FromAngleAxis",
        "call_000_FromRotation", "call_000_ToMatrix", "call_000_Interpolate"]
    + ro("Length") + rw("w", "x", "y", "z") + ["getsa_Identity"] + HELPERS,
    "TransformBuilder": ctors("TransformBuilder", 2) + [
        "call_000_Scale", "call_001_Scale", "call_002_Scale", "call_000_RotateDegree",
        "call_001_RotateDegree", "call_000_RotateRadian", "call_001_RotateRadian",
        "call_000_RotateEulerRadian", "call_001_RotateEulerRadian", "call_000_Translate",
        "call_001_Translate", "call_000_Compose", "call_000_Append", "call_000_Prepend",
        "call_000_Rearrange", "call_000_Rotate", "call_000_RotateEulerDegree", "call_000_Reset"]
    + rw("Matrix", "ComposeOrder") + HELPERS,
    "MathUtils": ["call_%03d_%s" % (i, n) for n in ("ToDegree", "ToRadian") for i in range(4)]
    + ["call_000_Clamp"] + HELPERS,
    "BoundingBox": ctors("BoundingBox", 3) + ["call_000_FromGeometry"]
    + ro("Extent", "Minimum", "Maximum", "Size", "Center") + ["getsa_Null", "getsa_Infinite"]
    + HELPERS,
    "BoundingBox2D": ctors("BoundingBox2D", 2) + ["call_000_Merge", "call_001_Merge"]
    + ro("Extent", "Minimum", "Maximum") + ["getsa_Null", "getsa_Infinite"] + HELPERS,
    "RelativeRectangle": ctors("RelativeRectangle", 1) + [
        "call_000_ToAbsolute", "call_001_ToAbsolute", "call_000_FromScale"]
    + rw("ScaleX", "ScaleY", "ScaleWidth", "ScaleHeight", "OffsetX", "OffsetY", "OffsetWidth",
         "OffsetHeight") + HELPERS,
    "VertexDeclaration": ctors("VertexDeclaration", 1) + [
        "call_000_Clear", "call_000_AddField", "call_000_FromGeometry", "call_000_CompareTo"]
    + ro("Sealed", "Count", "Size") + ["btp_SqGetItem"] + HELPERS,
    "VertexField": ["call_000_CompareTo"]
    + ro("DataType", "Semantic", "Alias", "Index", "Offset", "Size") + HELPERS,
    "Vertex": ["call_000_CompareTo", "call_000_ReadVector4", "call_000_ReadFVector4",
               "call_000_ReadVector3", "call_000_ReadFVector3", "call_000_ReadVector2",
               "call_000_ReadFVector2", "call_000_ReadDouble", "call_000_ReadFloat"] + HELPERS,
    "SemanticAttribute": ctors("SemanticAttribute", 2) + ro("Semantic", "Alias") + HELPERS,
    "FileSystem": OPEN + HELPERS,
    "LocalFileSystem": ctors("LocalFileSystem", 1) + OPEN + HELPERS,
    "MemoryFileSystem": ctors("MemoryFileSystem", 1) + ["call_000_GetFileContent"] + OPEN
    + ro("FileNames") + HELPERS,
    "DummyFileSystem": ctors("DummyFileSystem", 1) + OPEN + HELPERS,
    "ZipArchiveFileSystem": ctors("ZipArchiveFileSystem", 3) + OPEN + HELPERS,
    "IOUtils": ["btp_TypeOf"],
    "Watermark": ["call_000_EncodeWatermark", "call_000_DecodeWatermark"] + HELPERS,
    "ParseException": ctors("ParseException", 1) + HELPERS,
}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def log(name):
    return calls(B[name])


class Registration(unittest.TestCase):
    def test_namespace_contents(self):
        self.assertEqual(u.__name__, "korvex.kubrix.utilities")
        self.assertEqual(sorted(n for n in vars(u) if not n.startswith("__")),
                         sorted(STRUCTS + CLASSES + list(ENUMS)))

    def test_marks(self):
        disposable = k._marlux._interop._IDisposableWrapper
        iterable = k._marlux._interop._IterableWrapper
        for name in STRUCTS + CLASSES:
            with self.subTest(name=name):
                cls = getattr(u, name)
                own = vars(cls)
                self.assertEqual(cls.__module__, "korvex.kubrix.utilities")
                self.assertIs(own["_korvex_clr_host"], Ellipsis if name in STRUCTS else None)
                self.assertIsNone(own["_korvex_clr_castable_obj"])
                marks = {disposable} if name in FILE_SYSTEMS else (
                    {iterable} if name == "VertexDeclaration" else None)
                if marks is None:
                    self.assertNotIn("_additional_interfaces", own)
                else:
                    self.assertEqual(own["_additional_interfaces"], marks)
                    self.assertEqual(own["_implicit_interfaces"], marks)
                    self.assertIsNot(own["_additional_interfaces"], own["_implicit_interfaces"])
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})
        for name in FILE_SYSTEMS[:1] + FILE_SYSTEMS[2:]:
            self.assertIs(getattr(u, name).__base__, u.FileSystem)

    def test_static_fields(self):
        for name in STRUCTS + CLASSES:
            with self.subTest(name=name):
                fields = [n for n, v in vars(getattr(u, name)).items()
                          if type(v) is k._FieldDescrType]
                self.assertEqual(fields, STATIC_FIELDS.get(name, []))
        self.assertFalse(hasattr(u.Matrix4, "IDENTITY"))
        self.assertFalse(hasattr(u.FMatrix4, "identity"))

    def test_enumerations(self):
        for name, members in sorted(ENUMS.items()):
            with self.subTest(name=name):
                enum = getattr(u, name)
                self.assertEqual(enum.__module__, "korvex.kubrix.utilities")
                self.assertEqual([m.name for m in enum], [m[0] for m in members])
                self.assertEqual([m.value for m in enum], list(range(len(members))))


class Binding(unittest.TestCase):
    def test_bind_order(self):
        self.assertEqual(sorted(BIND_ORDER), sorted(STRUCTS + CLASSES))
        check_bind_order(self, u, dict((n, (B[n], e)) for n, e in BIND_ORDER.items()))

    def test_enumerations_bind_at_import(self):
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control(); c.tb_bind_log_clear()\n"
                "import korvex.kubrix\n"
                "rows = [c.tb_bind_log_entry(i).split('\\t') for i in range(c.tb_bind_log_count())]\n"
                "print(json.dumps([[r[1], r[2]] for r in rows if '%s' in r[1]]))" % UN)
        expected = [[B[name], "getsa_" + getter] for name in sorted(ENUMS)
                    for _, getter in ENUMS[name]]
        got = korvex_testbed.run_fresh_json(code)
        self.assertEqual([row for row in got if not row[1].startswith("btp_")], expected)
        for name in ENUMS:
            self.assertEqual([r[1] for r in got if r[0] == B[name] and r[1].startswith("btp_")],
                             ENUM_HELPERS)

    def test_unbound_enumeration_fails_the_import(self):
        code = ("import json\n"
                "try:\n    import korvex.kubrix\n    out = None\n"
                "except ImportError as e:\n    out = []\n"
                "    while e is not None:\n        out.append([type(e).__name__, str(e)]); e = e.__cause__\n"
                "print(json.dumps(out))")
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::getsa_ZXY" % (ASSEMBLY, B["RotationOrder"])}
        chain = korvex_testbed.run_fresh_json(code, env=env)
        full = "korvex.kubrix.utilities.RotationOrder"
        self.assertIn(["ImportError",
                       "Type initialization internal error (-1013) <%s>" % full], chain)
        self.assertIn(["ImportError", "enum type '%s' is not initialized" % full], chain)
        self.assertEqual(chain[-1], ["TypeError", unbound_text(B["RotationOrder"], "getsa_ZXY")])
        at = chain.index(["ImportError", "enum type '%s' is not initialized" % full])
        self.assertEqual(chain[at - 1][1], "Type initialization internal error (-1013) <%s>" % full)

    def test_unbound_struct_is_not_chained(self):
        code = ("import json, korvex.kubrix as k\n"
                "def chain(call):\n"
                "    try:\n        call(); return None\n"
                "    except TypeError as e:\n        return [str(e), e.__cause__ is None]\n"
                "u = k.utilities\n"
                "print(json.dumps([chain(c) for c in (lambda: u.Vector3(), lambda: u.Vector3.ORIGIN,"
                " lambda: u.Vector3._type_of(), lambda: u.Vector2(),"
                " lambda: u.Vector4(1, 2, 3).set(1, 2, 3))]))")
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::call_000_Dot" % (ASSEMBLY, B["Vector3"])}
        text = unbound_text(B["Vector3"], "call_000_Dot")
        self.assertEqual(korvex_testbed.run_fresh_json(code, env=env),
                         [[text, True]] * 3 + [None, None])


class VectorDispatch(LeakFree):
    def test_vector3_constructors(self):
        v4 = u.Vector4()
        f3 = u.FVector3()
        h4 = handle_text(v4)
        ctl.tb_call_log_clear()
        made = [u.Vector3(2), u.Vector3(1, y=2, z=3.5), u.Vector3(x=1, y=2, z=3),
                u.Vector3(vec4=v4), u.Vector3(v4), u.Vector3(f3), u.Vector3(),
                u.Vector3(t.Color.from_argb(1, 2, 3, 4))]
        self.assertEqual([type(m) for m in made], [u.Vector3] * 8)
        rows = [c for c in log("Vector3") if c[0].startswith("ctor")]
        self.assertEqual([c[0][:8] for c in rows], ["ctor_003", "ctor_000", "ctor_000", "ctor_004",
                                                    "ctor_004", "ctor_001", "ctor_005",
                                                    "ctor_002"])
        self.assertEqual(rows[0][1], "2")
        self.assertEqual(rows[1][1], "1, 2, 3.5")
        self.assertEqual(rows[4][1], "variant(1, %s)" % h4)
        # The positional Vector4 is offered to the FVector3 form first.
        self.assertEqual(log("FVector3"), [("btp_IsAssignable", "variant(1, %s)" % h4)])

    def test_refused_everywhere(self):
        ctl.tb_call_log_clear()
        messages = error_of(TypeError, lambda: u.Vector3(None))[0]
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[1], "can't build FVector3 value from 'NoneType'")
        self.assertEqual(messages[4], "can't build Vector4 value from 'NoneType'")
        messages = error_of(TypeError, lambda: u.Vector3(True))[0]
        self.assertEqual(messages[3], "can't build 'Double' from 'bool'")
        self.assertEqual(log("Vector3"), [])

    def test_exact_type_asks_nothing(self):
        v, w = u.Vector3(1, 2, 3), u.Vector3()
        ctl.tb_call_log_clear()
        v.dot(w)
        self.assertEqual(log("Vector3"), [("call_000_Dot", "%s, variant(1, %s)" % (
            handle_text(v), handle_text(w)))])
        self.assertEqual(error_of(TypeError, lambda: v.dot(None)),
                         ("can't build Vector3 value from 'NoneType'",))
        f = u.FVector3()
        self.assertEqual(error_of(TypeError, lambda: v.dot(f)),
                         ("can't build Vector3 value from 'korvex.kubrix.utilities.FVector3'",))
        ctl.tb_script_result(B["Vector3"], "btp_IsAssignable", "1")
        ctl.tb_call_log_clear()
        v.dot(f)
        self.assertEqual(log("Vector3")[-1], ("call_000_Dot", "%s, variant(1, %s)" % (
            handle_text(v), handle_text(f))))

    def test_members(self):
        v4 = u.Vector4()
        ctl.tb_call_log_clear()
        self.assertIsNone(v4.set(1, 2, 3))
        v4.set(1, 2, 3, 4)
        self.assertEqual([c[0] for c in log("Vector4")], ["call_000_Set", "call_001_Set"])
        self.assertEqual(len(error_of(TypeError, lambda: v4.set(1, 2))[0]), 2)
        v = u.Vector3(1, 2, 3)
        for result in (v.normalize(), v.sin(), v.cos(), v.cross(v)):
            self.assertIs(type(result), u.Vector3)
            self.assertIsNot(result, v)
        ctl.tb_call_log_clear()
        v.angle_between(v)
        self.assertEqual(log("Vector3")[0][0], "call_001_AngleBetween")
        self.assertTrue(v == v)
        self.assertFalse(v == u.FVector3())
        with self.assertRaises(TypeError):
            v < v
        with self.assertRaises(TypeError):
            del v.x
        with self.assertRaises(AttributeError):
            v.length = 1
        self.assertEqual(v.x, 1.0)
        ctl.tb_script_hash("Korvex.Kubrix.Utilities.Vector3", -1)
        self.assertEqual(hash(v), -2)
        ctl.tb_call_log_clear()
        u.Vector2(3)
        self.assertEqual(log("Vector2"), [("ctor_000_Vector2", "3")])

    def test_matrix_factories(self):
        v = u.Vector3(1, 2, 3)
        q = u.Quaternion()
        ctl.tb_call_log_clear()
        for result in (u.Matrix4.scale(2), u.Matrix4.scale(v), u.Matrix4.scale(1, 2, 3),
                       u.Matrix4.rotate(q), u.Matrix4.rotate(90, v), u.Matrix4.translate(v),
                       u.Matrix4.rotate_from_euler(1, 2, 3), u.Matrix4.identity.scale(2)):
            self.assertIs(type(result), u.Matrix4)
        self.assertEqual([c[0] for c in log("Matrix4")], [
            "call_001_Scale", "call_000_Scale", "call_002_Scale", "call_001_Rotate",
            "call_000_Rotate", "call_000_Translate", "call_001_RotateFromEuler", "getsa_Identity",
            "call_001_Scale"])
        self.assertEqual(len(error_of(TypeError, lambda: u.Matrix4.scale(None))[0]), 3)
        m = u.Matrix4.identity
        self.assertIsNone(m.set_trs(v, v, v))
        self.assertEqual(error_of(TypeError, lambda: m.set_trs(v, v, None)),
                         ("can't build Vector3 value from 'NoneType'",))
        # The constructor set is whole with its double-array form.
        self.assertIs(type(u.Matrix4()), u.Matrix4)

    def test_single_precision_form_first(self):
        ctl.tb_call_log_clear()
        u.MathUtils.to_radian(180.0)
        u.MathUtils.to_radian(180)
        u.MathUtils.to_radian(u.Vector3())
        u.MathUtils.to_radian(1, 2, 3)
        self.assertEqual([c[0] for c in log("MathUtils")], [
            "call_001_ToRadian", "call_001_ToRadian", "call_000_ToRadian", "call_003_ToRadian"])
        self.assertEqual(len(error_of(TypeError, lambda: u.MathUtils.to_radian(True))[0]), 4)
        self.assertEqual(error_of(TypeError, u.MathUtils), ("type has no available constructor",))


class Singles(LeakFree):
    # (value, what reads back, or the exception)
    TABLE = [(0.1, 0.10000000149011612), (2 ** 24 + 1, 16777216.0),
             (2 ** 63, 9.223372036854776e+18), (1e39, float("inf")), (-1e39, float("-inf")),
             (float("nan"), None), (True, TypeError), (2 ** 64, TypeError)]

    def check(self, read, expected):
        if expected is None:
            self.assertNotEqual(read, read)
        else:
            self.assertEqual(read, expected)

    def test_constructors_and_setters(self):
        for value, expected in self.TABLE:
            with self.subTest(value=value):
                if expected is TypeError:
                    with self.assertRaises(TypeError):
                        u.FVector3(value, 0, 0)
                    f = u.FVector3()
                    with self.assertRaises((TypeError, OverflowError)):
                        f.x = value
                    self.assertEqual(f.x, 0.0)
                    continue
                self.check(u.FVector3(value, 0, 0).x, expected)
                f = u.FMatrix4()
                f.m00 = value
                self.check(f.m00, expected)
        self.assertEqual(error_of(TypeError, lambda: u.FVector2(True, 0))[0][0],
                         "can't build 'Single' from 'bool'")

    def test_interpolate(self):
        q = u.Quaternion()
        ctl.tb_call_log_clear()
        for value in (0.1, 2 ** 24 + 1, 1e39):
            u.Quaternion.interpolate(value, q, to=q)
        self.assertEqual([c[1].split(",")[0] for c in log("Quaternion")],
                         ["0.10000000149011612", "16777216", "inf"])
        with self.assertRaises(TypeError):
            u.Quaternion.interpolate(True, q, q)
        with self.assertRaises(TypeError):
            u.Quaternion.interpolate(t=0.5, from_address=q, too=q)


class Copies(LeakFree):
    def test_struct_reads_are_copies(self):
        transform = wrap("Transform")
        v = u.Vector3(1, 2, 3)
        transform.translation = v
        v.x = 9
        self.assertEqual(transform.translation.x, 1.0)
        read = transform.translation
        read.x = 5
        self.assertEqual(transform.translation.x, 1.0)
        self.assertIsNot(transform.translation, transform.translation)
        self.assertIs(type(transform.rotation), u.Quaternion)
        self.assertIs(type(transform.transform_matrix), u.Matrix4)
        del transform, read

    def test_static_fields_are_new_each_read(self):
        self.assertIsNot(u.Vector3.ORIGIN, u.Vector3.ORIGIN)
        self.assertTrue(u.Vector3.ORIGIN == u.Vector3.ORIGIN)
        origin = u.Vector3.ORIGIN
        origin.x = 4
        self.assertEqual(u.Vector3.ORIGIN.x, 0.0)
        for cls, name in ((u.Matrix4, "identity"), (u.FMatrix4, "IDENTITY"),
                          (u.Quaternion, "IDENTITY"), (u.BoundingBox, "NULL"),
                          (u.FVector3, "UNIT_SCALE")):
            self.assertIs(type(getattr(cls, name)), cls)

    def test_completed_root_members(self):
        node = k.Node("n")
        for value in (node.get_bounding_box(), node.evaluate_global_transform(True),
                      k.BonePose().matrix):
            self.assertIn(type(value), (u.BoundingBox, u.Matrix4))
        pose = k.Pose()
        pose.add_bone_pose(node, u.Matrix4.identity)
        self.assertIs(type(k.profiles.CircleShape().get_extent()), u.Vector2)
        del node, pose


class OptionalVector(LeakFree):
    ASSET = NS + "WrpCs_AssetInf_22F9CF93"

    def test_ambient(self):
        info = k.AssetInfo()
        h = handle_text(info)
        self.assertIsNone(info.ambient)
        v = u.Vector4(1, 2, 3, 4)
        ctl.tb_call_log_clear()
        info.ambient = v
        info.ambient = None
        self.assertEqual(calls(self.ASSET), [
            ("set_Ambient", "%s, 1, variant(1, %s)" % (h, handle_text(v))),
            ("set_Ambient", "%s, 0, variant(0, null)" % h)])
        self.assertIsNone(info.ambient)
        info.ambient = v
        self.assertEqual(info.ambient.w, 4.0)
        self.assertEqual(error_of(TypeError, lambda: setattr(info, "ambient", (1, 2))),
                         ("can't build Vector4 value from 'tuple'",))
        # A handle handed back with the flag 0 is given back.
        info.ambient = None
        ctl.tb_script_result(self.ASSET, "get_Ambient#handle", "1")
        self.assertIsNone(info.ambient)
        del info, v

    def test_vector_returned_with_an_error_is_given_back(self):
        info = k.AssetInfo()
        info.ambient = u.Vector4(1, 2, 3, 4)
        live = ctl.tb_live_handles()
        ctl.tb_script_result(self.ASSET, "get_Ambient#despite_throw", "1")
        ctl.tb_throw_next(self.ASSET, "get_Ambient", "System.InvalidOperationException", "no")
        with self.assertRaisesRegex(RuntimeError, "no"):
            info.ambient
        self.assertEqual(ctl.tb_live_handles(), live)
        del info


class Marker(object):
    _korvex_clr_host = Ellipsis


class Casts(LeakFree):
    def test_cast_from(self):
        v = u.Vector3(1, 2, 3)
        result = v._cast_from(v.get_type())
        self.assertEqual(result.status, 1)
        self.assertEqual(type(result.value).__name__, "Object")
        self.assertEqual(error_of(TypeError, lambda: v._cast_from(5)),
                         ("_cast_from() expects a .Net Type argument, got a int object",))
        # Statuses: 0 and -1 without an error give back the object written.
        ctl.tb_script_result(B["Vector3"], "btp_CastFrom", "0")
        self.assertIsNone(v._cast_from(v.get_type()).value)
        ctl.tb_script_result(B["Vector3"], "btp_CastFrom", "-1")
        with self.assertRaises(RuntimeError):
            v._cast_from(v.get_type())
        ctl.tb_script_result(B["Vector3"], "btp_CastFrom", None)
        ctl.tb_throw_next(B["Vector3"], "btp_CastFrom", "System.InvalidCastException", "no")
        with self.assertRaises(RuntimeError):
            v._cast_from(v.get_type())
        # The other structs and the classes never ask.
        m = u.Matrix4.identity
        ctl.tb_call_log_clear()
        for obj in (m, u.BoundingBox(), u.TransformBuilder(0)):
            self.assertIsNone(obj._cast_from(v.get_type()).value)
        self.assertEqual([c for c in log("Matrix4") if c[0].startswith("btp")], [])
        del v, m, result

    def test_struct_helpers(self):
        v = u.Vector3()
        ctl.tb_call_log_clear()
        self.assertIsNone(u.Vector3._cast_as(None).value)
        self.assertIsNone(u.Vector3._cast_as(5).value)
        self.assertIsNone(u.Vector3._cast_to(5).value)
        self.assertFalse(u.Vector3._is_assignable(None))
        self.assertEqual(log("Vector3"), [])
        u.Vector3._cast_to(None)
        self.assertEqual(log("Vector3"), [("btp_CastTo", "variant(0, null)")])
        self.assertIs(type(u.Vector3._cast_to(v).value), u.Vector3)
        self.assertFalse(u.TransformBuilder._is_assignable(u.Matrix4.identity))
        self.assertEqual(log("TransformBuilder"), [])
        del v

    def test_marker_only_object_is_refused(self):
        v = u.Vector3()
        ctl.tb_call_log_clear()
        self.assertEqual(error_of(TypeError, lambda: v.dot(Marker())),
                         ("can't build Vector3 value from 'Marker'",))
        self.assertFalse(u.Vector3._is_assignable(Marker()))
        self.assertEqual(log("Vector3"), [])
        del v

    def test_throwing_assignability_query(self):
        v, f = u.Vector3(), u.FVector3()
        ctl.tb_throw_next(B["Vector3"], "btp_IsAssignable", "System.InvalidOperationException",
                          "query")
        with self.assertRaises(TypeError) as caught:
            v.dot(f)
        self.assertEqual(str(caught.exception),
                         "can't build Vector3 value from 'korvex.kubrix.utilities.FVector3'")
        self.assertIsInstance(caught.exception.__cause__, RuntimeError)
        self.assertIn("query", str(caught.exception.__cause__))
        del v, f, caught

    def test_struct_returned_with_an_error_is_given_back(self):
        v = u.Vector3()
        ctl.tb_script_result(B["Vector3"], "call_000_Normalize#despite_throw", "1")
        ctl.tb_throw_next(B["Vector3"], "call_000_Normalize", "System.ArithmeticException", "x")
        with self.assertRaises(RuntimeError):
            v.normalize()
        del v

    def test_reinit_releases_the_old_handle(self):
        v = u.Vector3(1, 2, 3)
        v.__init__(4, 5, 6)
        self.assertEqual(v.x, 4.0)
        with self.assertRaises(TypeError):
            v.__init__(None)
        self.assertEqual(v.x, 4.0)
        del v


class ByReference(LeakFree):
    def test_decompose(self):
        m = u.Matrix4.identity
        q = u.Quaternion()
        h, hq = handle_text(m), handle_text(q)
        empty = "variant(0, null)"
        one = []
        kept = [None, "kept"]
        rows = [
            # (lists, the in values as logged)
            (([], [], []), [empty] * 3),
            (([None], kept, [q]), [empty, empty, "variant(1, %s)" % hq]),
            ((one, one, one), [empty] * 3),
        ]
        for index, (lists, ins) in enumerate(rows):
            with self.subTest(row=index):
                ctl.tb_call_log_clear()
                self.assertIs(m.decompose(*lists), True)
                self.assertEqual(log("Matrix4"), [("call_000_Decompose", ", ".join([h] + ins))])
                if lists[0] is lists[1]:
                    # Appended, then replaced twice: the rotation alone.
                    self.assertEqual(len(one), 1)
                    self.assertIs(type(one[0]), u.Quaternion)
                else:
                    self.assertEqual([type(l[0]) for l in lists],
                                     [u.Vector3, u.Vector3, u.Quaternion])
        self.assertEqual(kept[1], "kept")
        m.decompose(translation=[], scaling=[], rotation=[])
        del rows, one, q, kept, lists

    def test_decompose_refusals_change_nothing(self):
        m = u.Matrix4.identity
        sub = type("Sub", (list,), {})
        message = "argument should be empty list or list contains default value, not '%s'"
        for args, text in ((((), [], []), message % "tuple"),
                           (([], sub(), []), message % "Sub"),
                           (([5], [], []), "can't build Vector3 value from 'int'"),
                           (([], [], [u.Vector3()]), "can't build Quaternion value from "
                                                     "'korvex.kubrix.utilities.Vector3'")):
            with self.subTest(text=text):
                before = [list(a) for a in args]
                ctl.tb_call_log_clear()
                self.assertEqual(error_of(TypeError, lambda: m.decompose(*args)), (text,))
                self.assertEqual([list(a) for a in args], before)
                self.assertEqual([c for c in log("Matrix4") if c[0] == "call_000_Decompose"], [])

    def test_decompose_throws(self):
        m = u.Matrix4.identity
        for despite in (None, "1"):
            with self.subTest(despite=despite):
                # The out values (and their pinned handles) may come back
                # with the exception: each is given back once.
                ctl.tb_script_result(B["Matrix4"], "call_000_Decompose#despite_throw", despite)
                ctl.tb_throw_next(B["Matrix4"], "call_000_Decompose", "System.Exception", "bad")
                lists = ([], [None, 1], [])
                with self.assertRaises(RuntimeError):
                    m.decompose(*lists)
                self.assertEqual(lists, ([], [None, 1], []))

    def test_to_angle_axis(self):
        q = u.Quaternion()
        h = handle_text(q)
        angle, axis = [], []
        ctl.tb_call_log_clear()
        self.assertIsNone(q.to_angle_axis(angle, axis))
        self.assertEqual((type(angle[0]), type(axis[0])), (float, u.Vector3))
        angle, axis = [1.5], [None, 3]
        q.to_angle_axis(angle=angle, axis=axis)
        self.assertEqual(log("Quaternion"), [
            ("call_000_ToAngleAxis", "%s, 0, variant(0, null)" % h),
            ("call_000_ToAngleAxis", "%s, 1.5, variant(0, null)" % h)])
        # The out angle is the quaternion's (the in value is not read): the
        # zero quaternion turns by nothing.
        self.assertEqual(angle, [0.0])
        self.assertEqual(axis[1], 3)
        for args, text in ((([True], []), "can't build 'Double' from 'bool'"),
                           ((0.0, []), "argument should be empty list or list contains default "
                                       "value, not 'float'")):
            with self.subTest(text=text):
                ctl.tb_call_log_clear()
                self.assertEqual(error_of(TypeError, lambda: q.to_angle_axis(*args)), (text,))
                self.assertEqual(log("Quaternion"), [])
        ctl.tb_script_result(B["Quaternion"], "call_000_ToAngleAxis#despite_throw", "1")
        ctl.tb_throw_next(B["Quaternion"], "call_000_ToAngleAxis", "System.Exception", "bad")
        with self.assertRaises(RuntimeError):
            q.to_angle_axis([], [])
        del angle, axis


class Integers(LeakFree):
    def test_int32_table(self):
        r = u.RelativeRectangle()
        for value, error in ((2.9, None), (2 ** 31, OverflowError), (1e20, OverflowError),
                             (float("inf"), OverflowError), (float("nan"), OverflowError),
                             (True, TypeError)):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                if error is None:
                    r.offset_x = value
                    self.assertEqual(r.offset_x, 2)
                else:
                    with self.assertRaises(error):
                        r.offset_x = value
                    self.assertEqual(log("RelativeRectangle"), [])
        del r

    def test_vertex_declaration_items(self):
        decl = u.VertexDeclaration()
        h = handle_text(decl)
        ctl.tb_call_log_clear()
        with self.assertRaises(IndexError):
            decl[0]  # an empty declaration
        with self.assertRaises(IndexError):
            decl[-1]
        with self.assertRaises(IndexError):
            decl[2 ** 32]
        self.assertEqual(log("VertexDeclaration"), [("btp_SqGetItem", h + ", 0"),
                                                    ("btp_SqGetItem", h + ", -1")])
        with self.assertRaises(TypeError):
            len(decl)
        ctl.tb_script_result(B["VertexDeclaration"], "btp_SqGetItem#code", "0")
        ctl.tb_script_result(B["VertexDeclaration"], "btp_SqGetItem#despite_throw", "1")
        ctl.tb_throw_next(B["VertexDeclaration"], "btp_SqGetItem", "System.Exception", "gone")
        with self.assertRaises(RuntimeError):
            decl[0]
        field = decl.add_field(u.VertexFieldDataType.FLOAT, u.VertexFieldSemantic.POSITION, 0, None)
        self.assertIs(type(field), u.VertexField)
        self.assertIs(type(field.data_type), int)
        ctl.tb_script_result(B["VertexDeclaration"], "btp_SqGetItem#code", None)
        ctl.tb_script_result(B["VertexDeclaration"], "btp_SqGetItem#despite_throw", None)
        self.assertEqual((decl.count, decl[0].data_type, decl[0].alias),
                         (1, u.VertexFieldDataType.FLOAT, None))
        with self.assertRaises(IndexError):
            decl[1]
        # A wrapper without a managed object: the runtime's null reference.
        bare = u.VertexDeclaration.__new__(u.VertexDeclaration)
        with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
            bare[0]
        with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
            bare.count
        del decl, field, bare


class FileSystems(LeakFree):
    def test_zip_constructors(self):
        raw = io.BytesIO(b"PK")
        ctl.tb_call_log_clear()
        for args in ((raw,), (raw, "textures"), ("x.zip",), (None,)):
            u.ZipArchiveFileSystem(*args)
        self.assertEqual([c[0] for c in log("ZipArchiveFileSystem")], [
            "ctor_001_ZipArchiveFileSystem", "ctor_000_ZipArchiveFileSystem",
            "ctor_002_ZipArchiveFileSystem", "ctor_001_ZipArchiveFileSystem"])
        self.assertTrue(log("ZipArchiveFileSystem")[0][1].startswith("variant(2"))
        for bad in (42, io.StringIO("x")):
            self.assertEqual(len(error_of(TypeError, lambda: u.ZipArchiveFileSystem(bad))[0]), 3)
        del raw

    def test_dropped_file_object(self):
        # The binding takes no reference of its own (the archive the managed
        # file system holds goes with it); dropping the caller's while the
        # file system lives is safe.
        raw = io.BytesIO(b"PK")
        before = sys.getrefcount(raw)
        fs = u.ZipArchiveFileSystem(raw)
        del fs
        gc.collect()
        self.assertEqual(sys.getrefcount(raw), before)
        fs = u.ZipArchiveFileSystem(raw)
        del raw
        gc.collect()
        with fs:
            pass
        del fs

    def test_context_manager(self):
        fs = u.MemoryFileSystem()
        h = handle_text(fs)
        ctl.tb_call_log_clear()
        with self.assertRaises(KeyError):
            with fs as entered:
                self.assertIs(entered, fs)
                raise KeyError("propagates")
        self.assertEqual(calls("Korvex.Marlux.Interop.ObjectHost"), [("Dispose", h)])
        self.assertIs(type(u.LocalFileSystem(None)), u.LocalFileSystem)
        self.assertEqual(error_of(TypeError, lambda: u.LocalFileSystem(3)),
                         ("can't build String from 'int'",))
        self.assertEqual(error_of(TypeError, u.FileSystem), ("type has no available constructor",))
        self.assertIs(type(u.MemoryFileSystem._cast_as(fs).value), u.MemoryFileSystem)
        del fs, entered

    def test_io_utils(self):
        ctl.tb_call_log_clear()
        self.assertIsNone(u.IOUtils._cast_to(1).value)
        self.assertFalse(u.IOUtils._is_assignable(u.Vector3()))
        with self.assertRaises(TypeError) as caught:
            u.IOUtils._reinterpret_obj(1)
        self.assertEqual(str(caught.exception),
                         "cannot convert from  'int' to 'korvex.kubrix.utilities.IOUtils'")
        self.assertEqual(log("IOUtils"), [])
        self.assertEqual(error_of(TypeError, u.IOUtils), ("type has no available constructor",))
        del caught

    def test_to_absolute(self):
        # The library places the relative rectangle in the outer one: the
        # outer record's fields and the result's are read in their order.
        r = u.RelativeRectangle.from_scale(0.5, 0.25, 0.125, 0.75)
        r.offset_x, r.offset_y, r.offset_width, r.offset_height = 1, -2, 3, 4
        h = handle_text(r)
        for arg, logged, expected in (
                (t.Size(80, 400), "size(80, 400)", (41, 98, 13, 304)),
                (t.Rectangle(10, 20, 80, 400), "rectangle(10, 20, 80, 400)", (51, 118, 13, 304)),
                (t.Size(0, 0), "size(0, 0)", (1, -2, 3, 4))):
            with self.subTest(arg=logged):
                ctl.tb_call_log_clear()
                rect = r.to_absolute(rect=arg)
                self.assertIs(type(rect), t.Rectangle)
                self.assertEqual((rect.x, rect.y, rect.width, rect.height), expected)
                entry = "call_000_ToAbsolute" if isinstance(arg, t.Size) else "call_001_ToAbsolute"
                self.assertEqual(log("RelativeRectangle"), [(entry, "%s, %s, ptr" % (h, logged))])
        self.assertEqual((r.scale_x, r.scale_y, r.scale_width, r.scale_height),
                         (0.5, 0.25, 0.125, 0.75))
        rect = u.RelativeRectangle().to_absolute(t.Size(1, 2))
        self.assertEqual((rect.x, rect.y, rect.width, rect.height), (0, 0, 0, 0))
        self.assertEqual(error_of(TypeError, lambda: r.to_absolute(None))[0], [
            "argument should be Size, not 'NoneType'", "argument should be Rectangle, not 'NoneType'"])
        del r


class Others(LeakFree):
    def test_transform_builder(self):
        b = u.TransformBuilder(0)
        m = u.Matrix4.identity
        ctl.tb_call_log_clear()
        self.assertIsNot(b.scale(2), b)
        b.scale(1, 2, 3)
        b.scale(u.Vector3())
        self.assertIsNone(b.rotate_degree(u.Vector3(), 0))
        self.assertIs(type(b.rotate_degree(90, u.Vector3())), u.TransformBuilder)
        self.assertIsNone(b.reset())
        self.assertEqual([c[0] for c in log("TransformBuilder")], [
            "call_000_Scale", "call_001_Scale", "call_002_Scale", "call_001_RotateDegree",
            "call_000_RotateDegree", "call_000_Reset"])
        b.compose_order = u.ComposeOrder.PREPEND
        self.assertIs(type(b.compose_order), int)
        self.assertIs(type(b.matrix), u.Matrix4)
        self.assertEqual(error_of(TypeError, lambda: setattr(b, "matrix", None)),
                         ("can't build Matrix4 value from 'NoneType'",))
        messages = error_of(TypeError, lambda: u.TransformBuilder(None, 0))[0]
        self.assertEqual(messages[0], "can't build Matrix4 value from 'NoneType'")
        self.assertEqual(len(error_of(TypeError, u.TransformBuilder)[0]), 2)
        u.TransformBuilder(initial=m, order=1)
        del b, m

    def test_semantic_attribute_and_parse_exception(self):
        ctl.tb_call_log_clear()
        u.SemanticAttribute(u.VertexFieldSemantic.UV)
        u.SemanticAttribute(1, alias=None)
        self.assertEqual([c[0] for c in log("SemanticAttribute")], [
            "ctor_000_SemanticAttribute", "ctor_001_SemanticAttribute"])
        self.assertEqual(len(error_of(TypeError, u.SemanticAttribute)[0]), 2)
        e = u.ParseException(None)
        self.assertEqual(log("ParseException")[0], ("ctor_000_ParseException", "null"))
        with self.assertRaises(TypeError):
            raise e
        del e

    def test_boxes(self):
        ctl.tb_call_log_clear()
        u.BoundingBox(u.Vector3(), u.Vector3())
        u.BoundingBox(0, 0, 0, 1, 1, 1)
        u.BoundingBox()
        self.assertEqual([c[0][:8] for c in log("BoundingBox")],
                         ["ctor_000", "ctor_001", "ctor_002"])
        self.assertEqual(len(error_of(TypeError, lambda: u.BoundingBox(1, 2, 3))[0]), 3)
        box, other, point = u.BoundingBox2D(), u.BoundingBox2D(), u.Vector2()
        ctl.tb_call_log_clear()
        self.assertIsNone(box.merge(point))
        box.merge(other)
        self.assertEqual([c[0] for c in log("BoundingBox2D")],
                         ["call_000_Merge", "call_001_Merge"])
        # The box is first offered to the point form.
        self.assertEqual([c[0] for c in log("Vector2")], ["btp_IsAssignable"])
        self.assertEqual(error_of(TypeError, lambda: box.merge(None))[0][1],
                         "can't build BoundingBox2D value from 'NoneType'")
        self.assertFalse(box == u.BoundingBox())
        self.assertIs(type(box.extent), int)
        del box, other, point


# Reference arithmetic of the checks below: row-major matrices over row
# vectors (p' = p * M, a translation in the last row), quaternions (w, x, y,
# z) whose product a * b applies b first, Euler angles applied X, Y, Z.
def qmul(a, b):
    return (a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0])


def qaxis(angle, axis):
    n = math.sqrt(sum(c * c for c in axis))
    s = math.sin(angle / 2)
    return (math.cos(angle / 2),) + tuple(c / n * s for c in axis)


def qeuler(x, y, z):
    return qmul(qaxis(z, (0, 0, 1)), qmul(qaxis(y, (0, 1, 0)), qaxis(x, (1, 0, 0))))


def mmul(a, b):
    return tuple(sum(a[r * 4 + i] * b[i * 4 + c] for i in range(4))
                 for r in range(4) for c in range(4))


def mdiag(x, y, z, t=(0, 0, 0)):
    return (x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0) + tuple(t) + (1,)


def mrot(q):
    w, x, y, z = q
    return (1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
            2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
            2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
            0, 0, 0, 1)


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


QUARTER = qaxis(math.pi / 2, (0, 0, 1))    # a quarter turn about Z
TRS = (u.Vector3(1, 2, 3), u.Vector3(0, 0, math.pi / 2), u.Vector3(2, 3, 4))


def value_of(v):
    """A result as (its Python type's name, its components)."""
    kind = type(v).__name__
    if kind in ("Vector2", "FVector2"):
        return kind, (v.x, v.y)
    if kind in ("Vector3", "FVector3"):
        return kind, (v.x, v.y, v.z)
    if kind in ("Vector4", "FVector4"):
        return kind, (v.x, v.y, v.z, v.w)
    if kind == "Quaternion":
        return kind, (v.w, v.x, v.y, v.z)
    if kind in ("Matrix4", "FMatrix4"):
        return kind, tuple(getattr(v, n) for n in M)
    if kind in ("BoundingBox", "BoundingBox2D"):
        return kind, (v.extent,) + value_of(v.minimum)[1] + value_of(v.maximum)[1]
    if kind in ("list", "_ArrayWrapper_1BA766B5"):
        return kind, [value_of(item) for item in v]
    return kind, v


def decomposed(m):
    lists = ([], [], [])
    done = m.decompose(*lists)
    return [done] + [l[0] for l in lists]


def angle_axis(q):
    angle, axis = [], []
    q.to_angle_axis(angle, axis)
    return angle + axis


def trs():
    m = u.Matrix4()
    m.set_trs(*TRS)
    return m


def set_vector(v, *args):
    v.set(*args)
    return v


def merged(*values):
    box = u.BoundingBox2D()
    for value in values:
        box.merge(value)
    return box


def built(steps, order=None, initial=None):
    b = (u.TransformBuilder(order) if initial is None
         else u.TransformBuilder(initial, order))
    for name, args in steps:
        same = getattr(b, name)(*args)
        if same is not None:
            assert same == b
    return b.matrix


V3, V4, Q = "Vector3", "Vector4", "Quaternion"
M4, F3 = "Matrix4", "FVector3"
FINITE, INFINITE = u.BoundingBoxExtent.FINITE, u.BoundingBoxExtent.INFINITE
# (what is computed, the value it gives: a type name and its components)
ARITHMETIC = [
    (lambda: u.Vector3(1, 2, 3).dot(u.Vector3(4, 5, 6)), ("float", 32.0)),
    (lambda: u.Vector3(1, 2, 3).cross(u.Vector3(4, 5, 6)), (V3, (-3, 6, -3))),
    (lambda: u.Vector3(3, 0, 4).normalize(), (V3, (0.6, 0, 0.8))),
    (lambda: (u.Vector3(3, 0, 4).length, u.Vector3(3, 0, 4).length2), ("tuple", (5.0, 25.0))),
    (lambda: u.Vector3(1, 0, 0).angle_between(u.Vector3(0, 1, 0)), ("float", math.pi / 2)),
    (lambda: u.Vector3(1, 0, 0).angle_between(u.Vector3(0, 1, 0), u.Vector3(0, 0, -1)),
     ("float", -math.pi / 2)),
    (lambda: u.Vector3(0, math.pi / 2, math.pi).sin(), (V3, (0, 1, math.sin(math.pi)))),
    (lambda: u.Vector3(1, 2, 3).compare_to(u.Vector3(1, 3, 0)), ("int", -1)),
    (lambda: set_vector(u.Vector3(), 1, 2, 3), (V3, (1, 2, 3))),
    (lambda: u.Vector3(2), (V3, (2, 2, 2))),
    (lambda: u.Vector3(t.Color.from_argb(255, 51, 102, 255)), (V3, (0.2, 0.4, 1.0))),
    (lambda: [u.Vector3.ORIGIN, u.Vector3.UNIT_SCALE, u.Vector3.X_AXIS, u.Vector3.Y_AXIS,
              u.Vector3.Z_AXIS],
     ("list", [(V3, (0, 0, 0)), (V3, (1, 1, 1)), (V3, (1, 0, 0)), (V3, (0, 1, 0)),
               (V3, (0, 0, 1))])),
    (lambda: (u.Vector2(3, 4).length, u.Vector2(3, 4).cross(u.Vector2(1, 2)),
              u.Vector2(3, 4).v), ("tuple", (5.0, 2.0, 4.0))),
    (lambda: (u.Vector2(1, 2).equals(u.Vector2(1, 2)), u.Vector2(1, 2).equals(u.Vector2(1, 3)),
              u.FVector2(u.Vector2(1, 2)).equals(u.FVector2(u.Vector2(1, 2))),
              u.FVector2(u.Vector2(1, 2)).equals(u.FVector2(u.Vector2(2, 2)))),
     ("tuple", (True, False, True, False))),
    (lambda: u.Vector4(u.Vector3(1, 2, 3), 4), (V4, (1, 2, 3, 4))),
    (lambda: set_vector(u.Vector4(), 1, 2, 3), (V4, (1, 2, 3, 1))),
    (lambda: u.FVector3(1, 0, 0.1).cross(u.FVector3(0, 1, 0)), (F3, (-f32(0.1), 0, 1))),
    (lambda: u.FVector4(u.Vector3(1, 2, 3), 4), ("FVector4", (1, 2, 3, 4))),
    (lambda: u.Matrix4.translate(1, 2, 3), (M4, mdiag(1, 1, 1, (1, 2, 3)))),
    (lambda: u.Matrix4.translate(u.Vector3(1, 2, 3)), (M4, mdiag(1, 1, 1, (1, 2, 3)))),
    (lambda: u.Matrix4.scale(1, 2, 3), (M4, mdiag(1, 2, 3))),
    (lambda: u.Matrix4(*range(16)).transpose(),
     (M4, tuple(float(c * 4 + r) for r in range(4) for c in range(4)))),
    (lambda: u.Matrix4([float(i) for i in range(16)]).m01, ("float", 1.0)),
    (lambda: u.Matrix4(u.Vector4(1, 2, 3, 4), u.Vector4(), u.Vector4(), u.Vector4()).m03,
     ("float", 4.0)),
    (lambda: u.Matrix4.translate(1, 2, 3).concatenate(u.Matrix4.scale(2)),
     (M4, mdiag(2, 2, 2, (2, 4, 6)))),
    (lambda: u.Matrix4.translate(1, 2, 3).inverse(), (M4, mdiag(1, 1, 1, (-1, -2, -3)))),
    (lambda: u.Matrix4.scale(1, 2, 3).determinant, ("float", 6.0)),
    (lambda: u.Matrix4.rotate(math.pi / 2, u.Vector3(0, 0, 1)), (M4, mrot(QUARTER))),
    (lambda: u.Matrix4.rotate_from_euler(0, 0, math.pi / 2), (M4, mrot(QUARTER))),
    (lambda: u.Matrix4.rotate(u.Quaternion(*QUARTER)), (M4, mrot(QUARTER))),
    (lambda: trs(), (M4, mmul(mmul(mdiag(2, 3, 4), mrot(QUARTER)), mdiag(1, 1, 1, (1, 2, 3))))),
    (lambda: decomposed(trs()),
     ("list", [("bool", True), (V3, (1, 2, 3)), (V3, (2, 3, 4)), (Q, QUARTER)])),
    (lambda: u.Matrix4.translate(1, 2, 3).to_array(),
     ("_ArrayWrapper_1BA766B5", [("float", float(c)) for c in mdiag(1, 1, 1, (1, 2, 3))])),
    (lambda: u.Matrix4.identity, (M4, mdiag(1, 1, 1))),
    (lambda: u.FMatrix4(u.Matrix4.translate(1, 2, 3)).concatenate(u.Matrix4.scale(2)),
     ("FMatrix4", mdiag(2, 2, 2, (2, 4, 6)))),
    (lambda: u.FMatrix4.IDENTITY.concatenate(u.FMatrix4(u.Matrix4.translate(0.1, 0, 0))),
     ("FMatrix4", mdiag(1, 1, 1, (f32(0.1), 0, 0)))),
    (lambda: u.Quaternion(1, 2, 3, 4), (Q, (1, 2, 3, 4))),
    (lambda: u.Quaternion(1, 2, 3, 4).length, ("float", math.sqrt(30))),
    (lambda: u.Quaternion.IDENTITY, (Q, (1, 0, 0, 0))),
    (lambda: u.Quaternion.from_angle_axis(math.pi / 2, u.Vector3(0, 0, 2)), (Q, QUARTER)),
    (lambda: u.Quaternion.from_euler_angle(0.1, 0.2, 0.3), (Q, qeuler(0.1, 0.2, 0.3))),
    (lambda: u.Quaternion.from_euler_angle(u.Vector3(0.1, 0.2, 0.3)), (Q, qeuler(0.1, 0.2, 0.3))),
    (lambda: u.Quaternion(*qeuler(0.1, 0.2, 0.3)).euler_angles(), (V3, (0.1, 0.2, 0.3))),
    (lambda: u.Quaternion(1, 2, 3, 4).concat(u.Quaternion(5, 6, 7, 8)),
     (Q, qmul((1, 2, 3, 4), (5, 6, 7, 8)))),
    (lambda: u.Quaternion(1, 2, 3, 4).conjugate(), (Q, (1, -2, -3, -4))),
    (lambda: u.Quaternion(1, 2, 3, 4).inverse(), (Q, (1 / 30, -2 / 30, -3 / 30, -4 / 30))),
    (lambda: u.Quaternion(1, 2, 3, 4).dot(u.Quaternion(5, 6, 7, 8)), ("float", 70.0)),
    (lambda: u.Quaternion(0, 3, 0, 4).normalize(), (Q, (0, 0.6, 0, 0.8))),
    (lambda: angle_axis(u.Quaternion.from_angle_axis(0.5, u.Vector3(0, 1, 0))),
     ("list", [("float", 0.5), (V3, (0, 1, 0))])),
    (lambda: u.Quaternion.from_rotation(u.Vector3(1, 0, 0), u.Vector3(0, 1, 0)), (Q, QUARTER)),
    (lambda: u.Quaternion.interpolate(0.25, u.Quaternion.IDENTITY, u.Quaternion(*QUARTER)),
     (Q, qaxis(math.pi / 8, (0, 0, 1)))),
    (lambda: u.Quaternion(*QUARTER).to_matrix(), (M4, mrot(QUARTER))),
    (lambda: u.MathUtils.to_degree(math.pi), ("float", f32(math.degrees(f32(math.pi))))),
    (lambda: u.MathUtils.to_radian(180, 90, 0), (V3, (math.pi, math.pi / 2, 0))),
    (lambda: u.MathUtils.to_degree(u.Vector3(math.pi, 0, 0)), (V3, (180, 0, 0))),
    (lambda: (u.MathUtils.clamp(5, 0, 1), u.MathUtils.clamp(-1, 0, 1),
              u.MathUtils.clamp(val=0.5, min=0, max=1)), ("tuple", (1.0, 0.0, 0.5))),
    (lambda: u.BoundingBox(1, 2, 3, 4, 6, 8), ("BoundingBox", (FINITE, 1, 2, 3, 4, 6, 8))),
    (lambda: u.BoundingBox(u.Vector3(4, 6, 8), u.Vector3(1, 2, 3)),
     ("BoundingBox", (FINITE, 1, 2, 3, 4, 6, 8))),
    (lambda: (u.BoundingBox(1, 2, 3, 4, 6, 8).size, u.BoundingBox(1, 2, 3, 4, 6, 8).center),
     ("tuple", (u.Vector3(3, 4, 5), u.Vector3(2.5, 4, 5.5)))),
    (lambda: (u.BoundingBox().extent, u.BoundingBox.NULL.extent, u.BoundingBox.INFINITE.extent),
     ("tuple", (u.BoundingBoxExtent.NULL, u.BoundingBoxExtent.NULL,
                u.BoundingBoxExtent.INFINITE))),
    (lambda: merged(u.Vector2(1, 2), u.Vector2(-1, 5)), ("BoundingBox2D", (FINITE, -1, 2, 1, 5))),
    (lambda: merged(u.Vector2(1, 2), u.BoundingBox2D(u.Vector2(0, 0), u.Vector2(3, 1))),
     ("BoundingBox2D", (FINITE, 0, 0, 3, 2))),
    (lambda: merged(u.Vector2(1, 2), u.BoundingBox2D()), ("BoundingBox2D", (FINITE, 1, 2, 1, 2))),
    (lambda: merged(u.Vector2(1, 2), u.BoundingBox2D.INFINITE, u.Vector2(5, 5)),
     ("BoundingBox2D", (INFINITE, -math.inf, -math.inf, math.inf, math.inf))),
    (lambda: built([("translate", (1, 2, 3)), ("scale", (2,))], u.ComposeOrder.APPEND),
     (M4, mdiag(2, 2, 2, (2, 4, 6)))),
    (lambda: built([("translate", (1, 2, 3)), ("scale", (2,))], u.ComposeOrder.PREPEND),
     (M4, mdiag(2, 2, 2, (1, 2, 3)))),
    (lambda: built([("append", (u.Matrix4.scale(2),))], u.ComposeOrder.PREPEND,
                   u.Matrix4.translate(1, 2, 3)), (M4, mdiag(2, 2, 2, (2, 4, 6)))),
    (lambda: built([("prepend", (u.Matrix4.scale(2),))], u.ComposeOrder.APPEND,
                   u.Matrix4.translate(1, 2, 3)), (M4, mdiag(2, 2, 2, (1, 2, 3)))),
    (lambda: built([("rotate_degree", (90, u.Vector3(0, 0, 1)))], 0), (M4, mrot(QUARTER))),
    (lambda: built([("rotate_degree", (u.Vector3(0, 0, 90), u.RotationOrder.XYZ))], 0),
     (M4, mrot(QUARTER))),
    (lambda: built([("rotate_radian", (math.pi / 2, u.Vector3(0, 0, 1)))], 0),
     (M4, mrot(QUARTER))),
    (lambda: built([("rotate_euler_degree", (0, 0, 90))], 0), (M4, mrot(QUARTER))),
    (lambda: built([("rotate", (u.Quaternion(*QUARTER),))], 0), (M4, mrot(QUARTER))),
    (lambda: built([("translate", (u.Vector3(1, 2, 3),)), ("scale", (1, 2, 3))], 0),
     (M4, mdiag(1, 2, 3, (1, 4, 9)))),
    (lambda: built([("rearrange", (k.Axis.Y_AXIS, k.Axis.Z_AXIS, k.Axis.X_AXIS))], 0),
     (M4, (0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1))),
    (lambda: built([("scale", (2,)), ("reset", ())], 0), (M4, mdiag(1, 1, 1))),
]


class Arithmetic(LeakFree):
    def assert_close(self, got, expected):
        if isinstance(expected, (tuple, list)) and not isinstance(got, u.Vector3):
            self.assertEqual(len(got), len(expected))
            for g, e in zip(got, expected):
                self.assert_close(g, e)
        elif isinstance(expected, u.Vector3):
            self.assert_close(value_of(got), value_of(expected))
        elif isinstance(got, float) and not isinstance(expected, bool):
            self.assertAlmostEqual(got, expected, places=9)
        else:
            self.assertEqual(got, expected)

    def test_values(self):
        for index, (compute, expected) in enumerate(ARITHMETIC):
            with self.subTest(row=index):
                self.assert_close(value_of(compute()), expected)

    def test_transform(self):
        node = k.Node("n")
        tr = node.transform
        self.assertEqual(value_of(tr.scale), (V3, (1, 1, 1)))
        self.assertEqual(value_of(tr.rotation), (Q, (1, 0, 0, 0)))
        same = tr.set_translation(1, 2, 3).set_scale(2, 3, 4).set_euler_angles(0, 0, 90)
        self.assertTrue(same == tr)
        self.assertEqual(value_of(node.transform.translation), (V3, (1, 2, 3)))
        self.assertEqual(value_of(node.transform.scale), (V3, (2, 3, 4)))
        self.assert_close(value_of(tr.rotation), (Q, QUARTER))
        self.assert_close(value_of(tr.euler_angles), (V3, (0, 0, 90)))
        self.assert_close(value_of(tr.transform_matrix), value_of(trs()))
        tr.set_rotation(0.5, 0.5, 0.5, 0.5)
        self.assertEqual(value_of(tr.rotation), (Q, (0.5, 0.5, 0.5, 0.5)))
        tr.transform_matrix = u.Matrix4.translate(4, 5, 6)
        self.assert_close([value_of(tr.translation), value_of(tr.scale), value_of(tr.rotation)],
                          [(V3, (4, 5, 6)), (V3, (1, 1, 1)), (Q, (1, 0, 0, 0))])
        tr.euler_angles = u.Vector3(90, 0, 0)
        self.assert_close(value_of(tr.rotation), (Q, qaxis(math.pi / 2, (1, 0, 0))))
        for name, args, prop in (("set_geometric_translation", (1, 2, 3), "geometric_translation"),
                                 ("set_geometric_scaling", (4, 5, 6), "geometric_scaling"),
                                 ("set_pre_rotation", (7, 8, 9), "pre_rotation")):
            with self.subTest(name=name):
                self.assertTrue(getattr(tr, name)(*args) == tr)
                self.assertEqual(value_of(getattr(tr, prop)), (V3, args))
        del node, tr, same

    def test_world_transform(self):
        parent, child = k.Node("p"), k.Node("c")
        child.parent_node = parent
        parent.transform.set_translation(10, 0, 0)
        child.transform.set_scale(2, 2, 2).set_geometric_translation(1, 0, 0)
        # The child's own transform comes first, then its parent's.
        self.assert_close(value_of(child.evaluate_global_transform(False)),
                          (M4, mdiag(2, 2, 2, (10, 0, 0))))
        self.assert_close(value_of(child.evaluate_global_transform(True)),
                          (M4, mdiag(2, 2, 2, (12, 0, 0))))
        world = child.global_transform
        self.assert_close([value_of(world.translation), value_of(world.scale),
                           value_of(world.rotation), value_of(world.transform_matrix)],
                          [(V3, (10, 0, 0)), (V3, (2, 2, 2)), (Q, (1, 0, 0, 0)),
                           (M4, mdiag(2, 2, 2, (10, 0, 0)))])
        parent.transform.set_euler_angles(0, 0, 90)
        self.assert_close(value_of(child.global_transform.euler_angles), (V3, (0, 0, 90)))
        del parent, child, world

    def test_box_of_a_geometry(self):
        mesh = k.entities.Mesh()
        self.assertEqual(u.BoundingBox.from_geometry(mesh).extent, u.BoundingBoxExtent.NULL)
        for point in ((1, 5, -2), (3, 0, 4), (-1, 2, 0)):
            mesh.control_points.append(u.Vector4(*point))
        self.assertEqual(value_of(u.BoundingBox.from_geometry(mesh)),
                         ("BoundingBox", (FINITE, -1, 0, -2, 3, 5, 4)))
        with self.assertRaises(RuntimeError) as caught:
            u.BoundingBox.from_geometry(None)
        self.assertIn("ArgumentNullException", str(caught.exception))
        del mesh

    def test_text(self):
        rows = [(u.Vector3(1, 2.5, -3), "(1, 2.5, -3)"), (u.Vector2(0.1, 1e-05), "(0.1, 1e-05)"),
                (u.FVector3(0.1, 0, 2 ** 24 + 1), "(0.1, 0, 16777216)"),
                (u.Vector4(1, 2, 3), "(1, 2, 3, 1)"), (u.Quaternion(1, 2, 3, 4), "(1, 2, 3, 4)"),
                (u.Matrix4.translate(1, 2, 3),
                 "((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (1, 2, 3, 1))")]
        for value, text in rows:
            with self.subTest(text=text):
                self.assertEqual((repr(value), str(value)), (text, text))


if __name__ == "__main__":
    unittest.main()
