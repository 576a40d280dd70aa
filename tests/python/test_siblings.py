"""The sibling module stand-ins korvex.hollek, korvex.mirrolite and
korvex.fluvo: version objects, knobs, capsules, cast results, managed object
stand-ins and BufferStream.

Import-time knobs are exercised in fresh interpreters, one per table row.
"""

import ctypes
import gc
import io
import os
import struct
import sys
import unittest

import korvex.fluvo
import korvex.hollek
import korvex.mirrolite
import korvex_testbed as tb

SIBLINGS = ("hollek", "mirrolite", "fluvo")
CAPSULES = {
    "hollek": {"_C_APIF": 1},
    "mirrolite": {"_C_APIT_Type": 3, "_C_APIT_Object": 3, "_C_APIT_Enum": 3},
    "fluvo": {},
}
KNOB_VARIABLES = ["KORVEX_TESTBED_HIDE", "KORVEX_TESTBED_NULL_ENTRIES"] + [
    "KORVEX_TESTBED_%s_%s" % (name.upper(), what)
    for name in SIBLINGS for what in ("VERSION", "THRESHOLD")]

HEAD = object.__basicsize__

PyCapsule_Import = ctypes.pythonapi.PyCapsule_Import
PyCapsule_Import.argtypes = (ctypes.c_char_p, ctypes.c_int)
PyCapsule_Import.restype = ctypes.c_void_p
Py_DecRef = ctypes.pythonapi.Py_DecRef
Py_DecRef.argtypes = (ctypes.c_void_p,)
Py_DecRef.restype = None


def fnv1a32(fields):
    """Reference hash of a version object."""
    h = 2166136261
    for byte in struct.pack("<4i", *fields):
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    h = h - (1 << 32) if h >= (1 << 31) else h
    return -2 if h == -1 else h


def capsule_entry(module, capsule, entry, restype, *argtypes):
    """Entry `entry` (from 1) of a capsule record as a callable that holds
    the GIL and raises a pending Python error."""
    record = PyCapsule_Import(("korvex.%s.%s" % (module, capsule)).encode(), 0)
    address = ctypes.c_void_p.from_address(record + (entry - 1) * ctypes.sizeof(ctypes.c_void_p))
    return ctypes.PYFUNCTYPE(restype, *argtypes)(address.value)


# A fresh interpreter imports the three modules and describes what they
# publish: attributes, version objects read through their raw layout,
# capsule records, or the import error.
SNAPSHOT = r'''
import ctypes, importlib, json
HEAD = object.__basicsize__
get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
get_pointer.argtypes = (ctypes.py_object, ctypes.c_char_p)
get_pointer.restype = ctypes.c_void_p

def version(v):
    t = type(v)
    if t.__name__ != "_ModuleVersionType":
        return {"type": t.__name__, "value": v}
    raw = [ctypes.c_int32.from_address(id(v) + HEAD + 4 * i).value for i in range(4)]
    view = ctypes.c_void_p.from_address(id(v) + HEAD + 16).value
    return {"type": "%s.%s" % (t.__module__, t.__name__), "size": t.__basicsize__,
            "raw": raw, "fields": [v.major, v.minor, v.patch, v.sub],
            "view": v.view, "view_at_offset": view == id(v.view), "str": str(v),
            "repr": repr(v), "hash": hash(v)}

out = {}
for name in ("hollek", "mirrolite", "fluvo"):
    full = "korvex." + name
    try:
        m = importlib.import_module(full)
    except Exception as e:
        out[name] = {"error": type(e).__name__, "message": str(e),
                     "name": getattr(e, "name", None)}
        continue
    d = {"attrs": sorted(k for k in vars(m) if not k.startswith("__"))}
    for attr in ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"):
        if hasattr(m, attr):
            d[attr] = version(getattr(m, attr))
    if "VERSION" in d and "raw" in d["VERSION"] and "raw" in d.get(
            "_BACKWARD_COMPATIBILITY_THRESHOLD", {}):
        a, b = m.VERSION, m._BACKWARD_COMPATIBILITY_THRESHOLD
        d["order"] = [a < b, a <= b, a == b, a != b, a > b, a >= b]
    for attr in dir(m):
        if attr.startswith("_C_API"):
            p = get_pointer(getattr(m, attr), (full + "." + attr).encode())
            d[attr] = [bool(ctypes.c_void_p.from_address(p + 8 * i).value) for i in range(3)]
    out[name] = d
print(json.dumps(out))
'''


