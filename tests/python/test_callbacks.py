"""The static callback table handed to the managed side, called from Python.

Entries are read from the table the testbed stored when the drawing module
started the host. Entries returning a status are called through the probe's
`call_entry`, which returns (result, error left pending); entries returning
Python objects through ctypes.PYFUNCTYPE (the interpreter lock stays held and
a pending error is raised). An item argument is a new reference that the
entry consumes, so the tests hand it one with `new_ref`.
"""

import ctypes
import sys
import unittest
import weakref

import korvex.tessaline  # starts the host and hands the tables over
from callback_table_fixture import (ASSEMBLY, BUFFER, CONTROL, ITER, OLIST, OSEQ, RAWIO, READ, TPO,
                                    UCOL, WRITE, call, describe, function, new_ref, take)


SIZES = {READ: 11, WRITE: 13, BUFFER: 4, TPO: 1, ITER: 1, UCOL: 11, OLIST: 11, OSEQ: 3,
         RAWIO: 12}


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


class Unconvertible(object):
    """An item that no variant kind takes."""


class RaisingEq(object):
    def __eq__(self, other):
        raise ZeroDivisionError("no comparison")

    __hash__ = object.__hash__


class IndexAnswer(list):
    """A list whose own index() answers a fixed position."""

    def __init__(self, answer):
        super().__init__(["x"])
        self.answer = answer

    def index(self, item, *bounds):
        return self.answer


class TableTest(unittest.TestCase):
    def test_every_entry_is_set(self):
        for table, size in SIZES.items():
            for entry in range(1, size + 1):
                with self.subTest(table=table, entry=entry):
                    self.assertTrue(CONTROL.tb_asm_static_callback(ASSEMBLY, table, entry))


class IteratorTest(unittest.TestCase):
    def step(self, iterator):
        item = ctypes.c_void_p()
        out = VariantArg()
        result, error = call(ITER, 1, "i:ppp", id(iterator), ctypes.addressof(item),
                             ctypes.addressof(out))
        return result, error, item, out

    def test_items_then_end(self):
        value = "text"
        iterator = iter([value])
        before = sys.getrefcount(value)
        result, error, item, out = self.step(iterator)
        self.assertEqual((result, error, out.kind, out.value), (0, None, 3, id(value)))
        self.assertEqual(sys.getrefcount(value), before + 1)  # handed to the caller
        self.assertIs(take(item.value), value)
        self.assertEqual(sys.getrefcount(value), before)
        result, error, item, _ = self.step(iterator)
        self.assertEqual((result, error, item.value), (1, None, None))

    def test_failures_are_errors(self):
        def failing():
            yield 1
            raise ValueError("broken")

        broken = failing()
        next(broken)
        bad = Unconvertible()
        rows = (
            ("next raises", broken, (ValueError, "broken")),
            ("not an iterator", [1], (TypeError, "'list' object is not an iterator")),
            ("item not convertible", iter([bad]), (TypeError, "unknown variant type")),
        )
        before = sys.getrefcount(bad)
        for label, iterator, expected in rows:
            with self.subTest(label):
                result, error, item, _ = self.step(iterator)
                self.assertEqual((result, describe(error), item.value), (2, expected, None))
        self.assertEqual(sys.getrefcount(bad), before)


