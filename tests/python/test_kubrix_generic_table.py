"""The 3D module's generic arrays and lists against a plain Python list:
one table of element forms (numbers, strings, byte arrays, objects,
structs, nested int32 arrays, classes), each row read and changed through
every operation of its wrapper and through the same operation on a list
holding the same values. Where the wrappers differ from a list on purpose
(fixed-size arrays, slice assignment of the slice's own length, their own
messages), the row says what they do instead."""

import sys
import unittest

import korvex.kubrix as k

from korvex_testbed import LeakFree
from kubrix_generic_fixture import managed_array, managed_list
from kubrix_ilist_fixture import new_collection
import kubrix_list_table as table
from kubrix_list_table import TableCase, ints, v3, v4


# The table's cases over its own rows.
class ReadTest(table.ReadTest):
    pass


class WriteTest(table.WriteTest):
    pass


class ListMethodsTest(table.ListMethodsTest):
    pass


class AppendedObjectsTest(TableCase):
    """What the wrappers take from Python is given back: references of the
    values written, read or refused."""

    def test_reference_counts_return(self):
        value = "generic-%d" % id(self)
        strings = managed_list("CBE911FC", ["a"])
        array = managed_array("CBE911FC", ["a"])
        before = sys.getrefcount(value)
        for _ in range(3):
            strings.append(value)
            strings[0] = value
            strings.extend((value, value))
            strings[0:2] = [value, value]
            self.assertIn(value, strings)
            strings.index(value)
            strings.count(value)
            strings.remove(value)
            array[0] = value
            array[0:1] = (value,)
            self.assertEqual(array + [value], [value, value])
            with self.assertRaises(TypeError):
                strings.extend([value, 5])
            with self.assertRaises(ValueError):
                array[0:1] = [value, value]
        del strings, array
        self.assertEqual(sys.getrefcount(value), before)


NAN = float("nan")
MODIFIED = (r"^Proxy error\(System\.InvalidOperationException\): Collection was modified; "
            r"enumeration operation may not execute\.$")
UNORDERED = (r"^Proxy error\(System\.InvalidOperationException\): "
             r"Failed to compare two elements in the array\.$")


def same_values(a, b):
    """Equal lists of numbers, NaN equal to NaN."""
    return len(a) == len(b) and all(x == y or (x != x and y != y) for x, y in zip(a, b))


class ManagedOrderTest(LeakFree):
    """What the managed side's comparer and enumerator decide: the order a
    sort gives, the elements it cannot order, and a list changed while it
    is walked."""

    def test_sort_orders_as_the_managed_comparer(self):
        node_a, node_b = k.Node("a"), k.Node("b")
        xyz = lambda values: [(v.x, v.y, v.z) for v in values]
        # label, container, reverse flag, what the container reads as after
        # the sort (a function of it), expected.
        rows = [
            ("doubles: NaN first", lambda: managed_array("1BA766B5", [2.0, NAN, -1.0, 1.0]),
             False, list, [NAN, -1.0, 1.0, 2.0]),
            ("doubles reversed: NaN last", lambda: managed_array("1BA766B5", [2.0, NAN, 1.0]),
             True, list, [2.0, 1.0, NAN]),
            ("double list", lambda: new_collection("1BA766B5", [NAN, 3.0, NAN, 0.5]),
             False, list, [NAN, NAN, 0.5, 3.0]),
            ("Vector3 by x, y, z", lambda: managed_array("361B67C0", [v3(1, 2, 3), v3(1, 1, 5),
                                                                      v3(0, 9, 9)]),
             False, xyz, [(0, 9, 9), (1, 1, 5), (1, 2, 3)]),
            ("Vector4 list reversed", lambda: new_collection("29B75A02", [v4(0, 0, 1, 0),
                                                                          v4(0, 0, 2, 0)]),
             True, lambda x: [v.z for v in x], [2, 1]),
            ("strings", lambda: managed_list("CBE911FC", ["b", None, "B", "a"]),
             False, list, [None, "B", "a", "b"]),
            ("nodes with one null", lambda: managed_list("F44BC945", [node_a, None]),
             False, lambda x: [n and n.name for n in x], [None, "a"]),
            ("one node", lambda: new_collection("F44BC945", [node_a]),
             False, lambda x: [n.name for n in x], ["a"]),
        ]
        for label, make, reverse, read, expected in rows:
            with self.subTest(label):
                x = make()
                self.assertIsNone(x.sort(reverse=reverse))
                got = read(x)
                self.assertTrue(same_values(got, expected) if read is list else got == expected,
                                got)
        # Objects without an order: the sort fails and changes nothing.
        for label, x in (("nodes and a null", managed_list("F44BC945", [node_b, None, node_a])),
                         ("node IList", new_collection("F44BC945", [node_b, node_a]))):
            with self.subTest(label):
                with self.assertRaisesRegex(RuntimeError, UNORDERED):
                    x.sort()
                self.assertEqual([n and n.name for n in x][0], "b")

    def test_a_change_during_iteration_ends_it(self):
        # Any change of a managed List while it is walked ends the walk with
        # the managed error at the next step, whatever the count: the
        # product must report it, not end the loop quietly.
        changes = [
            ("sort", lambda x: x.sort()),
            ("reverse", lambda x: x.reverse()),
            ("same element set", lambda x: x.__setitem__(0, x[0])),
            ("append", lambda x: x.append(x[0])),
            ("pop", lambda x: x.pop()),
        ]
        for name, change in changes:
            for kind, x in (("List", managed_list("CBE911FC", ["c", "a", "b"])),
                            ("IList", new_collection("A4A29720", [3, 1, 2]))):
                with self.subTest(name, kind=kind):
                    first = x[0]
                    seen = []
                    with self.assertRaisesRegex(RuntimeError, MODIFIED):
                        for item in x:
                            seen.append(item)
                            change(x)
                    self.assertEqual(seen, [first])
        # An array's enumerator checks nothing: an element set while it is
        # walked is seen when the walk reaches it.
        x = ints([3, 1, 2])
        seen = []
        for item in x:
            seen.append(item)
            x[2] = 9
        self.assertEqual(seen, [3, 1, 9])


if __name__ == "__main__":
    unittest.main()
