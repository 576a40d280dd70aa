"""The 3D module's IList wrappers against a plain Python list: the case
table of the generic arrays and Lists, run over one list of each element
kind (int32, double, string, Vector4, int32 array, ITextureUnit, Node),
each row read and changed through every operation of its wrapper and
through the same operation on a list holding the same values."""

import unittest

import korvex.kubrix as k

import kubrix_list_table as table
from kubrix_ilist_fixture import (DOUBLE, INT32, INT32_ARRAY, NODE, STRING, TEXTURE_UNIT,
                                  VECTOR4, element, element_type, new_collection, refused,
                                  type_name)
from kubrix_generic_fixture import GENERIC, managed_array


def v4(*xyzw):
    return k.utilities.Vector4(*xyzw)


def ints(values):
    return managed_array(INT32, values)


def units(count):
    return [element(TEXTURE_UNIT, seed) for seed in range(count)]


# As the generic table's rows: element identifier, a factory of the values
# (None a null element), a value not among them, a value the element
# converter refuses, the Python class of a non-null element, sortable.
ROWS = [
    (INT32, lambda: [3, -1, 2 ** 31 - 1, -2 ** 31, 3], 9, "x", int, True),
    (DOUBLE, lambda: [1.5, -2.0, 0.25, 1.5], 9.0, "x", float, True),
    (STRING, lambda: ["b", "a", "", "b", None], "z", 5, str, False),
    (VECTOR4, lambda: [v4(1, 2, 3, 4), v4(0, 0, 0, 0), v4(1, 2, 3, 4)], v4(9, 9, 9, 9), 5,
     k.utilities.Vector4, False),
    (INT32_ARRAY, lambda: [ints([1, 2]), None, ints([])], None, 5,
     GENERIC._ArrayWrapper_A4A29720, False),
    (TEXTURE_UNIT, lambda: units(2) + [None], None, 5, element_type(TEXTURE_UNIT), False),
    (NODE, lambda: [k.Node("a"), None, k.Node("b")], k.Node("z"), 5, k.Node, False),
]

# The element converters' refusals, in the generic table's dictionary (the
# rows of this file are named "ilist").
table.REFUSED.update({("ilist", row[0]): refused(row[0])[1] for row in ROWS})


class IListRows(table.TableCase):
    def rows(self, kinds=("array", "list")):
        """(label, wrapper, model, row) of each IList row, freshly made;
        the rows take the place of the generic Lists' rows."""
        if "list" not in kinds:
            return
        for m8, values, missing, refused, cls, sortable in ROWS:
            model = values()
            label = "ilist " + m8
            wrapper = None
            with self.subTest(label, made=True):  # a row that cannot be made fails alone
                wrapper = new_collection(m8, model)
                self.assertIs(type(wrapper), getattr(GENERIC, type_name(m8)), label)
            if wrapper is not None:
                yield label, wrapper, model, ("ilist", m8, missing, refused, cls, sortable)


class ReadTest(IListRows, table.ReadTest):
    pass


class WriteTest(IListRows, table.WriteTest):
    pass


class ListMethodsTest(IListRows, table.ListMethodsTest):
    pass


if __name__ == "__main__":
    unittest.main()
