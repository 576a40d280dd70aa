"""Decimal conversions: Python values to the four-word managed Decimal record
(lo, mid, hi, flags) and back.

Toward the managed side every value is converted twice, through the
parameter converter (probe) and through the read entry that managed code
calls; both must agree. Results come back through the write entry.
"""

import ctypes
import decimal
import random
import sys
import unittest
from decimal import Decimal, DecimalTuple

import korvex.tessaline  # noqa: F401  (starts the host and hands the tables over)
import korvex_testbed
import _korvex_rtprobe as probe

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
CONTROL = korvex_testbed.control()
READ, WRITE = 1, 2
MAX = 2 ** 96 - 1
ALL_ONES = 0xFFFFFFFF
NEG = 0x80000000
Record = ctypes.c_uint32 * 4
GARBAGE = (0xDEADBEEF,) * 4


def entry(table, number):
    found = CONTROL.tb_asm_static_callback(ASSEMBLY, table, number)
    if not found:
        raise AssertionError("no entry %d.%d" % (table, number))
    return found


def words(mantissa, scale=0, negative=False):
    return (mantissa & ALL_ONES, (mantissa >> 32) & ALL_ONES, mantissa >> 64,
            scale << 16 | (NEG if negative else 0))


def outcome(call):
    """The words, or (error type, text)."""
    try:
        return call()
    except Exception as error:  # noqa: BLE001  (the error is the result)
        return type(error), str(error)


def read_entry(number, obj):
    """Read entry `number` on obj: the words, or (error type, text)."""
    record = Record(*GARBAGE)
    result, error = probe.call_entry(entry(READ, number), "i:pp", id(obj),
                                     ctypes.addressof(record))
    if error is not None:
        if result != 0:
            raise AssertionError("error %r with result %r" % (error, result))
        return type(error), str(error)
    if result != 1:
        raise AssertionError("result %r without an error" % result)
    return tuple(record)


WRITE_DECIMAL = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(entry(WRITE, 8))


def oracle(value):
    """The record of a finite Decimal, worked out with the decimal module:
    at most 29 significant digits and 28 places, rounded once, half to even,
    one place fewer when 29 digits do not fit 96 bits."""
    ctx = decimal.Context(prec=2000, Emax=10 ** 6, Emin=-10 ** 6)
    sign, _, exponent = value.as_tuple()
    if value.is_zero():
        return (0, 0, 0, 0)
    adjusted = value.adjusted()
    if adjusted > 28:
        return OverflowError, "value too large for .Net decimal"
    kept = max(exponent, -28, adjusted - 28)
    while True:
        scaled = ctx.scaleb(ctx.copy_abs(value), -kept)
        mantissa = int(scaled.to_integral_value(rounding=decimal.ROUND_HALF_EVEN, context=ctx))
        if mantissa <= MAX:
            break
        if kept >= 0:
            return OverflowError, "value too large for .Net decimal"
        kept += 1
    if kept > 0:
        mantissa *= 10 ** kept
        if mantissa > MAX:
            return OverflowError, "value too large for .Net decimal"
        kept = 0
    if mantissa == 0:
        return (0, 0, 0, 0)
    return words(mantissa, -kept, sign == 1)


class ConversionCase(unittest.TestCase):
    def to_record(self, obj):
        """obj through the parameter converter and read entry 5, which must
        agree and leave obj's reference count as it was."""
        before = sys.getrefcount(obj)
        through_converter = outcome(lambda: probe.decimal_words("any", obj))
        through_entry = read_entry(5, obj)
        self.assertEqual(through_converter, through_entry)
        if not (type(obj) is int and -5 <= obj <= 256):  # cached ints fill the words too
            self.assertEqual(sys.getrefcount(obj), before)
        return through_entry

    def tuple_to_record(self, obj):
        """A DecimalTuple through its step and read entry 6."""
        before = sys.getrefcount(obj)
        through_step = outcome(lambda: probe.decimal_words("tuple", obj))
        through_entry = read_entry(6, obj)
        self.assertEqual(through_step, through_entry)
        self.assertEqual(sys.getrefcount(obj), before)
        return through_entry

    def check_decimals(self, rows):
        for text, expected in rows:
            value = Decimal(text) if isinstance(text, str) else text
            with self.subTest(text=text):
                self.assertEqual(self.to_record(value), expected)
                self.assertEqual(self.tuple_to_record(value.as_tuple()), expected)


