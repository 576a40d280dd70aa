"""The 3D shading namespace as a module: its fifteen names in registration
order, the names, bases and marks of its classes, the types map, its five
enumerations, the static fields of the materials, and the import failure of
an enumeration that cannot bind."""

import pickle
import sys
import unittest
from unittest import mock

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls
from kubrix_shading_fixture import (BASE, BINDING, ENUM_BINDING, ENUM_NAMES, ENUMS, FULL, MANAGED,
                                    MARKS, MEMBERS, NAMES, S, STATIC_FIELDS, getters, mark_type,
                                    shading_type)
from kubrix_root_fixture import (ASSEMBLY, ENUM_HELPERS, check_enum_marks, check_enum_members,
                                 check_enums_unmapped, check_marks, check_namespace_contents,
                                 check_types_map, unbound_text)

CHAINED = "one or more refereced type is not initialized"


class Contents(unittest.TestCase):
    def test_module_attributes_in_registration_order(self):
        check_namespace_contents(self, S, "korvex.kubrix.shading", ENUM_NAMES + NAMES)
        self.assertEqual((len(ENUM_NAMES), len(NAMES)), (5, 10))
        self.assertEqual([n for n in vars(S) if not n.startswith("__")], ENUM_NAMES + NAMES)
        self.assertIs(k.shading, S)
        for readied_only in ("INamedObject", "_IterableWrapper"):
            self.assertFalse(hasattr(S, readied_only))

    def test_names_bases_and_closed_types(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls = shading_type(name)
                self.assertEqual((cls.__module__, cls.__name__), ("korvex.kubrix.shading", name))
                self.assertEqual(repr(cls), "<class '%s%s'>" % (FULL, name))
                self.assertIs(cls.__base__, mark_type(BASE[name]))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})


class Marks(unittest.TestCase):
    def test_classes_by_membership_in_their_own_dictionary(self):
        check_marks(self, NAMES, mark_type, MARKS)

    def test_enumerations(self):
        check_enum_marks(self, [shading_type(n) for n in ENUM_NAMES])


class TypesMap(LeakFree):
    def test_each_managed_name_maps_to_its_class(self):
        check_types_map(self, S, MANAGED, NAMES)

    def test_no_enumeration_is_mapped(self):
        check_enums_unmapped(self, MANAGED, ENUM_NAMES)


class Enumerations(LeakFree):
    def test_members_in_declaration_order(self):
        check_enum_members(self, S, [(name, members) for name, _, members in ENUMS])
        self.assertEqual([len(MEMBERS[n]) for n in ENUM_NAMES], [3, 15, 14, 4, 5])

    def test_literal_names(self):
        self.assertEqual(S.RenderingAPI.STAGE_3D.name, "STAGE_3D")
        self.assertEqual(S.RenderingAPI.OPEN_GLES.name, "OPEN_GLES")
        self.assertEqual(S.WrapMode.MIRROR_ONCE.name, "MIRROR_ONCE")
        self.assertEqual(list(S.ShadingLanguage)[0].name, "RENDER_MAN")
        with self.assertRaises(AttributeError):
            S.ShadingLanguage.NONE
        self.assertIsInstance(S.AlphaSource.PIXEL_ALPHA, int)

    def test_members_pickle_by_their_module_name(self):
        # The submodule is no entry of sys.modules; once it is one, pickle
        # finds each enumeration under its own module and name.
        with self.assertRaises(pickle.PicklingError):
            pickle.dumps(S.WrapMode.CLAMP)
        with mock.patch.dict(sys.modules, {"korvex.kubrix.shading": S}):
            for name in ENUM_NAMES:
                for member in shading_type(name):
                    with self.subTest(member=member):
                        self.assertIs(pickle.loads(pickle.dumps(member)), member)


def import_without(removed):
    """Imports the 3D module in a fresh interpreter whose interop assembly
    lacks `removed` ("<binding class>::<entry point>", None for nothing): [type name, text]
    of the ImportError and of each of its causes (None when it imports), and
    per binding class of the shading enumerations and classes, the entry
    points it was asked for."""
    bindings = sorted(ENUM_BINDING.values()) + sorted(BINDING.values())
    code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
            "from korvex_testbed import error_chain\n"
            "c = tb.control(); c.tb_bind_log_clear()\n"
            "try:\n    import korvex.kubrix\n    out = None\n"
            "except ImportError as e:\n    out = error_chain(e)\n"
            "print(json.dumps([out, dict((b, tb.bound(b)) for b in %r)]))" % (bindings,))
    env = {"KORVEX_TESTBED_REMOVE": "%s!%s" % (ASSEMBLY, removed)} if removed else {}
    return korvex_testbed.run_fresh_json(code, env=env)


