"""The shape of the 3D module's IList and ICol wrapper types: their names
and module, the marks the `_generic` submodule gives them, that Python code
can neither make nor subclass them nor add attributes to their objects,
and the list types' methods in their table order."""

import unittest

from kubrix_generic_fixture import GENERIC, INTEROP, LeakFree
from kubrix_ilist_fixture import (KINDS, LIST_ROWS, MODULE, ROWS, element, new_collection,
                                  type_name, wrapper_type)

LIST_METHODS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                "_is_assignable", "get_type", "extend", "insert", "pop", "index", "count", "sort",
                "reverse", "copy", "append", "remove", "clear", "contains"]
STATIC = {"_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"}


class ShapeTest(unittest.TestCase):
    def test_names_and_marks(self):
        for row in ROWS:
            name = type_name(row.m8)
            cls = getattr(GENERIC, name)
            with self.subTest(name):
                self.assertEqual((cls.__name__, cls.__module__), (name, MODULE))
                self.assertEqual(cls.__bases__, (object,))
                marks = vars(cls)
                for mark in ("_additional_interfaces", "_implicit_interfaces"):
                    self.assertEqual(marks[mark], {INTEROP._IterableWrapper})
                self.assertIsNone(marks["_korvex_clr_host"])
                self.assertIsNone(marks["_korvex_clr_castable_obj"])

    def test_python_code_cannot_make_or_subclass_them(self):
        for row in ROWS:
            cls = wrapper_type(row.m8)
            with self.subTest(type_name(row.m8)):
                with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                    cls()
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})

    def test_list_method_table(self):
        for row in LIST_ROWS:
            cls = wrapper_type(row.m8)
            with self.subTest(type_name(row.m8)):
                self.assertEqual([n for n in vars(cls) if n in LIST_METHODS], LIST_METHODS)
                self.assertEqual({n for n in LIST_METHODS
                                  if isinstance(vars(cls)[n], staticmethod)}, STATIC)
                for slot in ("__len__", "__getitem__", "__setitem__", "__delitem__",
                             "__contains__", "__iter__", "__add__", "__mul__", "__rmul__",
                             "__iadd__", "__imul__", "__eq__", "__hash__"):
                    self.assertIn(slot, vars(cls))
                self.assertIsInstance(vars(cls)["length"], type(type.__dict__["__name__"]))


class ObjectTest(LeakFree):
    def test_objects_have_no_attributes_of_their_own(self):
        for m8 in KINDS:
            x = new_collection(m8, [element(m8)])
            with self.subTest(m8=m8):
                with self.assertRaises(AttributeError):
                    x.anything = 1
                with self.assertRaises(AttributeError):
                    x.length = 3
                with self.assertRaises(AttributeError):
                    del x.length
                self.assertRegex(repr(x), r"^<%s\.%s object at 0x[0-9a-f]+>$"
                                 % (MODULE.replace(".", r"\."), type_name(m8)))
                self.assertEqual(str(x), repr(x))
                self.assertIsInstance(hash(x), int)


if __name__ == "__main__":
    unittest.main()
