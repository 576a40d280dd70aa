"""Call scopes across threads: what a call holds is released when that call's
own scope closes, on its own thread; a handle given up while calls are under
way waits for those calls only, never for calls that began later, nor for
calls that began before it came to Python; and while the calls of several
threads always overlap, the handles that wait stay bounded and all come back.

The scope rows run on the runtime probe's copy of the runtime (each module
links a copy of its own), with Python functions run inside its scopes; the
load row and the rows of one outer call run generated calls of the drawing
module.
"""

import ctypes
import decimal
import gc
import sys
import threading
import unittest
import weakref

import _korvex_rtprobe as probe
import korvex.kubrix as k
import korvex.tessaline as t
import probe_objects_fixture
from callback_table_fixture import OSEQ, call
from korvex_testbed import LeakFree
from placeholder_testbed import ilist
from probe_objects_fixture import WIDGET
from stream_fixture import VariantArg

ctl = None


def setUpModule():
    global ctl
    ctl = probe_objects_fixture.start_host()


class Lent(object):
    """An object that only a scope holds once it is handed over."""


def lend():
    """Hands a new object to the innermost scope of the thread: a weak
    reference to it."""
    obj = Lent()
    probe.scope_hold(obj)
    return weakref.ref(obj)


def in_scope_thread(body):
    """A started thread that runs body() inside a scope of its own."""
    thread = threading.Thread(target=probe.in_scope, args=(body,))
    thread.start()
    return thread


class ScopesAcrossThreadsTest(LeakFree):
    def test_a_thread_releases_only_what_it_held(self):
        # A holds, B opens its scope, A holds again, B holds and closes: A's
        # objects, the one held after B's scope opened too, live until A's
        # scope closes.
        b_open, a_again, b_closed = threading.Event(), threading.Event(), threading.Event()
        refs, alive = {}, {}

        def a_body():
            refs["a1"] = lend()
            b_open.wait()
            refs["a2"] = lend()
            a_again.set()
            b_closed.wait()
            alive["a"] = [refs["a1"]() is not None, refs["a2"]() is not None]

        def b_body():
            b_open.set()
            a_again.wait()
            refs["b"] = lend()

        a = in_scope_thread(a_body)
        b = in_scope_thread(b_body)
        b.join()
        alive["b"] = refs["b"]() is not None
        b_closed.set()
        a.join()
        self.assertEqual(alive, {"a": [True, True], "b": False})
        self.assertEqual([r() for r in refs.values()], [None] * 3)

    def test_an_inner_scope_releases_its_own_first(self):
        # The inner scope's objects, its first among them, go when it closes;
        # the outer scope's stay until it closes.
        def outer():
            kept = lend()
            inner = []
            probe.in_scope(lambda: inner.extend([lend(), lend()]))
            return kept() is not None, [r() is not None for r in inner], kept
        outer_alive, inner_alive, kept = probe.in_scope(outer)
        self.assertEqual((outer_alive, inner_alive, kept()), (True, [False, False], None))

    def test_a_given_up_handle_waits_for_the_calls_under_way_only(self):
        # X is under way when the handle is given up; Y begins later and is
        # still under way when X ends: the handle goes with X.
        x_in, x_go, y_in, y_go = (threading.Event() for _ in range(4))

        def waits(entered, go):
            def body():
                entered.set()
                go.wait()
            return body

        x = in_scope_thread(waits(x_in, x_go))
        x_in.wait()
        handle = ctl.tb_object_new(WIDGET, 0)
        probe.scope_retire(handle)
        live = [ctl.tb_handle_is_live(handle)]
        y = in_scope_thread(waits(y_in, y_go))
        y_in.wait()
        x_go.set()
        x.join()
        live.append(ctl.tb_handle_is_live(handle))
        # One given up while only Y is under way waits for Y.
        later = ctl.tb_object_new(WIDGET, 0)
        probe.scope_retire(later)
        live.append(ctl.tb_handle_is_live(later))
        y_go.set()
        y.join()
        live.append(ctl.tb_handle_is_live(later))
        self.assertEqual(live, [1, 0, 1, 0])


