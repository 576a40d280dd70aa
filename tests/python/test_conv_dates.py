"""Dates, times and time spans across the managed boundary.

DateTime words are signed 64-bit: ticks of 100 ns since 0001-01-01 in bits
0 to 61 and the kind in bits 62 and 63 (0 unspecified, 1 UTC, 2 local, 3 read
as local). A DateTime result record adds the UTC offset in ticks; a
DateTimeOffset record is the clock time and the offset; a TimeSpan is ticks.

The "O&" converters and the two builders are driven through the runtime
probe, the read and write entries through the static callback table that the
drawing module handed to the managed side.
"""

import ctypes
import datetime
import json
import sys
import unittest

import _korvex_rtprobe as probe
import korvex_testbed

from callback_table_fixture import READ, WRITE, call, describe, function

TICK = 10  # per microsecond
SECOND = 10000000
MINUTE = 60 * SECOND
HOUR = 60 * MINUTE
DAY = 24 * HOUR
MAX_TICKS = 3155378975999999999
INT64_MAX = 2 ** 63 - 1
INT64_MIN = -2 ** 63
DATETIME_RANGE = (OverflowError, "value too large or too small for .Net DateTime")
TIMESPAN_RANGE = (OverflowError, "value too large or too small for .Net TimeSpan")
OFFSET_RANGE = (OverflowError, "value too large or too small utc offset")
WRONG_OFFSET = (TypeError, "instance utcoffset() return wrong value")
UTC = datetime.timezone.utc


def word(kind, ticks):
    """A DateTime word as the signed 64-bit value the managed side reads."""
    value = (kind << 62) | ticks
    return value - 2 ** 64 if value >= 2 ** 63 else value


