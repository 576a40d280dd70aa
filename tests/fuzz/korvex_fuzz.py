"""Fuzzer over every public member of the built deliverables.

It walks the modules `korvex.tessaline` and `korvex.kubrix` (those that
import), their submodules, types, enumerations, static fields, properties and
callables by introspection, and calls each member with arguments drawn from a
table of hostile values. After every call it checks that the outcome is a
value or an exception a user can meet (never SystemError), that the reference
counts of the arguments and of the instance are unchanged, and that the
stand-in runtime's live-handle count is back where it was. Values that change
the list a call works on (keys, slice bounds, sources, elements) check that an
item read is the one a Python list gives and that no unchecked element call
got an index outside the list as they left it (from the stand-ins' call log);
values that raise KeyboardInterrupt or MemoryError while they convert check
that the call ends with that very exception.

    ./kx py tests/fuzz/korvex_fuzz.py [--seed N] [--calls N | --seconds S]
            [--subset REGEX] [--faults] [--queries] [--call K] [--list]
    ./kx py tests/fuzz/korvex_fuzz.py --leak N

Call K of a run depends only on the seed, K, the subset and --faults, so a
failure prints one command line that replays that call alone. The calls run
in a child process: a crash names the call it happened in.

With --faults every call also arms one injected managed failure (a managed
exception, or a failure result without one) a few managed calls ahead, after
a pass over every member whose arguments are asked about on the managed side
(whether a wrapper of another class is assignable to a parameter): with that
first query failing, the call must raise the managed error and call nothing
more (--queries runs that pass alone). The worker caps its address space, so
a hostile repetition ends in MemoryError.
--leak N repeats a table of representative calls N times and fails when the
process's memory, the live-handle count or the interpreter's allocated-block
count keeps growing, or when its late rounds take more than three times the
CPU time of its first ones. Works on CPython 3.6 and later, standard library only
(plus the testbed's own helpers).
"""

import argparse
import array
import atexit
import collections
import datetime
import decimal
import enum
import faulthandler
import gc
import io
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import types
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "python"))

DELIVERABLES = ("korvex.tessaline", "korvex.kubrix")
# Exit status of a worker that reported failures; any other non-zero status
# (a signal, a sanitizer's report) is a death.
FAILURES_FOUND = 3
FAULT_THROW, FAULT_STATUS = 1, 2


class HostileError(Exception):
    """Raised by the hostile values themselves: passing it on is correct."""


# Exceptions a user can meet. RuntimeError carries managed exceptions; the
# decimal module's own signals come from hostile Decimal values themselves.
ALLOWED = (TypeError, ValueError, OverflowError, IndexError, KeyError, AttributeError,
           BufferError, MemoryError, StopIteration, RuntimeError, HostileError, OSError,
           decimal.DecimalException)


# ---------------------------------------------------------------------------
# Hostile values

class RaisingIndex(object):
    def __index__(self):
        raise HostileError("__index__")

    def __int__(self):
        raise HostileError("__int__")


class RaisingFloat(object):
    def __float__(self):
        raise HostileError("__float__")


class WrongFloat(object):
    def __float__(self):
        return "not a float"


class WrongIndex(object):
    def __index__(self):
        return 1.5


class RaisingIter(object):
    def __iter__(self):
        raise HostileError("__iter__")


class RaisingEq(object):
    def __eq__(self, other):
        raise HostileError("__eq__")

    def __hash__(self):
        raise HostileError("__hash__")


class RaisingBool(object):
    def __bool__(self):
        raise HostileError("__bool__")


class LyingLength(object):
    """A sequence whose length is not what its items say."""

    def __init__(self, length, items):
        self.length, self.items = length, items

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        if isinstance(index, slice):
            return self.items[index]
        return self.items[index]

    def __iter__(self):
        return iter(self.items)


class RaisingLength(object):
    def __len__(self):
        raise HostileError("__len__")

    def __getitem__(self, index):
        raise HostileError("__getitem__")


def raising_generator(count):
    for i in range(count):
        yield i
    raise HostileError("generator")


def endless(limit=100000):
    """An iterator that does not stop for a long time (bounded, so a run ends)."""
    return iter(range(limit))


class Imposter(object):
    """A Python class that sets the marks of wrapper types."""
    _korvex_clr_host = None
    _korvex_clr_castable_obj = None
    _additional_interfaces = set()
    _implicit_interfaces = set()
    _external_ancestor = None


class StructImposter(object):
    _korvex_clr_host = Ellipsis
    _korvex_clr_castable_obj = None


class FailingRawIo(io.RawIOBase):
    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        raise HostileError("seekable")

    def readinto(self, buffer):
        raise HostileError("readinto")

    def write(self, buffer):
        raise HostileError("write")


class RunsCodeWhenAsked(object):
    """An argument whose __class__, __index__ and __float__ run `act()`
    first; __class__ then claims `claim` (its own type when None)."""

    claim = None

    def act(self):
        pass

    @property
    def __class__(self):
        self.act()
        return self.claim or type(self)

    def __index__(self):
        self.act()
        return 0

    def __float__(self):
        self.act()
        return 0.5


# The lists that hostile values empty, the latest few. A value reaches its
# list through this table, never by a reference of its own: emptying the
# list (which frees the value) then leaves the list's reference count as it
# was, so the fuzzer's count check still speaks of the product alone.
_EMPTIED = collections.deque(maxlen=64)


def _empty(key):
    for holder in _EMPTIED:
        if id(holder) == key:
            del holder[:]


class ClearsOnAsk(RunsCodeWhenAsked):
    """An element that empties the list holding it the first time it is
    asked (a reader that borrowed the element from the list must have held
    it)."""

    claim = decimal.Decimal

    def __init__(self, holder):
        _EMPTIED.append(holder)
        self.key = id(holder)

    def act(self):
        key, self.key = self.key, None
        if key is not None:
            _empty(key)


def cleared_by_an_item(items):
    holder = list(items)
    holder.insert(len(holder) // 2, ClearsOnAsk(holder))
    return holder


class EmptiedByCollection(object):
    """Dropped into a reference cycle: the collector's __del__ empties the
    list."""

    def __init__(self, holder):
        _EMPTIED.append(holder)
        self.key, self.me = id(holder), self

    def __del__(self):
        _empty(self.key)


class Collects(RunsCodeWhenAsked):
    """An element that runs a collection whenever it is asked."""

    def act(self):
        gc.collect()


def emptied_by_a_cycle(items):
    holder = list(items) + [Collects()] + list(items)
    EmptiedByCollection(holder)
    return holder


class RowClearsOuter(object):
    """A nested row whose first item read empties the outer list."""

    def __init__(self, outer):
        _EMPTIED.append(outer)
        self.key = id(outer)

    def __len__(self):
        return 3

    def __getitem__(self, index):
        if index >= 3:
            raise IndexError(index)
        if index == 0:
            _empty(self.key)
        return 1.0


def rows_clearing_outer():
    outer = [None, [0.0, 1.0, 2.0]]
    outer[0] = RowClearsOuter(outer)
    return outer


class RowsOnTheFly(object):
    """A sequence whose items (nested rows) exist only while read."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        if index >= 2:
            raise IndexError(index)
        return tuple(k + .25 for k in range(8))


class ReinitsTarget(RunsCodeWhenAsked):
    """An argument that runs the call target's __init__ again (without
    arguments) when first asked, so the target's handle is replaced while
    the call is under way."""

    target = None

    def act(self):
        target, self.target = self.target, None
        if target is not None:
            try:
                target.__init__()
            except Exception:  # noqa: BLE001 - a type without a plain constructor
                pass


# The call under way: its instance (the list that the values below change)
# and whether it runs. The values act only while it runs, never while the
# fuzzer itself looks at them (its isinstance checks ask for __class__).
_CALL = {"target": None, "running": False, "log": None}
# What the values did during the call: the changes made to the instance
# (the call log's length before and after the change, the list's length
# after it) and the exceptions raised on purpose, in order.
_CHANGES, _RAISED = [], []


def _running_target():
    return _CALL["target"] if _CALL["running"] else None


def _change_target(change):
    """Runs `change(target)` on the call's instance (a list) and records
    where the call log stood after it and the length it left. An error of
    the list's own members (an injected managed failure) goes on into the
    call, as any error of a value's conversion."""
    target = _running_target()
    if target is None or not is_sequence(target):
        return
    log = _CALL["log"]
    start = log.tb_call_log_count()
    change(target)
    length = len(target)
    _CHANGES.append((start, log.tb_call_log_count(), length))


def _empty_target(target):
    target.clear()


def _grow_target(target):
    if len(target):
        target.append(target[0])


def _items_of(target, count=3):
    """The first items of the instance (while the values are made: a source
    gives items of the list's own element type)."""
    try:
        if is_sequence(target) and len(target):
            return [target[i] for i in range(min(len(target), count))]
    except Exception:  # noqa: BLE001 - a sequence that refuses
        pass
    return [1, 2, 3][:count]


def is_sequence(value):
    kind = type(value)
    return (kind.__module__ or "").startswith("korvex.") and all(
        hasattr(kind, name) for name in ("__len__", "__getitem__", "clear", "append"))


class ChangesTarget(object):
    """A value that changes the call's instance (a list) the first time the
    call asks it."""

    change = staticmethod(_empty_target)
    acted = False

    def act(self):
        if not self.acted and _CALL["running"]:
            self.acted = True
            _change_target(self.change)


class IndexEmptiesTarget(ChangesTarget):
    """A key or slice bound whose __index__ empties the list, then says 0."""

    def __index__(self):
        self.act()
        return 0


class IndexGrowsTarget(ChangesTarget):
    """A key or slice bound whose __index__ appends the list's first item to
    it, then says -1 (the new last item)."""

    change = staticmethod(_grow_target)

    def __index__(self):
        self.act()
        return -1


class SourceEmptiesTarget(ChangesTarget):
    """A sequence of the list's own first items whose __len__ (or, with
    `on_item`, __getitem__) empties the list."""

    def __init__(self, on_item=False):
        self.on_item, self.items = on_item, _items_of(_CALL["target"])

    def __len__(self):
        if not self.on_item:
            self.act()
        return len(self.items)

    def __getitem__(self, index):
        if self.on_item:
            self.act()
        return self.items[index]


class ConversionEmptiesTarget(ChangesTarget, RunsCodeWhenAsked):
    """An element whose conversion (__class__, __index__, __float__) empties
    the list."""


