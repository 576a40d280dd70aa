"""Call overhead of the generated wrappers of korvex.tessaline.

Each case times a generated member against its floor: a minimal
hand-written CPython function (in the test-only module _korvex_rtprobe)
that calls the same managed entry point of the stand-in interop assembly,
bound by name through the host. Both run in the same process, interleaved,
and the best of several runs counts. The loop's own cost (an empty
statement) is subtracted from both before the ratio generated / floor.

A second table counts the allocations per call of both sides (a counting
hook in front of the interpreter's allocators) and the blocks the generated
side still holds afterwards beyond the floor: a member that converts at its
first overload must allocate no more than its floor (no allocation and no
exception object of its own).

    ./kx bench [--py X.Y] [--calls N] [--runs R]
"""

import argparse
import gc
import sys
import time

import korvex.tessaline as t
import korvex_testbed
import _korvex_rtprobe as probe

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
BRUSHES = NS + "WrpCs_Brushes_30B03D40"


class Unavailable(Exception):
    """A case whose member is not generated yet."""


def a_pen():
    return t.Pens.blue


def a_color():
    color_type = getattr(t, "Color", None)
    if color_type is None:
        raise Unavailable("Color is not built yet")
    return color_type.red


def constructible_pen(color):
    try:
        pen = t.Pen(color)
    except TypeError as error:
        raise Unavailable("Pen(color) is not generated yet (%s)" % error)
    del pen
    return color


# One row per case: (label, held to the allocation rule?, setup). The rule
# covers positional calls that convert at their first overload; keyword
# calls and later overloads are shown for information. setup() binds the floor
# and returns (names, generated statement, floor statement, generated
# allocation target, floor allocation target); a target is (object, name)
# for an attribute read or (callable, argument tuple[, keywords]) for a call.
def case_property():
    pen = a_pen()
    probe.bench_bind("get_f32", ASSEMBLY, PEN, "get_Width", t.Pen, None)
    names = {"pen": pen, "floor": probe.floor_get_f32}
    return (names, "pen.width", "floor(pen)",
            (pen, "width"), (probe.floor_get_f32, (pen,)))


def case_int_args():
    # No member of the root namespace takes four int32 arguments yet; the
    # closest one takes three.
    pen = a_pen()
    probe.bench_bind("call_3i", ASSEMBLY, PEN, "call_000_SetLineCap", t.Pen, None)
    names = {"pen": pen, "floor": probe.floor_call_3i}
    return (names, "pen.set_line_cap(1, 2, 3)", "floor(pen, 1, 2, 3)",
            (pen.set_line_cap, (1, 2, 3)), (probe.floor_call_3i, (pen, 1, 2, 3)))


def case_int_keywords():
    pen = a_pen()
    probe.bench_bind("call_3i", ASSEMBLY, PEN, "call_000_SetLineCap", t.Pen, None)
    names = {"pen": pen, "floor": probe.floor_call_3i}
    keywords = {"start_cap": 1, "end_cap": 2, "dash_cap": 3}
    return (names, "pen.set_line_cap(start_cap=1, end_cap=2, dash_cap=3)",
            "floor(pen, 1, 2, 3)",
            (pen.set_line_cap, (), keywords), (probe.floor_call_3i, (pen, 1, 2, 3)))


def case_second_overload():
    pen = a_pen()
    probe.bench_bind("call_fi", ASSEMBLY, PEN, "call_001_RotateTransform", t.Pen, None)
    names = {"pen": pen, "floor": probe.floor_call_fi}
    return (names, "pen.rotate_transform(1.5, 0)", "floor(pen, 1.5, 0)",
            (pen.rotate_transform, (1.5, 0)), (probe.floor_call_fi, (pen, 1.5, 0)))


def case_constructor():
    color = constructible_pen(a_color())
    probe.bench_bind("new_rec8", ASSEMBLY, PEN, "ctor_000_Pen", t.Pen, type(color))
    names = {"Pen": t.Pen, "color": color, "floor": probe.floor_new_rec8}
    return (names, "Pen(color)", "floor(color)",
            (t.Pen, (color,)), (probe.floor_new_rec8, (color,)))


def case_static_field():
    probe.bench_bind("static_obj", ASSEMBLY, BRUSHES, "getsa_Red", t.Brush, None)
    names = {"Brushes": t.Brushes, "floor": probe.floor_static_obj}
    return (names, "Brushes.red", "floor()",
            (t.Brushes, "red"), (probe.floor_static_obj, ()))


FLOAT_ARRAY = "Korvex.Marlux.Generic.SiApiArray_FCB07591"
THOUSAND = [float(i) for i in range(1000)]


def a_float_array():
    pen = t.Pen(t.Color.red)
    pen.dash_pattern = THOUSAND
    return pen.dash_pattern


def case_array_item():
    array = a_float_array()
    probe.bench_bind("arr_item", ASSEMBLY, FLOAT_ARRAY, "SqGetItem", type(array), None)
    names = {"a": array, "floor": probe.floor_arr_item}
    return (names, "a[500]", "floor(a, 500)",
            (array.__getitem__, (500,)), (probe.floor_arr_item, (array, 500)))


def case_array_slice():
    array = a_float_array()
    probe.bench_bind("arr_slice", ASSEMBLY, FLOAT_ARRAY, "SqGetItemNoCheck", type(array), None)
    names = {"a": array, "floor": probe.floor_arr_slice}
    return (names, "a[:]", "floor(a, 1000)",
            (array.__getitem__, (slice(None),)), (probe.floor_arr_slice, (array, 1000)))


