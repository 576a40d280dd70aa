"""The 3D animation namespace: its contents and registration, the binding
lists of its classes and enumerations, their dispatch with the call log as
the oracle (the managed Type parameter of add_channel among it), their
values, their failures in fresh interpreters, and the root members that
take or return animation types."""

import sys
import unittest

import korvex.kubrix as k
import korvex_testbed

from korvex_testbed import LeakFree, calls, handle_text
from korvex_testbed import wrapper_handle as handle_of
from argument_refusals import missing_pattern as missing, too_many
from kubrix_root_fixture import (ASSEMBLY, HELPERS, NS, PROPERTY, SCENE, check_bind_order,
                                 type_error, unbound_text, wrap)
from kubrix_animation_fixture import new_channel

a = k.animation
AN = NS + "WrpNs_Animation."
CHANNEL = AN + "WrpCs_Animatio_498B9B5A"
CLIP = AN + "WrpCs_Animatio_EC695E95"
NODE = AN + "WrpCs_Animatio_FACCC928"
BIND_POINT = AN + "WrpCs_BindPoin_E9794787"
EXTRAPOLATION = AN + "WrpCs_Extrapol_60B1B55C"
KEY_FRAME = AN + "WrpCs_KeyFrame_5ED1D8D0"
SEQUENCE = AN + "WrpCs_Keyframe_29AF0C10"
STEP_MODE = AN + "WrpCs_StepMode_8D886E7C"
ENUM_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"]


def accessors(*names):
    return [p + n for n in names for p in ("get_", "set_")]


# Each type's entry points in binding order, as the tables list them.
BIND_ORDER = {
    "AnimationClip": (CLIP, ["ctor_000_AnimationClip", "ctor_001_AnimationClip",
                             "call_000_CreateAnimationNode", "get_Animations"]
                      + accessors("Description", "Start", "Stop") + HELPERS),
    "AnimationNode": (NODE, ["ctor_000_AnimationNode", "ctor_001_AnimationNode",
                             "call_000_GetKeyframeSequence", "call_001_GetKeyframeSequence",
                             "call_000_FindBindPoint", "call_000_GetBindPoint",
                             "call_000_CreateBindPoint", "get_BindPoints",
                             "get_SubAnimations"] + HELPERS),
    "BindPoint": (BIND_POINT, ["ctor_000_BindPoint", "call_000_AddChannel", "call_001_AddChannel",
                               "call_000_GetKeyframeSequence", "call_000_GetKeyframeSequences",
                               "call_000_CreateKeyframeSequence", "call_000_BindKeyframeSequence",
                               "call_000_GetChannel", "call_000_ResetChannels", "get_Property",
                               "get_ChannelsCount"] + HELPERS),
    "AnimationChannel": (CHANNEL, ["call_000_AddKeyframeSequence", "get_ComponentType", "get_Name",
                                   "get_DefaultValue", "set_DefaultValue",
                                   "get_KeyframeSequences"] + HELPERS),
    "KeyframeSequence": (SEQUENCE, ["ctor_000_KeyframeSequence", "ctor_001_KeyframeSequence",
                                    "call_000_Add", "call_001_Add", "call_000_Reset",
                                    "get_BindPoint", "get_KeyFrames", "get_PostBehavior",
                                    "get_PreBehavior"] + HELPERS),
    "KeyFrame": (KEY_FRAME, ["ctor_000_KeyFrame"]
                 + accessors("Time", "Value", "Interpolation", "TangentWeightMode", "StepMode",
                             "NextInTangent", "OutTangent", "OutWeight", "NextInWeight",
                             "Tension", "Continuity", "Bias", "IndependentTangent", "Flat",
                             "TimeIndependentTangent") + HELPERS),
    "Extrapolation": (EXTRAPOLATION, accessors("Type", "RepeatCount") + HELPERS),
    "ExtrapolationType": (AN + "WrpCs_Extrapol_A8484F67",
                          ["getsa_Constant", "getsa_Gradient", "getsa_Cycle",
                           "getsa_CycleRelative", "getsa_Oscillate"] + ENUM_HELPERS),
    "Interpolation": (AN + "WrpCs_Interpol_E625E548",
                      ["getsa_Constant", "getsa_Linear", "getsa_Bezier", "getsa_BSpline",
                       "getsa_CardinalSpline", "getsa_TCBSpline"] + ENUM_HELPERS),
    "StepMode": (STEP_MODE, ["getsa_PreviousValue", "getsa_NextValue"] + ENUM_HELPERS),
    "WeightedMode": (AN + "WrpCs_Weighted_9EACF1FD",
                     ["getsa_None", "getsa_OutWeight", "getsa_NextInWeight",
                      "getsa_Both"] + ENUM_HELPERS),
}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def logged(binding):
    """(entry point, arguments after the receiver) of each call logged."""
    return [(m, args.split(", ", 1)[1] if ", " in args else "") for m, args in calls(binding)]


