"""Damaged scene files: a scene saved in each file format, then copies of it
with a few bytes changed (a fixed seed and count), opened through a stream and
through a file name, and copies of a few saved scenes with object numbers
changed (a fixed seed). Each copy is refused with the format's exception or
read into a graph the API could have built: a root node, a tree whose walk
ends, each child's parent the node whose children hold it, and no node that
takes the root among its children. The rows of hand-made damage are those
the random copies found hard: a count far beyond the file or above the
elements it names, a root node that is not a node, a node among its own
descendants, an object in two roles, a property named twice, a format of no
field, lines after the end, a line with a field too many or a blank the
writer never writes; beside them the rows a reader must still take, and texts
holding blanks that must read back."""

import io
import os
import random
import tempfile
import unittest

import korvex.kubrix as k

from korvex_testbed import LeakFree

SEED = 59
COPIES = 40  # of each format's file
RENUMBERED = 150  # of each saved scene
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


def chain_scene(depth):
    scene = k.Scene()
    at = scene.root_node
    for i in range(depth):
        at = at.create_child_node("n%d" % i, k.entities.Sphere(float(i)) if i % 2 else None)
    return scene


def shared_scene():
    # Entities and a material shared by nodes, a null among the children.
    scene = k.Scene()
    box, lambert = k.entities.Box(1.0, 1.0, 1.0), k.shading.LambertMaterial("m")
    for name in "abc":
        node = scene.root_node.create_child_node(name, box, lambert)
        node.create_child_node(name + "1").add_entity(box)
    scene.root_node.child_nodes.append(None)
    return scene


def renumbered(lines, rng):
    # One or two object numbers of a saved file changed: a referred object
    # (or the object a property belongs to) becomes another one of the file.
    lines = list(lines)
    objects = sum(1 for line in lines if line.startswith("object "))
    properties = [i for i, line in enumerate(lines) if line[:1].isdigit()]
    for _ in range(rng.randint(1, 2)):
        at = rng.choice(properties)
        parts = lines[at].split(" ")
        if parts[1] == "o" and rng.random() < 0.75:
            parts[3] = str(rng.randrange(objects))
        else:
            parts[0] = str(rng.randrange(objects))
        lines[at] = " ".join(parts)
    return "".join(line + "\n" for line in lines).encode("ascii")


