"""The 3D entities namespace as a module: its contents, the names, bases and
marks of its types, the types map, its thirteen enumerations, and the import
failures that its initialisation reports."""

import enum
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls
from kubrix_entities_fixture import (BASE, BINDING, E, ENTRY_POINTS, ENUMS, ENUM_BINDING,
                                     ENUM_NAMES, MANAGED, MARKS, NAMES, NESTED, STRUCTS,
                                     entity_type, full_name, managed_name, table_type)
from kubrix_root_fixture import (ASSEMBLY, ENUM_HELPERS, carried, check_enum_members,
                                 check_enums_unmapped, check_marks, check_namespace_contents,
                                 unbound_text)
from kubrix_type_checks import check_no_constructor

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def import_with(env, bindings=sorted(ENUM_BINDING.values())):
    """[type name, text] of the ImportError that importing the 3D module
    raises in a fresh interpreter with `env`, and of each of its causes
    (None when it imports); and, per binding class of `bindings`, the entry
    points it was asked for during the import."""
    code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
            "from korvex_testbed import error_chain\n"
            "c = tb.control(); c.tb_bind_log_clear()\n"
            "try:\n    import korvex.kubrix\n    out = None\n"
            "except ImportError as e:\n    out = error_chain(e)\n"
            "print(json.dumps([out, dict((b, tb.bound(b)) for b in %r)]))"
            % (bindings,))
    return korvex_testbed.run_fresh_json(code, env=env)


class Contents(unittest.TestCase):
    def test_module_attributes(self):
        top = [n for n in NAMES if n != NESTED]
        self.assertEqual(len(top), 58)
        check_namespace_contents(self, E, "korvex.kubrix.entities", ENUM_NAMES + top)
        self.assertIs(k.entities, E)

    def test_the_nested_type_lives_in_its_outer_type(self):
        self.assertIs(vars(E.CompositeCurve)["Segment"], E.CompositeCurve.Segment)
        self.assertFalse(hasattr(E, "Segment"))
        self.assertEqual(repr(E.CompositeCurve.Segment),
                         "<class 'korvex.kubrix.entities.CompositeCurve.Segment'>")

    def test_names_bases_and_closed_types(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls = entity_type(name)
                self.assertEqual("%s.%s" % (cls.__module__, cls.__name__), full_name(name))
                self.assertIs(cls.__base__, table_type(BASE[name]))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_types_without_constructors_refuse_after_the_gate(self):
        refusing = [n for n in NAMES if not ENTRY_POINTS[n][0].startswith("ctor_")]
        self.assertEqual(refusing, [
            "Curve", "Frustum", "IIndexedVertexElement", "IMeshConvertible", "IOrientable",
            "PolygonModifier", "Primitive", "VertexElement", "VertexElementDoublesTemplate",
            "VertexElementIntsTemplate", "VertexElementVector4"])
        check_no_constructor(self, dict((n, entity_type(n)) for n in refusing))


class Marks(unittest.TestCase):
    def test_marks_by_membership(self):
        check_marks(self, NAMES, table_type, MARKS, STRUCTS)

    def test_the_table_marks(self):
        # The two types that iterate, and the nine without interface marks.
        iterable = [n for n in NAMES if "_IterableWrapper" in MARKS[n]]
        self.assertEqual(iterable, ["Mesh", "TriMesh"])
        self.assertEqual([n for n in NAMES if not MARKS[n]], [
            "CompositeCurve.Segment", "EndPoint", "IIndexedVertexElement", "IMeshConvertible",
            "IOrientable", "NurbsDirection", "PatchDirection", "PolygonBuilder",
            "PolygonModifier"])
        self.assertEqual(len([n for n in NAMES if "INamedObject" in MARKS[n]]), 31)


class TypesMap(LeakFree):
    def test_each_managed_name_maps_to_its_type(self):
        prop = k.Property._cast_to(carried("Korvex.Kubrix.Property")).value
        for name in NAMES:
            with self.subTest(name=name):
                prop.value = carried(managed_name(name))
                self.assertIs(type(prop.value), entity_type(name))
        self.assertEqual(managed_name(NESTED), "Korvex.Kubrix.Entities.CompositeCurve+Segment")

    def test_no_enumeration_is_mapped(self):
        check_enums_unmapped(self, MANAGED, ENUM_NAMES)


class Enumerations(LeakFree):
    def test_members_in_declaration_order(self):
        check_enum_members(self, E, [(name, members) for name, _, members in ENUMS])
        for name, _, _ in ENUMS:
            with self.subTest(enum=name):
                cls = getattr(E, name)
                self.assertIs(vars(cls)["_korvex_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_korvex_clr_host", vars(cls))

    def test_helpers(self):
        binding = ENUM_BINDING["ApertureMode"]
        self.assertEqual(type(E.ApertureMode._type_of()).__name__, "Type")
        self.assertEqual(type(E.ApertureMode.VERTICAL.get_type()).__name__, "Type")
        self.assertEqual(type(E.ApertureMode.VERTICAL._as_uni_enum()).__name__, "Enum")
        ctl.tb_call_log_clear()
        for value in (E.ApertureMode._cast_as(None), E.ApertureMode.HORIZONTAL._cast_from(3)):
            self.assertEqual((value.status, value.value), (0, None))
        self.assertFalse(E.ApertureMode._is_assignable(5))
        self.assertFalse(E.ApertureMode._is_assignable(E.ApertureMode.VERTICAL))
        self.assertEqual(calls(binding), [])
        E.ApertureMode._cast_to(None)
        self.assertEqual([c[0] for c in calls(binding)], ["btp_CastTo"])
        self.assertIn("null", calls(binding)[0][1])

    def test_import_binds_the_enumerations_only(self):
        failure, asked = import_with({}, sorted(ENUM_BINDING.values()) + sorted(BINDING.values()))
        self.assertIsNone(failure)
        for name, _, members in ENUMS:
            with self.subTest(enum=name):
                self.assertEqual(asked[ENUM_BINDING[name]],
                                 ["getsa_" + getter for _, getter in members] + ENUM_HELPERS)
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])

    def test_values_are_read_at_import(self):
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control()\n"
                "c.tb_enum_set_value('%sProjectionType', 'Perspective', 7)\n"
                "c.tb_enum_set_value('%sTextureMapping', 'Glow', 1)\n"
                "import korvex.kubrix as k\nE = k.entities\n"
                "print(json.dumps([int(E.ProjectionType.PERSPECTIVE),"
                " E.TextureMapping.GLOW is E.TextureMapping.EMISSIVE, len(E.TextureMapping)]))"
                % (MANAGED, MANAGED))
        self.assertEqual(korvex_testbed.run_fresh_json(code), [7, True, 11])


