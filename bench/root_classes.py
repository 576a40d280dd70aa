"""Call overhead of two overload sets of the drawing root classes.

`Font(name, 10)` reaches the ninth form of Font's thirteen constructors;
`region.is_visible(Point(1, 2))` the tenth of Region's fifteen `is_visible`
forms. Each is timed against its floor: a minimal hand-written CPython
function (in the test-only module _korvex_rtprobe) that calls the same
managed entry point with CPython's plain argument parser. Both run in the
same process, interleaved; the best of several runs counts, and the loop's
own cost is subtracted before the ratio generated / floor. The last column
counts the exception objects a generated call makes (a refused form makes
none). bench/imaging.py times its rows through `run` below.

    ./kx py [--py X.Y] bench/root_classes.py [--calls N] [--runs R]
"""

import ctypes
import os
import sys

import korvex.tessaline as t
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from call_overhead import make_loop, overhead, session  # noqa: E402  (beside this script)

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
FONT = NS + "WrpCs_Font_238358F8"
REGION = NS + "WrpCs_Region_90ED2467"


def a_region(ctl):
    """A Region wrapper of a new managed region (through the class's capsule:
    its constructors wait for the drawing2d namespace)."""
    api = ctypes.pythonapi
    api.PyCapsule_Import.restype = ctypes.c_void_p
    api.PyCapsule_Import.argtypes = [ctypes.c_char_p, ctypes.c_int]
    record = api.PyCapsule_Import(b"korvex.tessaline._C_APIT_Region", 0)
    to_py = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
        (ctypes.c_void_p * 2).from_address(record)[1])
    return to_py(ctl.tb_object_new("System.Drawing.Region", 0))


def cases(ctl):
    """(label, names, generated statement, floor statement, counted call) of
    each row."""
    probe.bench_root_bind("new_str_f32", ASSEMBLY, FONT, "ctor_008_Font", t.Font, None)
    probe.bench_root_bind("call_rec8_bool", ASSEMBLY, REGION, "call_009_IsVisible", t.Region,
                          t.Point)
    region, point = a_region(ctl), t.Point(1, 2)
    return [
        ("ctor, 9th form      Font(name, 10)",
         {"Font": t.Font, "floor": probe.floor_new_str_f32},
         "Font('Arial', 10)", "floor('Arial', 10)", (t.Font, ("Arial", 10))),
        ("method, 10th form   Region.is_visible(Point)",
         {"region": region, "point": point, "floor": probe.floor_call_rec8_bool},
         "region.is_visible(point)", "floor(region, point)", (region.is_visible, (point,))),
    ]


def run(rows, description, argv=None):
    """Times the rows that `rows(ctl)` makes; the process's exit status."""
    def body(ctl, calls, runs):
        empty = make_loop("pass", {})
        print("%-46s %10s %10s %7s %5s" % ("case", "generated", "floor", "ratio", "exc"))
        for label, names, generated, floor, counted in rows(ctl):
            gen_ns, floor_ns, ratio = overhead(
                lambda: [empty, make_loop(generated, names), make_loop(floor, names)], calls,
                runs)
            _, exceptions = probe.bench_count_allocations(calls, *counted)
            print("%-46s %8.0fns %8.0fns %7.2f %5.2f" % (label, gen_ns, floor_ns, ratio,
                                                         exceptions / calls))
    return session(description, body, argv)


def main(argv=None):
    return run(cases, __doc__.split("\n")[0], argv)


if __name__ == "__main__":
    raise SystemExit(main())