class WorkedEncodingTest(ConversionCase):
    def test_worked_encodings(self):
        rows = (
            ("1.5", (15, 0, 0, 0x00010000)),
            ("-1.5", (15, 0, 0, 0x80010000)),
            ("1.00", (100, 0, 0, 0x00020000)),
            ("-0", (0, 0, 0, 0)),
            ("-0.00", (0, 0, 0, 0)),
            ("1.23E+7", (12300000, 0, 0, 0)),
            ("12300000", (12300000, 0, 0, 0)),
            ("1E+2", (100, 0, 0, 0)),
            ("5E+28", words(5 * 10 ** 28)),
            ("0E+40", (0, 0, 0, 0)),
            ("79228162514264337593543950335", (ALL_ONES, ALL_ONES, ALL_ONES, 0)),
            ("-79228162514264337593543950335", (ALL_ONES, ALL_ONES, ALL_ONES, NEG)),
            ("7.9228162514264337593543950335", (ALL_ONES, ALL_ONES, ALL_ONES, 28 << 16)),
            ("7.9228162514264337593543950336", words(7922816251426433759354395034, 27)),
            ("9999999999999999999999999999.9", words(10 ** 28)),
            ("9E-29", words(1, 28)),
            ("5E-29", (0, 0, 0, 0)),
            ("2.5E-28", words(2, 28)),
            ("3.5E-28", words(4, 28)),
            ("0.12345678901234567890123456775", words(1234567890123456789012345678, 28)),
            ("0.12345678901234567890123456785", words(1234567890123456789012345678, 28)),
        )
        self.check_decimals(rows)

    def test_significant_digits(self):
        rows = (
            # 28 and 29 significant digits, kept exactly
            ("1234567890123456789012345678", words(1234567890123456789012345678)),
            ("0.1234567890123456789012345678", words(1234567890123456789012345678, 28)),
            ("12345678901234567890123456789", words(12345678901234567890123456789)),
            ("-1.2345678901234567890123456789",
             words(12345678901234567890123456789, 28, True)),
            ("0.0000000000000000000000000001", words(1, 28)),
            # 29 digits that do not fit: one place fewer, the carry included
            ("9.9999999999999999999999999999", words(10 ** 28, 27)),
            ("79228162514264337593543950.3355", words(7922816251426433759354395034, 2)),
            # 30 digits and more: 29 kept, rounded at the 30th
            ("1.23456789012345678901234567891", words(12345678901234567890123456789, 28)),
            ("12.3456789012345678901234567891", words(12345678901234567890123456789, 27)),
            ("1234567890123456789012345678.95", words(12345678901234567890123456790, 1)),
            ("1" + "0" * 28 + ".000000000000000000000000001", words(10 ** 28)),
            # more integral digits than fit
            ("79228162514264337593543950335.4", (ALL_ONES, ALL_ONES, ALL_ONES, 0)),
            ("79228162514264337593543950335.5",
             (OverflowError, "value too large for .Net decimal")),
            ("79228162514264337593543950336", (OverflowError, "value too large for .Net decimal")),
            ("99999999999999999999999999999", (OverflowError, "value too large for .Net decimal")),
            ("100000000000000000000000000000",
             (OverflowError, "value too large for .Net decimal")),
            ("5E+29", (OverflowError, "value too large for .Net decimal")),
            ("1.0E+29", (OverflowError, "value too large for .Net decimal")),
            ("8E+28", (OverflowError, "value too large for .Net decimal")),
            ("7E+28", words(7 * 10 ** 28)),
        )
        self.check_decimals(rows)

    def test_rounding_half_to_even_over_every_dropped_digit(self):
        rows = (
            # a dropped 5 followed by a non-zero digit rounds up
            ("5.1E-29", words(1, 28)),
            ("5.000000000000000000000001E-29", words(1, 28)),
            ("2.50000000000001E-28", words(3, 28)),
            ("1.234567890123456789012345678850000001",
             words(12345678901234567890123456789, 28)),
            ("1.23456789012345678901234567885", words(12345678901234567890123456788, 28)),
            ("1.23456789012345678901234567895", words(12345678901234567890123456790, 28)),
            # 29 digits that do not fit are rounded once from the original
            # digits, not from the digits already rounded at the 30th
            ("8.00000000000000000000000000251", words(8000000000000000000000000003, 27)),
            ("8.00000000000000000000000000250", words(8000000000000000000000000002, 27)),
            ("8.00000000000000000000000000350", words(8000000000000000000000000004, 27)),
            ("8.000000000000000000000000002500000000001",
             words(8000000000000000000000000003, 27)),
            # the last digit kept sits in an earlier group of nine
            ("1234567895E-29", words(123456790, 28)),
            ("1234567885E-29", words(123456788, 28)),
            ("12345678850000000001E-39", words(123456789, 28)),
            ("-0.00000000000000000000000000005", (0, 0, 0, 0)),
            ("-0.00000000000000000000000000015", words(2, 28, True)),
            ("9.5E-29", words(1, 28)),
            ("4.9999999999E-29", (0, 0, 0, 0)),
        )
        self.check_decimals(rows)

    def test_far_exponents(self):
        too_large = (OverflowError, "value too large for .Net decimal")
        rows = (
            (Decimal("1E+999999999"), too_large),
            (Decimal("-9E+999999999"), too_large),
            (Decimal("0E+999999999"), (0, 0, 0, 0)),
            (Decimal("1E-999999999"), (0, 0, 0, 0)),
            (Decimal("123456789E-999999999"), (0, 0, 0, 0)),
            (Decimal("0E-999999999"), (0, 0, 0, 0)),
            (DecimalTuple(0, (1,), 2 ** 63 - 1), too_large),
            (DecimalTuple(0, (1, 2), 2 ** 63 - 1), too_large),
            (DecimalTuple(1, (9,) * 40, 2 ** 63 - 1), too_large),
            (DecimalTuple(0, (1,), -2 ** 63), (0, 0, 0, 0)),
            (DecimalTuple(0, (5,) * 40, -2 ** 63), (0, 0, 0, 0)),
            (DecimalTuple(0, (1,), 2 ** 63), too_large),
            (DecimalTuple(0, (1,), 10 ** 40), too_large),
            (DecimalTuple(0, (1,), -10 ** 40), too_large),
            (DecimalTuple(0, (0,), 10 ** 40), too_large),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), expected)
                as_tuple = value if isinstance(value, DecimalTuple) else value.as_tuple()
                self.assertEqual(self.tuple_to_record(as_tuple), expected)

    def test_against_the_decimal_module(self):
        rng = random.Random(20240611)
        values = []
        for _ in range(400):
            digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 40)))
            values.append(Decimal("%s%sE%d" % (rng.choice("+-"), digits, rng.randint(-60, 4))))
        for scale in range(29):
            for tail in ("", "4", "5", "50", "500001", "6", "49999"):
                for mantissa in (MAX - 1, MAX, MAX + 1, 10 ** 28 - 1, 10 ** 28):
                    values.append(Decimal("%dE-%d" % (int(str(mantissa) + tail),
                                                      scale + len(tail))))
        for value in values:
            with self.subTest(value=str(value)):
                self.assertEqual(self.to_record(value), oracle(value))