def snapshot(env):
    knobs = dict.fromkeys(KNOB_VARIABLES)
    knobs.update(env)
    return tb.run_fresh_json(SNAPSHOT, env=knobs)


DEFAULT_ATTRS = {
    "hollek": ["CastResult", "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_C_APIF",
               "_ModuleVersionType"],
    "mirrolite": ["Enum", "Object", "Type", "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD",
                  "_C_APIT_Enum", "_C_APIT_Object", "_C_APIT_Type", "_ModuleVersionType"],
    "fluvo": ["BufferStream", "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD",
              "_ModuleVersionType"],
}


class VersionKnobTest(unittest.TestCase):
    # env, {module: (VERSION, THRESHOLD)} where each is (fields, view), a
    # ("str"/"int", value) pair for plain objects; modules not named keep
    # the defaults.
    DEFAULT = (([22, 11, 0, 0], "22.11.0.0"), ([22, 6, 0, 0], "22.6.0.0"))
    ROWS = [
        ({}, {}),
        ({"KORVEX_TESTBED_HOLLEK_VERSION": "22.12.0.0",
          "KORVEX_TESTBED_MIRROLITE_THRESHOLD": "22.11.0.0",
          "KORVEX_TESTBED_FLUVO_VERSION": "-1.2147483647.0.7",
          "KORVEX_TESTBED_FLUVO_THRESHOLD": "-2147483648.0.0.0"},
         {"hollek": (([22, 12, 0, 0], "22.12.0.0"), DEFAULT[1]),
          "mirrolite": (DEFAULT[0], ([22, 11, 0, 0], "22.11.0.0")),
          "fluvo": (([-1, 2147483647, 0, 7], "-1.2147483647.0.7"),
                    ([-2147483648, 0, 0, 0], "-2147483648.0.0.0"))}),
        ({"KORVEX_TESTBED_HOLLEK_VERSION": "str", "KORVEX_TESTBED_HOLLEK_THRESHOLD": "int",
          "KORVEX_TESTBED_MIRROLITE_VERSION": "int",
          "KORVEX_TESTBED_FLUVO_THRESHOLD": "str"},
         {"hollek": (("str", "22.11.0.0"), ("int", 22)),
          "mirrolite": (("int", 22), DEFAULT[1]),
          "fluvo": (DEFAULT[0], ("str", "22.11.0.0"))}),
        # The view is the text as given; empty values count as unset.
        ({"KORVEX_TESTBED_MIRROLITE_VERSION": "022.011.00.0",
          "KORVEX_TESTBED_HOLLEK_VERSION": "", "KORVEX_TESTBED_FLUVO_THRESHOLD": ""},
         {"mirrolite": (([22, 11, 0, 0], "022.011.00.0"), DEFAULT[1])}),
    ]

    def test_published_versions(self):
        for env, expected in self.ROWS:
            with self.subTest(env=env):
                snap = snapshot(env)
                for name in SIBLINGS:
                    self.assertEqual(snap[name]["attrs"], DEFAULT_ATTRS[name])
                    pair = expected.get(name, self.DEFAULT)
                    for attr, want in zip(("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"), pair):
                        got = snap[name][attr]
                        if want[0] in ("str", "int"):
                            self.assertEqual((got["type"], got["value"]), want)
                            continue
                        fields, view = want
                        self.assertEqual(got["type"], "korvex.%s._ModuleVersionType" % name)
                        self.assertEqual(got["size"], HEAD + 4 * 4 + ctypes.sizeof(ctypes.c_void_p))
                        self.assertEqual(got["raw"], fields)
                        self.assertEqual(got["fields"], fields)
                        self.assertTrue(got["view_at_offset"])
                        self.assertEqual((got["view"], got["str"]), (view, view))
                        self.assertEqual(got["repr"], "<korvex.%s._ModuleVersionType: %s>"
                                         % (name, view))
                        self.assertEqual(got["hash"], fnv1a32(fields))

    # VERSION, THRESHOLD -> [<, <=, ==, !=, >, >=]
    ORDER_ROWS = [
        ("22.11.0.0", "22.6.0.0", [False, False, False, True, True, True]),
        ("22.11.0.0", "22.11.0.0", [False, True, True, False, False, True]),
        ("22.11.0.0", "22.11.0.1", [True, True, False, True, False, False]),
        ("22.11.1.0", "22.11.0.9", [False, False, False, True, True, True]),
        ("-1.0.0.0", "0.0.0.0", [True, True, False, True, False, False]),
        ("23.0.0.0", "22.99.99.99", [False, False, False, True, True, True]),
    ]

    def test_order(self):
        # Three rows per interpreter: one per module.
        for start in range(0, len(self.ORDER_ROWS), len(SIBLINGS)):
            rows = self.ORDER_ROWS[start:start + len(SIBLINGS)]
            env = {}
            for name, (version, threshold, _) in zip(SIBLINGS, rows):
                env["KORVEX_TESTBED_%s_VERSION" % name.upper()] = version
                env["KORVEX_TESTBED_%s_THRESHOLD" % name.upper()] = threshold
            snap = snapshot(env)
            for name, (version, threshold, order) in zip(SIBLINGS, rows):
                with self.subTest(version=version, threshold=threshold):
                    self.assertEqual(snap[name]["order"], order)

    BAD_VALUES = ["22.11.0", "22.11.0.0.0", "a.b.c.d", "22.2147483648.0.0", "22..0.0",
                  "22.11.0.0 ", "STR", "+22.11.0.0"]

    def test_malformed_values_fail_the_import(self):
        for value in self.BAD_VALUES:
            variable = "KORVEX_TESTBED_MIRROLITE_THRESHOLD"
            with self.subTest(value=value):
                snap = snapshot({variable: value})
                self.assertEqual(snap["mirrolite"]["error"], "ValueError")
                self.assertIn(variable, snap["mirrolite"]["message"])
                self.assertIn("'%s'" % value, snap["mirrolite"]["message"])
                self.assertEqual(snap["hollek"]["attrs"], DEFAULT_ATTRS["hollek"])


