"""Python code that runs while a call of a generated member converts its
arguments, and takes away what the call is still using: the keyword values
of the call (an argument whose `__class__` clears every dict that holds it),
or the target's handle (a collected cycle that re-initialises the target
while the earlier forms of an overloaded call fail).

The rows run as the hostile table does (hostile_rows), each in a fresh
interpreter. The values a row frees are made at run time, so that nothing
else keeps them alive, and Python's own allocator is off (PYTHONMALLOC), so
that a freed object is freed memory the sanitizers see.
"""

import ctypes
import io
import sys
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, control, wrapper_handle
from hostile_rows import ERROR, RESULT, check_rows

# The argument whose `__class__` frees the keyword values: the first time it
# is asked, it empties every dict that holds it (the caller's own and the
# one that CPython made for the call), then claims `claim`.
CLEARS_DICTS = r'''
class DictsClear(Hostile):
    bytes_le = bytes(16)

    def __init__(self, claim):
        self.claim, self.asked = claim, 0

    @property
    def __class__(self):
        self.asked += 1
        if self.asked == 1:
            for holder in gc.get_referrers(self):
                if type(holder) is dict and any(v is self for v in holder.values()):
                    holder.clear()
        return self.claim
'''

# As DictsClear, and then a keyword call of its own, whose values a dict
# holds as well, while the outer call still converts.
NESTED_CALL = r'''
class NestedCall(DictsClear):
    @property
    def __class__(self):
        claim = DictsClear.__dict__["__class__"].fget(self)
        if self.asked == 1:
            t.Bitmap(**{"width": int("3"), "height": int("4")})
        return claim
'''

# The body of a row that constructs an Icon from the keyword dict d: the
# stream an object of the hostile class put in place of %s (claiming
# io.RawIOBase), the width and the height values that must arrive as given;
# icon_refused(), what it gives (the stream has no `closed`). type.__call__
# hands the constructor the caller's own dict on every CPython (a call of the
# type itself gets its values on an array that holds them from 3.9 on).
ICON_BY_KEYWORDS = r'''
        def run():
            d = {"stream": %s(io.RawIOBase), "width": int("1000"),
                 "height": int("1001")}
            C.tb_call_log_clear()
            try:
                type.__call__(t.Icon, **d)
            except RuntimeError as error:  # the stream cannot be asked its state
                return [carried_error(error), log("ctor_003_Icon")]
'''


def icon_refused(hostile):
    return (RESULT, [["AttributeError", "'%s' object has no attribute 'closed'" % hostile],
                     ["variant(2), 1000, 1001"]])