def case_array_argument():
    pen = t.Pen(t.Color.red)
    probe.bench_bind("set_list", ASSEMBLY, PEN, "set_DashPattern", t.Pen, None)
    names = {"pen": pen, "floats": THOUSAND, "floor": probe.floor_set_list}
    return (names, "pen.dash_pattern = floats", "floor(pen, floats)",
            (setattr, (pen, "dash_pattern", THOUSAND)), (probe.floor_set_list, (pen, THOUSAND)))


CASES = [
    ("property get       Pen.width", True, case_property),
    ("3 int args         Pen.set_line_cap", True, case_int_args),
    ("3 int keywords     Pen.set_line_cap", False, case_int_keywords),
    ("2nd overload       Pen.rotate_transform", False, case_second_overload),
    ("ctor + dealloc     Pen(color)", True, case_constructor),
    ("static field       Brushes.red", True, case_static_field),
    ("array item         a[i] (float)", True, case_array_item),
    ("array slice        a[:] (1000 floats)", True, case_array_slice),
    ("array argument     pen.dash_pattern = 1000", True, case_array_argument),
]


# ---------------------------------------------------------------------------
# Timing

def make_loop(statement, names):
    """A function running `statement` n times with `names` as fast locals."""
    params = "".join(", %s=%s" % (name, name) for name in names)
    source = "def run(_n%s):\n    for _ in range(_n):\n        %s\n" % (params, statement)
    scope = dict(names)
    exec(compile(source, "<bench %s>" % statement, "exec"), scope)
    return scope["run"]


def best_of(loops, calls, runs, ctl):
    """Seconds per call of each loop, the best of `runs`, runs interleaved."""
    best = [float("inf")] * len(loops)
    for _ in range(runs):
        for i, loop in enumerate(loops):
            gc_was_enabled = gc.isenabled()
            gc.disable()
            start = time.perf_counter()
            loop(calls)
            elapsed = time.perf_counter() - start
            if gc_was_enabled:
                gc.enable()
            # The stand-in logs every call; keep the log from growing.
            ctl.tb_call_log_clear()
            best[i] = min(best[i], elapsed / calls)
    return best


def allocations(target, calls):
    return probe.bench_count_allocations(calls, *target) / calls


def held_blocks(target, calls):
    """Blocks still allocated after `calls` uses with the results dropped."""
    gc.collect()
    before = sys.getallocatedblocks()
    probe.bench_count_allocations(calls, *target)
    gc.collect()
    return sys.getallocatedblocks() - before


def print_times(prepared, calls, runs, ctl):
    empty = make_loop("pass", {})
    print("%-40s %10s %10s %7s %10s" % ("case", "generated", "floor", "ratio", "overhead"))
    for label, _, setup in prepared:
        if isinstance(setup, str):
            print("%-40s n/a: %s" % (label, setup))
            continue
        names, generated, floor, _, _ = setup
        loop_cost, gen_time, floor_time = best_of(
            [empty, make_loop(generated, names), make_loop(floor, names)], calls, runs, ctl)
        gen_ns = max(gen_time - loop_cost, 0.0) * 1e9
        floor_ns = max(floor_time - loop_cost, 0.0) * 1e9
        ratio = gen_ns / floor_ns if floor_ns > 0 else float("nan")
        print("%-40s %8.0fns %8.0fns %7.2f %8.0fns"
              % (label, gen_ns, floor_ns, ratio, gen_ns - floor_ns))


def print_allocations(prepared, count, ctl):
    """The allocation table; the labels of the rows that break the rule."""
    print("allocations per call (%d calls; positional first-overload rows must not exceed "
          "the floor)" % count)
    print("%-40s %10s %10s %8s %8s" % ("case", "generated", "floor", "held+", "verdict"))
    failures = []
    for label, ruled, setup in prepared:
        if isinstance(setup, str):
            continue
        _, _, _, gen_target, floor_target = setup
        allocations(gen_target, 10)
        allocations(floor_target, 10)
        gen_allocs = allocations(gen_target, count)
        floor_allocs = allocations(floor_target, count)
        held = held_blocks(gen_target, count) - held_blocks(floor_target, count)
        ctl.tb_call_log_clear()
        if not ruled:
            verdict = "info"
        elif gen_allocs > floor_allocs or held > 0:
            verdict = "FAIL"
            failures.append(label)
        else:
            verdict = "ok"
        print("%-40s %10.2f %10.2f %8d %8s" % (label, gen_allocs, floor_allocs, held, verdict))
    return failures


def prepare():
    prepared = []
    for label, ruled, setup in CASES:
        try:
            prepared.append((label, ruled, setup()))
        except Unavailable as reason:
            prepared.append((label, ruled, str(reason)))
    return prepared


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--calls", type=int, default=5000, help="calls per run")
    parser.add_argument("--runs", type=int, default=25, help="runs; the best counts")
    options = parser.parse_args(argv)
    calls, runs = max(1, options.calls), max(1, options.runs)

    ctl = korvex_testbed.control()
    probe.start_host()
    gc.collect()
    handles_at_start = ctl.tb_live_handles()

    prepared = prepare()
    print("korvex.tessaline call overhead, CPython %s, %d calls x %d runs (best run)"
          % (sys.version.split()[0], calls, runs))
    print_times(prepared, calls, runs, ctl)
    print()
    failures = print_allocations(prepared, max(1, min(calls, 2000)), ctl)
    del prepared
    gc.collect()
    leaked = ctl.tb_live_handles() - handles_at_start
    print()
    print("live managed handles after the run: %+d" % leaked)
    if leaked:
        failures.append("live handles")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
