"""Python-side support for tests of the korvex modules.

- ``runtime_root()`` and ``runtime_dir()`` locate the stand-in runtime.
- ``control()`` opens the control API of the stand-in runtime through ctypes.
- ``run_fresh()`` and ``run_fresh_json()`` run a snippet in a fresh
  interpreter with given environment knobs, so that import-time scenarios
  are one row of a table each; ``run_bench()`` runs a benchmark script so.
- ``capsule()`` and ``wrapper_handle()`` reach a product capsule's entries
  and a wrapper's handle through ctypes.
- ``picture()`` makes a picture in the stand-ins' image format;
  ``png_pixels()`` reads a PNG file's chunks as a standard decoder does.

Works on CPython 3.6 and later.
"""

import atexit
import ctypes
import json
import os
import re
import shutil
import gc
import io
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

__all__ = [
    "RUNTIME_DIR_VARIABLE",
    "RUNTIME_LIBRARY",
    "ControlLibrary",
    "control",
    "control_header",
    "picture",
    "png_pixels",
    "run_fresh",
    "run_fresh_json",
    "runtime_dir",
    "runtime_root",
]

#: Environment variable naming the folder that holds the netcoreM.m folders.
RUNTIME_DIR_VARIABLE = "NETCORE_WRAPPER_NETCORE_DIR_korvex"
#: File name of the (stand-in) runtime.
RUNTIME_LIBRARY = "libcoreclr.so"

_NETCORE_DIR = re.compile(r"^netcore([0-9]+)\.([0-9]+)$")


# ---------------------------------------------------------------------------
# Runtime folders
# ---------------------------------------------------------------------------

def runtime_root():
    """The runtime folder root: the folder that contains ``netcore6.0/``.

    Taken from ``NETCORE_WRAPPER_NETCORE_DIR_korvex`` (an empty value counts
    as unset). Without it, the ``runtime`` folder next to the package folder
    of an importable ``korvex`` (the build tree layout
    ``<build>/py<X.Y>/korvex`` and ``<build>/runtime``) is used. Raises
    LookupError when neither exists.
    """
    value = os.environ.get(RUNTIME_DIR_VARIABLE)
    if value:
        return value
    for entry in sys.path:
        if not entry or not os.path.isdir(os.path.join(entry, "korvex")):
            continue
        candidate = os.path.join(os.path.dirname(os.path.abspath(entry)), "runtime")
        if os.path.isdir(candidate):
            return candidate
    raise LookupError("%s is not set and no build tree runtime folder was found"
                      % RUNTIME_DIR_VARIABLE)


def runtime_dir(root=None):
    """The netcoreM.m folder of ``root`` (default ``runtime_root()``) with
    the highest version that holds ``libcoreclr.so``. Raises LookupError when
    there is none."""
    if root is None:
        root = runtime_root()
    best = None
    try:
        names = os.listdir(root)
    except OSError as exc:
        raise LookupError("cannot list the runtime folder %r: %s" % (root, exc))
    for name in names:
        match = _NETCORE_DIR.match(name)
        path = os.path.join(root, name)
        if match is None or not os.path.isfile(os.path.join(path, RUNTIME_LIBRARY)):
            continue
        key = (int(match.group(1)), int(match.group(2)))
        if best is None or key > best[0]:
            best = (key, path)
    if best is None:
        raise LookupError("no netcoreM.m folder holding %s in %r" % (RUNTIME_LIBRARY, root))
    return best[1]


# ---------------------------------------------------------------------------
# Control API
# ---------------------------------------------------------------------------

def control_header():
    """Path of the C header that declares the control API.

    ``KORVEX_TESTBED_CONTROL_H`` overrides the copy in the source tree.
    """
    override = os.environ.get("KORVEX_TESTBED_CONTROL_H")
    if override:
        return override
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "include", "testbed", "control.h"))