def ticks_of(*fields):
    """Ticks of a clock time, computed by Python's own calendar."""
    delta = datetime.datetime(*fields) - datetime.datetime(1, 1, 1)
    return (delta // datetime.timedelta(microseconds=1)) * TICK


def offset_of(hours, minutes=0):
    """Ticks of a UTC offset written as -05:30 is written: (-5, 30)."""
    return hours * HOUR + (minutes if hours >= 0 else -minutes) * MINUTE


def zone(hours, minutes=0):
    return datetime.timezone(
        datetime.timedelta(microseconds=offset_of(hours, minutes) // TICK))


class ZeroDivisionOffset(Exception):
    pass


def with_utcoffset(base, result, *fields):
    """An aware `base` (datetime or time) whose utcoffset() answers `result`
    (raised when it is an exception)."""
    def utcoffset(self):
        if isinstance(result, BaseException):
            raise result
        return result
    subclass = type("Odd" + base.__name__.capitalize(), (base,), {"utcoffset": utcoffset})
    return subclass(*fields, tzinfo=UTC)


class NoOffsetZone(datetime.tzinfo):
    def utcoffset(self, dt):
        return None


class SubDateTime(datetime.datetime):
    pass


class SubDelta(datetime.timedelta):
    pass


# Entries of the static callback table.
def read_words(entry, obj):
    """(result, [word, word], error) of a read entry; unwritten words stay -1."""
    words = (ctypes.c_int64 * 2)(-1, -1)
    result, error = call(READ, entry, "i:pp", id(obj), ctypes.addressof(words))
    return result, list(words), describe(error)


def write_record(entry, first, second):
    record = (ctypes.c_int64 * 2)(first, second)
    return function(WRITE, entry, ctypes.py_object, ctypes.c_void_p)(ctypes.addressof(record))


def write_date_time(first, second=0):
    return write_record(9, first, second)


def write_date_time_offset(first, second):
    return write_record(10, first, second)


def write_datetimedelta(ticks):
    return function(WRITE, 11, ctypes.py_object, ctypes.c_int64)(ticks)


def setUpModule():
    import korvex.tessaline  # noqa: F401  (starts the host and hands the tables over)


class DateTimeParameterTest(unittest.TestCase):
    def test_values(self):
        rows = (
            ("datetime(1, 1, 1)", datetime.datetime(1, 1, 1), 0),
            ("date(1, 1, 1)", datetime.date(1, 1, 1), 0),
            ("date(9999, 12, 31)", datetime.date(9999, 12, 31), 3155378112000000000),
            ("datetime.max", datetime.datetime.max, 3155378975999999990),
            ("naive clock time", datetime.datetime(2022, 11, 1, 12, 30, 15, 123456),
             ticks_of(2022, 11, 1, 12, 30, 15, 123456)),
            ("leap day", datetime.date(2000, 2, 29), ticks_of(2000, 2, 29)),
            ("datetime subclass", SubDateTime(2020, 1, 1), ticks_of(2020, 1, 1)),
            ("zone without offset", datetime.datetime(2020, 1, 1, tzinfo=NoOffsetZone()),
             ticks_of(2020, 1, 1)),
            ("aware +02:00", datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2)),
             0x48D78EA15D281000),
            ("aware +02:00 ticks", datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2)),
             word(1, 637134696000000000)),
            ("aware -05:30", datetime.datetime(2020, 1, 1, 12, tzinfo=zone(-5, 30)),
             word(1, ticks_of(2020, 1, 1, 17, 30))),
            ("aware UTC at the last microsecond",
             datetime.datetime(9999, 12, 31, 23, 59, 59, 999999, tzinfo=UTC),
             word(1, 3155378975999999990)),
            ("aware moved onto 0001-01-01", datetime.datetime(1, 1, 1, 1, tzinfo=zone(1)),
             word(1, 0)),
            ("naive time", datetime.time(), 0),
            ("time.max", datetime.time.max, 863999999990),
            ("aware time(1, 0) at +02:00", datetime.time(1, 0, tzinfo=zone(2)),
             word(1, 828000000000)),
            ("aware time(23, 0) at -02:00", datetime.time(23, 0, tzinfo=zone(-2)),
             word(1, 1 * HOUR)),
            # Offsets a subclass may answer, far beyond a day, wrap into the
            # day exactly.
            ("time at -10675199 days", with_utcoffset(
                datetime.time, datetime.timedelta(days=-10675199), 12), word(1, 12 * HOUR)),
            ("time at +10675199 days 1 hour", with_utcoffset(
                datetime.time, datetime.timedelta(days=10675199, hours=1), 0),
             word(1, 23 * HOUR)),
        )
        for label, value, expected in rows:
            with self.subTest(label):
                before = sys.getrefcount(value)
                self.assertEqual(probe.datetime_word(value), expected)
                self.assertEqual(sys.getrefcount(value), before)

    def test_refusals(self):
        rows = (
            ("aware before 0001-01-01", datetime.datetime(1, 1, 1, 0, 30, tzinfo=zone(1)),
             DATETIME_RANGE),
            ("aware after 9999-12-31", datetime.datetime(9999, 12, 31, 23, 30, tzinfo=zone(-1)),
             DATETIME_RANGE),
            # The difference of the clock time and a huge offset is checked
            # before it could pass the 64-bit range.
            ("datetime.max at -10675199 days", with_utcoffset(
                datetime.datetime, datetime.timedelta(days=-10675199), 9999, 12, 31),
             DATETIME_RANGE),
            ("datetime.min at +10675199 days", with_utcoffset(
                datetime.datetime, datetime.timedelta(days=10675199), 1, 1, 1), DATETIME_RANGE),
            ("utcoffset() gives an int", with_utcoffset(datetime.datetime, 3600, 2020, 1, 1),
             WRONG_OFFSET),
            ("time utcoffset() gives a str", with_utcoffset(datetime.time, "1h", 1),
             WRONG_OFFSET),
            ("utcoffset() beyond a TimeSpan", with_utcoffset(
                datetime.datetime, datetime.timedelta(days=10675200), 2020, 1, 1), OFFSET_RANGE),
            ("utcoffset() raises", with_utcoffset(
                datetime.datetime, ZeroDivisionOffset("no offset"), 2020, 1, 1),
             (ZeroDivisionOffset, "no offset")),
            ("int", 5, (TypeError, "can't build DateTime from 'int'")),
            ("str", "2020-01-01", (TypeError, "can't build DateTime from 'str'")),
            ("None", None, (TypeError, "can't build DateTime from 'NoneType'")),
            ("timedelta", datetime.timedelta(1),
             (TypeError, "can't build DateTime from 'datetime.timedelta'")),
        )
        for label, value, (error_type, text) in rows:
            with self.subTest(label):
                before = sys.getrefcount(value)
                with self.assertRaises(error_type) as caught:
                    probe.datetime_word(value)
                self.assertEqual(str(caught.exception), text)
                del caught
                self.assertEqual(sys.getrefcount(value), before)


