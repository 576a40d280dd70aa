"""Start-up of korvex.tessaline: version objects, the module tree, the
dependency checks and the host start, each failure in a fresh interpreter."""

import struct
import sys
import tempfile
import unittest

import korvex_testbed as tb

# Prints the ImportError chain of `import korvex.tessaline` (twice: a retried
# import must fail the same way) and whether a module was left behind.
IMPORT_TWICE = r"""
import json, sys
from korvex_testbed import error_chain as chain
runs = []
for attempt in range(2):
    try:
        import korvex.tessaline
        runs.append({"ok": True})
    except ImportError as error:
        runs.append({"chain": chain(error),
                     "context_is_cause": error.__context__ is error.__cause__,
                     "left": [n for n in sys.modules if n.startswith("korvex.tessaline")]})
print(json.dumps(runs))
"""

START = "One or more errors occurred while loading the module 'korvex.tessaline' (%i)"
DEP = "Unable to import module dependencies. Cannot import the %s module. "
NO_VERSION = DEP + "The %s module found does not have 'VERSION' attribute to check version compatibility."
NO_THRESHOLD = (DEP + "The %s module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' "
                "attribute to check version compatibility.")
LOWER = (DEP + "The %s module found has a version ('%s') that is lower than the referenced "
         "version of that module ('22.11.0.0').")
INCOMPATIBLE = (DEP + "The installed version of the module ('%s') is not compatible with the "
                "referenced vesion of the module ('22.11.0.0'). The installed version of the "
                "module is not compatible with the module versions < '%s'. Update dendend "
                "module 'korvex.tessaline' to a latest version.")
MISSING = DEP + "The module not found or errors occurred while initializing it."
HOLLEK, MIRROLITE = "korvex.hollek", "korvex.mirrolite"


def fnv1a32(values):
    h = 2166136261
    for byte in struct.pack("<4i", *values):
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    h = h - (1 << 32) if h >= (1 << 31) else h
    return -2 if h == -1 else h


def import_twice(env):
    return tb.run_fresh_json(IMPORT_TWICE, env=env)


class VersionObjects(unittest.TestCase):
    def setUp(self):
        import korvex.tessaline as t
        self.t = t
        self.version = t.VERSION
        self.threshold = t._BACKWARD_COMPATIBILITY_THRESHOLD

    def test_values(self):
        for obj, fields, view in ((self.version, (22, 11, 0, 0), "22.11.0.0"),
                                  (self.threshold, (22, 6, 0, 0), "22.6.0.0")):
            with self.subTest(view=view):
                self.assertIs(type(obj), self.t._ModuleVersionType)
                self.assertEqual((obj.major, obj.minor, obj.patch, obj.sub), fields)
                self.assertEqual((str(obj), obj.view), (view, view))
                self.assertEqual(repr(obj), "<korvex.tessaline._ModuleVersionType: %s>" % view)
                self.assertEqual(hash(obj), fnv1a32(fields))
                with self.assertRaises(AttributeError):
                    obj.major = 1

    def test_compare(self):
        v, th = self.version, self.threshold
        rows = [(v > th, True), (v >= th, True), (v < th, False), (v <= th, False),
                (v == th, False), (v != th, True), (v == v, True), (th <= th, True)]
        for i, (got, want) in enumerate(rows):
            with self.subTest(row=i):
                self.assertIs(got, want)
        self.assertIs(v.__eq__("22.11.0.0"), NotImplemented)
        self.assertIs(v.__lt__("22.11.0.0"), NotImplemented)
        self.assertFalse(v == "22.11.0.0")
        with self.assertRaises(TypeError):
            v < "22.11.0.0"

    def test_type_is_closed(self):
        with self.assertRaises(TypeError):
            self.t._ModuleVersionType()
        with self.assertRaises(TypeError):
            type("Sub", (self.t._ModuleVersionType,), {})

    def test_hash_stable_across_processes(self):
        code = "import korvex.tessaline as t; print([hash(t.VERSION), hash(t._BACKWARD_COMPATIBILITY_THRESHOLD)])"
        self.assertEqual(tb.run_fresh_json(code), [hash(self.version), hash(self.threshold)])

    def test_refcounts(self):
        before = sys.getrefcount(self.version.view)
        for _ in range(100):
            str(self.version), self.version.view, repr(self.version)
        self.assertEqual(sys.getrefcount(self.version.view), before)


