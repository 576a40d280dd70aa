"""Imports korvex.tessaline and korvex.kubrix on the platform stand-ins and
does some work with them: geometry and colours, pens and brushes through the
managed side, a bitmap saved to an in-memory stream and opened again, the
errors a caller meets, a picture drawn with shapes, a path, text and a
gradient brush and saved as a PNG file; then a 3D scene graph with properties, an animation
clip with a keyframe sequence and a skin deformer with bones, read back and
printed as a tree, a node moved and scaled through vectors, managed
arrays and lists used as Python sequences, a scene saved to an
in-memory stream and to a file and opened again, a renderer whose
factory makes render targets, textures and buffers, and materials with
their textures given to nodes and to the renderer, and a scene of
primitives with materials, a camera and a light rendered into a bitmap and
to a PNG file.

The PNG files are written into a new temporary folder, or into the folder
given with --out. Run with ./kx demo [--py X.Y] [--out DIR].
"""

import argparse
import io
import math
import os
import tempfile

# Run through ./kx, which chooses the CPython (--py) and sets up the paths.
parser = argparse.ArgumentParser(prog="./kx demo", usage="%(prog)s [--py X.Y] [--out DIR]",
                                 description="The korvex modules at work on the stand-ins.")
parser.add_argument("--out", metavar="DIR",
                    help="the folder to write the PNG files into (default: a new temporary folder)")
OUT = parser.parse_args().out or tempfile.mkdtemp(prefix="kx-demo-out-")
if not os.path.isdir(OUT):
    os.makedirs(OUT)

# Record every entry point the runtime is asked for (read when it loads).
BIND_LOG = os.path.join(tempfile.mkdtemp(prefix="kx-demo-"), "bind.log")
os.environ["KORVEX_TESTBED_BIND_LOG"] = BIND_LOG

import korvex.tessaline as t  # noqa: E402
import korvex_testbed as tb  # noqa: E402

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
control = tb.control()


def section(title):
    print()
    print(title)


def calls_since(start):
    lines = [control.tb_call_log_entry(i) for i in range(start, control.tb_call_log_count())]
    return [line.split("\t", 2)[2] for line in lines]


print("korvex.tessaline", t.VERSION, "- backward compatible down to",
      t._BACKWARD_COMPATIBILITY_THRESHOLD, "-", repr(t.VERSION))
print("namespaces:", ", ".join(name for name in ("text", "drawing2d", "design", "printing",
                                                  "imaging") if hasattr(t, name)))
print("application domain:", control.tb_domain_name(), "with",
      control.tb_domain_property_count(), "properties")
print("PNG files written into:", OUT)

section("geometry (value types, computed by the managed side)")
a, b = t.Rectangle(0, 0, 10, 10), t.Rectangle(5, 5, 10, 10)
inter, union = t.Rectangle.intersect(a, b), t.Rectangle.union(a, b)
print("  intersect:", (inter.x, inter.y, inter.width, inter.height),
      " union:", (union.x, union.y, union.width, union.height),
      " right/bottom of union:", union.right, union.bottom)
a.offset(3, 4)
print("  offset in place:", (a.x, a.y), " contains (4, 5):", a.contains(4, 5))

section("colours")
teal = t.Color.from_argb(255, 0, 128, 128)
print("  from_argb(255, 0, 128, 128): argb=%#010x hue=%.1f saturation=%.2f brightness=%.2f"
      % (teal.to_argb() & 0xFFFFFFFF, teal.get_hue(), teal.get_saturation(),
         teal.get_brightness()))
print("  Color.red:", t.Color.red.name, "known colour", t.Color.red.to_known_color(),
      "=", t.KnownColor(t.Color.red.to_known_color()).name)

section("pens and brushes (wrapped managed objects)")
start = control.tb_call_log_count()
pen = t.Pen(t.Color.blue, 2.5)
pen.width = 4.0
print("  %r width=%s colour=%s" % (pen, pen.width, pen.color.name))
print("  Brushes.red ->", t.Brushes.red, " SystemColors.control ->", t.SystemColors.control.name)
for line in calls_since(start)[:6]:
    print("    managed call:", line.replace("\t", " "))
del pen

section("errors")
try:
    t.Pen("not a colour")
except TypeError as error:
    print("  no overload fits:", error.args[0])
control.tb_throw_next("WrpNs_System.WrpNs_Drawing.WrpCs_Pen_337548DB", "get_Width",
                      "System.ArgumentException", "Parameter is not valid.")
