"""Item access and iteration of a collection nested in PrinterSettings.

`sizes[1]` reads one element of a PrinterSettings.PaperSizeCollection (the
element handle wrapped as a PaperSize); `next(it)` takes one step of an
iterator over it (a PaperSize the managed enumerator hands over). Each is
timed against its floor: a minimal hand-written CPython function (in the
test-only module _korvex_rtprobe) that calls the same managed entry point
with CPython's plain argument parser. Both run in the same process,
interleaved, with the stand-ins' call log off; the best of several runs
counts, and the loop's own cost is subtracted before the ratio
generated / floor. Then the allocations per call of both sides and the
managed calls per call of the generated side (counted in the call log, the
releases of the dropped results apart).

    ./kx py [--py X.Y] bench/printing_collections.py [--calls N] [--runs R]
"""

import os
import sys

import korvex.tessaline as t
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from call_overhead import make_loop, overhead, session  # noqa: E402  (beside this script)

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
PR = "WrpNs_System.WrpNs_Drawing.WrpNs_Printing."
SETTINGS = PR + "WrpCs_PrinterS_5C215277"
SIZES = PR + "WrpCs_PaperSiz_FA590A4C"
ENUMERATOR = "Korvex.Marlux.Interop.SiApiEnumerator"


def paper_sizes(ctl, count):
    """A seeded collection of `count` paper sizes."""
    ctl.tb_script_result(SETTINGS, "get_PaperSizes#count", str(count))
    try:
        return t.printing.PrinterSettings().paper_sizes
    finally:
        ctl.tb_script_result(SETTINGS, "get_PaperSizes#count", None)


def managed_calls(call, times, ctl):
    """Managed calls per call, the releases of the dropped results apart."""
    ctl.tb_set_call_logging(1)
    ctl.tb_call_log_clear()
    for _ in range(times):
        call()
    count = sum(1 for i in range(ctl.tb_call_log_count())
                if ctl.tb_call_log_entry(i).split("\t")[2] != "FreeInstance")
    ctl.tb_set_call_logging(0)
    return count / times


def run(ctl, calls, runs):
    sizes = paper_sizes(ctl, max(calls, 2100) + 10)
    iterator_type = type(iter(sizes))
    probe.bench_root_bind("coll_item", ASSEMBLY, SIZES, "btp_SqGetItem", type(sizes),
                          t.printing.PaperSize)
    probe.bench_root_bind("iter_next", ASSEMBLY, ENUMERATOR, "MoveNext", iterator_type, None)
    floor_item, floor_next = probe.floor_coll_item, probe.floor_iter_next
    ctl.tb_set_call_logging(0)
    empty = make_loop("pass", {})
    rows = [
        ("index read       sizes[1] (PaperSize)",
         lambda: [empty, make_loop("c[1]", {"c": sizes}),
                  make_loop("floor(c, 1)", {"c": sizes, "floor": floor_item})]),
        ("iteration step   next(it) (PaperSize)",
         lambda: [empty, make_loop("next(it)", {"it": iter(sizes)}),
                  make_loop("floor(it)", {"it": iter(sizes), "floor": floor_next})]),
    ]
    print("%-40s %10s %10s %7s" % ("case", "generated", "floor", "ratio"))
    for label, make_loops in rows:
        gen_ns, floor_ns, ratio = overhead(make_loops, calls, runs)
        print("%-40s %8.0fns %8.0fns %7.2f" % (label, gen_ns, floor_ns, ratio))
    count = 2000
    it, floor_it = iter(sizes), iter(sizes)
    targets = [("index read", (sizes.__getitem__, (1,)), (floor_item, (sizes, 1)),
                lambda: sizes[1]),
               ("iteration step", (next, (it,)), (floor_next, (floor_it,)), lambda: next(it))]
    print("%-40s %10s %10s %8s" % ("per call: allocations, managed calls", "generated",
                                   "floor", "managed"))
    for label, gen_target, floor_target, call in targets:
        gen_allocs = probe.bench_count_allocations(count, *gen_target)[0] / count
        floor_allocs = probe.bench_count_allocations(count, *floor_target)[0] / count
        print("%-40s %10.2f %10.2f %8.2f" % (label, gen_allocs, floor_allocs,
                                            managed_calls(call, 10, ctl)))


def main(argv=None):
    return session(__doc__.split("\n")[0], run, argv)


if __name__ == "__main__":
    raise SystemExit(main())