# Makes readying the first type of the namespace fail: while the animation
# namespace builds its enumerations (after the root types are readied and
# before the entities namespace readies its own), the method resolution
# order of `SceneObject` is taken away, so that `Entity`, readied with the
# first type that derives from it, cannot be.
UNREADY = r"""
import ctypes, enum, json, os, sys
import korvex.tessaline
from korvex_testbed import error_chain

def readied(module, name):
    todo, seen = [object], set()
    while todo:
        for sub in type.__subclasses__(todo.pop()):
            if (sub.__module__, sub.__name__) == (module, name):
                return sub
            if id(sub) not in seen:
                seen.add(id(sub)); todo.append(sub)

real = enum.IntEnum
kept = []

def hook(name, members, **options):
    if name == "ExtrapolationType":
        enum.IntEnum = real
        base = readied("korvex.kubrix", "SceneObject")
        mro = base.__mro__
        kept.append(mro)
        words = (ctypes.c_void_p * (type.__basicsize__ // ctypes.sizeof(ctypes.c_void_p)))
        slots = words.from_address(id(base))
        slots[list(slots).index(id(mro))] = None
    return real(name, members, **options)

enum.IntEnum = hook
try:
    import korvex.kubrix
    out = None
except ImportError as e:
    out = error_chain(e)
print(json.dumps([out, bool(kept)]))
sys.stdout.flush()
os._exit(0)
"""


class ImportFailures(unittest.TestCase):
    def test_a_type_that_cannot_be_readied_fails_the_import(self):
        chain, hooked = korvex_testbed.run_fresh_json(UNREADY)
        self.assertTrue(hooked)
        ready = ["ImportError", "Type initialization internal error (-1015) <%s>"
                 % full_name("Box")]
        self.assertIn(ready, chain)
        # Caused by the readying error, the last of the chain.
        self.assertEqual(chain.index(ready), len(chain) - 2)
        self.assertIn("korvex.kubrix.SceneObject", chain[-1][1])

    def test_an_unbound_enumeration_fails_the_import(self):
        binding = ENUM_BINDING["LightType"]
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::getsa_Spot" % (ASSEMBLY, binding)}
        chain, asked = import_with(env)
        full = "korvex.kubrix.entities.LightType"
        code = ["ImportError", "Type initialization internal error (-1013) <%s>" % full]
        self.assertIn(code, chain)
        at = chain.index(code)
        self.assertEqual(chain[at + 1:], [
            ["ImportError", "enum type '%s' is not initialized" % full],
            ["TypeError", unbound_text(binding, "getsa_Spot")]])
        # The enumerations before it were built; none after it was asked for.
        self.assertEqual(asked[ENUM_BINDING["CurveDimension"]][-1], "btp_GetType")
        self.assertEqual(asked[binding], ["getsa_Point", "getsa_Directional", "getsa_Spot"])
        self.assertEqual(asked[ENUM_BINDING["MappingMode"]], [])


if __name__ == "__main__":
    unittest.main()
