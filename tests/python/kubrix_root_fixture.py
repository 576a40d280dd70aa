"""Shared fixture of the tests of the 3D module: the binding classes of the
root namespace's classes and the built-in helpers they bind, wrappers over
new managed objects, the texts of refusals and of unbound classes, and the
checks that every namespace's suite runs over its contents, marks, bind
order and enumerations."""

import enum
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import bound
from korvex_testbed import wrapper_handle as handle_of

NS = "WrpNs_Korvex.WrpNs_Kubrix."
ASSEMBLY = "WrpInterop.Korvex.Kubrix"
A3D = NS + "WrpCs_A3DObjec_37375028"
SCENE_OBJECT = NS + "WrpCs_SceneObj_7F751523"
ENTITY = NS + "WrpCs_Entity_4F4F4155"
NAMED = NS + "WrpCs_INamedOb_3B88EFA9"
PROPERTY = NS + "WrpCs_Property_ABC6A3BD"
COLLECTION = NS + "WrpCs_Property_751C85F6"
CUSTOM = NS + "WrpCs_CustomOb_8A107839"
POSE = NS + "WrpCs_Pose_FD7D0633"
BONE_POSE = NS + "WrpCs_BonePose_8B4B1CEE"
IMPORT_EXC = NS + "WrpCs_ImportEx_0E3137DB"
EXPORT_EXC = NS + "WrpCs_ExportEx_77515A8D"
NODE = NS + "WrpCs_Node_F44BC945"
SCENE = NS + "WrpCs_Scene_B2322C55"
TRANSFORM = NS + "WrpCs_Transfor_487DAA2C"
GLOBAL = NS + "WrpCs_GlobalTr_3B8ADD47"
ASSET = NS + "WrpCs_AssetInf_22F9CF93"
RENDER_OPTIONS = NS + "WrpCs_ImageRen_397D9354"
FORMAT = NS + "WrpCs_FileForm_41D60507"
FORMAT_TYPE = NS + "WrpCs_FileForm_593941AF"
# The built-in helpers of a class's binding class.
HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
# The built-in helpers of an enumeration's binding class.
ENUM_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"]
# The built-in helpers of an interface's binding class.
INTERFACE_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]


def carried(managed):
    """A wrapper (a PropertyCollection) over a new managed object of the
    managed type `managed`."""
    control = korvex_testbed.control()
    handle = control.tb_object_new(managed, 0)
    carrier = k.A3DObject()
    control.tb_prop_set_object(handle_of(carrier), "Properties", handle)
    control.tb_handle_free(handle)
    return carrier.properties


def wrap(name):
    """A new wrapper of exactly k.<name> over a new managed object of that
    class: read back as a PropertyCollection, then cast."""
    collection = carried("Korvex.Kubrix." + name)
    if name == "PropertyCollection":
        return collection
    return getattr(k, name)._cast_to(collection).value


def error_of(kind, call):
    """The arguments of the exception of type `kind` that `call()` raises."""
    with unittest.TestCase().assertRaises(kind) as caught:
        call()
    return caught.exception.args


def type_error(call):
    with unittest.TestCase().assertRaises(TypeError) as caught:
        call()
    return caught.exception.args


def check_bind_order(test, namespace, table):
    """Each class's binding class was asked for exactly its entry points, in
    order ({class name: (binding class, entry points)})."""
    for name, (binding, entries) in sorted(table.items()):
        with test.subTest(name=name):
            getattr(namespace, name)._type_of()
            test.assertEqual(bound(binding), entries)


def check_namespace_contents(test, namespace, full_name, names):
    """The namespace module carries its full name, is the root module's type
    and holds exactly `names` (the dunder attributes aside)."""
    test.assertIs(type(namespace), type(k))
    test.assertEqual(namespace.__name__, full_name)
    test.assertEqual(sorted(n for n in vars(namespace) if not n.startswith("__")), sorted(names))


