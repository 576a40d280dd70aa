"""The load side of the 3D formats namespace: the constructors of the load
options that have several forms (or one with an argument), the option bases'
properties on every load-option class, `lookup_paths` and `file_system`, and
the file systems opening named files as streams with options."""

import gc
import io
import os
import shutil
import sys
import tempfile
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text

F = k.formats
U = k.utilities
CONTROL = korvex_testbed.control()
STREAM = k._marlux._interop._StreamWrapper
LIST = k._marlux._generic._ListWrapper_CBE911FC
FORMATS = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats."
UTILITIES = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities."
IOCONFIG = FORMATS + "WrpCs_IOConfig_4E9783E2"
FBX = FORMATS + "WrpCs_FbxLoadO_1026C8EB"
STL = FORMATS + "WrpCs_StlLoadO_B783500B"
XLOAD = FORMATS + "WrpCs_XLoadOpt_04506925"
RVM = FORMATS + "WrpCs_RvmLoadO_350A7C51"
FILE_SYSTEM = UTILITIES + "WrpCs_FileSyst_C7845F14"
MEMORY = UTILITIES + "WrpCs_MemoryFi_1E3A88CD"
ASCII, BINARY = k.FileContentType.ASCII, k.FileContentType.BINARY

# Every load-option class, made through one of its constructors.
LOAD_OPTIONS = [
    lambda: F.Discreet3dsLoadOptions(), lambda: F.FbxLoadOptions(), lambda: F.GltfLoadOptions(),
    lambda: F.ObjLoadOptions(), lambda: F.PlyLoadOptions(), lambda: F.StlLoadOptions(),
    lambda: F.U3dLoadOptions(), lambda: F.XLoadOptions(0), lambda: F.PdfLoadOptions(),
    lambda: F.RvmLoadOptions(),
]


def error_of(kind, call):
    """The arguments of the exception of type `kind` that `call()` raises."""
    with unittest.TestCase().assertRaises(kind) as caught:
        call()
    return caught.exception.args


def logged(binding, method):
    """The argument texts of the calls of one entry point."""
    return [args for name, args in calls(binding) if name == method]


class Constructors(LeakFree):
    def test_overload_choice(self):
        fbx = k.FileFormat.FBX7400ASCII
        fbx_text = handle_text(fbx)
        # (make, binding class, the entry called, its logged arguments)
        rows = [
            (lambda: F.FbxLoadOptions(fbx), FBX, "ctor_000_FbxLoadOptions", fbx_text),
            (lambda: F.FbxLoadOptions(None), FBX, "ctor_000_FbxLoadOptions", "null"),
            (lambda: F.FbxLoadOptions(format=None), FBX, "ctor_000_FbxLoadOptions", "null"),
            (lambda: F.FbxLoadOptions(), FBX, "ctor_001_FbxLoadOptions", ""),
            (lambda: F.StlLoadOptions(), STL, "ctor_000_StlLoadOptions", ""),
            (lambda: F.StlLoadOptions(ASCII), STL, "ctor_001_StlLoadOptions", "1"),
            (lambda: F.StlLoadOptions(content_type=1), STL, "ctor_001_StlLoadOptions", "1"),
            (lambda: F.XLoadOptions(0), XLOAD, "ctor_000_XLoadOptions", "0"),
            (lambda: F.XLoadOptions(content_type=BINARY), XLOAD, "ctor_000_XLoadOptions", "0"),
            (lambda: F.RvmLoadOptions(), RVM, "ctor_001_RvmLoadOptions", ""),
            (lambda: F.RvmLoadOptions(ASCII), RVM, "ctor_000_RvmLoadOptions", "1"),
            (lambda: F.RvmLoadOptions(content_type=0), RVM, "ctor_000_RvmLoadOptions", "0"),
        ]
        for make, binding, entry, args in rows:
            CONTROL.tb_call_log_clear()
            with self.subTest(entry=entry, args=args):
                made = make()
                ctors = [c for c in calls(binding) if c[0].startswith("ctor_")]
                self.assertEqual(ctors, [(entry, args)])
                del made
        # The format a FbxLoadOptions is made for is its file format.
        self.assertEqual(F.FbxLoadOptions(fbx).file_format, fbx)
        del fbx

    def test_refusals_call_nothing(self):
        # Several forms: the list of every form's message; one form: its own.
        rows = [
            (lambda: F.StlLoadOptions(True), STL, 2),
            (lambda: F.RvmLoadOptions(True), RVM, 2),
            (lambda: F.RvmLoadOptions(1, 2), RVM, 2),
            (lambda: F.FbxLoadOptions(1), FBX, 2),
            (lambda: F.FbxLoadOptions("fbx"), FBX, 2),
            (lambda: F.XLoadOptions(), XLOAD, None),
            (lambda: F.XLoadOptions(True), XLOAD, None),
            (lambda: F.XLoadOptions(0, 1), XLOAD, None),
        ]
        for make, binding, forms in rows:
            CONTROL.tb_call_log_clear()
            with self.subTest(binding=binding, forms=forms):
                args = error_of(TypeError, make)
                self.assertEqual(len(args), 1)
                if forms is None:
                    self.assertIsInstance(args[0], str)
                else:
                    self.assertIsInstance(args[0], list)
                    self.assertEqual(len(args[0]), forms)
                self.assertEqual(calls(binding), [])
        self.assertEqual(error_of(TypeError, lambda: F.XLoadOptions(True)),
                         ("can't build 'Int32' from 'bool'",))
        self.assertIn("can't build FileFormat value from 'str'",
                      error_of(TypeError, lambda: F.FbxLoadOptions("fbx"))[0])

    def test_bases_have_no_constructor(self):
        for base in (F.IOConfig, F.LoadOptions, F.SaveOptions):
            with self.subTest(base.__name__):
                self.assertEqual(error_of(TypeError, base), ("type has no available constructor",))


