"""The writing and searching slots of the 3D module's generic callback table:
the full list tables (get_item, set_item, add, insert, remove, contains,
index_of) and the full sequence tables (get_item, contains, index_of) of
Node, Vector4 and int32[] elements, called as managed code calls them.

The element arrives as a managed handle that passes to the callback; the
element's result converter makes it an object of the declared type (None
for a null handle). One table of cases runs over the three elements; each
case gives the code, the error left pending, the container afterwards, and
the reference counts of the items and the live handles around the call."""

import ctypes
import sys
import unittest

import _korvex_rtprobe as probe
import korvex.kubrix as k
from korvex_testbed import PY_DECREF, wrapper_handle as handle_of
from kubrix_generic_fixture import ARRAYS, CONTROL, GENERIC, LeakFree, callback, managed_array

GET_ITEM, SET_ITEM, ADD, INSERT, REMOVE, CONTAINS, INDEX_OF = range(7)
SEQ_GET_ITEM, SEQ_CONTAINS, SEQ_INDEX_OF = range(3)


def v4(*xyzw):
    return k.utilities.Vector4(*xyzw)


def int_array(*values):
    return managed_array("A4A29720", list(values))


# name, list table position, sequence table position, two unequal elements,
# the declared type, an object of another managed type.
ELEMENTS = [
    ("Node", 1, 16, lambda: (k.Node("x"), k.Node("y")), k.Node, lambda: k.Scene()),
    ("Vector4", 5, 18, lambda: (v4(1, 2, 3, 4), v4(5, 6, 7, 8)), k.utilities.Vector4,
     lambda: k.utilities.Vector3(1, 2, 3)),
    ("int32[]", 12, 23, lambda: (int_array(1, 2), int_array(3)), GENERIC._ArrayWrapper_A4A29720,
     lambda: managed_array("1BA766B5", [1.5])),
]


class RaisingEq(object):
    def __eq__(self, other):
        raise ZeroDivisionError("no comparison")

    __hash__ = object.__hash__


def list_with(method, behaviour):
    """A list subclass whose own `method` gives what behaviour(arg) gives."""
    class Own(list):
        pass
    setattr(Own, method, lambda self, arg: behaviour(arg))
    return Own


def raising(kind, text):
    def behaviour(arg):
        raise kind(text)
    return behaviour


class Shrinking(object):
    """A sequence of three that keeps one item once its first is read."""

    def __init__(self, x, y):
        self.items = [y, y, x]

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        item = self.items[index]
        if index == 0:
            del self.items[1:]
        return item


class Measured(object):
    """A sequence whose length query fails."""

    def __len__(self):
        raise ArithmeticError("no length")

    def __getitem__(self, index):
        raise AssertionError("read without a length")


class Empty(object):
    """An empty sequence that counts the items asked for."""
    reads = 0

    def __len__(self):
        return 0

    def __getitem__(self, index):
        Empty.reads += 1
        raise IndexError(index)


class KeepsRemoved(list):
    """A list whose own remove keeps what it was given."""

    def remove(self, item):
        self.append(item)


OWN_REMOVE_RAISES = list_with("remove", raising(KeyError, "own remove"))
OWN_REMOVE_ABSENT = list_with("remove", raising(UnicodeError, "a ValueError kind"))
OWN_REMOVE_LOOKUP = list_with("remove", raising(LookupError, "not a ValueError"))
OWN_INDEX_ABSENT = list_with("index", raising(ValueError, "own index"))
OWN_INDEX_RAISES = list_with("index", raising(TypeError, "own index"))
TOO_BIG = list_with("index", lambda arg: 2 ** 31)
TOO_SMALL = list_with("index", lambda arg: -2 ** 31 - 1)
LARGEST = list_with("index", lambda arg: 2 ** 31 - 1)
HUGE = list_with("index", lambda arg: 2 ** 80)
NOT_A_NUMBER = list_with("index", lambda arg: "2")

IE = IndexError
OUT_OF_RANGE = (IE, "list assignment index out of range")
TOO_BIG_TEXT = (IE, "index too big to convert to 'Int32'")

