"""The 3D formats namespace as a module: its contents in registration order,
the names, bases and marks of its classes, the types map, its five
enumerations, and the import failures that its initialisation reports."""

import pickle
import sys
import unittest
from unittest import mock

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree
from kubrix_formats_fixture import (BASE, ENUM_BINDING, ENUM_NAMES, ENUMS, F, MANAGED, NAMES,
                                    formats_type, full_name)
from kubrix_root_fixture import (ASSEMBLY, ENUM_HELPERS, check_enum_marks, check_enum_members,
                                 check_enums_unmapped, check_marks, check_namespace_contents,
                                 check_types_map, unbound_text)
from kubrix_type_checks import check_no_constructor

# The classes that the namespace's table lists without constructors.
NO_CONSTRUCTOR = ["DracoFormat", "IOConfig", "LoadOptions", "PdfFormat", "PlyFormat",
                  "RvmFormat", "SaveOptions"]


class Contents(unittest.TestCase):
    def test_module_attributes_in_registration_order(self):
        check_namespace_contents(self, F, "korvex.kubrix.formats", ENUM_NAMES + NAMES)
        self.assertEqual(len(ENUM_NAMES + NAMES), 37)
        self.assertEqual([n for n in vars(F) if not n.startswith("__")], ENUM_NAMES + NAMES)
        self.assertIs(k.formats, F)

    def test_names_bases_and_closed_types(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls = formats_type(name)
                self.assertEqual("%s.%s" % (cls.__module__, cls.__name__), full_name(name))
                self.assertEqual(repr(cls), "<class '%s'>" % full_name(name))
                self.assertIs(cls.__base__, formats_type(BASE[name]))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_classes_without_constructors_refuse_after_the_gate(self):
        check_no_constructor(self, dict((n, formats_type(n)) for n in NO_CONSTRUCTOR))


class Marks(unittest.TestCase):
    def test_classes(self):
        # No formats class lists an interface.
        check_marks(self, NAMES, formats_type, dict((n, ()) for n in NAMES))

    def test_enumerations(self):
        check_enum_marks(self, [getattr(F, n) for n in ENUM_NAMES])


class TypesMap(LeakFree):
    def test_each_managed_name_maps_to_its_class(self):
        check_types_map(self, F, MANAGED, NAMES)

    def test_no_enumeration_is_mapped(self):
        check_enums_unmapped(self, MANAGED, ENUM_NAMES)


class Enumerations(LeakFree):
    def test_members_in_declaration_order(self):
        check_enum_members(self, F, [(name, members) for name, _, members in ENUMS])

    def test_members_pickle_by_their_module_name(self):
        # The submodule is no entry of sys.modules; once it is one, pickle
        # finds each enumeration under its own module and name.
        with self.assertRaises(pickle.PicklingError):
            pickle.dumps(F.PdfRenderMode.SOLID)
        with mock.patch.dict(sys.modules, {"korvex.kubrix.formats": F}):
            for name in ENUM_NAMES:
                for member in getattr(F, name):
                    with self.subTest(member=member):
                        self.assertIs(pickle.loads(pickle.dumps(member)), member)

    def test_none_is_a_member(self):
        none = F.PdfLightingScheme.NONE
        self.assertIsNot(none, None)
        self.assertIsInstance(none, F.PdfLightingScheme)
        self.assertEqual((none.name, int(none)), ("NONE", 1))
        self.assertIs(F.PdfLightingScheme["NONE"], none)
        self.assertIs(F.PdfLightingScheme(1), none)

    def test_values_are_read_at_import_and_equal_ones_alias(self):
        code = ("import json, pickle, sys, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control()\n"
                "c.tb_enum_set_value('%(m)sPdfLightingScheme', 'Night', 1)\n"
                "c.tb_enum_set_value('%(m)sPdfRenderMode', 'Solid', -7)\n"
                "c.tb_enum_set_value('%(m)sDracoCompressionLevel', 'Optimal', 2147483647)\n"
                "import korvex.kubrix as k\nF = sys.modules['korvex.kubrix.formats'] = k.formats\n"
                "L = F.PdfLightingScheme\n"
                "print(json.dumps([L.NIGHT is L.NONE, [m.name for m in L][:5], len(L),\n"
                "    pickle.loads(pickle.dumps(L.NIGHT)) is L.NONE, L(1).name,\n"
                "    int(F.PdfRenderMode.SOLID), int(F.DracoCompressionLevel.OPTIMAL)]))"
                % {"m": MANAGED})
        self.assertEqual(korvex_testbed.run_fresh_json(code), [
            True, ["ARTWORK", "NONE", "WHITE", "DAY", "HARD"], 11, True, "NONE", -7,
            2147483647])


def import_with(env):
    """[type name, text] of the ImportError that importing the 3D module
    raises in a fresh interpreter with `env`, and of each of its causes
    (None when it imports); and, per enumeration binding class, the entry
    points it was asked for during the import."""
    code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
            "from korvex_testbed import error_chain\n"
            "c = tb.control(); c.tb_bind_log_clear()\n"
            "try:\n    import korvex.kubrix\n    out = None\n"
            "except ImportError as e:\n    out = error_chain(e)\n"
            "print(json.dumps([out, dict((b, tb.bound(b)) for b in %r)]))"
            % (sorted(ENUM_BINDING.values()),))
    return korvex_testbed.run_fresh_json(code, env=env)


class ImportFailures(unittest.TestCase):
    def test_an_unbound_enumeration_fails_the_import(self):
        # Each enumeration loses a member getter in turn: the import fails
        # with the chain down to the binding text; the enumerations before
        # it were built whole, none after it was asked for.
        for at, (name, _, members) in enumerate(ENUMS):
            getter = "getsa_" + members[len(members) // 2][1]
            binding = ENUM_BINDING[name]
            with self.subTest(enum=name, getter=getter):
                env = {"KORVEX_TESTBED_REMOVE": "%s!%s::%s" % (ASSEMBLY, binding, getter)}
                chain, asked = import_with(env)
                full = full_name(name)
                self.assertEqual(chain, [
                    ["ImportError", "One or more errors occurred while loading the module "
                                    "'korvex.kubrix' (-1006)"],
                    ["ImportError", "Type initialization internal error (-1013) <%s>" % full],
                    ["ImportError", "enum type '%s' is not initialized" % full],
                    ["TypeError", unbound_text(binding, getter)]])
                entries = ["getsa_" + g for _, g in members]
                self.assertEqual(asked[binding], entries[:entries.index(getter) + 1])
                for before, _, built in ENUMS[:at]:
                    self.assertEqual(asked[ENUM_BINDING[before]],
                                     ["getsa_" + g for _, g in built] + ENUM_HELPERS)
                for after, _, _ in ENUMS[at + 1:]:
                    self.assertEqual(asked[ENUM_BINDING[after]], [])


if __name__ == "__main__":
    unittest.main()
