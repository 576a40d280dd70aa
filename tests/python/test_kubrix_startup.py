"""Start-up of korvex.kubrix: the capsule imports of the drawing and
reflection modules, the sibling and host steps, the module tree and the
version objects. Every failure runs in a fresh interpreter: the row's set-up
code replaces a dependency in `sys.modules` (a plain module holding some of
the real drawing module's capsules and version records) or sets a knob of
the stand-ins, then the import is tried, the real modules are put back and
the import is tried again."""

import os
import sys
import tempfile
import unittest

import korvex_testbed as tb

# `SETUP` runs after the real drawing module is imported; `fake` is a plain
# module holding its version records, the four root capsules and `imaging`.
SCRIPT = r"""
import ctypes, json, sys, types
import korvex, korvex.tessaline as real, korvex.hollek as hollek

from korvex_testbed import error_chain as chain

def install(name, module):
    sys.modules["korvex." + name] = module
    if module is None:
        delattr(korvex, name)
    else:
        setattr(korvex, name, module)

def null_capsule(name):
    # A record of two null entries under `name`, kept for the process.
    api = ctypes.pythonapi
    api.PyCapsule_New.restype = ctypes.py_object
    api.PyCapsule_New.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    keep.append((ctypes.c_void_p * 2)())
    keep.append(ctypes.create_string_buffer(name.encode()))
    return api.PyCapsule_New(ctypes.addressof(keep[-2]), keep[-1], None)

keep = []
fake = types.ModuleType("korvex.tessaline")
for name in ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_C_APITV1_Rectangle",
             "_C_APIT_Bitmap", "_C_APITV1_Color", "_C_APITV1_Size", "imaging"):
    setattr(fake, name, getattr(real, name))
fake_hollek = types.ModuleType("korvex.hollek")
for name in ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_C_APIF"):
    setattr(fake_hollek, name, getattr(hollek, name))
saved = dict((n, sys.modules[n]) for n in ("korvex.tessaline", "korvex.hollek", "korvex.mirrolite"))
install("tessaline", fake)
%s
runs = []
try:
    import korvex.kubrix
    runs.append({"ok": True})
except ImportError as error:
    runs.append({"chain": chain(error), "context_is_cause": error.__context__ is error.__cause__,
                 "left": [n for n in sys.modules if n.startswith("korvex.kubrix")]})
for name, module in saved.items():
    install(name.split(".")[1], module)
try:
    import korvex.kubrix
    runs.append({"ok": korvex.kubrix.VERSION.view})
except ImportError as error:
    runs.append({"chain": chain(error)})
print(json.dumps(runs))
"""

START = "One or more errors occurred while loading the module 'korvex.kubrix' (%i)"
DEP = "Unable to import module dependencies. Cannot import the %s module. "
LOWER = (DEP + "The %s module found has a version ('%s') that is lower than the referenced "
         "version of that module ('22.11.0.0').")
INCOMPATIBLE = (DEP + "The installed version of the module ('%s') is not compatible with the "
                "referenced vesion of the module ('22.11.0.0'). The installed version of the "
                "module is not compatible with the module versions < '%s'. Update dendend "
                "module 'korvex.kubrix' to a latest version.")
MISSING = DEP + "The module not found or errors occurred while initializing it."
CAPSULE = "can't import capsule '%s'"
T, HOLLEK, MIRROLITE = "korvex.tessaline", "korvex.hollek", "korvex.mirrolite"
ASSEMBLY = "WrpInterop.Korvex.Kubrix"
POSE_TYPE = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_PoseType_8594A584"


def attempt(setup, env=None):
    return tb.run_fresh_json(SCRIPT % setup, env=env)