class DecimalEmptiesTarget(ChangesTarget, decimal.Decimal):
    """A Decimal element whose conversion (as_tuple) empties the list."""

    def as_tuple(self):
        self.act()
        return decimal.Decimal.as_tuple(self)


def with_item_emptying_target(element):
    """The list's own first items, the middle one replaced by an element
    that empties the list when it converts."""
    items = _items_of(_CALL["target"])
    items[len(items) // 2] = element
    return items


class Provokes(object):
    """A value that raises KeyboardInterrupt or MemoryError while the call
    converts it: the call must end with that very exception."""

    def __init__(self, error):
        self.error = error

    def provoke(self, where):
        if _CALL["running"]:
            error = self.error("provoked by %s.%s" % (type(self).__name__, where))
            _RAISED.append(error)
            raise error


class ProvokingIndex(Provokes):
    def __index__(self):
        self.provoke("__index__")
        return 0

    def __int__(self):
        self.provoke("__int__")
        return 0


class ProvokingFloat(Provokes):
    def __float__(self):
        self.provoke("__float__")
        return 0.5


class ProvokingClass(Provokes):
    @property
    def __class__(self):
        self.provoke("__class__")
        return type(self)


class ProvokingDecimal(Provokes, decimal.Decimal):
    def __new__(cls, error):
        return decimal.Decimal.__new__(cls, 1)

    def as_tuple(self):
        self.provoke("as_tuple")
        return decimal.Decimal.as_tuple(self)


def list_changing_keys():
    """(description, factory) rows of keys and slices whose __index__
    changes the call's instance."""
    return [
        ("__index__ that empties the list", IndexEmptiesTarget),
        ("__index__ that grows the list", IndexGrowsTarget),
        ("slice whose start empties the list", lambda: slice(IndexEmptiesTarget(), 3)),
        ("slice whose stop empties the list", lambda: slice(0, IndexEmptiesTarget())),
        ("slice whose stop grows the list", lambda: slice(0, IndexGrowsTarget())),
        ("slice whose start grows the list", lambda: slice(IndexGrowsTarget(), None)),
    ]


def list_changing_items():
    """(description, factory) rows of sources and elements that change the
    call's instance as they are read or converted."""
    return [
        ("source whose __len__ empties the list", SourceEmptiesTarget),
        ("source whose __getitem__ empties the list", lambda: SourceEmptiesTarget(True)),
        ("element whose conversion empties the list", ConversionEmptiesTarget),
        ("Decimal whose as_tuple empties the list", lambda: DecimalEmptiesTarget(7)),
        ("items with one whose conversion empties the list",
         lambda: with_item_emptying_target(ConversionEmptiesTarget())),
        ("items with a Decimal whose as_tuple empties the list",
         lambda: with_item_emptying_target(DecimalEmptiesTarget(7))),
    ]


def provoking_values():
    """(description, factory) rows of the values that raise
    KeyboardInterrupt or MemoryError while they convert."""
    rows = []
    for error in (KeyboardInterrupt, MemoryError):
        for kind in (ProvokingIndex, ProvokingFloat, ProvokingClass, ProvokingDecimal):
            rows.append(("%s raising %s" % (kind.__name__, error.__name__),
                         (lambda k, e: lambda: k(e))(kind, error)))
        rows.append(("items with an __index__ raising %s" % error.__name__,
                     (lambda e: lambda: [1, ProvokingIndex(e), 2])(error)))
    return rows


def plain_list_keys():
    """Keys that go with the sources and elements that change a list."""
    return [("0", lambda: 0), ("-1", lambda: -1), ("slice 0:3", lambda: slice(0, 3)),
            ("slice ::-1", lambda: slice(None, None, -1))]


def plain_list_items():
    """Items that go with the keys that change a list: its own."""
    return [("the list's first item", lambda: _items_of(_CALL["target"], 1)[0]),
            ("the list's first items", lambda: _items_of(_CALL["target"]))]


def unchecked_calls_outside(log, end):
    """The unchecked element calls made after a change of the call's
    instance, at an index outside the list as that change left it: (entry
    point, index, length) rows. The length is followed through the calls
    that change it by a known amount; after any other call on the list it is
    unknown and the search stops."""
    found = []
    for number, (start, after, length) in enumerate(_CHANGES):
        stop = _CHANGES[number + 1][0] if number + 1 < len(_CHANGES) else end
        entries = [log.tb_call_log_entry(i).split("\t") for i in range(start, after)]
        names = [e[3].split(", ", 1)[0] for e in entries if len(e) > 3]
        if not names:
            continue
        handle = names[-1]  # of the length query that ended the change
        for i in range(after, stop):
            entry = log.tb_call_log_entry(i).split("\t")
            if len(entry) < 4:
                continue
            args = entry[3].split(", ")
            if args[0] != handle:
                continue
            method = entry[2]
            if method in UNCHECKED_ELEMENT_CALLS:
                try:
                    index = int(args[1])
                except (IndexError, ValueError):
                    continue
                if not 0 <= index < length:
                    found.append((method, index, length))
            elif method == "Clear":
                length = 0
            elif method in ("Add", "Insert"):
                length += 1
            elif method not in LENGTH_KEEPING_CALLS:
                break
    return found


UNCHECKED_ELEMENT_CALLS = frozenset(("SqGetItemNoCheck", "SqSetItemNoCheck", "SqSetItemNoChek"))
LENGTH_KEEPING_CALLS = frozenset((
    "SqLength", "SqGetItem", "SqSetItem", "SqContains", "CountOf", "IndexBy", "btp_TypeOf",
    "btp_IsAssignable", "btp_CastTo", "btp_CastAs", "btp_AreSameProtoType"))


def _int_bounds():
    values = [0, 1, -1, 2 ** 64, -2 ** 64, 10 ** 100, -10 ** 100]
    for bits in (8, 16, 32, 64):
        low, high = -2 ** (bits - 1), 2 ** (bits - 1) - 1
        values += [low - 1, low, high, high + 1, 2 ** bits - 1, 2 ** bits]
    return values


def base_values():
    """(description, factory) rows; each factory makes a fresh value."""
    rows = [("None", lambda: None), ("True", lambda: True), ("False", lambda: False)]
    for value in _int_bounds():
        rows.append((repr(value), (lambda v: lambda: int(str(v)))(value)))
    for text in ("nan", "inf", "-inf", "-0.0", "1e308", "5e-324", "2.5", "-1.5", "3e9"):
        rows.append(("float(%r)" % text, (lambda t: lambda: float(t))(text)))
    rows += [
        ("complex", lambda: complex(1, 2)),
        ("''", lambda: ""),
        ("'a'", lambda: "a"),
        ("lone surrogate", lambda: "a\ud800b"),
        ("low surrogate", lambda: "\udfff"),
        ("NUL inside", lambda: "a\x00b"),
        ("astral", lambda: "\U0001F600x\U00010000"),
        ("non-ASCII", lambda: "\u00e9\u4e2d"),
        ("long str", lambda: "x" * 100000),
        ("digits str", lambda: "12"),
        ("b''", lambda: b""),
        ("bytes", lambda: b"\x00\xff\x7f"),
        ("bytearray", lambda: bytearray(b"abc\x00")),
        ("memoryview", lambda: memoryview(b"abcd")),
        ("writable memoryview", lambda: memoryview(bytearray(8))),
        ("strided memoryview", lambda: memoryview(bytearray(8))[::2]),
        ("[]", lambda: []),
        ("()", lambda: ()),
        ("{}", lambda: {}),
        ("set", lambda: {1, 2}),
        ("[1, 2, 3]", lambda: [1, 2, 3]),
        ("(1, 2)", lambda: (1, 2)),
        ("(1.5, 'a', None)", lambda: (1.5, "a", None)),
        ("huge list", lambda: [None] * 100000),
        ("huge tuple", lambda: (1,) * 100000),
        ("list of hostiles", lambda: [RaisingIndex(), RaisingFloat(), None]),
        ("list that an item empties", lambda: cleared_by_an_item([1.5, 2, "a"])),
        ("list that a collected cycle empties", lambda: emptied_by_a_cycle([1.5, 2, None])),
        ("rows that empty the outer list", rows_clearing_outer),
        ("rows made on the fly", RowsOnTheFly),
        ("re-initialises the target", ReinitsTarget),
        ("nested lists", lambda: [[1, [2, [3]]], (4,)]),
        ("raising generator", lambda: raising_generator(3)),
        ("endless iterator", endless),
        ("lying length (10, 2 items)", lambda: LyingLength(10, [1, 2])),
        ("lying length (2**40)", lambda: LyingLength(2 ** 40, [1])),
        ("lying length (0, 3 items)", lambda: LyingLength(0, [1, 2, 3])),
        ("raising length", RaisingLength),
        ("raising __index__", RaisingIndex),
        ("raising __float__", RaisingFloat),
        ("__float__ not float", WrongFloat),
        ("__index__ not int", WrongIndex),
        ("raising __iter__", RaisingIter),
        ("raising __eq__", RaisingEq),
        ("raising __bool__", RaisingBool),
        ("object()", object),
        ("imposter", Imposter),
        ("struct imposter", StructImposter),
        ("imposter class", lambda: Imposter),
        ("Ellipsis", lambda: Ellipsis),
        ("NotImplemented", lambda: NotImplemented),
        ("type", lambda: int),
        ("function", lambda: len),
        ("module", lambda: sys),
        ("Decimal", lambda: decimal.Decimal("12.5")),
        ("Decimal NaN", lambda: decimal.Decimal("NaN")),
        ("Decimal sNaN", lambda: decimal.Decimal("sNaN")),
        ("Decimal huge", lambda: decimal.Decimal("1e1000")),
        ("Decimal -inf", lambda: decimal.Decimal("-Infinity")),
        ("datetime max", lambda: datetime.datetime.max),
        ("datetime min", lambda: datetime.datetime.min),
        ("aware datetime", lambda: datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc)),
        ("date", lambda: datetime.date(2000, 2, 29)),
        ("timedelta max", lambda: datetime.timedelta.max),
        ("timedelta min", lambda: datetime.timedelta.min),
        ("UUID", lambda: uuid.UUID(int=2 ** 128 - 1)),
        ("BytesIO", lambda: io.BytesIO(b"abc\ndef")),
        ("failing raw io", FailingRawIo),
        ("closed BytesIO", lambda: (lambda f: (f.close(), f)[1])(io.BytesIO())),
    ]
    return rows + list_changing_keys() + list_changing_items() + provoking_values()


