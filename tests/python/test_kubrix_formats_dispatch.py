"""The formats namespace's dispatch, one table with the call log as oracle:
every constructor of the 32 classes and every method of the four codecs,
against a small model of the forms (parameters, keywords, value kinds) that
says which form a call reaches or which messages it reports; then the
leaks of construction: failed forms, a second __init__, a managed
exception thrown by a constructor."""

import decimal
import io
import os
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_type_checks import check_no_constructor
from kubrix_dispatch_model import (BINDINGS, CONSTRUCTIBLE, CONSTRUCTORS, NO_CONSTRUCTOR,
                                   assert_refused, good_arguments, make, parameters, predict)

f = k.formats

# The codecs' methods: (class, Python name) -> forms in overload order.
ENTITY = "entity:Entity"
METHODS = {
    ("DracoFormat", "decode"): [("call_000_Decode", "file_name:str"),
                                ("call_001_Decode", "data:bytes")],
    ("DracoFormat", "encode"): [
        ("call_000_Encode", ENTITY + " stream:stream options:DracoSaveOptions"),
        ("call_001_Encode", ENTITY + " file_name:str options:DracoSaveOptions"),
        ("call_002_Encode", ENTITY + " options:DracoSaveOptions")],
    ("PdfFormat", "extract"): [("call_000_Extract", "file_name:str password:bytes"),
                               ("call_001_Extract", "stream:stream password:bytes")],
    ("PdfFormat", "extract_scene"): [
        ("call_000_ExtractScene", "file_name:str"),
        ("call_001_ExtractScene", "file_name:str password:bytes"),
        ("call_002_ExtractScene", "stream:stream password:bytes")],
    ("PlyFormat", "encode"): [("call_000_Encode", ENTITY + " stream:stream opt:PlySaveOptions"),
                              ("call_001_Encode", ENTITY + " file_name:str opt:PlySaveOptions")],
    ("PlyFormat", "decode"): [("call_000_Decode", "file_name:str opt:PlyLoadOptions"),
                              ("call_001_Decode", "stream:stream opt:PlyLoadOptions")],
    ("RvmFormat", "load_attributes"): [
        ("call_000_LoadAttributes", "scene:Scene file_name:str prefix:str"),
        ("call_001_LoadAttributes", "scene:Scene stream:stream prefix:str")],
}
# The codec object of each class, by the root's typed static field.
CODEC_FIELDS = {"DracoFormat": "DRACO", "PdfFormat": "PDF", "PlyFormat": "PLY",
                "RvmFormat": "RVM_BINARY"}

# What each result kind of the codecs' forms reads as (None is always
# allowed: the managed side may answer a null).
RESULTS = {"call_000_Decode": "Geometry", "call_001_Decode": "Geometry",
           "call_002_Encode": "bytearray", "call_000_Extract": "_ListWrapper_8A028265",
           "call_001_Extract": "_ListWrapper_8A028265",
           "call_000_ExtractScene": "_ListWrapper_B2322C55",
           "call_001_ExtractScene": "_ListWrapper_B2322C55",
           "call_002_ExtractScene": "_ListWrapper_B2322C55"}