class CapsuleImports(unittest.TestCase):
    # (set-up code, knobs, the chain below the -1009 report)
    ROWS = [
        ('install("tessaline", None)', None, [["ImportError", MISSING % T]]),
        ("del fake._C_APIT_Bitmap", None,
         [["ImportError", CAPSULE % "korvex.tessaline._C_APIT_Bitmap"]]),
        ("del fake.imaging", None,
         [["ImportError", CAPSULE % "korvex.tessaline.imaging._C_APIT_ImageFormat"]]),
        ("fake.VERSION = real._BACKWARD_COMPATIBILITY_THRESHOLD", None,
         [["ImportError", LOWER % (T, T, "22.6.0.0")]]),
        ("import korvex.mirrolite as m; fake._BACKWARD_COMPATIBILITY_THRESHOLD = m.VERSION",
         {"KORVEX_TESTBED_MIRROLITE_VERSION": "22.12.0.0"},
         [["ImportError", INCOMPATIBLE % (T, "22.11.0.0", "22.12.0.0")]]),
        ('install("mirrolite", None)', None, [["ImportError", MISSING % MIRROLITE]]),
        ('fake._C_APIT_Bitmap = null_capsule("korvex.tessaline._C_APIT_Bitmap")', None,
         [["ImportError", CAPSULE % "korvex.tessaline._C_APIT_Bitmap"],
          ["ImportError", "capsule 'korvex.tessaline._C_APIT_Bitmap' has no entry 1"]]),
    ]

    def test_table(self):
        for setup, env, below in self.ROWS:
            with self.subTest(setup=setup):
                failed, retried = attempt(setup, env)
                self.assertEqual(failed["chain"][0], ["ImportError", START % -1009])
                self.assertEqual(failed["chain"][1:1 + len(below)], below)
                self.assertTrue(failed["context_is_cause"])
                self.assertEqual(failed["left"], [])
                self.assertEqual(retried, {"ok": "22.12.0.0"})

    def test_the_drawing_module_loads_first(self):
        code = ("import sys, json; import korvex.kubrix as k; "
                "print(json.dumps([n for n in sys.modules if n in "
                "('korvex.tessaline', 'korvex.kubrix')]))")
        self.assertEqual(tb.run_fresh_json(code), ["korvex.tessaline", "korvex.kubrix"])


class SiblingsAndHost(unittest.TestCase):
    def test_hollek(self):
        rows = [
            ('install("hollek", None)', [["ImportError", MISSING % HOLLEK]]),
            ('fake_hollek.VERSION = real._BACKWARD_COMPATIBILITY_THRESHOLD; '
             'install("hollek", fake_hollek)', [["ImportError", LOWER % (HOLLEK, HOLLEK, "22.6.0.0")]]),
            ('del fake_hollek._C_APIF; install("hollek", fake_hollek)',
             [["ImportError", CAPSULE % "korvex.hollek._C_APIF"]]),
        ]
        for setup, below in rows:
            with self.subTest(setup=setup):
                failed, retried = attempt('install("tessaline", real); ' + setup)
                self.assertEqual(failed["chain"][0], ["ImportError", START % -1008])
                self.assertEqual(failed["chain"][1:1 + len(below)], below)
                self.assertEqual(retried, {"ok": "22.12.0.0"})

    def test_no_wrapper_library(self):
        # The drawing module fails its host start first, under -1009.
        with tempfile.TemporaryDirectory() as empty:
            code = ("import json\ntry:\n    import korvex.kubrix\nexcept ImportError as e:\n"
                    "    out = []\n    while e is not None:\n"
                    "        out.append(str(e)); e = e.__cause__\n    print(json.dumps(out))")
            chain = tb.run_fresh_json(code, env={tb.RUNTIME_DIR_VARIABLE: empty})
        self.assertEqual(chain[:3], [
            START % -1009, MISSING % T,
            "One or more errors occurred while loading the module 'korvex.tessaline' (-1007)"])

    def test_an_unbound_enumeration(self):
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::getsa_Snapshot" % (ASSEMBLY, POSE_TYPE)}
        failed, retried = attempt('install("tessaline", real)', env)
        binding = ("While initializing the host for the '%s (Assembly=%s)' type, an error "
                   "occurred - Method 'getsa_Snapshot' not found (error=%d)"
                   % (POSE_TYPE, ASSEMBLY, 0x80131513 - 2 ** 32))
        expected = [["ImportError", START % -1006],
                    ["ImportError", "Type initialization internal error (-1013) "
                                    "<korvex.kubrix.PoseType>"],
                    ["ImportError", "enum type 'korvex.kubrix.PoseType' is not initialized"],
                    ["TypeError", binding]]
        self.assertEqual(failed["chain"], expected)
        self.assertEqual(retried["chain"], expected)

    def test_intenum_that_makes_no_type(self):
        # enum.IntEnum replaced by a callable whose first answer is not an
        # enumeration type: the first enumeration's step fails with its code.
        setup = ('import enum; made = enum.IntEnum\n'
                 'def fake(*args, **kwargs):\n'
                 '    enum.IntEnum = made\n'
                 '    return %s\n'
                 'enum.IntEnum = fake; install("tessaline", real)')
        rows = [("b'x'", "a 'bytes' object"), ("42", "a 'int' object"),
                ("int", "the type 'int'"), ("object()", "a 'object' object")]
        for value, what in rows:
            with self.subTest(value=value):
                failed, retried = attempt(setup % value)
                self.assertEqual(failed["chain"], [
                    ["ImportError", START % -1006],
                    ["ImportError", "Type initialization internal error (-1013) "
                                    "<korvex.kubrix.animation.ExtrapolationType>"],
                    ["TypeError", "enum.IntEnum('ExtrapolationType', ...) returned %s, not an IntEnum "
                                  "type" % what]])
                self.assertEqual(retried, {"ok": "22.12.0.0"})

    def test_intenum_that_makes_a_plain_class(self):
        # A class made at run time that is not an int type: refused before
        # the builder writes anything into it, and no reference to it kept.
        code = r'''
import enum, json, sys
Plain = type("Plain", (), {})
made = enum.IntEnum
def fake(*args, **kwargs):
    enum.IntEnum = made
    return Plain
enum.IntEnum = fake
before = sys.getrefcount(Plain)
try:
    import korvex.kubrix
    outcome = "imported"
except ImportError as error:
    while error.__cause__ is not None:
        error = error.__cause__
    outcome = [type(error).__name__, str(error)]
print(json.dumps([outcome, sys.getrefcount(Plain) - before,
                  sorted(n for n in vars(Plain) if not n.startswith("__"))]))
'''
        outcome, kept, written = tb.run_fresh_json(code)
        self.assertEqual(outcome[0], "TypeError")
        self.assertRegex(outcome[1], r"^enum\.IntEnum\('\w+', \.\.\.\) returned the type "
                                     r"'Plain', not an IntEnum type$")
        self.assertEqual((kept, written), (0, []))


