"""The 3D deformers namespace: its registration, the binding lists of its
classes, their constructors as the call log sees them, validity across
namespaces, Bone's writable item slot and MorphTargetChannel.DEFAULT_WEIGHT."""

import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from argument_refusals import too_many
from kubrix_root_fixture import (A3D, HELPERS, chains_without, check_bind_order,
                                 check_named_classes, check_namespace_contents, check_types_map,
                                 error_of, unbound_text)

d = k.deformers

NS = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Deformers."
BONE = NS + "WrpCs_Bone_07637985"
DEFORMER = NS + "WrpCs_Deformer_8927AD99"
SKIN = NS + "WrpCs_SkinDefo_3E616803"
MORPH = NS + "WrpCs_MorphTar_F039EE34"
CHANNEL = NS + "WrpCs_MorphTar_3BD44F18"
NAMES = ["Bone", "Deformer", "MorphTargetChannel", "MorphTargetDeformer", "SkinDeformer"]

# Each class's entry points in binding order, as its table lists them.
BIND_ORDER = {
    "Deformer": (DEFORMER, ["get_Owner"] + HELPERS),
    "SkinDeformer": (SKIN, ["ctor_000_SkinDeformer", "ctor_001_SkinDeformer", "get_Bones"]
                     + HELPERS),
    "Bone": (BONE, ["ctor_000_Bone", "ctor_001_Bone", "call_000_GetWeight", "call_000_SetWeight",
                    "get_WeightCount", "get_Transform", "set_Transform", "get_BoneTransform",
                    "set_BoneTransform", "get_Node", "set_Node", "btp_SqGetItem",
                    "btp_SqSetItem"] + HELPERS),
    "MorphTargetDeformer": (MORPH, ["ctor_000_MorphTargetDeformer", "ctor_001_MorphTargetDeformer",
                                    "get_Channels"] + HELPERS),
    "MorphTargetChannel": (CHANNEL, ["ctor_000_MorphTargetChannel", "ctor_001_MorphTargetChannel",
                                     "call_000_GetWeight", "call_000_SetWeight", "get_Weights",
                                     "get_ChannelWeight", "set_ChannelWeight", "get_Targets",
                                     "getsa_DefaultWeight"] + HELPERS),
}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class Registration(unittest.TestCase):
    def test_namespace_contents(self):
        check_namespace_contents(self, d, "korvex.kubrix.deformers", NAMES)

    def test_types_and_marks(self):
        bases = {"Bone": k.A3DObject, "Deformer": k.A3DObject,
                 "MorphTargetChannel": k.A3DObject, "MorphTargetDeformer": d.Deformer,
                 "SkinDeformer": d.Deformer}
        self.assertEqual(sorted(bases), NAMES)
        check_named_classes(self, d, bases)

    def test_types_map_keys(self):
        check_types_map(self, d, "Korvex.Kubrix.Deformers.", NAMES)


class Binding(unittest.TestCase):
    def test_bind_order(self):
        check_bind_order(self, d, BIND_ORDER)


class Validity(unittest.TestCase):
    CALLS = ("(lambda: k.deformers.Deformer._type_of(), lambda: k.deformers.SkinDeformer(),"
             " lambda: k.deformers.MorphTargetDeformer._cast_to(None),"
             " lambda: k.deformers.Bone(), lambda: k.deformers.MorphTargetChannel.DEFAULT_WEIGHT,"
             " lambda: k.deformers.MorphTargetChannel().DEFAULT_WEIGHT)")

    def test_unbound_classes(self):
        base = unbound_text(A3D, "call_000_FindProperty")
        deformer = unbound_text(DEFORMER, "get_Owner")
        channel = unbound_text(CHANNEL, "getsa_DefaultWeight")
        chained = "one or more refereced type is not initialized"
        rows = [
            (A3D + "::call_000_FindProperty", [[chained, base]] * 6),
            (DEFORMER + "::get_Owner",
             [[deformer], [chained, deformer], [chained, deformer], None, None, None]),
            (CHANNEL + "::getsa_DefaultWeight", [None, None, None, None, [channel], [channel]]),
        ]
        for removed, expected in rows:
            with self.subTest(removed=removed):
                self.assertEqual(chains_without(removed, self.CALLS), expected)