try:
    t.Pen(t.Color.red).width
except RuntimeError as error:
    print("  managed exception:", error)


section("a bitmap saved to an in-memory stream and opened again")


def bitmap_round_trip():
    bitmap = t.Bitmap(4, 3)
    bitmap.set_pixel(1, 2, teal)
    stream = io.BytesIO()
    bitmap.save(stream, t.imaging.ImageFormat.png)
    print("  Bitmap(4, 3) with pixel (1, 2) set: %d bytes written through the file object"
          % len(stream.getvalue()))
    stream.seek(0)
    again = t.Bitmap(stream)
    pixel = again.get_pixel(1, 2)
    print("  opened again: %dx%d, pixel (1, 2) = argb(%d, %d, %d, %d), pixel (0, 0) alpha %d"
          % (again.width, again.height, pixel.a, pixel.r, pixel.g, pixel.b,
             again.get_pixel(0, 0).a))


bitmap_round_trip()


def argb_text(colour):
    return "argb(%d, %d, %d, %d)" % (colour.a, colour.r, colour.g, colour.b)


def show_file(name, points):
    """Opens the PNG file `name` of the output folder again and prints its
    path, its size and the pixels at `points` ((x, y, what is there))."""
    path = os.path.join(OUT, name)
    again = t.Bitmap(path)
    print("  wrote %s: %d x %d, %s; opened again, its pixels:"
          % (path, again.width, again.height,
             "PNG" if again.raw_format == t.imaging.ImageFormat.png else "not PNG"))
    for x, y, what in points:
        print("    (%d, %d) %s: %s" % (x, y, what, argb_text(again.get_pixel(x, y))))
    return again


section("a picture drawn with shapes, a path, text and a gradient brush, saved as a PNG file")


def draw_picture():
    d2 = t.drawing2d
    bitmap = t.Bitmap(64, 48)
    g = t.Graphics.from_image(bitmap)
    g.clear(t.Color.white)
    # From the centre of the first column to the centre of the last: a pixel
    # takes the colour at its centre.
    g.fill_rectangle(d2.LinearGradientBrush(t.PointF(0.5, 0), t.PointF(63.5, 0), t.Color.red,
                                            t.Color.blue), 0, 0, 64, 12)
    g.fill_ellipse(t.SolidBrush(t.Color.green), 4, 16, 24, 16)
    path = d2.GraphicsPath()
    path.add_polygon([t.Point(36, 16), t.Point(60, 16), t.Point(48, 36)])
    g.fill_path(t.SolidBrush(t.Color.orange), path)
    g.draw_path(t.Pen(t.Color.black, 2), path)
    g.draw_line(t.Pen(t.Color.navy, 3), 0, 40, 63, 40)
    g.draw_string("kx", t.Font("Arial", 6), t.SolidBrush(t.Color.purple), 6, 36)
    print("  a %d x %d bitmap: a red-to-blue gradient band, a green ellipse, a triangle path"
          " filled orange and outlined in black, a navy line and the text 'kx' in purple"
          % (bitmap.width, bitmap.height))
    bitmap.save(os.path.join(OUT, "picture.png"), t.imaging.ImageFormat.png)
    show_file("picture.png", [(0, 4, "gradient start"), (32, 4, "gradient middle"),
                              (63, 4, "gradient end"), (16, 24, "ellipse"),
                              (48, 22, "path inside"), (48, 16, "path outline"),
                              (8, 38, "text"), (30, 40, "line")])


draw_picture()

section("korvex.kubrix: a scene graph")
import korvex.kubrix as k  # noqa: E402

print("  korvex.kubrix", k.VERSION, "- sharing the runtime of korvex.tessaline")


def build_scene():
    scene = k.Scene()
    root = scene.root_node
    root.name = "root"
    body = k.Node("body")
    root.add_child_node(body)
    for name in ("arm", "leg"):
        body.add_child_node(k.Node(name))
    body.set_property("mass", 72.5)
    body.set_property("label", "hero")
    body.get_child("arm").set_property("reach", 0.8)

    clip = scene.create_animation_clip("walk")
    clip.start, clip.stop = 0.0, 2.0
    legs = clip.create_animation_node("legs")
    sequence = legs.get_keyframe_sequence(body.get_child("leg"), "Translation", "X", True)
    sequence.add(0.0, 0.0)
    sequence.add(1.0, 0.5, k.animation.Interpolation.BEZIER)
    key = k.animation.KeyFrame(sequence, 2.0)
    key.value = 0.25

    skin = k.deformers.SkinDeformer("skin")
    bones = []
    for name, weights in (("arm", (1.0, 0.25)), ("leg", (0.5,))):
        bone = k.deformers.Bone(name + " bone")
        bone.node = body.get_child(name)
        for index, weight in enumerate(weights):
            bone.set_weight(index, weight)
        bones.append(bone)
    skin.set_property("bones", bones)
    body.set_property("skin", skin)
    return scene, legs, key


