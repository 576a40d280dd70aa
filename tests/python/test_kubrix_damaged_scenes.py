"""Damaged scene files: a scene saved in each file format, then copies of it
with a few bytes changed (a fixed seed and count), opened through a stream and
through a file name. Each copy is refused with the format's exception or
read; neither leaves a scene without its root node, and the graph read is a
tree whose walk ends. The rows of hand-made damage are those the random
copies found hard: a count far beyond the file, a root node that is not a
node, a node among its own descendants."""

import io
import os
import random
import tempfile
import unittest

import korvex.kubrix as k

from korvex_testbed import LeakFree

SEED = 59
COPIES = 40  # of each format's file
REFUSED = "Proxy error(Korvex.Kubrix.ImportException): The data is not a file of this library."


def sample_scene():
    scene = k.Scene()
    body = scene.root_node.create_child_node("body", k.entities.Box(1.0, 2.0, 3.0))
    leg = body.create_child_node("leg", k.entities.Sphere(0.5))
    leg.transform.translation = k.utilities.Vector3(0.0, -1.0, 0.0)
    body.material = k.shading.LambertMaterial("skin")
    body.set_property("weight", 7)
    clip = scene.create_animation_clip("walk")
    legs = clip.create_animation_node("legs")
    sequence = legs.get_keyframe_sequence(leg, "Translation", "X", True)
    sequence.add(1.0, 0.5, k.animation.Interpolation.BEZIER)
    return scene


def saved(scene, file_format):
    stream = io.BytesIO()
    scene.save(stream, file_format)
    return stream.getvalue()


def formats():
    return [(name, getattr(k.FileFormat, name)) for name, value in sorted(vars(k.FileFormat).items())
            if isinstance(value, k._FieldDescrType)]


def damaged(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        data[rng.randrange(len(data))] = rng.choice(b"0123456789-. %oindsbx\n" + bytes([rng.randrange(256)]))
    return bytes(data)


class DamagedScenesTest(LeakFree):
    def assert_sound(self, scene):
        # A root node, and a tree below it: every node is reached once.
        root = scene.root_node
        self.assertIs(type(root), k.Node)
        seen, todo = set(), [root]
        while todo:
            node = todo.pop()
            name = repr(node)
            self.assertLess(len(seen), 10000, name)
            seen.add(id(node))
            # A list may hold nulls (its count kept, an element lost).
            todo.extend(child for child in node.child_nodes if child is not None)
        scene.save(io.BytesIO(), k.FileFormat.WAVEFRONT_OBJ)

    def open_copy(self, data, through_file):
        try:
            if through_file:
                with tempfile.NamedTemporaryFile(suffix=".obj", delete=False) as f:
                    f.write(data)
                try:
                    scene = k.Scene.from_file(f.name)
                finally:
                    os.unlink(f.name)
            else:
                scene = k.Scene()
                try:
                    scene.open(io.BytesIO(data))
                except RuntimeError:
                    self.assert_sound(scene)  # left as it was
                    raise
        except RuntimeError as refused:
            self.assertEqual(str(refused), REFUSED)
            return False
        self.assert_sound(scene)
        return True

    def test_damaged_copies(self):
        rng = random.Random(SEED)
        scene = sample_scene()
        refused = read = 0
        for name, file_format in formats():
            data = saved(scene, file_format)
            with self.subTest(format=name):
                self.assertTrue(self.open_copy(data, False))
                for copy in range(COPIES):
                    changed = damaged(data, rng)
                    with self.subTest(copy=copy, data=changed):
                        if self.open_copy(changed, copy % 8 == 0):
                            read += 1
                        else:
                            refused += 1
        # Both ends are reached: the damage is neither always fatal nor
        # always harmless.
        self.assertGreater(refused, 0)
        self.assertGreater(read, 0)
        del scene

    def test_every_number_reads_back(self):
        # What a file holds whole is read whole: the smallest subnormal, the
        # largest double, infinities, NaN and the integers' ends.
        values = [5e-324, -2.2250738585072014e-308, 1.7976931348623157e308, float("inf"),
                  float("-inf"), 2 ** 63 - 1, -2 ** 63]
        scene = k.Scene()
        for i, value in enumerate(values):
            scene.root_node.set_property("p%d" % i, value)
        scene.root_node.set_property("nan", float("nan"))
        again = k.Scene()
        again.open(io.BytesIO(saved(scene, k.FileFormat.WAVEFRONT_OBJ)))
        root = again.root_node
        self.assertEqual([root.get_property("p%d" % i) for i in range(len(values))], values)
        self.assertNotEqual(root.get_property("nan"), root.get_property("nan"))
        del scene, again, root

    def test_hand_made_damage(self):
        lines = saved(sample_scene(), k.FileFormat.WAVEFRONT_OBJ).decode("ascii").splitlines()

        def line(part):
            return next(l for l in lines if part in l)

        def value(old, new):
            return old.rsplit(" ", 1)[0] + " " + new

        channels, count = line(" i ChannelsCount "), line(" i #count ")
        root, child = line("0 o RootNode "), line(" o #0 ")
        rows = [
            ("count far beyond the file", channels, value(channels, "999999999999")),
            ("negative count", count, value(count, "-1")),
            ("count as a number", channels, value(channels.replace(" i ", " d "), "1e300")),
            ("an integer that is not one", count, value(count, "1x")),
            ("root node null", root, "0 n RootNode -"),
            ("root node not a node", root, "0 o RootNode 0"),
            ("root node a text", root, "0 s RootNode x"),
            ("a collection among its own elements", child, value(child, child.split(" ", 1)[0])),
        ]
        for row, old, new in rows:
            with self.subTest(row=row):
                text = "".join((new if l == old else l) + "\n" for l in lines)
                self.assertIn(new, text)
                self.assertFalse(self.open_copy(text.encode("ascii"), False))

if __name__ == "__main__":
    unittest.main()