class InheritedProperties(LeakFree):
    def test_every_load_option_class(self):
        for make in LOAD_OPTIONS:
            options = make()
            with self.subTest(type(options).__name__):
                self.assertIsInstance(options, F.LoadOptions)
                self.assertIsInstance(options, F.IOConfig)
                self.assertNotIsInstance(options, F.SaveOptions)
                own = handle_text(options)
                CONTROL.tb_call_log_clear()
                for name, value in (("encoding", "utf-8"), ("file_name", "scene.obj")):
                    self.assertIsNone(getattr(options, name))
                    setattr(options, name, value)
                    self.assertEqual(getattr(options, name), value)
                    setattr(options, name, None)
                    self.assertIsNone(getattr(options, name))
                self.assertIsInstance(options.file_format, k.FileFormat)
                self.assertIs(type(options.lookup_paths), LIST)
                self.assertIsNone(options.file_system)
                # All of them reach the managed object through the base's host.
                entries = {m for m, a in calls(IOCONFIG) if a.split(",")[0] == own}
                self.assertEqual(entries, {"get_Encoding", "set_Encoding", "get_FileName",
                                           "set_FileName", "get_FileFormat", "get_LookupPaths",
                                           "get_FileSystem"})
                with self.assertRaises(AttributeError):
                    options.file_format = k.FileFormat.FBX7400ASCII
                with self.assertRaises(TypeError):
                    del options.encoding
                self.assertEqual(error_of(TypeError, lambda: setattr(options, "file_name", b"x")),
                                 ("can't build String from 'bytes'",))
            del options

    def test_lookup_paths(self):
        options = F.ObjLoadOptions()
        rows = [(["a", "b"], "variant(2, ", ["a", "b"]),
                (("c",), "variant(3, ", ["c"]),
                (None, "variant(0, null)", None)]
        for value, kind, read in rows:
            with self.subTest(value=value):
                CONTROL.tb_call_log_clear()
                options.lookup_paths = value
                [args] = logged(IOCONFIG, "set_LookupPaths")
                self.assertIn(kind, args)
                got = options.lookup_paths
                self.assertEqual(None if got is None else got[:], read)
        # The list read back is the options' own: changing it changes them.
        options.lookup_paths = ["x"]
        options.lookup_paths.append("y")
        self.assertEqual(options.lookup_paths[:], ["x", "y"])
        CONTROL.tb_call_log_clear()
        self.assertEqual(error_of(TypeError, lambda: setattr(options, "lookup_paths", 5)),
                         ("can't build List value from 'int'",))
        self.assertEqual(logged(IOCONFIG, "set_LookupPaths"), [])
        self.assertEqual(options.lookup_paths[:], ["x", "y"])
        del options

    def test_file_system_round_trip(self):
        options = F.PdfLoadOptions()
        fs = U.MemoryFileSystem()
        options.file_system = fs
        got = options.file_system
        # Read back as exactly FileSystem, over the same managed object.
        self.assertIs(type(got), U.FileSystem)
        self.assertEqual(handle_text(got), handle_text(fs))
        self.assertIs(type(U.MemoryFileSystem._cast_as(got).value), U.MemoryFileSystem)
        # The base-typed wrapper goes back in as it is.
        other = F.RvmLoadOptions()
        other.file_system = got
        self.assertEqual(handle_text(other.file_system), handle_text(fs))
        options.file_system = None
        self.assertIsNone(options.file_system)
        for value, name in ((3, "int"), (k.Node(), "korvex.kubrix.Node"),
                            (F.ObjLoadOptions(), "korvex.kubrix.formats.ObjLoadOptions")):
            with self.subTest(name):
                CONTROL.tb_call_log_clear()
                self.assertEqual(error_of(TypeError, lambda: setattr(options, "file_system", value)),
                                 ("can't build FileSystem value from '%s'" % name,))
                self.assertEqual(logged(IOCONFIG, "set_FileSystem"), [])
        del options, fs, got, other, value


