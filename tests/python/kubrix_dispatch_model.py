"""The small model of a 3D namespace's forms (parameters, keywords, value
kinds) that the dispatch tests check calls against: the formats namespace's
binding classes and constructor forms, its value kinds and the texts of
their refusals, which form a call reaches or which messages it reports, and
the good and bad values of each property kind."""

import decimal
import io

import korvex.kubrix as k
from korvex_testbed import handle_text
from kubrix_root_fixture import NS

f = k.formats
u = k.utilities

FN = NS + "WrpNs_Formats."

# The binding class of each class, as the namespace's table gives it.
BINDINGS = dict((name, FN + "WrpCs_" + suffix) for name, suffix in [
    ("K3dwSaveOptions", "K3dwSave_C2A8B4E4"), ("AmfSaveOptions", "AmfSaveO_F95AA836"),
    ("ColladaSaveOptions", "ColladaS_5B62A174"), ("Discreet3dsLoadOptions", "Discreet_2B733C2E"),
    ("Discreet3dsSaveOptions", "Discreet_4C5946EF"), ("DracoFormat", "DracoFor_D2446B8A"),
    ("DracoSaveOptions", "DracoSav_A8225008"), ("FbxLoadOptions", "FbxLoadO_1026C8EB"),
    ("FbxSaveOptions", "FbxSaveO_0761A18E"), ("GltfLoadOptions", "GltfLoad_7DD29662"),
    ("GltfSaveOptions", "GltfSave_5AA9A0F9"), ("Html5SaveOptions", "Html5Sav_C32755E8"),
    ("IOConfig", "IOConfig_4E9783E2"), ("LoadOptions", "LoadOpti_CC664E2B"),
    ("ObjLoadOptions", "ObjLoadO_2B11898E"), ("ObjSaveOptions", "ObjSaveO_4CF7924F"),
    ("PdfFormat", "PdfForma_6BD23C25"), ("PdfLoadOptions", "PdfLoadO_4EC9CCAD"),
    ("PdfSaveOptions", "PdfSaveO_D9119F2A"), ("PlyFormat", "PlyForma_E4C1575B"),
    ("PlyLoadOptions", "PlyLoadO_E99A749B"), ("PlySaveOptions", "PlySaveO_8EE72038"),
    ("RvmFormat", "RvmForma_4804B416"), ("RvmLoadOptions", "RvmLoadO_350A7C51"),
    ("RvmSaveOptions", "RvmSaveO_121E75FD"), ("SaveOptions", "SaveOpti_9BED8E3D"),
    ("StlLoadOptions", "StlLoadO_B783500B"), ("StlSaveOptions", "StlSaveO_9013E8AD"),
    ("U3dLoadOptions", "U3dLoadO_B66B2229"), ("U3dSaveOptions", "U3dSaveO_E114D858"),
    ("UsdSaveOptions", "UsdSaveO_211A41B5"), ("XLoadOptions", "XLoadOpt_04506925"),
])
NAMES = sorted(BINDINGS)
NO_CONSTRUCTOR = ("IOConfig", "LoadOptions", "SaveOptions",
                  "DracoFormat", "PdfFormat", "PlyFormat", "RvmFormat")

# The constructor forms of each class in overload order: (entry point,
# "keyword:kind ..."); a class left out has one form without parameters.
NONE = ""
CT = "content_type:int32"
CONSTRUCTORS = {
    "FbxLoadOptions": [("ctor_000_FbxLoadOptions", "format:FileFormat"),
                       ("ctor_001_FbxLoadOptions", NONE)],
    "StlLoadOptions": [("ctor_000_StlLoadOptions", NONE), ("ctor_001_StlLoadOptions", CT)],
    "XLoadOptions": [("ctor_000_XLoadOptions", CT)],
    "RvmLoadOptions": [("ctor_000_RvmLoadOptions", CT), ("ctor_001_RvmLoadOptions", NONE)],
    "FbxSaveOptions": [("ctor_000_FbxSaveOptions", "format:FileFormat"),
                       ("ctor_001_FbxSaveOptions", CT)],
    "GltfSaveOptions": [("ctor_000_GltfSaveOptions", CT),
                        ("ctor_001_GltfSaveOptions", "format:FileFormat")],
    "PlySaveOptions": [("ctor_000_PlySaveOptions", NONE), ("ctor_001_PlySaveOptions", CT)],
    "StlSaveOptions": [("ctor_000_StlSaveOptions", NONE), ("ctor_001_StlSaveOptions", CT)],
    "UsdSaveOptions": [("ctor_000_UsdSaveOptions", NONE),
                       ("ctor_001_UsdSaveOptions", "file_format:FileFormat")],
    "RvmSaveOptions": [("ctor_000_RvmSaveOptions", NONE), ("ctor_001_RvmSaveOptions", CT)],
}
for _name in NAMES:
    if _name not in NO_CONSTRUCTOR and _name not in CONSTRUCTORS:
        CONSTRUCTORS[_name] = [("ctor_000_" + _name, NONE)]