class HideKnobTest(unittest.TestCase):
    # KORVEX_TESTBED_HIDE -> {module: attributes left out, or an error row}
    NOT_FOUND = {"hollek": ("ModuleNotFoundError", "No module named 'korvex.hollek'",
                            "korvex.hollek")}
    ROWS = [
        ("hollek", NOT_FOUND),
        ("kubrix, hollek,tessaline", NOT_FOUND),
        ("mirrolite,fluvo", {
            "mirrolite": ("ModuleNotFoundError", "No module named 'korvex.mirrolite'",
                          "korvex.mirrolite"),
            "fluvo": ("ModuleNotFoundError", "No module named 'korvex.fluvo'", "korvex.fluvo")}),
        (" mirrolite._C_APIT_Enum , hollek.VERSION,,fluvo._BACKWARD_COMPATIBILITY_THRESHOLD",
         {"mirrolite": ["_C_APIT_Enum"], "hollek": ["VERSION"],
          "fluvo": ["_BACKWARD_COMPATIBILITY_THRESHOLD"]}),
        ("mirrolite._C_APIT_Type,mirrolite._C_APIT_Object,hollek._C_APIF,fluvo.BufferStream",
         {"mirrolite": ["_C_APIT_Type", "_C_APIT_Object"], "hollek": ["_C_APIF"],
          "fluvo": ["BufferStream"]}),
        ("tessaline.VERSION,hollekx,hollekx.VERSION", {}),
        ("hollek.nothing", {"hollek": ("ValueError", "KORVEX_TESTBED_HIDE: 'hollek.nothing': "
                                       "the module has no attribute 'nothing'", None)}),
        ("fluvo._C_APIF", {"fluvo": ("ValueError", "KORVEX_TESTBED_HIDE: 'fluvo._C_APIF': "
                                     "the module has no attribute '_C_APIF'", None)}),
    ]

    def test_hide(self):
        for hide, expected in self.ROWS:
            with self.subTest(hide=hide):
                snap = snapshot({"KORVEX_TESTBED_HIDE": hide})
                for name in SIBLINGS:
                    want = expected.get(name, [])
                    if isinstance(want, tuple):
                        got = snap[name]
                        self.assertEqual((got["error"], got["message"], got["name"]), want)
                    else:
                        attrs = [a for a in DEFAULT_ATTRS[name] if a not in want]
                        self.assertEqual(snap[name]["attrs"], attrs)

    def test_hidden_capsule_cannot_be_imported(self):
        result = tb.run_fresh(
            "import ctypes, korvex.mirrolite\n"
            "f = ctypes.pythonapi.PyCapsule_Import\n"
            "f.argtypes = (ctypes.c_char_p, ctypes.c_int)\n"
            "f.restype = ctypes.c_void_p\n"
            "assert f(b'korvex.mirrolite._C_APIT_Type', 0)\n"
            "f(b'korvex.mirrolite._C_APIT_Enum', 0)\n",
            env={"KORVEX_TESTBED_HIDE": "mirrolite._C_APIT_Enum"})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("AttributeError", result.stderr)
        self.assertIn("_C_APIT_Enum", result.stderr)


