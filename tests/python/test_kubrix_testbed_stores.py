"""The stand-ins keep each fact once: what a hand-written member writes is
seen through the collection property that holds it, and what is written
into that collection is seen by the members (leak-free)."""

import os
import unittest

import korvex.kubrix as k
from korvex_testbed import LeakFree, handle_text
from kubrix_animation_fixture import new_channel

a = k.animation
d = k.deformers
e = k.entities
f = k.formats
sh = k.shading
u = k.utilities


def names(items):
    return [item.name for item in items]


def handles(items):
    return [handle_text(item) for item in items]


def node_children_by_method():
    root = k.Node("root")
    root.add_child_node(k.Node("a"))
    root.create_child_node("b")
    root.create_child_node()
    return [c.name for c in root.child_nodes]


def node_children_by_property():
    root = k.Node("root")
    kids = root.child_nodes
    kids.append(k.Node("a"))
    kids.append(k.Node("b"))
    return (len(kids), root.get_child(1).name, root.get_child("a").name,
            root.get_child(2), names(root.select_objects("*")))


def node_entities_by_method():
    first, second, third = e.Box(), e.Sphere(), e.Cylinder()
    node = k.Node("n", first)
    node.add_entity(second)
    kept = handles(node.entities) == handles([first, second])
    node.entity = third
    return kept, handles(node.entities) == handles([third]), list(first.parent_nodes)


def node_entities_by_property():
    box, sphere = e.Box(), e.Sphere()
    node = k.Node("n")
    node.entities.append(box)
    read = handle_text(node.entity) == handle_text(box)
    node.add_entity(sphere)
    node.entities.remove(box)
    return read, handle_text(node.entity) == handle_text(sphere), list(box.parent_nodes)


def node_materials_by_method():
    first, second = k.shading.PhongMaterial("first"), k.shading.PhongMaterial("second")
    root = k.Node("root")
    child = root.create_child_node("c", None, first)
    kept = names(child.materials)
    child.material = second
    return kept, names(child.materials)


def node_materials_by_property():
    node = k.Node("n")
    node.materials.append(k.shading.PhongMaterial("m"))
    read = node.material.name
    node.material = None
    return read, len(node.materials), node.material


def mesh_polygons_by_method():
    mesh = e.Mesh()
    mesh.control_points.extend(k.utilities.Vector4(i, 0, 0, 1) for i in range(7))
    mesh.create_polygon(0, 1, 2)
    mesh.create_polygon([3, 4, 5, 6])
    return [list(p) for p in mesh.polygons]


def mesh_polygons_by_property():
    mesh = e.Mesh()
    mesh.polygons.append([0, 1, 2, 3])
    mesh.polygons.append([4, 5, 6])
    return (mesh.polygon_count, mesh.get_polygon_size(0), mesh.get_polygon_size(1),
            [list(p) for p in mesh])


def scene_clips_by_method():
    scene = k.Scene()
    scene.create_animation_clip("walk")
    scene.create_animation_clip("run")
    return names(scene.animation_clips)


def scene_clips_by_property():
    scene = k.Scene()
    clip = a.AnimationClip("jump")
    scene.animation_clips.append(clip)
    return scene.get_animation_clip("jump") == clip, scene.get_animation_clip("walk")


def clip_animations_by_method():
    clip = a.AnimationClip("walk")
    clip.create_animation_node("legs")
    clip.create_animation_node("arms")
    return names(clip.animations)


def channel_sequences_by_method():
    channel = new_channel("x")
    channel.add_keyframe_sequence(a.KeyframeSequence("one"))
    return names(channel.keyframe_sequences)


def channel_sequences_by_property():
    channel = new_channel("x")
    channel.keyframe_sequences.append(a.KeyframeSequence("two"))
    return names(channel)


def sequence_frames_by_method():
    seq = a.KeyframeSequence("s")
    seq.add(0.5, 2.0)
    return [(f.time, f.value) for f in seq.key_frames]