def set_object(target, name, managed_type):
    """Stores a new managed object of `managed_type` as property `name` of
    the wrapper `target`."""
    handle = ctl.tb_object_new(managed_type, 0)
    ctl.tb_prop_set_object(handle_of(target), name, handle)
    ctl.tb_handle_free(handle)


class Namespace(unittest.TestCase):
    CLASSES = ["AnimationChannel", "AnimationClip", "AnimationNode", "BindPoint", "Extrapolation",
               "KeyFrame", "KeyframeSequence"]
    ENUMS = [
        (a.ExtrapolationType, [("CONSTANT", 0), ("GRADIENT", 1), ("CYCLE", 2),
                               ("CYCLE_RELATIVE", 3), ("OSCILLATE", 4)]),
        (a.Interpolation, [("CONSTANT", 0), ("LINEAR", 1), ("BEZIER", 2), ("B_SPLINE", 3),
                           ("CARDINAL_SPLINE", 4), ("TCB_SPLINE", 5)]),
        (a.StepMode, [("PREVIOUS_VALUE", 0), ("NEXT_VALUE", 1)]),
        (a.WeightedMode, [("NONE", 0), ("OUT_WEIGHT", 1), ("NEXT_IN_WEIGHT", 2), ("BOTH", 3)]),
    ]
    # The interface marks of each class (both marks hold the same set).
    MARKS = {
        "AnimationChannel": {"_IterableWrapper"},
        "AnimationClip": {"INamedObject"},
        "AnimationNode": {"INamedObject"},
        "BindPoint": {"INamedObject"},
        "Extrapolation": None,
        "KeyFrame": None,
        "KeyframeSequence": {"INamedObject", "_IterableWrapper"},
    }
    BASES = {"AnimationChannel": object, "AnimationClip": k.SceneObject,
             "AnimationNode": k.A3DObject, "BindPoint": k.A3DObject, "Extrapolation": object,
             "KeyFrame": object, "KeyframeSequence": k.A3DObject}

    def test_contents(self):
        names = set(n for n in vars(a) if not n.startswith("__"))
        self.assertEqual(names, set(self.CLASSES + [e.__name__ for e, _ in self.ENUMS]))
        self.assertEqual(a.__name__, "korvex.kubrix.animation")
        self.assertNotIn("korvex.kubrix.animation", sys.modules)

    def test_enumerations(self):
        import enum
        for enum_type, members in self.ENUMS:
            with self.subTest(enum=enum_type.__name__):
                self.assertTrue(issubclass(enum_type, enum.IntEnum))
                self.assertEqual([(m.name, m.value) for m in enum_type], members)
                self.assertEqual(enum_type.__module__, "korvex.kubrix.animation")
                self.assertIs(vars(enum_type)["_korvex_clr_castable_obj"], Ellipsis)
                self.assertIs(enum_type(members[-1][1]), list(enum_type)[-1])

    def test_classes_and_marks(self):
        places = {"INamedObject": k.INamedObject,
                  "_IterableWrapper": k._marlux._interop._IterableWrapper}
        for name in self.CLASSES:
            with self.subTest(name=name):
                cls = getattr(a, name)
                own = vars(cls)
                self.assertEqual(cls.__module__, "korvex.kubrix.animation")
                self.assertIs(cls.__base__, self.BASES[name])
                self.assertIsNone(own["_korvex_clr_host"])
                self.assertIsNone(own["_korvex_clr_castable_obj"])
                marks = self.MARKS[name]
                if marks is None:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                    continue
                expected = set(places[m] for m in marks)
                self.assertEqual(own["_additional_interfaces"], expected)
                self.assertEqual(own["_implicit_interfaces"], expected)
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_types_map_keys(self):
        # A managed object read back as Object comes as the type its name maps to.
        prop = wrap("Property")
        for name in self.CLASSES:
            with self.subTest(name=name):
                set_object(prop, "Value", "Korvex.Kubrix.Animation." + name)
                self.assertIs(type(prop.value), getattr(a, name))


class Binding(unittest.TestCase):
    def test_bind_order(self):
        check_bind_order(self, a, BIND_ORDER)


# Runs `LINES` in a fresh interpreter with an entry point removed; prints
# what each raised as its chain of causes (None when nothing).
PROBE = r"""
import json
from korvex_testbed import error_chain
results = []
try:
    import korvex.kubrix as k
except ImportError as error:
    results.append(error_chain(error))
else:
    a = k.animation
    for line in LINES:
        try:
            eval(line)
            results.append(None)
        except Exception as error:
            results.append(error_chain(error))
print(json.dumps(results))
"""


def run_without(binding, method, lines=()):
    env = {"KORVEX_TESTBED_REMOVE": "%s!%s::%s" % (ASSEMBLY, binding, method)}
    return korvex_testbed.run_fresh_json("LINES = %r\n" % (list(lines),) + PROBE, env=env)