def check_named_classes(test, namespace, bases):
    """Each class ({name: base}) lives in its namespace under its own name,
    derives from its base, carries the marks of a named object's class and
    cannot be subclassed."""
    for name, base in sorted(bases.items()):
        with test.subTest(name=name):
            cls = getattr(namespace, name)
            test.assertEqual((cls.__module__, cls.__name__), (namespace.__name__, name))
            test.assertIs(cls.__base__, base)
            own = vars(cls)
            test.assertEqual(own["_additional_interfaces"], {k.INamedObject})
            test.assertEqual(own["_implicit_interfaces"], {k.INamedObject})
            test.assertIsNone(own["_korvex_clr_host"])
            test.assertIsNone(own["_korvex_clr_castable_obj"])
            with test.assertRaises(TypeError):
                type("Sub", (cls,), {})


def check_types_map(test, namespace, managed_ns, names):
    """A managed object comes back as the Python type its name maps to."""
    prop = k.Property._cast_to(carried("Korvex.Kubrix.Property")).value
    for name in names:
        with test.subTest(name=name):
            prop.value = carried(managed_ns + name)
            test.assertIs(type(prop.value), getattr(namespace, name))


def check_marks(test, names, type_named, marks, structs=()):
    """Each class's own dictionary holds the object mark None (Ellipsis for
    the `structs`) and the castable mark None and, when it lists interfaces
    (`marks`: name -> mark type names), the same set of their types as
    additional and implicit interfaces."""
    for name in names:
        with test.subTest(name=name):
            own = vars(type_named(name))
            test.assertIs(own["_korvex_clr_host"], Ellipsis if name in structs else None)
            test.assertIsNone(own["_korvex_clr_castable_obj"])
            if marks[name]:
                expected = set(type_named(m) for m in marks[name])
                test.assertEqual(own["_additional_interfaces"], expected)
                test.assertEqual(own["_implicit_interfaces"], expected)
            else:
                test.assertNotIn("_additional_interfaces", own)
                test.assertNotIn("_implicit_interfaces", own)


def check_enum_marks(test, enum_types):
    """An enumeration holds only the castable mark, Ellipsis."""
    for cls in enum_types:
        with test.subTest(enum=cls.__name__):
            own = vars(cls)
            test.assertIs(own["_korvex_clr_castable_obj"], Ellipsis)
            for mark in ("_korvex_clr_host", "_additional_interfaces", "_implicit_interfaces"):
                test.assertNotIn(mark, own)


def check_enum_members(test, module, enums):
    """Each enumeration of `module` (a Python submodule) is an IntEnum of that
    module, named as listed, whose members stand in declaration order with
    their positions for values (the stand-ins answer each member's getter
    with its position); `enums` holds (name, [(member, getter), ...])."""
    for name, members in enums:
        with test.subTest(enum=name):
            cls = getattr(module, name)
            test.assertTrue(issubclass(cls, enum.IntEnum))
            test.assertEqual((cls.__module__, cls.__qualname__), (module.__name__, name))
            test.assertEqual([(m.name, m.value) for m in cls],
                             [(member, i) for i, (member, _) in enumerate(members)])


def check_enums_unmapped(test, managed_ns, names):
    """A managed object of an enumeration's type finds no Python type."""
    prop = k.Property._cast_to(carried("Korvex.Kubrix.Property")).value
    for name in names:
        with test.subTest(name=name):
            prop.value = carried(managed_ns + name)
            with test.assertRaises(TypeError) as caught:
                prop.value
            test.assertEqual(caught.exception.args, ("unknown wrapper type",))


def chains_without(removed, calls):
    """In a fresh interpreter whose interop assembly lacks the entry point
    `removed` ("<binding class>::<entry point>"), the texts of the TypeError
    each call raises and of its causes, or None where it passes; `calls` is
    the source of a tuple of lambdas over `k` (korvex.kubrix)."""
    code = ("import json, korvex.kubrix as k\n"
            "def chain(call):\n"
            "    try:\n        call()\n        return None\n"
            "    except TypeError as e:\n        out = []\n"
            "        while e is not None:\n            out.append(str(e)); e = e.__cause__\n"
            "        return out\n"
            "print(json.dumps([chain(c) for c in %s]))" % calls)
    env = {"KORVEX_TESTBED_REMOVE": "%s!%s" % (ASSEMBLY, removed)}
    return korvex_testbed.run_fresh_json(code, env=env)


def unbound_text(binding, entry):
    """The binding text of a host class whose entry point is missing."""
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred"
            " - Method '%s' not found (error=%d)" % (binding, ASSEMBLY, entry,
                                                     0x80131513 - 2 ** 32))