class SpecialValueTest(ConversionCase):
    def test_refusals(self):
        rows = (
            (Decimal("Infinity"), OverflowError, "value too large for .Net 'Decimal'"),
            (Decimal("-Infinity"), OverflowError, "value too large for .Net 'Decimal'"),
            (Decimal("NaN"), OverflowError, "value is not a number"),
            (Decimal("-sNaN"), OverflowError, "value is not a number"),
            (DecimalTuple(0, (1,), "x"), TypeError,
             "can't build 'Decimal' from exponent value 'x'"),
            (DecimalTuple(0, (1,), 1.5), TypeError, "unknown exponent type 'float'"),
            (DecimalTuple(0, (1, 10), 0), ValueError, "coefficient must be a tuple of digits"),
            (DecimalTuple(0, (1, -1), 0), ValueError, "coefficient must be a tuple of digits"),
            (DecimalTuple(0, (1, "2"), 0), ValueError, "coefficient must be a tuple of digits"),
            (DecimalTuple(0, (1, 2 ** 80), 0), ValueError,
             "coefficient must be a tuple of digits"),
            (DecimalTuple(0, [1, 2], 0), ValueError, "coefficient must be a tuple of digits"),
            (DecimalTuple(2, (1,), 0), ValueError, "sign must be an integer with the value 0 or 1"),
            (DecimalTuple(None, (1,), 0), ValueError,
             "sign must be an integer with the value 0 or 1"),
        )
        for value, error, text in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), (error, text))
                as_tuple = value if isinstance(value, DecimalTuple) else value.as_tuple()
                self.assertEqual(self.tuple_to_record(as_tuple), (error, text))

    def test_other_types_are_refused(self):
        rows = (True, False, None, "1.5", b"1", (0, (1,), 0), [1], 1j)
        for value in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value),
                                 (TypeError, "can't build Decimal from '%s'"
                                  % type(value).__name__))

    def test_leading_zero_digits_are_not_significant(self):
        rows = (
            (DecimalTuple(0, (0,) * 40 + (1,), 0), words(1)),
            (DecimalTuple(1, (0, 0, 1, 5), -1), words(15, 1, True)),
            (DecimalTuple(0, (0, 0), 40), (0, 0, 0, 0)),
            (DecimalTuple(0, (), 0), (0, 0, 0, 0)),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), expected)

    def test_failures_leave_a_zeroed_record(self):
        # Nothing of the garbage the record held before survives.
        rows = (True, "x", float("nan"), Decimal("NaN"), Decimal("1E+30"))
        for value in rows:
            with self.subTest(value=value):
                record = Record(*GARBAGE)
                probe.call_entry(entry(READ, 5), "i:pp", id(value), ctypes.addressof(record))
                self.assertNotIn(0xDEADBEEF, tuple(record))


