"""The 3D module's IList and ICol wrappers end to end, as a user meets them:
a node's children (an IList of Node) and a scene's poses (an ICol of Pose),
read, grown, searched and sliced through the members that hand them out,
with no handle left behind."""

import unittest

import korvex.kubrix as k

from kubrix_generic_fixture import GENERIC, LeakFree


def names(nodes):
    return [None if n is None else n.name for n in nodes]


class NodeChildrenTest(LeakFree):
    def test_children_are_a_list_of_nodes(self):
        root = k.Node("root")
        kids = root.child_nodes
        self.assertIs(type(kids), GENERIC._IListWrapper_F44BC945)
        self.assertEqual(len(kids), 0)
        for name in "abcd":
            kids.append(k.Node(name))
        # The next read hands out the same managed list.
        again = root.child_nodes
        self.assertEqual(len(again), 4)
        self.assertEqual(again.length, 4)
        self.assertEqual(names(again), list("abcd"))
        self.assertEqual(again[-1].name, "d")
        self.assertEqual(again.index(again[2]), 2)
        for key in (slice(1, 3), slice(None, None, -2), slice(3, 1)):
            with self.subTest(key=key):
                part = again[key]
                self.assertIs(type(part), list)
                self.assertEqual(names(part), list("abcd")[key])

    def test_children_change_in_place(self):
        root = k.Node("root")
        kids = root.child_nodes
        kids.extend([k.Node("a"), k.Node("b"), k.Node("c")])
        kids.insert(0, k.Node("z"))
        del kids[::2]
        self.assertEqual(names(root.child_nodes), ["a", "c"])
        kids[1] = None
        self.assertEqual(names(kids), ["a", None])
        self.assertEqual(kids.pop(0).name, "a")
        kids.clear()
        self.assertEqual(len(kids), 0)
        with self.assertRaisesRegex(IndexError, "^list index out of range$"):
            kids[0]
        with self.assertRaisesRegex(TypeError, "^can't build Node value from 'int'$"):
            kids.append(5)


class ScenePosesTest(LeakFree):
    def test_poses_are_a_collection(self):
        scene = k.Scene()
        poses = scene.poses
        self.assertIs(type(poses), GENERIC._IColWrapper_FD7D0633)
        first, second = k.Pose("first"), k.Pose("second")
        poses.append(first)
        poses.append(second)
        self.assertEqual(len(scene.poses), 2)
        self.assertEqual(names(poses.copy()), ["first", "second"])
        self.assertEqual(names(poses + [None]), ["first", "second", None])
        self.assertEqual(poses * 0, [])
        self.assertFalse(hasattr(poses, "insert"))
        with self.assertRaises(TypeError):
            poses[0]
        poses.clear()
        self.assertEqual(len(poses), 0)


if __name__ == "__main__":
    unittest.main()