# ---------------------------------------------------------------------------
# Discovery

class Member(object):
    """One thing to fuzz: `kind` is "call" (a callable of a module or a
    type), "method" (needs an instance of `owner`), "bound" (a method
    descriptor bound to an instance of `owner`, then called), "get", "set" or
    "del" (a property of instances of `owner`), "field" (a static field:
    read, set and delete through the type)."""

    def __init__(self, name, kind, owner, attr, obj):
        self.name, self.kind, self.owner, self.attr, self.obj = name, kind, owner, attr, obj
        self.keywords = set()
        self.arities = set()
        self.expects = set()
        self.on_filled_list = False


def deliverable_modules():
    found = []
    for name in DELIVERABLES:
        try:
            found.append(__import__(name, fromlist=["_"]))
        except ImportError:
            pass
    return found


def _walk_modules(module, seen, out):
    if module in seen:
        return
    seen.add(module)
    out.append(module)
    for name in sorted(vars(module)):
        value = vars(module)[name]
        if isinstance(value, types.ModuleType) and value.__name__.startswith(module.__name__ + "."):
            _walk_modules(value, seen, out)


def is_product_type(value, roots):
    return isinstance(value, type) and any(
        (value.__module__ or "").startswith(root) for root in roots)


# Method and slot descriptors (types.MethodDescriptorType and
# types.WrapperDescriptorType from 3.7 on).
METHOD_KINDS = (type(str.join), type(object.__init__), types.BuiltinFunctionType,
                types.FunctionType)
SKIPPED_DUNDERS = frozenset(("__doc__", "__dict__", "__weakref__", "__module__",
                             "__init_subclass__", "__subclasshook__", "__class_getitem__"))


def discover(modules):
    """(members, types, enum types) of the modules, sorted by name."""
    roots = tuple(m.__name__ for m in modules)
    all_modules, seen = [], set()
    for module in modules:
        _walk_modules(module, seen, all_modules)
    members, wrapper_types, enums = {}, {}, {}
    for module in all_modules:
        for name in sorted(vars(module)):
            value = vars(module)[name]
            if name.startswith("__"):
                continue
            qual = "%s.%s" % (module.__name__, name)
            if isinstance(value, enum.EnumMeta):
                enums[qual] = value
                members[qual] = Member(qual, "call", module, name, value)
            elif isinstance(value, type) and is_product_type(value, roots):
                wrapper_types[qual] = value
                members[qual] = Member(qual, "call", module, name, value)
            elif callable(value) and not isinstance(value, type):
                members[qual] = Member(qual, "call", module, name, value)
    classes = [(qual, cls, False) for qual, cls in wrapper_types.items()]
    classes += [(qual, cls, True) for qual, cls in enums.items()]
    for qual, cls, is_enum in sorted(classes, key=lambda row: row[0]):
        for name, value in sorted(vars(cls).items()):
            if name in SKIPPED_DUNDERS:
                continue
            if is_enum and not is_product_type(type(value), roots):
                continue  # the enum machinery and the members themselves
            full = "%s.%s" % (qual, name)
            if isinstance(value, (staticmethod, classmethod)):
                members[full] = Member(full, "call", cls, name, getattr(cls, name))
            elif isinstance(value, METHOD_KINDS) and name != "__new__":
                members[full] = Member(full, "method", cls, name, value)
            elif isinstance(value, (types.GetSetDescriptorType, types.MemberDescriptorType,
                                    property)):
                for kind in ("get", "set", "del"):
                    members[full + ":" + kind] = Member(full + ":" + kind, kind, cls, name, value)
            elif hasattr(type(value), "__get__") and not callable(value):
                try:
                    on_class = getattr(cls, name)
                except Exception:  # noqa: BLE001 - a descriptor that refuses the class
                    on_class = None
                if callable(on_class):  # a method descriptor of the deliverable's own
                    members[full] = Member(full, "call", cls, name, on_class)
                    members[full + ":bound"] = Member(full + ":bound", "bound", cls, name, value)
                else:
                    members[full] = Member(full, "field", cls, name, value)
    return ([members[k] for k in sorted(members)], wrapper_types, enums)


class Recipes(object):
    """Ways to make instances: per type, (description, factory) rows that
    make a fresh instance each time."""

    def __init__(self):
        self.by_type = {}
        self.filled = {}  # lists with items, by type

    def add(self, description, factory):
        try:
            value = factory()
        except Exception:
            return
        self.by_type.setdefault(type(value), []).append((description, factory))

    def add_filled(self, description, factory):
        """A recipe of a list that holds items."""
        try:
            value = factory()
            if not is_sequence(value) or len(value) < 2:
                return
        except Exception:
            return
        self.by_type.setdefault(type(value), []).append((description, factory))
        self.filled.setdefault(type(value), []).append((description, factory))

    def of(self, cls):
        return self.by_type.get(cls, [])

    def all(self):
        rows = []
        for cls in sorted(self.by_type, key=lambda c: c.__qualname__):
            rows.extend(self.by_type[cls])
        return rows


def gather_recipes(members, wrapper_types, enums):
    recipes = Recipes()
    for qual, cls in sorted(wrapper_types.items()):
        recipes.add("%s()" % qual, (lambda c: lambda: c())(cls))
    for member in members:
        if member.kind == "field":
            getter = (lambda c, n: lambda: getattr(c, n))(member.owner, member.attr)
            recipes.add(member.name, getter)
    for qual, cls in sorted(enums.items()):
        for name in list(cls.__members__)[:3]:
            recipes.add("%s.%s" % (qual, name), (lambda c, n: lambda: c[n])(cls, name))
    _placeholder_recipes(recipes)
    # Constructors that need arguments: a few plain ones, or one instance.
    for qual, cls in sorted(wrapper_types.items()):
        if recipes.of(cls):
            continue
        candidates = [((1,), "1"), ((1, 1), "1, 1"), ((1, 1, 1), "1, 1, 1"), ((1.5,), "1.5"),
                      (("a",), "'a'")]
        candidates += [((factory(),), description) for description, factory in
                       (rows[0] for rows in list(recipes.by_type.values()))]
        for arguments, text in candidates:
            before = len(recipes.of(cls))
            recipes.add("%s(%s)" % (qual, text), (lambda c, a: lambda: c(*a))(cls, arguments))
            if len(recipes.of(cls)) > before:
                break
    # Wrapper kinds that a cast of another instance gives.
    for qual, cls in sorted(wrapper_types.items()):
        if recipes.of(cls) or not hasattr(cls, "_cast_to"):
            continue
        for description, factory in [rows[0] for rows in list(recipes.by_type.values())]:
            recipes.add("%s._cast_to(%s).value" % (qual, description),
                        (lambda c, f: lambda: _cast_value(c, f()))(cls, factory))
            if recipes.of(cls):
                break
    # Instances that only properties of other instances give.
    for member in members:
        if member.kind == "get" and recipes.of(member.owner):
            for description, factory in recipes.of(member.owner)[:1]:
                getter = (lambda f, d: lambda: d.__get__(f(), None))(factory, member.obj)
                try:
                    kind = type(getter())
                except Exception:
                    continue
                if kind in wrapper_types.values() and not recipes.of(kind):
                    recipes.add("%s.%s" % (description, member.attr), getter)
    return recipes


def _placeholder_recipes(recipes):
    """Collection and stream wrappers over managed objects of the testbed."""
    try:
        import placeholder_testbed as pt
    except Exception:
        return
    interop = pt.INTEROP
    values = [1, "a", 2.5, None, True]
    recipes.add("ilist(%r)" % (values,), lambda: pt.ilist(values))
    for name in sorted(vars(interop)):
        kind = vars(interop)[name]
        if isinstance(kind, type) and name.endswith("Wrapper"):
            recipes.add("cast(%s, %r)" % (name, values),
                        (lambda k: lambda: _cast_or_raise(pt, k, values))(kind))
    try:
        from stream_fixture import memory  # noqa: WPS433 - the stream helpers live there
        recipes.add("memory stream", lambda: memory(b"ab\ncd\nef"))
    except Exception:
        pass
    _filled_list_recipes(recipes)


def _filled_list_recipes(recipes):
    """Lists with three distinct items (the values that change a list have
    something to take away): the 3D module's generic ILists of each element
    kind, a node's children and a managed List of strings."""
    try:
        import korvex.kubrix as k
        import kubrix_ilist_fixture as f
    except Exception:
        return
    for m8 in (f.INT32, f.DOUBLE, f.STRING, f.VECTOR4, f.INT32_ARRAY, f.TEXTURE_UNIT, f.NODE):
        recipes.add_filled("%s of %s" % (f.type_name(m8), f.BY_M8[m8].kind),
                           (lambda m: lambda: f.new_collection(m, f.samples(m)))(m8))

    def children():
        node = k.Node("parent")
        for i in range(3):
            node.child_nodes.append(k.Node("c%d" % i))
        return node.child_nodes

    def folders():
        options = k.ImageRenderOptions()
        options.asset_directories = ["a", "b", "c"]
        return options.asset_directories
    recipes.add_filled("a node's three child_nodes", children)
    recipes.add_filled("asset_directories of three", folders)


def _cast_value(kind, value):
    result = kind._cast_to(value)
    if getattr(result, "status", 0) != 1 or type(result.value) is not kind:
        raise TypeError("no cast")
    return result.value


def _cast_or_raise(pt, kind, values):
    result = kind._cast_to(pt.ilist(values))
    if result.status != 1:
        raise TypeError("no cast")
    return result.value


KEYWORD_NAME = re.compile(r"argument '([A-Za-z_]\w*)'")
ARITY = re.compile(r"(?:at most|exactly|at least) (\d+) argument|\(pos (\d+)\)")
EXPECTED_TYPE = re.compile(r"can't build '?(\w+)'?(?: value)? from|argument should be ([\w.]+), not")


def harvest(member, text):
    """Keyword names, argument counts and expected types that an error text
    names."""
    for name in KEYWORD_NAME.findall(text):
        member.keywords.add(name)
    for most, position in ARITY.findall(text):
        member.arities.add(int(most or position))
    for managed, wrapper in EXPECTED_TYPE.findall(text):
        member.expects.add((managed or wrapper).rsplit(".", 1)[-1])


INTEGRAL = frozenset(("SByte", "Byte", "Int16", "UInt16", "Int32", "UInt32", "Int64", "UInt64",
                      "IntPtr", "UIntPtr", "Char"))