class Constructors(LeakFree):
    def test_dispatch(self):
        for name, binding in (("SkinDeformer", SKIN), ("Bone", BONE),
                              ("MorphTargetDeformer", MORPH), ("MorphTargetChannel", CHANNEL)):
            with self.subTest(name=name):
                cls = getattr(d, name)
                ctl.tb_call_log_clear()
                made = [cls(), cls("n\u00e9"), cls(None), cls(name="x")]
                self.assertEqual([type(m) for m in made], [cls] * 4)
                self.assertEqual([c[:2] for c in calls(binding)], [
                    ("ctor_001_" + name, ""), ("ctor_000_" + name, '"n\u00e9"'),
                    ("ctor_000_" + name, "null"), ("ctor_000_" + name, '"x"')])
                ctl.tb_call_log_clear()
                messages = error_of(TypeError, lambda: cls(1))[0]
                self.assertEqual(messages[0], "can't build String from 'int'")
                self.assertRegex(messages[1], too_many(0, 1))
                self.assertEqual(calls(binding), [])

    def test_deformer_has_none(self):
        self.assertEqual(error_of(TypeError, d.Deformer), ("type has no available constructor",))

    def test_casts_wrap_in_their_own_type(self):
        # The two classes without converters wrap their helpers' results.
        for name in ("SkinDeformer", "MorphTargetDeformer"):
            with self.subTest(name=name):
                cls = getattr(d, name)
                obj = cls("o")
                for result in (cls._cast_to(obj).value, cls._cast_as(obj).value):
                    self.assertIs(type(result), cls)
                    self.assertEqual(result.name, "o")
                self.assertIsInstance(obj, d.Deformer)
                self.assertIs(type(d.Deformer._cast_to(obj).value), d.Deformer)


class Members(LeakFree):
    def test_bone(self):
        bone = d.Bone("b")
        node = k.Node("n")
        h, n = handle_text(bone), handle_text(node)
        ctl.tb_call_log_clear()
        bone.get_weight(0)
        bone.get_weight(index=3)
        bone.set_weight(1, 2)
        bone.set_weight(weight=0.5, index=3)
        bone.node = node
        bone.node = None
        self.assertEqual(calls(BONE), [
            ("call_000_GetWeight", h + ", 0"), ("call_000_GetWeight", h + ", 3"),
            ("call_000_SetWeight", h + ", 1, 2"),
            ("call_000_SetWeight", h + ", 3, 0.5"), ("set_Node", h + ", " + n),
            ("set_Node", h + ", null")])
        bone.node = node
        self.assertIs(type(bone.node), k.Node)
        # The weights set are kept, the ones between them 0.
        self.assertEqual(bone.weight_count, 4)
        self.assertEqual([bone.get_weight(i) for i in range(5)], [0.0, 2.0, 0.0, 0.5, 0.0])
        self.assertEqual(bone[1], 2.0)
        for index, error in ((-1, "ArgumentOutOfRangeException"),
                             (2**31 - 1, "OutOfMemoryException")):
            with self.subTest(index=index), self.assertRaisesRegex(RuntimeError, error):
                bone.set_weight(index, 1.0)
        self.assertEqual(bone.weight_count, 4)
        self.assertEqual(bone.name, "b")
        ctl.tb_call_log_clear()
        for call, text in ((lambda: setattr(bone, "node", 1), "can't build Node value from 'int'"),
                           (lambda: bone.get_weight(True), "can't build 'Int32' from 'bool'")):
            with self.subTest(text=text):
                self.assertEqual(error_of(TypeError, call), (text,))
        with self.assertRaises(TypeError):
            del bone.node
        self.assertEqual(calls(BONE), [])

    def test_channel_weight(self):
        channel = d.MorphTargetChannel()
        channel.channel_weight = 1
        self.assertEqual(channel.channel_weight, 1.0)
        self.assertIs(type(channel.channel_weight), float)
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError):
            channel.channel_weight = "x"
        with self.assertRaises(TypeError):
            del channel.channel_weight
        self.assertEqual(calls(CHANNEL), [])