# label, table, slot, the container made from the elements x and y, index
# (None: the slot takes none), the element handed over ("x", "y", None: a
# null handle), code, the error left pending (type, text; None: the
# interpreter's own text), the container afterwards ("X": the object made
# from the handle; None: not a plain list or tuple to compare).
CASES = [
    ("set_item", "list", SET_ITEM, lambda x, y: [y, y], 0, "x", 0, None, ["X", "y"]),
    ("set_item null", "list", SET_ITEM, lambda x, y: [y, y], 1, None, 0, None, ["y", None]),
    ("set_item -1 is not counted from the end", "list", SET_ITEM, lambda x, y: [y, y], -1, "x",
     -2, OUT_OF_RANGE, ["y", "y"]),
    ("set_item one past the end", "list", SET_ITEM, lambda x, y: [y, y], 2, "x", -2,
     OUT_OF_RANGE, ["y", "y"]),
    ("set_item into a tuple", "list", SET_ITEM, lambda x, y: (y,), 0, "x", -1, (SystemError, None),
     ["y"]),

    ("add answers 0, not the size", "list", ADD, lambda x, y: [y, y], None, "x", 0, None,
     ["y", "y", "X"]),
    ("add null", "list", ADD, lambda x, y: [y], None, None, 0, None, ["y", None]),
    ("add to a tuple", "list", ADD, lambda x, y: (y,), None, "x", -1, (SystemError, None), ["y"]),

    ("insert", "list", INSERT, lambda x, y: [y, y], 1, "x", 0, None, ["y", "X", "y"]),
    ("insert beyond the end appends", "list", INSERT, lambda x, y: [y, y], 100, "x", 0, None,
     ["y", "y", "X"]),
    ("insert -1 counts from the end", "list", INSERT, lambda x, y: [y, y], -1, "x", 0, None,
     ["y", "X", "y"]),
    ("insert before the start", "list", INSERT, lambda x, y: [y, y], -2 ** 31, "x", 0, None,
     ["X", "y", "y"]),
    ("insert null", "list", INSERT, lambda x, y: [y], 0, None, 0, None, [None, "y"]),
    ("insert into a tuple", "list", INSERT, lambda x, y: (y,), 0, "x", -1, (SystemError, None),
     ["y"]),

    ("remove the first equal", "list", REMOVE, lambda x, y: [y, x, x], None, "x", 1, None,
     ["y", "x"]),
    ("remove absent", "list", REMOVE, lambda x, y: [y], None, "x", 0, None, ["y"]),
    ("remove null", "list", REMOVE, lambda x, y: [y, None], None, None, 1, None, ["y"]),
    ("remove, the list's own remove", "list", REMOVE, lambda x, y: KeepsRemoved([y]), None, "x",
     1, None, ["y", "X"]),
    ("remove, comparison raises", "list", REMOVE, lambda x, y: [RaisingEq()], None, "x", -1,
     (ZeroDivisionError, "no comparison"), None),
    ("remove, own remove raises", "list", REMOVE, lambda x, y: OWN_REMOVE_RAISES([y]), None, "x",
     -1, (KeyError, "'own remove'"), None),
    ("remove, own remove raises a ValueError kind", "list", REMOVE,
     lambda x, y: OWN_REMOVE_ABSENT([y]), None, "x", 0, None, None),
    ("remove, own remove raises LookupError", "list", REMOVE,
     lambda x, y: OWN_REMOVE_LOOKUP([y]), None, "x", -1, (LookupError, "not a ValueError"), None),

    ("contains", "list", CONTAINS, lambda x, y: [y, x], None, "x", 1, None, ["y", "x"]),
    ("contains absent", "list", CONTAINS, lambda x, y: [y], None, "x", 0, None, ["y"]),
    ("contains null", "list", CONTAINS, lambda x, y: [y, None], None, None, 1, None, ["y", None]),
    ("contains, comparison raises", "list", CONTAINS, lambda x, y: [RaisingEq()], None, "x", -1,
     (ZeroDivisionError, "no comparison"), None),
    ("contains, own index raises ValueError", "list", CONTAINS,
     lambda x, y: OWN_INDEX_ABSENT([x]), None, "x", 0, None, None),
    ("contains, own index raises TypeError", "list", CONTAINS,
     lambda x, y: OWN_INDEX_RAISES([x]), None, "x", -1, (TypeError, "own index"), None),

    ("index_of", "list", INDEX_OF, lambda x, y: [y, y, x, x], None, "x", 2, None,
     ["y", "y", "x", "x"]),
    ("index_of absent", "list", INDEX_OF, lambda x, y: [y], None, "x", -1, None, ["y"]),
    ("index_of in an empty list", "list", INDEX_OF, lambda x, y: [], None, "x", -1, None, []),
    ("index_of null", "list", INDEX_OF, lambda x, y: [y, None], None, None, 1, None,
     ["y", None]),
    ("index_of, comparison raises", "list", INDEX_OF, lambda x, y: [RaisingEq()], None, "x", -2,
     (ZeroDivisionError, "no comparison"), None),
    ("index_of, own index raises ValueError", "list", INDEX_OF,
     lambda x, y: OWN_INDEX_ABSENT([x]), None, "x", -1, None, None),
    ("index_of, own index raises TypeError", "list", INDEX_OF,
     lambda x, y: OWN_INDEX_RAISES([x]), None, "x", -2, (TypeError, "own index"), None),
    ("index_of 2**31 - 1", "list", INDEX_OF, lambda x, y: LARGEST(), None, "x", 2 ** 31 - 1,
     None, None),
    ("index_of 2**31", "list", INDEX_OF, lambda x, y: TOO_BIG(), None, "x", -2, TOO_BIG_TEXT,
     None),
    ("index_of -2**31 - 1", "list", INDEX_OF, lambda x, y: TOO_SMALL(), None, "x", -2,
     (IE, "index too small to convert to 'Int32'"), None),
    ("index_of 2**80", "list", INDEX_OF, lambda x, y: HUGE(), None, "x", -2, (OverflowError, None),
     None),
    ("index_of not a number", "list", INDEX_OF, lambda x, y: NOT_A_NUMBER(), None, "x", -2,
     (TypeError, None), None),

    ("sequence contains", "seq", SEQ_CONTAINS, lambda x, y: (y, x), None, "x", 1, None,
     ["y", "x"]),
    ("sequence contains absent", "seq", SEQ_CONTAINS, lambda x, y: (y,), None, "x", 0, None,
     ["y"]),
    ("sequence contains null", "seq", SEQ_CONTAINS, lambda x, y: (y, None), None, None, 1, None,
     ["y", None]),
    ("sequence contains, comparison raises", "seq", SEQ_CONTAINS, lambda x, y: (RaisingEq(),),
     None, "x", -1, (ZeroDivisionError, "no comparison"), None),
    ("sequence contains, length raises", "seq", SEQ_CONTAINS, lambda x, y: Measured(), None, "x",
     -1, (ArithmeticError, "no length"), None),
    ("sequence contains reads the length before each item", "seq", SEQ_CONTAINS, Shrinking,
     None, "x", 0, None, ["y"]),
    ("sequence contains, not a sequence", "seq", SEQ_CONTAINS, lambda x, y: 5, None, "x", -1,
     (TypeError, None), None),

    ("sequence index_of", "seq", SEQ_INDEX_OF, lambda x, y: (y, y, x, x), None, "x", 2, None,
     ["y", "y", "x", "x"]),
    ("sequence index_of absent", "seq", SEQ_INDEX_OF, lambda x, y: (y,), None, "x", -1, None,
     ["y"]),
    ("sequence index_of null", "seq", SEQ_INDEX_OF, lambda x, y: (y, None), None, None, 1, None,
     ["y", None]),
    ("sequence index_of, comparison raises", "seq", SEQ_INDEX_OF, lambda x, y: (RaisingEq(),),
     None, "x", -2, (ZeroDivisionError, "no comparison"), None),
    ("sequence index_of, length raises", "seq", SEQ_INDEX_OF, lambda x, y: Measured(), None, "x",
     -2, (ArithmeticError, "no length"), None),
    ("sequence index_of reads the length once", "seq", SEQ_INDEX_OF, Shrinking, None, "x", -2,
     (IE, "list index out of range"), ["y"]),
    ("sequence index_of in an empty sequence asks for no item", "seq", SEQ_INDEX_OF,
     lambda x, y: Empty(), None, "x", -1, None, None),
]


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