FLOATING = frozenset(("Single", "Double", "Decimal"))


def category_of(value):
    """The kind of managed parameter a hostile value is aimed at."""
    if isinstance(value, bool):
        return "Boolean"
    if isinstance(value, (int, enum.Enum)):
        return "integral"
    if isinstance(value, (float, decimal.Decimal)):
        return "floating"
    if isinstance(value, str):
        return "String"
    if isinstance(value, (datetime.date, datetime.timedelta)):
        return "DateTime"
    return type(value).__name__


# ---------------------------------------------------------------------------
# Calls

class Failure(Exception):
    pass


# Members of lists that take keys, slices, sources or elements, with the
# argument counts they take (a slot's message names none); a call in
# LIST_SHARE is one of them on a list with items, without keywords.
LIST_MEMBERS = {
    "__getitem__": (1,), "__setitem__": (2,), "__delitem__": (1,), "__add__": (1,),
    "__iadd__": (1,), "__mul__": (1,), "__imul__": (1,), "__contains__": (1,), "append": (1,),
    "extend": (1,), "insert": (2,), "pop": (0, 1), "index": (1, 2, 3), "count": (1,),
    "remove": (1,), "contains": (1,)}
LIST_SHARE = 0.05
# The positions of those members' arguments that are keys (the others are
# items or sources).
LIST_KEY_POSITIONS = {"__getitem__": (0,), "__setitem__": (0,), "__delitem__": (0,),
                      "pop": (0,), "insert": (0,), "__mul__": (0,), "__imul__": (0,),
                      "index": (1, 2)}


class Fuzzer(object):
    def __init__(self, seed, subset=None, faults=False):
        import korvex_testbed
        self.modules = deliverable_modules()
        if not self.modules:
            raise SystemExit("no deliverable imports")
        self.control = korvex_testbed.control()
        self.seed, self.subset, self.faults = seed, subset, faults
        all_members, wrapper_types, enums = discover(self.modules)
        self.recipes = gather_recipes(all_members, wrapper_types, enums)
        self.base, self.instances = base_values(), self.recipes.all()
        self.members = [m for m in all_members if not subset or re.search(subset, m.name)]
        if not self.members:
            raise SystemExit("no member matches %r" % subset)
        self.outcomes = {}
        self.progress = None  # a file descriptor that hears of each call first
        _CALL["log"] = self.control
        self._harvest()
        self.aimed = self._aimed()
        # The values that change a list or raise on purpose, and the members
        # of lists with items that meet them most.
        self.list_keys = list_changing_keys() + plain_list_keys() + [
            row for row in provoking_values() if row[0].startswith("ProvokingIndex ")]
        self.list_items = list_changing_items() + plain_list_items() + provoking_values()
        self.list_members = [m for m in self.members if m.kind in ("method", "bound")
                             and m.attr in LIST_MEMBERS and self.recipes.filled.get(m.owner)]
        for member in self.list_members:
            member.on_filled_list = True
            member.arities.update(LIST_MEMBERS[member.attr])

    def _harvest(self):
        """Keyword names from the messages of calls without arguments."""
        for member in self.members:
            if member.kind == "set" and self.recipes.of(member.owner):
                try:
                    member.obj.__set__(self.recipes.of(member.owner)[0][1](), object())
                except Exception as error:  # noqa: BLE001 - only its text is read
                    harvest(member, str(error))
                continue
            if member.kind not in ("call", "method", "bound"):
                continue
            target = self._bound(member, random.Random(0))
            if target is None:
                continue
            for count in range(4):
                try:
                    target(*[object() for _ in range(count)])
                except Exception as error:  # noqa: BLE001 - only its text is read
                    harvest(member, str(error))
            self.control.tb_call_log_clear()

    def _bound(self, member, rng):
        if member.kind == "call":
            return member.obj
        rows = self.recipes.of(member.owner)
        if not rows:
            return None
        try:
            return getattr(rows[rng.randrange(len(rows))][1](), member.attr)
        except Exception:  # noqa: BLE001 - a member its instance refuses
            return None

    def _aimed(self):
        """Rows of values by the parameter kind they are aimed at."""
        rows = {}
        for row in self.base + self.instances:
            try:
                kind = category_of(row[1]())
            except Exception:
                continue
            rows.setdefault(kind, []).append(row)
        for name in INTEGRAL:
            rows[name] = rows.get("integral", []) + rows.get("floating", [])[:3]
        for name in FLOATING:
            rows[name] = rows.get("floating", []) + rows.get("integral", [])[:3]
        return rows

    def value(self, rng, member=None, position=None):
        if member is not None and member.on_filled_list and rng.random() < 0.85:
            rows = self.list_keys if position in LIST_KEY_POSITIONS.get(member.attr, ()) \
                else self.list_items
            description, factory = rows[rng.randrange(len(rows))]
            return description, factory()
        if member is not None and member.expects and rng.random() < 0.6:
            rows = self.aimed.get(rng.choice(sorted(member.expects)))
            if rows:
                description, factory = rows[rng.randrange(len(rows))]
                return description, factory()
        rows = self.base if rng.random() < 0.7 else self.instances
        description, factory = rows[rng.randrange(len(rows))]
        return description, factory()

    def plan(self, index):
        """The call `index` of this run: (member, description, thunk maker)."""
        rng = random.Random("%d:%d" % (self.seed, index))
        if self.list_members and rng.random() < LIST_SHARE:
            return self.list_members[rng.randrange(len(self.list_members))], rng
        member = self.members[rng.randrange(len(self.members))]
        # Members of types with no known instance mostly meet a wrong one:
        # draw again most of the time.
        for _ in range(3):
            if member.kind == "call" or self.recipes.of(member.owner) or rng.random() < 0.1:
                break
            member = self.members[rng.randrange(len(self.members))]
        return member, rng

    def build(self, member, rng):
        """(self description, self value, args, kwargs, descriptions)."""
        self_desc, self_value = None, None
        if member.kind in ("method", "bound", "get", "set", "del"):
            rows = self.recipes.of(member.owner)
            if member.on_filled_list and rng.random() < 0.8:
                rows = self.recipes.filled[member.owner]
            if rows and rng.random() < (0.97 if member.on_filled_list else 0.9):
                self_desc, factory = rows[rng.randrange(len(rows))]
                self_value = factory()
            else:
                self_desc, self_value = self.value(rng)
        # The values that change a list read its items as they are made.
        _CALL["target"] = self_value
        try:
            return self._arguments(member, rng, self_desc, self_value)
        finally:
            _CALL["target"] = None

    def _arguments(self, member, rng, self_desc, self_value):
        args, kwargs, texts = [], {}, []
        if member.kind == "set" or member.kind == "field":
            desc, value = self.value(rng, member)
            return self_desc, self_value, [value], {}, [desc]
        if member.kind in ("get", "del"):
            return self_desc, self_value, [], {}, []
        if member.arities and rng.random() < (0.9 if member.on_filled_list else 0.6):
            count = rng.choice(sorted(member.arities))
        else:
            count = rng.choice((0, 1, 1, 2, 2, 3, 3, 4, 5))
        for position in range(count):
            desc, value = self.value(rng, member, position)
            args.append(value)
            texts.append(desc)
        names = sorted(member.keywords)
        for _ in range(0 if member.on_filled_list else rng.choice((0, 0, 0, 1, 1, 2, 3))):
            roll = rng.random()
            if names and roll < 0.6:
                name = rng.choice(names)
            elif names and roll < 0.8:
                name = rng.choice(names)[:-1] + "x"
            else:
                name = rng.choice(("value", "self", "bogus", "x", "\u00e9"))
            desc, value = self.value(rng, member)
            kwargs[name] = value
            texts.append("%s=%s" % (name, desc))
        for value in args + list(kwargs.values()):
            if isinstance(value, ReinitsTarget):
                value.target = self_value
        return self_desc, self_value, args, kwargs, texts

    def describe(self, member, self_desc, texts):
        head = member.name
        if self_desc is not None:
            head += " on <%s>" % self_desc
        return "%s(%s)" % (head, ", ".join(texts))

    # -----------------------------------------------------------------------
    # The assignability pass: every member whose call asks the managed side
    # whether an argument is assignable to a parameter, with that first
    # query failing once.

    def query_probes(self):
        """Wrappers of managed objects that no parameter is expected to take,
        one per deliverable (a parameter of the other module's classes
        refuses it, after asking)."""
        probes = []
        for module in self.modules:
            for name in ("Pens", "Node"):
                holder = getattr(module, name, None)
                if holder is None:
                    continue
                value = getattr(holder, "red", None) if name == "Pens" else holder()
                if value is not None:
                    probes.append(("%s wrapper" % module.__name__, value))
        return probes

    def managed_calls(self):
        control = self.control
        rows = [control.tb_call_log_entry(i).split("\t") for i in range(control.tb_call_log_count())]
        return [r[2] for r in rows if len(r) > 2 and r[2] != "FreeInstance"]

    # Leading arguments that numeric and string parameters take, so that a
    # class parameter after them is reached.
    QUERY_PREFIXES = (("1", 1), ("1.5", 1.5), ("'x'", "x"))

    def _query_shapes(self, member, probes):
        """(description, arguments) of the calls tried: every argument a
        wrapper of another class, then the same after leading numbers or
        strings."""
        counts = sorted(set(range(1, 4)) | {n for n in member.arities if 0 < n <= 8})
        for count in counts:
            for description, probe in probes:
                yield [description] * count, probe, [probe] * count
        for count in counts:
            for lead in range(1, count):
                for text, value in self.QUERY_PREFIXES:
                    for description, probe in probes:
                        yield ([text] * lead + [description] * (count - lead), probe,
                               [value] * lead + [probe] * (count - lead))

    def query_pass(self, report):
        """Calls each member with wrappers of another class as its arguments
        (after leading numbers or strings), for each argument count its
        messages name, and keeps the first call whose first managed call is
        an assignability query; then makes that query
        fail: the call must raise the managed error (as the cause of the
        converter's TypeError, or as it is), call nothing after it, and keep
        handles and reference counts. `report(text, member name)` hears of
        each failure;
        returns (members covered, overloaded among them)."""
        control = self.control
        probes = self.query_probes()
        covered, overloaded = [], 0
        # Every call is checked after a collection; what the fuzzer made so
        # far (its members, probes and instances) lives through the pass, so
        # it is kept out of the collector's walk meanwhile: frozen from 3.7
        # on, and on 3.6 left in the oldest generation, which the checks'
        # collections do not walk while automatic collection is off (what
        # a check makes is all younger). It goes back afterwards: what stays
        # frozen is never given back, not even at exit.
        frozen = hasattr(gc, "freeze")
        enabled = gc.isenabled()
        gc.collect()
        if frozen:
            gc.freeze()
        else:
            gc.disable()
        try:
            return self._query_members(probes, report)
        finally:
            if frozen:
                gc.unfreeze()
            elif enabled:
                gc.enable()
            gc.collect()

    def _query_members(self, probes, report):
        control = self.control
        covered, overloaded = [], 0
        for member in self.members:
            if member.kind not in ("call", "method", "bound"):
                continue
            found = None
            for texts, probe, arguments in self._query_shapes(member, probes):
                target = self._bound(member, random.Random(0))
                if target is None:
                    break
                control.tb_call_log_clear()
                outcome = invoke(Member(member.name, "call", None, None, target), None,
                                 arguments, {})
                called = self.managed_calls()
                del target
                if called and called[0] == "btp_IsAssignable":
                    found = (texts, probe, arguments, outcome)
                    break
            if found is None:
                continue
            texts, probe, arguments, outcome = found
            if getattr(outcome, "chain", None) and outcome.chain[0][0] is TypeError \
                    and outcome.chain[0][1].startswith("["):
                overloaded += 1
            covered.append(member.name)
            text = "%s(%s)" % (member.name, ", ".join(texts))
            problem = self._query_fault(member, probe, arguments)
            if problem is not None:
                report("FAIL assignability query of %s\n  %s" % (text, problem), member.name)
        return covered, overloaded

    # The collection of the assignability pass: on 3.6 the generations
    # younger than the fuzzer's own objects (see query_pass).
    _pass_collect = staticmethod(gc.collect if hasattr(gc, "freeze") else lambda: gc.collect(1))

    def _query_fault(self, member, probe, arguments):
        control = self.control
        self._pass_collect()
        live = control.tb_live_handles()
        target = self._bound(member, random.Random(0))
        before = (sys.getrefcount(probe), sys.getrefcount(target))
        control.tb_call_log_clear()
        control.tb_fault_arm(1, FAULT_THROW)
        outcome = invoke(Member(member.name, "call", None, None, target), None, arguments, {})
        control.tb_fault_arm(0, 0)
        called = self.managed_calls()
        after = (sys.getrefcount(probe), sys.getrefcount(target))
        del target
        self._pass_collect()
        injected = "Proxy error(Korvex.Testbed.InjectedFault): injected into btp_IsAssignable"
        if outcome is None or isinstance(outcome, Failure):
            return "the call returned normally: the managed error was lost"
        texts = [(kind, text) for kind, text in outcome.chain]
        if (RuntimeError, injected) not in texts:
            return "the managed error is not in the chain: %r" % (texts,)
        if texts[0] != (RuntimeError, injected) and texts[0][0] is not TypeError:
            return "raised %s: %s" % (texts[0][0].__name__, texts[0][1])
        if called != ["btp_IsAssignable"]:
            return "managed calls after the failed query: %s" % ", ".join(called)
        if after != before:
            return "reference counts changed: %r -> %r" % (before, after)
        if control.tb_live_handles() != live:
            return "live handles %d -> %d" % (live, control.tb_live_handles())
        return None

    def run_one(self, index):
        member, rng = self.plan(index)
        control = self.control
        live = control.tb_live_handles()
        double = control.tb_double_frees()
        unzeroed = control.tb_unzeroed_outs()
        self_desc, self_value, args, kwargs, texts = self.build(member, rng)
        text = self.describe(member, self_desc, texts)
        if self.progress is not None:
            os.write(self.progress, ("%d\t%s\n" % (index, text[:2000].replace("\n", " "))).encode(
                "utf-8", "backslashreplace"))
        # The instance is checked while it lives; the arguments once it is
        # gone, since a call that succeeded may leave in it a reference to an
        # argument its managed object keeps (a metafile over a file object).
        tracked = [o for o in args + list(kwargs.values()) if _trackable(o)]
        # Not counting the reference of `self_value` itself (an argument may
        # be the instance).
        before = [sys.getrefcount(o) - (o is self_value) for o in tracked]
        self_before = sys.getrefcount(self_value) if _trackable(self_value) else None
        fault = None
        if self.faults:
            fault = (rng.randint(1, 4), rng.choice((FAULT_THROW, FAULT_STATUS)))
            fired = control.tb_fault_fired()
            control.tb_fault_arm(*fault)
        check = None
        if member.attr == "__getitem__" and member.kind in ("method", "bound") and len(args) == 1:
            check = getitem_check(self_value, args[0], control)
        del _CHANGES[:]
        # The values that change a list change the call's instance.
        _CALL["target"] = self_value
        outcome = invoke(member, self_value, args, kwargs, check)
        _CALL["target"] = check = None
        if self.faults:
            control.tb_fault_arm(0, 0)
        problem = check_outcome(outcome) or provoked_problem(outcome)
        if problem is None and _CHANGES:
            outside = unchecked_calls_outside(control, control.tb_call_log_count())
            if outside:
                problem = "unchecked element calls outside the list as a value left it: %s" % (
                    ", ".join("%s at %d of %d" % row for row in outside))
        del _CHANGES[:]
        forget_raised()
        if self.faults and problem is None and outcome is None and fault[1] == FAULT_THROW \
                and control.tb_fault_fired() > fired:
            problem = "a managed exception was lost: the call returned normally"
        key = "ok" if outcome is None else getattr(outcome, "chain", [(Failure, "")])[0][0].__name__
        self.outcomes[key] = self.outcomes.get(key, 0) + 1
        if problem is None and self_before is not None \
                and sys.getrefcount(self_value) != self_before:
            gc.collect()
            if sys.getrefcount(self_value) != self_before:
                problem = "reference count of the instance changed: %s %d -> %d" % (
                    type(self_value).__name__, self_before, sys.getrefcount(self_value))
        del self_value
        after = [sys.getrefcount(o) for o in tracked]
        if problem is None and after != before:
            gc.collect()  # an exception's traceback in a cycle may still hold them
            after = [sys.getrefcount(o) for o in tracked]
        if problem is None and after != before:
            problem = "reference counts changed: %s" % ", ".join(
                "%s %d -> %d" % (type(o).__name__, b, a)
                for o, b, a in zip(tracked, before, after) if a != b)
        del tracked, args, kwargs
        if problem is None:
            if control.tb_live_handles() != live:
                gc.collect()  # a cycle may still hold a wrapper
            if control.tb_live_handles() != live:
                problem = "live handles %d -> %d" % (live, control.tb_live_handles())
            elif control.tb_double_frees() != double:
                problem = "handles freed twice: %d" % (control.tb_double_frees() - double)
            elif control.tb_unzeroed_outs() != unzeroed:
                problem = "out values not zeroed: %d" % (control.tb_unzeroed_outs() - unzeroed)
        if index % 256 == 0:
            control.tb_call_log_clear()
        return text, problem, fault