class UntypedCollectionTest(unittest.TestCase):
    def test_lengths(self):
        class Huge(object):
            def __len__(self):
                return 2 ** 31

            def __getitem__(self, index):
                return index

        rows = (
            ("list", 1, [1, 2, 3], 3, None),
            ("list of a str", 1, "abc", -1, SystemError),
            ("long list", 2, [1, 2], 2, None),
            ("sequence", 5, (1, 2), 2, None),
            ("sequence beyond Int32", 5, Huge(), -1, OverflowError),
            ("long sequence beyond Int32", 6, Huge(), 2 ** 31, None),
            ("sequence of an int", 6, 5, -1, TypeError),
            ("object", 8, {1: 2}, 1, None),
            ("object without length", 8, 5, -1, TypeError),
        )
        for label, entry, obj, length, error_type in rows:
            with self.subTest(label):
                result, error = call(UCOL, entry, "q:p", id(obj))
                self.assertEqual((result, type(error) if error else None), (length, error_type))

    def test_remove_at_and_clear(self):
        values = [1, 2, 3]
        rows = (
            ("remove_at", 3, "i:pi", (id(values), 1), values, [1, 3], 0, None),
            ("remove_at beyond end", 3, "i:pi", (id(values), 5), values, [1, 3], -2, IndexError),
            ("remove_at without pop", 3, "i:pi", (id(5), 0), None, None, -1, AttributeError),
            ("remove_at of a dict", 3, "i:pi", (id({}), 0), None, None, -1, KeyError),
            ("clear", 4, "i:p", (id(values),), values, [], 0, None),
            ("clear without clear", 4, "i:p", (id(5),), None, None, -1, AttributeError),
        )
        for label, entry, signature, args, target, after, code, error_type in rows:
            with self.subTest(label):
                result, error = call(UCOL, entry, signature, *args)
                self.assertEqual((result, type(error) if error else None), (code, error_type))
                if target is not None:
                    self.assertEqual(target, after)

    def test_removed_items_are_released(self):
        rows = (  # label, table, entry, signature, extra arguments (item: new reference)
            ("remove_at", UCOL, 3, "i:pi", lambda item: (1,)),
            ("remove", OLIST, 5, "i:pp", lambda item: (new_ref(item),)),
            ("clear", UCOL, 4, "i:p", lambda item: ()),
        )
        for label, table, entry, signature, extra in rows:
            with self.subTest(label):
                item = object()
                before = sys.getrefcount(item)
                values = [1, item, item, 3] if label == "clear" else [1, item, 3]
                result, error = call(table, entry, signature, id(values), *extra(item))
                self.assertEqual((result, error), (0, None))
                self.assertNotIn(item, values)
                self.assertEqual(sys.getrefcount(item), before)

    def test_get_enumerator(self):
        class NotIterator(object):
            def __iter__(self):
                return 5

        enumerator = function(UCOL, 7, ctypes.py_object, ctypes.py_object)
        values = [1, 2]
        iterator = enumerator(values)
        self.assertEqual(list(iterator), values)
        self.assertEqual(sys.getrefcount(iterator), 2)  # ours only
        for label, obj in (("not iterable", 5), ("__iter__ gives no iterator", NotIterator())):
            with self.subTest(label):
                with self.assertRaises(TypeError):
                    enumerator(obj)

    def test_fast_lists(self):
        set_fast_item = function(OLIST, 8, None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p)
        rows = (
            ("fast list", 9, ctypes.c_int32, 3),
            ("fast long list", 10, ctypes.c_int64, 3),
            ("empty fast list", 9, ctypes.c_int32, 0),
            ("empty fast long list", 10, ctypes.c_int64, 0),
        )
        values = ("a", "b", "c")
        for label, entry, count_type, count in rows:
            with self.subTest(label):
                create = function(UCOL, entry, ctypes.c_void_p, count_type,
                                  ctypes.POINTER(ctypes.c_void_p))
                slot = ctypes.c_void_p()
                items = create(count, ctypes.byref(slot))
                self.assertTrue(items)
                for index in range(count):
                    set_fast_item(items, index, new_ref(values[index]))
                created = take(slot.value)
                self.assertEqual(created, list(values[:count]))
                self.assertEqual(sys.getrefcount(created), 2)

    def test_fast_list_that_cannot_be_made(self):
        for label, entry, count_type, count in (("negative", 9, ctypes.c_int32, -1),
                                                ("huge", 10, ctypes.c_int64, 2 ** 62)):
            with self.subTest(label):
                create = function(UCOL, entry, ctypes.c_void_p, count_type,
                                  ctypes.POINTER(ctypes.c_void_p))
                slot = ctypes.c_void_p(1)
                with self.assertRaises((MemoryError, SystemError)):
                    create(count, ctypes.byref(slot))
                self.assertIsNone(slot.value)


