"""The 3D members whose results are managed lists and collections, end to
end: each gives its declared wrapper type over the owner's own managed
collection (a change made through one read is seen by the next), nothing
is leaked, a null result is None, a result handed back together with a
managed exception is given back, and an unusable wrapper type fails the
member with its validity error."""

import gc
import unittest

import korvex.kubrix as k
import korvex_testbed
from kubrix_generic_fixture import CONTROL, LeakFree
from kubrix_ilist_fixture import element, is_list, wrapper_type
from kubrix_root_fixture import carried

NS = "WrpNs_Korvex.WrpNs_Kubrix."

# (owner's Python type below korvex.kubrix, its managed type, member,
# element identifier of the result)
MEMBERS = [
    ("Node", "Korvex.Kubrix.Node", "child_nodes", "F44BC945"),
    ("Node", "Korvex.Kubrix.Node", "entities", "4F4F4155"),
    ("Node", "Korvex.Kubrix.Node", "meta_datas", "8A107839"),
    ("Node", "Korvex.Kubrix.Node", "materials", "C7CA00E0"),
    ("Pose", "Korvex.Kubrix.Pose", "bone_poses", "8B4B1CEE"),
    ("Scene", "Korvex.Kubrix.Scene", "sub_scenes", "B2322C55"),
    ("Scene", "Korvex.Kubrix.Scene", "library", "37375028"),
    ("Scene", "Korvex.Kubrix.Scene", "animation_clips", "EC695E95"),
    ("Scene", "Korvex.Kubrix.Scene", "poses", "FD7D0633"),
    ("animation.AnimationClip", "Korvex.Kubrix.Animation.AnimationClip", "animations",
     "FACCC928"),
    ("animation.AnimationNode", "Korvex.Kubrix.Animation.AnimationNode", "sub_animations",
     "FACCC928"),
    ("animation.AnimationNode", "Korvex.Kubrix.Animation.AnimationNode", "bind_points",
     "E9794787"),
    ("animation.AnimationChannel", "Korvex.Kubrix.Animation.AnimationChannel",
     "keyframe_sequences", "29AF0C10"),
    ("animation.KeyframeSequence", "Korvex.Kubrix.Animation.KeyframeSequence", "key_frames",
     "5ED1D8D0"),
    ("deformers.SkinDeformer", "Korvex.Kubrix.Deformers.SkinDeformer", "bones", "07637985"),
    ("deformers.MorphTargetDeformer", "Korvex.Kubrix.Deformers.MorphTargetDeformer", "channels",
     "3BD44F18"),
    ("deformers.MorphTargetChannel", "Korvex.Kubrix.Deformers.MorphTargetChannel", "weights",
     "1BA766B5"),
    ("deformers.MorphTargetChannel", "Korvex.Kubrix.Deformers.MorphTargetChannel", "targets",
     "B85AFE6F"),
    ("utilities.MemoryFileSystem", "Korvex.Kubrix.Utilities.MemoryFileSystem", "file_names",
     "CBE911FC"),
    ("entities.IIndexedVertexElement", "Korvex.Kubrix.Entities.IIndexedVertexElement",
     "indices", "A4A29720"),
    ("entities.Shape", "Korvex.Kubrix.Entities.Shape", "indices", "A4A29720"),
    ("entities.Line", "Korvex.Kubrix.Entities.Line", "segments", "DAF680C1"),
    ("entities.Geometry", "Korvex.Kubrix.Entities.Geometry", "control_points", "29B75A02"),
    ("entities.Geometry", "Korvex.Kubrix.Entities.Geometry", "vertex_elements", "B9948951"),
    ("entities.Geometry", "Korvex.Kubrix.Entities.Geometry", "deformers", "8927AD99"),
    ("entities.Mesh", "Korvex.Kubrix.Entities.Mesh", "edges", "A4A29720"),
    ("entities.Mesh", "Korvex.Kubrix.Entities.Mesh", "polygons", "DAF680C1"),
    ("entities.VertexElement", "Korvex.Kubrix.Entities.VertexElement", "indices", "A4A29720"),
    ("entities.VertexElementIntsTemplate", "Korvex.Kubrix.Entities.VertexElementIntsTemplate",
     "data", "A4A29720"),
    ("entities.VertexElementVector4", "Korvex.Kubrix.Entities.VertexElementVector4", "data",
     "29B75A02"),
    ("render.IRenderTexture", "Korvex.Kubrix.Render.IRenderTexture", "targets", "18BDDF85"),
    ("render.IRenderTarget", "Korvex.Kubrix.Render.IRenderTarget", "viewports", "F4822066"),
    ("render.IRenderTexture", "Korvex.Kubrix.Render.IRenderTexture", "viewports", "F4822066"),
    ("render.IRenderWindow", "Korvex.Kubrix.Render.IRenderWindow", "viewports", "F4822066"),
    ("render.Renderer", "Korvex.Kubrix.Render.Renderer", "post_processings", "F36C42F6"),
    ("shading.ShaderMaterial", "Korvex.Kubrix.Shading.ShaderMaterial", "techniques", "3199558B"),
]


def python_type(path):
    found = k
    for part in path.split("."):
        found = getattr(found, part)
    return found


def owner(path, managed):
    """A wrapper of exactly the owner type over a new managed object."""
    return python_type(path)._cast_to(carried(managed)).value


