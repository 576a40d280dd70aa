"""The quick way of calls: a positional call (or, where the interpreter
passes keywords on a vector, a keyword call) whose arguments are numbers,
bools, strings, value records or class instances is taken without the
converters, and whatever that way is not sure of goes the general way. The
two must not be told apart: each row calls a generated member and checks
what the managed side received (the call log), or the error, against what
the general converters make of the arguments; the arguments keep their
reference counts and no handle is left behind.

The expected values follow the converters: Int32 reads an int in the C
long range and checks the Int32 one, truncates a float (NaN refused) and
reads a Decimal; Single and Double take a float (Single rounded to nearest,
an infinity beyond its range) or an int in the 64-bit ranges, rounded once;
bool takes only True and False; String takes None or a str; a class
parameter takes None or an instance of the class, and asks the managed side
about any other wrapper. Single forms raise the converter's own error; an
overloaded member a TypeError that lists every form's refusal in order.
"""

import array
import ctypes
import decimal
import enum
import gc
import math
import struct
import subprocess
import sys
import unittest
import warnings

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from argument_refusals import missing
from korvex_testbed import handle_text

u = k.utilities
RED = t.Color.red
RED_TEXT = "color(255, 255, 0, 0)"


def runtime_name(*parts):
    """A keyword name equal to the member's own but built at run time: not
    the interned object the member's names are."""
    return "".join(parts)


# ---------------------------------------------------------------------------
# What the converters make of a number, as the call log writes it (a Single
# or a Double as "%.17g" of its double value).

def single_of_float(value):
    """A float rounded to single precision as IEEE 754 rounds it: finite
    values too large for a Single become an infinity of their sign."""
    try:
        return struct.unpack("f", struct.pack("f", value))[0]
    except OverflowError:
        return math.copysign(math.inf, value)


def single_of_int(value):
    """An int rounded once, straight to 24 significant bits (ties to even)."""
    magnitude = abs(value)
    shift = max(magnitude.bit_length() - 24, 0)
    kept, dropped = divmod(magnitude, 1 << shift)
    half = (1 << shift) >> 1
    if shift and (dropped > half or (dropped == half and kept & 1)):
        kept += 1
    return math.copysign(float(kept << shift), value)


def real(value):
    return "%.17g" % value


def single(value):
    if isinstance(value, int):
        return real(single_of_int(value))
    return real(single_of_float(value))


def double(value):
    return real(float(value))


def text(value):
    return "null" if value is None else '"%s"' % value


class Raises(object):
    """An expected error: its type, its one argument (a str, or the list of
    every form's refusal) and the managed calls made on the way."""

    def __init__(self, error, message, calls=()):
        self.error, self.message, self.calls = error, message, list(calls)


def refusals(*messages, calls=()):
    return Raises(TypeError, list(messages), calls)


def too_many(at_most, given, by_keyword=False):
    """CPython's text for more arguments than a form has; `by_keyword`: all
    of them given by keyword, which CPython 3.7 and later say."""
    keyword = "keyword " if by_keyword and sys.version_info >= (3, 7) else ""
    return "function takes at most %d %sargument%s (%d given)" % (
        at_most, keyword, "" if at_most == 1 else "s", given)


def given_twice(name, position, missing_name, missing_position):
    """A keyword that repeats a positional argument: CPython 3.6 names it,
    later versions report the first parameter left without an argument."""
    if sys.version_info < (3, 7):
        return "Argument given by name ('%s') and position (%d)" % (name, position)
    return missing(missing_name, missing_position)


# ---------------------------------------------------------------------------
# Arguments the quick way must take as the converters take them, or leave to
# them.

class Order(enum.IntEnum):
    PREPEND = 0
    APPEND = 1
    BACK = -3
    FAR = 2 ** 40


class Int(int):
    """An int whose conversion hooks say otherwise: the converters read the
    value it holds and call neither."""
    hooked = []

    def __index__(self):
        Int.hooked.append("__index__")
        return 99

    def __int__(self):
        Int.hooked.append("__int__")
        return 99

    def __float__(self):
        Int.hooked.append("__float__")
        return 99.0


class Float(float):
    hooked = []

    def __float__(self):
        Float.hooked.append("__float__")
        return 99.0

    def __index__(self):
        Float.hooked.append("__index__")
        return 99


class Str(str):
    hooked = []

    def __str__(self):
        Str.hooked.append("__str__")
        return "hooked"


class StandsFor(str):
    """A keyword whose text is not `name` but which a dict finds under it
    (its hash and its equality are the name's)."""

    def __new__(cls, name):
        key = str.__new__(cls, name + "_alias")
        key.name = name
        return key

    def __hash__(self):
        return hash(self.name)

    def __eq__(self, other):
        return other == self.name


FLT_MAX = struct.unpack("<f", b"\xff\xff\x7f\x7f")[0]
# Half an ulp of a Single above the largest one: from here up a double is
# rounded to an infinity.
FLT_OVERFLOW = FLT_MAX + 2.0 ** 103
# The double just below it (doubles of this size are 2**75 apart).
FLT_LAST = FLT_OVERFLOW - 2.0 ** 75