class DamagedScenesTest(LeakFree):
    def assert_sound(self, scene):
        # A root node, and a tree below it: every node is reached once, is
        # the parent of its children and refuses the root among them.
        root = scene.root_node
        self.assertIs(type(root), k.Node)
        self.assertIsNone(root.parent_node)
        seen, todo = set(), [root]
        while todo:
            node = todo.pop()
            name = repr(node)
            self.assertLess(len(seen), 10000, name)
            seen.add(id(node))
            with self.assertRaises(RuntimeError, msg=name) as refused:
                node.add_child_node(root)
            self.assertIn("System.ArgumentException", str(refused.exception))
            # A list may hold nulls, as the API's list writes leave them.
            children = [child for child in node.child_nodes if child is not None]
            for child in children:
                self.assertIs(type(child), k.Node)
                self.assertEqual(child.parent_node, node, name)
            for entity in node.entities:
                self.assertEqual(list(entity.parent_nodes).count(node), 1, name)
            todo.extend(children)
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
                scene.root_node.create_child_node("kept")
                try:
                    scene.open(io.BytesIO(data))
                except RuntimeError:
                    # left as it was
                    self.assertEqual([n.name for n in scene.root_node.child_nodes], ["kept"])
                    self.assert_sound(scene)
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

    def test_blank_texts_read_back(self):
        # The writer escapes blanks, so texts and names holding spaces, tabs
        # and newlines, at either end or doubled, read back as they were.
        texts = ["two  spaces", " \tends\t ", "line\nbreak\r\n", "", " "]
        scene = k.Scene()
        for i, text in enumerate(texts):
            node = scene.root_node.create_child_node(text)
            node.set_property("text %d\t%s" % (i, text), text)
        again = k.Scene()
        again.open(io.BytesIO(saved(scene, k.FileFormat.WAVEFRONT_OBJ)))
        nodes = list(again.root_node.child_nodes)
        self.assertEqual([node.name for node in nodes], texts)
        self.assertEqual([node.get_property("text %d\t%s" % (i, text))
                          for i, (node, text) in enumerate(zip(nodes, texts))], texts)
        del scene, again, nodes, node

    def test_hand_made_damage(self):
        lines = saved(sample_scene(), k.FileFormat.WAVEFRONT_OBJ).decode("ascii").splitlines()

        def line(part):
            return next(l for l in lines if part in l)

        def value(old, new):
            return old.rsplit(" ", 1)[0] + " " + new

        channels, count = line(" i ChannelsCount "), line(" i #count ")
        root, child = line("0 o RootNode "), line(" o #0 ")

        def number(name):
            # The object a line of the sample names by its whole text (the
            # animation node "legs" is not the node "leg").
            return next(l for l in lines if l.endswith(" s Name " + name)).split(" ", 1)[0]

        def held(owner, name):
            return line("%s o %s " % (owner, name)).rsplit(" ", 1)[1]

        def of(owner, rest):
            # The line of that object's property that starts so.
            return next(l for l in lines if l.startswith("%s %s" % (owner, rest)))

        body, leg = number("body"), number("leg")
        body_children, body_entities = held(body, "ChildNodes"), held(body, "Entities")
        root_node = held("0", "RootNode")
        root_children = held(root_node, "ChildNodes")
        leg_in_list, body_in_list = line(body_children + " o #0 "), line(root_children + " o #0 ")
        box = held(body_entities, "#0")
        sequences = line(" o KeyframeSequences ")
        rows = [
            ("count far beyond the file", channels, value(channels, "999999999999")),
            ("negative count", count, value(count, "-1")),
            ("count as a number", channels, value(channels.replace(" i ", " d "), "1e300")),
            ("an integer that is not one", count, value(count, "1x")),
            ("root node null", root, "0 n RootNode -"),
            ("root node not a node", root, "0 o RootNode 0"),
            ("root node a text", root, "0 s RootNode x"),
            ("a collection among its own elements", child, value(child, child.split(" ", 1)[0])),
            # An object in two roles, or not of the type its role takes.
            ("a node as a node's children, a list holding it",
             line(body + " o ChildNodes "), "%s o ChildNodes %s" % (body, leg)),
            ("a box as a node's children and an entity",
             line(root_node + " o ChildNodes "), "%s o ChildNodes %s" % (root_node, box)),
            ("a node as a child and an entity", line(body_entities + " o #0 "),
             "%s o #0 %s" % (body_entities, leg)),
            ("a box among a node's children", leg_in_list, value(leg_in_list, box)),
            ("a node's children as a channel's sequences", sequences,
             value(sequences, body_children)),
            ("a node among the children of two nodes", body_in_list, value(body_in_list, leg)),
            ("the children of two nodes one list", line(root_node + " o ChildNodes "),
             "%s o ChildNodes %s" % (root_node, body_children)),
            # Every list holds the items its count names, and no more.
            ("an element counted and not there", leg_in_list,
             leg_in_list.replace(" #0 ", " #5 ")),
            ("an element beyond the count", leg_in_list, leg_in_list + "\n" + body_children +
             " o #1 " + leg),
            ("an element named twice", leg_in_list, leg_in_list + "\n" + leg_in_list),
            ("an element a number", leg_in_list, body_children + " i #0 1"),
            ("a count above the elements named", of(body_children, "i #count "),
             "%s i #count 2" % body_children),
            ("a node also in the list of another node's children", of(root_children, "i #count "),
             "%s i #count 2\n%s o #1 %s" % (root_children, root_children, leg)),
            ("a property named twice", of(body, "s Name "),
             "%s s Name body\n%s s Name arm" % (body, body)),
            # The file names a format of the library and ends at its end.
            ("a format of no field", line("format "), "format Nope"),
            ("a line after the end", "end", "end\n\nleft over"),
            ("more on the end line", "end", "end here"),
            # Each line has the fields of its kind, one space apart.
            ("an extra field on an object line", line("object 1 "), line("object 1 ") + " 1"),
            ("a fifth field on a property line", of(body, "s Name "), of(body, "s Name ") + " arm"),
            ("an extra field on the saved-with line", line("saved-with "),
             line("saved-with ") + " x"),
            ("a doubled separator", of(body, "s Name "), of(body, "s Name ").replace(" ", "  ", 1)),
            ("a tab for a separator", of(body, "s Name "),
             of(body, "s Name ").replace(" ", "\t", 1)),
            ("a blank before a line", root, " " + root),
            ("a blank after a line", line("object 1 "), line("object 1 ") + " "),
            ("a line ending in a carriage return", root, root + "\r"),
            ("a blank after the end", "end", "end "),
        ]
        # What a file the API could have written holds is read.
        accepted = [
            ("blank lines after the end", "end", "end\n\n \t\n"),
            ("no format named, as files written before it was", line("format "), None),
            ("an entity twice among a node's entities", of(body_entities, "i #count "),
             "%s i #count 2\n%s o #1 %s" % (body_entities, body_entities, box)),
        ]
        for row, old, new, opens in [r + (False,) for r in rows] + [r + (True,) for r in accepted]:
            with self.subTest(row=row):
                self.assertIn(old, lines)
                text = "".join(l + "\n" for l in lines if l != old)
                if new is not None:
                    text = "".join((new if l == old else l) + "\n" for l in lines)
                self.assertEqual(self.open_copy(text.encode("ascii"), False), opens)

    def test_renumbered_copies(self):
        # Every copy opens into a graph the API could have built, or is
        # refused; none ends the process.
        rng = random.Random(SEED)
        scenes = [("sample", sample_scene()), ("chain", chain_scene(6)), ("shared", shared_scene())]
        outcomes = {False: 0, True: 0}
        for name, scene in scenes:
            lines = saved(scene, k.FileFormat.WAVEFRONT_OBJ).decode("ascii").splitlines()
            with self.subTest(scene=name):
                self.assertTrue(self.open_copy("".join(l + "\n" for l in lines).encode("ascii"),
                                               False))
                for copy in range(RENUMBERED):
                    changed = renumbered(lines, rng)
                    with self.subTest(copy=copy, data=changed):
                        outcomes[self.open_copy(changed, copy % 16 == 0)] += 1
        self.assertGreater(outcomes[False], 0)
        self.assertGreater(outcomes[True], 0)
        del scenes, scene

    def test_null_element_reads_back(self):
        # A null the API's list writes leave among a node's children is
        # written as a null, and read back as one.
        scene = shared_scene()
        again = k.Scene()
        again.open(io.BytesIO(saved(scene, k.FileFormat.WAVEFRONT_OBJ)))
        self.assertEqual([None if n is None else n.name for n in again.root_node.child_nodes],
                         ["a", "b", "c", None])
        self.assert_sound(again)
        del scene, again


if __name__ == "__main__":
    unittest.main()