class ModuleTree(unittest.TestCase):
    def test_namespaces(self):
        import korvex.tessaline as t
        for name in ("text", "drawing2d", "design", "printing", "imaging"):
            with self.subTest(name=name):
                sub = getattr(t, name)
                self.assertEqual(sub.__name__, "korvex.tessaline." + name)
                self.assertNotIn(sub.__name__, sys.modules)
        self.assertEqual(t._marlux.__name__, "korvex.tessaline._marlux")
        self.assertEqual(t._marlux._generic.__name__, "korvex.tessaline._marlux._generic")
        for name in ("_FieldDescrType", "_MixMethodDescrType", "_ModuleVersionType"):
            with self.subTest(name=name):
                self.assertEqual(getattr(t, name).__name__, name)


class Dependencies(unittest.TestCase):
    # (knobs, start-up code, the cause's text); None: the import succeeds.
    ROWS = [
        ({"KORVEX_TESTBED_HOLLEK_VERSION": "22.11.0.0", "KORVEX_TESTBED_HOLLEK_THRESHOLD": "22.11.0.0",
          "KORVEX_TESTBED_MIRROLITE_VERSION": "22.11.0.0",
          "KORVEX_TESTBED_MIRROLITE_THRESHOLD": "22.11.0.0"}, None, None),
        ({"KORVEX_TESTBED_MIRROLITE_VERSION": "22.12.0.0",
          "KORVEX_TESTBED_MIRROLITE_THRESHOLD": "22.6.0.0"}, None, None),
        ({"KORVEX_TESTBED_MIRROLITE_VERSION": "22.10.0.0"}, -1009,
         LOWER % (MIRROLITE, MIRROLITE, "22.10.0.0")),
        ({"KORVEX_TESTBED_HOLLEK_VERSION": "21.99.9.9"}, -1008,
         LOWER % (HOLLEK, HOLLEK, "21.99.9.9")),
        ({"KORVEX_TESTBED_MIRROLITE_THRESHOLD": "22.12.0.0"}, -1009,
         INCOMPATIBLE % (MIRROLITE, "22.11.0.0", "22.12.0.0")),
        ({"KORVEX_TESTBED_HOLLEK_THRESHOLD": "22.11.0.1"}, -1008,
         INCOMPATIBLE % (HOLLEK, "22.11.0.0", "22.11.0.1")),
        ({"KORVEX_TESTBED_HIDE": "mirrolite.VERSION"}, -1009, NO_VERSION % (MIRROLITE, MIRROLITE)),
        ({"KORVEX_TESTBED_HIDE": "hollek.VERSION"}, -1008, NO_VERSION % (HOLLEK, HOLLEK)),
        ({"KORVEX_TESTBED_HIDE": "mirrolite._BACKWARD_COMPATIBILITY_THRESHOLD"}, -1009,
         NO_THRESHOLD % (MIRROLITE, MIRROLITE)),
        ({"KORVEX_TESTBED_HIDE": "hollek._BACKWARD_COMPATIBILITY_THRESHOLD"}, -1008,
         NO_THRESHOLD % (HOLLEK, HOLLEK)),
        # Not a version object: refused as missing, never read.
        ({"KORVEX_TESTBED_MIRROLITE_VERSION": "str"}, -1009, NO_VERSION % (MIRROLITE, MIRROLITE)),
        ({"KORVEX_TESTBED_HOLLEK_VERSION": "int"}, -1008, NO_VERSION % (HOLLEK, HOLLEK)),
        ({"KORVEX_TESTBED_HOLLEK_THRESHOLD": "str"}, -1008, NO_THRESHOLD % (HOLLEK, HOLLEK)),
        ({"KORVEX_TESTBED_MIRROLITE_THRESHOLD": "int"}, -1009,
         NO_THRESHOLD % (MIRROLITE, MIRROLITE)),
        ({"KORVEX_TESTBED_HIDE": "mirrolite"}, -1009, MISSING % MIRROLITE),
        ({"KORVEX_TESTBED_HIDE": "hollek"}, -1008, MISSING % HOLLEK),
        ({"KORVEX_TESTBED_HIDE": "mirrolite._C_APIT_Type"}, -1009,
         "can't import capsule 'korvex.mirrolite._C_APIT_Type'"),
        ({"KORVEX_TESTBED_HIDE": "mirrolite._C_APIT_Enum"}, -1009,
         "can't import capsule 'korvex.mirrolite._C_APIT_Enum'"),
        ({"KORVEX_TESTBED_HIDE": "hollek._C_APIF"}, -1008,
         "can't import capsule 'korvex.hollek._C_APIF'"),
        # A null capsule entry is refused before any slot is taken.
        ({"KORVEX_TESTBED_NULL_ENTRIES": "mirrolite._C_APIT_Object.3"}, -1009,
         "can't import capsule 'korvex.mirrolite._C_APIT_Object'"),
        ({"KORVEX_TESTBED_NULL_ENTRIES": "hollek._C_APIF.1"}, -1008,
         "can't import capsule 'korvex.hollek._C_APIF'"),
    ]

    def test_table(self):
        for env, code, cause in self.ROWS:
            with self.subTest(env=env):
                runs = import_twice(env)
                if code is None:
                    self.assertEqual(runs, [{"ok": True}] * 2)
                    continue
                self.assertEqual(runs[0], runs[1])
                run = runs[0]
                self.assertEqual(run["chain"][0], ["ImportError", START % code])
                self.assertEqual(run["chain"][1], ["ImportError", cause])
                self.assertTrue(run["context_is_cause"])
                self.assertEqual(run["left"], [])

    def test_null_entry_cause(self):
        run = import_twice({"KORVEX_TESTBED_NULL_ENTRIES": "mirrolite._C_APIT_Type.2"})[0]
        self.assertEqual(run["chain"][2],
                         ["ImportError", "capsule 'korvex.mirrolite._C_APIT_Type' has no entry 2"])

    def test_missing_sibling_cause(self):
        run = import_twice({"KORVEX_TESTBED_HIDE": "mirrolite"})[0]
        self.assertEqual(run["chain"][2][0], "ModuleNotFoundError")