TOO_BIG = OverflowError, "value too big to convert to 'Int32'"
TOO_SMALL = OverflowError, "value too small to convert to 'Int32'"
NOT_LONG = OverflowError, "Python int too large to convert to C long"
NOT_A_NUMBER = OverflowError, "value is not a number"

# (label, argument, what the Int32 converter makes of it: an int, or the
# error type and text).
INT32_ROWS = [
    ("zero", 0, 0),
    ("minus one", -1, -1),
    ("largest of one digit", 2 ** 30 - 1, 2 ** 30 - 1),
    ("smallest of one digit", -(2 ** 30 - 1), -(2 ** 30 - 1)),
    ("two digits", 2 ** 30, 2 ** 30),
    ("minus two digits", -2 ** 30, -2 ** 30),
    ("two digits, low digit set", 2 ** 30 + 5, 2 ** 30 + 5),
    ("largest", 2 ** 31 - 1, 2 ** 31 - 1),
    ("smallest", -2 ** 31, -2 ** 31),
    ("just too big", 2 ** 31, TOO_BIG),
    ("just too small", -2 ** 31 - 1, TOO_SMALL),
    ("beyond C long", 2 ** 63, NOT_LONG),
    ("beyond C long, negative", -2 ** 64, NOT_LONG),
    ("library IntEnum member", u.RotationOrder.ZXY, int(u.RotationOrder.ZXY)),
    ("IntEnum member", Order.APPEND, 1),
    ("negative IntEnum member", Order.BACK, -3),
    ("IntEnum member of two digits", Order.FAR, TOO_BIG),
    ("int subclass", Int(7), 7),
    ("negative int subclass", Int(-7), -7),
    ("int subclass of two digits", Int(2 ** 30 + 1), 2 ** 30 + 1),
    ("int subclass too big", Int(2 ** 40), TOO_BIG),
    ("True", True, (TypeError, "can't build 'Int32' from 'bool'")),
    ("False", False, (TypeError, "can't build 'Int32' from 'bool'")),
    ("float", 2.7, 2),
    ("negative float", -2.7, -2),
    ("integral float", 5.0, 5),
    ("float subclass", Float(3.9), 3),
    ("float at the top", 2147483647.9, 2 ** 31 - 1),
    ("float too big", 2147483648.0, TOO_BIG),
    ("float too small", -2147483649.0, TOO_SMALL),
    ("NaN", math.nan, NOT_A_NUMBER),
    ("Decimal", decimal.Decimal("7.9"), 7),
    ("negative Decimal", decimal.Decimal("-2147483648"), -2 ** 31),
    ("str", "3", (TypeError, "can't build 'Int32' from 'str'")),
    ("None", None, (TypeError, "can't build 'Int32' from 'NoneType'")),
]

FLOAT_FROM_BOOL = "can't build '%s' from 'bool'"

# (label, argument, what the Single and Double converters make of it: a
# number that `single` and `double` round, or the error type and text with
# %s for the managed type's name).
REAL_ROWS = [
    ("float", 1.5, 1.5),
    ("float not exact", 0.1, 0.1),
    ("negative zero", -0.0, -0.0),
    ("int", 3, 3),
    ("negative int", -7, -7),
    ("int of one digit past 24 bits", 2 ** 24 + 1, 2 ** 24 + 1),
    ("int of two digits", 2 ** 30, 2 ** 30),
    ("large int", 2 ** 40 + 1, 2 ** 40 + 1),
    ("int past 53 bits", 2 ** 53 + 1, 2 ** 53 + 1),
    ("int that two roundings would spoil", 2 ** 60 + 2 ** 36 + 1, 2 ** 60 + 2 ** 36 + 1),
    ("int past Int64", 2 ** 63, 2 ** 63),
    ("largest UInt64", 2 ** 64 - 1, 2 ** 64 - 1),
    ("int past UInt64", 2 ** 64, (OverflowError, "int too big to convert")),
    ("int below Int64", -2 ** 63 - 1, (OverflowError, "can't convert negative int to unsigned")),
    ("IntEnum member", Order.BACK, -3),
    ("int subclass", Int(6), 6),
    ("float subclass", Float(0.1), 0.1),
    ("largest Single", FLT_MAX, FLT_MAX),
    ("just below the Single overflow", FLT_LAST, FLT_LAST),
    ("at the Single overflow", FLT_OVERFLOW, FLT_OVERFLOW),
    ("beyond Single", 1e39, 1e39),
    ("beyond Single, negative", -1e39, -1e39),
    ("below the smallest Single", 1e-50, 1e-50),
    ("infinity", math.inf, math.inf),
    ("NaN", math.nan, math.nan),
    ("True", True, (TypeError, FLOAT_FROM_BOOL)),
    ("False", False, (TypeError, FLOAT_FROM_BOOL)),
    ("Decimal", decimal.Decimal(1), (TypeError, "can't build '%s' from 'decimal.Decimal'")),
    ("str", "1", (TypeError, "can't build '%s' from 'str'")),
    ("None", None, (TypeError, "can't build '%s' from 'NoneType'")),
]

NO_BOOL = "can't build bool from '%s'"