class DateTimeOffsetParameterTest(unittest.TestCase):
    def test_values(self):
        noon = ticks_of(2020, 1, 1, 12)
        rows = (
            ("naive datetime", datetime.datetime(2020, 1, 1, 12), (word(2, noon), 0)),
            ("aware +02:00", datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2)),
             (noon, 2 * HOUR)),
            ("aware -05:30", datetime.datetime(2020, 1, 1, 12, tzinfo=zone(-5, 30)),
             (noon, offset_of(-5, 30))),
            ("aware UTC", datetime.datetime(2020, 1, 1, 12, tzinfo=UTC), (noon, 0)),
            ("clock time 0001-01-01 at +01:00", datetime.datetime(1, 1, 1, tzinfo=zone(1)),
             (0, HOUR)),
            ("clock time datetime.max at -01:00", datetime.datetime.max.replace(tzinfo=zone(-1)),
             (3155378975999999990, -HOUR)),
            ("date", datetime.date(9999, 12, 31), (word(2, 3155378112000000000), 0)),
            ("naive time", datetime.time(1, 0), (word(2, HOUR), 0)),
            ("aware time", datetime.time(1, 0, tzinfo=zone(2)), (HOUR, 2 * HOUR)),
        )
        for label, value, expected in rows:
            with self.subTest(label):
                before = sys.getrefcount(value)
                self.assertEqual(probe.datetimeoffset_record(value), expected)
                self.assertEqual(sys.getrefcount(value), before)

    def test_refusals(self):
        rows = (
            ("utcoffset() gives an int", with_utcoffset(datetime.datetime, 1, 2020, 1, 1),
             WRONG_OFFSET),
            ("utcoffset() beyond a TimeSpan", with_utcoffset(
                datetime.time, datetime.timedelta(days=-10675200, microseconds=-1), 1),
             OFFSET_RANGE),
            ("float", 1.5, (TypeError, "can't build DateTime from 'float'")),
        )
        for label, value, expected in rows:
            with self.subTest(label):
                with self.assertRaises(expected[0]) as caught:
                    probe.datetimeoffset_record(value)
                self.assertEqual(str(caught.exception), expected[1])


class TimeSpanParameterTest(unittest.TestCase):
    def test_values(self):
        td = datetime.timedelta
        rows = (
            ("zero", td(0), 0),
            ("one microsecond", td(microseconds=1), TICK),
            ("minus one microsecond", td(microseconds=-1), -TICK),
            ("minus half a second", td(days=-1, seconds=86399, microseconds=500000), -5000000),
            ("one day", td(days=1), DAY),
            ("minus one second", td(seconds=-1), -SECOND),
            ("largest", td(10675199, 10085, 477580), 9223372036854775800),
            ("smallest", td(-10675200, 76314, 522420), -9223372036854775800),
            ("subclass", SubDelta(hours=1), HOUR),
        )
        for label, value, expected in rows:
            with self.subTest(label):
                before = sys.getrefcount(value)
                self.assertEqual(probe.timespan_ticks(value), expected)
                self.assertEqual(sys.getrefcount(value), before)

    def test_refusals(self):
        td = datetime.timedelta
        rows = (
            ("one microsecond past the largest", td(10675199, 10085, 477581), TIMESPAN_RANGE),
            ("one microsecond below the smallest", td(-10675200, 76314, 522419), TIMESPAN_RANGE),
            ("timedelta.max", td.max, TIMESPAN_RANGE),
            ("timedelta.min", td.min, TIMESPAN_RANGE),
            ("int", 5, (TypeError, "can't build TimeSpan from 'int'")),
            ("datetime", datetime.datetime(2020, 1, 1),
             (TypeError, "can't build TimeSpan from 'datetime.datetime'")),
        )
        for label, value, (error_type, text) in rows:
            with self.subTest(label):
                with self.assertRaises(error_type) as caught:
                    probe.timespan_ticks(value)
                self.assertEqual(str(caught.exception), text)