ROWS = [
    # -- keyword values: held by the call while its arguments convert
    ("keyword values freed by the first argument's conversion (keyword dict)", CLEARS_DICTS,
     ICON_BY_KEYWORDS % "DictsClear", icon_refused("DictsClear")),
    # A call made inside the conversion holds and releases its own keyword
    # values: the outer call's stay held until it is over.
    ("keyword values of a call made inside a conversion released, the outer call's kept",
     CLEARS_DICTS + NESTED_CALL, ICON_BY_KEYWORDS % "NestedCall", icon_refused("NestedCall")),
    # A collection between reading the dict's size and reading its items
    # (the names tuple is made in between) empties it: the call is refused
    # as one with an empty dict is.
    ("keyword dict emptied by a collection while it is read", "", r'''
        class Trap(object):
            def __init__(self, value):
                self.value, self.me = value, self
            def __del__(self):
                for holder in gc.get_referrers(self.value):
                    if type(holder) is dict:
                        holder.clear()
        def run():
            drain = [tuple(range(i, i + 5)) for i in range(5000)]  # no free 5-tuples
            obj, r = t.Bitmap(2, 2), t.Rectangle(0, 0, 4, 4)
            calls = [lambda d: t.Bitmap.__init__(obj, **d), lambda d: r.inflate(**d)]
            # From 3.9 on CPython unpacks the dict of a type's call itself, and
            # a collection there leaves its names tuple short of names.
            if sys.version_info < (3, 9):
                calls.append(lambda d: t.Bitmap(**d))
            outcomes = set()
            for call in calls:
                for threshold in range(1, 40):
                    value = Hostile()
                    d = {"width": 3, "height": 4, "format": 5, "a": value, "b": 7}
                    gc.collect()
                    Trap(value)
                    del value
                    gc.set_threshold(threshold)
                    try:
                        call(d)
                        outcomes.add("called")
                    except TypeError:
                        outcomes.add("TypeError")
                    finally:
                        gc.set_threshold(700)
            return sorted(outcomes)
    ''', (RESULT, ["TypeError"])),
    # The vector form: CPython hands a method the values of `f(**d)` on a
    # stack that holds them, so emptying the dicts frees nothing there; the
    # row checks that every value still converts as given.
    ("keyword values freed by the first argument's conversion (vector form)", CLEARS_DICTS, r'''
        def run():
            font, bitmap = t.Font("Arial", 12.0), t.Bitmap(4, 4)
            d = {"log_font": DictsClear(uuid.UUID), "graphics": t.Graphics.from_image(bitmap)}
            C.tb_call_log_clear()
            font.to_log_font(**d)
            return [call.split(", ")[2].split("#")[0] for call in log("call_000_ToLogFont")]
    ''', (RESULT, ["System.Drawing.Graphics"])),

    # -- the target: its handle stays valid for every form of the call
    ("collection re-initialised by a collected cycle while a slice of it is read", "", r'''
        class Reinit(Hostile):
            def __init__(self, collection):
                self.collection, self.me = collection, self
            def __del__(self):
                self.collection.__init__([t.printing.PaperSource()])
        def run():
            papers = t.printing.PrinterSettings.PaperSourceCollection(
                [t.printing.PaperSource() for _ in range(6)])
            gc.collect()
            Reinit(papers)
            threshold = gc.get_threshold()
            gc.set_threshold(1)
            try:
                got = papers[0:6]
            finally:
                gc.set_threshold(*threshold)
            # Every element comes from the collection the slice began with.
            return [[type(p).__name__ for p in got], len(papers)]
    ''', (RESULT, [["PaperSource"] * 6, 1])),
    # -- wrappers of the other module lent to a call: kept as this module's are
    ("a drawing wrapper and a 3D one re-initialised while a 3D call reads them", "", r'''
        import korvex.kubrix as k
        from korvex_testbed import wrapper_handle
        class Reinit(str):
            @property
            def __class__(self):
                if self.target is not None:
                    target, self.target = self.target, None
                    old = wrapper_handle(target)
                    self.make(target)
                    self.live = C.tb_handle_is_live(old)
                return str
        def during_call(target, make):
            hostile = Reinit("x")
            hostile.target, hostile.make = target, make
            k.A3DObject("x").set_property("p", [target, hostile])
            return hostile.live
        def run():
            return [during_call(t.Bitmap(4, 4), lambda b: b.__init__(2, 2)),
                    during_call(k.Node("n"), lambda n: n.__init__("m"))]
    ''', (RESULT, [1, 1])),
    ("region re-initialised by a collected cycle while the earlier forms fail",
     "from korvex_testbed import handle_text\n", r'''
        class Reinit(Hostile):
            def __init__(self, region):
                self.region, self.me = region, self
            def __del__(self):
                self.region.__init__()
        def run():
            region, point = t.Region(t.Rectangle(0, 0, 10, 10)), t.Point(1, 2)
            # A surface, not None: the (float, float) forms then fail in a
            # converter (None refuses them before anything is converted).
            surface = t.Graphics.from_image(t.Bitmap(4, 4))
            old = handle_text(region)
            gc.collect()
            Reinit(region)
            C.tb_call_log_clear()
            threshold = gc.get_threshold()
            gc.set_threshold(1)
            try:
                region.is_visible(point, surface)
            finally:
                gc.set_threshold(*threshold)
            reinit = log("ctor_000_Region")
            called = log("call_010_IsVisible")
            # One form ran, on the handle the call started with.
            return [len(reinit), [call.split(",")[0] == old for call in called]]
    ''', (RESULT, [1, [True]])),
]