class _Utf8(ctypes.c_char_p):
    """``const char*`` parameter that also takes a str (UTF-8 encoded)."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, str):
            value = value.encode("utf-8")
        return ctypes.c_char_p.from_param(value)


def _decode_result(result, func, args):
    return result.decode("utf-8", "surrogateescape") if result is not None else None


# C type spellings of the control header, after dropping "const" and
# normalising blanks around "*".
_C_TYPES = {
    "void": None,
    "int": ctypes.c_int,
    "unsigned": ctypes.c_uint,
    "unsigned int": ctypes.c_uint,
    "long": ctypes.c_long,
    "unsigned long": ctypes.c_ulong,
    "long long": ctypes.c_longlong,
    "unsigned long long": ctypes.c_ulonglong,
    "int8_t": ctypes.c_int8,
    "uint8_t": ctypes.c_uint8,
    "int16_t": ctypes.c_int16,
    "uint16_t": ctypes.c_uint16,
    "int32_t": ctypes.c_int32,
    "uint32_t": ctypes.c_uint32,
    "int64_t": ctypes.c_int64,
    "uint64_t": ctypes.c_uint64,
    "intptr_t": ctypes.c_ssize_t,
    "uintptr_t": ctypes.c_size_t,
    "size_t": ctypes.c_size_t,
    "ssize_t": ctypes.c_ssize_t,
    "double": ctypes.c_double,
    "float": ctypes.c_float,
    "bool": ctypes.c_bool,
    "_Bool": ctypes.c_bool,
    "char*": _Utf8,
    "void*": ctypes.c_void_p,
}

_PROTOTYPE = re.compile(r"\bTB_API\s+([^;(]*?)\s*\b([A-Za-z_]\w*)\s*\(([^)]*)\)\s*;")


def _normalise_type(text):
    text = re.sub(r"\bconst\b", " ", text)
    text = re.sub(r"\s*\*\s*", "*", text)
    return " ".join(text.split()).replace(" *", "*")


_TYPE_WORDS = frozenset(("int", "long", "short", "char", "signed", "unsigned", "double",
                         "float", "bool", "_Bool", "void"))


def _parameter_type(text):
    """The type part of one parameter declaration ("const char* type")."""
    text = _normalise_type(text)
    match = re.match(r"^(.*?[\s*])([A-Za-z_]\w*)$", text)
    if match and match.group(2) not in _TYPE_WORDS and not match.group(2).endswith("_t"):
        text = match.group(1)
    return text.strip()


def _parse_prototypes(source):
    """{name: (restype_spelling, [parameter spellings])} of the TB_API
    functions declared in a header's text."""
    source = re.sub(r"/\*.*?\*/", " ", source, flags=re.S)
    source = re.sub(r"//[^\n]*", " ", source)
    source = re.sub(r"^\s*#.*$", " ", source, flags=re.M)
    prototypes = {}
    for match in _PROTOTYPE.finditer(source):
        restype = _normalise_type(match.group(1))
        params = match.group(3).strip()
        if params in ("", "void"):
            spellings = []
        else:
            spellings = [_parameter_type(p) for p in params.split(",")]
        prototypes[match.group(2)] = (restype, spellings)
    return prototypes


def _ctype(spelling):
    """The ctypes type of a C spelling, or False when it has none here."""
    if spelling in _C_TYPES:
        return _C_TYPES[spelling]
    if spelling.endswith("*"):
        base = _C_TYPES.get(spelling[:-1], False)
        if base not in (None, False, _Utf8, ctypes.c_void_p):
            return ctypes.POINTER(base)
        return ctypes.c_void_p
    return False


class ControlLibrary(ctypes.CDLL):
    """The stand-in runtime as a ctypes library whose control functions are
    set up from the control header on first use.

    ``const char*`` parameters take str or bytes; ``const char*`` results
    are str (None for NULL). Functions the library does not export raise
    AttributeError, so ``hasattr(lib, "tb_...")`` tells whether a build has
    them. ``prototypes`` maps each declared name to its C spellings.
    """

    def __init__(self, path, prototypes, mode=ctypes.DEFAULT_MODE):
        self.prototypes = prototypes
        ctypes.CDLL.__init__(self, path, mode=mode)

    def __getattr__(self, name):
        func = ctypes.CDLL.__getattr__(self, name)
        prototype = self.prototypes.get(name)
        if prototype is not None:
            restype, params = prototype
            argtypes = [_ctype(p) for p in params]
            if False not in argtypes and None not in argtypes:
                func.argtypes = argtypes
            if restype == "char*":
                func.restype = ctypes.c_char_p
                func.errcheck = _decode_result
            elif _ctype(restype) is not False:
                func.restype = _ctype(restype)
        return func