def sequence_frames_by_property():
    seq = a.KeyframeSequence("s")
    seq.key_frames.append(a.KeyFrame(seq, 1.5))
    return [f.time for f in seq]


def morph_weights_by_method():
    channel = d.MorphTargetChannel()
    first, second = e.Shape("first"), e.Shape("second")
    channel.set_weight(second, 0.75)
    channel.set_weight(first, 2)
    channel.set_weight(second, 0.5)
    return names(channel.targets), list(channel.weights)


def morph_weights_by_property():
    channel = d.MorphTargetChannel()
    first, second, other = e.Shape("first"), e.Shape("second"), e.Shape("other")
    channel.targets.append(first)
    channel.targets.append(second)
    channel.weights.append(0.25)
    return channel.get_weight(first), channel.get_weight(second), channel.get_weight(other)


def sequence_frames_in_time_order():
    seq = a.KeyframeSequence("s")
    for time, value in ((2.0, 1.0), (0.5, 2.0), (2.0, 3.0), (1.0, 4.0)):
        seq.add(time, value)
    seq.add(0.25, 5.0, a.Interpolation.LINEAR)
    return [(frame.time, frame.value) for frame in seq.key_frames]


def declaration_fields():
    decl = u.VertexDeclaration()
    empty = decl.count
    for index, semantic in enumerate((u.VertexFieldSemantic.POSITION, u.VertexFieldSemantic.NORMAL,
                                      u.VertexFieldSemantic.UV)):
        decl.add_field(u.VertexFieldDataType.F_VECTOR3, semantic, 10 + index, "f%d" % index)
    third = decl[2]
    return (empty, decl.count, (third.data_type, third.semantic, third.index, third.alias),
            [field.alias for field in decl])


def declaration_cleared():
    decl = u.VertexDeclaration()
    decl.add_field(u.VertexFieldDataType.FLOAT, u.VertexFieldSemantic.POSITION, 0, None)
    decl.clear()
    try:
        decl[0]
    except IndexError:
        return decl.count, list(decl)


def material_slots():
    material = sh.PhongMaterial("m")
    wood, rust = sh.Texture("wood"), sh.Texture("rust")
    empty = material.get_texture(sh.Material.MAP_DIFFUSE)
    material.set_texture(sh.Material.MAP_DIFFUSE, wood)
    material.set_texture("Glow", rust)
    diffuse = material.get_texture("Diffuse")
    slots = [(slot.slot_name, slot.texture and sh.Texture._cast_as(slot.texture).value.name)
             for slot in material]
    material.set_texture("Diffuse", None)
    return (empty, type(diffuse), handle_text(diffuse) == handle_text(wood), slots,
            material.get_texture("Diffuse"), material.get_texture("Absent"))


def geometry_elements():
    mesh = e.Mesh()
    normal = mesh.create_element(e.VertexElementType.NORMAL, e.MappingMode.POLYGON_VERTEX,
                                 e.ReferenceMode.INDEX)
    uv = mesh.create_element_uv(e.TextureMapping.DIFFUSE)
    weight = e.VertexElementWeight()
    mesh.add_element(weight)
    mesh.add_element(None)
    found = mesh.get_element(e.VertexElementType.WEIGHT)
    return ([handle_text(x) for x in mesh.vertex_elements] == handles([normal, uv, weight]),
            [x.vertex_element_type for x in mesh.vertex_elements] == [
                e.VertexElementType.NORMAL, e.VertexElementType.UV, e.VertexElementType.WEIGHT],
            (normal.mapping_mode, normal.reference_mode) == (e.MappingMode.POLYGON_VERTEX,
                                                              e.ReferenceMode.INDEX),
            handle_text(found) == handle_text(weight),
            mesh.get_element(e.VertexElementType.HOLE),
            handle_text(mesh.get_vertex_element_of_uv(e.TextureMapping.DIFFUSE)) == handle_text(uv),
            mesh.get_vertex_element_of_uv(e.TextureMapping.NORMAL))