# Arguments whose types hold a key that compares with the host mark: every
# look-up of the mark (an argument test of the dispatcher) runs its __eq__,
# which re-initialises the wrapper REINIT names, giving its handle up.
MARK_REINITS = r'''
MARK = "_korvex_clr_host"
REINIT = []

class Key(str):
    def __hash__(self):
        return hash(MARK)
    def __eq__(self, other):
        if REINIT:
            target, remake = REINIT
            remake(target)
        return False

class Marked(type):
    @classmethod
    def __prepare__(mcs, name, bases):
        return {Key("x" + MARK): None}

class MarkedDecimal(decimal.Decimal, metaclass=Marked):
    pass

class MarkedInt(int, metaclass=Marked):
    pass

def while_reinitialised(target, remake, call, method):
    """call() while each look-up of the mark re-initialises target: whether
    each logged call of `method` went to a live handle."""
    C.tb_set_call_logging(1)
    C.tb_call_log_clear()
    REINIT[:] = [target, remake]
    try:
        call()
    finally:
        del REINIT[:]
    return [entry.split(", ")[0] != "<invalid>" for entry in log(method)]
'''

REMAKE_BITMAP = "lambda b: b.__init__(8, 8)"

TARGET_ROWS = [
    # The forms' argument tests run after the target's handle was read:
    # the call goes to the handle it read, alive until the call returns.
    ("single form, the quick way then the general way", MARK_REINITS, r'''
        def run():
            b = t.Bitmap(4, 4)
            return while_reinitialised(b, %s, lambda: b.get_pixel(MarkedDecimal(3), 1),
                                       "call_000_GetPixel")
    ''' % REMAKE_BITMAP, (RESULT, [True])),
    ("single form, by keywords", MARK_REINITS, r'''
        def run():
            b = t.Bitmap(4, 4)
            return while_reinitialised(b, %s, lambda: b.get_pixel(x=MarkedDecimal(3), y=1),
                                       "call_000_GetPixel")
    ''' % REMAKE_BITMAP, (RESULT, [True])),
    ("a later form the quick way, after a form whose test ran Python code", MARK_REINITS, r'''
        def run():
            f = t.Font("Arial", 12.0)
            return while_reinitialised(f, lambda f: f.__init__("Arial", 10.0),
                                       lambda: f.get_height(MarkedInt(96)), "call_001_GetHeight")
    ''', (RESULT, [True])),
    # A target whose type's entry points nothing has bound yet (a font read
    # from another type): its first call takes the whole dispatch.
    ("a unit's first call, a later form the quick way", MARK_REINITS, r'''
        def run():
            f = t.SystemFonts.default_font
            return while_reinitialised(f, lambda f: f.__init__("Arial", 10.0),
                                       lambda: f.get_height(MarkedInt(96)), "call_001_GetHeight")
    ''', (RESULT, [True])),
    ("a method with base forms", MARK_REINITS, r'''
        def run():
            b = t.Bitmap(4, 4)
            rect = t.Rectangle(0, 0, 2, 2)
            return while_reinitialised(b, %s, lambda: b.clone(rect, MarkedDecimal(2498570)),
                                       "call_001_Clone")
    ''' % REMAKE_BITMAP, (RESULT, [True])),
    # A value's in-place operation works on the value as it stands when the
    # managed call is made, whatever an argument's conversion did to it.
    ("value changed while an in-place operation's arguments convert", r'''
class Reinits(decimal.Decimal):
    def as_tuple(self):
        TARGET[0].__init__(50, 50, 9, 9)
        return decimal.Decimal(int(self)).as_tuple()
TARGET = []
''', r'''
        def run():
            got = []
            for name in ("offset", "inflate"):
                r = t.Rectangle(0, 0, 4, 4)
                TARGET[:] = [r]
                getattr(r, name)(Reinits(1), 1)
                got.append([r.x, r.y, r.width, r.height])
            del TARGET[:]
            return got
    ''', (RESULT, [[51, 51, 9, 9], [49, 49, 11, 11]])),
]


# A Decimal whose conversion empties every dict that holds it, then refuses
# to convert: the forms tried after it, and the messages of the refused
# ones, read the call's keyword values once those dicts no longer hold them.
CLEARS_THEN_REFUSES = r'''
import functools

class ClearsThenRefuses(decimal.Decimal):
    def as_tuple(self):
        for holder in gc.get_referrers(self):
            if isinstance(holder, dict) and any(v is self for v in holder.values()):
                holder.clear()
        raise TypeError("no integer")

def refusals(call):
    try:
        call()
    except TypeError as error:
        return error.args[0]
'''

