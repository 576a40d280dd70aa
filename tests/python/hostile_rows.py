"""The runner of the hostile rows: each row's body runs in a fresh
interpreter after a prelude of hostile helpers and the helpers of the other
suites it names, and ends in an outcome that the runner checks along with
what the row kept (handles, hostile objects, watched references)."""

import json
import textwrap

import korvex_testbed as tb


# Runs a row's body, which defines `run()` (and may set WATCH, a list of
# objects whose reference counts must come back), and prints the outcome.
PRELUDE = r'''
import ctypes, decimal, gc, io, json, sys, uuid, weakref
import korvex.tessaline as t
from korvex_testbed import CALLBACK_ERROR, carried_error, control

C = control()
MADE = weakref.WeakSet()  # every hostile object of the row
WATCH = []


class Hostile(object):
    def __new__(cls, *args, **kwargs):
        obj = object.__new__(cls)
        MADE.add(obj)
        return obj


class ClassClears(Hostile):
    """Its __class__ empties `target` the first time it is asked, then
    claims `claim`."""

    def __init__(self, target, claim=decimal.Decimal):
        self.target, self.claim, self.asked = target, claim, 0

    @property
    def __class__(self):
        self.asked += 1
        if self.asked == 1:
            self.target.clear()
        return self.claim


class CycleClears(Hostile):
    """Dropped into a reference cycle: the collector's __del__ runs
    `change(target)` (empties it)."""

    def __init__(self, target, change=lambda target: target.clear()):
        self.target, self.change, self.me = target, change, self

    def __del__(self):
        self.change(self.target)


def while_a_cycle_empties(target, operation, allocations=1,
                          change=lambda target: target.clear()):
    """operation() with the collector running at every `allocations`-th
    allocation of a tracked object and a dropped cycle whose __del__ empties
    `target` (or runs `change(target)`)."""
    gc.collect()
    CycleClears(target, change)
    threshold = gc.get_threshold()
    gc.set_threshold(allocations)
    try:
        return operation()
    finally:
        gc.set_threshold(*threshold)


def log(method):
    """Arguments of the logged managed calls named `method`."""
    rows = [C.tb_call_log_entry(i).split("\t") for i in range(C.tb_call_log_count())]
    return [r[3] for r in rows if r[2] == method]


def counts():
    return [sys.getrefcount(obj) for obj in WATCH]
'''


EPILOGUE = r'''
gc.collect()
live, watched = C.tb_live_handles(), counts()
try:
    outcome = ["result", run()]
except Exception as error:
    context = type(error.__context__).__name__ if error.__context__ is not None else None
    # A Python error that managed code collected from a callback is named
    # by the error it carries, and its context by the one its traceback
    # text shows it was raised while handling.
    carried = carried_error(error)
    if carried:
        blocks = str(error)[len(CALLBACK_ERROR):].split(
            "\n\nDuring handling of the above exception, another exception occurred:\n\n")
        context = blocks[-2].rsplit("\n", 1)[-1].partition(":")[0] if len(blocks) > 1 else None
    outcome = ["error", "carried " + carried[0] if carried else type(error).__name__, context]
gc.collect()
gc.collect()
print(json.dumps({"outcome": outcome, "handles": C.tb_live_handles() - live,
                  "made": len(MADE), "refcounts": [b - a for a, b in zip(watched, counts())]}))
'''

# Helpers of the other suites that a row imports.
GENERIC = "from drawing_generic_fixture import managed_array\n"
LISTS = "from placeholder_testbed import ilist, cast, INTEROP, CONTROL, new_collection\n"


STREAMS = r'''
import _korvex_rtprobe as probe
from stream_fixture import wrap, managed_over, RawIo
probe.start_host()
probe.ph_interop()
def on_stream(file_object, operation):
    stream = wrap(managed_over(file_object))
    try:
        return operation(stream)
    finally:
        stream.close()
'''


KUBRIX_LIST = LISTS + r'''
import korvex.kubrix as k
_k_ilist = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
    CONTROL.tb_asm_static_callback("WrpInterop.Korvex.Kubrix", 7, 9))
def kilist(values):
    return _k_ilist(new_collection(values))
'''


ERROR, RESULT = "error", "result"


def run_row(test, helpers, body, env=None):
    """Runs a row's body in a fresh interpreter whose environment `env`
    updates, and checks that it kept nothing (handles, hostile objects,
    watched references); its outcome, ["result", value] or ["error", type
    name, context's type name]."""
    code = PRELUDE + helpers + textwrap.dedent(body) + EPILOGUE
    result = tb.run_fresh(code, env=env)
    test.assertEqual(result.returncode, 0, "exit status %d\n%s"
                     % (result.returncode, result.stderr[-3000:]))
    report = json.loads(result.stdout.splitlines()[-1])
    test.assertEqual(report["handles"], 0, "live handles")
    test.assertEqual(report["made"], 0, "hostile objects kept")
    test.assertEqual(report["refcounts"], [0] * len(report["refcounts"]))
    return report["outcome"]


def check_rows(test, rows, env=None):
    """Runs each row (label, helpers, body, expected) with run_row and checks
    its outcome."""
    for label, helpers, body, expected in rows:
        with test.subTest(label):
            outcome = run_row(test, helpers, body, env)
            if expected[0] == ERROR and len(expected) == 2:
                outcome = outcome[:2]
            if expected == (RESULT, None):
                test.assertEqual(outcome[0], RESULT, outcome)
            else:
                test.assertEqual(tuple(outcome), expected)