class NullEntryKnobTest(unittest.TestCase):
    ROWS = [
        ("mirrolite._C_APIT_Type.2", {"mirrolite": {"_C_APIT_Type": [True, False, True]}}),
        ("hollek._C_APIF.1, mirrolite._C_APIT_Enum.2,mirrolite._C_APIT_Object.3,"
         "mirrolite._C_APIT_Object.1",
         {"hollek": {"_C_APIF": [False]},
          "mirrolite": {"_C_APIT_Enum": [True, False, True],
                        "_C_APIT_Object": [False, True, False]}}),
        ("hollek._C_APIF.2", {"hollek": "entry out of range"}),
        ("mirrolite._C_APIT_Type.0", {"mirrolite": "entry out of range"}),
        ("mirrolite._C_APIT_Type.x", {"mirrolite": "entry out of range"}),
        ("mirrolite._C_APIT_Type", {"mirrolite": "expected '<module>.<capsule>.<entry>'"}),
        ("mirrolite._C_APIT_Nope.1", {"mirrolite": "no such capsule"}),
        ("fluvo.VERSION.1", {"fluvo": "no such capsule"}),
        ("mirrolite", {"mirrolite": "expected '<module>.<capsule>.<entry>'"}),
    ]

    def test_null_entries(self):
        for knob, expected in self.ROWS:
            with self.subTest(knob=knob):
                snap = snapshot({"KORVEX_TESTBED_NULL_ENTRIES": knob})
                for name in SIBLINGS:
                    want = expected.get(name, {})
                    if isinstance(want, str):
                        self.assertEqual(snap[name]["error"], "ValueError")
                        self.assertTrue(snap[name]["message"].startswith(
                            "KORVEX_TESTBED_NULL_ENTRIES: "))
                        self.assertTrue(snap[name]["message"].endswith(want), snap[name])
                        continue
                    for capsule, count in CAPSULES[name].items():
                        present = want.get(capsule, [True] * 3)
                        self.assertEqual(snap[name][capsule][:count], present[:count])


class VersionObjectTest(unittest.TestCase):
    MODULES = (korvex.hollek, korvex.mirrolite, korvex.fluvo)

    def test_each_module_has_its_own_type(self):
        types = [type(m.VERSION) for m in self.MODULES]
        self.assertEqual(len(set(types)), 3)
        for m, t in zip(self.MODULES, types):
            self.assertIs(t, m._ModuleVersionType)
            self.assertIs(type(m._BACKWARD_COMPATIBILITY_THRESHOLD), t)
            self.assertEqual((t.__module__, t.__name__), (m.__name__, "_ModuleVersionType"))

    def test_behaviour(self):
        for m in self.MODULES:
            v, t = m.VERSION, m._BACKWARD_COMPATIBILITY_THRESHOLD
            with self.subTest(module=m.__name__):
                self.assertEqual([d.__name__ for d in vars(type(v)).values()
                                  if type(d).__name__ == "getset_descriptor"],
                                 ["major", "minor", "patch", "sub", "view"])
                self.assertTrue(v > t and t < v and v != t and not v == t)
                self.assertIs(v.__eq__("22.11.0.0"), NotImplemented)
                self.assertIs(v.__lt__(korvex.hollek.VERSION if m is not korvex.hollek
                                       else korvex.fluvo.VERSION), NotImplemented)
                self.assertFalse(v == "22.11.0.0")
                with self.assertRaises(TypeError):
                    v < "22.11.0.0"
                self.assertEqual(hash(v), fnv1a32([22, 11, 0, 0]))
                for attr in ("major", "minor", "patch", "sub", "view"):
                    with self.assertRaises(AttributeError):
                        setattr(v, attr, 1)
                with self.assertRaises(TypeError):
                    type(v)()
                with self.assertRaises(TypeError):
                    type("Derived", (type(v),), {})
                view = v.view
                count = sys.getrefcount(view)
                str(v), v.view, repr(v)
                self.assertEqual(sys.getrefcount(view), count)