class Validity(unittest.TestCase):
    def test_an_unbound_enumeration_fails_the_import(self):
        name = "korvex.kubrix.animation.StepMode"
        self.assertEqual(run_without(STEP_MODE, "getsa_NextValue"), [[
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.kubrix' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) <%s>" % name],
            ["ImportError", "enum type '%s' is not initialized" % name],
            ["TypeError", unbound_text(STEP_MODE, "getsa_NextValue")]]])

    def test_bases_across_namespaces(self):
        # (removed binding and entry, the classes that fail chained)
        scene_object = NS + "WrpCs_SceneObj_7F751523"
        a3d = NS + "WrpCs_A3DObjec_37375028"
        lines = ["a.AnimationClip()", "a.AnimationNode()", "a.BindPoint(None, None)",
                 "a.KeyframeSequence()", "a.KeyFrame(None, 0.0)", "a.Extrapolation._type_of()",
                 "a.AnimationChannel._type_of()"]
        rows = [
            (scene_object, "get_Scene", {"a.AnimationClip()"}),
            (a3d, "get_Name", {"a.AnimationClip()", "a.AnimationNode()",
                               "a.BindPoint(None, None)", "a.KeyframeSequence()"}),
        ]
        for binding, method, failing in rows:
            with self.subTest(method=method):
                chained = [["TypeError", "one or more refereced type is not initialized"],
                           ["TypeError", unbound_text(binding, method)]]
                self.assertEqual(run_without(binding, method, lines),
                                 [chained if line in failing else None for line in lines])

    def test_an_unbound_class_alone(self):
        own = [["TypeError", unbound_text(KEY_FRAME, "set_Flat")]]
        lines = ["a.KeyFrame(None, 0.0)", "a.KeyFrame._type_of()", "a.KeyframeSequence()"]
        self.assertEqual(run_without(KEY_FRAME, "set_Flat", lines), [own, own, None])


