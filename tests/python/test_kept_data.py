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