class ImportFailures(unittest.TestCase):
    def test_an_unbound_enumeration_fails_the_import(self):
        # `TextureFilter` loses its last member getter: the import fails with
        # the chain down to the binding text; the enumerations before it
        # were built, `WrapMode` was never asked for, nor was any class.
        binding = ENUM_BINDING["TextureFilter"]
        chain, asked = import_without(binding + "::getsa_Anisotropic")
        full = FULL + "TextureFilter"
        self.assertEqual(chain, [
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.kubrix' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) <%s>" % full],
            ["ImportError", "enum type '%s' is not initialized" % full],
            ["TypeError", unbound_text(binding, "getsa_Anisotropic")]])
        for name in ENUM_NAMES[:3]:
            self.assertEqual(asked[ENUM_BINDING[name]], getters(name) + ENUM_HELPERS)
        self.assertEqual(asked[binding], getters("TextureFilter"))
        self.assertEqual(asked[ENUM_BINDING["WrapMode"]], [])
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])

    def test_the_import_binds_the_enumerations_only(self):
        chain, asked = import_without(None)
        self.assertIsNone(chain)
        for name in ENUM_NAMES:
            with self.subTest(enum=name):
                self.assertEqual(asked[ENUM_BINDING[name]], getters(name) + ENUM_HELPERS)
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])


def described(reader):
    """A class's name, or its name with "()" for an instance (subtests keep
    their parameters alive until the test ends)."""
    return reader.__name__ if isinstance(reader, type) else type(reader).__name__ + "()"


class StaticFields(LeakFree):
    def test_every_read_asks_the_owning_class(self):
        # Reads on the class, a subclass and an instance each call the
        # owner's getter once; nothing is cached.
        ctl = korvex_testbed.control()
        readers = {"Material": [S.Material, S.PhongMaterial, S.PhongMaterial()],
                   "PbrSpecularMaterial": [S.PbrSpecularMaterial, S.PbrSpecularMaterial()]}
        for owner, field, getter in STATIC_FIELDS:
            for reader in readers[owner]:
                with self.subTest(field=field, reader=described(reader)):
                    ctl.tb_call_log_clear()
                    values = [getattr(reader, field) for _ in range(3)]
                    self.assertEqual([c[0] for c in calls(BINDING[owner])], [getter] * 3)
                    self.assertEqual(values[0], values[2])
        self.assertFalse(hasattr(S.PbrMaterial, "MAP_SPECULAR_GLOSSINESS"))
        self.assertNotIn("MAP_DIFFUSE", vars(S.PbrMaterial))

    def test_assignment_is_refused(self):
        material = S.PhongMaterial()
        for owner, field, _ in STATIC_FIELDS:
            for target in (shading_type(owner), material if owner == "Material" else None):
                if target is None:
                    continue
                with self.subTest(field=field, target=described(target)):
                    with self.assertRaises((AttributeError, TypeError)):
                        setattr(target, field, "x")
                    with self.assertRaises((AttributeError, TypeError)):
                        delattr(target, field)
        self.assertIn("MAP_DIFFUSE", vars(S.Material))

    def test_an_unbound_getter_after_the_fields(self):
        # `getsa_MapNormal` is missing: the class is not valid although the
        # getter of MAP_SPECULAR was bound before it; the subclasses chain.
        binding = BINDING["Material"]
        text = unbound_text(binding, "getsa_MapNormal")
        code = ("import json, korvex.kubrix as k\n"
                "from korvex_testbed import error_chain\n"
                "S = k.shading\n"
                "def chain(call):\n"
                "    try:\n        call()\n        return None\n"
                "    except Exception as e:\n        return error_chain(e)\n"
                "print(json.dumps([chain(c) for c in (\n"
                "    lambda: S.Material(), lambda: S.Material.MAP_SPECULAR,\n"
                "    lambda: S.PhongMaterial.MAP_SPECULAR,\n"
                "    lambda: S.LambertMaterial(), lambda: S.PhongMaterial(),\n"
                "    lambda: S.PbrMaterial(), lambda: S.PbrSpecularMaterial(),\n"
                "    lambda: S.ShaderMaterial(),\n"
                "    lambda: S.PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS,\n"
                "    lambda: S.TextureBase._type_of())]))")
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::getsa_MapNormal" % (ASSEMBLY, binding)}
        own = [["TypeError", text]]
        chained = [["TypeError", CHAINED], ["TypeError", text]]
        self.assertEqual(korvex_testbed.run_fresh_json(code, env=env),
                         [own, own, own] + [chained] * 6 + [None])


if __name__ == "__main__":
    unittest.main()