class Dispatch(LeakFree):
    def test_constructors(self):
        seq = a.KeyframeSequence()
        rows = [  # (call, binding, entry point, arguments logged)
            (lambda: a.AnimationClip(), CLIP, "ctor_000_AnimationClip", ""),
            (lambda: a.AnimationClip("c"), CLIP, "ctor_001_AnimationClip", '"c"'),
            (lambda: a.AnimationClip(name=None), CLIP, "ctor_001_AnimationClip", "null"),
            (lambda: a.AnimationNode(), NODE, "ctor_001_AnimationNode", ""),
            (lambda: a.AnimationNode("n"), NODE, "ctor_000_AnimationNode", '"n"'),
            (lambda: a.KeyframeSequence(), SEQUENCE, "ctor_001_KeyframeSequence", ""),
            (lambda: a.KeyframeSequence("x"), SEQUENCE, "ctor_000_KeyframeSequence", '"x"'),
            (lambda: a.KeyframeSequence(name="x"), SEQUENCE, "ctor_000_KeyframeSequence", '"x"'),
            (lambda: a.KeyframeSequence(None), SEQUENCE, "ctor_000_KeyframeSequence", "null"),
            (lambda: a.BindPoint(None, None), BIND_POINT, "ctor_000_BindPoint", "null, null"),
            (lambda: a.BindPoint(prop=None, scene=None), BIND_POINT, "ctor_000_BindPoint",
             "null, null"),
            (lambda: a.KeyFrame(seq, 1.5), KEY_FRAME, "ctor_000_KeyFrame",
             handle_text(seq) + ", 1.5"),
            (lambda: a.KeyFrame(curve=None, time=2), KEY_FRAME, "ctor_000_KeyFrame", "null, 2"),
        ]
        for call, binding, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                made = call()
                self.assertEqual(calls(binding), [(entry, args)])
                self.assertEqual(handle_text(made).split("#")[0],
                                 "Korvex.Kubrix.Animation." + type(made).__name__)

    def test_constructor_refusals(self):
        string = "can't build String from 'int'"
        seq = a.KeyframeSequence()
        rows = [  # (call, messages: a list when every form was tried)
            (lambda: a.AnimationClip(1), [too_many(0, 1), string]),
            (lambda: a.AnimationNode(1), [string, too_many(0, 1)]),
            (lambda: a.KeyframeSequence(5), [string, too_many(0, 1)]),
            (lambda: a.KeyFrame(5, 0.0), "can't build KeyframeSequence value from 'int'"),
            (lambda: a.KeyFrame(None), missing("time", 2)),
            (lambda: a.KeyFrame(None, "0"), "can't build 'Double' from 'str'"),
            (lambda: a.BindPoint(1, None), "can't build Scene value from 'int'"),
            (lambda: a.BindPoint(None, seq),
             "can't build Property value from "
             "'korvex.kubrix.animation.KeyframeSequence'"),
            (lambda: a.Extrapolation(), "type has no available constructor"),
            (lambda: a.AnimationChannel(), "type has no available constructor"),
        ]
        for call, expected in rows:
            with self.subTest(expected=expected):
                ctl.tb_call_log_clear()
                args = type_error(call)
                self.assertEqual(len(args), 1)
                if isinstance(expected, list):
                    self.assertEqual(len(args[0]), len(expected))
                    for text, pattern in zip(args[0], expected):
                        self.assertRegex(text, "^(%s)$" % pattern)
                else:
                    self.assertRegex(args[0], "^(%s)$" % expected)
                self.assertEqual([c for c in calls(CLIP) + calls(NODE) + calls(SEQUENCE)
                                  + calls(KEY_FRAME) + calls(BIND_POINT)
                                  if c[0].startswith("ctor")], [])

    def test_overloaded_methods(self):
        node, seq, target = a.AnimationNode(), a.KeyframeSequence(), k.A3DObject()
        t = handle_text(target)
        rows = [  # (call, binding, entry point, arguments logged after the receiver)
            (lambda: node.get_keyframe_sequence(target, "p", "c", True), NODE,
             "call_000_GetKeyframeSequence", t + ', "p", "c", true'),
            (lambda: node.get_keyframe_sequence(target, "p", True), NODE,
             "call_001_GetKeyframeSequence", t + ', "p", true'),
            (lambda: node.get_keyframe_sequence(target=None, prop_name=None, create=False), NODE,
             "call_001_GetKeyframeSequence", "null, null, false"),
            (lambda: node.get_bind_point(None, "p", False), NODE, "call_000_GetBindPoint",
             'null, "p", false'),
            (lambda: node.create_bind_point(obj=target, prop_name="p"), NODE,
             "call_000_CreateBindPoint", t + ', "p"'),
            (lambda: node.find_bind_point("b"), NODE, "call_000_FindBindPoint", '"b"'),
            (lambda: seq.add(1, 2), SEQUENCE, "call_000_Add", "1, 2"),
            (lambda: seq.add(1.0, 2.0, a.Interpolation.BEZIER), SEQUENCE, "call_001_Add",
             "1, 2, 2"),
            (lambda: seq.add(time=0.5, value=1.0, interpolation=0), SEQUENCE, "call_001_Add",
             "0.5, 1, 0"),
            (lambda: seq.reset(), SEQUENCE, "call_000_Reset", ""),
        ]
        for call, binding, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual(logged(binding), [(entry, args)])

    def test_overloaded_method_refusals(self):
        node, seq = a.AnimationNode(), a.KeyframeSequence()
        double, single = "can't build 'Double' from 'bool'", "can't build 'Single' from 'bool'"
        rows = [  # (call, the messages of the forms in order)
            (lambda: node.get_keyframe_sequence(k.A3DObject(), "p", 1),
             ["can't build String from 'int'", "can't build bool from 'int'"]),
            (lambda: seq.add(True, 1.0), [double, double]),
            (lambda: seq.add(1.0, True), [single, single]),
            (lambda: seq.add(1.0, 2.0, True), [too_many(2, 3), "can't build 'Int32' from 'bool'"]),
            (lambda: seq.add(1.0, 2.0, 1e20),
             [too_many(2, 3), "value too big to convert to 'Int32'"]),
        ]
        for call, expected in rows:
            with self.subTest(expected=expected):
                ctl.tb_call_log_clear()
                messages = type_error(call)[0]
                self.assertEqual(len(messages), len(expected))
                for text, pattern in zip(messages, expected):
                    self.assertRegex(text, "^(%s)$" % pattern)
                self.assertEqual(calls(NODE) + calls(SEQUENCE), [])

    def test_keywords(self):
        # Every parameter by its keyword, out of order, lands in its place.
        clip, node, bp = a.AnimationClip(), a.AnimationNode(), a.BindPoint(None, None)
        bp.add_channel("c", 0.0)
        seq, channel = a.KeyframeSequence(), bp.get_channel("c")
        s = handle_text(seq)
        rows = [  # (call, binding, entry point, arguments logged after the receiver)
            (lambda: clip.create_animation_node(node_name="n"), CLIP,
             "call_000_CreateAnimationNode", '"n"'),
            (lambda: node.get_keyframe_sequence(create=True, channel_name="c", prop_name="p",
                                                target=None), NODE,
             "call_000_GetKeyframeSequence", 'null, "p", "c", true'),
            (lambda: node.find_bind_point(name="b"), NODE, "call_000_FindBindPoint", '"b"'),
            (lambda: node.get_bind_point(create=True, prop_name="p", target=None), NODE,
             "call_000_GetBindPoint", 'null, "p", true'),
            (lambda: bp.get_keyframe_sequence(channel_name="c"), BIND_POINT,
             "call_000_GetKeyframeSequence", '"c"'),
            (lambda: bp.create_keyframe_sequence(name="s"), BIND_POINT,
             "call_000_CreateKeyframeSequence", '"s"'),
            (lambda: bp.bind_keyframe_sequence(sequence=seq, channel_name="c"), BIND_POINT,
             "call_000_BindKeyframeSequence", '"c", ' + s),
            (lambda: channel.add_keyframe_sequence(sequence=seq), CHANNEL,
             "call_000_AddKeyframeSequence", s),
            (lambda: seq.add(value=2.0, time=1.5), SEQUENCE, "call_000_Add", "1.5, 2"),
        ]
        for call, binding, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual(logged(binding), [(entry, args)])

    def test_single_form_methods(self):
        bp, seq = a.BindPoint(None, None), a.KeyframeSequence()
        bp.add_channel("c", 0.0)
        s = handle_text(seq)
        rows = [
            (lambda: bp.get_keyframe_sequence("c"), "call_000_GetKeyframeSequence", '"c"',
             type(None)),
            (lambda: bp.create_keyframe_sequence(None), "call_000_CreateKeyframeSequence", "null",
             a.KeyframeSequence),
            (lambda: bp.bind_keyframe_sequence("c", seq), "call_000_BindKeyframeSequence",
             '"c", ' + s, type(None)),
            (lambda: bp.get_keyframe_sequence("c"), "call_000_GetKeyframeSequence", '"c"',
             a.KeyframeSequence),
            (lambda: bp.get_channel(channel_name="c"), "call_000_GetChannel", '"c"',
             a.AnimationChannel),
            (lambda: bp.reset_channels(), "call_000_ResetChannels", "", type(None)),
            (lambda: bp.get_channel("c"), "call_000_GetChannel", '"c"', type(None)),
        ]
        for call, entry, args, result in rows:
            with self.subTest(entry=entry):
                ctl.tb_call_log_clear()
                self.assertIs(type(call()), result)
                self.assertEqual(logged(BIND_POINT), [(entry, args)])
        ctl.tb_call_log_clear()
        self.assertEqual(type_error(lambda: bp.bind_keyframe_sequence("c", bp)),
                         ("can't build KeyframeSequence value from "
                          "'korvex.kubrix.animation.BindPoint'",))
        self.assertEqual(type_error(lambda: bp.get_channel(1)), ("can't build String from 'int'",))
        self.assertEqual(calls(BIND_POINT), [])
        channel = new_channel("c")
        ctl.tb_call_log_clear()
        channel.add_keyframe_sequence(None)
        self.assertEqual(logged(CHANNEL), [("call_000_AddKeyframeSequence", "null")])