# Every way of passing keywords: the values made at run time, so that the
# dicts are all that holds them.
KEYWORD_WAYS = r'''
        def run():
            g = t.Graphics.from_image(t.Bitmap(8, 8))
            class Dict(dict):
                pass
            def d():
                return {"pen": t.Pen(t.Color.red), "x1": ClearsThenRefuses(1), "y1": 2,
                        "x2": 3, "y2": 4}
            def without_pen():
                values = d()
                del values["pen"]
                return values
            ways = [lambda: g.draw_line(**d()),
                    lambda: g.draw_line(*[t.Pen(t.Color.red)], **without_pen()),
                    lambda: g.draw_line(**Dict(d())),
                    lambda: functools.partial(g.draw_line, **d())(),
                    lambda: functools.partial(g.draw_line)(**d()),
                    lambda: type(g).draw_line(g, **d())]
            return [[len(m), m[1], m[3]] for m in map(refusals, ways)]
'''

# One form converts and refuses; the messages of the eight others are made
# from the same keyword values afterwards.
MESSAGE_LIST = r'''
        def run():
            g = t.Graphics.from_image(t.Bitmap(8, 8))
            m = refusals(lambda: g.set_clip(**{"g": t.Graphics.from_image(t.Bitmap(4, 4)),
                                                "combine_mode": ClearsThenRefuses(1)}))
            return [len(m), m[1]]
'''

# A method whose forms end with its base class's: the base forms, and the
# messages of every form, read the values the first form's conversion
# emptied from the dicts.
BASE_FORMS = r'''
        def run():
            b = t.Bitmap(4, 4)
            m = refusals(lambda: b.clone(**{"rect": t.RectangleF(0, 0, 1, 1),
                                            "format": ClearsThenRefuses(1)}))
            return [len(m), m[0], m[1]]
'''

LENT_ROWS = [
    ("keyword values emptied from every dict while the forms are tried", CLEARS_THEN_REFUSES,
     KEYWORD_WAYS, (RESULT, [[4, "no integer", "can't build 'Single' from 'ClearsThenRefuses'"]] * 6)),
    ("keyword values emptied from every dict before the messages are made", CLEARS_THEN_REFUSES,
     MESSAGE_LIST, (RESULT, [9, "no integer"])),
    ("keyword values emptied from every dict while a method with base forms tries its own",
     CLEARS_THEN_REFUSES, BASE_FORMS, (RESULT, [3, "no integer", "argument should be Rectangle, not 'korvex.tessaline.RectangleF'"])),
]


class HostileCalls(unittest.TestCase):
    def test_rows(self):
        check_rows(self, ROWS, env={"PYTHONMALLOC": "malloc"})

    def test_target_changed_while_the_arguments_are_tested(self):
        check_rows(self, TARGET_ROWS, env={"PYTHONMALLOC": "malloc"})

    def test_keyword_values_lent_by_a_dict(self):
        # The debug allocator fills freed memory, so a value read after its
        # release is seen on every CPython (CPython 3.6 lends the values).
        check_rows(self, LENT_ROWS, env={"PYTHONMALLOC": "debug"})


