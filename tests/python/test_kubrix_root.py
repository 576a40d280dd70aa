"""The 3D root namespace: its enumerations, the registration of its classes,
the binding lists of the classes built so far, their dispatch as the call
log sees it, their values and failures, and the item slot of
PropertyCollection."""

import datetime
import enum
import decimal
import pickle
import unittest
import uuid

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of

from korvex_testbed import LeakFree, calls
from argument_refusals import missing, too_many
from kubrix_root_fixture import (A3D, ASSET, BONE_POSE, COLLECTION, CUSTOM, ENTITY, EXPORT_EXC,
                                 FORMAT, FORMAT_TYPE, GLOBAL, HELPERS, IMPORT_EXC, NAMED, NODE, NS,
                                 POSE, PROPERTY, RENDER_OPTIONS, SCENE, SCENE_OBJECT, TRANSFORM,
                                 chains_without, check_bind_order, type_error, unbound_text, wrap)


# Each class's entry points in binding order, as its table lists them.
BIND_ORDER = {
    "A3DObject": (A3D, ["ctor_000_A3DObject", "ctor_001_A3DObject", "call_000_RemoveProperty",
                        "call_001_RemoveProperty", "call_000_GetProperty",
                        "call_000_SetProperty", "call_000_FindProperty", "get_Name", "set_Name",
                        "get_Properties"] + HELPERS),
    "SceneObject": (SCENE_OBJECT, ["get_Scene"] + HELPERS),
    "Entity": (ENTITY, ["call_000_GetBoundingBox", "call_000_GetEntityRendererKey",
                        "get_ParentNodes", "get_Excluded", "set_Excluded", "get_ParentNode",
                        "set_ParentNode"] + HELPERS),
    "INamedObject": (NAMED, ["get_Name", "btp_TypeOf", "btp_CastTo", "btp_CastAs",
                             "btp_IsAssignable"]),
    "Property": (PROPERTY, ["call_000_GetBindPoint", "call_000_GetKeyframeSequence", "get_Value",
                            "set_Value", "get_Name", "set_Name", "get_ValueType"] + HELPERS),
    "PropertyCollection": (COLLECTION, ["call_000_RemoveProperty", "call_001_RemoveProperty",
                                        "call_000_FindProperty", "get_Count",
                                        "btp_SqGetItem"] + HELPERS),
    "CustomObject": (CUSTOM, ["ctor_000_CustomObject", "ctor_001_CustomObject"] + HELPERS),
    "Pose": (POSE, ["ctor_000_Pose", "ctor_001_Pose", "call_000_AddBonePose",
                    "call_001_AddBonePose", "get_PoseType", "set_PoseType",
                    "get_BonePoses"] + HELPERS),
    "BonePose": (BONE_POSE, ["ctor_000_BonePose", "get_Node", "set_Node", "get_Matrix",
                             "set_Matrix", "get_IsLocal", "set_IsLocal"] + HELPERS),
    "ImportException": (IMPORT_EXC, ["ctor_000_ImportException"] + HELPERS),
    "ExportException": (EXPORT_EXC, ["ctor_000_ExportException"] + HELPERS),
    "Node": (NODE, ["ctor_000_Node", "ctor_001_Node", "ctor_002_Node"]
             + ["call_%03d_CreateChildNode" % i for i in range(5)]
             + ["call_000_GetChild", "call_001_GetChild", "call_000_Merge",
                "call_000_EvaluateGlobalTransform", "call_000_GetBoundingBox", "call_000_AddEntity",
                "call_000_AddChildNode", "call_000_SelectSingleObject", "call_000_SelectObjects",
                "get_AssetInfo", "set_AssetInfo", "get_Visible", "set_Visible", "get_ChildNodes",
                "get_Entity", "set_Entity", "get_Excluded", "set_Excluded", "get_Entities",
                "get_MetaDatas", "get_Materials", "get_Material", "set_Material", "get_ParentNode",
                "set_ParentNode", "get_Transform", "get_GlobalTransform"] + HELPERS),
    "Scene": (SCENE, ["ctor_%03d_Scene" % i for i in range(4)]
              + ["call_%03d_Open" % i for i in range(3)] + ["call_%03d_Save" % i for i in range(5)]
              + ["call_%03d_Render" % i for i in range(5)]
              + ["call_000_GetAnimationClip", "call_000_Clear", "call_000_CreateAnimationClip",
                 "call_000_FromFile", "get_SubScenes", "get_Library", "get_AnimationClips",
                 "get_CurrentAnimationClip", "set_CurrentAnimationClip", "get_AssetInfo",
                 "set_AssetInfo", "get_Poses", "get_RootNode"] + HELPERS),
    "Transform": (TRANSFORM, ["call_000_Set" + n for n in (
                      "GeometricTranslation", "GeometricScaling", "GeometricRotation", "Translation",
                      "Scale", "EulerAngles", "Rotation", "PreRotation", "PostRotation")]
                  + [a + n for n in ("GeometricTranslation", "GeometricScaling",
                                     "GeometricRotation", "Translation", "Scale", "PreRotation",
                                     "PostRotation", "EulerAngles", "Rotation", "TransformMatrix")
                     for a in ("get_", "set_")] + HELPERS),
    "GlobalTransform": (GLOBAL, ["get_Translation", "get_Scale", "get_EulerAngles", "get_Rotation",
                                 "get_TransformMatrix"] + HELPERS),
    "AssetInfo": (ASSET, ["ctor_000_AssetInfo", "ctor_001_AssetInfo"]
                  + [a + n for n in (
                      "CreationTime", "ModificationTime", "Ambient", "Url", "ApplicationVendor",
                      "Copyright", "ApplicationName", "ApplicationVersion", "Title", "Subject",
                      "Author", "Keywords", "Revision", "Comment", "UnitName", "UnitScaleFactor",
                      "CoordinatedSystem", "UpVector") for a in ("get_", "set_")] + HELPERS),
    "ImageRenderOptions": (RENDER_OPTIONS, ["ctor_000_ImageRenderOptions", "get_BackgroundColor",
                                            "set_BackgroundColor", "get_AssetDirectories",
                                            "set_AssetDirectories", "get_EnableShadows",
                                            "set_EnableShadows"] + HELPERS),
    "FileFormat": (FORMAT, ["call_000_Detect", "call_001_Detect", "call_000_GetFormatByExtension",
                            "call_000_CreateLoadOptions", "call_000_CreateSaveOptions",
                            "get_CanExport", "get_CanImport", "get_Extension", "get_Extensions",
                            "get_ContentType", "get_FileFormatType"]
                   + ["getsa_" + n for n in (
                       "FBX6100ASCII FBX6100Binary FBX7200ASCII FBX7200Binary FBX7300ASCII "
                       "FBX7300Binary FBX7400ASCII FBX7400Binary FBX7500ASCII FBX7500Binary "
                       "FBX7600ASCII FBX7600Binary FBX7700ASCII FBX7700Binary MayaASCII MayaBinary "
                       "STLBinary STLASCII WavefrontOBJ Discreet3DS Collada Universal3D GLTF GLTF2 "
                       "GLTF_Binary GLTF2_Binary PDF DXF PLY XBinary XText Draco Microsoft3MF "
                       "RvmText RvmBinary ASE SiemensJT8 SiemensJT9 AMF VRML Korvex3DWeb HTML5 Zip "
                       "USD USDZ Xyz Pcd PcdBinary").split()] + HELPERS),
    "FileFormatType": (FORMAT_TYPE, ["get_Extension"] + ["getsa_" + n for n in (
                           "Maya FBX STL WavefrontOBJ Discreet3DS COLLADA Universal3D PDF GLTF DXF "
                           "PLY X Draco Microsoft3MF Rvm ASE Zip USD Pcd Xyz SiemensJT AMF VRML "
                           "HTML5 Korvex3DWeb").split()] + HELPERS),
}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class Enumerations(LeakFree):
    TABLE = [
        (k.Axis, [("X_AXIS", 0), ("Y_AXIS", 1), ("Z_AXIS", 2)]),
        (k.CoordinatedSystem, [("RIGHT_HANDED", 0), ("LEFT_HANDED", 1)]),
        (k.FileContentType, [("BINARY", 0), ("ASCII", 1)]),
        (k.PoseType, [("BIND_POSE", 0), ("SNAPSHOT", 1)]),
        (k.PropertyFlags, [("NONE", 0), ("NOT_SERIALIZABLE", 1), ("USER_DEFINED", 2),
                           ("ANIMATABLE", 4), ("ANIMATED", 8), ("HIDDEN", 16)]),
    ]

    def test_members_and_marks(self):
        import enum
        for enum_type, members in self.TABLE:
            with self.subTest(enum=enum_type.__name__):
                self.assertTrue(issubclass(enum_type, enum.IntEnum))
                self.assertEqual([(m.name, m.value) for m in enum_type], members)
                self.assertEqual(enum_type.__module__, "korvex.kubrix")
                self.assertIs(vars(enum_type)["_korvex_clr_castable_obj"], Ellipsis)
                member = list(enum_type)[-1]
                self.assertIs(pickle.loads(pickle.dumps(member)), member)

    def test_builtins(self):
        self.assertIs(k.Axis._type_of, k.Axis.X_AXIS._type_of)
        self.assertEqual(type(k.Axis.X_AXIS.get_type()).__name__, "Type")
        self.assertEqual(type(k.Axis.Y_AXIS._as_uni_enum()).__name__, "Enum")
        with self.assertRaises(TypeError):
            k.Axis.get_type()
        ctl.tb_call_log_clear()
        for value in (k.Axis._cast_to(5), k.Axis._cast_as(None), k.Axis.X_AXIS._cast_from(1)):
            self.assertEqual((value.status, value.value), (0, None))
        self.assertEqual(calls(NS + "WrpCs_Axis_4F601FE9"), [])
        self.assertEqual(type_error(lambda: k.Axis._reinterpret_obj(1)),
                         ("_reinterpret_obj() expects a .Net Object argument, got a int object",))

    def test_a_cast_to_no_member_raises(self):
        binding = NS + "WrpCs_Property_0C71FCBC"
        ctl.tb_script_result(binding, "btp_CastTo", "1")
        ctl.tb_script_result(binding, "btp_CastTo.value", "3")
        with self.assertRaises(ValueError):
            k.PropertyFlags._cast_to(k.A3DObject())
        ctl.tb_script_result(binding, "btp_CastTo.value", "8")
        self.assertIs(k.PropertyFlags._cast_to(None).value, k.PropertyFlags.ANIMATED)

    def test_testbed_values_are_read_at_import(self):
        # 255 fits the byte-based PropertyFlags; a repeated value is an alias.
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control()\n"
                "c.tb_enum_set_value('Korvex.Kubrix.PropertyFlags', 'Hidden', 255)\n"
                "c.tb_enum_set_value('Korvex.Kubrix.Axis', 'ZAxis', 1)\n"
                "import korvex.kubrix as k\n"
                "print(json.dumps([int(k.PropertyFlags.HIDDEN), k.Axis.Z_AXIS is k.Axis.Y_AXIS,"
                " [m.name for m in k.Axis]]))")
        self.assertEqual(korvex_testbed.run_fresh_json(code), [255, True, ["X_AXIS", "Y_AXIS"]])