class ChannelsWithType(LeakFree):
    """add_channel: a name and a value, or a name, a managed Type and a
    value; the Type is held for the call only."""

    def setUp(self):
        super().setUp()
        self.bp = a.BindPoint(None, None)
        self.type = k.Scene._type_of()
        self.type_text = "%s#%d" % (ctl.tb_handle_type_name(self.type.handle),
                                    ctl.tb_handle_object_id(self.type.handle))

    def tearDown(self):
        del self.bp, self.type
        super().tearDown()

    def test_forms(self):
        # A channel of a new name is added (True), a name already there or a
        # null one is refused (False).
        rows = [  # (arguments, keywords, entry point, arguments logged after the receiver, added)
            (("X", 0.0), {}, "call_000_AddChannel", '"X", variant(7)', True),
            ((), {"name": "X", "value": None}, "call_000_AddChannel", '"X", variant(0, <invalid>)',
             False),
            (("Y", self.type, 0.0), {}, "call_001_AddChannel",
             '"Y", %s, variant(7)' % self.type_text, True),
            (("X", self.type, 0.0), {}, "call_001_AddChannel",
             '"X", %s, variant(7)' % self.type_text, False),
            ((None,), {"type": self.type, "value": [1]}, "call_001_AddChannel",
             "null, %s, variant(15)" % self.type_text, False),
        ]
        for args, kwargs, entry, text, added in rows:
            with self.subTest(entry=entry, text=text):
                before = sys.getrefcount(self.type)
                ctl.tb_call_log_clear()
                self.assertIs(self.bp.add_channel(*args, **kwargs), added)
                self.assertEqual(logged(BIND_POINT), [(entry, text)])
                self.assertEqual(sys.getrefcount(self.type), before)
        self.assertEqual(self.bp.channels_count, 2)
        ctl.tb_script_result(BIND_POINT, "AddChannel", "1")
        self.assertIs(self.bp.add_channel("X", self.type, 1), True)

    def test_refusals(self):
        rows = [  # (arguments, the messages of the two forms)
            (("X", 1, 2, 3), [too_many(2, 4), too_many(3, 4)]),
            (("X", object()), ["unknown variant type", ".+"]),
            (("X", self.type, object()), [too_many(2, 3), "unknown variant type"]),
            (("X", 1, 2), [too_many(2, 3), "expected a .Net Type argument, got a int object"]),
        ]
        for args, expected in rows:
            with self.subTest(expected=expected):
                before = sys.getrefcount(self.type)
                ctl.tb_call_log_clear()
                messages = type_error(lambda: self.bp.add_channel(*args))[0]
                self.assertEqual(len(messages), 2)
                for text, pattern in zip(messages, expected):
                    self.assertRegex(text, "^(%s)$" % pattern)
                self.assertEqual(calls(BIND_POINT), [])
                self.assertEqual(sys.getrefcount(self.type), before)

    def test_a_managed_failure_gives_the_type_back(self):
        before = sys.getrefcount(self.type)
        ctl.tb_throw_next(BIND_POINT, "call_001_AddChannel", "System.ArgumentException", "bad")
        with self.assertRaises(RuntimeError) as caught:
            self.bp.add_channel("X", self.type, 0.0)
        self.assertIn("bad", str(caught.exception))
        del caught
        self.assertEqual(sys.getrefcount(self.type), before)


