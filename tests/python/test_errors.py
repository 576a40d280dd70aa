"""Errors between Python and managed code: managed exceptions surface as
RuntimeError through the exception callback; a Python error raised inside a
callback reaches managed code as the text `traceback` formats."""

import ctypes
import os
import sys
import traceback
import unittest

import _korvex_rtprobe
import korvex.tessaline  # noqa: F401  (starts the host)
import korvex_testbed as tb

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
START = "One or more errors occurred while loading the module 'korvex.tessaline' (%i)"


class PyStringArg(ctypes.Structure):
    _fields_ = [("length", ctypes.c_int32), ("char_width", ctypes.c_int32),
                ("data", ctypes.c_void_p)]


def runtime(pythonapi):
    """The stand-in runtime; as a PyDLL its calls keep the interpreter lock
    and raise the error a callback left pending."""
    path = os.path.join(tb.runtime_dir(), tb.RUNTIME_LIBRARY)
    mode = os.RTLD_NOLOAD | os.RTLD_NOW
    return ctypes.PyDLL(path, mode=mode) if pythonapi else ctypes.CDLL(path, mode=mode)


def stored_callback(name):
    lib = tb.control()
    address = lib.tb_asm_callback(ASSEMBLY, name)
    if not address:
        raise AssertionError("the managed side holds no %s" % name)
    return address


TB_FAULT_ALLOC = 3
NO_MEMORY = ("Proxy error(System.OutOfMemoryException): Insufficient memory to continue the "
             "execution of the program.")


class EntryPointBoundaries(tb.LeakFree):
    """No C++ exception leaves an entry point of the stand-ins: an
    allocation that fails in the model of a call (an injected allocation
    fault) ends that call with the OutOfMemoryException a runtime raises,
    the process goes on, and the same call works next time."""

    def test_a_failed_allocation_is_out_of_memory(self):
        import korvex.kubrix as k
        t = korvex.tessaline
        ctl = tb.control()
        bitmap = t.Bitmap(3, 2)
        g = t.Graphics.from_image(t.Bitmap(2, 2))
        rows = [("hand-written method", lambda: bitmap.get_pixel(2, 1)),
                ("hand-written constructor", lambda: t.Bitmap(2, 2)),
                ("hand-written 3D constructor", lambda: k.Scene()),
                ("generated method", lambda: g.release_hdc()),
                ("generated constructor", lambda: t.StringFormat())]
        double_frees = ctl.tb_double_frees()
        for name, call in rows:
            with self.subTest(name):
                ctl.tb_fault_arm(1, TB_FAULT_ALLOC)
                with self.assertRaises(RuntimeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), NO_MEMORY)
                self.assertEqual((ctl.tb_fault_pending(), ctl.tb_double_frees()), (0, double_frees))
                call()
        del caught


class ManagedExceptions(unittest.TestCase):
    ROWS = [
        ("System.ArgumentException", "bad value", "Proxy error(System.ArgumentException): bad value"),
        (None, "bad value", "Proxy error(<unknown>): bad value"),
        ("System.ArgumentException", None, "Proxy error(System.ArgumentException): <unknown>"),
        (None, None, "Proxy error(<unknown>): <unknown>"),
        ("System.\u00c9rror", "\u03a9 \U0001f600", "Proxy error(System.\u00c9rror): \u03a9 \U0001f600"),
    ]

    def test_raised_by_managed_side(self):
        lib = runtime(pythonapi=True)
        lib.tb_asm_raise.argtypes = (ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p)
        lib.tb_asm_raise.restype = ctypes.c_int
        for kind, message, text in self.ROWS:
            with self.subTest(kind=kind, message=message):
                encode = lambda s: None if s is None else s.encode("utf-8")
                with self.assertRaises(RuntimeError) as caught:
                    lib.tb_asm_raise(ASSEMBLY.encode(), encode(kind), encode(message))
                self.assertEqual(str(caught.exception), text)

    def test_callback_takes_references(self):
        on_exception = ctypes.PYFUNCTYPE(None, ctypes.py_object, ctypes.py_object)(
            stored_callback("ExceptionCallback"))
        kind, message = "System." + "X" * 3, "m" * 5
        ctypes.pythonapi.Py_IncRef(ctypes.py_object(kind))
        ctypes.pythonapi.Py_IncRef(ctypes.py_object(message))
        before = sys.getrefcount(kind), sys.getrefcount(message)
        with self.assertRaises(RuntimeError) as caught:
            on_exception(kind, message)
        self.assertEqual(str(caught.exception), "Proxy error(System.XXX): mmmmm")
        del caught
        # The two references handed over were released.
        self.assertEqual((sys.getrefcount(kind), sys.getrefcount(message)),
                         (before[0] - 1, before[1] - 1))


class Builders(unittest.TestCase):
    """The string and bytes builders handed over at start-up, called as
    managed code calls them."""

    def builder(self, name, restype, unit):
        return ctypes.PYFUNCTYPE(restype, ctypes.POINTER(unit), ctypes.c_int32)(
            stored_callback(name))

    def test_strings(self):
        rows = ["", "abc", "\ufeffx", "caf\u00e9 \u03a9 \U0001f600",
                "\ud800 lone", "end \udfff"]  # lone surrogates come back unchanged
        for name in ("PyStrBuilderCallback", "PyUnraisableStrBuilderCallback"):
            build = self.builder(name, ctypes.py_object, ctypes.c_uint16)
            for text in rows:
                with self.subTest(builder=name, text=text):
                    units = text.encode("utf-16-le", "surrogatepass")
                    count = len(units) // 2
                    buffer = (ctypes.c_uint16 * max(count, 1)).from_buffer_copy(units or b"\0\0")
                    self.assertEqual(build(buffer, count), text)

    def test_bytes(self):
        build = self.builder("PyBytesBuilderCallback", ctypes.py_object, ctypes.c_uint8)
        for data in (b"", b"\x00\xffabc"):
            with self.subTest(data=data):
                buffer = (ctypes.c_uint8 * max(len(data), 1)).from_buffer_copy(data or b"\0")
                result = build(buffer, len(data))
                self.assertIs(type(result), bytearray)
                self.assertEqual(result, data)