class ReadEntryTest(unittest.TestCase):
    def test_values(self):
        noon = ticks_of(2020, 1, 1, 12)
        rows = (
            ("naive datetime", 7, datetime.datetime(2020, 1, 1, 12), (1, [noon, 0])),
            ("aware datetime", 7, datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2)),
             (2, [noon, 2 * HOUR])),
            ("aware datetime at its clock time", 7, datetime.datetime(1, 1, 1, tzinfo=zone(1)),
             (2, [0, HOUR])),
            ("zone without offset", 7, datetime.datetime(2020, 1, 1, 12, tzinfo=NoOffsetZone()),
             (1, [noon, 0])),
            ("datetime.max", 7, datetime.datetime.max, (1, [3155378975999999990, 0])),
            ("date", 8, datetime.date(9999, 12, 31), (1, [3155378112000000000, -1])),
            ("date(1, 1, 1)", 8, datetime.date(1, 1, 1), (1, [0, -1])),
            ("naive time", 9, datetime.time(1, 0), (1, [HOUR, 0])),
            ("aware time", 9, datetime.time(1, 0, tzinfo=zone(-2)), (2, [HOUR, -2 * HOUR])),
            ("time.max", 9, datetime.time.max, (1, [863999999990, 0])),
            ("timedelta", 10, datetime.timedelta(days=-1, seconds=86399, microseconds=500000),
             (1, [-5000000, -1])),
            ("largest timedelta", 10, datetime.timedelta(10675199, 10085, 477580),
             (1, [9223372036854775800, -1])),
        )
        for label, entry, value, (code, words) in rows:
            with self.subTest(label):
                before = sys.getrefcount(value)
                self.assertEqual(read_words(entry, value), (code, words, None))
                self.assertEqual(sys.getrefcount(value), before)

    def test_refusals(self):
        rows = (
            ("datetime entry given a date", 7, datetime.date(2020, 1, 1),
             (TypeError, "can't build DateTime from 'datetime.date'")),
            ("datetime entry given an int", 7, 5, (TypeError, "can't build DateTime from 'int'")),
            ("wrong utcoffset()", 7, with_utcoffset(datetime.datetime, 1, 2020, 1, 1),
             WRONG_OFFSET),
            ("utcoffset() raises", 9, with_utcoffset(
                datetime.time, ZeroDivisionOffset("no offset"), 1),
             (ZeroDivisionOffset, "no offset")),
            ("date entry given a time", 8, datetime.time(1),
             (TypeError, "can't build DateTime from 'datetime.time'")),
            ("time entry given a datetime", 9, datetime.datetime(2020, 1, 1),
             (TypeError, "can't build DateTime from 'datetime.datetime'")),
            ("timedelta beyond a TimeSpan", 10, datetime.timedelta.max, TIMESPAN_RANGE),
            ("timedelta entry given a str", 10, "1s",
             (TypeError, "can't build TimeSpan from 'str'")),
        )
        for label, entry, value, expected in rows:
            with self.subTest(label):
                self.assertEqual(read_words(entry, value), (0, [-1, -1], expected))