class BindPointChannels(LeakFree):
    """A bind point keeps its channels, and each channel its sequences."""

    def test_channels(self):
        node = k.Node("leg")
        node.set_property("speed", 1)
        point = a.BindPoint(None, next(iter(node.properties)))
        self.assertIs(type(point.property), k.Property)
        self.assertEqual(point.property.name, "speed")
        ty = k.Scene._type_of()
        self.assertEqual([point.add_channel("X", 1.5), point.add_channel("Y", ty, [1, 2]),
                          point.add_channel("X", 0.0)], [True, True, False])
        self.assertEqual(point.channels_count, 2)
        x, y = point.get_channel("X"), point.get_channel("Y")
        rows = [  # (what, got, expected)
            ("names", (x.name, y.name), ("X", "Y")),
            ("default values", (x.default_value, list(y.default_value)), (1.5, [1, 2])),
            ("component types", (x.component_type, y.component_type.handle is not None),
             (None, True)),
            ("unknown channel", (point.get_channel("Z"), point.get_keyframe_sequence("Z")),
             (None, None)),
        ]
        for what, got, expected in rows:
            with self.subTest(what=what):
                self.assertEqual(got, expected)
        kept_type = y.component_type
        self.assertEqual(ctl.tb_handle_object_id(kept_type.handle),
                         ctl.tb_handle_object_id(ty.handle))
        del kept_type
        made = point.create_keyframe_sequence("walk")
        self.assertEqual((made.name, made.bind_point), ("walk", point))
        self.assertIsNone(point.get_keyframe_sequence("Y"))
        point.bind_keyframe_sequence("Y", made)
        other = a.KeyframeSequence("run")
        # The list answered is the channel's own: a write through it is the
        # channel's.
        point.get_keyframe_sequences("Y").append(other)
        self.assertEqual([s.name for s in y.keyframe_sequences], ["walk", "run"])
        self.assertEqual([s.name for s in y], ["walk", "run"])
        self.assertEqual(point.get_keyframe_sequence("Y"), made)
        self.assertEqual(len(point.get_keyframe_sequences("X")), 0)
        with self.assertRaises(RuntimeError):
            point.bind_keyframe_sequence("Y", None)
        point.reset_channels()
        self.assertEqual((point.channels_count, point.get_channel("X")), (0, None))
        del node, point, ty, x, y, made, other


