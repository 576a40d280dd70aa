"""Booleans, integers of every width, Single, Double and Guid: the argument
converters through the runtime probe, and the read and write entries of the
static callback table as managed code calls them."""

import ctypes
import decimal
import math
import sys
import unittest
import uuid

import _korvex_rtprobe as probe
from callback_table_fixture import READ, WRITE, call, describe, function

D = decimal.Decimal
DT = decimal.DecimalTuple

# name, probe converter, lowest, highest
WIDTHS = (
    ("SByte", probe.conv_int8, -2 ** 7, 2 ** 7 - 1),
    ("Byte", probe.conv_uint8, 0, 2 ** 8 - 1),
    ("Int16", probe.conv_int16, -2 ** 15, 2 ** 15 - 1),
    ("UInt16", probe.conv_uint16, 0, 2 ** 16 - 1),
    ("Int32", probe.conv_int32, -2 ** 31, 2 ** 31 - 1),
    ("UInt32", probe.conv_uint32, 0, 2 ** 32 - 1),
    ("Int64", probe.conv_int64, -2 ** 63, 2 ** 63 - 1),
    ("UInt64", probe.conv_uint64, 0, 2 ** 64 - 1),
)
CONVERTERS = {name: conv for name, conv, _, _ in WIDTHS}

# Marks a row whose error is CPython's own: only its type is compared.
CPYTHON = object()


def outcome(convert, value):
    """The value converted, or (error type, message)."""
    try:
        return convert(value)
    except Exception as error:  # the row under test names the expected one
        return type(error), str(error)


class IntSub(int):
    pass


class FloatSub(float):
    pass