def _trackable(obj):
    """Objects whose reference count only this call can change."""
    if obj is None or obj is True or obj is False or obj is Ellipsis or obj is NotImplemented:
        return False
    if isinstance(obj, (types.ModuleType, type, types.BuiltinFunctionType, enum.Enum)):
        return False
    if isinstance(obj, (int, float, str, bytes, tuple)) and sys.getrefcount(obj) > 3:
        return False  # shared constants, cached values and the empty tuple
    return True


def invoke(member, self_value, args, kwargs, check=None):
    """None, or the exception raised (the result is consumed and dropped);
    `check(result)` may name a problem of a result."""
    _CALL["running"] = True
    try:
        try:
            result = _call(member, self_value, args, kwargs)
            if isinstance(result, Failure):
                return result
            consume(result)
        finally:
            _CALL["running"] = False
        problem = check(result) if check is not None else None
        del result
        return Failure(problem) if problem else None
    except Failure as error:
        return error
    except BaseException as error:  # noqa: BLE001 - checked by the caller
        # An interrupt in a call that no value provoked is the user's.
        if isinstance(error, (KeyboardInterrupt, SystemExit)) and not _RAISED:
            raise
        return _Outcome(error)


def _call(member, self_value, args, kwargs):
    """The result of the call (a Failure when a static field changed)."""
    if member.kind == "call":
        return member.obj(*args, **kwargs)
    if member.kind == "method":
        return member.obj(self_value, *args, **kwargs)
    if member.kind == "bound":
        return member.obj.__get__(self_value, member.owner)(*args, **kwargs)
    if member.kind == "get":
        return member.obj.__get__(self_value, member.owner)
    if member.kind == "set":
        return member.obj.__set__(self_value, args[0])
    if member.kind == "del":
        return member.obj.__delete__(self_value)
    # A static field: read, then set and delete through the type.
    result = getattr(member.owner, member.attr)
    for action in (lambda: setattr(member.owner, member.attr, args[0]),
                   lambda: delattr(member.owner, member.attr)):
        try:
            action()
            return Failure("a static field of an immutable type was changed")
        except (TypeError, AttributeError):
            pass
    return result


def provoked_problem(outcome):
    """The problem of a call in which a value raised KeyboardInterrupt or
    MemoryError on purpose: the call must end with the first of them, as it
    is."""
    if not _RAISED or isinstance(outcome, Failure) or getattr(outcome, "provoked", False):
        return None
    if collected_by_managed_code(outcome):
        return None
    if outcome is None:
        how = "the call returned normally"
    else:
        how = "the call raised %s: %s" % (outcome.chain[0][0].__name__, outcome.chain[0][1])
    return "%s(%r) raised while an argument converted was lost: %s" % (
        type(_RAISED[0]).__name__, str(_RAISED[0]), how)


def collected_by_managed_code(outcome):
    """Whether the value raised inside a callback that managed code made
    (comparing or reading elements of its own), which takes the pending
    error as text and reports a managed exception carrying it: the error
    ends the call, in the managed exception's RuntimeError."""
    return getattr(outcome, "carries_provoked", False)


def forget_raised():
    """Drops the exceptions raised on purpose, and the frames their
    tracebacks hold (which hold the arguments)."""
    for error in _RAISED:
        error.__traceback__ = None
    del _RAISED[:]