class WriteEntryTest(unittest.TestCase):
    def check_result(self, result, expected):
        self.assertEqual(type(result), type(expected))
        self.assertEqual(result, expected)
        if isinstance(expected, datetime.datetime):
            self.assertEqual(result.tzinfo, expected.tzinfo)
        self.assertEqual(sys.getrefcount(result), 3)  # ours, the argument, the caller's

    def test_date_time(self):
        noon = ticks_of(2020, 1, 1, 12)
        rows = (
            ("word 0", (0, 0), datetime.datetime(1, 1, 1)),
            ("naive ignores the offset", (noon, 123456), datetime.datetime(2020, 1, 1, 12)),
            ("naive datetime.max", (3155378975999999990, 0), datetime.datetime.max),
            ("below a microsecond dropped", (17, 0), datetime.datetime(1, 1, 1, 0, 0, 0, 1)),
            ("last tick", (MAX_TICKS, 0), datetime.datetime.max),
            ("UTC", (word(1, 637134696000000000), 0),
             datetime.datetime(2020, 1, 1, 10, tzinfo=UTC)),
            ("UTC ignores the offset", (word(1, noon), HOUR),
             datetime.datetime(2020, 1, 1, 12, tzinfo=UTC)),
            ("local +01:00", (word(2, noon), 36000000000),
             datetime.datetime(2020, 1, 1, 12, tzinfo=zone(1))),
            ("kind 3 read as local", (word(3, noon), offset_of(-5, 30)),
             datetime.datetime(2020, 1, 1, 12, tzinfo=zone(-5, 30))),
            ("local at the last tick", (word(2, MAX_TICKS), -HOUR),
             datetime.datetime(9999, 12, 31, 23, 59, 59, 999999, tzinfo=zone(-1))),
        )
        for label, record, expected in rows:
            with self.subTest(label):
                self.check_result(write_date_time(*record), expected)

    def test_date_time_offset(self):
        noon = ticks_of(2020, 1, 1, 12)
        rows = (
            ("clock time at +02:00", (noon, 2 * HOUR),
             datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2))),
            ("kind ignored", (word(2, noon), 2 * HOUR),
             datetime.datetime(2020, 1, 1, 12, tzinfo=zone(2))),
            ("offset 0", (word(1, 0), 0),
             datetime.datetime(1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(0)))),
            ("datetime.max at -14:00", (3155378975999999990, -14 * HOUR),
             datetime.datetime.max.replace(tzinfo=zone(-14))),
        )
        for label, record, expected in rows:
            with self.subTest(label):
                self.check_result(write_date_time_offset(*record), expected)

    def test_datetimedelta(self):
        td = datetime.timedelta
        rows = (
            ("zero", 0, td(0)),
            ("-5 ticks dropped toward zero", -5, td(0)),
            ("15 ticks", 15, td(microseconds=1)),
            ("-15 ticks", -15, td(microseconds=-1)),
            ("one day", DAY, td(days=1)),
            ("largest", INT64_MAX, td(10675199, 10085, 477580)),
            ("smallest", INT64_MIN, td(-10675200, 76314, 522420)),
        )
        for label, ticks, expected in rows:
            with self.subTest(label):
                self.check_result(write_datetimedelta(ticks), expected)

    def test_refusals(self):
        rows = (
            ("ticks past 9999", lambda: write_date_time(MAX_TICKS + 1), ValueError),
            ("largest ticks of a word", lambda: write_date_time(2 ** 62 - 1), ValueError),
            ("local offset of a day", lambda: write_date_time(word(2, 0), DAY), ValueError),
            ("offset record of minus a day", lambda: write_date_time_offset(0, -DAY), ValueError),
        )
        for label, make, error_type in rows:
            with self.subTest(label):
                with self.assertRaises(error_type):
                    make()

    def test_utc_zone_is_not_leaked(self):
        before = sys.getrefcount(UTC)
        results = [write_date_time(word(1, DAY * n)) for n in range(50)]
        self.assertTrue(all(result.tzinfo is UTC for result in results))
        del results
        self.assertEqual(sys.getrefcount(UTC), before)


class RoundTripTest(unittest.TestCase):
    AWARE = (
        datetime.datetime(2020, 2, 29, 23, 59, 59, 999999, tzinfo=zone(2)),
        datetime.datetime(2000, 1, 1, tzinfo=zone(14)),
        datetime.datetime(2000, 1, 1, tzinfo=zone(-12)),
        datetime.datetime(2019, 6, 30, 8, 15, tzinfo=zone(5, 45)),
        datetime.datetime(1, 1, 1, 1, tzinfo=zone(1)),
        datetime.datetime(9999, 12, 31, 22, 59, 59, 999999, tzinfo=zone(-1)),
        datetime.datetime(1970, 1, 1, tzinfo=UTC),
    )
    NAIVE = (datetime.datetime.min, datetime.datetime.max,
             datetime.datetime(2020, 2, 29, 12, 34, 56, 789012), datetime.datetime(1900, 3, 1))

    def test_datetimes(self):
        for value in self.NAIVE:
            with self.subTest(value=value):
                self.assertEqual(write_date_time(probe.datetime_word(value)), value)
        for value in self.AWARE:
            with self.subTest(value=value):
                back = write_date_time(probe.datetime_word(value))
                self.assertEqual((back, back.tzinfo), (value, UTC))
                clock, offset = probe.datetimeoffset_record(value)
                back = write_date_time_offset(clock, offset)
                self.assertEqual((back, back.utcoffset()), (value, value.utcoffset()))
                code, (clock, offset), _ = read_words(7, value)
                self.assertEqual(write_date_time_offset(clock, offset), value)

    def test_dates_and_times(self):
        for value in (datetime.date.min, datetime.date.max, datetime.date(2024, 2, 29)):
            with self.subTest(value=value):
                back = write_date_time(probe.datetime_word(value))
                self.assertEqual(back, datetime.datetime.combine(value, datetime.time()))
        for value in (datetime.time(), datetime.time.max, datetime.time(13, 14, 15, 16)):
            with self.subTest(value=value):
                back = write_date_time(probe.datetime_word(value))
                self.assertEqual((back.date(), back.time()), (datetime.date(1, 1, 1), value))

    def test_timedeltas(self):
        td = datetime.timedelta
        rows = (td(0), td(microseconds=-1), td(days=-1, seconds=86399, microseconds=500000),
                td(days=-10675199, seconds=-10085), td(10675199, 10085, 477580),
                td(-10675200, 76314, 522420), td(days=365 * 400, microseconds=3))
        for value in rows:
            with self.subTest(value=value):
                self.assertEqual(write_datetimedelta(probe.timespan_ticks(value)), value)
                self.assertEqual(probe.timespan_result(probe.timespan_ticks(value)), value)