def element_data():
    normal, copy = e.VertexElementNormal(), e.VertexElementNormal()
    normal.set_data([u.Vector4(1, 2, 3, 4), u.Vector4(5, 6, 7, 8)])
    normal.set_indices((1, 0))
    normal.copy_to(copy)
    data = [(v.x, v.y, v.z, v.w) for v in copy.data]
    group = e.VertexElementPolygonGroup()
    group.set_data(range(3))
    group.data.append(7)
    kept = list(group.data)
    normal.clear()
    return data, list(copy.indices), kept, len(normal.data), list(normal.indices)


def memory_files():
    fs = u.MemoryFileSystem()
    before = (list(fs.file_names), fs.get_file_content("a.bin"))
    with fs.write_file("a.bin", None) as stream:
        stream.write(b"\x00ab")
    with fs.write_file("b.txt", None) as stream:
        stream.write(b"text")
    with fs.write_file("a.bin", None) as stream:
        stream.write(b"again")
    return before, list(fs.file_names), bytes(fs.get_file_content("a.bin"))


def scene_saved_into_file_system():
    fs = u.MemoryFileSystem()
    options = f.ObjSaveOptions()
    options.file_system = fs
    scene = k.Scene()
    scene.root_node.create_child_node("crate", e.Box())
    scene.save("crate.obj", options)
    opened = k.Scene()
    opened.open(fs.read_file("crate.obj", None))
    return (list(fs.file_names), bytes(fs.get_file_content("crate.obj")).split(b"\n")[1:3],
            [n.name for n in opened.root_node.child_nodes], os.path.exists("crate.obj"))


CASES = [
    (node_children_by_method, ["a", "b", None]),
    (node_children_by_property, (2, "b", "a", None, ["a", "b"])),
    (node_entities_by_method, (True, True, [])),
    (node_entities_by_property, (True, True, [])),
    (node_materials_by_method, (["first"], ["second"])),
    (node_materials_by_property, ("m", 0, None)),
    (mesh_polygons_by_method, [[0, 1, 2], [3, 4, 5, 6]]),
    (mesh_polygons_by_property, (2, 4, 3, [[0, 1, 2, 3], [4, 5, 6]])),
    (scene_clips_by_method, ["walk", "run"]),
    (scene_clips_by_property, (True, None)),
    (clip_animations_by_method, ["legs", "arms"]),
    (channel_sequences_by_method, ["one"]),
    (channel_sequences_by_property, ["two"]),
    (sequence_frames_by_method, [(0.5, 2.0)]),
    (sequence_frames_by_property, [1.5]),
    (morph_weights_by_method, (["second", "first"], [0.5, 2.0])),
    (morph_weights_by_property, (0.25, 0.0, 0.0)),
    (sequence_frames_in_time_order, [(0.25, 5.0), (0.5, 2.0), (1.0, 4.0), (2.0, 1.0), (2.0, 3.0)]),
    (declaration_fields, (0, 3, (u.VertexFieldDataType.F_VECTOR3, u.VertexFieldSemantic.UV, 12, "f2"),
                          ["f0", "f1", "f2"])),
    (declaration_cleared, (0, [])),
    (material_slots, (None, sh.TextureBase, True, [
        ("Diffuse", "wood"), ("Specular", None), ("Normal", None), ("Glow", "rust")], None, None)),
    (geometry_elements, (True, True, True, True, None, True, None)),
    (element_data, ([(1.0, 2.0, 3.0, 4.0), (5.0, 6.0, 7.0, 8.0)], [1, 0], [0, 1, 2, 7], 0, [])),
    (memory_files, (([], None), ["a.bin", "b.txt"], b"again")),
    (scene_saved_into_file_system, (["crate.obj"], [b"format WavefrontOBJ",
                                                    b"saved-with Korvex.Kubrix.Formats.ObjSaveOptions"],
                                    ["crate"], False)),
]


class OneStorePerFact(LeakFree):
    def test_each_side_sees_the_other(self):
        for case, expected in CASES:
            with self.subTest(case.__name__):
                self.assertEqual(case(), expected)


if __name__ == "__main__":
    unittest.main()