class CatchAndClear(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.address = stored_callback("CatchAndClearErrorCallback")

    def call(self, raiser):
        return _korvex_rtprobe.catch_and_clear(self.address, raiser)

    def test_traceback_text(self):
        def raiser():
            raise ValueError("bad")
        rc, text, pending, points, _ = self.call(raiser)
        self.assertEqual((rc, pending, points), (0, 0, 1))
        self.assertTrue(text.startswith("Traceback (most recent call last):\n"), text)
        self.assertIn(", in raiser\n", text)
        self.assertTrue(text.endswith("ValueError: bad\n"), text)

    def test_no_error(self):
        rc, text, pending, points, length = self.call(lambda: None)
        self.assertEqual((rc, text, pending, points, length), (-1, None, 0, 0, -7))

    def test_widths(self):
        for message in ("caf\u00e9", "\u03a9", "\U0001f600"):
            def raiser():
                raise KeyError(message)
            with self.subTest(message=message):
                rc, text, pending, points, _ = self.call(raiser)
                self.assertEqual((rc, pending, points), (0, 0, 1))
                self.assertTrue(text.endswith("KeyError: %r\n" % message), text)

    def test_formatter_fails(self):
        # The fallback text, and the formatter's own error to the unraisable
        # hook, never left pending.
        seen = []
        def broken(*args):
            raise LookupError("formatter broke")
        saved_format, saved_hook = traceback.format_exception, getattr(sys, "unraisablehook", None)
        traceback.format_exception = broken
        if saved_hook is not None:
            sys.unraisablehook = lambda info: seen.append((info.exc_type, info.object))
        try:
            def raiser():
                raise ValueError("bad")
            rc, text, pending, points, _ = self.call(raiser)
        finally:
            traceback.format_exception = saved_format
            if saved_hook is not None:
                sys.unraisablehook = saved_hook
        self.assertEqual((rc, text, pending, points), (0, "ValueError: bad", 0, 1))
        if saved_hook is not None:
            self.assertEqual(seen, [(LookupError, "FormatCallbackException")])

    def test_error_consumed(self):
        error = ValueError("kept?")
        def raiser():
            raise error
        before = sys.getrefcount(error)
        for _ in range(20):
            self.assertEqual(self.call(raiser)[0], 0)
        error.__traceback__ = None
        self.assertEqual(sys.getrefcount(error), before)


class PendingAfterHandover(unittest.TestCase):
    def test_managed_error_during_start(self):
        # A managed exception while the services start fails the host start.
        code = r"""
import json, korvex_testbed as tb
tb.control(require_loaded=False).tb_throw_next(
    "Korvex.Marlux.Interop.ExchangeHost", "InitServices", "System.InvalidOperationException", "down")
try:
    import korvex.tessaline
    print(json.dumps(None))
except ImportError as e:
    print(json.dumps([str(e), type(e.__cause__).__name__, str(e.__cause__)]))
"""
        self.assertEqual(tb.run_fresh_json(code),
                         [START % -1007, "RuntimeError",
                          "Proxy error(System.InvalidOperationException): down"])


class InjectedFaultsAtStart(unittest.TestCase):
    """A managed call of the start that fails makes the import fail with
    ImportError; one that answers its failure result without an exception
    never crashes it."""

    OUTCOME = r"""
import json
try:
    import korvex.tessaline as t
    t.Pens.red
    print(json.dumps(["imported"]))
except ImportError as e:
    causes, error = [], e
    while error is not None:
        causes.append("%s: %s" % (type(error).__name__, error))
        error = error.__cause__ or error.__context__
    print(json.dumps(causes))
"""

    def test_any_start_call_can_fail(self):
        names = tb.run_fresh_json(
            "import json, korvex.tessaline, korvex_testbed as tb; c = tb.control(); "
            "print(json.dumps([c.tb_call_log_entry(i).split('\\t')[2] "
            "for i in range(c.tb_call_log_count())]))")
        # Before both of these are handed over no managed exception can be told.
        reported = max(names.index("SetExceptionCallback"),
                       names.index("SetPyStrBuilderCallback")) + 2
        count = len(names)
        spread = sorted({1, reported - 1, reported, reported + 1}
                        | {count * k // 8 for k in range(1, 9)})
        for nth in spread:
            for mode in ("", ",status"):
                with self.subTest(call=names[nth - 1], nth=nth, mode=mode):
                    outcome = tb.run_fresh_json(self.OUTCOME,
                                                env={"KORVEX_TESTBED_FAULT": "%d%s" % (nth, mode)})
                    if mode or nth < reported:
                        self.assertEqual(outcome, ["imported"])
                    else:
                        self.assertTrue(outcome[0].startswith("ImportError: "), outcome)
                        self.assertIn("Korvex.Testbed.InjectedFault", "".join(outcome))


if __name__ == "__main__":
    unittest.main()
