"""The file format codecs of korvex.kubrix.formats (DracoFormat, PdfFormat,
PlyFormat, RvmFormat), the formats' option objects and typed static fields of
FileFormat, and scene files: a scene saved through Scene.save (to a path or a
Python stream, with a format or with options) opens again through Scene.open
with the same tree. The call log is the oracle of overload choice."""

import io
import os
import re
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex_testbed

from korvex_testbed import LeakFree, calls, handle_text, wrapper_handle

F = k.formats
FF = k.FileFormat
GENERIC = k._marlux._generic
NS = "WrpNs_Korvex.WrpNs_Kubrix."
SCENE = NS + "WrpCs_Scene_B2322C55"
DRACO = NS + "WrpNs_Formats.WrpCs_DracoFor_D2446B8A"
PDF = NS + "WrpNs_Formats.WrpCs_PdfForma_6BD23C25"
PLY = NS + "WrpNs_Formats.WrpCs_PlyForma_E4C1575B"
RVM = NS + "WrpNs_Formats.WrpCs_RvmForma_4804B416"
MAGIC = b"kubrix-testbed-3d 1\n"

ctl = korvex_testbed.control()


def type_error(call):
    with unittest.TestCase().assertRaises(TypeError) as caught:
        call()
    return caught.exception.args


def box(length=1.0, width=2.0, height=3.0):
    return k.entities.Box(length, width, height)


def sample_scene():
    """A scene of two levels: a box node moved and given a property, a node
    with a non-ASCII name under it, and an empty node beside it."""
    scene = k.Scene()
    outer = k.Node("box node", box(1.5, 2.0, 2.5))
    outer.transform.translation = k.utilities.Vector3(1.0, -2.0, 0.125)
    outer.set_property("colour", "red")
    outer.add_child_node(k.Node("inner \u00e9\u4e2d", box(7.0, 8.0, 9.0)))
    scene.root_node.add_child_node(outer)
    scene.root_node.add_child_node(k.Node("empty"))
    return scene


def tree(node):
    """What a node holds, recursively: name, entity (type and sizes),
    translation, the "colour" property and the children."""
    entity = node.entity
    sizes = None
    if entity is not None:
        b = k.entities.Box._cast_to(entity).value
        sizes = (str(entity), b.length, b.width, b.height)
    t = node.transform.translation
    children = []
    while True:
        child = node.get_child(len(children))
        if child is None:
            break
        children.append(tree(child))
    return (node.name, sizes, (t.x, t.y, t.z), node.get_property("colour"), children)


def last(binding):
    return calls(binding)[-1]


class Files(LeakFree):
    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)
        super().tearDown()

    def path(self, name="s.txt"):
        return os.path.join(self.dir, name)