class Values(LeakFree):
    def test_singles(self):
        frame = a.KeyFrame(None, 0.0)
        rows = [(0.1, 0.10000000149011612), (1e39, float("inf")), (-1e39, float("-inf")),
                (2, 2.0), (2 ** 63, float(2 ** 63)), (16777217, 16777216.0)]
        for name in ("value", "out_weight", "next_in_weight", "tension", "continuity", "bias"):
            for value, read in rows:
                with self.subTest(name=name, value=value):
                    setattr(frame, name, value)
                    self.assertEqual(getattr(frame, name), read)
                    self.assertIs(type(getattr(frame, name)), float)
        for value, error in ((True, TypeError), ("1", TypeError), (2 ** 64, OverflowError)):
            with self.subTest(value=value):
                with self.assertRaises(error):
                    frame.value = value
        frame.time = 0.1
        self.assertEqual(frame.time, 0.1)

    def test_enumerations_cross_as_plain_ints(self):
        frame = a.KeyFrame(None, 0.0)
        extrapolation = self.extrapolation()
        rows = [(frame, "interpolation", a.Interpolation.BEZIER),
                (frame, "tangent_weight_mode", a.WeightedMode.BOTH),
                (frame, "step_mode", a.StepMode.NEXT_VALUE),
                (extrapolation, "type", a.ExtrapolationType.OSCILLATE)]
        for obj, name, member in rows:
            with self.subTest(name=name):
                setattr(obj, name, member)
                read = getattr(obj, name)
                self.assertIs(type(read), int)
                self.assertEqual(read, member)
                # Unchecked: a number that is no member passes as it is.
                setattr(obj, name, 42)
                self.assertEqual(getattr(obj, name), 42)
                setattr(obj, name, 2.9)
                self.assertEqual(getattr(obj, name), 2)
                for value, error in ((1e20, OverflowError), (True, TypeError), (None, TypeError)):
                    with self.assertRaises(error):
                        setattr(obj, name, value)
        with self.assertRaises(OverflowError) as caught:
            frame.interpolation = 1e20
        self.assertEqual(caught.exception.args, ("value too big to convert to 'Int32'",))
        extrapolation.repeat_count = -3
        self.assertEqual(extrapolation.repeat_count, -3)

    def test_strict_bools(self):
        frame = a.KeyFrame(None, 0.0)
        for name in ("independent_tangent", "flat", "time_independent_tangent"):
            with self.subTest(name=name):
                setattr(frame, name, True)
                self.assertIs(getattr(frame, name), True)
                for value in (1, None, 0.0):
                    self.assertEqual(type_error(lambda: setattr(frame, name, value)),
                                     ("can't build bool from '%s'" % type(value).__name__,))
        self.assertEqual(type_error(lambda: a.AnimationNode().get_bind_point(None, "p", 0)),
                         ("can't build bool from 'int'",))

    def test_clip_values(self):
        clip = a.AnimationClip()
        clip.start = 2
        self.assertEqual((clip.start, type(clip.start)), (2.0, float))
        clip.stop = 1.5
        clip.description = "d\U0001F600"
        self.assertEqual((clip.stop, clip.description), (1.5, "d\U0001F600"))
        clip.description = None
        self.assertIsNone(clip.description)
        self.assertEqual(type_error(lambda: setattr(clip, "start", "2")),
                         ("can't build 'Double' from 'str'",))
        self.assertIs(type(clip.create_animation_node("n")), a.AnimationNode)
        self.assertIsInstance(clip, k.SceneObject)
        self.assertIsNone(clip.scene)

    def test_channel(self):
        channel = new_channel("c")
        ctl.tb_call_log_clear()
        channel.default_value = [1, 2]
        channel.default_value = None
        channel.default_value = 2.5
        self.assertEqual(channel.default_value, 2.5)
        self.assertEqual([args for _, args in logged(CHANNEL)[:3]],
                         ["variant(15)", "variant(0, <invalid>)", "variant(7)"])
        self.assertEqual(type_error(lambda: setattr(channel, "default_value", object())),
                         ("unknown variant type",))
        self.assertIsNone(channel.component_type)
        type_handle = ctl.tb_type_object("System.Single")
        ctl.tb_prop_set_object(handle_of(channel), "ComponentType", type_handle)
        ctl.tb_handle_free(type_handle)
        read = channel.component_type
        self.assertEqual(type(read).__name__, "Type")
        self.assertEqual(ctl.tb_prop_string(read.handle, "FullName"), "System.Single")
        self.assertEqual(channel.name, "c")
        for name in ("component_type", "name", "keyframe_sequences"):
            with self.assertRaises(AttributeError):
                setattr(channel, name, None)

    def test_animation_objects_are_kept(self):
        clip = a.AnimationClip("walk")
        node = clip.create_animation_node("legs")
        self.assertEqual((type(node), node.name), (a.AnimationNode, "legs"))
        target = k.Node("knee")
        self.assertIsNone(node.get_keyframe_sequence(target, "Rotation", "X", False))
        made = node.get_keyframe_sequence(target, "Rotation", "X", True)
        self.assertIs(type(made), a.KeyframeSequence)
        self.assertEqual(node.get_keyframe_sequence(target, "Rotation", "X", False), made)
        self.assertNotEqual(node.get_keyframe_sequence(target, "Rotation", True), made)
        self.assertIsNone(node.get_keyframe_sequence(k.Node("hip"), "Rotation", "X", False))

    def test_sequence_results(self):
        seq = a.KeyframeSequence("s")
        self.assertIsNone(seq.bind_point)  # bound nowhere
        kept = seq.pre_behavior  # a sequence always has its extrapolations
        self.assertIs(type(kept), a.Extrapolation)
        self.assertEqual(kept, seq.pre_behavior)
        set_object(seq, "PreBehavior", "Korvex.Kubrix.Animation.Extrapolation")
        point = a.BindPoint(None, None)
        point.add_channel("X", 0.0)
        point.bind_keyframe_sequence("X", seq)
        first, second = seq.pre_behavior, seq.pre_behavior
        self.assertIs(type(first), a.Extrapolation)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        self.assertIs(type(seq.bind_point), a.BindPoint)
        self.assertEqual(seq.bind_point, point)
        del point
        self.assertEqual(seq.name, "s")

    def test_deleting_a_property_calls_nothing(self):
        frame, clip, channel = (a.KeyFrame(None, 0.0), a.AnimationClip(),
                                new_channel("c"))
        ctl.tb_call_log_clear()
        for obj, name in ((frame, "time"), (frame, "flat"), (clip, "start"),
                          (channel, "default_value"), (self.extrapolation(), "type")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError):
                    delattr(obj, name)
        self.assertEqual(calls(KEY_FRAME) + calls(CLIP) + calls(CHANNEL) + calls(EXTRAPOLATION),
                         [])

    @staticmethod
    def extrapolation():
        seq = a.KeyframeSequence()
        set_object(seq, "PostBehavior", "Korvex.Kubrix.Animation.Extrapolation")
        return seq.post_behavior