class CapsuleTest(unittest.TestCase):
    def test_capsules_import_by_full_name(self):
        for name, capsules in CAPSULES.items():
            module = sys.modules["korvex." + name]
            for capsule, count in capsules.items():
                full = "korvex.%s.%s" % (name, capsule)
                with self.subTest(capsule=full):
                    record = PyCapsule_Import(full.encode(), 0)
                    self.assertTrue(record)
                    self.assertEqual(record, PyCapsule_Import(full.encode(), 0))
                    entries = (ctypes.c_void_p * count).from_address(record)
                    self.assertTrue(all(entries))
                    is_valid = ctypes.pythonapi.PyCapsule_IsValid
                    is_valid.argtypes = (ctypes.py_object, ctypes.c_char_p)
                    self.assertEqual(is_valid(getattr(module, capsule), full.encode()), 1)
                    self.assertEqual(is_valid(getattr(module, capsule), b"other"), 0)

    def test_wrong_capsule_names(self):
        for full in ("korvex.hollek._C_APIT_Type", "korvex.fluvo._C_APIF"):
            with self.subTest(capsule=full):
                with self.assertRaises(AttributeError):
                    PyCapsule_Import(full.encode(), 0)


class CastResultTest(unittest.TestCase):
    new = staticmethod(capsule_entry("hollek", "_C_APIF", 1, ctypes.py_object,
                                     ctypes.c_int, ctypes.c_void_p))
    SENTINEL, TEXT, FLOAT = object(), "text", 3.5
    ROWS = [  # status, value passed (None: NULL), value seen, truth
        (1, SENTINEL, SENTINEL, True),
        (0, None, None, False),
        (-1, TEXT, TEXT, True),
        (0, SENTINEL, SENTINEL, False),
        (2147483647, FLOAT, FLOAT, True),
    ]

    def test_entry_1(self):
        for status, value, seen, truth in self.ROWS:
            with self.subTest(status=status, value=value):
                before = sys.getrefcount(value) if value is not None else None
                result = self.new(status, id(value) if value is not None else None)
                self.assertIs(type(result), korvex.hollek.CastResult)
                self.assertEqual(result.status, status)
                self.assertIs(result.value, seen)
                self.assertIs(bool(result), truth)
                self.assertEqual(repr(result), "<korvex.hollek.CastResult status=%d value=%r>"
                                 % (status, seen))
                if value is not None:
                    self.assertEqual(sys.getrefcount(value), before + 1)
                    del result
                    self.assertEqual(sys.getrefcount(value), before)

    def test_read_only_and_not_constructible(self):
        result = self.new(1, None)
        for attr in ("status", "value"):
            with self.assertRaises(AttributeError):
                setattr(result, attr, 0)
        with self.assertRaises(TypeError):
            korvex.hollek.CastResult()
        with self.assertRaises(TypeError):
            type("Derived", (korvex.hollek.CastResult,), {})


class InterimArg(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("held", ctypes.c_void_p)]