class Registration(unittest.TestCase):
    def test_marks(self):
        named = {"A3DObject", "AssetInfo", "CustomObject", "Entity", "ImageRenderOptions", "Node",
                 "Pose", "Property", "Scene", "SceneObject", "Transform"}
        plain = {"BonePose", "ExportException", "FileFormat", "FileFormatType",
                 "GlobalTransform", "INamedObject", "ImportException"}
        iterable = k._marlux._interop._IterableWrapper
        for name in named | plain | {"PropertyCollection"}:
            with self.subTest(name=name):
                own = vars(getattr(k, name))
                self.assertIsNone(own["_korvex_clr_host"])
                self.assertIsNone(own["_korvex_clr_castable_obj"])
                if name in plain:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                    continue
                mark = k.INamedObject if name in named else iterable
                self.assertEqual(own["_additional_interfaces"], {mark})
                self.assertEqual(own["_implicit_interfaces"], {mark})

    def test_bases_and_closed_types(self):
        for name, base in (("SceneObject", k.A3DObject), ("Entity", k.SceneObject),
                           ("Node", k.SceneObject), ("Scene", k.SceneObject),
                           ("Transform", k.A3DObject), ("Pose", k.A3DObject),
                           ("BonePose", object), ("PropertyCollection", object)):
            with self.subTest(name=name):
                self.assertIs(getattr(k, name).__base__, base)
                with self.assertRaises(TypeError):
                    type("Sub", (getattr(k, name),), {})

    def test_types_map_keys(self):
        # A managed object comes back as the Python type its name maps to.
        prop = wrap("Property")
        for name in ("Node", "Scene", "INamedObject", "PropertyCollection"):
            with self.subTest(name=name):
                carrier = k.A3DObject()
                handle = ctl.tb_object_new("Korvex.Kubrix." + name, 0)
                ctl.tb_prop_set_object(handle_of(carrier), "Properties", handle)
                ctl.tb_handle_free(handle)
                prop.value = carrier.properties
                self.assertIs(type(prop.value), getattr(k, name))

    def test_no_constructor(self):
        for name in ("SceneObject", "Entity", "INamedObject", "Property", "PropertyCollection"):
            with self.subTest(name=name):
                self.assertEqual(type_error(getattr(k, name)),
                                 ("type has no available constructor",))