def control(require_loaded=True):
    """The control API of the stand-in runtime of ``runtime_dir()``.

    The runtime's state belongs to the process that a product module started
    the host in: call this only after ``import korvex.tessaline`` (or
    ``korvex.kubrix``) succeeded in this process. With ``require_loaded``
    (the default) the runtime is only looked up, never loaded, and a
    RuntimeError says when no module has started the host yet; with
    ``require_loaded=False`` the runtime is loaded if needed (a runtime with
    no application domain).
    """
    path = os.path.join(runtime_dir(), RUNTIME_LIBRARY)
    with open(control_header(), "r") as header:
        prototypes = _parse_prototypes(header.read())
    mode = ctypes.DEFAULT_MODE
    if require_loaded:
        mode |= os.RTLD_NOLOAD | os.RTLD_NOW
    try:
        return ControlLibrary(path, prototypes, mode=mode)
    except OSError:
        if require_loaded:
            raise RuntimeError("the runtime %s is not loaded in this process: import a "
                               "product module first" % path)
        raise


def assembly_control(runtime_control, assembly, header_name):
    """The control API that the interop assembly `assembly` (loaded by a
    product module in this process; its path asked of `runtime_control`,
    the runtime's control API) exports, as declared in
    testbed/managed/core/<header_name>."""
    header = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
        control_header()))), "managed", "core", header_name)
    with open(header) as text:
        prototypes = _parse_prototypes(text.read())
    return ControlLibrary(runtime_control.tb_asm_path(assembly), prototypes,
                          mode=os.RTLD_NOLOAD | os.RTLD_NOW)


# ---------------------------------------------------------------------------
# Fresh interpreters
# ---------------------------------------------------------------------------