class MirroliteTest(unittest.TestCase):
    """Objects made from made-up handles: no runtime is asked to free them
    unless one is loaded, and a loaded runtime only counts a foreign free."""

    HANDLE = 0x5A5A0
    KINDS = ("Type", "Object", "Enum")
    make = {kind: capsule_entry("mirrolite", "_C_APIT_" + kind, 2, ctypes.py_object,
                                ctypes.c_void_p) for kind in KINDS}
    handle_of = {kind: capsule_entry("mirrolite", "_C_APIT_" + kind, 3, ctypes.c_int,
                                     ctypes.py_object, ctypes.POINTER(ctypes.c_void_p))
                 for kind in KINDS}
    convert_type = staticmethod(capsule_entry("mirrolite", "_C_APIT_Type", 1, ctypes.c_int,
                                              ctypes.py_object, ctypes.POINTER(InterimArg)))

    def test_from_handle(self):
        for kind, make in self.make.items():
            with self.subTest(kind=kind):
                obj = make(self.HANDLE)
                self.assertIs(type(obj), getattr(korvex.mirrolite, kind))
                self.assertEqual(obj.handle, self.HANDLE)
                self.assertEqual(sys.getrefcount(obj), 2)
                self.assertRegex(repr(obj), r"^<korvex\.mirrolite\.%s .*handle=0x5a5a0>$" % kind)
                self.assertIsNone(make(None))
                with self.assertRaises(TypeError):
                    type(obj)()

    # accepting entry 3 of capsule -> kinds of objects it answers 1 for
    HANDLE_OF = {"Type": {"Type"}, "Object": {"Type", "Object", "Enum"}, "Enum": {"Enum"}}

    def test_handle_of(self):
        objects = {kind: make(self.HANDLE + i) for i, (kind, make) in
                   enumerate(sorted(self.make.items()))}
        others = [None, 1, "Type", korvex.mirrolite.Type, korvex.hollek.VERSION]
        for capsule, accepted in self.HANDLE_OF.items():
            for kind, obj in list(objects.items()) + [(repr(o), o) for o in others]:
                with self.subTest(capsule=capsule, obj=kind):
                    out = ctypes.c_void_p(0x77)
                    rc = self.handle_of[capsule](obj, ctypes.byref(out))
                    if kind in accepted:
                        self.assertEqual((rc, out.value), (1, obj.handle))
                    else:
                        self.assertEqual((rc, out.value), (0, 0x77))

    def test_type_converter(self):
        obj = self.make["Type"](self.HANDLE)
        record = InterimArg()
        before = sys.getrefcount(obj)
        self.assertEqual(self.convert_type(obj, ctypes.byref(record)), 1)
        self.assertEqual((record.value, record.held), (self.HANDLE, id(obj)))
        self.assertEqual(sys.getrefcount(obj), before + 1)
        Py_DecRef(record.held)
        self.assertEqual(sys.getrefcount(obj), before)
        for other in (self.make["Object"](self.HANDLE), None, 3):
            with self.subTest(other=other):
                record = InterimArg(None, None)
                with self.assertRaisesRegex(TypeError, "expected a .Net Type argument, got a "):
                    self.convert_type(other, ctypes.byref(record))
                self.assertEqual((record.value, record.held), (None, None))


RUNTIME_SNIPPET = r'''
import ctypes, gc, json, korvex_testbed as tb
lib = tb.control(require_loaded=False)
entry = ctypes.pythonapi.PyCapsule_Import
entry.argtypes = (ctypes.c_char_p, ctypes.c_int)
entry.restype = ctypes.c_void_p
import korvex.mirrolite
out = {"same_library": tb.control()._handle == lib._handle}
for kind in ("Type", "Object", "Enum"):
    record = entry(("korvex.mirrolite._C_APIT_" + kind).encode(), 0)
    make = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
        ctypes.c_void_p.from_address(record + 8).value)
    handle = lib.tb_object_new("Korvex.Sample", 1)
    live = lib.tb_live_handles()
    obj = make(handle)
    text = repr(obj)
    del obj
    gc.collect()
    out[kind] = {"repr": text, "live_delta": lib.tb_live_handles() - live,
                 "double_frees": lib.tb_double_frees(), "handle": "%#x" % handle}
print(json.dumps(out))
'''


class MirroliteRuntimeTest(unittest.TestCase):
    def test_handles_are_released_through_the_runtime(self):
        try:
            path = os.path.join(tb.runtime_dir(), tb.RUNTIME_LIBRARY)
        except LookupError as exc:
            self.skipTest("no stand-in runtime: %s" % exc)
        out = tb.run_fresh_json(RUNTIME_SNIPPET, env=dict.fromkeys(KNOB_VARIABLES))
        self.assertIs(out.pop("same_library"), True)
        for kind, got in out.items():
            with self.subTest(kind=kind, runtime=path):
                self.assertEqual(got["live_delta"], -1)
                self.assertEqual(got["double_frees"], 0)
                self.assertEqual(got["repr"], "<korvex.mirrolite.%s 'Korvex.Sample' handle=%s>"
                                 % (kind, got["handle"]))


