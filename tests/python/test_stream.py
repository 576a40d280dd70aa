"""`_StreamWrapper` side by side with io.BytesIO, and the raw IO callbacks
through which managed code reads and writes Python file objects.

Every row runs one operation on a wrapper over a managed memory stream, on a
wrapper over a managed stream that forwards to a Python BytesIO through the
raw IO callbacks, and on a plain BytesIO of the same bytes; results, errors
and contents afterwards agree except where the row says how they differ.
"""

import ctypes
import io
import os
import sys
import unittest

import korvex.fluvo as fluvo
import korvex_testbed
import _korvex_rtprobe as probe
from placeholder_testbed import ASSEMBLY, CONTROL, HandleCase, calls, entry_point, outcome
from stream_fixture import DATA, READ, RawIo, STREAMS, managed_over, memory, wrap

SI_STREAM = "Korvex.Marlux.Interop.SiApiStream"
RAWIO = 9


def forwarding(data=DATA):
    return wrap(managed_over(io.BytesIO(data)))


def contents(stream):
    stream.seek(0)
    return stream.read()


def write_then(data):
    def run(s):
        return s.write(data), contents(s)
    return run


# (name, operation, how the wrappers differ): None when they agree with
# BytesIO, or the (type, text) of what they raise.
ROWS = [
    ("read all", lambda s: s.read(), None),
    ("read None", lambda s: s.read(None), None),
    ("read negative", lambda s: s.read(-5), None),
    ("read zero", lambda s: s.read(0), None),
    ("read some", lambda s: s.read(4), None),
    ("read in turns", lambda s: [s.read(3), s.read(3), s.read(100), s.read(1)], None),
    ("read huge", lambda s: s.read(2 ** 40), None),
    ("read beyond 32 bits", lambda s: s.read(2 ** 31), None),
    ("read two arguments", lambda s: s.read(1, 2),
     (TypeError, "read() takes at most 1 argument (2 given)")),
    ("readall", lambda s: s.readall() if hasattr(s, "readall") else s.read(), None),
    ("readline", lambda s: [s.readline(), s.tell()], None),
    ("readline limited", lambda s: [s.readline(2), s.readline(2), s.readline(2)], None),
    ("readline None", lambda s: s.readline(None), None),
    ("readline huge limit", lambda s: s.readline(2 ** 62), None),
    ("readlines", lambda s: s.readlines(), None),
    ("readlines hint", lambda s: s.readlines(4), None),
    ("readlines hint zero", lambda s: s.readlines(0), None),
    ("iterate", list, None),
    ("readinto", lambda s: (lambda b: [s.readinto(b), bytes(b)])(bytearray(4)), None),
    ("readinto empty", lambda s: s.readinto(bytearray()), None),
    ("readinto past the end", lambda s: (lambda b: [s.seek(12), s.readinto(b), bytes(b)])(
        bytearray(5)), None),
    ("readinto bytes", lambda s: s.readinto(b"xx"),
     (TypeError, "readinto argument must be read-write bytes-like object, not 'bytes'")),
    ("readinto strided", lambda s: s.readinto(memoryview(bytearray(4))[::2]),
     (TypeError, "readinto argument must be read-write contiguous buffer, not 'memoryview'")),
    ("write", write_then(b"XY"), None),
    ("write at the end", lambda s: [s.seek(0, 2), s.write(b"!"), contents(s)], None),
    ("write empty", write_then(b""), None),
    ("write bytearray", write_then(bytearray(b"12345")), None),
    ("write memoryview", write_then(memoryview(b"xyz")), None),
    ("write str", lambda s: s.write("text"),
     (TypeError, "write argument must be bytes-like object, not 'str'")),
    ("write None", lambda s: s.write(None),
     (TypeError, "write argument must be bytes-like object, not 'None'")),
    ("write strided", lambda s: s.write(memoryview(b"abcd")[::2]),
     (TypeError, "write argument must be contiguous buffer, not 'memoryview'")),
    ("writelines", lambda s: [s.writelines([b"1", bytearray(b"2")]), contents(s)], None),
    ("seek", lambda s: [s.seek(3), s.read(2)], None),
    ("seek from the end", lambda s: [s.seek(-2, 2), s.read()], None),
    ("seek relative", lambda s: [s.read(2), s.seek(1, 1), s.read(1)], None),
    ("seek negative", lambda s: s.seek(-1), None),
    ("seek bad whence", lambda s: s.seek(0, 3), None),
    ("tell", lambda s: [s.tell(), s.read(2), s.tell()], None),
    ("flush", lambda s: s.flush(), None),
    ("abilities", lambda s: [s.readable(), s.writable(), s.seekable(), s.isatty()], None),
    ("closed", lambda s: s.closed, None),
    ("close twice", lambda s: [s.close(), s.close(), s.closed], None),
    ("fileno", lambda s: s.fileno(), (io.UnsupportedOperation, "fileno method is not supported")),
    ("context", lambda s: (lambda t: [t is s, s.closed])(s.__enter__()), None),
]

