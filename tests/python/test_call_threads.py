"""Call scopes across threads: what a call holds is released when that call's
own scope closes, on its own thread; a handle given up while calls are under
way waits for those calls only, never for calls that began later; and while
the calls of several threads always overlap, the handles that wait stay
bounded and all come back.

The scope rows run on the runtime probe's copy of the runtime (each module
links a copy of its own), with Python functions run inside its scopes; the
load row runs generated calls of the drawing module.
"""

import decimal
import gc
import sys
import threading
import time
import unittest
import weakref

import _korvex_rtprobe as probe
import korvex.tessaline as t
import probe_objects_fixture
from korvex_testbed import LeakFree
from probe_objects_fixture import WIDGET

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


class OverlappingCallsTest(LeakFree):
    THREADS, SECONDS = 4, 3.0

    def test_waiting_handles_stay_bounded(self):
        # Every call re-initialises its pen while its arguments convert (the
        # old handle waits for the calls under way), and with a switch
        # interval of 1 us the calls of the threads always overlap. A handle
        # waits at most for the longest call, so the handles alive at once
        # are bounded by the calls made while the longest call ran (four
        # times over: the calls do not come at an even rate), whatever the
        # run's length; had they waited for every thread to be idle, they
        # would grow with it (some 4,700 in 3 s here, against a bound near
        # 2,000).
        logging = ctl.tb_call_logging()
        ctl.tb_set_call_logging(0)
        interval = sys.getswitchinterval()
        base = ctl.tb_live_handles()
        stop = threading.Event()
        stats = {"peak": 0, "longest": 0.0, "calls": 0}

        def work():
            graphics = t.Graphics.from_image(t.Bitmap(8, 8))
            pen = t.Pen(t.Color.red)

            class Reinitialises(decimal.Decimal):
                def as_tuple(self):
                    pen.__init__(t.Color.blue)
                    return decimal.Decimal.as_tuple(self)

            x, calls, clock = Reinitialises(1), 0, time.perf_counter
            while not stop.is_set():
                start = clock()
                graphics.draw_line(pen, x, 2, 3, 4)
                stats["longest"] = max(stats["longest"], clock() - start)
                calls += 1
                if calls % 16 == 0:
                    stats["peak"] = max(stats["peak"], ctl.tb_live_handles() - base)
            stats["calls"] += calls

        sys.setswitchinterval(1e-6)
        try:
            threads = [threading.Thread(target=work) for _ in range(self.THREADS)]
            for thread in threads:
                thread.start()
            time.sleep(self.SECONDS)
            stop.set()
            for thread in threads:
                thread.join()
        finally:
            sys.setswitchinterval(interval)
            ctl.tb_set_call_logging(logging)
        rate = stats["calls"] / self.SECONDS
        bound = 4 * rate * stats["longest"] + 16 * self.THREADS
        self.assertGreater(stats["calls"], 0)
        self.assertLess(stats["peak"], bound, stats)
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), base)


if __name__ == "__main__":
    unittest.main()