class TestbedHelpersTest(unittest.TestCase):
    def test_run_fresh_environment(self):
        code = "import os, json; print(json.dumps([os.environ.get(k) for k in ('TB_A', 'TB_B')]))"
        os.environ["TB_B"] = "inherited"
        try:
            self.assertEqual(tb.run_fresh_json(code), [None, "inherited"])
            self.assertEqual(tb.run_fresh_json(code, env={"TB_A": 1, "TB_B": None}), ["1", None])
        finally:
            del os.environ["TB_B"]
        with self.assertRaisesRegex(AssertionError, "ZeroDivisionError"):
            tb.run_fresh_json("1/0")
        with self.assertRaisesRegex(AssertionError, "not JSON"):
            tb.run_fresh_json("print('{')")
        result = tb.run_fresh("import sys; sys.stderr.write('e'); print('o'); sys.exit(3)")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (3, "o\n", "e"))

    # folders (those marked * hold libcoreclr.so) -> chosen folder
    RUNTIME_DIR_ROWS = [
        (["netcore6.0*", "netcore3.1*", "netcore10.0", "netcore5.0*"], "netcore6.0"),
        (["netcore10.0*", "netcore9.12*", "netcore6", "net11.0*", "netcore12.x*"], "netcore10.0"),
        (["netcore6.0", "other*"], None),
    ]

    def test_runtime_dir(self):
        import tempfile
        for folders, chosen in self.RUNTIME_DIR_ROWS:
            with self.subTest(folders=folders), tempfile.TemporaryDirectory() as root:
                for folder in folders:
                    os.mkdir(os.path.join(root, folder.rstrip("*")))
                    if folder.endswith("*"):
                        open(os.path.join(root, folder.rstrip("*"), tb.RUNTIME_LIBRARY), "w").close()
                if chosen is None:
                    with self.assertRaises(LookupError):
                        tb.runtime_dir(root)
                else:
                    self.assertEqual(tb.runtime_dir(root), os.path.join(root, chosen))
                    saved = os.environ.get(tb.RUNTIME_DIR_VARIABLE)
                    os.environ[tb.RUNTIME_DIR_VARIABLE] = root
                    try:
                        self.assertEqual(tb.runtime_dir(), os.path.join(root, chosen))
                    finally:
                        if saved is None:
                            del os.environ[tb.RUNTIME_DIR_VARIABLE]
                        else:
                            os.environ[tb.RUNTIME_DIR_VARIABLE] = saved

    def test_control_prototypes(self):
        source = """
            /* TB_API int commented_out(void); */
            TB_API const char* name_of(void* handle, int index);
            TB_API void spread(const char* a,
                               const char *b); // trailing
            TB_API uint64_t key(unsigned int, int64_t* out);
            TB_API int none(void);
        """
        self.assertEqual(tb._parse_prototypes(source), {
            "name_of": ("char*", ["void*", "int"]),
            "spread": ("void", ["char*", "char*"]),
            "key": ("uint64_t", ["unsigned int", "int64_t*"]),
            "none": ("int", []),
        })
        with open(tb.control_header()) as header:
            prototypes = tb._parse_prototypes(header.read())
        self.assertEqual(prototypes["tb_live_handles"], ("int64_t", []))
        self.assertEqual(prototypes["tb_throw_next"], ("void", ["char*"] * 4))

    def test_control_needs_a_started_host(self):
        try:
            tb.runtime_dir()
        except LookupError as exc:
            self.skipTest("no stand-in runtime: %s" % exc)
        out = tb.run_fresh_json(
            "import json, korvex_testbed as tb\n"
            "try:\n"
            "    tb.control()\n"
            "    print(json.dumps('loaded'))\n"
            "except RuntimeError as e:\n"
            "    print(json.dumps(str(e)))\n")
        self.assertIn("is not loaded in this process", out)