CLOSED = (ValueError, "I/O operation on closed stream")
AFTER_CLOSE = [
    ("read", lambda s: s.read(), CLOSED),
    ("readinto", lambda s: s.readinto(bytearray(1)), CLOSED),
    ("write", lambda s: s.write(b"x"), CLOSED),
    ("write str", lambda s: s.write("x"), CLOSED),   # the flag is checked first
    ("readline", lambda s: s.readline(), CLOSED),
    ("tell", lambda s: s.tell(), CLOSED),
    ("seek", lambda s: s.seek(0), CLOSED),
    # The arguments are checked before the flag.
    ("seek negative", lambda s: s.seek(-1), (ValueError, "negative seek value -1")),
    ("seek bad whence", lambda s: s.seek(0, 5),
     (ValueError, "invalid whence (5, should be 0, 1 or 2)")),
    ("iterate", iter, CLOSED),
    ("closed", lambda s: s.closed, None),
    ("close", lambda s: s.close(), None),
    ("flush", lambda s: s.flush(), CLOSED),
    ("isatty", lambda s: s.isatty(), CLOSED),
]


class SideBySideTest(HandleCase):
    def check(self, rows, close_first=False):
        for make in (memory, forwarding):
            for name, operation, differs in rows:
                with self.subTest(kind=make.__name__, row=name):
                    stream, plain = make(), io.BytesIO(DATA)
                    if close_first:
                        stream.close()
                        plain.close()
                    before = sys.getrefcount(stream)
                    got, got_error = outcome(operation, stream)
                    want, want_error = outcome(operation, plain)
                    self.assertEqual(sys.getrefcount(stream), before)
                    if differs is None:
                        self.assertEqual((got, got_error), (want, want_error))
                    else:
                        self.assertEqual((got, got_error), (None, differs))
                    stream.close()

    def test_operations(self):
        self.check(ROWS)

    def test_after_close(self):
        self.check(AFTER_CLOSE, close_first=True)

    def test_fileno_raises_what_io_offers_when_it_is_a_value_error(self):
        # io.UnsupportedOperation as io holds it now, taken only when it is
        # an exception class derived from ValueError; ValueError otherwise.
        # Nothing of it is kept.
        class Refused(ValueError):
            pass
        real = io.UnsupportedOperation
        rows = [(real, real), (Refused, Refused), ("not a class", ValueError),
                (KeyError, ValueError), (int, ValueError)]
        stream = memory()
        try:
            for offered, raised in rows:
                with self.subTest(offered=offered):
                    io.UnsupportedOperation = offered
                    before = sys.getrefcount(offered)
                    for _ in range(3):
                        with self.assertRaises(Exception) as caught:
                            stream.fileno()
                        self.assertIs(type(caught.exception), raised)
                        self.assertEqual(str(caught.exception), "fileno method is not supported")
                    del caught
                    self.assertEqual(sys.getrefcount(offered), before)
        finally:
            io.UnsupportedOperation = real
            stream.close()