class ListTest(unittest.TestCase):
    def get_item(self, entry, obj, index):
        out = VariantArg()
        result, error = call(entry[0], entry[1], "i:pip", id(obj), index, ctypes.addressof(out))
        return result, describe(error), out

    def test_get_item(self):
        bad = Unconvertible()
        values = [10, "twenty", bad]
        rows = (
            ("first", 0, 0, None, (6, id(10))),
            ("str", 1, 0, None, (3, id(values[1]))),
            ("index -1 is not wrapped", -1, -2, (IndexError, "list index out of range"), None),
            ("beyond end", 3, -2, (IndexError, "list index out of range"), None),
            ("not convertible", 2, -1, (TypeError, "unknown variant type"), None),
        )
        for label, index, code, error, variant in rows:
            with self.subTest(label):
                result, got_error, out = self.get_item((OLIST, 1), values, index)
                self.assertEqual((result, got_error), (code, error))
                if variant is not None:
                    self.assertEqual((out.kind, out.value), variant)
        result, error, _ = self.get_item((OLIST, 1), (1, 2), 0)
        self.assertEqual((result, error[0]), (-1, SystemError))

    def test_item_storing_entries_consume_the_item(self):
        item = object()
        rows = (
            # label, entry, signature, list, index, code, list after, error type, list holds item
            ("set_item", 2, "i:pip", [1, 2], 0, 0, [item, 2], None, True),
            ("set_item beyond end", 2, "i:pip", [1, 2], 2, -2, [1, 2], IndexError, False),
            ("set_item of a tuple", 2, "i:pip", (1, 2), 0, -1, (1, 2), SystemError, False),
            ("add", 3, "q:pp", [1, 2], None, 3, [1, 2, item], None, True),
            ("add to a tuple", 3, "q:pp", (1,), None, -1, (1,), SystemError, False),
            ("insert", 4, "i:pip", [1, 2], 1, 0, [1, item, 2], None, True),
            ("insert beyond end appends", 4, "i:pip", [1, 2], 99, 0, [1, 2, item], None, True),
            ("insert before start", 4, "i:pip", [1, 2], -99, 0, [item, 1, 2], None, True),
            ("insert into a tuple", 4, "i:pip", (1,), 0, -1, (1,), SystemError, False),
        )
        for label, entry, signature, target, index, code, after, error_type, holds in rows:
            with self.subTest(label):
                before = sys.getrefcount(item)
                args = (id(target), new_ref(item)) if index is None else \
                    (id(target), index, new_ref(item))
                result, error = call(OLIST, entry, signature, *args)
                self.assertEqual((result, type(error) if error else None), (code, error_type))
                self.assertEqual(target, after)
                self.assertEqual(sys.getrefcount(item), before + (1 if holds else 0))

    def test_search_entries(self):
        probe_item = "needle"
        equal = "".join(("nee", "dle"))  # equal, not the same object
        raising = RaisingEq()
        rows = (
            ("remove present", 5, "i:pp", ["x", equal], 0, None, ["x"]),
            ("remove absent", 5, "i:pp", ["x"], -1, ValueError, ["x"]),
            ("contains present", 6, "i:pp", ["x", equal], 1, None, None),
            ("contains absent", 6, "i:pp", ["x"], 0, None, None),
            ("contains, comparison raises", 6, "i:pp", [raising], -1,
             ZeroDivisionError, None),
            ("index_of present", 7, "i:pp", ["x", "y", equal], 2, None, None),
            ("index_of absent", 7, "i:pp", ["x"], -1, None, None),
            ("index_of in empty", 7, "i:pp", [], -1, None, None),
            ("index_of, comparison raises", 7, "i:pp", [raising], -2,
             ZeroDivisionError, None),
            ("index_of, a subclass's index() answers 5", 7, "i:pp", IndexAnswer(5), 5, None,
             None),
        )
        for label, entry, signature, target, code, error_type, after in rows:
            with self.subTest(label):
                before = sys.getrefcount(probe_item)
                result, error = call(OLIST, entry, signature, id(target), new_ref(probe_item))
                self.assertEqual((result, type(error) if error else None), (code, error_type))
                if after is not None:
                    self.assertEqual(target, after)
                self.assertEqual(sys.getrefcount(probe_item), before)
        # A negative answer is no position and never passes for a result code
        # (-1 "absent", -2 "failed").
        for answer in (-1, -2, -3, -2 ** 31):
            with self.subTest(answer=answer):
                target = IndexAnswer(answer)
                result, error = call(OLIST, 7, "i:pp", id(target), new_ref(probe_item))
                self.assertEqual((result, describe(error)), (-2, (
                    ValueError, "index() returned %d, a negative position" % answer)))