class Binding(unittest.TestCase):
    def test_import_binds_enumerations_only(self):
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control(); c.tb_bind_log_clear()\n"
                "import korvex.kubrix\n"
                "rows = [c.tb_bind_log_entry(i).split('\\t') for i in range(c.tb_bind_log_count())]\n"
                "print(json.dumps(sorted(set(r[1] for r in rows if r[1].startswith('WrpNs_')))))")
        self.assertEqual(korvex_testbed.run_fresh_json(code), sorted(
            NS + b for b in ("WrpCs_Axis_4F601FE9", "WrpCs_Coordina_17D28947",
                             "WrpCs_FileCont_7324C577", "WrpCs_PoseType_8594A584",
                             "WrpCs_Property_0C71FCBC", "WrpNs_Animation.WrpCs_Extrapol_A8484F67",
                             "WrpNs_Animation.WrpCs_Interpol_E625E548",
                             "WrpNs_Animation.WrpCs_StepMode_8D886E7C",
                             "WrpNs_Animation.WrpCs_Weighted_9EACF1FD",
                             "WrpNs_Entities.WrpCs_Aperture_2472B57E",
                             "WrpNs_Entities.WrpCs_CurveDim_0818D3EE",
                             "WrpNs_Entities.WrpCs_LightTyp_B1A38D49",
                             "WrpNs_Entities.WrpCs_MappingM_48C85ADB",
                             "WrpNs_Entities.WrpCs_NurbsTyp_577D7A73",
                             "WrpNs_Entities.WrpCs_PatchDir_A473E729",
                             "WrpNs_Entities.WrpCs_Projecti_22117D5D",
                             "WrpNs_Entities.WrpCs_Referenc_FF09A48C",
                             "WrpNs_Entities.WrpCs_Rotation_48CC0414",
                             "WrpNs_Entities.WrpCs_Skeleton_E66F30B5",
                             "WrpNs_Entities.WrpCs_SplitMes_9681C0EF",
                             "WrpNs_Entities.WrpCs_TextureM_F4E9CFE7",
                             "WrpNs_Entities.WrpCs_VertexEl_011E1A1A",
                             "WrpNs_Formats.WrpCs_ColladaT_A99AEA46",
                             "WrpNs_Formats.WrpCs_DracoCom_9907B850",
                             "WrpNs_Formats.WrpCs_GltfEmbe_79B03ED9",
                             "WrpNs_Formats.WrpCs_PdfLight_F398A163",
                             "WrpNs_Formats.WrpCs_PdfRende_9980AAAA",
                             "WrpNs_Render.WrpCs_BlendFac_94989038",
                             "WrpNs_Shading.WrpCs_AlphaSou_1D6F9632",
                             "WrpNs_Shading.WrpCs_Renderin_1EC0C39B",
                             "WrpNs_Shading.WrpCs_ShadingL_C8EE4C06",
                             "WrpNs_Shading.WrpCs_TextureF_D33DA05C",
                             "WrpNs_Shading.WrpCs_WrapMode_23D0A93F",
                             "WrpNs_Render.WrpCs_CompareF_05D43103",
                             "WrpNs_Render.WrpCs_CubeFace_A813AB3A",
                             "WrpNs_Render.WrpCs_CullFace_A43D001D",
                             "WrpNs_Render.WrpCs_DrawOper_75FA5898",
                             "WrpNs_Render.WrpCs_EntityRe_81CDEE8B",
                             "WrpNs_Render.WrpCs_FrontFac_30EA60FF",
                             "WrpNs_Render.WrpCs_IndexDat_9629CA30",
                             "WrpNs_Render.WrpCs_PixelFor_A362749B",
                             "WrpNs_Render.WrpCs_PolygonM_8FA7FB92",
                             "WrpNs_Render.WrpCs_PresetSh_A791D255",
                             "WrpNs_Render.WrpCs_RenderQu_89726CF3",
                             "WrpNs_Render.WrpCs_RenderSt_A69992D2",
                             "WrpNs_Render.WrpCs_ShaderSt_552541FC",
                             "WrpNs_Render.WrpCs_StencilA_945A3465",
                             "WrpNs_Render.WrpCs_TextureT_CF65CCC2",
                             "WrpNs_Utilities.WrpCs_Bounding_E55C5D1A",
                             "WrpNs_Utilities.WrpCs_ComposeO_6A8C3F65",
                             "WrpNs_Utilities.WrpCs_Rotation_FE1559BD",
                             "WrpNs_Utilities.WrpCs_VertexFi_D6FFBBBE",
                             "WrpNs_Utilities.WrpCs_VertexFi_ECBF444A")))

    def test_bind_order(self):
        check_bind_order(self, k, BIND_ORDER)


