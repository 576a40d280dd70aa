"""What managed code is handed, it reads and keeps, with the call log on or
off, and a read that fails is the caller's error at once; None answered for
an unset text costs no reference; a collection without a managed object
refuses use."""

import ctypes
import re
import sys
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree

ctl = korvex_testbed.control()
im = t.imaging


class Rows(object):
    """A sequence class (no list) of rows."""

    def __init__(self, rows):
        self.rows = rows

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, index):
        return self.rows[index]


def logging_on_and_off(test):
    test.addCleanup(ctl.tb_set_call_logging, 1)
    for logging in (1, 0):
        ctl.tb_set_call_logging(logging)
        yield logging


class ReadTest(LeakFree):
    def test_a_colour_matrix_keeps_its_values(self):
        values = [[float(5 * i + j) / 4 for j in range(5)] for i in range(5)]
        for logging in logging_on_and_off(self):
            for rows in (values, Rows([tuple(r) for r in values])):
                with self.subTest(call_log=logging, rows=type(rows).__name__):
                    m = im.ColorMatrix(rows)
                    got = [[getattr(m, "matrix%d%d" % (i, j)) for j in range(5)]
                           for i in range(5)]
                    self.assertEqual(got, values)

    def test_a_bad_row_is_the_caller_s_error(self):
        good = [1.0] * 5
        for logging in logging_on_and_off(self):
            for rows in ([good, "bad", good], Rows([good, "bad", good]),
                         Rows([good, [1.0, "x"], good])):
                with self.subTest(call_log=logging, rows=rows):
                    with korvex_testbed.raises_callback_error(self, TypeError,
                                                              re.compile(r"^can't build ")):
                        im.ColorMatrix(rows)

    def test_arrays_are_read_with_the_call_log_off(self):
        collection = t.design.CategoryNameCollection(["a"])
        for logging in logging_on_and_off(self):
            with self.subTest(call_log=logging):
                collection.copy_to(["x", "y"], 0)
                with korvex_testbed.raises_callback_error(self, TypeError,
                                                          "can't build String from 'int'"):
                    collection.copy_to(Rows(["x", 5]), 0)

    def test_a_picture_s_bounds_are_filled(self):
        unit = [t.GraphicsUnit.PIXEL]
        bounds = t.Bitmap(7, 3).get_bounds(unit)
        self.assertEqual((bounds.x, bounds.y, bounds.width, bounds.height), (0, 0, 7, 3))
        self.assertEqual(unit, [t.GraphicsUnit.PIXEL])


class Draining(object):
    """A sequence whose items can be read once: reading its last item
    empties it. Counts the items read."""

    def __init__(self, items):
        self.items, self.reads = list(items), 0

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        item = self.items[index]
        self.reads += 1
        if index == len(self.items) - 1:
            self.items = []
        return item


def log_arguments(binding_class, method):
    return [args for name, args in korvex_testbed.calls(binding_class) if name == method]


class LogTest(LeakFree):
    """The call log records what the managed side read, without reading
    anything itself: with the log on or off, a call reads its Python
    arguments once and gives the same answer."""

    def test_an_argument_is_read_once(self):
        corner = k.utilities.Vector4(0, 0, 0, 1)
        rows = [
            ("triangulate", "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_PolygonM_04CAA077",
             "call_003_Triangulate", [[0, 1, 2]],
             lambda d: [list(r) for r in k.entities.PolygonModifier.triangulate([corner] * 3, d)],
             [[0, 1, 2]], r", variant\(3, \[System\.Int32\[\]#\d+\]\)$"),
            ("category names", "WrpNs_System.WrpNs_Drawing.WrpNs_Design.WrpCs_Category_1D6B641E",
             "ctor_001_CategoryNameCollection", ["a", "b"],
             lambda d: list(t.design.CategoryNameCollection(d)),
             ["a", "b"], r"^variant\(3, \['a', 'b'\]\)$"),
        ]
        for label, binding, method, items, call, expected, logged in rows:
            for logging in logging_on_and_off(self):
                with self.subTest(label, call_log=logging):
                    ctl.tb_call_log_clear()
                    source = Draining(items)
                    self.assertEqual(call(source), expected)
                    self.assertEqual(source.reads, len(items))
                    texts = log_arguments(binding, method)
                    self.assertEqual(len(texts), logging)
                    for text in texts:
                        self.assertRegex(text, logged)

    def test_an_argument_read_that_fails_is_logged_so(self):
        binding = "WrpNs_System.WrpNs_Drawing.WrpNs_Design.WrpCs_Category_1D6B641E"
        ctl.tb_call_log_clear()
        with korvex_testbed.raises_callback_error(self, TypeError):
            t.design.CategoryNameCollection(["a", 1])
        self.assertEqual(log_arguments(binding, "ctor_001_CategoryNameCollection"),
                         ["variant(2, <read failed>)"])

    def test_texts_are_logged_whole(self):
        binding = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Shading.WrpCs_LambertM_86F0D76E"
        rows = [("a\0b", '"a\\x00b"'), ("tab\there", '"tab\\x09here"'),
                ("back\\slash", '"back\\x5cslash"'), ("\xe9\U0001F600", '"\xe9\U0001F600"')]
        for name, logged in rows:
            with self.subTest(name=name):
                ctl.tb_call_log_clear()
                k.shading.LambertMaterial(name)
                self.assertEqual(log_arguments(binding, "ctor_001_LambertMaterial"), [logged])