class SceneFiles(Files):
    def test_a_saved_scene_opens_again(self):
        scene = sample_scene()
        expected = tree(scene.root_node)
        save_options = [FF.DRACO.create_save_options(), FF.PLY.create_save_options(),
                        FF.PDF.create_save_options(), FF.RVM_TEXT.create_save_options()]
        load_options = [FF.PLY.create_load_options(), FF.PDF.create_load_options(),
                        FF.RVM_BINARY.create_load_options()]
        path = self.path()
        # (how it is saved, the Save overload, what is named as the choice)
        saves = [(lambda: scene.save(path), "call_002_Save", None)]
        saves += [(lambda: scene.save(path, FF.PLY), "call_003_Save", FF.PLY)]
        saves += [(lambda o=o: scene.save(path, o), "call_004_Save", o) for o in save_options]
        # (how it is opened into a new scene, the Open overload)
        opens = [(lambda s: s.open(path), "call_002_Open")]
        opens += [(lambda s, o=o: s.open(path, o), "call_001_Open") for o in load_options]
        opens += [(lambda s: s.open(open(path, "rb")), "call_000_Open"),
                  (lambda s: s.open(io.BytesIO(open(path, "rb").read())), "call_000_Open")]
        for save, saved_by, choice in saves:
            for opener, opened_by in opens:
                with self.subTest(saved_by=saved_by, opened_by=opened_by, choice=str(choice)):
                    ctl.tb_call_log_clear()
                    save()
                    self.assertEqual(last(SCENE)[0], saved_by)
                    save_args = last(SCENE)[1]
                    fresh = k.Scene()
                    opener(fresh)
                    self.assertEqual(last(SCENE)[0], opened_by)
                    self.assertEqual(tree(fresh.root_node), expected)
            with open(path, "rb") as saved:
                head = saved.read(200)
            self.assertTrue(head.startswith(MAGIC))
            if choice is not None:
                # the options chosen are logged and named in the file
                logged = handle_text(choice)
                self.assertTrue(save_args.endswith(", " + logged), save_args)
                self.assertIn(logged.split("#")[0].encode(), head)

    def test_streams_both_ways(self):
        scene = sample_scene()
        for options, saved_by in ((FF.PLY, "call_000_Save"),
                                  (FF.PLY.create_save_options(), "call_001_Save")):
            with self.subTest(saved_by=saved_by):
                ctl.tb_call_log_clear()
                stream = io.BytesIO()
                scene.save(stream, options)
                method, args = last(SCENE)
                self.assertEqual(method, saved_by)
                self.assertEqual(args.split(", ")[1], "variant(2)")
                self.assertTrue(stream.getvalue().startswith(MAGIC))
                stream.seek(0)
                fresh = k.Scene()
                fresh.open(stream)
                self.assertEqual(last(SCENE)[0], "call_000_Open")
                self.assertEqual(tree(fresh.root_node), tree(scene.root_node))

    def test_open_replaces_the_graph(self):
        stream = io.BytesIO()
        sample_scene().save(stream, FF.PLY)
        target = k.Scene()
        old_root = target.root_node
        old_root.add_child_node(k.Node("stale"))
        stream.seek(0)
        target.open(stream)
        self.assertIsNone(target.root_node.get_child("stale"))
        self.assertIsNotNone(target.root_node.get_child("empty"))
        self.assertNotEqual(handle_text(target.root_node), handle_text(old_root))
        self.assertIsNotNone(old_root.get_child("stale"))  # the old graph is left alone

    def test_opened_entities_know_their_nodes(self):
        stream = io.BytesIO()
        sample_scene().save(stream, FF.PLY)
        stream.seek(0)
        fresh = k.Scene()
        fresh.open(stream)
        node = fresh.root_node.get_child("box node")
        self.assertEqual(list(node.entity.parent_nodes), [node])

    def test_from_file_reads_the_file(self):
        path, missing, garbage = self.path(), self.path("missing.obj"), self.path("garbage.obj")
        sample_scene().save(path, FF.PLY)
        with open(garbage, "wb") as f:
            f.write(b"not a scene")
        # (the file name, the error's text)
        rows = [(missing, "Proxy error(System.IO.FileNotFoundException): Could not find file '%s'."
                 % missing),
                (garbage, "Proxy error(Korvex.Kubrix.ImportException): "
                          "The data is not a file of this library."),
                (None, "Proxy error(System.ArgumentNullException): "
                       "Value cannot be null. (Parameter 'fileName')")]
        # The static reader and the constructor given a file name read alike
        # (None is the constructor's entity form).
        for read, entry in ((k.Scene.from_file, "call_000_FromFile"), (k.Scene, "ctor_003_Scene")):
            with self.subTest(entry=entry):
                ctl.tb_call_log_clear()
                self.assertEqual(tree(read(path).root_node), tree(sample_scene().root_node))
                self.assertEqual(calls(SCENE)[0], (entry, '"%s"' % path))
            for name, text in rows if read is k.Scene.from_file else rows[:2]:
                with self.subTest(entry=entry, name=name):
                    with self.assertRaises(RuntimeError) as caught:
                        read(name)
                    self.assertEqual(str(caught.exception), text)
        del caught

    def test_animation_survives_save_and_open(self):
        # A clip whose animation node has a sequence made for a node's
        # property (with key frames out of time order) and a bind point with
        # a channel and a sequence bound to it.
        a = k.animation
        scene = sample_scene()
        target = scene.root_node.get_child("box node")
        clip = scene.create_animation_clip("walk")
        legs = clip.create_animation_node("legs")
        moved = legs.get_keyframe_sequence(target, "Translation", "X", True)
        moved.add(2.0, -1.5)
        moved.add(0.5, 0.25, a.Interpolation.BEZIER)
        point = legs.create_bind_point(target, "Scale")
        self.assertTrue(point.add_channel("Y", 3.5))
        grown = point.create_keyframe_sequence("grow")
        grown.add(1.0, 2.0, a.Interpolation.LINEAR)
        point.bind_keyframe_sequence("Y", grown)

        def animation(scene):
            node = scene.root_node.get_child("box node")
            legs = scene.get_animation_clip("walk").animations[0]
            moved = legs.get_keyframe_sequence(node, "Translation", "X", False)
            point = legs.find_bind_point("Scale")
            grown = point.get_keyframe_sequence("Y")
            return ([(f.time, f.value, f.interpolation) for f in moved.key_frames],
                    [(f.time, f.value, f.interpolation) for f in grown.key_frames],
                    legs.get_bind_point(node, "Scale", False) == point, grown.name,
                    point.get_channel("Y").default_value, grown.bind_point == point,
                    moved.bind_point == legs.get_bind_point(node, "Translation", False),
                    [p.name for p in legs.bind_points])

        expected = ([(0.5, 0.25, a.Interpolation.BEZIER), (2.0, -1.5, 0)],
                    [(1.0, 2.0, a.Interpolation.LINEAR)], True, "grow", 3.5, True, True,
                    ["Translation", "Scale"])
        self.assertEqual(animation(scene), expected)
        path, stream = self.path(), io.BytesIO()
        scene.save(path, FF.FBX7400ASCII)
        scene.save(stream, FF.GLTF2)
        stream.seek(0)
        for name, fresh in (("file", k.Scene(path)), ("stream", k.Scene())):
            with self.subTest(read_from=name):
                if name == "stream":
                    fresh.open(stream)
                self.assertEqual(animation(fresh), expected)

    def test_detect_answers_the_format_saved_in(self):
        # A scene file names the format it was saved in: detect answers it
        # under its own extension, another format's and none, from a path
        # and from a stream (with the name and without).
        scene, entity = k.Scene(), box()
        fields = [(name, getattr(FF, name)) for name, value in sorted(vars(FF).items())
                  if isinstance(value, k._FieldDescrType)]
        self.assertEqual(len(fields), 48)

        def saved(save):
            stream = io.BytesIO()
            save(stream)
            return stream.getvalue()
        # (what was saved, the field it was saved in)
        files = [(saved(lambda s, f=f: scene.save(s, f)), name) for name, f in fields]
        files += [(saved(lambda s: scene.save(s, FF.FBX7500_BINARY.create_save_options())),
                   "FBX7500_BINARY"),
                  (saved(lambda s: scene.save(s, F.PlySaveOptions())), "PLY"),
                  (saved(lambda s: FF.PLY.encode(entity, s, None)), "PLY"),
                  (saved(lambda s: FF.DRACO.encode(entity, s, None)), "DRACO")]
        for data, name in files:
            field = getattr(FF, name)
            other = "ply" if field.extension == "x" else "x"
            for file_name in ("scene." + field.extension, "scene." + other, "scene"):
                path = self.path(file_name)
                with open(path, "wb") as f:
                    f.write(data)
                detections = [("path", lambda: FF.detect(path)),
                              ("stream", lambda: FF.detect(io.BytesIO(data), file_name)),
                              ("stream, no name", lambda: FF.detect(io.BytesIO(data), None))]
                for how, detect in detections:
                    with self.subTest(name, file_name=file_name, how=how):
                        found = detect()
                        self.assertIs(type(found), FF)
                        self.assertTrue(ctl.tb_handle_same_object(wrapper_handle(found),
                                                                  wrapper_handle(field)))
        del scene, entity, fields, files, field, found

    def test_failures_are_the_managed_side_answers(self):
        scene = k.Scene()
        missing = self.path("missing.txt")
        rows = [(lambda: scene.open(missing), "FileNotFoundException"),
                (lambda: scene.open(None), "ArgumentNullException"),
                (lambda: scene.open(io.BytesIO(b"not a scene")), "ImportException"),
                (lambda: scene.open(io.BytesIO(MAGIC + b"object 0 X\n")), "ImportException"),
                (lambda: scene.save(None, FF.PLY), "ArgumentNullException"),
                (lambda: scene.save(os.path.join(missing, "x")), "IOException")]
        for call, exception in rows:
            with self.subTest(exception=exception):
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertIn(exception, str(caught.exception))
        self.assertIsNotNone(scene.root_node)

    def test_a_python_stream_failing_midway(self):
        class Failing(io.RawIOBase):
            def writable(self):
                return True

            def write(self, data):
                raise OSError("disk full")

        with korvex_testbed.raises_callback_error(self, OSError, "disk full"):
            sample_scene().save(Failing(), FF.PLY)

    def test_python_streams_that_misbehave(self):
        class Odd(io.RawIOBase):
            """A file over a BytesIO whose write() or readinto() misbehaves."""

            def __init__(self, misbehave, data=b""):
                self.misbehave, self.data = misbehave, io.BytesIO(data)

            def readable(self):
                return True

            def writable(self):
                return True

            def write(self, b):
                return self.misbehave(b) if self.misbehave else self.data.write(b)

            def readinto(self, b):
                return self.misbehave(b) if self.misbehave else self.data.readinto(b)

        def size(b):
            with memoryview(b) as view:
                return view.nbytes

        def poke(b):
            with memoryview(b) as view:
                view[0] = 0  # the view lent of managed memory is read-only
            return size(b)

        saved = io.BytesIO()
        sample_scene().save(saved, FF.PLY)
        # (operation, misbehaviour, the error that managed code collects,
        # its message)
        rows = [
            ("save", poke, TypeError, "cannot modify read-only memory"),
            ("save", lambda b: -1, ValueError,
             "write() returned -1 for a buffer of %d bytes" % len(saved.getvalue())),
            ("save", lambda b: size(b) + 1, ValueError,
             re.compile(r"^write\(\) returned \d+ for a buffer")),
            ("open", lambda b: -1, ValueError,
             re.compile(r"^readinto\(\) returned -1 for a buffer of ")),
        ]
        for operation, misbehave, error, message in rows:
            with self.subTest(operation=operation, message=message):
                if operation == "save":
                    call = lambda: sample_scene().save(Odd(misbehave), FF.PLY)
                else:
                    call = lambda: k.Scene().open(Odd(misbehave, saved.getvalue()))
                with korvex_testbed.raises_callback_error(self, error, message):
                    call()