class OpenFiles(LeakFree):
    def setUp(self):
        super().setUp()
        self.directory = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.directory, ignore_errors=True)
        super().tearDown()

    def write(self, fs, name, data, options=None):
        stream = fs.write_file(name, options)
        self.assertIs(type(stream), STREAM)
        self.assertEqual(stream.write(data), len(data))
        stream.close()

    def read(self, fs, name, options=None):
        stream = fs.read_file(name, options)
        self.assertIs(type(stream), STREAM)
        with stream:
            return stream.read()

    def test_memory_file_system(self):
        fs = U.MemoryFileSystem()
        self.write(fs, "a.obj", b"v 1 2 3\n")
        self.assertEqual(self.read(fs, "a.obj"), b"v 1 2 3\n")
        # Writing makes the file anew; reading twice reads it twice.
        self.write(fs, "a.obj", b"o\n")
        self.assertEqual([self.read(fs, "a.obj") for _ in range(2)], [b"o\n", b"o\n"])
        # A FileSystem wrapper of the same object opens the same files.
        options = F.ObjLoadOptions()
        options.file_system = fs
        base = options.file_system
        CONTROL.tb_call_log_clear()
        self.assertEqual(self.read(base, "a.obj"), b"o\n")
        self.assertEqual([m for m, a in calls(FILE_SYSTEM)], ["call_000_ReadFile"])
        # A name holding a NUL is told whole.
        for name in ("b.obj", "b\0c.obj"):
            with self.subTest(name=name):
                self.assertEqual(error_of(RuntimeError, lambda: fs.read_file(name, None)),
                                 ("Proxy error(System.IO.FileNotFoundException): "
                                  "Could not find file '%s'." % name,))
        self.assertEqual(error_of(RuntimeError, lambda: fs.read_file(None, None)),
                         ("Proxy error(System.ArgumentNullException): "
                          "Value cannot be null. (Parameter 'fileName')",))
        del fs, options, base

    def test_text_files_over_the_streams(self):
        # io.TextIOWrapper asks the stream for its descriptor (to choose an
        # encoding), expecting io.UnsupportedOperation when it has none.
        fs = U.MemoryFileSystem()
        with io.TextIOWrapper(fs.write_file("a.txt", None), newline="") as text:
            text.write("one\ntwo\n")
        with io.TextIOWrapper(fs.read_file("a.txt", None)) as text:
            self.assertEqual(text.readlines(), ["one\n", "two\n"])
        with fs.read_file("a.txt", None) as stream:
            with self.assertRaises(io.UnsupportedOperation) as caught:
                stream.fileno()
        self.assertIsInstance(caught.exception, ValueError)
        self.assertEqual(str(caught.exception), "fileno method is not supported")
        del fs, caught

    def test_options_through_the_converter(self):
        fs = U.MemoryFileSystem()
        self.write(fs, "a.stl", b"solid")
        own = handle_text(fs)
        # Any option object goes as it is (its handle in the log), None as null.
        for options in (F.StlLoadOptions(ASCII), F.RvmLoadOptions(), None):
            with self.subTest(type(options).__name__):
                text = "null" if options is None else handle_text(options)
                CONTROL.tb_call_log_clear()
                self.assertEqual(self.read(fs, "a.stl", options), b"solid")
                fs.write_file("b.stl", options).close()
                self.assertEqual(calls(MEMORY), [
                    ("call_000_ReadFile", "%s, \"a.stl\", %s, ptr" % (own, text)),
                    ("call_000_WriteFile", "%s, \"b.stl\", %s, ptr" % (own, text))])
        # A refused argument is the parser's own error, and nothing is called.
        CONTROL.tb_call_log_clear()
        for call, message in (
                (lambda: fs.read_file("a.stl", "opts"), "can't build IOConfig value from 'str'"),
                (lambda: fs.write_file("a.stl", k.Node()),
                 "can't build IOConfig value from 'korvex.kubrix.Node'"),
                (lambda: fs.write_file(b"a.stl", None), "can't build String from 'bytes'")):
            self.assertEqual(error_of(TypeError, call), (message,))
        for call in (lambda: fs.read_file("a.stl"), lambda: fs.write_file()):
            self.assertIsInstance(error_of(TypeError, call)[0], str)
        self.assertEqual(calls(MEMORY), [])
        del fs, options

    def test_local_file_system(self):
        fs = U.LocalFileSystem(self.directory)
        self.write(fs, "a.ply", b"ply\n", F.PlyLoadOptions())
        with open(os.path.join(self.directory, "a.ply"), "rb") as f:
            self.assertEqual(f.read(), b"ply\n")
        with open(os.path.join(self.directory, "b.ply"), "wb") as f:
            f.write(b"from disk")
        self.assertEqual(self.read(fs, "b.ply"), b"from disk")
        # A stream dropped unclosed still reaches its file.
        stream = fs.write_file("c.ply", None)
        stream.write(b"dropped")
        del stream
        gc.collect()
        with open(os.path.join(self.directory, "c.ply"), "rb") as f:
            self.assertEqual(f.read(), b"dropped")
        self.assertIn("FileNotFoundException",
                      error_of(RuntimeError, lambda: fs.read_file("none.ply", None))[0])
        del fs

    def test_archive_and_dummy(self):
        raw = io.BytesIO(b"PK archive")
        before = sys.getrefcount(raw)
        zip_fs = U.ZipArchiveFileSystem(raw, "textures")
        # The stream standing for a Python file object is that object itself.
        got = zip_fs.read_file("a.png", None)
        self.assertIs(got, raw)
        del got
        self.assertEqual(error_of(RuntimeError, lambda: zip_fs.write_file("a.png", None)),
                         ("Proxy error(System.NotSupportedException): The archive is read-only.",))
        del zip_fs
        gc.collect()
        self.assertEqual(sys.getrefcount(raw), before)
        # A managed stream comes back as a wrapper of the same stream.
        memory = U.MemoryFileSystem()
        self.write(memory, "x.zip", b"PK managed")
        source = memory.read_file("x.zip", None)
        source.read(2)
        inner = U.ZipArchiveFileSystem(source).read_file("a.png", None)
        self.assertIs(type(inner), STREAM)
        self.assertIsNot(inner, source)
        self.assertEqual(inner.read(), b" managed")
        # An archive named by its file.
        path = os.path.join(self.directory, "y.zip")
        with open(path, "wb") as f:
            f.write(b"PK file")
        self.assertEqual(self.read(U.ZipArchiveFileSystem(path), "a.png"), b"PK file")
        # The dummy file system opens nothing.
        dummy = U.DummyFileSystem()
        self.assertIsNone(dummy.read_file("a", None))
        self.assertIsNone(dummy.write_file("a", F.GltfLoadOptions()))
        del raw, memory, source, inner, dummy

    def test_stream_of_a_failed_call_is_given_back(self):
        fs = U.MemoryFileSystem()
        self.write(fs, "a.obj", b"x")
        for entry, call in (("call_000_ReadFile", lambda: fs.read_file("a.obj", None)),
                            ("call_000_WriteFile", lambda: fs.write_file("a.obj", None))):
            with self.subTest(entry):
                CONTROL.tb_script_result(MEMORY, entry + "#despite_throw", "1")
                CONTROL.tb_throw_next(MEMORY, entry, "System.IO.IOException", "disk")
                self.assertEqual(error_of(RuntimeError, call),
                                 ("Proxy error(System.IO.IOException): disk",))
        del fs


# With the stream placeholder unbound, a stream result cannot be wrapped: the
# placeholder's TypeError is raised and the managed stream given back.
UNBOUND_STREAM = """
import gc, json
import korvex.kubrix as k
import korvex_testbed
ctl = korvex_testbed.control()
fs = k.utilities.MemoryFileSystem()
gc.collect()
live = ctl.tb_live_handles()
try:
    fs.write_file("a", None)
    error = None
except TypeError as e:
    error = str(e)
gc.collect()
print(json.dumps([error, ctl.tb_live_handles() - live]))
"""


class UnboundStream(unittest.TestCase):
    def test_result_is_given_back(self):
        error, grown = korvex_testbed.run_fresh_json(UNBOUND_STREAM, env={
            "KORVEX_TESTBED_REMOVE": "Korvex.Marlux.Interop.SiApiStream::btp_ReInterpretObj"})
        self.assertIn("btp_ReInterpretObj", error)
        self.assertEqual(grown, 0)


if __name__ == "__main__":
    unittest.main()