class Dispatch(LeakFree):
    """Each call against the model: the form reached, or the refusal. (The
    subtests name their arguments by repr: a subtest's parameters live
    until after tearDown, and a wrapper among them would hold a handle.)"""

    def check(self, test, binding, call, forms, args, kwargs, check_result=None):
        expected = predict(forms, args, kwargs)
        korvex_testbed.control().tb_call_log_clear()
        if expected[0] == "call":
            try:
                result = call(*args, **kwargs)
            except RuntimeError as error:
                result = error  # the managed side's own answer
            entries = [c for c in calls(binding) if c[0].startswith(("ctor_", "call_"))]
            test.assertEqual([c[0] for c in entries], [expected[1]])
            head = entries[0][1].split(", ", 1)
            logged = entries[0][1] if entry_is_static(expected[1]) else (
                head[1] if len(head) > 1 else "")
            test.assertEqual(logged, expected[2])
            if check_result:
                check_result(expected[1], result)
            return
        with test.assertRaises(expected[1]) as caught:
            call(*args, **kwargs)
        self.assertEqual([c for c in calls(binding) if c[0].startswith(("ctor_", "call_"))], [])
        assert_refused(self, caught.exception, expected[2][0])

    def test_constructors(self):
        fmt = k.FileFormat.WAVEFRONT_OBJ
        node = k.Node()
        probes = [
            ((), {}), ((None,), {}), ((1,), {}), ((-5,), {}), ((True,), {}), ((2.9,), {}),
            ((k.FileContentType.ASCII,), {}), ((decimal.Decimal("1"),), {}), ((fmt,), {}),
            (("x",), {}), ((node,), {}), ((1, 2), {}), ((2 ** 31,), {}),
            ((float("nan"),), {}), ((), {"content_type": 1}), ((), {"content_type": None}),
            ((), {"format": None}), ((), {"format": fmt}), ((), {"file_format": None}),
            ((), {"file_format": fmt}), ((), {"bogus": 1}), ((1,), {"content_type": 1}),
        ]
        for name in CONSTRUCTIBLE:
            cls = getattr(f, name)
            for args, kwargs in probes:
                with self.subTest(name=name, args=repr(args), kwargs=repr(kwargs)):
                    self.check(self, BINDINGS[name], cls, CONSTRUCTORS[name], args, kwargs)

    def test_named_cases(self):
        # The cases the classes single out, as literal outcomes.
        fbx, gltf = f.FbxSaveOptions, f.GltfSaveOptions
        ff, i32 = "can't build FileFormat value from 'bool'", "can't build 'Int32' from 'bool'"
        for cls, first, second in ((fbx, ff, i32), (gltf, i32, ff)):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as caught:
                    cls(True)
                self.assertEqual(caught.exception.args, ([first, second],))
        rows = [
            (fbx, (None,), {}, "ctor_000_FbxSaveOptions", "null"),
            (gltf, (None,), {}, "ctor_001_GltfSaveOptions", "null"),
            (fbx, (1,), {}, "ctor_001_FbxSaveOptions", "1"),
            (gltf, (k.FileContentType.ASCII,), {}, "ctor_000_GltfSaveOptions",
             str(int(k.FileContentType.ASCII))),
            (f.RvmLoadOptions, (), {}, "ctor_001_RvmLoadOptions", ""),
            (f.RvmLoadOptions, (), {"content_type": 0}, "ctor_000_RvmLoadOptions", "0"),
            (f.RvmSaveOptions, (), {}, "ctor_000_RvmSaveOptions", ""),
            (f.RvmSaveOptions, (1,), {}, "ctor_001_RvmSaveOptions", "1"),
            (f.FbxLoadOptions, (), {}, "ctor_001_FbxLoadOptions", ""),
            (f.FbxLoadOptions, (), {"format": None}, "ctor_000_FbxLoadOptions", "null"),
            (f.UsdSaveOptions, (None,), {}, "ctor_001_UsdSaveOptions", "null"),
            (f.XLoadOptions, (), {"content_type": k.FileContentType.BINARY},
             "ctor_000_XLoadOptions", str(int(k.FileContentType.BINARY))),
        ]
        for cls, args, kwargs, entry, logged in rows:
            with self.subTest(cls=cls.__name__, args=repr(args), kwargs=repr(kwargs)):
                korvex_testbed.control().tb_call_log_clear()
                made = cls(*args, **kwargs)
                self.assertIs(type(made), cls)
                self.assertEqual(calls(BINDINGS[cls.__name__]), [(entry, logged)])
        with self.assertRaises(TypeError) as caught:
            f.XLoadOptions()
        self.assertIsInstance(caught.exception.args[0], str)
        with self.assertRaises(TypeError) as caught:
            f.UsdSaveOptions(1)
        self.assertEqual(caught.exception.args[0][1], "can't build FileFormat value from 'int'")

    def test_no_constructor(self):
        check_no_constructor(self, dict((n, getattr(f, n)) for n in NO_CONSTRUCTOR), ((), (1,)))

    def test_codec_methods(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        name = os.path.join(folder, "file.bin")
        entity, scene = k.entities.Box(), k.Scene()
        draco, ply, ply_load = f.DracoSaveOptions(), f.PlySaveOptions(), f.PlyLoadOptions()
        view = memoryview(b"abcd")[::2]
        # Arguments per method: each row one call.
        probes = {
            "decode": [((name,), {}), ((b"data",), {}), ((bytearray(b"d"),), {}), ((None,), {}),
                       ((view,), {}), ((5,), {}), ((), {"data": b"x"}), ((name, None), {}),
                       ((io.BytesIO(b"x"), None), {}), ((name, ply_load), {}),
                       ((name, "opt"), {}), ((), {"file_name": name})],
            "encode": [((entity, io.BytesIO(), draco), {}), ((entity, name, draco), {}),
                       ((entity, draco), {}), ((entity, None, draco), {}),
                       ((), {"entity": entity, "file_name": name, "options": draco}),
                       ((), {"entity": entity, "file_name": name, "opt": ply}),
                       ((entity, io.BytesIO(), ply), {}), ((entity, name, ply), {}),
                       ((entity, 5, draco), {}), ((scene, name, draco), {}),
                       ((entity, name, ply_load), {}), ((entity,), {})],
            "extract": [((name, b"pw"), {}), ((io.BytesIO(b"x"), None), {}), ((name,), {}),
                        ((None, None), {}), ((name, "pw"), {})],
            "extract_scene": [((name,), {}), ((name, None), {}), ((io.BytesIO(), b"pw"), {}),
                              ((None,), {}), ((5,), {}), ((), {"stream": None, "password": b""})],
            "load_attributes": [((scene, name, None), {}), ((None, name, "p"), {}),
                                ((scene, io.BytesIO(b"x"), "p"), {}), ((scene, 5, "p"), {}),
                                ((entity, name, "p"), {})],
        }
        for cls_name in CODEC_FIELDS:
            own = [n for n, v in vars(getattr(f, cls_name)).items()
                   if not n.startswith("_") and n != "get_type" and callable(v)]
            self.assertEqual(own, [m for c, m in METHODS if c == cls_name])
        for (cls_name, method), forms in sorted(METHODS.items()):
            codec = getattr(k.FileFormat, CODEC_FIELDS[cls_name])
            self.assertIs(type(codec), getattr(f, cls_name))
            for args, kwargs in probes[method]:
                with self.subTest(method=cls_name + "." + method, args=repr(args),
                                  kwargs=repr(kwargs)):
                    self.check(self, BINDINGS[cls_name], getattr(codec, method), forms, args,
                               kwargs, self.check_result)

    def check_result(self, entry, result):
        if isinstance(result, RuntimeError) or result is None:
            return
        wanted = RESULTS.get(entry)
        self.assertIsNotNone(wanted, "a form without a result returned %r" % (result,))
        if wanted == "bytearray":
            self.assertIs(type(result), bytearray)
        elif wanted == "Geometry":
            self.assertIs(type(result), k.entities.Geometry)
        else:
            self.assertIs(type(result), getattr(k._marlux._generic, wanted))

    def test_a_form_that_converts_is_final(self):
        # The managed constructor's exception ends the call; later forms
        # are not tried.
        ctl = korvex_testbed.control()
        for cls, args, entry in ((f.FbxSaveOptions, (None,), "ctor_000_FbxSaveOptions"),
                                 (f.StlLoadOptions, (), "ctor_000_StlLoadOptions"),
                                 (f.RvmLoadOptions, (1,), "ctor_000_RvmLoadOptions")):
            with self.subTest(entry=entry):
                ctl.tb_call_log_clear()
                ctl.tb_throw_next(BINDINGS[cls.__name__], entry, "System.ArgumentException", "no")
                with self.assertRaises(RuntimeError) as caught:
                    cls(*args)
                self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): no")
                self.assertEqual([c[0] for c in calls(BINDINGS[cls.__name__])], [entry])