class DateTimeBuilderTest(unittest.TestCase):
    def test_fields_to_ticks(self):
        # (kind, year, month, day, hour, minute, second, microsecond) -> (ok, word)
        rows = (
            ((0, 1, 1, 1, 0, 0, 0, 0), (True, 0)),
            ((0, 9999, 12, 31, 23, 59, 59, 999999), (True, 3155378975999999990)),
            ((1, 2020, 1, 1, 10, 0, 0, 0), (True, 0x48D78EA15D281000)),
            ((2, 2020, 2, 29, 0, 0, 0, 0), (True, word(2, ticks_of(2020, 2, 29)))),
            ((3, 2000, 2, 29, 0, 0, 0, 0), (True, word(3, ticks_of(2000, 2, 29)))),
            ((0, 0, 1, 1, 0, 0, 0, 0), (False, 0)),
            ((0, 10000, 1, 1, 0, 0, 0, 0), (False, 0)),
            ((0, 2020, 0, 1, 0, 0, 0, 0), (False, 0)),
            ((0, 2020, 13, 1, 0, 0, 0, 0), (False, 0)),
            ((0, 2020, 1, 0, 0, 0, 0, 0), (False, 0)),
            ((0, 2019, 2, 29, 0, 0, 0, 0), (False, 0)),
            ((0, 1900, 2, 29, 0, 0, 0, 0), (False, 0)),
            ((0, 2020, 4, 31, 0, 0, 0, 0), (False, 0)),
            # Time fields outside their ranges are refused rather than
            # overflowing or giving ticks before 0001-01-01.
            ((0, 1, 1, 1, -1, 0, 0, 0), (False, 0)),
            ((0, 9999, 12, 31, 24, 0, 0, 0), (False, 0)),
            ((0, 9999, 12, 31, 2 ** 31 - 1, 0, 0, 0), (False, 0)),
            ((0, 2020, 1, 1, 0, 60, 0, 0), (False, 0)),
            ((0, 2020, 1, 1, 0, 0, 60, 0), (False, 0)),
            ((0, 2020, 1, 1, 0, 0, 0, 1000000), (False, 0)),
            ((0, 1, 1, 1, 0, 0, 0, -1), (False, 0)),
        )
        for fields, expected in rows:
            with self.subTest(fields=fields):
                self.assertEqual(probe.datetime_builder_ticks(*fields), expected)

    def test_utc_and_time_ticks(self):
        dmax = (1, 9999, 12, 31, 23, 59, 59, 999999)
        dmin = (1, 1, 1, 1, 0, 0, 0, 0)
        rows = (
            ("utc", 2 * HOUR, (1, 2020, 1, 1, 12, 0, 0, 0), (True, 0x48D78EA15D281000)),
            ("utc onto the first tick", HOUR, (1, 1, 1, 1, 1, 0, 0, 0), (True, word(1, 0))),
            ("utc before the first tick", 1, dmin, (False, 0)),
            ("utc past the last tick", -10, dmax, (False, 0)),
            ("utc offset 64-bit minimum", INT64_MIN, dmax, (False, 0)),
            ("utc offset 64-bit maximum", INT64_MAX, dmin, (False, 0)),
            ("utc of an invalid date", 0, (1, 2019, 2, 29, 0, 0, 0, 0), (False, 0)),
        )
        for label, offset, fields, expected in rows:
            with self.subTest(label):
                self.assertEqual(probe.datetime_builder_utc_ticks(offset, *fields), expected)
        for offset in (0, 2 * HOUR, -2 * HOUR, DAY + 1, INT64_MIN, INT64_MAX, -DAY * 10675199):
            for fields in ((1, 1, 1, 1, 0, 0, 0, 0), (1, 1, 1, 1, 12, 0, 0, 0),
                           (0, 1, 1, 1, 23, 59, 59, 999999)):
                with self.subTest(offset=offset, fields=fields):
                    time = ticks_of(1, 1, 1, *fields[4:])
                    expected = word(fields[0], (time - offset) % DAY)
                    self.assertEqual(probe.datetime_builder_time_ticks(offset, *fields), expected)

    def test_ticks_to_fields(self):
        days = [datetime.date(1, 1, 1) + datetime.timedelta(n) for n in range(0, 3652059, 97)]
        days += [datetime.date(y, m, d) for y, m, d in (
            (1, 12, 31), (4, 2, 29), (100, 2, 28), (100, 3, 1), (400, 2, 29), (400, 12, 31),
            (1600, 12, 31), (1900, 2, 28), (1900, 3, 1), (2000, 2, 29), (2000, 12, 31),
            (2004, 12, 31), (9999, 12, 31))]
        for index, date in enumerate(days):
            kind = index % 4
            expected = (kind, date.year, date.month, date.day, 23, 59, 58, 999999,
                        date.year % 4 == 0 and (date.year % 100 != 0 or date.year % 400 == 0))
            ticks = ticks_of(date.year, date.month, date.day, 23, 59, 58, 999999) + 9
            if probe.datetime_builder_fields(word(kind, ticks)) != expected:
                self.fail("%s (kind %d): %r" % (date, kind,
                                                probe.datetime_builder_fields(word(kind, ticks))))


