"""Strings, chars, bytes and buffers: the argument and result converters
through the runtime probe, and the read, write, buffer and units entries of
the static callback table as managed code calls them."""

import array
import ctypes
import mmap
import sys
import unittest

import _korvex_rtprobe as probe
from callback_table_fixture import BUFFER, READ, UCOL, WRITE, call, describe, function, take


# Own prototype: other suites set argtypes on the shared ctypes.pythonapi.
PyUnicode_New = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_ssize_t, ctypes.c_uint32)(
    ("PyUnicode_New", ctypes.pythonapi))


class StrSub(str):
    pass


def outcome(convert, *args):
    """The converter's answer, or (error type, message)."""
    try:
        return convert(*args)
    except Exception as error:  # the row under test names the expected one
        return type(error), str(error)


class PyStringArg(ctypes.Structure):
    _fields_ = [("length", ctypes.c_int32), ("char_width", ctypes.c_int32),
                ("data", ctypes.c_void_p)]


class PyBytesArg(ctypes.Structure):
    _fields_ = [("held", ctypes.c_int32), ("length", ctypes.c_int32),
                ("data", ctypes.c_void_p)]


class StringArgTest(unittest.TestCase):
    def test_widths(self):
        rows = (
            ("", 0, 1, b""),
            ("abc", 3, 1, b"abc"),
            ("\u00e9", 1, 1, b"\xe9"),
            ("\u03a9", 1, 2, b"\xa9\x03"),
            ("\U0001f600", 1, 4, b"\x00\xf6\x01\x00"),
            ("a\U0001f600b", 3, 4, "a\U0001f600b".encode("utf-32-le")),
            ("\ud800", 1, 2, b"\x00\xd8"),  # a lone surrogate is passed as it is
            (StrSub("xy"), 2, 1, b"xy"),  # its characters are stored apart
        )
        for value, length, width, data in rows:
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                got_length, got_width, offset, got_data = probe.conv_string(value)
                self.assertEqual((got_length, got_width, got_data), (length, width, data))
                if type(value) is str:
                    # the characters are the str's own storage, not a copy
                    self.assertTrue(0 < offset < sys.getsizeof(value), offset)
                self.assertEqual(sys.getrefcount(value), before)

    def test_none_and_refused(self):
        rows = (
            (None, (-1, 0, None, None)),
            (b"abc", (TypeError, "can't build String from 'bytes'")),
            (5, (TypeError, "can't build String from 'int'")),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                self.assertEqual(outcome(probe.conv_string, value), expected)

    def test_length_beyond_int32_is_refused(self):
        # A str made without filling its characters: the memory is reserved,
        # not touched, and only the length is read.
        huge = PyUnicode_New(2 ** 31, 127)
        self.assertEqual(len(huge), 2 ** 31)
        for convert in (probe.conv_string, self.read_entry):
            with self.subTest(convert=convert.__name__):
                self.assertEqual(outcome(convert, huge),
                                 (OverflowError, "length too big to convert to 'Int32'"))

    @staticmethod
    def read_entry(value):
        record = PyStringArg()
        result, error = call(READ, 1, "i:pp", id(value), ctypes.addressof(record))
        if error is not None:
            raise error
        return result

    def test_read_entry(self):
        value = "\u03a9mega"
        record = PyStringArg(-1, 0, None)
        before = sys.getrefcount(value)
        result, error = call(READ, 1, "i:pp", id(value), ctypes.addressof(record))
        self.assertEqual((result, error), (1, None))
        self.assertEqual((record.length, record.char_width), (5, 2))
        self.assertEqual(ctypes.string_at(record.data, 10), value.encode("utf-16-le"))
        self.assertEqual(record.data - id(value), probe.conv_string(value)[2])
        self.assertEqual(sys.getrefcount(value), before)
        result, error = call(READ, 1, "i:pp", id(b"x"), ctypes.addressof(record))
        self.assertEqual((result, describe(error)),
                         (0, (TypeError, "can't build String from 'bytes'")))


class CharTest(unittest.TestCase):
    def test_to_unit(self):
        one_unit = "string must contain one UTF-16 code unit"
        rows = (
            ("A", 0x41), ("\u03a9", 0x3A9), ("\x00", 0), ("\uffff", 0xFFFF), (StrSub("z"), 0x7A),
            ("", (TypeError, one_unit)),
            ("ab", (TypeError, one_unit)),
            ("\U0001f600", (TypeError, one_unit)),
            (None, (TypeError, "can't build Char from 'NoneType'")),
            (65, (TypeError, "can't build Char from 'int'")),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                self.assertEqual(outcome(probe.conv_char, value), expected)
                self.assertEqual(sys.getrefcount(value), before)

    def test_lone_surrogate_is_refused_by_the_encoder(self):
        self.assertIs(outcome(probe.conv_char, "\ud800")[0], UnicodeEncodeError)

    def test_from_unit(self):
        write = function(WRITE, 13, ctypes.py_object, ctypes.c_uint16)
        rows = ((0x41, "A"), (0, "\x00"), (0x3A9, "\u03a9"), (0xFEFF, "\ufeff"),
                (0xFFFF, "\uffff"),
                # lone surrogates decode to themselves, as in managed strings
                (0xD800, "\ud800"), (0xDFFF, "\udfff"))
        for unit, text in rows:
            with self.subTest(unit=unit):
                self.assertEqual(probe.char_to_str(unit), text)
                self.assertEqual(write(unit), text)

    def test_round_trip(self):
        for unit in (0x41, 0, 0x3A9, 0xFEFF, 0xFFFF, 0xE000):
            with self.subTest(unit=unit):
                self.assertEqual(probe.conv_char(probe.char_to_str(unit)), unit)


class UnitsTest(unittest.TestCase):
    """Untyped-collection entry 11: the UTF-16 units of a str."""

    def units(self, value):
        get = function(UCOL, 11, ctypes.c_int, ctypes.py_object, ctypes.c_void_p,
                       ctypes.c_void_p, ctypes.c_void_p)
        holder, count, pointer = ctypes.c_void_p(1), ctypes.c_int32(-5), ctypes.c_void_p(1)
        try:
            result = get(value, ctypes.addressof(holder), ctypes.addressof(count),
                         ctypes.addressof(pointer))
        finally:
            self.outputs = (holder.value, count.value, pointer.value)
        return result, holder, count, pointer

    def test_units(self):
        for value in ("abc", "", "\U0001f600", "\u00e9\u03a9", StrSub("q")):
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                result, holder, count, pointer = self.units(value)
                encoded = value.encode("utf-16-le")
                self.assertEqual((result, count.value), (1, len(encoded) // 2))
                self.assertEqual(ctypes.string_at(pointer.value, len(encoded)), encoded)
                kept = take(holder.value)  # the managed side's reference, released
                self.assertEqual(kept, b"\xff\xfe" + encoded)
                self.assertEqual(pointer.value - id(kept), sys.getsizeof(kept) - len(kept) + 1)
                self.assertEqual(sys.getrefcount(kept), 2)  # ours only
                self.assertEqual(sys.getrefcount(value), before)

    def test_refused(self):
        rows = ((5, TypeError, "can't build Char from 'int'"),
                (None, TypeError, "can't build Char from 'NoneType'"),
                ("\udc00", UnicodeEncodeError, None))
        for value, error, message in rows:
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    self.units(value)
                if message is not None:
                    self.assertEqual(str(caught.exception), message)
                self.assertEqual(self.outputs, (None, 0, None))


class BytesArgTest(unittest.TestCase):
    def test_buffers(self):
        rows = (
            (b"abc", (1, 3, b"abc")),
            (b"", (1, 0, b"")),
            (bytearray(b"\x00\xff"), (1, 2, b"\x00\xff")),
            (memoryview(b"hello")[1:4], (1, 3, b"ell")),
            (array.array("H", [1, 0x0203]), (1, 4, b"\x01\x00\x03\x02")),
            (None, (0, -1, None)),
        )
        for value, expected in rows:
            with self.subTest(value=value):
                before = sys.getrefcount(value)
                self.assertEqual(probe.conv_bytes(value), expected)
                self.assertEqual(sys.getrefcount(value), before)  # the view is released

    def test_refused(self):
        rows = (
            (5, (TypeError, "can't build byte[] from 'int'"), 0),
            ("abc", (TypeError, "can't build byte[] from 'str'"), 0),
            (memoryview(b"abcdef")[::2], (BufferError, "can't get internal buffer"), 0),
        )
        for value, expected, held in rows:
            with self.subTest(value=value):
                self.assertEqual(outcome(probe.conv_bytes, value), expected)
                error, got_held = probe.conv_bytes_failed(value)
                self.assertEqual((describe(error), got_held), (expected, held))

    def test_longer_than_int32_is_refused(self):
        # Anonymous memory is reserved, not touched: no 2 GiB are used.
        with mmap.mmap(-1, 2 ** 31) as huge:
            error, held = probe.conv_bytes_failed(huge)
            # the view is still held when the length is refused; its owner
            # (here the builder) releases it
            self.assertEqual((describe(error), held), ((BufferError, "buffer is too long"), 1))
            with mmap.mmap(-1, 2 ** 31 - 1) as largest:
                self.assertEqual(probe.conv_bytes(largest, None, False), (1, 2 ** 31 - 1, None))

    def test_view_pins_the_exporter_during_the_call(self):
        data = bytearray(b"ab")
        with self.assertRaises(BufferError):
            probe.conv_bytes(data, lambda: data.extend(b"c"))
        data.extend(b"c")  # released afterwards
        self.assertEqual(data, b"abc")


class BufferEntryTest(unittest.TestCase):
    """The buffer sub-table, in the order managed code uses it."""

    def setUp(self):
        self.size = function(BUFFER, 1, ctypes.c_int32)()
        self.view = (ctypes.c_uint8 * self.size)(*([0xAB] * self.size))
        function(BUFFER, 2, None, ctypes.c_void_p)(ctypes.addressof(self.view))
        self.release = function(BUFFER, 4, None, ctypes.c_void_p)

    def test_size_and_zeroing(self):
        self.assertEqual(self.size, 80)
        self.assertEqual(bytes(self.view), bytes(80))

    def test_read_and_release(self):
        data = bytearray(b"xyz")
        record = PyBytesArg(0, -1, None)
        before = sys.getrefcount(data)
        result, error = call(BUFFER, 3, "i:ppp", id(data), ctypes.addressof(self.view),
                             ctypes.addressof(record))
        self.assertEqual((result, error), (1, None))
        self.assertEqual((record.held, record.length), (1, 3))
        self.assertEqual(ctypes.string_at(record.data, 3), b"xyz")
        self.assertEqual(sys.getrefcount(data), before + 1)  # the view holds the exporter
        self.release(ctypes.addressof(self.view))
        self.assertEqual(sys.getrefcount(data), before)
        self.release(ctypes.addressof(self.view))  # a released view holds nothing
        self.assertEqual(sys.getrefcount(data), before)

    def test_refused(self):
        record = PyBytesArg(0, -1, None)
        result, error = call(BUFFER, 3, "i:ppp", id(5), ctypes.addressof(self.view),
                             ctypes.addressof(record))
        self.assertEqual((result, describe(error), record.held),
                         (0, (BufferError, "can't get internal buffer"), 0))
        self.release(ctypes.addressof(self.view))  # a zeroed view holds nothing


class NativeStringBuilderTest(unittest.TestCase):
    def test_copies(self):
        rows = (
            (b"", 0, b"\x00\x00"),
            ("a\u00e9".encode("utf-16-le"), 2, "a\u00e9\x00".encode("utf-16-le")),
            ("\ud800x".encode("utf-16-le", "surrogatepass"), 2,
             "\ud800x\x00".encode("utf-16-le", "surrogatepass")),
            (b"a\x00", -1, None),  # no string for a negative count
        )
        for units, count, expected in rows:
            with self.subTest(units=units, count=count):
                self.assertEqual(probe.u16_buffer(units, count), expected)


if __name__ == "__main__":
    unittest.main()