class BufferStreamTest(unittest.TestCase):
    # Each row: initial bytes (or a marker for no argument), then operations
    # run on a BufferStream and an io.BytesIO side by side. ("readinto", n)
    # reads into a bytearray of n bytes; ("closed",) reads the attribute. A
    # name marked "~" compares only the type of an exception, where CPython
    # words it differently from version to version.
    NO_ARG = object()
    ROWS = [
        (NO_ARG, [("write", b"hello"), ("tell",), ("seek", 0), ("read",), ("read",),
                  ("seek", 1), ("read", 2), ("read", None), ("read", -5), ("getvalue",)]),
        (b"abcdef", [("tell",), ("read", 0), ("read", 3), ("write", b"XY"), ("getvalue",),
                     ("tell",), ("read", 100), ("read", 1)]),
        (b"abc", [("seek", 10), ("write", b""), ("getvalue",), ("write", b"Z"),
                  ("getvalue",), ("tell",), ("read",), ("seek", 0), ("read",)]),
        (b"0123456789", [("seek", -3, 2), ("read",), ("seek", -2, 1), ("read", 1),
                         ("seek", -100, 1), ("tell",), ("seek", 4, 2), ("tell",),
                         ("read",), ("seek", -1), ("seek", 0, 3), ("seek", 1.5),
                         ("seek", "x"), ("tell",)]),
        (b"one\ntwo\n\nthree", [("readline",), ("readline", 2), ("readline", -1),
                                ("readline", None), ("readline",), ("readline",),
                                ("readline",), ("seek", 100), ("readline",)]),
        (b"payload", [("readinto", 3), ("readinto", 10), ("readinto", 4), ("readinto", 0)]),
        (NO_ARG, [("write", bytearray(b"ab")), ("write", memoryview(b"cd")),
                  ("write", "str"), ("write", 5), ("~read", 1.5), ("~read", "1"),
                  ("~readinto", b"immutable"), ("getvalue",)]),
        (None, [("getvalue",), ("readable",), ("writable",), ("seekable",), ("flush",),
                ("closed",)]),
        (bytearray(b"xyz"), [("close",), ("closed",), ("close",), ("read",), ("read", 1),
                             ("readline",), ("readinto", 2), ("write", b"a"),
                             ("write", "str"), ("seek", 0), ("seek", 0, 7), ("tell",),
                             ("flush",), ("getvalue",), ("readable",), ("writable",),
                             ("seekable",), ("closed",)]),
    ]

    @staticmethod
    def run_ops(stream, ops):
        results = []
        for op in ops:
            name, args = op[0].lstrip("~"), op[1:]
            try:
                if name == "closed":
                    results.append(stream.closed)
                elif name == "readinto" and isinstance(args[0], int):
                    buf = bytearray(args[0])
                    n = stream.readinto(buf)
                    results.append((n, bytes(buf)))
                else:
                    results.append(getattr(stream, name)(*args))
            except Exception as exc:
                results.append((type(exc),) if op[0].startswith("~") else (type(exc), str(exc)))
        return results

    def test_side_by_side_with_bytesio(self):
        for initial, ops in self.ROWS:
            with self.subTest(initial=initial, ops=ops):
                if initial is self.NO_ARG:
                    ours, theirs = korvex.fluvo.BufferStream(), io.BytesIO()
                else:
                    ours = korvex.fluvo.BufferStream(initial)
                    theirs = io.BytesIO(initial)
                got, want = self.run_ops(ours, ops), self.run_ops(theirs, ops)
                for op, g, w in zip(ops, got, want):
                    self.assertEqual(g, w, op)

    def test_keyword_and_reinitialisation(self):
        stream = korvex.fluvo.BufferStream(initial_bytes=b"data")
        self.assertEqual(stream.read(), b"data")
        stream.close()
        stream.__init__(b"again")
        self.assertEqual((stream.closed, stream.read(2), stream.getvalue()),
                         (False, b"ag", b"again"))
        with self.assertRaises(TypeError):
            korvex.fluvo.BufferStream(b"a", b"b")
        with self.assertRaises(TypeError):
            korvex.fluvo.BufferStream(data=b"a")
        with korvex.fluvo.BufferStream(b"x") as entered:
            self.assertFalse(entered.closed)
        self.assertTrue(entered.closed)

    def test_not_an_io_class_and_releases_buffers(self):
        stream = korvex.fluvo.BufferStream()
        self.assertFalse(isinstance(stream, io.IOBase))
        self.assertEqual(type(stream).__mro__, (korvex.fluvo.BufferStream, object))
        with self.assertRaises(TypeError):
            type("Derived", (korvex.fluvo.BufferStream,), {})
        data = bytearray(b"0123")
        before = sys.getrefcount(data)
        stream.write(data)
        stream.seek(0)
        stream.readinto(data)
        data.extend(b"resizable: no export left")
        self.assertEqual(sys.getrefcount(data), before)

    def test_large_write_and_read(self):
        block = bytes(range(256)) * 4096
        stream = korvex.fluvo.BufferStream()
        for _ in range(4):
            self.assertEqual(stream.write(block), len(block))
        stream.seek(len(block) - 1)
        self.assertEqual(stream.read(2), block[-1:] + block[:1])
        self.assertEqual(stream.getvalue(), block * 4)
        gc.collect()


if __name__ == "__main__":
    unittest.main()