# Each call of CASES with the n-th allocation failing, for every n of 0-60:
# the cases whose outcome was neither their own (without the failure) nor
# MemoryError, or that left handles behind.
ALLOCATION_FAILURES = r'''
import datetime, decimal, gc, json, _testcapi
import korvex.kubrix as k
import korvex.tessaline as t
from korvex_testbed import control

C = control()
g, pen = t.Graphics.from_image(t.Bitmap(8, 8)), t.Pen(t.Color.red)
three, red, matrix = decimal.Decimal(3), t.Color.red, t.drawing2d.Matrix()
node, day = k.Node("n"), datetime.date(2000, 2, 29)
CASES = {"a Decimal converted": lambda: t.Bitmap(three, 4),
         "variants: a str, a float, a date": lambda: [
             node.set_property(*p) for p in (("q", "abc\u00e9"), ("f", 1.5), ("d", day))],
         "every form refused": lambda: g.draw_line(pen, "a", 2, 3, 4),
         "a managed exception": lambda: t.Bitmap("missing.png"),
         "a wrapper made": lambda: t.Pen(red),
         "a wrapper made, keywords": lambda: t.Pen(color=red),
         "a wrapper result": lambda: matrix.clone()}

def outcome(call):
    try:
        call()
        return "called"
    except BaseException as error:
        return error

def named(result):
    return result if isinstance(result, str) else [type(result).__name__, str(result)]

wrong = []
for name, call in sorted(CASES.items()):
    expected = named(outcome(call))
    for n in range(61):
        gc.collect()
        live = C.tb_live_handles()
        _testcapi.set_nomemory(n, n + 1)
        try:
            got = outcome(call)
        finally:
            _testcapi.remove_mem_hooks()
        got = named(got)
        gc.collect()
        left = C.tb_live_handles() - live
        if got not in (expected, ["MemoryError", ""]) or left:
            wrong.append([name, n, got, left])
print(json.dumps(wrong[:5]))
'''


# The first date that a fresh process converts, with the n-th allocation
# failing for every n until one call gets through: the conversion takes the
# datetime module's interface then, and its import's MemoryError must stay
# one (a UUID converted first imports what the kinds tried before a date
# need, so no earlier import's failure is swallowed on the way). The
# outcomes other than a call or MemoryError.
FIRST_DATE = r'''
import datetime, json, _testcapi, uuid
import korvex.kubrix as k

node, day, wrong = k.Node("n"), datetime.date(2000, 2, 29), []
node.set_property("u", uuid.UUID(int=1))  # the kinds tried before the dates, imported
for n in range(200):
    _testcapi.set_nomemory(n, n + 1)
    try:
        node.set_property("d", day)
        got = "called"
    except BaseException as error:
        got = [type(error).__name__, str(error)]
    finally:
        _testcapi.remove_mem_hooks()
    if got == "called":
        break
    if got != ["MemoryError", ""]:
        wrong.append([n, got])
print(json.dumps([got] + wrong[:5]))
'''


class AllocationFailures(unittest.TestCase):
    """An allocation that fails anywhere in a call gives its caller
    MemoryError, never a refusal or a managed exception's text that the
    failure spoiled, and leaves no handle behind."""

    def test_memory_error_reaches_the_caller(self):
        try:
            import _testcapi
        except ImportError:
            _testcapi = None
        if not hasattr(_testcapi, "set_nomemory"):
            self.skipTest("no _testcapi.set_nomemory")
        self.assertEqual(korvex_testbed.run_fresh_json(ALLOCATION_FAILURES), [])
        if sys.version_info >= (3, 8):  # before, CPython's own imports turn it into ImportError
            self.assertEqual(korvex_testbed.run_fresh_json(FIRST_DATE), ["called"])