class Options(LeakFree):
    # (static field, managed class of its load options, of its save options)
    ROWS = [("WAVEFRONT_OBJ", "ObjLoadOptions", "ObjSaveOptions"),
            ("PLY", "PlyLoadOptions", "PlySaveOptions"),
            ("DRACO", "LoadOptions", "DracoSaveOptions"),
            ("X_TEXT", "XLoadOptions", "SaveOptions"),
            ("RVM_BINARY", "RvmLoadOptions", "RvmSaveOptions"),
            ("FBX7400ASCII", "FbxLoadOptions", "FbxSaveOptions"),
            ("MAYA_ASCII", "LoadOptions", "SaveOptions")]

    def test_the_option_class_of_the_format(self):
        for field, load, save in self.ROWS:
            with self.subTest(field=field):
                fmt = getattr(FF, field)
                for made, declared, managed in ((fmt.create_load_options(), F.LoadOptions, load),
                                                (fmt.create_save_options(), F.SaveOptions, save)):
                    self.assertIs(type(made), declared)
                    self.assertEqual(handle_text(made).split("#")[0],
                                     "Korvex.Kubrix.Formats." + managed)
                    # assignability answers by real ancestry
                    self.assertTrue(getattr(F, managed)._is_assignable(made))
                    self.assertTrue(F.IOConfig._is_assignable(made))
                    self.assertFalse(F.PlySaveOptions._is_assignable(made) and managed != "PlySaveOptions")

    def test_every_format_exports_and_imports(self):
        # Each static field saves a scene and opens it again, so each answers
        # that it can; a value scripted for one of the two reaches that one.
        fields = [n for n in dir(FF) if n.isupper() and isinstance(getattr(FF, n), FF)]
        self.assertEqual(len(fields), 48)
        scene, path = sample_scene(), os.path.join(tempfile.mkdtemp(), "s")
        self.addCleanup(shutil.rmtree, os.path.dirname(path))
        for field in fields:
            with self.subTest(field=field):
                fmt = getattr(FF, field)
                self.assertEqual((fmt.can_export, fmt.can_import), (True, True))
                scene.save(path, fmt)
                self.assertEqual(tree(k.Scene(path).root_node), tree(scene.root_node))
        binding = NS + "WrpCs_FileForm_41D60507"
        for getter, answers in (("get_CanExport", (False, True)), ("get_CanImport", (True, False))):
            with self.subTest(getter=getter):
                ctl.tb_script_result(binding, getter, "0")
                self.assertEqual((FF.PLY.can_export, FF.PLY.can_import), answers)
                ctl.tb_script_clear(None)

    def test_a_scripted_null(self):
        ctl.tb_script_result(NS + "WrpCs_FileForm_41D60507", "CreateLoadOptions", "null")
        self.assertIsNone(FF.PLY.create_load_options())

    def test_typed_static_fields(self):
        rows = [("DRACO", F.DracoFormat), ("PDF", F.PdfFormat), ("PLY", F.PlyFormat),
                ("RVM_TEXT", F.RvmFormat), ("RVM_BINARY", F.RvmFormat), ("GLTF", k.FileFormat)]
        for field, cls in rows:
            with self.subTest(field=field):
                first, again = getattr(FF, field), getattr(FF, field)
                self.assertIs(type(first), cls)
                self.assertIsInstance(first, k.FileFormat)
                self.assertEqual(handle_text(first), handle_text(again))
        self.assertNotEqual(handle_text(FF.RVM_TEXT), handle_text(FF.RVM_BINARY))

    def test_codec_options_convert_by_ancestry(self):
        # A PlySaveOptions object wrapped as SaveOptions passes PLY's
        # converter; the Wavefront format's options are refused.
        entity, stream = box(), io.BytesIO()
        FF.PLY.encode(entity, stream, FF.PLY.create_save_options())
        self.assertTrue(stream.getvalue().startswith(MAGIC))
        messages = type_error(lambda: FF.PLY.encode(entity, stream, FF.WAVEFRONT_OBJ.create_save_options()))[0]
        self.assertEqual(messages, ["can't build PlySaveOptions value from "
                                    "'korvex.kubrix.formats.SaveOptions'",
                                    "can't build String from '_io.BytesIO'"])
        messages = type_error(lambda: FF.DRACO.encode(entity, FF.PLY.create_save_options()))[0]
        self.assertEqual(messages[2], "can't build DracoSaveOptions value from "
                                      "'korvex.kubrix.formats.SaveOptions'")