def getitem_check(target, key, control):
    """For a key or slice with values that change the list: a check that the
    item or items read are those a Python list of the list's final length
    gives for the key the values ended up saying (None when no check
    applies). Its own reads of the list meet no injected failure."""
    parts = [key.start, key.stop, key.step] if isinstance(key, slice) else [key]
    if not is_sequence(target) or not any(isinstance(p, ChangesTarget) for p in parts):
        return None

    def plain(part):
        return part.__index__() if isinstance(part, ChangesTarget) else part

    def check(result):
        control.tb_fault_arm(0, 0)
        try:
            length = len(target)
            view = list(range(length))
            plain_key = slice(*map(plain, parts)) if isinstance(key, slice) else plain(key)
        except Exception:  # noqa: BLE001 - nothing to compare with
            return None
        try:
            expected = view[plain_key]
        except IndexError:
            return "returned %s where a list of %d items raises IndexError" % (
                _safe_repr(result), length)
        except Exception:  # noqa: BLE001 - a key a list refuses otherwise
            return None
        if isinstance(expected, list):
            try:
                got = list(result)
            except Exception:  # noqa: BLE001 - a result that cannot be read
                return None
            if len(got) != len(expected):
                return "read %d items where a list of %d items gives %d" % (
                    len(got), length, len(expected))
            wrong = [i for g, i in zip(got, expected) if not same_item(g, target[i], control)]
            if wrong:
                return "read items other than those at %s of a list of %d items" % (
                    ", ".join(map(str, wrong)), length)
        elif not same_item(result, target[expected], control):
            return "read %s where a list of %d items gives the item at %d" % (
                _safe_repr(result), length, expected)
        return None
    return check


def same_item(a, b, control):
    """Whether two items read from a list are the same: wrappers of one
    managed object (or equal values), as the control API `control` tells,
    or equal Python values."""
    if a is b:
        return True
    kind = type(a)
    if kind is type(b) and (kind.__module__ or "").startswith("korvex.") \
            and kind.__basicsize__ > object.__basicsize__:
        import korvex_testbed
        ha, hb = korvex_testbed.wrapper_handle(a), korvex_testbed.wrapper_handle(b)
        if ha and hb and control.tb_handle_is_live(ha) and control.tb_handle_is_live(hb):
            return bool(control.tb_handle_same_object(ha, hb)
                        or control.tb_handle_values_equal(ha, hb))
    try:
        return bool(a == b)
    except Exception:  # noqa: BLE001 - values that cannot be compared
        return False


def _safe_repr(value):
    try:
        return repr(value)[:200]
    except Exception:  # noqa: BLE001 - a value whose repr fails
        return "<%s>" % type(value).__name__


class _Outcome(object):
    """What is kept of an exception: its type and texts, never the object
    (it references the arguments)."""

    def __init__(self, error):
        # Whether it is the first exception a value raised on purpose.
        self.provoked = bool(_RAISED) and error is _RAISED[0]
        # A managed exception whose text carries that exception's traceback.
        self.carries_provoked = (
            bool(_RAISED) and isinstance(error, RuntimeError)
            and _safe_str(error, None).startswith("Proxy error(")
            and ("%s: %s" % (type(_RAISED[0]).__name__, _RAISED[0])) in _safe_str(error, None))
        chain, seen = [], set()
        while error is not None and id(error) not in seen:
            seen.add(id(error))
            chain.append((type(error), _safe_str(error)))
            error = error.__cause__ or error.__context__
        self.chain = chain


def _safe_str(error, limit=300):
    try:
        return str(error)[:limit]
    except Exception:
        return "<unprintable>"


def consume(result):
    """Touches a result the way a user would: repr, str, and a bounded walk
    of an iterator."""
    repr(result)
    if isinstance(result, (list, tuple)):
        for item in result[:20]:
            repr(item)
    elif hasattr(type(result), "__next__") and not isinstance(result, io.IOBase):
        for _, item in zip(range(20), result):
            repr(item)


def check_outcome(outcome):
    if outcome is None:
        return None
    if isinstance(outcome, Failure):
        return str(outcome)
    first_type, first_text = outcome.chain[0]
    for kind, text in outcome.chain:
        if issubclass(kind, SystemError) or "without exception set" in text \
                or "with an error set" in text:
            return "%s: %s" % (kind.__name__, text)
    if not issubclass(first_type, ALLOWED) and not outcome.provoked:
        return "unexpected %s: %s" % (first_type.__name__, first_text)
    return None


# ---------------------------------------------------------------------------
# Runs

def replay_line(args, index=None, member=None):
    """The command that replays call `index` of the run, or the
    assignability pass over `member` alone."""
    parts = ["%s=%s" % (name, os.environ[name]) for name in
             ("PYTHONPATH", "NETCORE_WRAPPER_NETCORE_DIR_korvex", "LD_PRELOAD", "ASAN_OPTIONS",
              "LSAN_OPTIONS", "UBSAN_OPTIONS") if os.environ.get(name)]
    parts += [sys.executable, os.path.abspath(__file__)]
    if member is not None:
        return " ".join(parts + ["--queries", "--subset", repr("^%s$" % re.escape(member))])
    parts += ["--seed", str(args.seed), "--call", str(index)]
    if args.subset:
        parts += ["--subset", repr(args.subset)]
    if args.faults:
        parts.append("--faults")
    return " ".join(parts)


# The address space the worker may grow by: a hostile repetition (a list
# of 2**31 items) ends in MemoryError, never in the machine's memory killer.
MEMORY_HEADROOM = 4 << 30


def cap_memory():
    """Limits the worker's address space, unless a sanitizer runs (its
    shadow memory needs the whole space; the supervisor caps its allocator
    instead)."""
    if "asan" in os.environ.get("LD_PRELOAD", ""):
        return
    import resource
    with open("/proc/self/statm") as statm:
        size = int(statm.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
    limit = size + MEMORY_HEADROOM
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def child_environment():
    """The worker's environment: under the address sanitizer, an allocation
    beyond the headroom fails (MemoryError) instead of growing the process."""
    env = dict(os.environ)
    if "asan" in env.get("LD_PRELOAD", ""):
        extra = "allocator_may_return_null=1:max_allocation_size_mb=%d" % (
            MEMORY_HEADROOM >> 20)
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), extra) if o)
    return env


def worker(args, progress):
    """Runs the calls; writes "index\\n" to `progress` before each one."""
    faulthandler.enable()
    cap_memory()
    # Members that take a file name write that file (a scene saved, an entity
    # encoded): the calls run in a folder of their own, removed at the end.
    folder = tempfile.mkdtemp(prefix="kx-fuzz-")
    atexit.register(shutil.rmtree, folder, True)
    os.chdir(folder)
    fuzzer = Fuzzer(args.seed, args.subset, args.faults)
    fuzzer.progress = progress
    gc.collect()
    start_live = fuzzer.control.tb_live_handles()
    failures = 0
    if args.queries or (args.faults and args.call is None):
        found = []

        def report(text, member):
            found.append(text)
            if len(found) <= args.max_failures:
                print("%s\n  replay: %s" % (text, replay_line(args, member=member)), flush=True)
        covered, overloaded = fuzzer.query_pass(report)
        print("assignability pass: %d members asked (%d overloaded): %d failures" % (
            len(covered), overloaded, len(found)), flush=True)
        failures += len(found)
        if args.queries:
            return FAILURES_FOUND if failures else 0
    deadline = time.time() + args.seconds if args.seconds else None
    indexes = [args.call] if args.call is not None else None
    index, done = args.start, 0
    while True:
        if indexes is not None:
            if not indexes:
                break
            index = indexes.pop()
        elif deadline is not None:
            if time.time() >= deadline:
                break
        elif done >= args.calls:
            break
        text, problem, fault = fuzzer.run_one(index)
        done += 1
        if problem is not None:
            failures += 1
            print("FAIL call %d: %s\n  %s%s\n  replay: %s" % (
                index, text, problem, " (fault %r)" % (fault,) if fault else "",
                replay_line(args, index)), flush=True)
            if failures >= args.max_failures:
                break
        index += 1
    gc.collect()
    end_live = fuzzer.control.tb_live_handles()
    if end_live != start_live and args.call is None:
        print("FAIL live handles %d at the start, %d at the end" % (start_live, end_live))
        failures += 1
    print("outcomes: %s" % ", ".join("%s %d" % kv for kv in sorted(fuzzer.outcomes.items())))
    print("%d calls over %d members, seed %d%s: %d failures" % (
        done, len(fuzzer.members), args.seed, " with faults" if args.faults else "", failures),
        flush=True)
    return FAILURES_FOUND if failures else 0


def supervise(argv, args):
    """Runs the worker in a child process; names the call of a crash."""
    read_end, write_end = os.pipe()
    child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--worker-fd",
                              str(write_end)] + argv, pass_fds=(write_end,),
                             env=child_environment())
    os.close(write_end)
    last, pending = None, b""
    with os.fdopen(read_end, "rb") as progress:
        for chunk in iter(lambda: progress.read1(65536), b""):
            pending += chunk
            lines = pending.split(b"\n")
            pending = lines.pop()
            if lines:
                last = lines[-1].decode("utf-8").split("\t", 1)
    status = child.wait()
    if status == FAILURES_FOUND:
        return 1
    if status != 0:
        where = "" if last is None else " in call %s: %s\n  replay: %s" % (
            last[0], last[1], replay_line(args, int(last[0])))
        print("FAIL the fuzzer process died (status %d)%s" % (status, where), flush=True)
        return 1
    return 0


# ---------------------------------------------------------------------------
# Leak loop