class Validity(unittest.TestCase):
    def test_an_unbound_base(self):
        own = unbound_text(A3D, "call_000_FindProperty")
        chained = ["one or more refereced type is not initialized", own]
        self.assertEqual(chains_without(
            A3D + "::call_000_FindProperty",
            "(lambda: k.A3DObject(), lambda: k.Node(), lambda: k.Entity._type_of(),"
            " lambda: k.Node(), lambda: k.BonePose(), lambda: k.INamedObject._type_of())"),
            [[own], chained, chained, chained, None, None])


class Objects(LeakFree):
    def test_a3dobject_dispatch(self):
        ctl.tb_call_log_clear()
        a = k.A3DObject("b\U0001F600\u00e9")
        k.A3DObject()
        k.A3DObject(name=None)
        a.remove_property(None)
        a.remove_property("c")
        a.find_property(None)
        self.assertEqual([c[:2] for c in calls(A3D)], [
            ("ctor_000_A3DObject", '"b\U0001F600\u00e9"'), ("ctor_001_A3DObject", ""),
            ("ctor_000_A3DObject", "null"),
            ("call_000_RemoveProperty", handle_text(a) + ", null"),
            ("call_001_RemoveProperty", handle_text(a) + ', "c"'),
            ("call_000_FindProperty", handle_text(a) + ", null")])

    def test_a3dobject_refusals(self):
        a = k.A3DObject()
        ctl.tb_call_log_clear()
        messages = type_error(lambda: k.A3DObject(1))[0]
        self.assertEqual(messages[0], "can't build String from 'int'")
        self.assertRegex(messages[1], too_many(0, 1))
        rows = [
            (lambda: a.remove_property(1), (["can't build Property value from 'int'",
                                             "can't build String from 'int'"],)),
            (lambda: a.set_property("v", object()), ("unknown variant type",)),
            (lambda: setattr(a, "name", 1), ("can't build String from 'int'",)),
        ]
        for call, args in rows:
            with self.subTest(args=args):
                self.assertEqual(type_error(call), args)
        with self.assertRaises(TypeError):
            del a.name
        self.assertEqual(calls(A3D), [])

    def test_values(self):
        a = k.A3DObject()
        for text in ("", "plain", "\u00e9\u4e2d", "\U0001F600", "x\ud800y"):
            with self.subTest(text=text):
                a.name = text
                self.assertEqual(a.name, text)
        ctl.tb_call_log_clear()
        for value in (True, 1, [1, 2], None):
            a.set_property("p", value)
        self.assertEqual([c[1].split(", ", 2)[-1] for c in calls(A3D)],
                         ["variant(5)", "variant(6)", "variant(15)", "variant(0, <invalid>)"])

    def test_named_values_round_trip(self):
        a = k.A3DObject()
        node = k.Node("n")
        stamp = datetime.datetime(2020, 1, 2, 3, 4, 5)
        rows = [(True, True), (-7, -7), (2 ** 40, 2 ** 40), (2.5, 2.5), ("t\U0001F600", "t\U0001F600"),
                (b"ab", bytearray(b"ab")), (bytearray(), bytearray()), (None, None),
                (decimal.Decimal("1.25"), decimal.Decimal("1.25")), (stamp, stamp),
                (datetime.timedelta(seconds=3), datetime.timedelta(seconds=3)),
                (uuid.UUID(int=5), uuid.UUID(int=5)), (node, node)]
        for value, expected in rows:
            with self.subTest(kind=type(value).__name__):  # keeps no wrapper
                a.set_property("p", value)
                got = a.get_property("p")
                self.assertEqual(type(got), type(expected))
                self.assertEqual(got, expected)
        a.set_property("list", [1, "x"])
        self.assertEqual(list(a.get_property("list")), [1, "x"])
        self.assertIsNone(a.get_property("never set"))
        a.set_property("p", 1)
        with self.assertRaises(TypeError):
            a.set_property("p", object())
        self.assertEqual(a.get_property("p"), 1)  # a value that cannot be read keeps the old

    def test_entity_properties(self):
        entity, node = wrap("Entity"), wrap("Node")
        entity.excluded = True
        self.assertIs(entity.excluded, True)
        self.assertEqual(type_error(lambda: setattr(entity, "excluded", 1)),
                         ("can't build bool from 'int'",))
        entity.parent_node = node
        first, second = entity.parent_node, entity.parent_node
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        self.assertIs(type(first), k.Node)
        entity.parent_node = None
        self.assertIsNone(entity.parent_node)

    def test_inamedobject(self):
        a = k.A3DObject("n")
        named = k.INamedObject._cast_to(a).value
        self.assertIs(type(named), k.INamedObject)
        self.assertEqual(named.name, "n")
        self.assertNotEqual(named, a)
        self.assertTrue(k.INamedObject._is_assignable(a))
        self.assertFalse(k.INamedObject._is_assignable(1))
        ctl.tb_call_log_clear()
        for value in (k.INamedObject._cast_as(None), k.INamedObject._cast_as(5)):
            self.assertEqual((value.status, value.value), (0, None))
        self.assertEqual(calls(NAMED), [])
        for value, name in ((None, "NoneType"), (a, "korvex.kubrix.A3DObject"), (1, "int")):
            with self.subTest(name=name):
                self.assertEqual(type_error(lambda: k.INamedObject._reinterpret_obj(value)),
                                 ("cannot convert from  '%s' to 'korvex.kubrix.INamedObject'"
                                  % name,))

    def test_property(self):
        prop = wrap("Property")
        prop.value = 2.5
        self.assertEqual(prop.value, 2.5)
        type_handle = ctl.tb_type_object("System.Int32")
        ctl.tb_prop_set_object(handle_of(prop), "ValueType", type_handle)
        ctl.tb_handle_free(type_handle)
        self.assertEqual(type(prop.value_type).__name__, "Type")
        with self.assertRaises(AttributeError):
            prop.value_type = None

    def test_pose_and_bone_pose(self):
        ctl.tb_call_log_clear()
        pose = k.Pose()
        k.Pose("n")
        self.assertEqual([c[:2] for c in calls(POSE)],
                         [("ctor_001_Pose", ""), ("ctor_000_Pose", '"n"')])
        pose.pose_type = k.PoseType.SNAPSHOT
        self.assertIs(type(pose.pose_type), int)
        self.assertEqual(pose.pose_type, 1)
        pose.pose_type = 2.9
        self.assertEqual(pose.pose_type, 2)
        for value in (True, None, 2 ** 31):
            with self.subTest(value=value):
                with self.assertRaises((TypeError, OverflowError)):
                    pose.pose_type = value
        bone = k.BonePose()
        self.assertIsNone(bone.node)
        bone.is_local = True
        self.assertIs(bone.is_local, True)
        self.assertFalse(hasattr(bone, "name"))
        # One signature: the parser's own error, no list.
        self.assertIsInstance(type_error(lambda: k.BonePose(1))[0], str)

    def test_custom_object_and_exceptions(self):
        ctl.tb_call_log_clear()
        k.CustomObject()
        k.CustomObject("x")
        k.CustomObject(name=None)
        self.assertEqual([c[0] for c in calls(CUSTOM)],
                         ["ctor_000_CustomObject", "ctor_001_CustomObject",
                          "ctor_001_CustomObject"])
        self.assertEqual(len(type_error(lambda: k.CustomObject("a", "b"))[0]), 2)
        for cls, binding in ((k.ImportException, IMPORT_EXC), (k.ExportException, EXPORT_EXC)):
            with self.subTest(cls=cls.__name__):
                ctl.tb_call_log_clear()
                error = cls("m")
                cls(None)
                self.assertEqual([c[1] for c in calls(binding)], ['"m"', "null"])
                self.assertNotIsInstance(error, BaseException)
                self.assertEqual(type_error(cls),
                                 (missing("msg", 1),))
                with self.assertRaises(TypeError):
                    raise error

    def test_failures_reported_as_success(self):
        # A cast status of -1 without an error is an error.
        ctl.tb_script_result(NAMED, "btp_CastTo", "-1")
        with self.assertRaises(RuntimeError):
            k.INamedObject._cast_to(k.A3DObject())

    def test_marker_only_objects_are_refused(self):
        class Marked(object):
            _korvex_clr_host = None
        a = k.A3DObject()
        ctl.tb_call_log_clear()
        self.assertEqual(type_error(lambda: a.remove_property(Marked())),
                         (["can't build Property value from 'Marked'",
                           "can't build String from 'Marked'"],))
        self.assertFalse(k.A3DObject._is_assignable(Marked()))
        self.assertEqual(calls(A3D), [])

    def test_handles_returned_with_an_error_are_given_back(self):
        # LeakFree checks that both handles were released.
        a = k.A3DObject()
        a.set_property("p", 1)  # so that the finder answers a handle
        for entry, call in (("ctor_001_A3DObject", lambda: k.A3DObject()),
                            ("call_000_FindProperty", lambda: a.find_property("p"))):
            with self.subTest(entry=entry):
                ctl.tb_script_result(A3D, entry + "#despite_throw", "1")
                ctl.tb_throw_next(A3D, entry, "System.InvalidOperationException", "no")
                with self.assertRaises(RuntimeError):
                    call()

    def test_find_property_answers_what_was_set(self):
        a = k.A3DObject()
        a.set_property("mass", 5)
        a.set_property("label", "hero")
        # (the name asked for, the value of the property found; None: none)
        for name, value in (("mass", 5), ("label", "hero"), ("missing", None), ("Mass", None)):
            with self.subTest(name=name):
                found = a.find_property(name)
                if value is None:
                    self.assertIsNone(found)
                    continue
                self.assertEqual((type(found), found.name, found.value), (k.Property, name, value))
                self.assertEqual(found, a.properties.find_property(name))  # the object's own

    def test_a_pose_keeps_its_bone_poses(self):
        u = k.utilities
        knee, hip = k.Node("knee"), k.Node("hip")
        pose = k.Pose("bind")
        moved, turned = u.Matrix4.translate(1.0, -2.0, 0.5), u.Matrix4.rotate_from_euler(0.0, 0.5, 0.0)
        pose.add_bone_pose(knee, moved, True)
        pose.add_bone_pose(hip, turned)
        pose.add_bone_pose(node=hip, matrix=moved, local_matrix=False)

        def elements(m):
            return [getattr(m, "m%d%d" % (r, c)) for r in range(4) for c in range(4)]
        self.assertEqual([(p.node, elements(p.matrix), p.is_local) for p in pose.bone_poses],
                         [(knee, elements(moved), True), (hip, elements(turned), False),
                          (hip, elements(moved), False)])

    def test_reinit_releases_the_old_handle(self):
        a = k.A3DObject("one")
        a.__init__("two")
        a.__init__()
        self.assertEqual(type(a).__name__, "A3DObject")