class Codecs(Files):
    def test_overload_choice(self):
        entity, path = box(), self.path()
        FF.DRACO.encode(entity, path, None)
        FF.PDF  # readied before the log is cleared
        sample_scene().save(self.path("doc.txt"), FF.PDF)
        doc = self.path("doc.txt")
        scene = k.Scene()
        draco_options = FF.DRACO.create_save_options()
        # (call, binding class, overload chosen, its logged arguments after the receiver)
        rows = [
            (lambda: FF.DRACO.decode(path), DRACO, "call_000_Decode", '"%s"' % path),
            (lambda: FF.DRACO.decode(MAGIC + b"object 0 X\nend\n"), DRACO, "call_001_Decode", None),
            (lambda: FF.DRACO.decode(data=bytearray(open(path, "rb").read())), DRACO,
             "call_001_Decode", None),
            (lambda: FF.DRACO.encode(entity, io.BytesIO(), draco_options), DRACO,
             "call_000_Encode", None),
            (lambda: FF.DRACO.encode(entity, path, draco_options), DRACO, "call_001_Encode", None),
            (lambda: FF.DRACO.encode(entity=entity, file_name=path, options=None), DRACO,
             "call_001_Encode", None),
            (lambda: FF.DRACO.encode(entity, draco_options), DRACO, "call_002_Encode", None),
            (lambda: FF.PDF.extract(doc, b"pw"), PDF, "call_000_Extract", '"%s", bytes(7077)' % doc),
            (lambda: FF.PDF.extract(open(doc, "rb"), None), PDF, "call_001_Extract", None),
            (lambda: FF.PDF.extract_scene(doc), PDF, "call_000_ExtractScene", '"%s"' % doc),
            (lambda: FF.PDF.extract_scene(doc, None), PDF, "call_001_ExtractScene",
             '"%s", null' % doc),
            (lambda: FF.PDF.extract_scene(open(doc, "rb"), b"pw"), PDF, "call_002_ExtractScene", None),
            (lambda: FF.PLY.encode(entity, io.BytesIO(), None), PLY, "call_000_Encode", None),
            (lambda: FF.PLY.encode(entity, path, opt=None), PLY, "call_001_Encode", None),
            (lambda: FF.PLY.decode(path, None), PLY, "call_000_Decode", '"%s", null' % path),
            (lambda: FF.PLY.decode(open(path, "rb"), None), PLY, "call_001_Decode", None),
            (lambda: FF.RVM_TEXT.load_attributes(scene, path, None), RVM,
             "call_000_LoadAttributes", None),
            (lambda: FF.RVM_TEXT.load_attributes(scene, io.BytesIO(), "p"), RVM,
             "call_001_LoadAttributes", None),
        ]
        for call, binding, method, args in rows:
            with self.subTest(method=method, args=args):
                ctl.tb_call_log_clear()
                call()
                self.assertEqual([c[0] for c in calls(binding)], [method])
                if args is not None:
                    self.assertEqual(calls(binding)[0][1].split(", ", 1)[1], args)

    def test_none_takes_the_earliest_form(self):
        entity = box()
        rows = [(lambda: FF.DRACO.decode(None), DRACO, "call_000_Decode", "null"),
                (lambda: FF.DRACO.encode(entity, None, None), DRACO, "call_000_Encode",
                 "variant(0, null), null"),
                (lambda: FF.PLY.decode(None, None), PLY, "call_000_Decode", "null, null"),
                (lambda: FF.PDF.extract(None, None), PDF, "call_000_Extract", "null, null"),
                (lambda: FF.RVM_TEXT.load_attributes(None, None, None), RVM,
                 "call_000_LoadAttributes", "null, null, null")]
        for call, binding, method, tail in rows:
            with self.subTest(method=method):
                ctl.tb_call_log_clear()
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertIn("ArgumentNullException", str(caught.exception))
                self.assertEqual([c[0] for c in calls(binding)], [method])
                self.assertTrue(calls(binding)[0][1].endswith(tail), calls(binding)[0][1])

    def test_when_no_form_takes_the_arguments(self):
        entity = box()
        rows = [
            (lambda: FF.DRACO.decode(1), ["can't build String from 'int'",
                                          "can't build byte[] from 'int'"]),
            (lambda: FF.DRACO.encode(entity), None),
            (lambda: FF.PDF.extract("doc"), None),
            (lambda: FF.PDF.extract_scene(1.5, None), None),
            (lambda: FF.PLY.encode(entity=entity, file_name="x", options=None), None),
            (lambda: FF.PLY.decode("x"), None),
            (lambda: FF.RVM_TEXT.load_attributes(entity, "x", None),
             ["can't build Scene value from 'korvex.kubrix.entities.Box'"] * 2),
        ]
        counts = [2, 3, 2, 3, 2, 2, 2]
        for (call, expected), count in zip(rows, counts):
            with self.subTest(expected=expected, count=count):
                ctl.tb_call_log_clear()
                args = type_error(call)
                self.assertEqual(len(args), 1)
                self.assertIs(type(args[0]), list)
                self.assertEqual(len(args[0]), count)
                if expected is not None:
                    self.assertEqual(args[0], expected)
                for binding in (DRACO, PDF, PLY, RVM):
                    self.assertEqual(calls(binding), [])

    def test_bytes_results_and_decoding_them(self):
        entity = box(4.0, 5.0, 6.0)
        first = FF.DRACO.encode(entity, None)
        second = FF.DRACO.encode(entity, None)
        self.assertIs(type(first), bytearray)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)
        self.assertTrue(first.startswith(MAGIC))
        for data in (first, bytes(first), memoryview(first)):
            with self.subTest(kind=type(data).__name__):
                geometry = FF.DRACO.decode(data)
                self.assertIs(type(geometry), k.entities.Geometry)
                self.assertEqual(str(geometry), "Korvex.Kubrix.Entities.Box")
                b = k.entities.Box._cast_to(geometry).value
                self.assertEqual((b.length, b.width, b.height), (4.0, 5.0, 6.0))

    def test_a_stream_receives_what_was_written(self):
        entity = box(4.0, 5.0, 6.0)
        encoded = bytes(FF.DRACO.encode(entity, None))
        # each codec names its own format in what it writes
        as_ply = encoded.replace(b"\nformat Draco\n", b"\nformat PLY\n")
        self.assertNotEqual(as_ply, encoded)
        for codec, call, written in ((FF.DRACO, lambda s: FF.DRACO.encode(entity, s, None), encoded),
                                     (FF.PLY, lambda s: FF.PLY.encode(entity, s, None), as_ply)):
            with self.subTest(codec=type(codec).__name__):
                stream = io.BytesIO(b"head:")
                stream.seek(5)
                call(stream)
                self.assertEqual(stream.getvalue(), b"head:" + written)
        path = self.path()
        FF.PLY.encode(entity, path, None)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), as_ply)
            f.seek(0)
            decoded = FF.PLY.decode(f, FF.PLY.create_load_options())
        self.assertEqual(k.entities.Box._cast_to(decoded).value.height, 6.0)

    def test_list_results(self):
        path = self.path()
        scene = sample_scene()
        scene.save(path, FF.PDF)
        with open(path, "rb") as f:
            saved = f.read()
        contents = FF.PDF.extract(path, b"")
        self.assertIs(type(contents), GENERIC._ListWrapper_8A028265)
        self.assertEqual(len(contents), 1)
        self.assertIs(type(contents[0]), bytearray)
        self.assertEqual(contents[0], saved)
        for scenes in (FF.PDF.extract_scene(path), FF.PDF.extract_scene(io.BytesIO(saved), b"")):
            self.assertIs(type(scenes), GENERIC._ListWrapper_B2322C55)
            self.assertIs(type(scenes[0]), k.Scene)
            self.assertEqual(tree(scenes[0].root_node), tree(scene.root_node))
        with self.assertRaises(RuntimeError):
            FF.PDF.extract(io.BytesIO(b"%PDF"), b"")

    def test_buffers_are_released_by_refused_forms(self):
        # A bytearray that some form refused or took is free to be resized
        # after the call, whether the call ran, threw or found no form.
        password = bytearray(b"pw")
        rows = [(lambda: FF.PDF.extract(self.path("missing"), password), RuntimeError),
                (lambda: FF.PDF.extract(io.BytesIO(b"garbage"), password), RuntimeError),
                (lambda: FF.PDF.extract(1, password), TypeError),
                (lambda: FF.DRACO.decode(password), RuntimeError)]
        for call, error in rows:
            with self.subTest(error=error):
                with self.assertRaises(error):
                    call()
                password.extend(b"+")
                del password[-1:]
        view = memoryview(bytearray(b"abcdef"))[::2]
        messages = type_error(lambda: FF.DRACO.decode(view))[0]
        self.assertEqual(messages[0], "can't build String from 'memoryview'")
        self.assertRegex(messages[1], "^(buffer is not contiguous|can't get internal buffer)$")
        data = bytearray(FF.DRACO.encode(box(), None))
        FF.DRACO.decode(data)
        data.extend(b"x")  # released after a call that ran too

    def test_without_fluvo_the_stream_form_fails_and_later_forms_run(self):
        path = self.path()
        code = "\n".join([
            "import json, os, korvex.kubrix as k",
            "F = k.FileFormat",
            "entity = k.entities.Box(1.0, 2.0, 3.0)",
            "F.DRACO.encode(entity, %r, None)" % path,
            "out = [os.path.getsize(%r) > 0]" % path,
            "try:",
            "    F.PLY.encode(entity, 5, None)",
            "except TypeError as e:",
            "    out.append(e.args[0])",
            "print(json.dumps(out))"])
        out = korvex_testbed.run_fresh_json(code, env={"KORVEX_TESTBED_HIDE": "fluvo"})
        self.assertEqual(out[0], True)
        self.assertEqual(len(out[1]), 2)
        self.assertIn("fluvo", out[1][0])
        self.assertEqual(out[1][1], "can't build String from 'int'")

    def test_a_geometry_result_of_an_unbound_class_is_given_back(self):
        code = "\n".join([
            "import gc, json, korvex.kubrix as k, korvex_testbed",
            "ctl = korvex_testbed.control()",
            "data = b'kubrix-testbed-3d 1\\nobject 0 Korvex.Kubrix.Entities.Mesh\\nend\\n'",
            "codec = k.FileFormat.DRACO",
            "gc.collect()",
            "before = ctl.tb_live_handles()",
            "try:",
            "    codec.decode(data)",
            "    out = ['decoded']",
            "except TypeError as e:",
            "    out = [str(e)]",
            "gc.collect()",
            "out.append(ctl.tb_live_handles() - before)",
            "print(json.dumps(out))"])
        removed = NS + "WrpNs_Entities.WrpCs_Geometry_55FA2394::btp_IsAssignable"
        text, handles = korvex_testbed.run_fresh_json(code, env={"KORVEX_TESTBED_REMOVE": removed})
        self.assertIn("btp_IsAssignable", text)
        self.assertEqual(handles, 0)

    def test_attributes_load_into_the_scene(self):
        scene = sample_scene()
        lines = b"box%0020node size big\ninner%0020%00e9%4e2d mark x%0025\nnobody size 1\n"
        FF.RVM_TEXT.load_attributes(scene, io.BytesIO(lines), "rvm:")
        outer = scene.root_node.get_child("box node")
        self.assertEqual(outer.get_property("rvm:size"), "big")
        self.assertEqual(outer.get_child(0).get_property("rvm:mark"), "x%")
        path = self.path()
        with open(path, "wb") as f:
            f.write(b"empty level 2\n")
        FF.RVM_BINARY.load_attributes(scene, path, None)
        self.assertEqual(scene.root_node.get_child("empty").get_property("level"), "2")

    def test_codecs_have_no_constructor(self):
        for cls in (F.DracoFormat, F.PdfFormat, F.PlyFormat, F.RvmFormat):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls()
                self.assertEqual(str(caught.exception), "type has no available constructor")
                self.assertIs(cls.__base__, k.FileFormat)