CONSTRUCTIBLE = sorted(CONSTRUCTORS)

HEAP_TYPE = 1 << 9
PARSER = "parser"  # a refusal worded by CPython's argument parser

# Classes that a class parameter names, by their Python names.
CLASS_KINDS = {"FileFormat": k.FileFormat, "Entity": k.Entity, "Scene": k.Scene,
               "DracoSaveOptions": f.DracoSaveOptions, "PlySaveOptions": f.PlySaveOptions,
               "PlyLoadOptions": f.PlyLoadOptions}


def type_name(value):
    """The type's own name (`tp_name`): dotted for the extensions' static
    types, bare for builtins and for classes made at run time."""
    cls = type(value)
    if cls.__module__ == "builtins" or cls.__flags__ & HEAP_TYPE:
        return cls.__name__
    return cls.__module__ + "." + cls.__name__


def convert(kind, value):
    """(None, logged text) when a value of the kind converts, else
    (exception type, message)."""
    name = type_name(value)
    if kind == "int32":
        if isinstance(value, bool) or not isinstance(value, (int, float, decimal.Decimal)):
            return TypeError, "can't build 'Int32' from '%s'" % name
        if value != value:
            return OverflowError, "value is not a number"
        if value >= 2 ** 31:
            return OverflowError, "value too big to convert to 'Int32'"
        if value <= -2 ** 31 - 1:
            return OverflowError, "value too small to convert to 'Int32'"
        return None, str(int(value))
    if kind == "str":
        if value is None or isinstance(value, str):
            return None, "null" if value is None else '"%s"' % value
        return TypeError, "can't build String from '%s'" % name
    if kind == "bytes":
        if value is None:
            return None, "null"
        try:
            view = memoryview(value)
        except TypeError:
            return TypeError, "can't build byte[] from '%s'" % name
        if not view.c_contiguous:  # refused by the simple buffer request
            return BufferError, "can't get internal buffer"
        return None, "bytes(%s)" % bytes(view).hex()
    if kind == "stream":
        if value is None:
            return None, "variant(0, null)"
        if isinstance(value, (io.RawIOBase, io.BufferedIOBase)):
            return None, "variant(2)"
        return TypeError, "can't build Stream from '%s'" % name
    cls = CLASS_KINDS[kind]
    if value is None:
        return None, "null"
    if isinstance(value, cls):
        return None, handle_text(value)
    return TypeError, "can't build %s value from '%s'" % (kind, name)


def parameters(text):
    return [p.split(":") for p in text.split()]


def predict(forms, args, kwargs, convert=convert):
    """What the call does by the forms: ("call", entry, logged arguments)
    or ("raise", exception type, exception arguments); a message that is
    the parser's own reads PARSER. `convert(kind, value)` models the value
    kinds (this namespace's by default)."""
    failures = []
    for entry, text in forms:
        params = parameters(text)
        names = [p[0] for p in params]
        failure = None
        logged = []
        if len(args) + len(kwargs) > len(params) or set(kwargs) - set(names):
            failure = (TypeError, PARSER)
        else:
            for position, (keyword, kind) in enumerate(params):
                if position < len(args) and keyword in kwargs:
                    failure = (TypeError, PARSER)
                elif position < len(args) or keyword in kwargs:
                    value = args[position] if position < len(args) else kwargs[keyword]
                    error, text = convert(kind, value)
                    if error is not None:
                        failure = (error, text)
                    logged.append(text)
                else:
                    failure = (TypeError, PARSER)
                if failure:
                    break
        if failure is None:
            return ("call", entry, ", ".join(logged))
        failures.append(failure)
    if len(forms) == 1:
        return ("raise", failures[0][0], (failures[0][1],))
    return ("raise", TypeError, ([text for _, text in failures],))


def assert_refused(test, error, want, same=str.__eq__):
    """The refusal against the model's: one message, or the list of every
    form's messages; `same(text, wanted)` compares a message that is not
    the parser's."""
    got = error.args
    test.assertEqual(len(got), 1)
    if isinstance(want, list):
        test.assertIsInstance(got[0], list)
        test.assertEqual(len(got[0]), len(want))
        pairs = zip(got[0], want)
    else:
        test.assertIsInstance(got[0], str)  # one form: never a list
        pairs = [(got[0], want)]
    for text, wanted in pairs:
        if wanted == PARSER:
            test.assertIsInstance(text, str)
            test.assertNotIn("can't build", text)
        else:
            test.assertTrue(same(text, wanted), (text, wanted))


def good_arguments(name):
    """Arguments that reach the first form of a class's constructor."""
    entry, text = CONSTRUCTORS[name][0]
    values = {"int32": 1, "FileFormat": None}
    return tuple(values[kind] for _, kind in parameters(text))