class SequenceTest(unittest.TestCase):
    def get_item(self, seq, index):
        out = VariantArg()
        result, error = call(OSEQ, 1, "i:pip", id(seq), index, ctypes.addressof(out))
        return result, describe(error), out

    def test_get_item(self):
        bad = Unconvertible()
        values = (10, "twenty", bad)
        rows = (
            ("int", values, 0, 0, None, 6),
            ("str", values, 1, 0, None, 3),
            ("beyond end", values, 3, -2, (IndexError, "tuple index out of range"), None),
            ("not convertible", values, 2, -1, (TypeError, "unknown variant type"), None),
            ("not a sequence", 5, 0, -1, TypeError, None),
        )
        for label, seq, index, code, error, kind in rows:
            with self.subTest(label):
                result, got_error, out = self.get_item(seq, index)
                if isinstance(error, type):  # the interpreter's own text
                    got_error = got_error[0]
                self.assertEqual((result, got_error), (code, error))
                if kind is not None:
                    self.assertEqual((out.kind, out.value), (kind, id(seq[index])))

    def test_fetched_items_are_kept_until_a_managed_call_returns(self):
        # The variant may point at the item itself; called here outside any
        # managed call, the items are kept (no shared slot: a later fetch
        # frees none of them) until the next call of the module returns.
        class Made(object):
            pass

        class Maker(object):
            def __len__(self):
                return 2

            def __getitem__(self, index):
                if index >= 2:
                    raise IndexError(index)
                return [Made()]  # a list: the variant points at it (kind 15)

        item = "kept by the tuple"
        before = sys.getrefcount(item)
        for _ in range(5):
            self.assertEqual(self.get_item((item,), 0)[0], 0)
        maker = Maker()
        result, _, out = self.get_item(maker, 0)
        self.assertEqual((result, out.kind), (0, 15))
        made = ctypes.cast(out.value, ctypes.py_object).value
        ref = weakref.ref(made[0])
        del made
        self.assertEqual(self.get_item(maker, 1)[0], 0)
        self.assertIsNotNone(ref())
        self.assertEqual(sys.getrefcount(item), before + 5)
        korvex.tessaline.Pen(korvex.tessaline.Color.red)
        self.assertIsNone(ref())
        self.assertEqual(sys.getrefcount(item), before)

    def test_search_entries(self):
        class Live(object):
            """A sequence that grows while it is searched."""

            def __init__(self):
                self.items = ["a", "b"]

            def __len__(self):
                return len(self.items)

            def __getitem__(self, index):
                if index == 1 and len(self.items) == 2:
                    self.items.append("late")
                return self.items[index]

        class BrokenLength(object):
            def __len__(self):
                raise ArithmeticError("no length")

            def __getitem__(self, index):
                return index

        raising = RaisingEq()
        needle = "needle"
        rows = (
            ("contains present", 2, ("x", "needle"), 1, None),
            ("contains absent", 2, ("x",), 0, None),
            ("contains in empty", 2, (), 0, None),
            ("contains reads the length at every step", 2, Live(), 0, None),
            ("contains, comparison raises", 2, (raising,), -1, ZeroDivisionError),
            ("contains, length raises", 2, BrokenLength(), -1, ArithmeticError),
            ("index_of present", 3, ("x", "y", "needle"), 2, None),
            ("index_of absent", 3, ("x",), -1, None),
            ("index_of in empty", 3, (), -1, None),
            ("index_of, comparison raises", 3, (raising,), -2, ZeroDivisionError),
            ("index_of, length raises", 3, BrokenLength(), -2, ArithmeticError),
        )
        for label, entry, seq, code, error_type in rows:
            with self.subTest(label):
                before = sys.getrefcount(needle)
                result, error = call(OSEQ, entry, "i:pp", id(seq), new_ref(needle))
                self.assertEqual((result, type(error) if error else None), (code, error_type))
                self.assertEqual(sys.getrefcount(needle), before)
        live = Live()
        self.assertEqual(call(OSEQ, 2, "i:pp", id(live), new_ref("late")), (1, None))


if __name__ == "__main__":
    unittest.main()