class TimeSpanBuilderTest(unittest.TestCase):
    def test_fields_to_ticks(self):
        rows = (
            ((0, 0, 0), (True, 0)),
            ((-1, 86399, 500000), (True, -5000000)),
            ((10675199, 10085, 477580), (True, 9223372036854775800)),
            ((10675199, 10085, 477581), (False, 0)),
            ((-10675200, 76314, 522420), (True, -9223372036854775800)),
            ((-10675200, 76314, 522419), (False, 0)),
            ((10675199, 10084, 1477580), (True, 9223372036854775800)),
            # Fields a timedelta never holds: refused, never wrapped.
            ((10675199, 10084, 2 ** 31 - 1), (False, 0)),
            ((-10675199, -10084, -2 ** 31), (False, 0)),
        )
        for fields, expected in rows:
            with self.subTest(fields=fields):
                self.assertEqual(probe.timespan_builder_ticks(*fields), expected)

    def test_ticks_to_fields(self):
        rows = (
            (-5, (0, 0, 0)),
            (15, (0, 0, 1)),
            (-15, (0, 0, -1)),
            (-DAY - 1, (-1, 0, 0)),
            (INT64_MAX, (10675199, 10085, 477580)),
            (INT64_MIN, (-10675199, -10085, -477580)),
        )
        for ticks, expected in rows:
            with self.subTest(ticks=ticks):
                self.assertEqual(probe.timespan_builder_fields(ticks), expected)


class LocalTimeTest(unittest.TestCase):
    SNIPPET = """if True:
        import datetime, json
        import _korvex_rtprobe as probe
        naive = datetime.datetime(2020, 1, 1, 12)
        local = probe.datetime_result(-(1 << 63) | %d, 36000000000)
        print(json.dumps([probe.datetime_word(naive), probe.datetimeoffset_record(naive),
                          probe.datetimeoffset_record(naive.astimezone()),
                          local.utcoffset().total_seconds()]))
    """ % ticks_of(2020, 1, 1, 12)

    def test_only_aware_values_carry_an_offset(self):
        # Naive values reach managed code as they stand and local results
        # carry their own offset, whatever the machine's zone; only a value
        # made aware in Python brings the zone's offset along.
        noon = ticks_of(2020, 1, 1, 12)
        for tz, hours in (("UTC0", 0), ("JST-9", 9), ("EST+5", -5)):
            with self.subTest(tz=tz):
                answer = korvex_testbed.run_fresh_json(self.SNIPPET, env={"TZ": tz})
                self.assertEqual(answer, [noon, [word(2, noon), 0], [noon, hours * HOUR], 3600.0])


if __name__ == "__main__":
    unittest.main()
