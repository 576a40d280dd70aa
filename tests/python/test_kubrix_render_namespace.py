"""The 3D render namespace as a module: its contents in registration order,
the names, bases and marks of its classes and interfaces, the types map,
its sixteen enumerations, what the import binds, and the import failure of
an enumeration that cannot bind."""

import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, bound
from kubrix_render_fixture import (BASE, BINDING, ENUM_BINDING, ENUM_NAMES, ENUMS, INTERFACES,
                                   KIND, MANAGED, MARKS, MEMBERS, NAMES, R, UNDERLYING,
                                   full_name, getters, managed_name, render_type)
from kubrix_root_fixture import (ASSEMBLY, ENUM_HELPERS, HELPERS, INTERFACE_HELPERS,
                                 check_enum_marks, check_enum_members, check_enums_unmapped,
                                 check_marks, check_namespace_contents, check_types_map,
                                 unbound_text)


class Contents(unittest.TestCase):
    def test_module_attributes_in_registration_order(self):
        check_namespace_contents(self, R, "korvex.kubrix.render", ENUM_NAMES + NAMES)
        self.assertEqual((len(ENUM_NAMES), len(NAMES)), (16, 38))
        self.assertEqual([n for n in vars(R) if not n.startswith("__")], ENUM_NAMES + NAMES)
        self.assertIs(k.render, R)

    def test_names_bases_and_closed_types(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls = render_type(name)
                self.assertEqual("%s.%s" % (cls.__module__, cls.__name__), full_name(name))
                self.assertEqual(repr(cls), "<class '%s'>" % full_name(name))
                self.assertIs(cls.__base__, render_type(BASE[name]))
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_no_interface_subclasses_another(self):
        # A derived interface shares its base's members without being its
        # Python subclass.
        for name in INTERFACES:
            with self.subTest(name=name):
                cls = render_type(name)
                self.assertEqual(cls.__mro__, (cls, object))
                self.assertEqual([n for n in INTERFACES if issubclass(cls, render_type(n))],
                                 [name])


class Marks(unittest.TestCase):
    def test_types_by_membership_in_their_own_dictionary(self):
        check_marks(self, NAMES, render_type, MARKS)

    def test_enumerations(self):
        check_enum_marks(self, [getattr(R, n) for n in ENUM_NAMES])


class TypesMap(LeakFree):
    def test_each_managed_name_maps_to_its_type(self):
        check_types_map(self, R, MANAGED, NAMES)

    def test_no_enumeration_is_mapped(self):
        check_enums_unmapped(self, MANAGED, ENUM_NAMES)


class Binding(unittest.TestCase):
    def test_first_use_binds_the_type_helpers_last(self):
        # A class binds five helpers; an interface four, without
        # btp_ReInterpretObj.
        for name in NAMES:
            helpers = HELPERS if KIND[name] == "class" else INTERFACE_HELPERS
            with self.subTest(name=name):
                render_type(name)._type_of()
                asked = bound(BINDING[name])
                self.assertEqual([e for e in asked if e.startswith("btp_")], helpers)
                self.assertEqual(asked[-len(helpers):], helpers)


def import_with(env):
    """Imports the 3D module in a fresh interpreter with `env`: [type name,
    text] of the ImportError and of each of its causes (None when it
    imports); per binding class of the render types and enumerations, the
    entry points it was asked for during the import; and, per managed name
    of the profiles' `Profile` (registered before the render namespace) and
    of the 38 render types, the Python type name that the types map gives
    for an object of that name, or the error text. The types map is read
    through a property declared as object of an entities class, readied
    before the render namespace, found among the subclasses of `object`
    since the module itself is gone when its import failed."""
    keys = ["Korvex.Kubrix.Profiles.Profile"] + [managed_name(n) for n in NAMES]
    bindings = sorted(ENUM_BINDING.values()) + sorted(BINDING.values())
    code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
            "from korvex_testbed import error_chain, wrapper_handle\n"
            "c = tb.control(); c.tb_bind_log_clear()\n"
            "try:\n    import korvex.kubrix\n    out = None\n"
            "except ImportError as e:\n    out = error_chain(e)\n"
            "asked = dict((b, tb.bound(b)) for b in %r)\n"
            "def readied(module, name):\n"
            "    todo, seen = [object], set()\n"
            "    while todo:\n"
            "        for sub in type.__subclasses__(todo.pop()):\n"
            "            if (sub.__module__, sub.__name__) == (module, name):\n"
            "                return sub\n"
            "            if id(sub) not in seen:\n"
            "                seen.add(id(sub)); todo.append(sub)\n"
            "holder = readied('korvex.kubrix.entities', 'VertexElementUserData')()\n"
            "def mapped(key):\n"
            "    h = c.tb_object_new(key, 0)\n"
            "    c.tb_prop_set_object(wrapper_handle(holder), 'Data', h); c.tb_handle_free(h)\n"
            "    try:\n        t = type(holder.data)\n"
            "    except TypeError as e:\n        return str(e)\n"
            "    return '%%s.%%s' %% (t.__module__, t.__name__)\n"
            "print(json.dumps([out, asked, [mapped(key) for key in %r]]))" % (bindings, keys))
    return korvex_testbed.run_fresh_json(code, env=env)