class ReinitialisedWhileCalled(LeakFree):
    """A wrapper re-initialised by Python code that a call of its own runs
    (a Metafile made from a Python file re-reads it): the handle the call
    started with stays alive until the call returns, whether the call takes
    arguments or not."""

    def test_old_handle_lives_until_the_call_returns(self):
        ctl = control()
        picture = korvex_testbed.picture(2, 2)

        class Rereads(io.BytesIO):
            target, seen = None, None

            def readinto(self, b):
                if self.target is not None:
                    metafile, self.target = self.target, None
                    old = wrapper_handle(metafile)
                    metafile.__init__(io.BytesIO(picture))
                    self.seen = (old, ctl.tb_handle_is_live(old))
                return io.BytesIO.readinto(self, b)

        rows = [("without arguments", lambda m: m.get_metafile_header()),
                ("with arguments", lambda m: m.play_record(1, 0, 0, b""))]
        for name, call in rows:
            with self.subTest(name):
                stream = Rereads(picture)
                metafile = t.imaging.Metafile(stream)
                stream.seek(0)
                stream.target = metafile
                call(metafile)
                old, live_during_call = stream.seen
                self.assertEqual((live_during_call, ctl.tb_handle_is_live(old)), (1, 0))

    def test_old_handle_lives_through_managed_code_that_calls_back(self):
        # The managed call runs Python code (a hook of the stand-ins) that
        # re-initialises the wrapper whose handle the call was given, as
        # target or as argument.
        ctl = control()
        bitmap = (lambda: t.Bitmap(4, 4), lambda b: b.__init__(2, 2))
        brush = (lambda: t.SolidBrush(t.Color.red), lambda b: b.__init__(t.Color.blue))
        # (the wrapper made and re-initialised, the call given it)
        rows = [("positional", bitmap, lambda b: b.get_pixel(1, 1)),
                ("by keywords", bitmap, lambda b: b.get_pixel(x=1, y=1)),
                ("a static method's argument", bitmap, lambda b: t.Graphics.from_image(b)),
                ("a keyword construction's argument", brush, lambda b: t.Pen(brush=b))]
        for name, (make, remake), call in rows:
            with self.subTest(name):
                wrapper, seen = make(), []

                def reinitialise():
                    old = wrapper_handle(wrapper)
                    remake(wrapper)
                    seen.append((old, ctl.tb_handle_is_live(old)))

                hook = ctypes.CFUNCTYPE(None)(reinitialise)
                ctl.tb_call_hook_arm(1, ctypes.cast(hook, ctypes.c_void_p))
                try:
                    call(wrapper)
                finally:
                    ctl.tb_call_hook_arm(0, None)
                [(old, live_during_call)] = seen
                self.assertEqual((live_during_call, ctl.tb_handle_is_live(old)), (1, 0))


# The first n for which a keyword call (CALL), with the n-th allocation
# failing, reaches a managed entry point whose name starts with REACHES
# (every call before it raised MemoryError), the first time (the form's
# keyword names not bound yet: binding them allocates) and again (they are
# bound); the handles left. SETUP binds the entry points by a call without
# keywords.
FIRST_KEYWORD_CALL = r'''
import gc, json, _testcapi
import korvex.tessaline as t
from korvex_testbed import control

C = control()
C.tb_set_call_logging(1)
red = t.Color.red
%(setup)s

def first_reaching():
    for n in range(200):
        C.tb_call_log_clear()
        _testcapi.set_nomemory(n, n + 1)
        try:
            %(call)s
        except MemoryError:
            pass
        finally:
            _testcapi.remove_mem_hooks()
        methods = [C.tb_call_log_entry(i).split("\t")[2] for i in range(C.tb_call_log_count())]
        if any(m.startswith(%(reaches)r) for m in methods):
            return n
    return None

live = C.tb_live_handles()
first, again = first_reaching(), first_reaching()
gc.collect()
print(json.dumps([first, again, C.tb_live_handles() - live]))
'''


class FirstKeywordCall(unittest.TestCase):
    """A first keyword call whose keyword names cannot be bound (their
    allocation fails) ends with MemoryError, calling no managed entry point:
    the entry point is reached only once the names are bound, one allocation
    later than on the calls after it."""

    def test_no_entry_point_runs_after_the_binding_failed(self):
        try:
            from _testcapi import set_nomemory  # noqa: F401
        except ImportError:
            self.skipTest("no _testcapi.set_nomemory")
        # (the call, the calls without keywords before it, the entry points
        # it reaches, whether it runs here: a type's call gives its keywords
        # in a dict before CPython 3.9)
        rows = [("a construction", "t.Pen(color=red)", "t.Pen(red)", "ctor_",
                 sys.version_info >= (3, 9)),
                ("a method", "pen.set_line_cap(start_cap=0, end_cap=1, dash_cap=2)",
                 "pen = t.Pen(red); pen.set_line_cap(0, 1, 2)", "call_", True)]
        for name, call, setup, reaches, applies in rows:
            with self.subTest(name):
                if not applies:
                    continue
                first, again, left = korvex_testbed.run_fresh_json(
                    FIRST_KEYWORD_CALL % {"call": call, "setup": setup, "reaches": reaches})
                self.assertIsNotNone(again)
                self.assertGreater(first, again)
                self.assertEqual(left, 0)


if __name__ == "__main__":
    unittest.main()