def print_tree(node, depth):
    values = []
    for name in ("mass", "label", "reach"):
        value = node.get_property(name)
        if value is not None:
            values.append("%s=%r" % (name, value))
    print(("  %s%s %s" % ("    " * depth, node.name, " ".join(values))).rstrip())
    skin = node.get_property("skin")
    if skin is not None:
        print("  %s    skin deformer %r:" % ("    " * depth, skin.name))
        for bone in skin.get_property("bones"):
            weights = [bone.get_weight(i) for i in range(bone.weight_count)]
            print("  %s        bone %r on node %r, weights %s"
                  % ("    " * depth, bone.name, bone.node.name, weights))
    for child in node.child_nodes:
        print_tree(child, depth + 1)


def show_scene():
    scene, legs, key = build_scene()
    print_tree(scene.root_node, 0)
    clip = scene.get_animation_clip("walk")
    print("  animation clip %r, %.1f to %.1f s" % (clip.name, clip.start, clip.stop))
    print("      animation node %r" % legs.name)
    leg = scene.root_node.get_child("body").get_child("leg")
    sequence = legs.get_keyframe_sequence(leg, "Translation", "X", False)
    print("          keyframe sequence %r of %s.Translation, pre-behaviour %s"
          % (sequence.name, leg.name, type(sequence.pre_behavior).__name__))
    print("              key frame at %.1f s, value %.2f" % (key.time, key.value))
    print("  root node read twice is one node:", scene.root_node == scene.root_node,
          "- its transform too:", scene.root_node.transform == scene.root_node.transform)


show_scene()


def show_transform():
    u = k.utilities
    node = k.Node("body")
    transform = node.transform
    transform.translation = u.Vector3(1, 2, 3.5)
    transform.scale = u.Vector3(x=2, y=2, z=2)
    moved, scale = transform.translation, transform.scale
    print("  node %r: translation (%.1f, %.1f, %.1f), scale (%.1f, %.1f, %.1f)"
          % (node.name, moved.x, moved.y, moved.z, scale.x, scale.y, scale.z))
    moved.x = 10
    print("  a vector read from the transform is a copy: after changing it to x=%.1f"
          " the node stays at x=%.1f" % (moved.x, transform.translation.x))
    hand = node.create_child_node("hand")
    hand.transform.translation = u.Vector3(0.5, 0, 0)
    world = hand.global_transform.translation
    print("  child %r of %r: global translation (%.1f, %.1f, %.1f), its parent's scale and"
          " translation applied" % (hand.name, hand.parent_node.name, world.x, world.y, world.z))
    a, b = u.Vector3(1, 2, 3), u.Vector3(4, 5, 6)
    c = a.cross(b)
    print("  (1, 2, 3) . (4, 5, 6) = %.1f; cross (%.1f, %.1f, %.1f); |(3, 4, 0)| = %.1f"
          % (a.dot(b), c.x, c.y, c.z, u.Vector3(3, 4, 0).length))
    quarter = u.Quaternion.from_angle_axis(math.pi / 2, u.Vector3(0, 0, 1))
    half = quarter.concat(quarter).euler_angles()
    print("  a quarter turn about z: w=%.4f z=%.4f; twice: euler angles (%.1f, %.1f, %.4f)"
          % (quarter.w, quarter.z, half.x, half.y, half.z))


section("korvex.kubrix: transforms with vectors")
show_transform()


def show_collections():
    u = k.utilities
    matrix = u.Matrix4([2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1])
    values = matrix.to_array()
    print("  Matrix4 from a Python list, read back as %s of %d: translation %s"
          % (type(values).__name__, len(values), values[12:15]))
    body = k.Node("body")
    body.set_property("mass", 72.5)
    body.set_property("label", "hero")
    print("  properties of node %r:" % body.name,
          ", ".join("%s=%r" % (p.name, p.value) for p in body.properties))
    for name in ("arm", "leg", "head"):
        body.add_child_node(k.Node(name))
    selected = body.select_objects("*")
    print("  select_objects('*'): %d objects, %s"
          % (len(selected), [node.name for node in selected]))
    options = k.ImageRenderOptions()
    folders = options.asset_directories
    folders.append("textures")
    folders.extend(["maps", "shaders"])
    folders[1:] = folders[:0:-1]
    print("  asset directories, changed in place through the managed List:",
          list(options.asset_directories))