class ReadingTest(HandleCase):
    def read_sizes(self, stream, operation):
        CONTROL.tb_call_log_clear()
        result = operation(stream)
        return result, [int(line.rsplit(", ", 1)[1][:-1]) for line in calls(SI_STREAM, "Read")]

    def test_the_buffer_grows_as_data_arrives(self):
        rows = [  # data size, operation, sizes asked of Read, bytes returned
            (5000, lambda s: s.read(), [1024, 4096, 120], 5000),
            (10, lambda s: s.read(2 ** 40), [1024, 1014], 10),
            (3000, lambda s: s.read(2 ** 31), [1024, 4096, 2120], 3000),
            (0, lambda s: s.read(0), [0], 0),
            (5, lambda s: s.read(3), [3], 3),
        ]
        for size, operation, asked, returned in rows:
            with self.subTest(size=size, asked=asked):
                data = bytes(range(256)) * (size // 256) + bytes(size % 256)
                stream = memory(data)
                result, sizes = self.read_sizes(stream, operation)
                self.assertEqual(sizes, asked)
                self.assertEqual(result, data[:returned])

    def test_a_read_above_the_direct_size_returns_exactly_what_was_asked(self):
        data = bytes(range(251)) * (3 * 2 ** 20 // 251 + 1)
        for size in (2 ** 20 + 1, 3 * 2 ** 19, 2 ** 21 + 7):
            for make in (memory, forwarding):
                with self.subTest(size=size, kind=make.__name__):
                    stream = make(data)
                    self.assertEqual(stream.read(size), data[:size])
                    self.assertEqual(stream.tell(), size)
                    self.assertEqual(stream.read(size), data[size:2 * size])
                    stream.close()

    def test_sizes_a_memory_stream_cannot_hold_are_managed_errors(self):
        too_long = ("System.ArgumentOutOfRangeException",
                    "Stream length must be non-negative and less than 2^31 - 1 - origin.")
        no_memory = ("System.OutOfMemoryException",
                     "Insufficient memory to continue the execution of the program.")
        rows = [  # operation, managed exception
            (lambda s: s.seek(2 ** 40), too_long),
            (lambda s: s.seek(2 ** 31), too_long),
            (lambda s: s.truncate(2 ** 32), too_long),
            (lambda s: s.truncate(2 ** 30), no_memory),
            (lambda s: [s.seek(2 ** 31 - 1), s.write(b"xy")],
             ("System.IO.IOException", "Stream was too long.")),
            (lambda s: [s.seek(2 ** 30), s.write(b"x")], no_memory),
        ]
        for operation, (kind, text) in rows:
            with self.subTest(exception=kind):
                stream = memory()
                with self.assertRaises(RuntimeError) as caught:
                    operation(stream)
                self.assertEqual(str(caught.exception), "Proxy error(%s): %s" % (kind, text))
                self.assertEqual(contents(stream), DATA)
                stream.close()

    def test_readinto_stops_at_a_short_read_before_the_end(self):
        class ShortReads(RawIo):
            def readinto(self, buffer):
                view = memoryview(buffer)
                chunk = self.data[self.pos:self.pos + min(3, len(view))]
                view[:len(chunk)] = chunk
                view.release()
                self.pos += len(chunk)
                return len(chunk)

        stream = wrap(managed_over(ShortReads(DATA)))
        pieces = []
        while True:
            target = bytearray(b"." * 8)
            got = stream.readinto(target)
            self.assertEqual(target[got:], b"." * (8 - got))
            if got == 0:
                break
            self.assertEqual(got, min(3, len(DATA) - len(b"".join(pieces))))
            pieces.append(bytes(target[:got]))
        self.assertEqual(b"".join(pieces), DATA)
        stream.close()

    def test_a_line_seeks_back_past_its_newline(self):
        stream = memory(b"ab\ncd")
        CONTROL.tb_call_log_clear()
        self.assertEqual(stream.readline(), b"ab\n")
        self.assertEqual([line.split(", ", 1)[1] for line in calls(SI_STREAM, "Seek")],
                         ["-2, 1)"])
        self.assertEqual(STREAMS.tbs_stream_position(handle_of_stream(stream)), 3)
        CONTROL.tb_call_log_clear()
        self.assertEqual(stream.readline(2), b"cd")
        self.assertEqual(calls(SI_STREAM, "Seek"), [])

    def test_lines_need_a_seekable_stream(self):
        message = ("the operation supported only for seekable inner streams. the inner stream "
                   "is not seekable")
        for operation in (lambda s: s.readline(), lambda s: s.readlines(), iter):
            stream = memory(abilities=READ)
            with self.subTest(operation=operation):
                with self.assertRaises(TypeError) as caught:
                    operation(stream)
                self.assertEqual(str(caught.exception), message)

    def test_a_failing_seekability_check_is_chained(self):
        stream = memory()
        CONTROL.tb_throw_next(SI_STREAM, "CanSeek", "System.IO.IOException", "gone")
        with self.assertRaises(TypeError) as caught:
            stream.readline()
        self.assertIn("an exception was thrown during 'CanSeek' check", str(caught.exception))
        self.assertIn("gone", str(caught.exception.__cause__))

    def test_truncate(self):
        rows = [  # operation on a stream of DATA, same on BytesIO
            lambda s: [s.seek(4), s.truncate(), contents(s)],
            lambda s: [s.truncate(3), contents(s)],
            lambda s: [s.truncate(None), s.tell(), contents(s)],
            lambda s: s.truncate(1, 2),
            lambda s: s.truncate("a"),
        ]
        for operation in rows:
            with self.subTest(operation=operation):
                got = outcome(operation, memory())
                want = outcome(operation, io.BytesIO(DATA))
                self.assertEqual(got[0], want[0])
                self.assertEqual(got[1] and got[1][0], want[1] and want[1][0])

    def test_exit_disposes_and_closes(self):
        stream = memory()
        with stream as entered:
            self.assertIs(entered, stream)
        self.assertTrue(stream.closed)
        self.assertTrue(CONTROL.tb_handle_is_disposed(handle_of_stream(stream)))


def handle_of_stream(stream):
    return ctypes.c_void_p.from_address(id(stream) + sys.getsizeof(object())).value


class FileObjectTest(HandleCase):
    """Python file objects used by managed code through the raw IO callbacks."""

    @classmethod
    def setUpClass(cls):
        probe.start_host()
        probe.ph_interop()

    def test_file_objects_cross_as_themselves(self):
        rows = [io.BytesIO(b"abc"), RawIo(b"abc"), io.BufferedReader(RawIo(b"abc")),
                fluvo.BufferStream(b"abc")]
        for file_object in rows:
            with self.subTest(type(file_object).__name__):
                self.assertEqual(probe.ph_convert("stream", file_object), (2, id(file_object)))
                before = sys.getrefcount(file_object)
                stream = wrap(managed_over(file_object))
                self.assertEqual(stream.read(), b"abc")
                if not isinstance(file_object, io.BufferedReader):
                    self.assertEqual(stream.seek(1), 1)
                    self.assertEqual(stream.write(b"XY"), 2)
                    stream.flush()
                    self.assertEqual(contents(stream), b"aXY")
                stream.close()
                self.assertTrue(file_object.closed)
                del stream
                self.assertEqual(sys.getrefcount(file_object), before)

    def test_other_objects_are_refused(self):
        class Lookalike(object):
            def read(self):
                return b""

            def write(self, data):
                return 0

        rows = [(None, (0, None)), (Lookalike(), "Lookalike"), (b"abc", "bytes"),
                (memory(), "handle")]
        for value, expected in rows:
            with self.subTest(type(value).__name__):
                if expected == "handle":
                    self.assertEqual(probe.ph_convert("stream", value),
                                     (0, handle_of_stream(value)))
                elif isinstance(expected, tuple):
                    self.assertEqual(probe.ph_convert("stream", value), expected)
                else:
                    with self.assertRaises(TypeError) as caught:
                        probe.ph_convert("stream", value)
                    self.assertEqual(str(caught.exception),
                                     "can't build Stream from '%s'" % expected)

    def test_a_kept_view_cannot_reach_the_memory(self):
        keeper = RawIo(readinto_result=lambda b: 0)
        stream = wrap(managed_over(keeper))
        self.assertEqual(stream.read(4), b"")
        with self.assertRaises(BufferError):
            memoryview(keeper.kept[0])
        holder = []
        exporter = RawIo(readinto_result=lambda b: holder.append(memoryview(b)) or 0)
        other = wrap(managed_over(exporter))
        # Managed code collects the callback's error.
        with korvex_testbed.raises_callback_error(self, BufferError,
                                                  "a view of the lent memory is still in use"):
            other.read(4)
        for view in holder:
            view.release()
        stream.close()
        other.close()

    def test_a_view_kept_past_the_call_keeps_its_own_bytes(self):
        holder = []

        def keep(buffer):
            view = memoryview(buffer)
            view[:2] = b"ab"
            holder.append(view)
            return 2

        stream = wrap(managed_over(RawIo(readinto_result=keep)))
        with korvex_testbed.raises_callback_error(self, BufferError):
            stream.read(4)
        self.assertEqual(bytes(holder[0]), b"ab\0\0")
        holder[0][:2] = b"xy"
        self.assertEqual(bytes(holder[0]), b"xy\0\0")
        holder[0].release()
        stream.close()

    def test_a_failing_file_object_gives_the_error_managed_code_collects(self):
        length = entry_point(SI_STREAM, "Length", ctypes.c_int64, ctypes.c_void_p)
        # (the file object's method that raises, the operation on the
        # managed stream over it, the error carried: the method's own, also
        # where the raw IO callback raised its own error over it)
        gone = (KeyError, "'gone'")
        rows = [("readable", lambda s: s.readable(), gone),
                ("writable", lambda s: s.writable(), gone),
                ("seekable", lambda s: s.seekable(), gone),
                ("tell", lambda s: s.tell(), gone),
                ("flush", lambda s: s.flush(), gone),
                ("readinto", lambda s: s.read(4), gone),
                ("readinto", lambda s: s.readinto(bytearray(2)), gone),
                ("seek", lambda s: s.seek(1), gone),
                ("write", lambda s: s.write(b"x"), gone),
                ("seek", lambda s: length(handle_of_stream(s)), gone)]
        for method, operation, (error, message) in rows:
            with self.subTest(method, operation=operation):
                file_object = RawIo(DATA)
                before = sys.getrefcount(file_object)
                stream = wrap(managed_over(file_object))

                def fail(*args):
                    raise KeyError("gone")

                setattr(file_object, method, fail)
                with korvex_testbed.raises_callback_error(self, error, message):
                    operation(stream)
                delattr(file_object, method)
                stream.close()
                del stream
                self.assertEqual(sys.getrefcount(file_object), before)

    def test_a_failing_length_or_state_query_carries_the_error_raised(self):
        # The raw IO callbacks raise a TypeError of their own over what the
        # file's seek() or `closed` raised; the text managed code collects
        # keeps that TypeError's line and ends in the error raised, one
        # raised from another too (whose text formats its cause first).
        length = entry_point(SI_STREAM, "Length", ctypes.c_int64, ctypes.c_void_p)
        of_length = "TypeError: While calculating the length of the stream, an error occurred.\n"
        of_state = "TypeError: An error occurred while checking if the stream is closed\n"
        # (the file's member that raises, the operation, the callback's own
        # line, or None where it raises none)
        queries = [("seek", lambda s: length(handle_of_stream(s)), of_length),
                   ("tell", lambda s: s.tell(), None),
                   ("closed", lambda s: length(handle_of_stream(s)), of_state),
                   ("closed", lambda s: s.readable(), of_state)]
        # (the error raised, its arguments, the error it is raised from)
        errors = [(ValueError, ("bad offset",), None), (OSError, (5, "disk gone"), None),
                  (KeyboardInterrupt, (), None), (ValueError, ("bad offset",), LookupError)]
        for member, operation, own_line in queries:
            for kind, arguments, cause in errors:
                error = kind(*arguments)
                with self.subTest(member, operation=operation, error=kind.__name__,
                                  cause=cause and cause.__name__):
                    def fail(*args):
                        if cause is None:
                            raise kind(*arguments)
                        raise kind(*arguments) from cause("no offset")

                    file_object = type("Failing", (RawIo,), {
                        member: property(fail) if member == "closed" else fail})(DATA)
                    before = sys.getrefcount(file_object)
                    stream = wrap(managed_over(file_object))
                    with korvex_testbed.raises_callback_error(self, kind, str(error)) as caught:
                        operation(stream)
                    text = str(caught.exception)
                    if own_line is None:
                        self.assertNotIn("TypeError", text)
                    else:
                        self.assertIn(own_line, text)
                        self.assertLess(text.index(own_line), text.index("in fail\n"))
                    del caught, text
                    type(file_object).closed = RawIo.closed
                    stream.close()
                    del stream
                    self.assertEqual(sys.getrefcount(file_object), before)

    def test_length(self):
        length = entry_point(SI_STREAM, "Length", ctypes.c_int64, ctypes.c_void_p)
        file_object = io.BytesIO(b"12345")
        file_object.seek(2)
        handle = managed_over(file_object)
        self.assertEqual(length(handle), 5)
        self.assertEqual(file_object.tell(), 2)
        stream = wrap(handle)
        stream.close()


class RawIoCallbackTest(unittest.TestCase):
    """Entries of the raw IO sub-table called directly."""

    @classmethod
    def setUpClass(cls):
        probe.start_host()

    def call(self, entry, signature, *args):
        address = CONTROL.tb_asm_static_callback(ASSEMBLY, RAWIO, entry)
        return probe.call_entry(address, signature, *args)

    def test_results(self):
        class Answers(io.RawIOBase):
            def __init__(self, **answers):
                self.answers = answers

            def readinto(self, buffer):
                return self.answers.get("readinto", 0)

            def seekable(self):
                return self.answers.get("seekable", True)

            def readable(self):
                return self.answers.get("readable", True)

            def seek(self, offset, whence=0):
                return 7

        closed = Answers()
        closed.close()
        rows = [  # file, entry, signature, extra args, result, error type
            (Answers(readinto=None), 3, "i:ppp", (0, 0), 0, None),
            (Answers(readinto=None), 4, "i:p", (), -2, OSError),
            (Answers(readinto=0), 4, "i:p", (), -1, None),
            (Answers(readinto=5), 3, "i:ppp", (0, 0), -1, ValueError),
            (closed, 12, "q:p", (), -3, None),
            (closed, 8, "i:p", (), 0, None),
            (Answers(seekable=False), 12, "q:p", (), -2, None),
            (Answers(seekable=1), 12, "q:p", (), -1, TypeError),
            (Answers(readable=False), 8, "i:p", (), 0, None),
            (Answers(readable="yes"), 8, "i:p", (), -1, TypeError),
            (Answers(), 12, "q:p", (), 7, None),
        ]
        for file_object, entry, signature, extra, result, error in rows:
            with self.subTest(entry=entry, answers=getattr(file_object, "answers", None)):
                before = sys.getrefcount(file_object)
                got, raised = self.call(entry, signature, id(file_object), *extra)
                self.assertEqual(got, result)
                self.assertEqual(type(raised) if raised else None, error)
                self.assertEqual(sys.getrefcount(file_object), before)

    def test_closed_must_be_a_bool(self):
        class Odd(object):
            closed = "no"

        odd = Odd()
        got, raised = self.call(9, "i:p", id(odd))
        self.assertEqual(got, -1)
        self.assertEqual(str(raised), "An error occurred while checking if the stream is closed")
        self.assertIsInstance(raised.__cause__, TypeError)


if __name__ == "__main__":
    unittest.main()