class BoneItems(LeakFree):
    def setUp(self):
        super().setUp()
        self.bone = d.Bone()
        self.bone[0] = 0.5
        self.bone[1] = 2
        ctl.tb_call_log_clear()

    def tearDown(self):
        del self.bone
        super().tearDown()

    def logged(self):
        return [c for c in calls(BONE) if c[0].startswith("btp_Sq")]

    def test_items(self):
        self.assertEqual((self.bone[0], self.bone[1]), (0.5, 2.0))
        self.assertIs(type(self.bone[1]), float)
        self.assertEqual(list(self.bone), [0.5, 2.0])
        self.assertIn(2, self.bone)
        self.bone[1] = -3.25
        self.assertEqual([w for w in self.bone], [0.5, -3.25])

    def test_rows(self):
        h = handle_text(self.bone)
        oor = "list index out of range"
        # (operation, expected error and text or None, calls logged)
        rows = [
            (lambda: self.bone[2], (IndexError, oor), [("btp_SqGetItem", h + ", 2")]),
            (lambda: self.bone[-1], (IndexError, oor), [("btp_SqGetItem", h + ", -1")]),
            (lambda: self.bone.__setitem__(-1, 1), (IndexError, oor),
             [("btp_SqSetItem", h + ", -1, 1")]),
            (lambda: self.bone.__setitem__(2, 1.5), None, [("btp_SqSetItem", h + ", 2, 1.5")]),
            (lambda: self.bone[2 ** 31], (IndexError, oor), []),
            (lambda: self.bone[-2 ** 31 - 1], (IndexError, oor), []),
            (lambda: self.bone.__setitem__(2 ** 31, 1), (IndexError, oor), []),
            (lambda: self.bone.__setitem__(-2 ** 31 - 1, 1), (IndexError, oor), []),
            (lambda: self.bone.__setitem__(0, "x"), (TypeError, "can't build 'Double' from 'str'"),
             []),
            (lambda: self.bone.__setitem__(0, True),
             (TypeError, "can't build 'Double' from 'bool'"), []),
            (lambda: self.bone.__setitem__(2 ** 31, "x"),
             (TypeError, "can't build 'Double' from 'str'"), []),
            (lambda: self.bone.__delitem__(0), (ValueError, "elements removing not supported"), []),
            (lambda: len(self.bone), (TypeError, None), []),
            (lambda: self.bone[0:2], (TypeError, None), []),
            (lambda: self.bone.__setitem__(slice(0, 1), [1]), (TypeError, None), []),
            (lambda: self.bone[2 ** 64], (IndexError, None), []),
        ]
        for index, (call, error, logged) in enumerate(rows):
            with self.subTest(row=index):
                ctl.tb_call_log_clear()
                if error is None:
                    call()
                else:
                    with self.assertRaises(error[0]) as caught:
                        call()
                    if error[1] is not None:
                        self.assertEqual(str(caught.exception), error[1])
                self.assertEqual(self.logged(), logged)

    def test_statuses(self):
        for entry, call in (("btp_SqGetItem", lambda: self.bone[0]),
                            ("btp_SqSetItem", lambda: self.bone.__setitem__(0, 1))):
            with self.subTest(entry=entry):
                ctl.tb_script_result(BONE, entry + "#code", "2")
                with self.assertRaises(IndexError):
                    call()
                # A status 0 that comes with an error raises it.
                ctl.tb_script_result(BONE, entry + "#code", "0")
                ctl.tb_script_result(BONE, entry + "#despite_throw", "1")
                ctl.tb_throw_next(BONE, entry, "System.InvalidOperationException", "gone")
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertIn("gone", str(caught.exception))
                # A failure status without an error is an error too; one with
                # an error raises that error.
                ctl.tb_script_result(BONE, entry + "#despite_throw", None)
                ctl.tb_script_result(BONE, entry + "#code", "7")
                with self.assertRaises(RuntimeError):
                    call()
                ctl.tb_script_result(BONE, entry + "#code", None)
                ctl.tb_throw_next(BONE, entry, "System.ArgumentException", "bad")
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertIn("bad", str(caught.exception))

    def test_status_2_ends_iteration(self):
        ctl.tb_script_result(BONE, "btp_SqGetItem#code", "2")
        self.assertEqual(list(self.bone), [])
        ctl.tb_script_result(BONE, "btp_SqGetItem#code", None)
        self.assertEqual(len(self.logged()), 1)

    def test_unset_wrapper(self):
        # A wrapper made without its constructor holds a null handle.
        bone = d.Bone.__new__(d.Bone)
        for call in (lambda: bone[0], lambda: bone.__setitem__(0, 1)):
            with self.assertRaises(RuntimeError):
                call()


class DefaultWeight(LeakFree):
    def reads(self):
        return [c for c in calls(CHANNEL) if c[0] == "getsa_DefaultWeight"]

    def test_one_read_per_access(self):
        channel = d.MorphTargetChannel()
        ctl.tb_script_result(CHANNEL, "getsa_DefaultWeight", "0.25")
        ctl.tb_call_log_clear()
        self.assertEqual(d.MorphTargetChannel.DEFAULT_WEIGHT, 0.25)
        self.assertEqual(len(self.reads()), 1)
        ctl.tb_script_result(CHANNEL, "getsa_DefaultWeight", "-1e300")
        self.assertEqual(channel.DEFAULT_WEIGHT, -1e300)
        self.assertIs(type(channel.DEFAULT_WEIGHT), float)
        self.assertEqual(self.reads(), [("getsa_DefaultWeight", "")] * 3)

    def test_no_setter(self):
        channel = d.MorphTargetChannel()
        ctl.tb_call_log_clear()
        # (subTest keeps its parameters until the test ends: names only.)
        for label, target in (("class", d.MorphTargetChannel), ("instance", channel)):
            with self.subTest(target=label):
                with self.assertRaises((AttributeError, TypeError)):
                    target.DEFAULT_WEIGHT = 1.0
        self.assertEqual(calls(CHANNEL), [])
        self.assertEqual(channel.DEFAULT_WEIGHT, 0.0)

    def test_managed_exception(self):
        ctl.tb_throw_next(CHANNEL, "getsa_DefaultWeight", "System.InvalidOperationException", "no")
        with self.assertRaises(RuntimeError):
            d.MorphTargetChannel.DEFAULT_WEIGHT


if __name__ == "__main__":
    unittest.main()