# (label, argument, what the bool converter makes of it).
BOOL_ROWS = [
    ("True", True, "true"),
    ("False", False, "false"),
    ("one", 1, (TypeError, NO_BOOL % "int")),
    ("zero", 0, (TypeError, NO_BOOL % "int")),
    ("IntEnum member", Order.APPEND, (TypeError, NO_BOOL % "Order")),
    ("float", 1.0, (TypeError, NO_BOOL % "float")),
    ("None", None, (TypeError, NO_BOOL % "NoneType")),
    ("str", "True", (TypeError, NO_BOOL % "str")),
]

NO_STRING = "can't build String from '%s'"

# Own prototypes: other suites set argtypes on the shared ctypes.pythonapi.
# The legacy constructor is deprecated (a warning from CPython 3.10 on).
PyUnicode_FromUnicode = ctypes.PYFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ssize_t)(
    ("PyUnicode_FromUnicode", ctypes.pythonapi))
PyUnicode_AsUnicode = ctypes.PYFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p)(
    ("PyUnicode_AsUnicode", ctypes.pythonapi))
Py_DecRef = ctypes.PYFUNCTYPE(None, ctypes.py_object)(("Py_DecRef", ctypes.pythonapi))


def not_ready(text):
    """A str of `text` that is not ready yet, as the legacy API makes one:
    its characters only in its wide buffer until something readies it."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        address = PyUnicode_FromUnicode(None, len(text))
        ctypes.memmove(PyUnicode_AsUnicode(address), ctypes.create_unicode_buffer(text),
                       len(text) * ctypes.sizeof(ctypes.c_wchar))
    # The py_object's value is a reference of its own: the new one is
    # given back.
    value = ctypes.cast(address, ctypes.py_object).value
    Py_DecRef(value)
    return value


# (label, argument, what the String converter makes of it: the text, or
# the error type and text).
STRING_ROWS = [
    ("ASCII", "x", "x"),
    ("empty", "", ""),
    ("Latin-1", "caf\xe9", "caf\xe9"),
    ("two bytes wide", "\u20acuro", "\u20acuro"),
    ("four bytes wide", "a\U0001f600", "a\U0001f600"),
    ("str subclass", Str("sub"), "sub"),
    ("None", None, None),
    ("bytes", b"x", (TypeError, NO_STRING % "bytes")),
    ("int", 3, (TypeError, NO_STRING % "int")),
]


def error_of(expected, name=None):
    """The (type, text) of an error row; %s in the text becomes `name`."""
    error, message = expected
    return error, message % name if name is not None and "%s" in message else message


# Objects whose reference count says nothing about a call (a result or an
# error passes them around).
SINGLETONS = [None, True, False]


def reference_counts(values):
    """The reference counts of `values`, kept where no Python int is: a
    count that is a small int would itself add to the count of that int."""
    gc.collect()
    counts = array.array("q")
    for value in values:
        counts.append(sys.getrefcount(value))
    return counts


class QuickCallsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ctl = korvex_testbed.control()

    def setUp(self):
        gc.collect()
        self.handles = self.ctl.tb_live_handles()
        self.pen = t.Pen(RED)
        self.brush = t.SolidBrush(t.Color.blue)
        self.hatch = t.drawing2d.HatchBrush(1, RED)
        self.node = k.Node("root")
        self.other = k.Node("other")
        self.object = k.A3DObject("plain")
        self.vector = u.Vector3(0.0, 0.0, 0.0)
        self.path = t.drawing2d.GraphicsPath()
        self.texts = {name: handle_text(getattr(self, name))
                      for name in ("pen", "brush", "hatch", "node", "other", "object", "vector",
                                   "path")}
        Int.hooked, Float.hooked, Str.hooked = [], [], []
        self.ctl.tb_call_log_clear()

    def tearDown(self):
        del self.pen, self.brush, self.hatch, self.node, self.other, self.object, self.vector
        del self.path
        gc.collect()
        self.assertEqual(self.ctl.tb_live_handles(), self.handles)
        # The converters read what the arguments hold; no hook ran.
        self.assertEqual(Int.hooked + Float.hooked + Str.hooked, [])

    # -- the table runner ----------------------------------------------------

    def managed_calls(self):
        """(entry point, argument text) of every call-log line since the
        last clear, handle releases left out."""
        ctl = self.ctl
        rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
        return [(r[2], r[3]) for r in rows if r[2] != "FreeInstance"]

    @staticmethod
    def outcome(member, args, kwargs):
        """None when the call returned (its result dropped), else the type
        and arguments of its error (the error itself, with the frames its
        traceback holds, dropped too)."""
        try:
            member(*args, **kwargs)
        except Exception as error:  # noqa: BLE001 - compared by the caller
            return type(error), error.args
        return None

    def check_rows(self, rows):
        """Each row's call, twice: the first gives the row's outcome and
        managed calls; the second (the member's names now made) the same
        outcome, with the reference counts of the member, its target, the
        arguments and the keyword names as they were before it."""
        handles = self.ctl.tb_live_handles()
        for label, member, args, kwargs, expected in rows:
            # Only the label: unittest keeps a subtest's parameters until
            # after tearDown, and the arguments hold handles.
            with self.subTest(label):
                if isinstance(expected, Raises):
                    outcome = expected.error, (expected.message,)
                    expected_calls = expected.calls
                else:
                    outcome, expected_calls = None, expected
                self.ctl.tb_call_log_clear()
                self.assertEqual(self.outcome(member, args, kwargs), outcome)
                self.assertEqual(self.managed_calls(), expected_calls)
                self.assertEqual(self.ctl.tb_live_handles(), handles)
                held = [member, getattr(member, "__self__", member)] + list(args)
                held += list(kwargs) + list(kwargs.values())
                held = [value for value in held if all(value is not s for s in SINGLETONS)]
                counts = reference_counts(held)
                got = self.outcome(member, args, kwargs)
                self.assertEqual(reference_counts(held), counts)
                self.assertEqual(got, outcome)
                self.assertEqual(self.ctl.tb_live_handles(), handles)

    def call(self, entry, *texts):
        return [(entry, ", ".join(texts))]

    # -- numbers -------------------------------------------------------------

    def test_int32_arguments(self):
        pen = self.pen
        this = self.texts["pen"]
        rows = []
        for label, value, result in INT32_ROWS:
            if isinstance(result, tuple):
                error = Raises(*result)
                rows += [
                    (label + ", first", pen.set_line_cap, (value, 11, 12), {}, error),
                    (label + ", last", pen.set_line_cap, (11, 12, value), {}, error),
                    (label + ", by keyword", pen.set_line_cap, (11, 12), {"dash_cap": value},
                     error),
                    (label + ", all by keyword", pen.set_line_cap, (),
                     {"dash_cap": value, "end_cap": 12, "start_cap": 11}, error),
                    (label + ", second form", pen.rotate_transform, (1.5, value), {},
                     refusals(too_many(1, 2), result[1])),
                ]
                continue
            got = str(result)
            rows += [
                (label + ", first", pen.set_line_cap, (value, 11, 12), {},
                 self.call("call_000_SetLineCap", this, got, "11", "12")),
                (label + ", last", pen.set_line_cap, (11, 12, value), {},
                 self.call("call_000_SetLineCap", this, "11", "12", got)),
                (label + ", by keyword", pen.set_line_cap, (11, 12), {"dash_cap": value},
                 self.call("call_000_SetLineCap", this, "11", "12", got)),
                (label + ", all by keyword", pen.set_line_cap, (),
                 {"dash_cap": value, "end_cap": 12, "start_cap": 11},
                 self.call("call_000_SetLineCap", this, "11", "12", got)),
                (label + ", second form", pen.rotate_transform, (1.5, value), {},
                 self.call("call_001_RotateTransform", this, "1.5", got)),
            ]
        self.check_rows(rows)

    def test_single_arguments(self):
        pen = self.pen
        this = self.texts["pen"]
        rows = []
        for label, value, result in REAL_ROWS:
            if isinstance(result, tuple):
                _, message = error_of(result, "Single")
                rows += [
                    # The second form is refused by its count, its message
                    # from the parser, which converts the angle first.
                    (label + ", one form of two", pen.rotate_transform, (value,), {},
                     refusals(message, message)),
                    (label + ", second form", pen.rotate_transform, (value, 2), {},
                     refusals(too_many(1, 2), message)),
                    (label + ", by keyword", pen.rotate_transform, (),
                     {"order": 2, "angle": value}, refusals(too_many(1, 2, True), message)),
                    (label + ", after a record", t.Pen, (RED, value), {},
                     refusals(too_many(1, 2), message, too_many(1, 2),
                              "can't build Brush value from 'korvex.tessaline.Color'")),
                    (label + ", twice", pen.translate_transform, (value, value, 1), {},
                     refusals(too_many(2, 3), message)),
                ]
                continue
            got = single(result)
            rows += [
                (label + ", one form of two", pen.rotate_transform, (value,), {},
                 self.call("call_000_RotateTransform", this, got)),
                (label + ", second form", pen.rotate_transform, (value, 2), {},
                 self.call("call_001_RotateTransform", this, got, "2")),
                (label + ", by keyword", pen.rotate_transform, (),
                 {"order": 2, "angle": value},
                 self.call("call_001_RotateTransform", this, got, "2")),
                (label + ", after a record", t.Pen, (RED, value), {},
                 self.call("ctor_001_Pen", RED_TEXT, got)),
                (label + ", twice", pen.translate_transform, (value, value, 1), {},
                 self.call("call_001_TranslateTransform", this, got, got, "1")),
            ]
        self.check_rows(rows)

    def test_double_arguments(self):
        vector = self.vector
        this = self.texts["vector"]
        rows = []
        for label, value, result in REAL_ROWS:
            if isinstance(result, tuple):
                error = Raises(*error_of(result, "Double"))
                rows += [
                    (label + ", first", vector.set, (value, 2, 3), {}, error),
                    (label + ", last", vector.set, (1, 2, value), {}, error),
                    (label + ", by keyword", vector.set, (),
                     {"new_z": value, "new_y": 2, "new_x": 1}, error),
                ]
                continue
            got = double(result)
            rows += [
                (label + ", first", vector.set, (value, 2, 3), {},
                 self.call("call_000_Set", this, got, "2", "3")),
                (label + ", last", vector.set, (1, 2, value), {},
                 self.call("call_000_Set", this, "1", "2", got)),
                (label + ", by keyword", vector.set, (),
                 {"new_z": value, "new_y": 2, "new_x": 1},
                 self.call("call_000_Set", this, "1", "2", got)),
            ]
        # The constructor's (v) form comes after refused forms of one
        # parameter: a struct, a record.
        rows += [
            ("three doubles", u.Vector3, (1.5, 2, 0.1), {},
             self.call("ctor_000_Vector3", "1.5", "2", double(0.1))),
            ("three doubles by keyword", u.Vector3, (), {"z": 0.1, "y": 2, "x": 1.5},
             self.call("ctor_000_Vector3", "1.5", "2", double(0.1))),
            ("one double after refused forms", u.Vector3, (2.5,), {},
             self.call("ctor_003_Vector3", "2.5")),
            ("one large int after refused forms", u.Vector3, (2 ** 62 + 1,), {},
             self.call("ctor_003_Vector3", double(2 ** 62 + 1))),
            ("one double by keyword", u.Vector3, (), {"v": -4},
             self.call("ctor_003_Vector3", "-4")),
        ]
        self.check_rows(rows)

    # -- bools, strings, records, classes ---------------------------------------

    def test_bool_arguments(self):
        params = k.render.RenderParameters
        cap = t.drawing2d.AdjustableArrowCap
        rows = []
        for label, value, result in BOOL_ROWS:
            if isinstance(result, tuple):
                error = Raises(*result)
                rows += [
                    (label, params, (value, 24, 16, 8), {}, error),
                    (label + ", by keyword", params, (),
                     {"stencil_bits": 8, "depth_bits": 16, "color_bits": 24,
                      "double_buffering": value}, error),
                    (label + ", second form", cap, (1.5, 2.5, value), {},
                     refusals(too_many(2, 3), result[1])),
                ]
                continue
            rows += [
                (label, params, (value, 24, 16, 8), {},
                 self.call("ctor_000_RenderParameters", result, "24", "16", "8")),
                (label + ", by keyword", params, (),
                 {"stencil_bits": 8, "depth_bits": 16, "color_bits": 24,
                  "double_buffering": value},
                 self.call("ctor_000_RenderParameters", result, "24", "16", "8")),
                (label + ", second form", cap, (1.5, 2.5, value), {},
                 self.call("ctor_001_AdjustableArrowCap", "1.5", "2.5", result)),
            ]
        self.check_rows(rows)

    def test_string_arguments(self):
        node = self.node
        this = self.texts["node"]
        rows = []
        for label, value, result in STRING_ROWS:
            if isinstance(result, tuple):
                message = result[1]
                int_refusal = "can't build 'Int32' from '%s'" % type(value).__name__
                rows += [
                    # Node: (), (name, entity), (name).
                    (label + ", constructor", k.Node, (value,), {},
                     refusals(too_many(0, 1), message, message)),
                    (label + ", by keyword", k.Node, (), {"name": value},
                     refusals(too_many(0, 1, True), message, message)),
                ]
                if not isinstance(value, int):
                    rows.append((label + ", after an int form", node.get_child, (value,), {},
                                 refusals(int_refusal, message)))
                continue
            rows += [
                (label + ", constructor", k.Node, (value,), {},
                 self.call("ctor_002_Node", text(result))),
                (label + ", by keyword", k.Node, (), {"name": value},
                 self.call("ctor_002_Node", text(result))),
                (label + ", with a class", k.Node, (value, None), {},
                 self.call("ctor_001_Node", text(result), "null")),
                (label + ", keywords reversed", k.Node, (), {"entity": None, "name": value},
                 self.call("ctor_001_Node", text(result), "null")),
                (label + ", after an int form", node.get_child, (value,), {},
                 self.call("call_001_GetChild", this, text(result))),
                (label + ", by keyword after an int form", node.get_child, (),
                 {"node_name": value}, self.call("call_001_GetChild", this, text(result))),
                (label + ", a base class's method", node.remove_property, (value,), {},
                 # None is a Property (the first form, a class).
                 self.call("call_000_RemoveProperty" if value is None
                           else "call_001_RemoveProperty", this, text(result))),
            ]
        self.check_rows(rows)

    def test_string_not_ready_yet(self):
        # Readied before its characters are read (in a method's own walk
        # the whole dispatch takes it), and passed whole; the call keeps its
        # reference count while it is not ready yet too.
        node = self.node
        for label, member, value, entry, texts in [
                ("constructor", k.Node, "caf\xe9", "ctor_002_Node", ()),
                ("after an int form", node.get_child, "caf\xe9", "call_001_GetChild",
                 (self.texts["node"],)),
                ("wide, after an int form", node.get_child, "\u20acuro", "call_001_GetChild",
                 (self.texts["node"],))]:
            with self.subTest(label):
                argument = not_ready(value)
                count = sys.getrefcount(argument)
                self.ctl.tb_call_log_clear()
                member(argument)
                self.assertEqual(self.managed_calls(), self.call(entry, *(texts + (text(value),))))
                self.assertEqual(sys.getrefcount(argument), count)
        self.check_rows([("readied since", node.get_child, (argument,), {},
                          self.call("call_001_GetChild", self.texts["node"], text(value)))])

    def test_first_call_of_a_type_it_never_met(self):
        # A node that came as a result, before anything of its own type ran:
        # its method's first call binds the type's entry points, the second
        # takes them as bound.
        script = ("import korvex.kubrix as k\n"
                  "root = k.Scene().root_node\n"
                  "print(root.create_child_node('a').name, root.get_child('a').name,\n"
                  "      root.get_child(0).name, root.get_child('b'))\n")
        run = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, universal_newlines=True)
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertEqual(run.stdout, "a a a None\n")

    def test_record_arguments(self):
        color = t.Color.from_argb(10, 20, 30, 40)
        color_text = "color(10, 20, 30, 40)"
        no_color = "argument should be Color, not '%s'"
        rows = [
            ("record", t.Pen, (RED,), {}, self.call("ctor_000_Pen", RED_TEXT)),
            ("another record", t.Pen, (color,), {}, self.call("ctor_000_Pen", color_text)),
            ("record by keyword", t.Pen, (), {"color": color},
             self.call("ctor_000_Pen", color_text)),
            ("record and a width", t.Pen, (color, 2), {},
             self.call("ctor_001_Pen", color_text, "2")),
            ("record and a width, reversed keywords", t.Pen, (), {"width": 2, "color": color},
             self.call("ctor_001_Pen", color_text, "2")),
            ("a tuple is no record", t.Pen, ((255, 0, 0),), {},
             refusals(no_color % "tuple", no_color % "tuple",
                      "can't build Brush value from 'tuple'",
                      "can't build Brush value from 'tuple'")),
            ("a record for a Single", self.pen.rotate_transform, (RED,), {},
             refusals("can't build 'Single' from 'korvex.tessaline.Color'",
                      "can't build 'Single' from 'korvex.tessaline.Color'")),
        ]
        # The constructor on the tuple form: without keywords the quick way
        # is tried, with them the general way only.
        rows += [
            ("constructor again", t.Pen.__init__, (self.pen, color, 3), {},
             self.call("ctor_001_Pen", color_text, "3")),
            ("constructor again, by keyword", t.Pen.__init__, (self.pen, color), {"width": 3},
             self.call("ctor_001_Pen", color_text, "3")),
        ]
        self.check_rows(rows)

    def test_class_arguments(self):
        pen, brush, hatch, node = self.pen, self.brush, self.hatch, self.node
        texts = self.texts
        as_brush = t.Brush._cast_to(brush).value
        as_object = k.A3DObject._cast_to(self.other).value
        self.assertIs(type(as_brush), t.Brush)
        self.assertIs(type(as_object), k.A3DObject)
        not_color = "argument should be Color, not '%s'"
        not_brush = "can't build Brush value from '%s'"
        pen_name = "korvex.tessaline.Pen"
        null_brush = "Proxy error(System.ArgumentNullException): Value cannot be null. (Parameter 'brush')"
        # What the (brush) forms ask of a wrapper that is no Brush wrapper.
        assignable_pen = [("btp_IsAssignable", texts["pen"])] * 2
        pen_refused = refusals(not_color % pen_name, not_color % pen_name,
                               not_brush % pen_name, not_brush % pen_name,
                               calls=assignable_pen)
        object_refused = Raises(TypeError, "can't build Node value from 'korvex.kubrix.A3DObject'",
                                [("btp_IsAssignable", texts["object"])])
        pen_to_node = Raises(TypeError, "can't build Node value from '%s'" % pen_name,
                             [("btp_IsAssignable", texts["pen"])])
        rows = [
            ("a subclass instance", t.Pen, (brush,), {}, self.call("ctor_002_Pen", texts["brush"])),
            ("another subclass instance", t.Pen, (hatch,), {},
             self.call("ctor_002_Pen", texts["hatch"])),
            ("the class's own wrapper", t.Pen, (as_brush,), {},
             self.call("ctor_002_Pen", texts["brush"])),
            ("None after refused record forms", t.Pen, (None,), {},
             Raises(RuntimeError, null_brush, self.call("ctor_002_Pen", "null"))),
            ("instance and a width", t.Pen, (brush, 1.5), {},
             self.call("ctor_003_Pen", texts["brush"], "1.5")),
            ("None and a width", t.Pen, (None, 2), {},
             Raises(RuntimeError, null_brush, self.call("ctor_003_Pen", "null", "2"))),
            ("by keyword", t.Pen, (), {"width": 1.5, "brush": hatch},
             self.call("ctor_003_Pen", texts["hatch"], "1.5")),
            ("a mix", t.Pen, (brush,), {"width": 1.5},
             self.call("ctor_003_Pen", texts["brush"], "1.5")),
            ("a keyword built at run time", t.Pen, (), {runtime_name("wid", "th"): 1.5,
                                                        "brush": brush},
             self.call("ctor_003_Pen", texts["brush"], "1.5")),
            ("an unrelated wrapper", t.Pen, (pen,), {}, pen_refused),
            ("a wrapper of the class", node.merge, (self.other,), {},
             self.call("call_000_Merge", texts["node"], texts["other"])),
            ("None", node.merge, (None,), {}, self.call("call_000_Merge", texts["node"], "null")),
            # A base class's wrapper of a Node: the managed side says it is one.
            ("a base wrapper of an instance", node.merge, (as_object,), {},
             [("btp_IsAssignable", texts["other"])] +
             self.call("call_000_Merge", texts["node"], texts["other"])),
            ("a base wrapper of another object", node.merge, (self.object,), {}, object_refused),
            ("a wrapper of another tree", node.merge, (pen,), {}, pen_to_node),
            # (property: Property) and (property: string): None fits both,
            # the first is taken however its name is given.
            ("None for the first of two class forms", node.remove_property, (None,), {},
             self.call("call_000_RemoveProperty", texts["node"], "null")),
            ("the same by keyword", node.remove_property, (), {"property": None},
             self.call("call_000_RemoveProperty", texts["node"], "null")),
            ("the same by a keyword built at run time", node.remove_property, (),
             {runtime_name("prop", "erty"): None},
             self.call("call_000_RemoveProperty", texts["node"], "null")),
            ("a string and None", node.create_child_node, ("c", None), {},
             self.call("call_003_CreateChildNode", texts["node"], '"c"', "null")),
        ]
        self.check_rows(rows)

    # -- keywords and forms --------------------------------------------------

    def test_keywords_bind_as_the_general_way_binds_them(self):
        pen = self.pen
        this = self.texts["pen"]
        caps = self.call("call_000_SetLineCap", this, "1", "2", "3")
        start = runtime_name("start", "_cap")
        rows = [
            ("in order", pen.set_line_cap, (), {"start_cap": 1, "end_cap": 2, "dash_cap": 3},
             caps),
            ("reversed", pen.set_line_cap, (), {"dash_cap": 3, "end_cap": 2, "start_cap": 1},
             caps),
            ("a mix", pen.set_line_cap, (1,), {"dash_cap": 3, "end_cap": 2}, caps),
            ("built at run time", pen.set_line_cap, (), {start: 1, "end_cap": 2, "dash_cap": 3},
             caps),
            ("all built at run time", pen.set_line_cap, (),
             {runtime_name("dash", "_cap"): 3, start: 1, runtime_name("end", "_cap"): 2}, caps),
            ("unknown", pen.set_line_cap, (1, 2), {"dash": 3},
             Raises(TypeError, missing("dash_cap", 3))),
            # The names before it are the form's own, in its order: every
            # name is compared, not the first alone.
            ("unknown, after names in order", pen.set_line_cap, (),
             {"start_cap": 1, "end_cap": 2, "dash": 3}, Raises(TypeError, missing("dash_cap", 3))),
            ("unknown, one too many", pen.set_line_cap, (1, 2, 3), {"dash": 4},
             Raises(TypeError, too_many(3, 4))),
            ("repeats a positional one", pen.set_line_cap, (1, 2), {"start_cap": 3},
             Raises(TypeError, given_twice("start_cap", 1, "dash_cap", 3))),
            ("repeats a positional one, built at run time", pen.set_line_cap, (1, 2), {start: 3},
             Raises(TypeError, given_twice("start_cap", 1, "dash_cap", 3))),
            ("repeats a positional one, one too many", pen.set_line_cap, (1, 2, 3),
             {"start_cap": 4}, Raises(TypeError, too_many(3, 4))),
            ("one missing", pen.set_line_cap, (), {"start_cap": 1, "end_cap": 2},
             Raises(TypeError, missing("dash_cap", 3))),
            ("the first missing", pen.set_line_cap, (), {"end_cap": 2, "dash_cap": 3},
             Raises(TypeError, missing("start_cap", 1))),
            ("too few positional", pen.set_line_cap, (1, 2), {},
             Raises(TypeError, missing("dash_cap", 3))),
            ("too many positional", pen.set_line_cap, (1, 2, 3, 4), {},
             Raises(TypeError, too_many(3, 4))),
            ("a wrong value", pen.set_line_cap, (1, 2), {"dash_cap": "x"},
             Raises(TypeError, "can't build 'Int32' from 'str'")),
            # Overloads: a form refused on its count or its names, the next
            # one taken.
            ("the first form", pen.rotate_transform, (), {"angle": 1.5},
             self.call("call_000_RotateTransform", this, "1.5")),
            ("the second form, a mix", pen.rotate_transform, (1.5,), {"order": 2},
             self.call("call_001_RotateTransform", this, "1.5", "2")),
            ("the second form, reversed", pen.rotate_transform, (), {"order": 2, "angle": 1.5},
             self.call("call_001_RotateTransform", this, "1.5", "2")),
            ("the second form, built at run time", pen.rotate_transform, (),
             {runtime_name("an", "gle"): 1.5, "order": 2},
             self.call("call_001_RotateTransform", this, "1.5", "2")),
            ("repeats the angle", pen.rotate_transform, (1.5,), {"angle": 2.0},
             refusals(too_many(1, 2), given_twice("angle", 1, "order", 2))),
            ("an unknown keyword", pen.rotate_transform, (1.5,), {"ordre": 2},
             refusals(too_many(1, 2), missing("order", 2))),
            # CPython's parser finds the key under the name it stands for;
            # the binding, by its text, does not: the first form's line says
            # why it was refused all the same.
            ("a key that stands for a name", pen.rotate_transform, (), {StandsFor("angle"): 1.5},
             refusals("the arguments do not fit this form", missing("order", 2))),
            ("a wrong value for the second form", pen.rotate_transform, (),
             {"angle": 1.5, "order": 2 ** 31},
             refusals(too_many(1, 2, True), TOO_BIG[1])),
        ]
        self.check_rows(rows)

    def test_overloads_refused_by_count_or_type_leave_the_later_form(self):
        pen, node, path = self.pen, self.node, self.path
        this, here, lined = self.texts["pen"], self.texts["node"], self.texts["path"]
        rows = [
            ("angle", pen.rotate_transform, (30,), {},
             self.call("call_000_RotateTransform", this, "30")),
            ("angle and order", pen.rotate_transform, (30, 1), {},
             self.call("call_001_RotateTransform", this, "30", "1")),
            ("angle and an IntEnum order", pen.rotate_transform, (30.5, Order.APPEND), {},
             self.call("call_001_RotateTransform", this, "30.5", "1")),
            ("too many for both", pen.rotate_transform, (1, 2, 3), {},
             refusals(too_many(1, 3), too_many(2, 3))),
            ("none for both", pen.rotate_transform, (), {},
             refusals(missing("angle", 1), missing("angle", 1))),
            ("an index", node.get_child, (3,), {}, self.call("call_000_GetChild", here, "3")),
            ("an index of two digits", node.get_child, (2 ** 30,), {},
             self.call("call_000_GetChild", here, str(2 ** 30))),
            ("an index from a float", node.get_child, (2.7,), {},
             self.call("call_000_GetChild", here, "2")),
            ("an index by keyword", node.get_child, (), {"index": 3},
             self.call("call_000_GetChild", here, "3")),
            ("a name", node.get_child, ("x",), {}, self.call("call_001_GetChild", here, '"x"')),
            ("None: no int, a string", node.get_child, (None,), {},
             self.call("call_001_GetChild", here, "null")),
            ("an index too big", node.get_child, (2 ** 31,), {},
             refusals(TOO_BIG[1], NO_STRING % "int")),
            ("a bool", node.get_child, (True,), {},
             refusals("can't build 'Int32' from 'bool'", NO_STRING % "bool")),
            ("a name for the index", node.get_child, (), {"index": "x"},
             refusals("can't build 'Int32' from 'str'", missing("node_name", 1))),
            # (Point, Point), (PointF, PointF), four Int32s, four Singles: a
            # float is an Int32 argument (truncated), so the Int32 form takes
            # it; an int beyond Int32 is left to the Single form.
            ("four ints", path.add_line, (1, 2, 3, 4), {},
             self.call("call_002_AddLine", lined, "1", "2", "3", "4")),
            ("a float among ints", path.add_line, (1, 2.5, 3, -4.5), {},
             self.call("call_002_AddLine", lined, "1", "2", "3", "-4")),
            ("a float subclass among ints", path.add_line, (Float(1.5), 2, 3, 4), {},
             self.call("call_002_AddLine", lined, "1", "2", "3", "4")),
            ("a float by keyword", path.add_line, (), {"y2": 4, "x2": 3, "y1": 2.5, "x1": 1},
             self.call("call_002_AddLine", lined, "1", "2", "3", "4")),
            ("an IntEnum member", path.add_line, (Order.BACK, 2, 3, 4), {},
             self.call("call_002_AddLine", lined, "-3", "2", "3", "4")),
            ("an int of two digits", path.add_line, (1, 2, 3, 2 ** 30), {},
             self.call("call_002_AddLine", lined, "1", "2", "3", str(2 ** 30))),
            ("an int beyond Int32", path.add_line, (1, 2, 3, 2 ** 31), {},
             self.call("call_003_AddLine", lined, "1", "2", "3", single(2 ** 31))),
            ("an int beyond Int32 by keyword", path.add_line, (1, 2),
             {"y2": -2 ** 31 - 1, "x2": 3},
             self.call("call_003_AddLine", lined, "1", "2", "3", single(-2 ** 31 - 1))),
            ("a float beyond Int32", path.add_line, (1, 2, 3, 3e9), {},
             self.call("call_003_AddLine", lined, "1", "2", "3", single(3e9))),
            ("a bool", path.add_line, (1, 2, 3, True), {},
             refusals(too_many(2, 4), too_many(2, 4), "can't build 'Int32' from 'bool'",
                      "can't build 'Single' from 'bool'")),
            ("two points", path.add_line, (t.Point(1, 2), t.Point(3, 4)), {},
             self.call("call_000_AddLine", lined, "ptr", "ptr")),
            ("two float points", path.add_line, (t.PointF(1.5, 2), t.PointF(3, 4)), {},
             self.call("call_001_AddLine", lined, "ptr", "ptr")),
            ("a point of each", path.add_line, (t.PointF(1.5, 2), t.Point(3, 4)), {},
             refusals("argument should be Point, not 'korvex.tessaline.PointF'",
                      "argument should be PointF, not 'korvex.tessaline.Point'",
                      "can't build 'Int32' from 'korvex.tessaline.PointF'",
                      "can't build 'Single' from 'korvex.tessaline.PointF'")),
            ("a name and a class", node.create_child_node, ("c", None), {},
             self.call("call_003_CreateChildNode", here, '"c"', "null")),
            ("a class alone", node.create_child_node, (None,), {},
             self.call("call_001_CreateChildNode", here, "null")),
        ]
        self.check_rows(rows)


if __name__ == "__main__":
    unittest.main()