class TypeHelpers(LeakFree):
    def test_enumeration_helpers(self):
        ctl.tb_call_log_clear()
        boxed = a.Interpolation.BEZIER._as_uni_enum()
        self.assertEqual(type(boxed).__name__, "Enum")
        self.assertEqual(ctl.tb_prop_int(boxed.handle, "Value"), 2)
        self.assertEqual(calls(AN + "WrpCs_Interpol_E625E548"), [("btp_AsUniEnum", "2")])
        self.assertIs(a.Interpolation._reinterpret_obj(boxed), a.Interpolation.BEZIER)
        self.assertEqual(type(a.StepMode.NEXT_VALUE.get_type()).__name__, "Type")
        self.assertEqual(type(a.WeightedMode._type_of()).__name__, "Type")
        result = a.Interpolation.LINEAR._cast_from(a.KeyFrame(None, 0.0))
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(type_error(lambda: a.ExtrapolationType._reinterpret_obj(1)),
                         ("_reinterpret_obj() expects a .Net Object argument, got a int object",))

    def test_class_helpers(self):
        frame = a.KeyFrame(None, 0.0)
        boxed = a.Interpolation.BEZIER._as_uni_enum()
        self.assertIs(type(a.KeyFrame._reinterpret_obj(boxed)), a.KeyFrame)
        for cls in (a.AnimationChannel, a.Extrapolation, a.KeyFrame):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(type_error(lambda: cls._reinterpret_obj(frame)),
                                 ("_reinterpret_obj() expects a .Net Object argument, got a "
                                  "korvex.kubrix.animation.KeyFrame object",))
        self.assertIs(type(a.KeyFrame._cast_to(frame).value), a.KeyFrame)
        self.assertTrue(a.KeyFrame._is_assignable(frame))
        self.assertFalse(a.AnimationNode._is_assignable(frame))
        # The classes without an argument converter wrap their helpers'
        # results in their own types.
        extrapolation = Values.extrapolation()
        channel = new_channel("c")
        for cls, obj in ((a.Extrapolation, extrapolation), (a.AnimationChannel, channel)):
            with self.subTest(cls=cls.__name__):
                for result in (cls._cast_to(obj), cls._cast_as(obj)):
                    self.assertIs(type(result.value), cls)
                    self.assertEqual(result.value, obj)
                self.assertTrue(cls._is_assignable(obj))
                self.assertFalse(cls._is_assignable(frame))
        clip = a.AnimationClip("c")
        self.assertTrue(k.SceneObject._is_assignable(clip))
        self.assertIs(type(k.INamedObject._cast_to(clip).value), k.INamedObject)
        self.assertEqual(type(frame.get_type()).__name__, "Type")


class RootMembers(LeakFree):
    """The root members that take or return animation types."""

    def test_scene(self):
        scene = k.Scene()
        ctl.tb_call_log_clear()
        made = scene.create_animation_clip("c")
        self.assertIs(type(made), a.AnimationClip)
        self.assertIsNone(scene.get_animation_clip(name=None))  # no clip has that name
        self.assertIsNone(scene.current_animation_clip)
        clip = a.AnimationClip("c")
        scene.current_animation_clip = clip
        read = scene.current_animation_clip
        self.assertIs(type(read), a.AnimationClip)
        self.assertEqual(read, clip)
        scene.current_animation_clip = None
        self.assertEqual(logged(SCENE), [
            ("call_000_CreateAnimationClip", '"c"'), ("call_000_GetAnimationClip", "null"),
            ("get_CurrentAnimationClip", ""), ("set_CurrentAnimationClip", handle_text(clip)),
            ("get_CurrentAnimationClip", ""), ("set_CurrentAnimationClip", "null")])
        found = scene.get_animation_clip("c")  # the clip the scene keeps
        self.assertEqual((type(found), found), (a.AnimationClip, made))
        self.assertEqual(found.name, "c")
        ctl.tb_call_log_clear()
        for value, name in ((k.A3DObject(), "korvex.kubrix.A3DObject"), (1, "int")):
            with self.subTest(value=name):
                self.assertEqual(type_error(lambda: setattr(scene, "current_animation_clip",
                                                            value)),
                                 ("can't build AnimationClip value from '%s'" % name,))
        self.assertEqual(calls(SCENE), [])

    def test_property(self):
        prop, node = wrap("Property"), a.AnimationNode("n")
        n = handle_text(node)
        ctl.tb_call_log_clear()
        self.assertIs(type(prop.get_bind_point(node, True)), a.BindPoint)
        self.assertIs(type(prop.get_keyframe_sequence(anim=None, create=False)),
                      a.KeyframeSequence)
        self.assertEqual(logged(PROPERTY), [("call_000_GetBindPoint", n + ", true"),
                                            ("call_000_GetKeyframeSequence", "null, false")])
        ctl.tb_call_log_clear()
        self.assertEqual(type_error(lambda: prop.get_bind_point(a.AnimationClip(), True)),
                         ("can't build AnimationNode value from "
                          "'korvex.kubrix.animation.AnimationClip'",))
        self.assertEqual(type_error(lambda: prop.get_keyframe_sequence(node, 1)),
                         ("can't build bool from 'int'",))
        self.assertEqual(calls(PROPERTY), [])


if __name__ == "__main__":
    unittest.main()