def contents(target):
    """The items a container holds (a test sequence's own list)."""
    return target if isinstance(target, (list, tuple)) else getattr(target, "items", ())


def refcounts(*objects):
    return [sys.getrefcount(obj) for obj in objects]


def describe(error):
    return None if error is None else (type(error), str(error))


class CallbackTableTest(LeakFree):
    def new_handle(self, element):
        """A new managed handle of the element's object (which the callback
        takes over), or a null handle for None."""
        return CONTROL.tb_handle_dup(handle_of(element)) if element is not None else None

    def call(self, slot, target, index, element, position):
        """(code, error left pending) of a writing or searching slot."""
        address = ARRAYS.tbg_generic_slot(position, slot)
        self.assertTrue(address, (position, slot))
        handle = self.new_handle(element) or 0
        if index is None:
            return probe.call_entry(address, "i:pp", id(target), handle)
        return probe.call_entry(address, "i:pip", id(target), index, handle)

    def test_every_slot(self):
        doubles = CONTROL.tb_double_frees()
        for name, list_position, seq_position, make, declared, _ in ELEMENTS:
            for label, table, slot, build, index, given, code, error, after in CASES:
                with self.subTest(element=name, case=label):
                    x, y = make()
                    target = build(x, y)
                    symbols = {"x": x, "y": y, None: None}
                    before = list(contents(target))
                    counts = refcounts(x, y)
                    live = CONTROL.tb_live_handles()
                    position = list_position if table == "list" else seq_position
                    got_code, got_error = self.call(slot, target, index, symbols[given],
                                                    position)
                    got_error = describe(got_error)
                    if error is not None and error[1] is None:
                        got_error = got_error and (got_error[0], None)
                    self.assertEqual((got_code, got_error), (code, error))
                    made = 0
                    if after is not None:
                        self.assertEqual(len(contents(target)), len(after))
                        for i, symbol in enumerate(after):
                            if symbol != "X":
                                self.assertIs(contents(target)[i], symbols[symbol])
                                continue
                            made += 1
                            # Exactly the declared type, the element's own
                            # managed object, held by the list alone.
                            self.assertIs(type(target[i]), declared)
                            self.assertIsNot(target[i], x)
                            self.assertEqual(target[i], x)
                            self.assertTrue(CONTROL.tb_handle_same_object(
                                handle_of(target[i]), handle_of(x)))
                            self.assertEqual(sys.getrefcount(target[i]), 2)
                        # The items the list dropped lost its reference;
                        # no other reference was taken or lost.
                    changes = [sum(i is obj for i in contents(target)) -
                               sum(i is obj for i in before) for obj in (x, y)]
                    self.assertEqual(refcounts(x, y), [c + d for c, d in zip(counts, changes)])
                    # A handle that no object kept is freed once.
                    self.assertEqual(CONTROL.tb_live_handles(), live + made)
                    self.assertEqual(CONTROL.tb_double_frees(), doubles)
                    del target, before
                self.assertEqual(CONTROL.tb_double_frees(), doubles)
        self.assertEqual(Empty.reads, 0)


    def test_reading_slots_count_sequences_from_the_end(self):
        for name, list_position, seq_position, make, _, _ in ELEMENTS:
            with self.subTest(element=name):
                x, y = make()
                # What the reader fills: the Node's handle, or a VariantArg
                # whose value is the struct's or the array's handle.
                record = ctypes.c_void_p if name == "Node" else VariantArg
                out = record()
                read = callback(list_position, GET_ITEM, ctypes.c_int, ctypes.py_object,
                                ctypes.c_int32, ctypes.POINTER(record))
                self.assertEqual(read([y, x], 1, ctypes.byref(out)), 0)
                self.assertEqual(out.value, handle_of(x))
                with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                    read([y, x], -1, ctypes.byref(out))
                read = callback(seq_position, SEQ_GET_ITEM, ctypes.c_int, ctypes.py_object,
                                ctypes.c_int32, ctypes.POINTER(ctypes.c_void_p),
                                ctypes.POINTER(record))
                item, out = ctypes.c_void_p(), record()
                before = sys.getrefcount(x)
                self.assertEqual(read((y, x), -1, ctypes.byref(item), ctypes.byref(out)), 0)
                self.assertEqual((item.value, out.value), (id(x), handle_of(x)))
                PY_DECREF(x)  # the item handed over
                self.assertEqual(sys.getrefcount(x), before)
                with self.assertRaisesRegex(IndexError, "^tuple index out of range$"):
                    read((y, x), -3, ctypes.byref(item), ctypes.byref(out))
        # The list reader keeps what it read until a managed call returns.
        k.Node("flush")

    def test_a_handle_of_another_type_gives_the_declared_type(self):
        for name, list_position, _, _, declared, other in ELEMENTS:
            with self.subTest(element=name):
                foreign = other()
                target = []
                live = CONTROL.tb_live_handles()
                self.assertEqual(self.call(ADD, target, None, foreign, list_position), (0, None))
                self.assertIs(type(target[0]), declared)
                self.assertTrue(CONTROL.tb_handle_same_object(handle_of(target[0]),
                                                              handle_of(foreign)))
                self.assertEqual(CONTROL.tb_live_handles(), live + 1)
                del target[:]
                self.assertEqual(CONTROL.tb_live_handles(), live)


if __name__ == "__main__":
    unittest.main()