def make(name):
    """A new object of the constructible class `name`."""
    return getattr(f, name)(*good_arguments(name))


def vector(x):
    return u.Vector3(x, 2.5, -1)


def good_values(kind):
    """(value, what reads back, how the setter's value is logged): the read
    back value None is not compared (the managed side decides what a null
    string or array reads as); a logged text None is not compared."""
    if kind == "bool":
        return [(True, True, "true"), (False, False, "false")]
    if kind in ("int32",) or kind.startswith("enum:"):
        rows = [(7, 7, "7"), (-1, -1, "-1"), (0, 0, "0"), (2 ** 31 - 1, 2 ** 31 - 1, "2147483647"),
                (-2 ** 31, -2 ** 31, "-2147483648"), (2.9, 2, "2"), (-2.9, -2, "-2"),
                (decimal.Decimal("12"), 12, "12"), (k.FileContentType.ASCII,
                                                   int(k.FileContentType.ASCII), None)]
        if kind.startswith("enum:"):
            last = list(getattr(f, kind[5:]))[-1]
            rows.append((last, int(last), str(int(last))))
        return rows
    if kind == "float64":
        return [(2.5, 2.5, "2.5"), (10, 10.0, "10"), (-2 ** 40, -2.0 ** 40, "-1099511627776"),
                (float("inf"), float("inf"), "inf")]
    if kind == "str":
        return [("abc", "abc", '"abc"'), ("\u00e9\u4e2d\U0001F600", "\u00e9\u4e2d\U0001F600",
                                           '"\u00e9\u4e2d\U0001F600"'),
                ("", "", '""'), (None, None, "null")]
    if kind == "bytes":
        return [(b"\x00\xff", bytearray(b"\x00\xff"), "bytes(00ff)"),
                (bytearray(b"ab"), bytearray(b"ab"), "bytes(6162)"),
                (memoryview(b"xyz"), bytearray(b"xyz"), "bytes(78797a)"),
                (b"", bytearray(), "bytes()"), (None, None, "null")]
    if kind == "Vector3":
        return [(vector(1), vector(1), None), (vector(-3), vector(-3), None)]
    if kind == "bool?":
        return [(True, True, "1, 1"), (None, None, "0, 0"), (False, False, "1, 0")]
    if kind == "Vector3?":
        return [(vector(4), vector(4), None), (None, None, "0, variant(0, null)")]
    if kind == "FileSystem":
        return [(u.MemoryFileSystem(), "FileSystem", None), (None, None, "null")]
    if kind == "list":
        return [(["a", "b"], ["a", "b"], None), (("c",), ["c"], None), (None, None, None)]
    return []


def bad_values(kind):
    """(value, exception type, message)."""
    if kind in ("bool", "bool?"):
        return [(1, TypeError, "can't build bool from 'int'"),
                ("x", TypeError, "can't build bool from 'str'")] + (
            [] if kind == "bool?" else [(None, TypeError, "can't build bool from 'NoneType'")])
    if kind == "int32" or kind.startswith("enum:"):
        return [(True, TypeError, "can't build 'Int32' from 'bool'"),
                (None, TypeError, "can't build 'Int32' from 'NoneType'"),
                ("1", TypeError, "can't build 'Int32' from 'str'"),
                (2 ** 31, OverflowError, "value too big to convert to 'Int32'"),
                (-2 ** 31 - 1, OverflowError, "value too small to convert to 'Int32'"),
                (2.0 ** 31, OverflowError, "value too big to convert to 'Int32'"),
                (float("-inf"), OverflowError, "value too small to convert to 'Int32'"),
                (float("nan"), OverflowError, "value is not a number")]
    if kind == "float64":
        return [(True, TypeError, "can't build 'Double' from 'bool'"),
                (None, TypeError, "can't build 'Double' from 'NoneType'"),
                ("1.5", TypeError, "can't build 'Double' from 'str'")]
    if kind == "str":
        return [(5, TypeError, "can't build String from 'int'"),
                (b"x", TypeError, "can't build String from 'bytes'")]
    if kind == "bytes":
        return [("x", TypeError, "can't build byte[] from 'str'"),
                (5, TypeError, "can't build byte[] from 'int'"),
                (memoryview(b"abcd")[::2], BufferError, "can't get internal buffer")]
    if kind in ("Vector3", "Vector3?"):
        return [((0, 0, 1), TypeError, "can't build Vector3 value from 'tuple'")] + (
            [] if kind == "Vector3?" else
            [(None, TypeError, "can't build Vector3 value from 'NoneType'")])
    if kind == "FileSystem":
        return [(5, TypeError, "can't build FileSystem value from 'int'")]
    if kind == "list":
        return [(5, TypeError, "can't build List value from 'int'")]
    return []