class MembersTest(LeakFree):
    @staticmethod
    def getters():
        """(owner, binding class, getter entry, member) of a list and a
        collection property."""
        return [(k.Node(), NS + "WrpCs_Node_F44BC945", "get_ChildNodes", "child_nodes"),
                (k.Scene(), NS + "WrpCs_Scene_B2322C55", "get_Poses", "poses")]

    def test_each_member_gives_the_owners_collection(self):
        for path, managed, member, m8 in MEMBERS:
            with self.subTest(owner=path, member=member):
                holder = owner(path, managed)
                first = getattr(holder, member)
                self.assertIs(type(first), wrapper_type(m8))
                self.assertEqual(len(first), 0)
                value = element(m8, 1)
                first.append(value)
                second = getattr(holder, member)
                self.assertIsNot(second, first)
                self.assertEqual(second, first)
                self.assertEqual(len(second), 1)
                if is_list(m8):
                    self.assertEqual(second[0], value)
                else:
                    self.assertIn(value, second)
                    self.assertEqual(second.copy(), [value])
                # Another owner has a collection of its own.
                self.assertEqual(len(getattr(owner(path, managed), member)), 0)
                del holder, first, second, value

    def test_a_method_result(self):
        point = owner("animation.BindPoint", "Korvex.Kubrix.Animation.BindPoint")
        sequences = point.get_keyframe_sequences("x")
        self.assertIs(type(sequences), wrapper_type("29AF0C10"))
        sequence = element("29AF0C10", 1)
        sequences.append(sequence)
        self.assertEqual(list(sequences), [sequence])
        with self.assertRaises(TypeError):
            point.get_keyframe_sequences(5)

    def test_read_only(self):
        node, scene = k.Node(), k.Scene()
        for holder, member in ((node, "child_nodes"), (scene, "poses")):
            with self.subTest(member=member):
                with self.assertRaises(AttributeError):
                    setattr(holder, member, [])
                with self.assertRaises((AttributeError, TypeError)):
                    delattr(holder, member)
                self.assertEqual(len(getattr(holder, member)), 0)

    def test_a_null_result_is_none(self):
        for holder, binding, entry, member in self.getters():
            with self.subTest(member=member):
                CONTROL.tb_script_result(binding, entry, "null")
                self.assertIsNone(getattr(holder, member))
                CONTROL.tb_script_result(binding, entry, None)
                self.assertIsNotNone(getattr(holder, member))

    def test_results_handed_back_with_an_error_are_given_back(self):
        for holder, binding, entry, member in self.getters():
            with self.subTest(member=member):
                getattr(holder, member)
                gc.collect()
                live = CONTROL.tb_live_handles()
                CONTROL.tb_script_result(binding, entry + "#despite_throw", "1")
                CONTROL.tb_throw_next(binding, entry, "System.InvalidOperationException", "no")
                with self.assertRaisesRegex(RuntimeError, "no"):
                    getattr(holder, member)
                CONTROL.tb_script_result(binding, entry + "#despite_throw", None)
                gc.collect()
                self.assertEqual(CONTROL.tb_live_handles(), live)


UNUSABLE = """
import gc, json
import korvex.kubrix as k
import korvex_testbed
ctl = korvex_testbed.control()
node, scene = k.Node(), k.Scene()
gc.collect()
before = ctl.tb_live_handles()
errors = []
generic = k._marlux._generic
for read in (lambda: node.child_nodes, lambda: scene.poses, lambda: node.child_nodes,
             lambda: generic._IListWrapper_F44BC945._is_assignable(5),
             lambda: generic._IColWrapper_FD7D0633._is_assignable(None)):
    try:
        read()
        errors.append(None)
    except TypeError as error:
        errors.append(korvex_testbed.error_chain(error))
gc.collect()
print(json.dumps([errors, ctl.tb_live_handles() - before]))
"""


class UnusableResultTest(unittest.TestCase):
    """A member whose result type cannot be used raises the type's
    validity error each time and gives the managed collection back."""

    def test_results_of_unusable_types(self):
        helpers = "Korvex.Marlux.Generic."
        rows = [
            # (removed entry, chained errors of child_nodes, of poses)
            (helpers + "SiApiCntList_F44BC945::Sort", 1, None),
            (helpers + "SiApiCntCollection_F44BC945::CountOf", 2, None),
            (helpers + "SiApiCntCollection_FD7D0633::btp_AreSameProtoType", None, 1),
            (helpers + "SiApiEnumerable_FD7D0633::GetEnumerator", None, 2),
        ]
        for removed, node_chain, pose_chain in rows:
            with self.subTest(removed=removed):
                env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Kubrix!" + removed}
                errors, leaked = korvex_testbed.run_fresh_json(UNUSABLE, env=env)
                self.assertEqual(leaked, 0)
                method = removed.split("::")[1]
                # The results, then the type helpers, which raise the same
                # error even for what they would refuse.
                chains = (node_chain, pose_chain, node_chain, node_chain, pose_chain)
                self.assertEqual(len(errors), len(chains))
                for error, chain in zip(errors, chains):
                    if chain is None:
                        self.assertIsNone(error)
                        continue
                    self.assertEqual(len(error), chain)
                    self.assertIn("Method '%s' not found" % method, error[-1][1])
                    if chain == 2:
                        self.assertEqual(error[0], [
                            "TypeError", "one or more refereced type is not initialized"])
                self.assertEqual(errors[0], errors[2])


if __name__ == "__main__":
    unittest.main()