class IntegerTest(unittest.TestCase):
    def check(self, rows):
        for name, value, expected in rows:
            with self.subTest(target=name, value=value):
                before = sys.getrefcount(value)
                got = outcome(CONVERTERS[name], value)
                if isinstance(expected, tuple) and expected[1] is CPYTHON:
                    self.assertIsInstance(got, tuple)
                    self.assertEqual(got[0], expected[0])
                else:
                    self.assertEqual(got, expected)
                    self.assertIs(type(got), type(expected))
                # a small int result may be the cached input object itself
                self.assertEqual(sys.getrefcount(value) - (got is value), before)

    def test_ints_at_their_limits(self):
        rows = []
        for name, _, low, high in WIDTHS:
            rows += [(name, low, low), (name, high, high), (name, IntSub(high), high)]
            if name.endswith("64"):
                rows += [(name, high + 1, (OverflowError, CPYTHON)),
                         (name, low - 1, (OverflowError, CPYTHON))]
            else:
                rows.append((name, high + 1,
                             (OverflowError, "value too big to convert to '%s'" % name)))
                rows.append((name, low - 1, (OverflowError, CPYTHON) if low == 0 else
                             (OverflowError, "value too small to convert to '%s'" % name)))
            rows.append((name, 2 ** 64, (OverflowError, CPYTHON)))
        self.check(rows)

    def test_refused_types(self):
        rows = []
        for name, _, _, _ in WIDTHS:
            for value, type_name in ((True, "bool"), (False, "bool"), ("1", "str"),
                                     (None, "NoneType"), (1j, "complex")):
                rows.append((name, value, (TypeError, "can't build '%s' from '%s'"
                                           % (name, type_name))))
        self.check(rows)

    def test_floats(self):
        # In range: truncated toward zero. Outside the width and for
        # infinities: the int messages; NaN: not a number.
        rows = []
        for name, _, low, high in WIDTHS:
            big = (OverflowError, "value too big to convert to '%s'" % name)
            small = (OverflowError, "value too small to convert to '%s'" % name)
            rows += [
                (name, 2.9, 2), (name, FloatSub(2.9), 2), (name, -0.9, 0), (name, 0.0, 0),
                (name, float("inf"), big), (name, float("-inf"), small),
                (name, float("nan"), (OverflowError, "value is not a number")),
                (name, float(high + 1), big),
            ]
            if low < 0:
                rows += [(name, -2.9, -2), (name, float(low), low),
                         (name, float(low) * 2, small)]
            else:
                rows += [(name, -1.0, small), (name, -2.9, small)]
            if high < 2 ** 53:
                rows += [(name, high + 0.5, high)]
            if low < 0 and -low < 2 ** 53:
                rows += [(name, low - 0.5, low), (name, low - 1.0, small)]
        rows += [
            ("Byte", 300.0, (OverflowError, "value too big to convert to 'Byte'")),
            ("Int64", float(2 ** 63 - 1024), 2 ** 63 - 1024),
            ("UInt64", float(2 ** 64 - 2048), 2 ** 64 - 2048),
            ("UInt64", float(2 ** 63), 2 ** 63),
        ]
        self.check(rows)

    def test_decimals(self):
        rows = []
        for name, _, low, high in WIDTHS:
            large = (OverflowError, "value too large for '%s'" % name)
            small = (OverflowError, "value too small for '%s'" % name)
            rows += [(name, D(high), high), (name, D(high).as_tuple(), high),
                     (name, D(high + 1), large), (name, D(low), low),
                     (name, D("1.9"), 1), (name, D("1E+2"), 100), (name, D("0E+1000"), 0),
                     (name, D("-0.5"), 0 if low < 0 else small),
                     (name, D("-0"), 0 if low < 0 else small),
                     (name, D("Infinity"),
                      (OverflowError, "value too large for .Net '%s'" % name)),
                     (name, D("-Infinity"),
                      (OverflowError, "value too large for .Net '%s'" % name)),
                     (name, D("NaN"), (OverflowError, "value is not a number")),
                     (name, D("sNaN"), (OverflowError, "value is not a number")),
                     # the largest value with its last digit moved into the
                     # exponent, and one step past it
                     (name, D(high // 10 * 10), high // 10 * 10),
                     (name, DT(0, tuple(map(int, str(high // 10 + 1))), 1), large)]
            if low < 0:
                rows += [(name, D(low - 1), small),
                         (name, DT(1, tuple(map(int, str(-low // 10 + 1))), 1), small)]
        rows += [
            ("SByte", D(-128), -128),
            ("SByte", D(-129), (OverflowError, "value too small for 'SByte'")),
            ("SByte", D("13E+1"), (OverflowError, "value too large for 'SByte'")),
            ("SByte", D("12E+1"), 120),
            ("SByte", D("-12E+1"), -120),
            ("SByte", D("127.99"), 127),
            ("SByte", D("-128.99"), -128),
            ("Int32", D("-0.5"), 0),
            ("UInt32", D("-0.5"), (OverflowError, "value too small for 'UInt32'")),
            ("Int64", D("9.223372036854775807E+18"), 2 ** 63 - 1),
            ("UInt64", D("1.8446744073709551615E+19"), 2 ** 64 - 1),
            ("Int32", D("0.000001"), 0),
            ("Int32", DT(0, (1,), 10 ** 30), (OverflowError, "value too large for 'Int32'")),
            ("Int32", DT(1, (1,), 10 ** 30), (OverflowError, "value too small for 'Int32'")),
            ("Int32", DT(0, (0,), 10 ** 30), 0),
            ("Int32", DT(0, (9, 9), -10 ** 30), 0),
            ("Int32", DT(0, (1,), "x"),
             (TypeError, "can't build 'Int32' from exponent value 'x'")),
            ("Int32", DT(0, (1,), 1.5), (TypeError, "unknown exponent type 'float'")),
            ("Int32", DT(0, (1, 10), 0), (ValueError, "coefficient must be a tuple of digits")),
            ("Int32", DT(0, (1, -1), 0), (ValueError, "coefficient must be a tuple of digits")),
            ("Int32", DT(0, 5, 0), (TypeError, "coefficient must be a tuple of digits")),
        ]
        self.check(rows)

    def test_special_exponents(self):
        rows = (
            (5, "Decimal", False),
            (IntSub(-3), "Decimal", False),
            ("F", "Decimal", (OverflowError, "value too large for .Net 'Decimal'")),
            ("n", "Decimal", (OverflowError, "value is not a number")),
            ("N", "Decimal", (OverflowError, "value is not a number")),
            ("f", "Int32", (TypeError, "can't build 'Int32' from exponent value 'f'")),
            (None, "Int32", (TypeError, "unknown exponent type 'NoneType'")),
        )
        for exponent, target, expected in rows:
            with self.subTest(exponent=exponent):
                self.assertEqual(outcome(lambda e: probe.exponent_refused(e, target), exponent),
                                 expected)


class BoolTest(unittest.TestCase):
    def test_only_bool(self):
        rows = ((True, 1), (False, 0), (1, (TypeError, "can't build bool from 'int'")),
                (None, (TypeError, "can't build bool from 'NoneType'")),
                (0.0, (TypeError, "can't build bool from 'float'")))
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(outcome(probe.conv_bool, value), expected)


FLT_MAX = 3.4028234663852886e38


class FloatTest(unittest.TestCase):
    def test_conversions(self):
        big = 2 ** 54 + 2 ** 30 + 1  # rounded once: up; rounded twice: down
        rows = (
            (probe.conv_double, 1, 1.0),
            (probe.conv_double, IntSub(-7), -7.0),
            (probe.conv_double, 2.5, 2.5),
            (probe.conv_double, FloatSub(0.1), 0.1),
            (probe.conv_double, 2 ** 53 + 1, 2.0 ** 53),
            (probe.conv_double, 2 ** 64 - 1, 2.0 ** 64),
            (probe.conv_double, -2 ** 63, -2.0 ** 63),
            (probe.conv_double, float("inf"), float("inf")),
            (probe.conv_double, 2 ** 64, (OverflowError, CPYTHON)),
            (probe.conv_double, -2 ** 63 - 1, (OverflowError, CPYTHON)),
            (probe.conv_single, 1, 1.0),
            (probe.conv_single, 0.1, 0.10000000149011612),
            (probe.conv_single, 2 ** 24 + 1, 2.0 ** 24),
            (probe.conv_single, big, float(2 ** 54 + 2 ** 31)),
            (probe.conv_single, 2 ** 64 - 1, 2.0 ** 64),
            (probe.conv_single, FLT_MAX, FLT_MAX),
            (probe.conv_single, FLT_MAX + 2.0 ** 102, FLT_MAX),
            (probe.conv_single, FLT_MAX + 2.0 ** 103, float("inf")),
            (probe.conv_single, 1e300, float("inf")),
            (probe.conv_single, -1e300, float("-inf")),
            (probe.conv_single, 2 ** 64, (OverflowError, CPYTHON)),
        )
        for convert, value, expected in rows:
            with self.subTest(convert=convert.__name__, value=value):
                before = sys.getrefcount(value)
                got = outcome(convert, value)
                if isinstance(expected, tuple):
                    self.assertEqual(got[0], expected[0])
                else:
                    self.assertEqual(got, expected)
                self.assertEqual(sys.getrefcount(value), before)

    def test_nan_and_negative_zero(self):
        for convert in (probe.conv_single, probe.conv_double):
            with self.subTest(convert=convert.__name__):
                self.assertTrue(math.isnan(convert(float("nan"))))
                self.assertEqual(math.copysign(1.0, convert(-0.0)), -1.0)

    def test_refused_types(self):
        for convert, name in ((probe.conv_single, "Single"), (probe.conv_double, "Double")):
            for value, type_name in ((True, "bool"), (D(1), "decimal.Decimal"), ("1", "str"),
                                     (None, "NoneType")):
                with self.subTest(target=name, value=value):
                    self.assertEqual(outcome(convert, value),
                                     (TypeError, "can't build '%s' from '%s'" % (name, type_name)))


SEQUENTIAL = uuid.UUID(bytes_le=bytes(range(16)))


class ShortUuid(uuid.UUID):
    @property
    def bytes_le(self):
        return b"short"


class RaisingUuid(uuid.UUID):
    @property
    def bytes_le(self):
        raise ZeroDivisionError("no bytes")


class GuidTest(unittest.TestCase):
    def test_worked_encoding(self):
        self.assertEqual(str(SEQUENTIAL), "03020100-0504-0706-0809-0a0b0c0d0e0f")
        self.assertEqual(probe.conv_guid(SEQUENTIAL), bytes(range(16)))
        self.assertEqual(probe.guid_to_uuid(bytes(range(16))), SEQUENTIAL)

    def test_round_trips(self):
        for value in (SEQUENTIAL, uuid.UUID(int=0), uuid.UUID(int=2 ** 128 - 1), uuid.uuid4()):
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                back = probe.guid_to_uuid(probe.conv_guid(value))
                self.assertEqual(back, value)
                self.assertIs(type(back), uuid.UUID)
                self.assertEqual(sys.getrefcount(back), 2)
                self.assertEqual(sys.getrefcount(value), before)

    def test_refused(self):
        rows = (
            ("x", (TypeError, "can't build Guid from 'str'")),
            (None, (TypeError, "can't build Guid from 'NoneType'")),
            (SEQUENTIAL.bytes_le, (TypeError, "can't build Guid from 'bytes'")),
            (ShortUuid(int=5), (ValueError, "bytes_le of 'ShortUuid' is not 16 bytes")),
            (RaisingUuid(int=5), (ZeroDivisionError, "no bytes")),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(outcome(probe.conv_guid, value), expected)


class Falsy(object):
    def __bool__(self):
        return False


class RaisingBool(object):
    def __bool__(self):
        raise ZeroDivisionError("no truth")


class ReadEntryTest(unittest.TestCase):
    def test_read_bool(self):
        rows = ((True, 1, None), (False, 0, None), ([], 0, None), ([0], 1, None),
                (Falsy(), 0, None),
                # a failed truth test is an error, never true
                (RaisingBool(), 0, (ZeroDivisionError, "no truth")))
        for value, expected, error in rows:
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                result, raised = call(READ, 2, "i:p", id(value))
                self.assertEqual((result, describe(raised)), (expected, error))
                self.assertEqual(sys.getrefcount(value), before)

    def test_read_vers_long(self):
        failure = "can't build integer value from '%s'"
        rows = (
            (0, 1, 0), (2 ** 31 - 1, 1, 2 ** 31 - 1), (-2 ** 31, 1, -2 ** 31),
            (2 ** 31, 2, 2 ** 31), (-2 ** 31 - 1, 2, -2 ** 31 - 1),
            (-2 ** 63, 2, -2 ** 63), (2 ** 63 - 1, 2, 2 ** 63 - 1),
            (2 ** 63, 3, 2 ** 63), (2 ** 64 - 1, 3, 2 ** 64 - 1),
            (2 ** 64, 0, (TypeError, failure % "int")),
            (-2 ** 63 - 1, 0, (TypeError, failure % "int")),
            ("7", 0, (TypeError, failure % "str")),
            (7.5, 0, (TypeError, failure % "float")),
            (IntSub(-5), 1, -5),
        )
        for value, form, expected in rows:
            with self.subTest(value=value):
                out = ctypes.c_uint64(0xDEADBEEF)
                before = sys.getrefcount(value)
                result, error = call(READ, 3, "i:pp", id(value), ctypes.addressof(out))
                self.assertEqual(result, form)
                if form == 0:
                    self.assertEqual(describe(error), expected)
                else:
                    self.assertIsNone(error)
                    self.assertEqual(out.value, expected % 2 ** 64)
                self.assertEqual(sys.getrefcount(value), before)

    def test_read_double(self):
        rows = ((1.5, 1, 1.5), (3, 1, 3.0), (FloatSub(-0.25), 1, -0.25),
                (-1.0, 1, -1.0), ("x", 0, TypeError), (2 ** 1024, 0, OverflowError))
        for value, expected, outcome_ in rows:
            with self.subTest(value=value):
                out = ctypes.c_double(7.0)
                result, error = call(READ, 4, "i:pp", id(value), ctypes.addressof(out))
                self.assertEqual(result, expected)
                if expected:
                    self.assertEqual((out.value, error), (outcome_, None))
                else:
                    self.assertIsInstance(error, outcome_)

    def test_read_guid(self):
        read = function(READ, 11, None, ctypes.py_object, ctypes.c_void_p)
        out = (ctypes.c_uint8 * 16)()
        before = sys.getrefcount(SEQUENTIAL)
        read(SEQUENTIAL, ctypes.addressof(out))
        self.assertEqual(bytes(out), bytes(range(16)))
        self.assertEqual(sys.getrefcount(SEQUENTIAL), before)
        for value, error in ((ShortUuid(int=5), ValueError),
                             (RaisingUuid(int=5), ZeroDivisionError)):
            with self.subTest(value=type(value).__name__):
                out = (ctypes.c_uint8 * 16)(*range(1, 17))
                with self.assertRaises(error):
                    read(value, ctypes.addressof(out))
                self.assertEqual(bytes(out), bytes(16))  # nothing half-written


class WriteEntryTest(unittest.TestCase):
    def test_numbers(self):
        rows = (
            (2, ctypes.c_bool, (True, False)),
            (3, ctypes.c_int32, (0, -2 ** 31, 2 ** 31 - 1)),
            (4, ctypes.c_uint32, (0, 2 ** 32 - 1)),
            (5, ctypes.c_int64, (-2 ** 63, 2 ** 63 - 1)),
            (6, ctypes.c_uint64, (0, 2 ** 63, 2 ** 64 - 1)),
            (7, ctypes.c_double, (1.5, -0.0, float("inf"), 1e-310)),
        )
        for entry, argtype, values in rows:
            write = function(WRITE, entry, ctypes.py_object, argtype)
            for value in values:
                with self.subTest(entry=entry, value=value):
                    result = write(value)
                    self.assertIs(type(result), type(value))
                    self.assertEqual(result, value)
                    if isinstance(value, float):
                        self.assertEqual(math.copysign(1.0, result), math.copysign(1.0, value))
        self.assertIs(function(WRITE, 2, ctypes.py_object, ctypes.c_bool)(True), True)
        big = function(WRITE, 6, ctypes.py_object, ctypes.c_uint64)(2 ** 64 - 1)
        self.assertEqual(sys.getrefcount(big), 2)  # ours only

    def test_round_trips_through_the_converters(self):
        # A value written for managed code converts back to the same native
        # value through the argument converter of its width.
        rows = ((3, ctypes.c_int32, "Int32", (-2 ** 31, 2 ** 31 - 1)),
                (4, ctypes.c_uint32, "UInt32", (2 ** 32 - 1,)),
                (5, ctypes.c_int64, "Int64", (-2 ** 63, 2 ** 63 - 1)),
                (6, ctypes.c_uint64, "UInt64", (2 ** 64 - 1,)))
        for entry, argtype, name, values in rows:
            for value in values:
                with self.subTest(target=name, value=value):
                    written = function(WRITE, entry, ctypes.py_object, argtype)(value)
                    self.assertEqual(CONVERTERS[name](written), value)
        for value in (0.1, -1e308, 5e-324):
            with self.subTest(value=value):
                written = function(WRITE, 7, ctypes.py_object, ctypes.c_double)(value)
                self.assertEqual(probe.conv_double(written), value)

    def test_guid(self):
        write = function(WRITE, 12, ctypes.py_object, ctypes.c_void_p)
        data = (ctypes.c_uint8 * 16)(*range(16))
        result = write(ctypes.addressof(data))
        self.assertEqual(result, SEQUENTIAL)
        self.assertEqual(sys.getrefcount(result), 2)  # ours only
        self.assertEqual(probe.conv_guid(result), bytes(range(16)))
        with self.assertRaises(ValueError) as caught:
            write(None)
        self.assertEqual(str(caught.exception), "invalid Guid buffer")


if __name__ == "__main__":
    unittest.main()