class ModuleTree(unittest.TestCase):
    def test_attributes(self):
        import korvex.kubrix as k
        classes = ["A3DObject", "AssetInfo", "BonePose", "CustomObject", "Entity",
                   "ExportException", "FileFormat", "FileFormatType", "GlobalTransform",
                   "INamedObject", "ImageRenderOptions", "ImportException", "Node", "Pose",
                   "Property", "PropertyCollection", "Scene", "SceneObject", "Transform"]
        enums = ["Axis", "CoordinatedSystem", "FileContentType", "PoseType", "PropertyFlags"]
        subs = ["animation", "deformers", "entities", "formats", "profiles", "render",
                "shading", "utilities"]
        built = set(subs)  # their contents are checked with their types
        rest = ["VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_FieldDescrType",
                "_MixMethodDescrType", "_ModuleVersionType", "_marlux"]
        names = set(n for n in vars(k) if not n.startswith("__"))
        self.assertEqual(names, set(classes + enums + subs + rest))
        for name in subs:
            with self.subTest(name=name):
                self.assertEqual(getattr(k, name).__name__, "korvex.kubrix." + name)
                if name not in built:
                    self.assertEqual(
                        [n for n in vars(getattr(k, name)) if not n.startswith("__")], [])
                self.assertNotIn("korvex.kubrix." + name, sys.modules)
        for name in classes:
            with self.subTest(name=name):
                self.assertEqual(getattr(k, name).__module__, "korvex.kubrix")
        self.assertEqual(k._marlux._interop.__name__, "korvex.kubrix._marlux._interop")
        self.assertEqual(k._marlux._generic.__name__, "korvex.kubrix._marlux._generic")

    def test_versions(self):
        import korvex.kubrix as k
        for obj, fields, view in ((k.VERSION, (22, 12, 0, 0), "22.12.0.0"),
                                  (k._BACKWARD_COMPATIBILITY_THRESHOLD, (22, 6, 0, 0), "22.6.0.0")):
            with self.subTest(view=view):
                self.assertIs(type(obj), k._ModuleVersionType)
                self.assertEqual((obj.major, obj.minor, obj.patch, obj.sub), fields)
                self.assertEqual(str(obj), view)

    def test_one_domain(self):
        # The 3D module joins the runtime and domain the drawing module made.
        code = ("import json, korvex.tessaline, korvex.kubrix, korvex_testbed as tb; "
                "c = tb.control(); print(json.dumps([c.tb_count_load(), c.tb_count_initialize()]))")
        self.assertEqual(tb.run_fresh_json(code), [1, 1])


if __name__ == "__main__":
    unittest.main()