def leak_rows():
    """Representative calls: (description, function)."""
    import korvex.tessaline as t
    pen = t.Pen(t.Color.blue)  # a predefined pen refuses a change
    rows = [
        ("constructor", lambda: t.Pen(t.Color.red, 2.0)),
        ("failing constructor", lambda: t.Pen("x")),
        ("failing overload dispatch", lambda: t.Color.from_argb(1, 2)),
        ("static field", lambda: t.Pens.red),
        ("property round trip", lambda: setattr(pen, "width", 3.5)),
        ("value type method", lambda: t.Rectangle(1, 2, 3, 4).contains(t.Point(2, 3))),
        ("by-reference call", lambda: t.Rectangle(1, 2, 3, 4).offset(1, 1)),
        ("by-reference arrays", _leak_byref_arrays(t)),
        ("cast helpers", lambda: (t.Pen._cast_to(t.Pens.red), t.Pen._is_assignable(t.Pens.red))),
        ("managed exception", _leak_managed_exception(t)),
        ("raising argument", lambda: t.Point(RaisingIndex(), 1)),
        ("str conversion", lambda: t.Color.from_name("a\ud800\U0001F600" * 10)),
        ("Guid round trip", lambda: t.imaging.ImageFormat(uuid.UUID(int=7)).guid),
        ("metafile over a file object",
         lambda: t.imaging.Metafile(io.BytesIO(b"EMF+")).get_metafile_header()),
        ("byte[] with its size", lambda: t.imaging.Metafile("a").play_record(1, 0, 2, b"ab")),
        ("failing dispatch over a buffer",
         lambda: t.imaging.EncoderParameter(t.imaging.Encoder.QUALITY, bytearray(b"ab"), 1)),
    ]
    import korvex.kubrix as k
    rows += [
        ("3D constructor and string property",
         lambda: setattr(k.Node("n\U0001F600"), "name", "x\ud800")),
        ("3D failing overload dispatch", lambda: k.Node().get_child(float("nan"))),
        ("3D static field", lambda: k.FileFormat.GLTF.file_format_type),
        ("3D interface cast", lambda: k.INamedObject._cast_to(k.A3DObject("a")).value.name),
        ("3D drawing colour through its capsule",
         lambda: setattr(k.ImageRenderOptions(), "background_color", t.Color.red)),
        ("3D managed Type argument", _leak_type_argument(k)),
        ("3D failing overloads over a single",
         lambda: k.animation.KeyframeSequence().add(True, 1.0)),
        ("3D single and enumeration properties",
         lambda: setattr(k.animation.KeyFrame(None, 0.5), "interpolation", 42)),
        ("3D writable items", _leak_bone_items(k)),
        ("3D failing constructor dispatch", lambda: k.deformers.SkinDeformer(1)),
        ("3D chained writer and its six failing forms",
         lambda: k.render.PushConstant().write(1).write(f=1.5).write(True)),
        ("3D byte[] property", _leak_shader_bytes(k)),
        ("3D static field of a double", lambda: k.deformers.MorphTargetChannel().DEFAULT_WEIGHT),
        ("3D array from a list and back", _leak_matrix_array(k)),
        ("3D managed List operations", _leak_managed_list(k)),
        ("3D iteration of an enumerable class", _leak_enumerable_class(k)),
        ("3D vertex element arguments", _leak_vertex_elements(k)),
        ("3D scene saved to a stream and opened again", _leak_scene_stream(k)),
        ("3D optional save options",
         lambda: [setattr(k.formats.GltfSaveOptions(None), "fallback_normal", v)
                  for v in (k.utilities.Vector3(1, 2, 3), None)]),
        ("3D codec bytes and lists", _leak_codecs(k)),
        ("3D file system streams", _leak_file_system(k)),
        ("3D render interfaces: shared members and base forms", _leak_render_interfaces(k)),
        ("3D render state by value and a failing byte dispatch", _leak_render_state(k, t)),
        ("3D interface results of run-time types", _leak_interface_results(k)),
        ("3D materials: slots, texture results, casts and failed forms", _leak_shading(k, t)),
        ("3D ILists and collections: slices, methods, failures, list arguments",
         _leak_ilists(k)),
    ]
    try:
        import placeholder_testbed as pt
        from stream_fixture import memory
        rows += [
            ("list operations", lambda: _list_ops(pt)),
            ("stream operations", lambda: _stream_ops(memory)),
            ("list from a raising generator", lambda: pt.INTEROP._IListWrapper._cast_to(
                pt.ilist([1])).value.extend(raising_generator(3))),
        ]
    except ImportError:
        pass
    return rows


def _leak_shading(k, t):
    from korvex_testbed import picture
    s = k.shading
    node = k.Scene().root_node
    encoded = picture(2, 2)

    def run():
        material = s.PhongMaterial("m")
        material.set_texture(s.Material.MAP_DIFFUSE, s.Texture("wood"))
        _ = ([slot.texture for slot in material], material.get_texture(s.Material.MAP_DIFFUSE),
             material.diffuse_color, s.PbrMaterial(t.Color.red).albedo)
        node.material = material
        _ = s.PhongMaterial._cast_as(node.material), s.Texture._cast_to(s.Texture("x"))
        try:
            s.LambertMaterial(1)
        except TypeError:
            pass
        data = k.render.TextureData.from_stream(io.BytesIO(encoded))
        _ = data.data, data.to_bitmap()
    return run


def _leak_ilists(k):
    e, u = k.entities, k.utilities
    scene = k.Scene()
    root = scene.root_node

    def run():
        kids = root.child_nodes
        kids.extend([k.Node("a"), k.Node("b")])
        kids += (k.Node("c"),)
        _ = kids[0], kids[-1:], kids[::-1], kids + [None], kids * 2, kids.copy()
        kids[::-1] = kids
        kids.insert(1, kids.pop())
        _ = kids.index(kids[1]), kids.count(None), kids[0] in kids
        for bad in (lambda: kids.append(1), lambda: kids[99], lambda: kids.remove(None)):
            try:
                bad()
            except (TypeError, IndexError, ValueError):
                pass
        del kids[:]
        mesh = e.Mesh("m")
        points = mesh.control_points
        points.extend([u.Vector4(0, 0, 0, 1), u.Vector4(1, 0, 0, 1), u.Vector4(1, 1, 0, 1)])
        mesh.polygons.append([0, 1, 2])
        _ = list(points), list(mesh.polygons), mesh.edges[:]
        _ = e.PolygonModifier.triangulate([u.Vector4(0, 0, 0, 1)] * 3, ([0, 1, 2],))
        e.PolygonModifier.merge_mesh([root, k.Node("x")])
        poses = scene.poses
        poses.append(k.Pose("p"))
        _ = poses + [1], poses * 2, poses.copy(), len(poses), k.Pose("q") in poses
        poses.clear()
    return run


def _leak_interface_results(k):
    r = k.render
    renderer = r.Renderer.create_renderer()
    factory = renderer.render_factory

    def run():
        target = factory.create_render_texture(r.RenderParameters(True, 32, 24, 8), 4, 4)
        renderer.render(target)
        _ = (renderer.render_target, factory.create_texture_unit(),
             factory.create_index_buffer().size)
    return run


def _leak_render_state(k, t):
    r = k.render

    def run():
        state = r.RenderState()
        state.scissor_box = t.Rectangle(1, 2, 3, 4)
        state.stencil_mask = 4294967295
        _ = (state.scissor_box, state.stencil_front_face, state.stencil_mask)
        try:
            r.EntityRenderer("key", 256)
        except TypeError:
            pass
    return run


def _leak_shader_bytes(k):
    source = k.render.SPIRVSource()

    def run():
        source.vertex_shader = memoryview(b"\x03\x02\x23\x07" * 64)
        source.vertex_shader
        source.vertex_shader = None
    return run


def _leak_vertex_elements(k):
    e = k.entities
    normal, hole, data, uv = (e.VertexElementNormal(), e.VertexElementHole(),
                              e.VertexElementUserData(), e.VertexElementUV())

    def run():
        normal.set_indices([0, 1, 2])
        normal.copy_to(e.VertexElement._cast_to(e.VertexElementUV()).value)
        hole.set_data((True, False))
        try:
            hole.set_data("ab")  # its items are refused as they are read
        except TypeError:
            pass
        data.data = [1, (2, "x")]
        data.data
        uv.add_data(v for v in [k.utilities.Vector2()])
    return run


def _leak_scene_stream(k):
    scene = k.Scene()
    scene.root_node.add_child_node(k.Node("n", k.entities.Box(1.0, 2.0, 3.0)))
    options = k.FileFormat.PLY.create_save_options()

    def run():
        stream = io.BytesIO()
        scene.save(stream, options)
        stream.seek(0)
        k.Scene().open(stream)
    return run


def _leak_codecs(k):
    box = k.entities.Box(1.0, 2.0, 3.0)
    draco = k.FileFormat.DRACO
    data = draco.encode(box, k.formats.DracoSaveOptions())

    def run():
        draco.decode(data)
        try:
            draco.decode(memoryview(bytearray(data))[::2])  # refused by both forms
        except TypeError:
            pass
        list(k.FileFormat.PDF.extract(io.BytesIO(data), None))
    return run


def _leak_file_system(k):
    fs = k.utilities.MemoryFileSystem()

    def run():
        with fs.write_file("a", None) as out:
            out.write(b"abc")
        with fs.read_file("a", k.formats.ObjLoadOptions()) as back:
            back.read()
    return run


def _leak_render_interfaces(k):
    from kubrix_root_fixture import carried
    r = k.render

    def interface(name):
        return getattr(r, name)._cast_to(carried("Korvex.Kubrix.Render." + name)).value
    indices, vertices = interface("IIndexBuffer"), interface("IVertexBuffer")
    window, cube = interface("IRenderWindow"), interface("ITextureCubemap")
    camera, rect = k.entities.Camera(), k.utilities.RelativeRectangle()

    def run():
        indices.load_data([0, 1, 2])
        indices.load_data(data=b"ab")
        vertices.load_data((1.0, 2.0))
        for call in (lambda: indices.load_data(1.5), lambda: window.create_viewport(camera, 1)):
            try:
                call()  # every form refused, the base's last
            except TypeError:
                pass
        window.size = window.size
        window.create_viewport(camera, rect)
        del window.viewports[:]  # a target keeps the viewports it made
        cube.u_wrap = cube.u_wrap + 1
        cube.to_bitmap(0)
    return run


def _leak_type_argument(k):
    bind_point = k.animation.BindPoint(None, None)
    managed_type = k.Scene._type_of()

    def run():
        bind_point.add_channel("c", managed_type, [1.5])
        try:
            bind_point.add_channel("c", managed_type, object())
        except TypeError:
            pass
    return run


def _leak_bone_items(k):
    def run():
        bone = k.deformers.Bone("b")
        bone[0] = 1
        list(bone)
        # Refused before any call: the value, the deletion, the index.
        for refused in (lambda: bone.__setitem__(0, "x"), lambda: bone.__delitem__(0),
                        lambda: bone[2 ** 40]):
            try:
                refused()
            except ALLOWED:
                pass
    return run


def _leak_matrix_array(k):
    values = [float(i) for i in range(16)]

    def run():
        array = k.utilities.Matrix4(values).to_array()
        array[3] = -1.0
        array[::-3] = array[::-3]
        array.sort(reverse=True)
        k.utilities.Matrix4(array)
        for refused in (lambda: k.utilities.Matrix4(values[:3] + ["x"] * 13),
                        lambda: array.__delitem__(0), lambda: array[2 ** 40]):
            try:
                refused()
            except ALLOWED:
                pass
    return run