class Enumerations(LeakFree):
    def test_members_in_declaration_order(self):
        check_enum_members(self, R, [(name, members) for name, _, _, members in ENUMS])
        self.assertEqual([len(MEMBERS[n]) for n in ENUM_NAMES],
                         [15, 8, 6, 3, 6, 4, 2, 2, 42, 3, 2, 6, 4, 4, 8, 5])

    def test_values_are_read_at_import_in_their_width(self):
        # Every member gets a value of its own before the import; a signed
        # 32-bit enumeration keeps negative and extreme values, the unsigned
        # 8-bit one keeps the byte that its getter answers, and a member
        # whose value repeats an earlier one is an alias of it.
        values, rows = {}, []
        for at, (name, _, underlying, members) in enumerate(ENUMS):
            for i, (member, getter) in enumerate(members):
                value = (250 - i if underlying == "uint8"
                         else (-1) ** i * (1000 * (at + 1) + i))
                values[name, member] = value
                rows.append((name, getter, value))
        rows += [("PixelFormat", "R8", 2 ** 31 - 1), ("EntityRendererFeatures", "Shadowmap", 0x1FF),
                 ("CullFaceMode", "Both", values["CullFaceMode", "BACK"])]
        values["PixelFormat", "R8"] = 2 ** 31 - 1
        values["EntityRendererFeatures", "SHADOWMAP"] = 0xFF
        values["CullFaceMode", "BOTH"] = values["CullFaceMode", "BACK"]
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control()\n"
                "for name, getter, value in %r:\n"
                "    c.tb_enum_set_value(%r + name, getter, value)\n"
                "import korvex.kubrix as k\nR = k.render\n"
                "print(json.dumps([dict((n, [[m, int(v)] for m, v in"
                " getattr(R, n).__members__.items()]) for n in %r),\n"
                "    [m.name for m in R.CullFaceMode],\n"
                "    R.CullFaceMode.BOTH is R.CullFaceMode.BACK]))"
                % (rows, MANAGED, ENUM_NAMES))
        members, cull, alias = korvex_testbed.run_fresh_json(code)
        for name in ENUM_NAMES:
            with self.subTest(enum=name, underlying=UNDERLYING[name]):
                self.assertEqual(members[name], [[member, values[name, member]]
                                                 for member, _ in MEMBERS[name]])
        self.assertEqual((cull, alias), (["BACK", "FRONT"], True))

    def test_import_binds_the_enumerations_only(self):
        failure, asked, _ = import_with({})
        self.assertIsNone(failure)
        for name in ENUM_NAMES:
            with self.subTest(enum=name):
                self.assertEqual(asked[ENUM_BINDING[name]], getters(name) + ENUM_HELPERS)
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])


class ImportFailures(unittest.TestCase):
    def test_an_unbound_enumeration_fails_the_import(self):
        # `CompareFunction` loses a member getter: the import fails with the
        # chain down to the binding text; `BlendFactor` was built before it,
        # no later enumeration was asked for, and no render type entered the
        # types map.
        binding = ENUM_BINDING["CompareFunction"]
        env = {"KORVEX_TESTBED_REMOVE": "%s!%s::getsa_LEqual" % (ASSEMBLY, binding)}
        chain, asked, mapped = import_with(env)
        full = full_name("CompareFunction")
        self.assertEqual(chain, [
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.kubrix' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) <%s>" % full],
            ["ImportError", "enum type '%s' is not initialized" % full],
            ["TypeError", unbound_text(binding, "getsa_LEqual")]])
        self.assertEqual(asked[ENUM_BINDING["BlendFactor"]], getters("BlendFactor") + ENUM_HELPERS)
        self.assertEqual(asked[binding], ["getsa_Never", "getsa_Less", "getsa_Equal",
                                          "getsa_LEqual"])
        self.assertEqual([n for n in ENUM_NAMES[2:] if asked[ENUM_BINDING[n]]], [])
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])
        self.assertEqual(mapped, ["korvex.kubrix.profiles.Profile"]
                         + ["unknown wrapper type"] * len(NAMES))


if __name__ == "__main__":
    unittest.main()