section("korvex.kubrix: collections")
show_collections()


def show_primitives():
    e, u = k.entities, k.utilities
    scene = k.Scene()
    for shape in (e.Box(1.0, 2.0, 3.0), e.Cylinder(0.5, 2.0), e.Sphere(1.5, 16, 8),
                  e.Torus(2.0, 0.25)):
        node = k.Node(type(shape).__name__.lower(), shape)
        scene.root_node.add_child_node(node)
        mesh = shape.to_mesh()
        print("  %s on node %r, to_mesh() -> %s of %d control points and %d polygons"
              % (type(shape).__name__, node.name, type(mesh).__name__, len(mesh.control_points),
                 mesh.polygon_count))
    cylinder = scene.root_node.get_child("cylinder").entity
    print("  the node's entity is read back as %s; as a Cylinder: radius %.1f, height %.1f"
          % (type(cylinder).__name__, e.Cylinder._cast_to(cylinder).value.radius_top,
             e.Cylinder._cast_to(cylinder).value.height))
    camera = e.Camera("eye", e.ProjectionType.ORTHOGRAPHIC)
    camera.look_at = u.Vector3(0, 0, 0)
    orientable = e.IOrientable._cast_to(camera).value
    orientable.direction = u.Vector3(0, 0, -1)
    print("  camera %r: projection %d, direction z=%.1f set through IOrientable"
          % (camera.name, camera.projection_type, camera.direction.z))


def show_meshes():
    e = k.entities
    mesh = e.Mesh("quad")
    mesh.control_points.extend(k.utilities.Vector4(x, y, 0, 1)
                               for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)))
    mesh.create_polygon([0, 1, 2, 3])
    mesh.create_polygon(0, 2, 3)
    print("  mesh %r from polygons of control points: %d polygons %s"
          % (mesh.name, mesh.polygon_count, [list(polygon) for polygon in mesh]))
    triangles = e.TriMesh.from_mesh(mesh, True)
    indices = []
    triangles.indices_to_array(indices)
    print("  its TriMesh: 16-bit indices %s through a by-reference list (%s),"
          " vertices as a %s" % (list(indices[0]), type(indices[0]).__name__,
                                 type(triangles.vertices_to_array()).__name__))


section("korvex.kubrix: entities")
show_primitives()
show_meshes()


def show_formats():
    e, f = k.entities, k.FileFormat
    scene = k.Scene()
    scene.root_node.name = "root"
    crate = k.Node("crate", e.Box(1.0, 2.0, 0.5))
    crate.transform.translation = k.utilities.Vector3(4, 0, -1)
    crate.set_property("label", "fragile")
    crate.add_child_node(k.Node("lid", e.Box(1.0, 2.0, 0.1)))
    scene.root_node.add_child_node(crate)
    scene.root_node.add_child_node(k.Node("floor"))

    stream = io.BytesIO()
    scene.save(stream, f.PLY)
    options = f.PLY.create_save_options()
    folder = tempfile.mkdtemp(prefix="kx-demo-scene-")
    path = os.path.join(folder, "crate.scene")
    scene.save(path, options)
    print("  saved to an in-memory stream (%d bytes) and to a file with %s"
          % (len(stream.getvalue()), str(options).rsplit(".", 1)[-1]))

    stream.seek(0)
    from_stream, from_file = k.Scene(), k.Scene()
    from_stream.open(stream)
    from_file.open(path, f.PLY.create_load_options())
    os.remove(path)
    os.rmdir(folder)

    def describe(node, depth):
        line = "  %s%s" % ("    " * depth, node.name)
        if node.entity is not None:
            box = e.Box._cast_to(node.entity).value
            line += " box %.1f x %.1f x %.1f" % (box.length, box.width, box.height)
        moved = node.transform.translation
        if (moved.x, moved.y, moved.z) != (0, 0, 0):
            line += " at (%.1f, %.1f, %.1f)" % (moved.x, moved.y, moved.z)
        label = node.get_property("label")
        if label is not None:
            line += " label=%r" % label
        lines = [line]
        for child in node.child_nodes:
            lines += describe(child, depth + 1)
        return lines

    tree = describe(from_file.root_node, 0)
    print("  opened again from the file:")
    print("\n".join(tree))
    print("  the stream's copy has the same tree:", describe(from_stream.root_node, 0) == tree)
    draco = f.DRACO.encode(crate.entity, None)
    print("  %s encodes the crate's box into a %s of %d bytes; decoded: %s"
          % (type(f.DRACO).__name__, type(draco).__name__, len(draco),
             type(f.DRACO.decode(draco)).__name__))