def _leak_managed_list(k):
    options = k.ImageRenderOptions()

    def run():
        options.asset_directories = []
        folders = options.asset_directories
        folders.extend(["a", "b\ud800", "c"])
        folders += ("d",)
        folders[::-1] = folders
        del folders[::2]
        folders.insert(-1, "e")
        folders.pop(None)
        folders + range(3)
        options.asset_directories = folders * 2
        for refused in (lambda: folders.append(1), lambda: folders.extend(raising_generator(2)),
                        lambda: folders.pop(2 ** 40)):
            try:
                refused()
            except ALLOWED:
                pass
        folders.clear()
    return run


def _leak_enumerable_class(k):
    node = k.Node("n")
    node.set_property("a", 1.5)
    node.set_property("b", "text")

    def run():
        with iter(node.properties) as it:
            for prop in it:
                prop.value
        next(it, None)
    return run


def _leak_managed_exception(t):
    import korvex_testbed
    control = korvex_testbed.control()

    def run():
        control.tb_throw_next("WrpNs_System.WrpNs_Drawing.WrpCs_Pen_5D9E8D69", "call_000_Clone",
                              "Boom", "bad")
        control.tb_fault_arm(1, FAULT_THROW)
        try:
            t.Pens.red.clone()
        finally:
            control.tb_fault_arm(0, 0)
            control.tb_throw_clear()
    return run


def _leak_byref_arrays(t):
    import korvex_testbed
    control = korvex_testbed.control()
    it = t.drawing2d.GraphicsPathIterator(t.drawing2d.GraphicsPath())
    binding = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_0AD13766"

    def run():
        it.copy_data([[t.PointF(1, 2)] * 3], [b"\x01\x02\x03"], 0, 2)
        # An entry point that leaves no types object: the points array it
        # gave back is released.
        control.tb_script_result(binding, "call_000_Enumerate.types", "absent")
        try:
            it.enumerate([(t.PointF(1, 2),)], [bytearray(3)])
        except RuntimeError:
            pass
        finally:
            control.tb_script_result(binding, "call_000_Enumerate.types", None)
    return run


def _list_ops(pt):
    wrapper = pt.ilist([1, "two", 3.0])
    wrapper.append("x")
    wrapper.insert(0, None)
    wrapper.remove("two")
    wrapper.pop()
    wrapper[0] = 5
    del wrapper[0]
    list(wrapper)
    wrapper.extend([1, 2])
    wrapper.clear()


def _stream_ops(memory):
    stream = memory(b"ab\ncd\n" * 100)
    stream.read(3)
    stream.readline()
    stream.readinto(bytearray(10))
    stream.seek(0)
    stream.write(b"xyz")
    stream.readlines()
    stream.close()


def rss_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


# The leak loop judges growth, never time: a fault that makes every round
# slower (a list that a broken deletion never empties, a table that keeps
# growing) shows as late rounds slower than early ones of the same run. Each
# round is timed in the process's CPU time, which other work on the machine
# hardly changes; the rounds, warm-up included, are taken in chunks, a chunk's
# figure is its median round (a burst of other work spoils some rounds, not
# half of them), and the run fails when the lower figure of the last two
# chunks is more than LEAK_SLOWDOWN times the first chunk's. A normal run's
# figures stay within some 1.3 times of its first (3 to 5 ms a round,
# CPython 3.10, optimised build, on a machine with a busy process for each
# core), while a round that takes 3 us more each round than the one before
# ends four times slower. A row that never returns is left to the test's own
# timeout.
LEAK_WARM_ROUNDS = 2000
LEAK_CHUNK_ROUNDS = 250
LEAK_SLOWDOWN = 3.0
# A run still under way after this many seconds prints every thread's stack
# (the row under way is on it) and goes on: a hang's stacks are in the output
# before the test's timeout ends it.
LEAK_STACKS_AFTER = 600


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


class LeakChunks(object):
    """The CPU time of each round and of each row, by chunk of rounds, in
    arrays made before the first round: recording a round allocates nothing
    that the interpreter's block count would see."""

    def __init__(self, names, rounds):
        self.names, self.done = names, 0
        self.count = rounds // LEAK_CHUNK_ROUNDS  # whole chunks
        self.rounds = array.array("d", bytes(8 * LEAK_CHUNK_ROUNDS * self.count))
        self.rows = array.array("d", bytes(8 * len(names) * self.count))

    def add_round(self, row_seconds):
        chunk = self.done // LEAK_CHUNK_ROUNDS
        if chunk < self.count:
            self.rounds[self.done] = sum(row_seconds)
            base = chunk * len(self.names)
            for row, seconds in enumerate(row_seconds):
                self.rows[base + row] += seconds
        self.done += 1

    def chunk(self, i):
        """(median round in CPU seconds, CPU seconds of each row) of chunk i."""
        rows = len(self.names)
        return (median(self.rounds[i * LEAK_CHUNK_ROUNDS:(i + 1) * LEAK_CHUNK_ROUNDS]),
                self.rows[i * rows:(i + 1) * rows])

    def slowdown(self):
        """The first chunk and the lower of the last two, as chunk() gives them."""
        return self.chunk(0), min(self.chunk(self.count - 2), self.chunk(self.count - 1),
                                  key=lambda chunk: chunk[0])

    def figures(self):
        return [self.chunk(i)[0] for i in range(self.count)]

    def report(self, first, last):
        """The failure text: both figures and the rows that grew the most
        from the first chunk to the last."""
        lines = ["FAIL the leak loop's late rounds take %.1f times the CPU time of its first "
                 "(%.3f ms against %.3f ms a round, medians of chunks of %d rounds; "
                 "limit %g times)" % (last[0] / first[0], 1000.0 * last[0], 1000.0 * first[0],
                                      LEAK_CHUNK_ROUNDS, LEAK_SLOWDOWN),
                 "  rows that grew the most (CPU time a call, first chunk -> last):"]
        grown = sorted(range(len(self.names)), key=lambda i: first[1][i] - last[1][i])
        for i in grown[:5]:
            lines.append("    %9.3f ms -> %9.3f ms  %s" % (
                1000.0 * first[1][i] / LEAK_CHUNK_ROUNDS,
                1000.0 * last[1][i] / LEAK_CHUNK_ROUNDS, self.names[i]))
        return "\n".join(lines)


def leak_loop(iterations):
    import korvex_testbed
    rows = leak_rows()
    control = korvex_testbed.control()
    chunks = LeakChunks([name for name, _ in rows], LEAK_WARM_ROUNDS + iterations)
    print("leak loop: %d rounds (and %d to warm up); a run still under way after %d s "
          "prints every thread's stack" % (iterations, LEAK_WARM_ROUNDS, LEAK_STACKS_AFTER),
          flush=True)
    faulthandler.dump_traceback_later(LEAK_STACKS_AFTER, exit=False)
    clock = time.process_time

    def round_():
        spent = []
        for _, function in rows:
            began = clock()
            try:
                function()
            except ALLOWED:
                pass
            spent.append(clock() - began)
        control.tb_call_log_clear()
        chunks.add_round(spent)

    def snapshot():
        gc.collect()
        return rss_bytes(), control.tb_live_handles(), sys.getallocatedblocks()

    try:
        # The warm-up lets the stand-in runtime's quarantine of released
        # handle records fill (some 1500 rounds) and the allocators settle.
        for _ in range(LEAK_WARM_ROUNDS):
            round_()
        start = snapshot()
        for _ in range(iterations):
            round_()
        end = snapshot()
    finally:
        faulthandler.cancel_dump_traceback_later()
    # Bounds: some memory for the allocators' own growth, no handle, and a
    # few hundred blocks for the interpreter's caches.
    limits = (2 ** 19, 0, 500)
    names = ("process memory (bytes)", "live handles", "allocated blocks")
    failed = False
    for name, a, b, limit in zip(names, start, end, limits):
        grew = b - a
        print("%-24s %12d -> %12d  (%+d, limit %+d)" % (name, a, b, grew, limit))
        failed |= grew > limit
    first, last = chunks.slowdown()
    print("%-24s %9.3f ms -> %9.3f ms  (%.2f times, limit %g)" % (
        "CPU time a round", 1000.0 * first[0], 1000.0 * last[0], last[0] / first[0],
        LEAK_SLOWDOWN))
    if last[0] > LEAK_SLOWDOWN * first[0]:
        print(chunks.report(first, last))
        failed = True
    print("%d rounds of %d calls: %s" % (iterations, len(rows), "FAIL" if failed else "ok"))
    return 1 if failed else 0


# ---------------------------------------------------------------------------

def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=None, help="random seed (default: random)")
    parser.add_argument("--calls", type=int, default=2000, help="calls to make (default 2000)")
    parser.add_argument("--seconds", type=float, default=None,
                        help="time budget instead of a call count")
    parser.add_argument("--subset", default=None, help="regular expression on member names")
    parser.add_argument("--faults", action="store_true", help="inject managed failures")
    parser.add_argument("--call", type=int, default=None, help="replay this call alone")
    parser.add_argument("--queries", action="store_true",
                        help="run only the pass that makes each member's first assignability "
                             "query fail (--faults runs it first)")
    parser.add_argument("--start", type=int, default=0, help="index of the first call")
    parser.add_argument("--max-failures", type=int, default=20)
    parser.add_argument("--list", action="store_true", help="list the members and exit")
    parser.add_argument("--leak", type=int, default=None, metavar="N",
                        help="run the leak loop N rounds instead")
    parser.add_argument("--worker-fd", type=int, default=None, help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    args = parse(argv)
    if args.leak is not None:
        return leak_loop(args.leak)
    if args.list:
        fuzzer = Fuzzer(0, args.subset)
        for member in fuzzer.members:
            print(member.name, member.kind, " ".join(sorted(member.keywords)),
                  " ".join(sorted(member.expects)))
        print("%d members, %d values, %d instance recipes" % (
            len(fuzzer.members), len(fuzzer.base), len(fuzzer.instances)))
        return 0
    if args.seed is None:
        args.seed = random.randrange(2 ** 31)
        argv += ["--seed", str(args.seed)]
    if args.worker_fd is not None:
        return worker(args, args.worker_fd)
    print("seed %d" % args.seed, flush=True)
    return supervise(argv, args)


if __name__ == "__main__":
    sys.exit(main())