class Raises(object):
    """A sequence of `length` items whose item `at` raises ValueError."""

    def __init__(self, length, at, item=1.0):
        self.length, self.at, self.item = length, at, item

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        if index >= self.length:
            raise IndexError(index)
        if index == self.at:
            raise ValueError("item %d refused" % index)
        return self.item


class NoLength(Raises):
    def __len__(self):
        raise ValueError("no length")


def failing_items():
    yield k.utilities.Vector2()
    raise ValueError("no more")


class CallbackErrorTest(LeakFree):
    """A Python error raised while the managed side reads an argument
    reaches the caller as the managed side reports it: the RuntimeError of
    a managed exception carrying the formatted traceback, with nothing left
    pending and nothing kept."""

    def test_readers_collect_the_error(self):
        uv = k.entities.VertexElementUV()
        image = t.Bitmap(2, 2)
        # label, call, the Python error carried, the function that raised
        # it (None: raised by a converter, no Python frame).
        rows = [
            ("sequence item", lambda: k.utilities.Matrix4(Raises(16, 3)),
             ValueError, "item 3 refused", "__getitem__"),
            ("sequence length", lambda: k.utilities.Matrix4(NoLength(16, -1)),
             ValueError, "no length", "__len__"),
            ("list item", lambda: k.utilities.Matrix4([1.0] * 15 + ["x"]),
             TypeError, "can't build 'Double' from 'str'", None),
            ("string sequence", lambda: t.design.CategoryNameCollection(Raises(2, 1, "a")),
             ValueError, "item 1 refused", "__getitem__"),
            ("iterable step", lambda: uv.add_data(failing_items()),
             ValueError, "no more", "failing_items"),
            ("object list item", lambda: setattr(image, "tag", [1, object()]),
             TypeError, "unknown variant type", None),
            ("nested row", lambda: im.ColorMatrix([[1.0] * 5, Raises(5, 4)]),
             ValueError, "item 4 refused", "__getitem__"),
        ]
        for label, call, error, message, frame in rows:
            with self.subTest(label):
                with korvex_testbed.raises_callback_error(self, error, message) as caught:
                    call()
                text = str(caught.exception)
                if frame is not None:
                    # The traceback of the Python code that raised.
                    self.assertTrue(text.startswith(korvex_testbed.CALLBACK_ERROR +
                                                    "Traceback (most recent call last):\n"), text)
                    self.assertIn(", in %s\n" % frame, text)
                self.assertIsNone(caught.exception.__context__)
            del caught


class NoneTest(LeakFree):
    def test_an_unset_text_costs_no_reference(self):
        unnamed = k.A3DObject()
        self.assertIsNone(unnamed.name)
        before = sys.getrefcount(None)
        for _ in range(10000):
            unnamed.name
        self.assertLess(abs(sys.getrefcount(None) - before), 100)


class NullCollectionTest(LeakFree):
    def test_a_collection_without_an_object_refuses_use(self):
        cls = t.design.CategoryNameCollection
        empty = cls.__new__(cls)
        for use in (lambda c: c[0], list):
            with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                use(empty)


if __name__ == "__main__":
    unittest.main()