class HostStart(unittest.TestCase):
    def rows(self, empty_dir):
        return [
            ({tb.RUNTIME_DIR_VARIABLE: empty_dir}, None),
            ({"KORVEX_TESTBED_REFUSE_DOMAIN": "0x80004005"},
             "coreclr_initialize failed - status:0x80004005"),
            ({"KORVEX_TESTBED_REMOVE": "Korvex.Marlux.Interop.ExchangeHost::FreeInstance"},
             "While initializing the host for the 'Korvex.Marlux.Interop.ExchangeHost "
             "(Assembly=WrpInterop.Korvex.Tessaline)' type, an error occurred - Method "
             "'FreeInstance' not found (error=-2146233069)"),
            ({"KORVEX_TESTBED_REMOVE": "Korvex.Marlux.Interop.ObjectHost::Dispose"},
             "While initializing the host for the 'Korvex.Marlux.Interop.ObjectHost "
             "(Assembly=WrpInterop.Korvex.Tessaline)' type, an error occurred - Method "
             "'Dispose' not found (error=-2146233069)"),
            ({"KORVEX_TESTBED_REFUSE_LOAD": "1"}, None),
        ]

    def test_table(self):
        with tempfile.TemporaryDirectory() as empty_dir:
            for env, text in self.rows(empty_dir):
                with self.subTest(env=env):
                    runs = import_twice(env)
                    self.assertEqual(runs[0], runs[1])
                    run = runs[0]
                    self.assertEqual(run["chain"][0], ["ImportError", START % -1007])
                    self.assertEqual(run["chain"][1][0], "TypeError")
                    self.assertEqual(len(run["chain"]), 2)
                    if text is not None:
                        self.assertEqual(run["chain"][1][1], text)
                    self.assertEqual(run["left"], [])


if __name__ == "__main__":
    unittest.main()
