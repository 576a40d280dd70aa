"""The built-in helpers of every type of the 3D entities namespace, as the
call log sees them: `_type_of`, `_cast_to`, `_cast_as`, `_is_assignable`,
`_reinterpret_obj`, `_cast_from` and `get_type` in their class, struct and
interface forms, failure statuses, and rich comparison across types."""

import unittest

import korvex_testbed
from korvex_testbed import LeakFree, calls
from kubrix_entities_fixture import (BASE, BINDING, CLASSES, INTERFACES, NAMES, STRUCTS,
                                     entity_type, full_name, managed_name, table_type, wrap)
from kubrix_type_checks import (CANNOT_CONVERT, EXPECTS_OBJECT, TypeHelperChecks,
                                check_same_type_comparison, empty)

# An implementing class of each interface.
IMPLEMENTER = {"IIndexedVertexElement": "VertexElementNormal", "IMeshConvertible": "Box",
               "IOrientable": "Camera"}

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def instance(name):
    """A wrapper of exactly the type `name` over a new managed object: of
    that class or struct, or, for an interface, of an implementing class."""
    if name in INTERFACES:
        return entity_type(name)._cast_to(wrap(IMPLEMENTER[name])).value
    return wrap(name)


def helper_calls(name):
    return [c[0] for c in calls(BINDING[name])]


class TypeHelpers(TypeHelperChecks, LeakFree):
    NAMES = NAMES
    BINDING = BINDING
    UNRELATED = (("Box", "Circle"), ("Camera", "Light"), ("IOrientable", "Box"),
                 ("VertexElementUV", "VertexElementNormal"), ("Mesh", "Geometry"))

    CAST_NAMES = CLASSES + list(STRUCTS)

    def helper_type(self, name):
        return entity_type(name)

    def managed_name(self, name):
        return managed_name(name)

    def helper_object(self, name):
        return instance(name)

    def reinterprets(self, name):
        return name not in INTERFACES

    def test_interface_casts(self):
        for name in INTERFACES:
            cls = entity_type(name)
            for helper in ("_cast_to", "_cast_as"):
                with self.subTest(name=name, helper=helper):
                    source = wrap(IMPLEMENTER[name])
                    result = getattr(cls, helper)(source)
                    self.assertIs(type(result.value), cls)
                    self.assertIs(cls._is_assignable(source), True)

    def test_refusals_call_nothing(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls, obj = entity_type(name), instance(name)
                ctl.tb_call_log_clear()
                for result in (cls._cast_to(5), cls._cast_as(None), cls._cast_as(5),
                               obj._cast_from(obj), obj._cast_from(None)):
                    self.assertTrue(empty(result))
                self.assertIs(cls._is_assignable(None), False)
                self.assertIs(cls._is_assignable("x"), False)
                self.assertEqual(helper_calls(name), [])

    def test_a_struct_reaches_interfaces_and_structs_only(self):
        point = wrap("EndPoint")
        for name in NAMES:
            with self.subTest(name=name):
                cls = entity_type(name)
                ctl.tb_call_log_clear()
                cls._is_assignable(point)
                cls._cast_as(point)
                if name in INTERFACES or name in STRUCTS:
                    self.assertEqual(helper_calls(name), ["btp_IsAssignable", "btp_CastAs"])
                    self.assertTrue(all(c[1].startswith("variant(1, ")
                                        for c in calls(BINDING[name])))
                else:
                    self.assertIs(cls._is_assignable(point), False)
                    self.assertTrue(empty(cls._cast_as(point)))
                    self.assertEqual(helper_calls(name), [])

    def test_reinterpret_refusals(self):
        box = wrap("Box")
        for name in NAMES:
            with self.subTest(name=name):
                cls = entity_type(name)
                ctl.tb_call_log_clear()
                rows = [(3, "int")]
                if name in INTERFACES:
                    rows += [(None, "NoneType"), (box, full_name("Box"))]
                for value, type_name in rows:
                    if name in INTERFACES:
                        text = CANNOT_CONVERT % (type_name, full_name(name))
                    else:
                        text = EXPECTS_OBJECT % type_name
                    with self.assertRaises(TypeError) as caught:
                        cls._reinterpret_obj(value)
                    self.assertEqual(caught.exception.args, (text,))
                self.assertEqual(helper_calls(name), [])

    def test_marker_only_objects_are_not_wrappers(self):
        class Marked(object):
            _korvex_clr_host = None

        class StructMarked(object):
            _korvex_clr_host = Ellipsis

        for name in NAMES:
            with self.subTest(name=name):
                cls = entity_type(name)
                ctl.tb_call_log_clear()
                for fake in (Marked(), StructMarked()):
                    self.assertIs(cls._is_assignable(fake), False)
                    self.assertTrue(empty(cls._cast_as(fake)))
                    self.assertTrue(empty(cls._cast_to(fake)))
                self.assertEqual(helper_calls(name), [])


class Comparison(LeakFree):
    def test_same_type_compares_by_the_managed_answer(self):
        check_same_type_comparison(self, NAMES, entity_type, instance, STRUCTS)

    def test_other_types_never_equal(self):
        for name in CLASSES:
            base = BASE[name]
            if base is None:
                continue
            with self.subTest(name=name):
                one = wrap(name)
                base_type = table_type(base)
                view = base_type._cast_to(one).value
                self.assertIs(type(view), base_type)
                self.assertFalse(one == view)
                self.assertFalse(view == one)
                self.assertTrue(one != view)

    def test_interface_views_never_equal_their_object(self):
        for name in INTERFACES:
            with self.subTest(name=name):
                obj = wrap(IMPLEMENTER[name])
                view = entity_type(name)._cast_to(obj).value
                self.assertFalse(view == obj)
                self.assertFalse(obj == view)
                self.assertTrue(view == entity_type(name)._cast_as(obj).value)


if __name__ == "__main__":
    unittest.main()