class GivenUpInScopesTest(LeakFree):
    def live(self, *handles):
        return [ctl.tb_handle_is_live(h) for h in handles]

    def test_a_handle_waits_for_the_calls_under_way_when_it_went(self):
        # H1 goes while X runs; Y begins; H2 goes; X ends: H1 with it, H2
        # waits for Y.
        x_go, y_in, y_go = threading.Event(), threading.Event(), threading.Event()
        h1, h2 = (ctl.tb_object_new(WIDGET, 0) for _ in range(2))
        seen = []

        def x_body():
            probe.scope_retire(h1)
            y = in_scope_thread(lambda: (y_in.set(), y_go.wait()))
            y_in.wait()
            probe.scope_retire(h2)
            seen.append(self.live(h1, h2))
            return y

        y = probe.in_scope(x_body)
        seen.append(self.live(h1, h2))
        y_go.set()
        y.join()
        seen.append(self.live(h1, h2))
        self.assertEqual(seen, [[1, 1], [0, 1], [0, 0]])

    def test_handles_given_up_in_one_call_wait_for_it(self):
        # The second goes while the call's generation is already closed.
        h1, h2, h3 = (ctl.tb_object_new(WIDGET, 0) for _ in range(3))

        def body():
            probe.scope_retire(h1)
            probe.scope_retire(h2)
            probe.in_scope(lambda: probe.scope_retire(h3))
            return self.live(h1, h2, h3)

        self.assertEqual(probe.in_scope(body), [1, 1, 1])
        self.assertEqual(self.live(h1, h2, h3), [0, 0, 0])

    def test_what_a_call_holds_outlives_its_generation(self):
        # A handle given up closes the generation of the call, which still
        # holds its object; an inner call and another thread's call that
        # hold and end meanwhile release only their own.
        handle = ctl.tb_object_new(WIDGET, 0)

        def body():
            kept = lend()
            probe.scope_retire(handle)
            inner = probe.in_scope(lend)
            other = {}
            thread = in_scope_thread(lambda: other.setdefault("ref", lend()))
            thread.join()
            return kept, [kept() is not None, inner() is None, other["ref"]() is None]

        kept, seen = probe.in_scope(body)
        self.assertEqual((seen, kept(), self.live(handle)), ([True, True, True], None, [0]))

    def test_a_handle_waits_only_for_the_calls_that_began_after_it_came(self):
        # X is under way when the handle comes, Y begins after it: the handle
        # given up goes when Y ends, with X still under way. One that came
        # after both began goes at once.
        y_in, y_go = threading.Event(), threading.Event()
        first, early, late = (ctl.tb_object_new(WIDGET, 0) for _ in range(3))
        seen = []

        def x_body():
            probe.scope_retire(first)
            came = probe.scope_since()
            y = in_scope_thread(lambda: (y_in.set(), y_go.wait()))
            y_in.wait()
            probe.scope_retire(late, probe.scope_since())
            probe.scope_retire(early, came)
            seen.append(self.live(first, early, late))
            y_go.set()
            y.join()
            seen.append(self.live(first, early, late))

        probe.in_scope(x_body)
        seen.append(self.live(first, early, late))
        self.assertEqual(seen, [[1, 1, 0], [1, 0, 0], [0, 0, 0]])

    def test_handles_of_later_calls_wait_side_by_side(self):
        # X is under way throughout; A waits for Y only and B for Z only,
        # both at once. Y ends first: A goes and B stays, until Z ends;
        # each is given back once.
        first, a, b = (ctl.tb_object_new(WIDGET, 0) for _ in range(3))
        double_frees = ctl.tb_double_frees()
        seen = []

        def x_body():
            probe.scope_retire(first)
            calls = []
            for handle in (a, b):
                came, entered, go = probe.scope_since(), threading.Event(), threading.Event()
                thread = in_scope_thread(lambda entered=entered, go=go: (entered.set(), go.wait()))
                entered.wait()
                probe.scope_retire(handle, came)
                calls.append((thread, go))
            seen.append(self.live(first, a, b))
            for thread, go in calls:
                go.set()
                thread.join()
                seen.append(self.live(first, a, b))

        probe.in_scope(x_body)
        seen.append(self.live(first, a, b))
        self.assertEqual(seen, [[1, 1, 1], [1, 0, 1], [1, 0, 0], [0, 0, 0]])
        self.assertEqual(ctl.tb_double_frees(), double_frees)

    def test_threads_beyond_the_kept_records_hold_at_once(self):
        # Twelve threads hold at once, more than the records kept for idle
        # threads: the records of those that end go, and the holds after
        # them find their own (a stale record found is a use after free
        # under the sanitizer build).
        count = 12
        barrier = threading.Barrier(count)
        refs = []

        def body():
            refs.append(lend())
            barrier.wait()

        for _ in range(2):
            threads = [in_scope_thread(body) for _ in range(count)]
            for thread in threads:
                thread.join()
            outer = probe.in_scope(lambda: (lend(), probe.in_scope(lend))[0])
            refs.append(outer)
        self.assertEqual([r() for r in refs], [None] * (2 * count + 2))


def while_converting(work):
    """Runs work() while an argument of a drawing call converts (the call is
    under way meanwhile): what work() returned."""
    graphics = t.Graphics.from_image(t.Bitmap(8, 8))
    pen = t.Pen(t.Color.red)
    done = []

    class Hook(decimal.Decimal):
        def as_tuple(self):
            done.append(work())
            return decimal.Decimal.as_tuple(self)

    graphics.draw_line(pen, Hook(1), 2, 3, 4)
    return done[0]