def entry_is_static(entry):
    return entry.startswith("ctor_")


class Leaks(LeakFree):
    """Handles come back whatever a constructor does (the live-handle count
    that LeakFree checks)."""

    def test_second_init(self):
        # A second __init__ stores the new handle and gives the old one
        # back; one that fails leaves the object as it was.
        for name in CONSTRUCTIBLE:
            with self.subTest(name=name):
                made = make(name)
                first = handle_text(made)
                made.__init__(*good_arguments(name))
                second = handle_text(made)
                self.assertNotEqual(first, second)
                with self.assertRaises((TypeError, OverflowError)):
                    made.__init__(object())
                self.assertEqual(handle_text(made), second)

    def test_managed_exception_in_a_constructor(self):
        # Every constructor entry: the exception is raised and the handle
        # that the entry answered despite it is given back.
        ctl = korvex_testbed.control()
        values = {"int32": 1, "FileFormat": None}
        for name in CONSTRUCTIBLE:
            binding = BINDINGS[name]
            for entry, text in CONSTRUCTORS[name]:
                with self.subTest(entry=entry):
                    kwargs = dict((kw, values[kind]) for kw, kind in parameters(text))
                    ctl.tb_script_result(binding, entry + "#despite_throw", "1")
                    ctl.tb_throw_next(binding, entry, "System.InvalidOperationException", "x")
                    with self.assertRaises(RuntimeError):
                        getattr(f, name)(**kwargs)
                    self.assertEqual(ctl.tb_throw_pending_count(), 0)
                    ctl.tb_script_result(binding, entry + "#despite_throw", None)

    def test_bytes_are_released_on_every_path(self):
        # A bytearray that one form refused and another took, whether the
        # managed call returned or raised, can be resized afterwards.
        ctl = korvex_testbed.control()
        data = bytearray(b"abc")
        draco, pdf = k.FileFormat.DRACO, k.FileFormat.PDF
        ctl.tb_throw_next(BINDINGS["PdfFormat"], "call_000_Extract", "System.IO.IOException", "x")
        for call in (lambda: draco.decode(data), lambda: pdf.extract("f.pdf", data),
                     lambda: draco.decode(data, 5)):
            try:
                call()
            except (RuntimeError, TypeError):
                pass
            data.extend(b"+")
        self.assertEqual(data, bytearray(b"abc+++"))

if __name__ == "__main__":
    unittest.main()