def run_fresh(code, env=None, python=None):
    """Runs ``python -c code`` (default: this interpreter) in a fresh process.

    The environment is this process's, updated by ``env``; a value of None
    removes that variable. Returns the subprocess.CompletedProcess with
    stdout and stderr as text. It runs as long as it takes: a hang is ended
    by the test's own timeout.
    """
    environment = dict(os.environ)
    for key, value in (env or {}).items():
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = str(value)
    return subprocess.run([python or sys.executable, "-c", code], env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


# Gives back a reference that a callback handed out to the caller.
PY_DECREF = ctypes.PyDLL(None).Py_DecRef
PY_DECREF.argtypes = [ctypes.py_object]
PY_DECREF.restype = None


def check_sequence_reader(test, read, element, value, refused):
    """A generic table's sequence item reader `read` (sequence, index, out
    item, out element of ctypes type `element`): the item read is handed
    over with its reference, a refused item is given back with nothing
    handed out, and an index past the end is IndexError."""
    out = element()
    item = ctypes.c_void_p()
    seq = (value, value)
    before = sys.getrefcount(value)
    test.assertEqual(read(seq, -1, ctypes.byref(item), ctypes.byref(out)), 0)
    test.assertEqual((out.value, item.value), (value, id(value)))
    test.assertEqual(sys.getrefcount(value), before + 1)
    PY_DECREF(value)
    before = sys.getrefcount(refused)
    item = ctypes.c_void_p()
    with test.assertRaises(TypeError):
        read((refused,), 0, ctypes.byref(item), ctypes.byref(out))
    test.assertIsNone(item.value)
    test.assertEqual(sys.getrefcount(refused), before)
    with test.assertRaises(IndexError):
        read(seq, 2, ctypes.byref(item), ctypes.byref(out))


# How the user sees a Python error that one of the product's callbacks left
# for managed code: the interop side takes it as text (the formatted
# traceback) through the catch-and-clear callback and throws a managed
# exception carrying it, which the product reports as its RuntimeError.
CALLBACK_ERROR = "Proxy error(System.Exception): "


def carried_error(error):
    """(type name, message) of the Python error whose formatted traceback a
    callback error carries (its last line), or None for any other error."""
    text = str(error)
    if not isinstance(error, RuntimeError) or not text.startswith(CALLBACK_ERROR):
        return None
    last = text[len(CALLBACK_ERROR):].rstrip("\n").rsplit("\n", 1)[-1]
    name, _, message = last.partition(": ")
    return name, message


def carried_by(call):
    """carried_error() of what call() raises; AssertionError when it raises
    no callback error."""
    try:
        call()
    except Exception as error:
        carried = carried_error(error)
        if carried is None:
            raise AssertionError("%s: %s is no callback error" % (type(error).__name__, error))
        return carried
    raise AssertionError("no error raised")


class CallbackErrorCheck(object):
    """The context manager of `raises_callback_error`: checks the error
    raised in its block, kept as `exception`."""

    def __init__(self, test, error_type, message):
        self.test, self.error_type, self.message = test, error_type, message
        self.exception = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.test.assertIsNotNone(kind, "no error raised")
        self.exception = value
        carried = carried_error(value)
        self.test.assertIsNotNone(carried, "%s: %s is no callback error" % (kind.__name__, value))
        name = self.error_type.__qualname__
        if self.error_type.__module__ not in ("builtins", "__main__"):
            name = self.error_type.__module__ + "." + name
        self.test.assertEqual(carried[0], name, str(value))
        if self.message is not None:
            if hasattr(self.message, "search"):
                self.test.assertRegex(carried[1], self.message)
            else:
                self.test.assertEqual(carried[1], self.message)
        return True


def raises_callback_error(test, error_type, message=None):
    """Asserts that its block raises the callback error (CALLBACK_ERROR)
    carrying a Python error of `error_type` and, unless None, `message` (a
    text, or a compiled pattern searched for)."""
    return CallbackErrorCheck(test, error_type, message)


def error_chain(error):
    """[type name, text] of an exception and of each of its causes in turn
    (for snippets to print as JSON)."""
    out = []
    while error is not None:
        out.append([type(error).__name__, str(error)])
        error = error.__cause__
    return out


def run_fresh_json(code, env=None, python=None):
    """Runs a snippet as run_fresh() does; the snippet prints one JSON value
    as its last line of output, which is returned parsed. A failed run or an
    unreadable last line raises AssertionError with the outputs."""
    result = run_fresh(code, env=env, python=python)
    lines = [line for line in result.stdout.splitlines() if line.strip()]
    if result.returncode != 0 or not lines:
        raise AssertionError("snippet failed (exit status %s)\n--- stdout\n%s--- stderr\n%s"
                             % (result.returncode, result.stdout, result.stderr))
    try:
        return json.loads(lines[-1])
    except ValueError:
        raise AssertionError("last output line is not JSON: %r\n--- stderr\n%s"
                             % (lines[-1], result.stderr))


def run_bench(script, *args):
    """Runs bench/<script> with the given arguments in a fresh process, as
    its own __main__; the subprocess.CompletedProcess."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    path = os.path.join(root, "bench", script)
    code = ("import runpy, sys; sys.argv = %r; runpy.run_path(%r, run_name='__main__')"
            % ([path] + [str(a) for a in args], path))
    return run_fresh(code)


# ---------------------------------------------------------------------------
# Capsules and wrappers
# ---------------------------------------------------------------------------

def capsule(full_name, to_clr_arg, to_py_arg):
    """The two entries of a product capsule, imported by its full name, as
    callables: the "O&" converter (Python object, `to_clr_arg` out pointer)
    and the managed-to-Python converter (one `to_py_arg`)."""
    api = ctypes.pythonapi
    api.PyCapsule_Import.restype = ctypes.c_void_p
    api.PyCapsule_Import.argtypes = [ctypes.c_char_p, ctypes.c_int]
    record = api.PyCapsule_Import(full_name.encode(), 0)
    entries = (ctypes.c_void_p * 2).from_address(record)
    to_clr = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, to_clr_arg)(entries[0])
    to_py = ctypes.PYFUNCTYPE(ctypes.py_object, to_py_arg)(entries[1])
    return to_clr, to_py


def wrapper_handle(obj):
    """The handle a wrapper holds (the word after the object header)."""
    return ctypes.c_void_p.from_address(id(obj) + object.__basicsize__).value


class LeakFree(unittest.TestCase):
    """A test case that leaves the stand-ins' live-handle count where it found
    it; each test starts with an empty call log and leaves no scripted
    exception or answer behind."""

    def setUp(self):
        gc.collect()
        self.handles = control().tb_live_handles()
        self.unzeroed = control().tb_unzeroed_outs()
        control().tb_call_log_clear()

    def tearDown(self):
        ctl = control()
        ctl.tb_throw_clear()
        ctl.tb_script_clear(None)
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), self.handles, "live handles changed")
        self.assertEqual(ctl.tb_unzeroed_outs(), self.unzeroed, "out values not zeroed")


def null_error(parameter):
    """The RuntimeError text of a null argument refused (its
    ArgumentNullException naming the parameter)."""
    return ("Proxy error(System.ArgumentNullException): Value cannot be null. "
            "(Parameter '%s')" % parameter)


def disposed_error(managed_type):
    """The RuntimeError text of a member called on a disposed managed object
    of the managed type (its ObjectDisposedException)."""
    return ("Proxy error(System.ObjectDisposedException): Cannot access a disposed object.\n"
            "Object name: '%s'." % managed_type)


class AskedStream(io.BytesIO):
    """A BytesIO that records what the managed side asks of it (`asked`: the
    names closed, readable, writable, seekable, seek, tell, readinto and
    write, in order) and answers a query otherwise where `answers` says so:
    a value to answer, or an exception to raise."""

    def __init__(self, data=b"", position=0, **answers):
        super().__init__(data)
        self.seek(position)
        self.asked, self.answers = [], answers

    def _ask(self, name, answer):
        self.asked.append(name)
        answer = self.answers.get(name, answer)
        if isinstance(answer, BaseException):
            raise type(answer)(*answer.args)  # a new one: the kept one holds no traceback
        return answer

    @property
    def closed(self):
        return self._ask("closed", super().closed)

    def readable(self):
        return self._ask("readable", super().readable())

    def writable(self):
        return self._ask("writable", super().writable())

    def seekable(self):
        return self._ask("seekable", super().seekable())

    def seek(self, *args):
        if hasattr(self, "asked"):
            self._ask("seek", None)
        return super().seek(*args)

    def tell(self):
        return self._ask("tell", super().tell())

    def readinto(self, buffer):
        return self._ask("readinto", super().readinto(buffer))

    def write(self, data):
        return self._ask("write", super().write(data))


#: What a whole-stream reader asks a seekable Python stream before its first
#: read: CanRead, CanSeek, then the length and the position.
ASKED_BEFORE_READING = ["closed", "readable", "closed", "seekable", "closed", "seekable",
                        "seek", "seek", "seek", "tell", "readinto"]


class StreamStateChecks(object):
    """Tests of whole-stream members, which ask a Python stream what it can
    do through the raw IO callbacks before they read or write it, and refuse
    one that cannot do the work without reading or writing it. A test case
    mixing this in lists them: `readers()` gives (what, the bytes it reads,
    a read of a stream, a check of what the read made), `writers()` (what,
    a write to a stream, a check of the bytes written or None)."""

    NOT_READABLE = "Proxy error(System.ArgumentException): Stream was not readable."
    NOT_WRITABLE = "Proxy error(System.ArgumentException): Stream was not writable."

    def test_readers_ask_first_then_read_from_the_position(self):
        for name, data, read, check in self.readers():
            for answers, asked in (({}, ASKED_BEFORE_READING),
                                   ({"seekable": False},
                                    ["closed", "readable", "closed", "seekable", "readinto"])):
                with self.subTest(name, answers=answers):
                    stream = AskedStream(b"pad" + data, 3, **answers)
                    check(read(stream))
                    self.assertEqual(stream.asked[:len(asked)], asked)
                    if answers:  # a stream that cannot seek is read to its end, never sought
                        self.assertNotIn("seek", stream.asked)

    def test_a_stream_that_cannot_be_read_is_refused_unread(self):
        # (what the stream answers, the error: the text of a managed one, or
        # the (type, message) of the Python error that managed code collected
        # from a raw IO callback; what was asked)
        cases = [({"readable": False}, self.NOT_READABLE, ["closed", "readable"]),
                 ({"closed": True}, self.NOT_READABLE, ["closed"]),
                 ({"readable": 1}, ("TypeError", "can't build bool from 'int'"),
                  ["closed", "readable"]),
                 ({"readable": KeyError("gone")}, ("KeyError", "'gone'"), ["closed", "readable"]),
                 ({"seek": OSError("no seek")}, ("OSError", "no seek"),
                  ["closed", "readable", "closed", "seekable", "closed", "seekable", "seek"])]
        for name, data, read, _ in self.readers():
            for answers, error, asked in cases:
                with self.subTest(name, answers=answers):
                    stream = AskedStream(data, **answers)
                    before = sys.getrefcount(stream)
                    with self.assertRaises(RuntimeError) as caught:
                        read(stream)
                    if isinstance(error, str):
                        self.assertEqual(str(caught.exception), error)
                    else:
                        self.assertEqual(carried_error(caught.exception), error)
                    self.assertEqual(stream.asked, asked)
                    del caught  # and the chained error's frames with it
                    self.assertEqual(sys.getrefcount(stream), before)  # lent for the call only

    def test_a_stream_that_cannot_be_written_is_refused_unwritten(self):
        for name, write, check in self.writers():
            for answers, asked in (({"writable": False}, ["closed", "writable"]),
                                   ({"closed": True}, ["closed"])):
                with self.subTest(name, answers=answers):
                    stream = AskedStream(**answers)
                    with self.assertRaises(RuntimeError) as caught:
                        write(stream)
                    self.assertEqual(str(caught.exception), self.NOT_WRITABLE)
                    self.assertEqual(stream.asked, asked)
                    self.assertEqual(stream.getvalue(), b"")
                    del caught
            with self.subTest(name, answers="none"):
                stream = AskedStream()
                write(stream)
                self.assertEqual(stream.asked[:3], ["closed", "writable", "write"])
                if check is not None:
                    check(stream.getvalue())


def calls(binding_class):
    """(method, arguments) of the call-log lines of one binding class."""
    ctl = control()
    rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
    return [(r[2], r[3]) for r in rows if r[1] == binding_class]


def bound(binding_class):
    """The entry points one binding class was asked for, in order."""
    ctl = control()
    rows = [ctl.tb_bind_log_entry(i).split("\t") for i in range(ctl.tb_bind_log_count())]
    return [r[2] for r in rows if r[1] == binding_class]


def handle_text(obj):
    """How the call log names the managed object of a wrapper, an object's
    or a struct's (clears the call log)."""
    control().tb_call_log_clear()
    obj.get_type()
    args = [a for m, a in calls("Korvex.Marlux.Interop.ObjectHost")
            if m in ("GetObjType", "GetStcType")]
    return args[0].split(",")[0]


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------

#: The pixel format the stand-ins give a new bitmap (32-bit ARGB).
PIXEL_FORMAT_ARGB = 2498570


def picture(width, height, pixels=None, pixel_format=PIXEL_FORMAT_ARGB):
    """The bytes of a picture in the stand-ins' own image format: "TBIM",
    width, height and pixel format as little-endian int32, then the pixels
    as 32-bit ARGB words, row by row (``pixels``: width x height ints,
    default transparent black)."""
    if pixels is None:
        pixels = [0] * (width * height)
    return struct.pack("<4s3i%dI" % len(pixels), b"TBIM", width, height, pixel_format,
                       *pixels)


_picture_directory = None


def picture_file(name, width=1, height=1):
    """The path of a file named `name` holding a picture of `width` x
    `height` (picture()), in a directory of this process removed at its
    exit; the file is written anew on each call."""
    global _picture_directory
    if _picture_directory is None:
        _picture_directory = tempfile.mkdtemp(prefix="korvex-pictures-")
        atexit.register(shutil.rmtree, _picture_directory, True)
    path = os.path.join(_picture_directory, name)
    with open(path, "wb") as f:
        f.write(picture(width, height))
    return path


def png_chunks(data):
    """The (type, body) chunks of a PNG file, each CRC checked."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", data[:8]
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, kind
        chunks.append((kind, body))
        at += 12 + length
    return chunks


def png_pixels(data):
    """Width, height and the RGBA rows of an 8-bit RGBA PNG file that uses
    no row filter: its IDAT chunks inflate to a filter byte and 4 bytes a
    pixel for each row."""
    chunks = png_chunks(data)
    width, height, depth, colour = struct.unpack(">IIBB", chunks[0][1][:10])
    assert (chunks[0][0], depth, colour, chunks[-1][0]) == (b"IHDR", 8, 6, b"IEND")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 1 + 4 * width
    assert len(raw) == height * stride, (len(raw), width, height)
    rows = [raw[y * stride:(y + 1) * stride] for y in range(height)]
    assert all(row[0] == 0 for row in rows)
    return width, height, [row[1:] for row in rows]