class WithinOneCallTest(LeakFree):
    """A call under way keeps what it may have been lent, not the handles of
    wrappers that came to Python after it began."""
    N = 200

    def test_temporaries_made_inside_a_call_go_at_once(self):
        rows = [
            ("made and dropped",
             lambda: (k.utilities.Vector3(1.0, 2.0, 3.0), t.Bitmap(1, 1))),
            ("lent to a call", lambda: t.Bitmap(1, 1).get_pixel(0, 0)),
        ]
        for label, make in rows:
            with self.subTest(label):
                def work():
                    counts = []
                    for _ in range(self.N):
                        make()
                        counts.append(ctl.tb_live_handles())
                    return counts
                counts = while_converting(work)
                # The first temporary lent to a call may wait for the outer
                # call; none after it does.
                self.assertLessEqual(max(counts) - counts[0], 1, counts[:8])

    def test_a_generator_feeding_a_managed_list(self):
        # Each wrapper the generator makes is lent to its Add and dropped
        # (the list keeps an object of its own).
        def work():
            items, counts = ilist([]), []

            def fresh():
                for i in range(self.N):
                    counts.append(ctl.tb_live_handles())
                    yield t.Bitmap(1, 1)

            items.extend(fresh())
            return len(items), counts

        length, counts = while_converting(work)
        self.assertEqual(length, self.N)
        self.assertLessEqual(max(counts) - counts[0], 1, counts[:8])

    def test_a_callback_result_lives_until_the_call_ends(self):
        # The sequence callback hands managed code the handle of a wrapper
        # made for it, which Python then drops or re-initialises: the call
        # under way holds the wrapper, and the handle lives until the call
        # ends. A temporary lent to a call first closes the outer call's
        # generation, so the handle comes after it.
        class Fresh(object):
            made = []

            def __len__(self):
                return 1

            def __getitem__(self, index):
                self.made.append(t.Bitmap(3, 1))
                return self.made[-1]

        rows = [("dropped", lambda bitmap: None),
                ("re-initialised", lambda bitmap: bitmap.__init__(2, 2))]
        for label, then in rows:
            with self.subTest(label):
                def work():
                    t.Bitmap(1, 1).get_pixel(0, 0)
                    out, seq = VariantArg(), Fresh()
                    status, error = call(OSEQ, 1, "i:pip", id(seq), 0, ctypes.addressof(out))
                    then(Fresh.made.pop())
                    gc.collect()
                    return status, error, ctl.tb_handle_is_live(out.value), out.value

                status, error, live, handle = while_converting(work)
                self.assertEqual((status, error, live), (0, None, 1))
                self.assertEqual(ctl.tb_handle_is_live(handle), 0)


class OverlappingCallsTest(LeakFree):
    THREADS, CALLS = 4, 1500

    def test_waiting_handles_stay_bounded(self):
        # Every call re-initialises its pen while its arguments convert (the
        # old handle waits for the calls under way), and with a switch
        # interval of 1 us the calls of the threads always overlap. A handle
        # waits at most for the calls under way when it was given up, so the
        # handles alive at any moment were given up by the calls made since
        # the oldest call under way began: checked by count at every 16th
        # call of each thread (two handles a call, as a call may give up more
        # than one), whatever the run's length. Had they waited for every
        # thread to be idle, they would grow with the run.
        logging = ctl.tb_call_logging()
        ctl.tb_set_call_logging(0)
        interval = sys.getswitchinterval()
        base = ctl.tb_live_handles()
        # An item for each call started; each thread's call under way (the
        # count of calls started when it began); the worst moment each thread
        # saw, (handles alive beyond the bound, handles alive, calls made
        # since the oldest call under way began). list.append, len() and an
        # item's assignment are atomic.
        started, running, worst = [], [None] * self.THREADS, []

        def work(index):
            graphics = t.Graphics.from_image(t.Bitmap(8, 8))
            pen = t.Pen(t.Color.red)

            class Reinitialises(decimal.Decimal):
                def as_tuple(self):
                    pen.__init__(t.Color.blue)
                    return decimal.Decimal.as_tuple(self)

            x, seen = Reinitialises(1), None
            for calls in range(1, self.CALLS + 1):
                started.append(None)
                running[index] = len(started)
                graphics.draw_line(pen, x, 2, 3, 4)
                running[index] = None
                if calls % 16 == 0:
                    oldest = min([first for first in running if first is not None],
                                 default=len(started))
                    alive = ctl.tb_live_handles() - base
                    since = len(started) - oldest + self.THREADS
                    seen = max(seen or (), (alive - 2 * since, alive, since))
            worst.append(seen)

        sys.setswitchinterval(1e-6)
        try:
            threads = [threading.Thread(target=work, args=(i,)) for i in range(self.THREADS)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        finally:
            sys.setswitchinterval(interval)
            ctl.tb_set_call_logging(logging)
        self.assertEqual(len(worst), self.THREADS)  # no thread ended early
        self.assertLess(max(worst)[0], 16 * self.THREADS, max(worst))
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), base)


if __name__ == "__main__":
    unittest.main()