class StreamState(korvex_testbed.StreamStateChecks, LeakFree):
    """The whole-stream members ask a Python stream what it can do through
    the raw IO callbacks before they read or write it, and refuse one that
    cannot do the work without reading or writing it."""

    def readers(self):
        """(what, the bytes it reads, a read of a stream, a check of what it made)"""
        scene, entity = io.BytesIO(), io.BytesIO()
        sample_scene().save(scene, FF.PLY)
        FF.PLY.encode(box(4.0, 5.0, 6.0), entity, None)
        opened = k.Scene()
        return [
            ("Scene.open", scene.getvalue(), opened.open,
             lambda _: self.assertEqual(tree(opened.root_node), tree(sample_scene().root_node))),
            ("PlyFormat.decode", entity.getvalue(), lambda s: FF.PLY.decode(s, None),
             lambda made: self.assertEqual(k.entities.Box._cast_to(made).value.height, 6.0)),
            ("TextureData.from_stream", korvex_testbed.picture(3, 2),
             k.render.TextureData.from_stream,
             lambda made: self.assertEqual((made.width, made.height), (3, 2))),
        ]

    def writers(self):
        scene, entity = sample_scene(), box()
        starts = lambda written: self.assertTrue(written.startswith(MAGIC))
        return [("Scene.save", lambda s: scene.save(s, FF.PLY), starts),
                ("PlyFormat.encode", lambda s: FF.PLY.encode(entity, s, None), starts),
                ("DracoFormat.encode", lambda s: FF.DRACO.encode(entity, s, None), starts)]


if __name__ == "__main__":
    unittest.main()