section("korvex.kubrix: formats")
show_formats()


def show_render():
    r = k.render
    start = control.tb_call_log_count()
    with r.Renderer.create_renderer() as renderer:
        factory = renderer.render_factory
        parameters = r.RenderParameters(True, 32, 24, 8)
        target = factory.create_render_texture(parameters, 2, 320, 240)
        size = target.size
        print("  the factory made an %s of %d x %d (read through IRenderTarget's accessor)"
              % (type(target).__name__, size.width, size.height))
        resources = [factory.create_texture_unit(r.TextureType.CUBE_MAP),
                     factory.create_texture_unit(), factory.create_index_buffer(),
                     factory.create_uniform_buffer(256)]
        print("  its other resources, typed at run time:",
              ", ".join(type(x).__name__ for x in resources))
        resources[2].load_data([0, 1, 2, 2, 3, 0])
        view = target.create_viewport(k.entities.Camera("eye"), t.Color.from_argb(255, 30, 60, 90),
                                      k.utilities.RelativeRectangle())
        renderer.render(target)
        print("  rendered into the target: render_target is it again:",
              renderer.render_target == target, "- a", type(view).__name__, "looks at it")
        drawn = target.targets[0].to_bitmap()
        pixel = drawn.get_pixel(319, 239)
        print("  its %d viewport(s); its first target reads back as a %d x %d bitmap cleared to"
              " argb(%d, %d, %d, %d)" % (len(target.viewports), drawn.width, drawn.height,
                                         pixel.a, pixel.r, pixel.g, pixel.b))
        bitmap = resources[1].to_bitmap()
        print("  a 2D texture read back as a drawing", type(bitmap).__module__ + "." +
              type(bitmap).__name__)
        state = r.RenderState()
        state.stencil_mask = 0xFFFFFFFF
        state.depth_function = r.CompareFunction.L_EQUAL
        print("  render state: stencil mask %#x, depth function %s"
              % (state.stencil_mask, r.CompareFunction(state.depth_function).name))
        constants = r.PushConstant()
        chained = constants.write(1).write(f=0.5).commit(r.ShaderStage.VERTEX_SHADER, None)
        print("  push constants chain their writes:", chained == constants)
    disposed = [c for c in calls_since(start) if "Dispose" in c]
    print("  leaving the with block disposed the renderer:", len(disposed) == 1)


section("korvex.kubrix: render")
show_render()


def show_shading():
    s, u = k.shading, k.utilities
    phong = s.PhongMaterial("varnish")
    phong.diffuse_color = u.Vector3(0.8, 0.5, 0.2)
    phong.shininess = 12.5
    wood = s.Texture("wood")
    wood.file_name = "wood.png"
    phong.set_texture(s.Material.MAP_DIFFUSE, wood)
    colour = phong.diffuse_color
    held = s.Texture._cast_as(phong.get_texture(s.Material.MAP_DIFFUSE)).value
    print("  %s %r: diffuse (%.1f, %.1f, %.1f), shininess %.1f; texture slots %s; %s holds %r"
          % (type(phong).__name__, phong.name, colour.x, colour.y, colour.z, phong.shininess,
             [slot.slot_name for slot in phong], s.Material.MAP_DIFFUSE, held.name))
    scene = k.Scene()
    crate = scene.root_node.create_child_node("crate", k.entities.Box(), phong)
    print("  node %r made with its material: %s %r"
          % (crate.name, type(crate.material).__name__, crate.material.name))
    with k.render.Renderer.create_renderer() as renderer:
        renderer.material = s.LambertMaterial("fallback")
        print("  the renderer's material:", renderer.material.name)


section("korvex.kubrix: shading")
show_shading()