class IntAndFloatTest(ConversionCase):
    def test_ints(self):
        class Int(int):
            pass

        rows = (
            (0, (0, 0, 0, 0)),
            (1, (1, 0, 0, 0)),
            (-1, (1, 0, 0, NEG)),
            (Int(7), (7, 0, 0, 0)),
            (2 ** 32, (0, 1, 0, 0)),
            (2 ** 63 - 1, (ALL_ONES, 0x7FFFFFFF, 0, 0)),
            (2 ** 63, (0, NEG, 0, 0)),
            (-2 ** 63, (0, NEG, 0, NEG)),
            (2 ** 64 - 1, (ALL_ONES, ALL_ONES, 0, 0)),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), expected)

    def test_ints_beyond_64_bits(self):
        for value in (2 ** 64, -2 ** 63 - 1, 10 ** 30):
            with self.subTest(value=value):
                error, _ = self.to_record(value)
                self.assertIs(error, OverflowError)

    def test_floats_cross_as_their_bits(self):
        class Float(float):
            pass

        largest = float.fromhex("0x1.fffffffffffffp+95")  # the largest below 2^96
        rows = (
            (0.5, (0, 0x3FE00000, 0, 1)),
            (1.5, (0, 0x3FF80000, 0, 1)),
            (-0.0, (0, NEG, 0, 1)),
            (Float(2.0), (0, 0x40000000, 0, 1)),
            (5e-324, (1, 0, 0, 1)),
            (0.1, (0x9999999A, 0x3FB99999, 0, 1)),
            (largest, (ALL_ONES, 0x45EFFFFF, 0, 1)),
            (-largest, (ALL_ONES, 0xC5EFFFFF, 0, 1)),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), expected)

    def test_floats_refused(self):
        too_large = (OverflowError, "value too large for .Net decimal")
        rows = (
            (float("nan"), (TypeError, "can't build Decimal from NaN")),
            (-float("nan"), (TypeError, "can't build Decimal from NaN")),
            (float("inf"), too_large),
            (-float("inf"), too_large),
            (2.0 ** 96, too_large),
            (-2.0 ** 96, too_large),
            (1e300, too_large),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(self.to_record(value), expected)

    def test_steps(self):
        # Each step on its own kind of object, as the parameter converter
        # dispatches to it.
        rows = (
            ("long", -5, (5, 0, 0, NEG)),
            ("float", 0.5, (0, 0x3FE00000, 0, 1)),
            ("decimal", Decimal("-1.5"), (15, 0, 0, 0x80010000)),
            ("tuple", DecimalTuple(0, (1, 5), -1), (15, 0, 0, 0x00010000)),
        )
        for step, value, expected in rows:
            with self.subTest(step=step):
                self.assertEqual(probe.decimal_words(step, value), expected)

    def test_as_tuple_result_is_released(self):
        held = DecimalTuple(0, (4, 2), 0)

        class Tracked(Decimal):
            def as_tuple(self):
                return held

        value = Tracked(1)
        before = sys.getrefcount(held)
        self.assertEqual(self.to_record(value), (42, 0, 0, 0))
        self.assertEqual(sys.getrefcount(held), before)


def from_record(case, record_words):
    """Write entry 8 on a record, checked against the result converter: the
    new Decimal is owned once and the caller's record is left as it was."""
    record = Record(*record_words)
    result = WRITE_DECIMAL(ctypes.addressof(record))
    case.assertEqual(tuple(record), tuple(record_words))
    case.assertEqual(sys.getrefcount(result), 2)  # this frame's reference alone
    case.assertEqual(str(probe.decimal_result(*record_words)), str(result))
    return result


class ResultTest(unittest.TestCase):

    def test_records_to_decimals(self):
        rows = (
            ((15, 0, 0, 0x00010000), "1.5"),
            ((15, 0, 0, 0x80010000), "-1.5"),
            ((100, 0, 0, 0x00020000), "1.00"),
            ((0, 0, 0, 0), "0"),
            ((0, 0, 0, NEG), "-0"),
            ((0, 0, 0, 0x80020000), "-0.00"),
            ((ALL_ONES, ALL_ONES, ALL_ONES, 0), "79228162514264337593543950335"),
            ((ALL_ONES, ALL_ONES, ALL_ONES, 28 << 16), "7.9228162514264337593543950335"),
            ((ALL_ONES, ALL_ONES, ALL_ONES, NEG | 28 << 16), "-7.9228162514264337593543950335"),
            (words(10 ** 28), "10000000000000000000000000000"),
            (words(1, 28), "1E-28"),
            ((0, 1, 0, 0), "4294967296"),
            ((0, 0, 1, 0), "18446744073709551616"),
        )
        for record_words, text in rows:
            with self.subTest(text=text):
                result = from_record(self, record_words)
                self.assertIs(type(result), Decimal)
                self.assertEqual(str(result), text)

    def test_split(self):
        rows = (
            ((15, 0, 0, 0x80010000), ((1, 5), 1, 1)),
            ((0, 0, 0, 0x00020000), ((0,), 2, 0)),
            ((ALL_ONES, ALL_ONES, ALL_ONES, 0), (tuple(map(int, str(MAX))), 0, 0)),
        )
        for record_words, expected in rows:
            with self.subTest(record=record_words):
                self.assertEqual(probe.decimal_split(*record_words), expected)

    def test_decimal_module_missing(self):
        saved = sys.modules.get("decimal")
        sys.modules["decimal"] = None
        try:
            record = Record(15, 0, 0, 0x00010000)
            with self.assertRaises(ImportError):
                WRITE_DECIMAL(ctypes.addressof(record))
            with self.assertRaises(ImportError):
                probe.decimal_words("any", Decimal(1))
            self.assertEqual(probe.decimal_words("any", 3), (3, 0, 0, 0))
        finally:
            sys.modules["decimal"] = saved

    def test_error_reading_the_decimal_type(self):
        # An error that ends a call (MemoryError, an interrupt) raised while
        # the type is read from its module stays that error; any other
        # reads as the module's fault, an ImportError.
        class Module(object):
            def __init__(self, error):
                self.error = error

            @property
            def Decimal(self):
                raise self.error

            DecimalTuple = Decimal

        saved = sys.modules.get("decimal")
        rows = [(MemoryError(), MemoryError), (KeyboardInterrupt(), KeyboardInterrupt),
                (AttributeError("Decimal"), ImportError)]
        for error, expected in rows:
            with self.subTest(error=type(error).__name__):
                record = Record(15, 0, 0, 0x00010000)
                sys.modules["decimal"] = Module(error)
                try:
                    calls = [lambda: WRITE_DECIMAL(ctypes.addressof(record)),
                             lambda: probe.decimal_words("any", Decimal(1))]
                    raised = []
                    for call in calls:
                        try:
                            call()
                        except BaseException as caught:  # noqa: B902  (the error is the result)
                            raised.append(type(caught))
                finally:
                    sys.modules["decimal"] = saved
                self.assertEqual(raised, [expected, expected])


class RoundTripTest(ConversionCase):
    def test_decimals_come_back_equal(self):
        rows = ("1.5", "-1.5", "1.00", "0", "123.4500", "1E+2", "-7.9228162514264337593543950335",
                "79228162514264337593543950335", "0.0000000000000000000000000001",
                "12345678901234567890123456789", "1.2345678901234567890123456789",
                "-0.1000000000000000000000000000")
        for text in rows:
            with self.subTest(text=text):
                result = from_record(self, self.to_record(Decimal(text)))
                self.assertEqual(result, Decimal(text))
                # The scale survives; a positive exponent becomes integral digits.
                self.assertEqual(result.as_tuple().exponent,
                                 min(0, Decimal(text).as_tuple().exponent))

    def test_ints_come_back_equal(self):
        for value in (0, 1, -1, 2 ** 63, -2 ** 63, 2 ** 64 - 1):
            with self.subTest(value=value):
                self.assertEqual(from_record(self, self.to_record(value)), value)

    def test_records_come_back_equal(self):
        rows = ((15, 0, 0, 0x00010000), (1, 2, 3, 5 << 16), (ALL_ONES, ALL_ONES, ALL_ONES, NEG),
                (0, 0, 0, 0), (123456789, 0, 0, 28 << 16 | NEG))
        for record_words in rows:
            with self.subTest(record=record_words):
                self.assertEqual(self.to_record(from_record(self, record_words)),
                                 record_words)


class HelperTest(unittest.TestCase):
    def test_ten_pow(self):
        for n in range(10):
            with self.subTest(n=n):
                self.assertEqual(probe.ten_pow(n), 10 ** n)

    def test_mantissa_group(self):
        digits = (1, 2, 3, 4, 5, 6, 7, 8, 9, 0)
        rows = ((0, 9, 123456789), (1, 3, 23), (9, 10, 0), (4, 4, 0), (1, 10, 234567890))
        for first, end, expected in rows:
            with self.subTest(first=first, end=end):
                self.assertEqual(probe.mantissa_group(digits, first, end), expected)


if __name__ == "__main__":
    unittest.main()