def handle_text(obj):
    return korvex_testbed.handle_text(obj)


class Collection(LeakFree):
    def setUp(self):
        super().setUp()
        # An object's properties, three of them set: what the indexer, the
        # count and the finders read.
        self.owner = k.Node("owner")
        for name, value in (("a", 1), ("b", 2.5), ("c", "three")):
            self.owner.set_property(name, value)
        self.collection = self.owner.properties

    def tearDown(self):
        del self.collection, self.owner
        super().tearDown()

    def test_items(self):
        self.assertIs(type(self.collection[0]), k.Property)
        with self.assertRaises(TypeError):
            len(self.collection)
        with self.assertRaises(TypeError):
            self.collection["a"]
        with self.assertRaises(TypeError):
            self.collection[0:1]
        # -1 reaches the managed side as it is; beyond 32 bits nothing is called.
        for index, logged in ((3, True), (-1, True), (2 ** 31, False), (-2 ** 31 - 1, False)):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(IndexError) as caught:
                    self.collection[index]
                self.assertEqual(str(caught.exception), "list index out of range")
                logged_calls = [c for c in calls(COLLECTION) if c[0] == "btp_SqGetItem"]
                self.assertEqual(logged_calls, [("btp_SqGetItem", "%s, %d" % (
                    handle_text(self.collection), index))] if logged else [])

    def test_statuses(self):
        ctl.tb_script_result(COLLECTION, "btp_SqGetItem#code", "2")
        with self.assertRaises(IndexError):
            self.collection[0]
        # A status 0 that comes with an error raises it, the item given back.
        ctl.tb_script_result(COLLECTION, "btp_SqGetItem#code", "0")
        ctl.tb_script_result(COLLECTION, "btp_SqGetItem#despite_throw", "1")
        ctl.tb_throw_next(COLLECTION, "btp_SqGetItem", "System.InvalidOperationException", "gone")
        with self.assertRaises(RuntimeError) as caught:
            self.collection[0]
        self.assertIn("gone", str(caught.exception))
        # A failure status without an error is an error too.
        ctl.tb_script_result(COLLECTION, "btp_SqGetItem#despite_throw", None)
        ctl.tb_script_result(COLLECTION, "btp_SqGetItem#code", "7")
        with self.assertRaises(RuntimeError):
            self.collection[0]

    def test_members(self):
        ctl.tb_call_log_clear()
        self.assertFalse(self.collection.remove_property(None))
        self.assertFalse(self.collection.remove_property("p"))
        self.assertIsNone(self.collection.find_property("p"))
        self.assertEqual(self.collection.count, 3)
        self.assertEqual([c[0] for c in calls(COLLECTION)], [
            "call_000_RemoveProperty", "call_001_RemoveProperty", "call_000_FindProperty",
            "get_Count"])
        # The indexer, the count, the finders and the enumerator read one store.
        found = self.collection.find_property("b")
        self.assertEqual((type(found), found.name, found.value), (k.Property, "b", 2.5))
        self.assertEqual([self.collection[i].name for i in range(3)], ["a", "b", "c"])
        self.assertTrue(self.collection.remove_property("a"))
        self.assertTrue(self.collection.remove_property(self.collection[1]))
        self.assertEqual((self.collection.count, [p.name for p in self.collection]), (1, ["b"]))
        with self.assertRaises(IndexError):
            self.collection[1]
        del found


if __name__ == "__main__":
    unittest.main()