def show_scene_render():
    e, s, u = k.entities, k.shading, k.utilities
    scene = k.Scene()
    root = scene.root_node
    clay = s.LambertMaterial("red clay")
    clay.diffuse_color = u.Vector3(0.8, 0.2, 0.1)
    glaze = s.PhongMaterial("blue glaze")
    glaze.diffuse_color = u.Vector3(0.1, 0.3, 0.9)
    glaze.shininess = 20
    parts = [("box", e.Box(2, 2, 2), clay, (-1.8, 0, 0)),
             ("ball", e.Sphere(1.2, 16, 8), glaze, (1.8, 0, 0)),
             ("floor", e.Plane(12, 12), None, (0, -1, 0))]
    for name, shape, material, at in parts:
        root.create_child_node(name, shape, material).transform.translation = u.Vector3(*at)
    camera = e.Camera("eye")
    root.create_child_node("eye", camera).transform.translation = u.Vector3(0, 3, 9)
    camera.look_at = u.Vector3(0, 0, 0)
    sun = e.Light("sun")
    sun.light_type = e.LightType.DIRECTIONAL
    root.create_child_node("sun", sun)
    options = k.ImageRenderOptions()
    options.background_color = t.Color.from_argb(255, 20, 30, 40)
    for name, shape, material, at in parts:
        print("  node %r: a %s at %s, %s" % (name, type(shape).__name__, at,
                                           "%s %r" % (type(material).__name__, material.name)
                                           if material else "no material"))
    print("  camera %r at (0, 3, 9) looking at the origin; a %s light %r"
          % (camera.name, e.LightType(sun.light_type).name.lower(), sun.name))
    bitmap = t.Bitmap(160, 120)
    scene.render(camera, bitmap, options)
    scene.render(camera, os.path.join(OUT, "scene.png"), t.Size(160, 120),
                 t.imaging.ImageFormat.png, options)
    print("  rendered into a %d x %d bitmap and to a PNG file of that size"
          % (bitmap.width, bitmap.height))
    again = show_file("scene.png", [(0, 0, "background"), (50, 60, "box"), (110, 60, "ball"),
                                    (80, 100, "floor")])
    same = all(bitmap.get_pixel(x, y) == again.get_pixel(x, y)
               for y in range(bitmap.height) for x in range(bitmap.width))
    print("  the bitmap holds the same pixels as the file:", same)


section("korvex.kubrix: a scene rendered into a bitmap and to a PNG file")
show_scene_render()


def show_lists():
    e, u = k.entities, k.utilities
    scene = k.Scene()
    root = scene.root_node
    kids = root.child_nodes
    kids.extend(k.Node(name) for name in ("camera", "light", "table"))
    kids.insert(0, k.Node("floor"))
    kids[1:3] = kids[2:0:-1]
    print("  %s of the root, changed in place: %s; get_child(1) is %r"
          % (type(kids).__name__, [node.name for node in kids], root.get_child(1).name))
    lamp = kids.pop()
    kids[0].child_nodes.append(lamp)
    print("  moved %r under %r: the root keeps %d children, %r holds %s"
          % (lamp.name, kids[0].name, len(root.child_nodes), kids[0].name,
             [node.name for node in kids[0].child_nodes]))

    mesh = e.Mesh("pentagon")
    points = mesh.control_points
    points.extend(u.Vector4(x, y, 0, 1) for x, y in ((0, 0), (2, 0), (3, 2), (1, 3), (-1, 2)))
    mesh.polygons.append([0, 1, 2, 3, 4])
    print("  mesh %r: %d control points written through its IList, polygons %s"
          % (mesh.name, len(mesh.control_points), [list(p) for p in mesh.polygons]))
    normals = [None]
    triangles = e.PolygonModifier.triangulate(list(points), mesh.polygons, True, normals)
    print("  triangulate: %s, normals %s"
          % ([list(t) for t in triangles],
             sorted({(n.x, n.y, n.z) for n in normals[0]})))

    poses = scene.poses
    bind = k.Pose("bind")
    poses.extend([bind, k.Pose("rest")])
    print("  scene poses, a collection without item access: %d, %s; the bind pose in it: %s"
          % (len(poses), [pose.name for pose in poses.copy()], bind in poses))


section("korvex.kubrix: lists and collections")
show_lists()

with open(BIND_LOG) as log:
    bound = [line.split("\t") for line in log]
print()
print("entry points bound by name: %d (%d classes), live managed handles: %d"
      % (len(bound), len({line[1] for line in bound}), control.tb_live_handles()))
