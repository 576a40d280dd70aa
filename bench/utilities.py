"""Call overhead of the 3D utilities namespace's struct wrappers.

`v.x` (a double component of a Vector3: one managed call on the struct
handle) and `v.cross(w)` (a method taking a Vector3 and answering a new
Vector3 wrapper). Each is timed against its floor, a minimal hand-written
CPython function (in the test-only module _korvex_rtprobe) that calls the
same managed entry point with CPython's plain argument parser, and against
plain Python doing the same work without any managed call (an attribute of
a `__slots__` class; the cross product of two 3-tuples). All run in the
same process, interleaved; the best of several runs counts, and the loop's
own cost is subtracted before the ratios generated / floor and generated /
plain Python. The last columns count the allocations of one generated call
(a float for `v.x`, the one new wrapper for `v.cross(w)`) and the exception
objects it makes.

    ./kx py [--py X.Y] bench/utilities.py [--calls N] [--runs R]
"""

import os
import sys

import korvex.kubrix as k
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from call_overhead import make_loop, overhead, session  # noqa: E402  (beside this script)

ASSEMBLY = "WrpInterop.Korvex.Kubrix"
VECTOR3 = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Vector3_361B67C0"


class Plain(object):
    __slots__ = ("x", "y", "z")

    def __init__(self, x, y, z):
        self.x, self.y, self.z = x, y, z


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def cases():
    """(label, names, generated, floor, plain Python, counted call, the
    allocations it may make) of each row."""
    u = k.utilities
    probe.bench_root_bind("get_f64", ASSEMBLY, VECTOR3, "get_x", u.Vector3, None)
    probe.bench_root_bind("call_stc_stc", ASSEMBLY, VECTOR3, "call_000_Cross", u.Vector3, None)
    v, w = u.Vector3(1, 2, 3), u.Vector3(4, 5, 6)
    names = {"v": v, "w": w, "p": Plain(1.0, 2.0, 3.0), "a": (1.0, 2.0, 3.0),
             "b": (4.0, 5.0, 6.0), "cross": cross, "get": probe.floor_get_f64,
             "call": probe.floor_call_stc_stc}
    return [
        ("property   Vector3.x", names, "v.x", "get(v)", "p.x", (v, "x"), 1),
        ("method     Vector3.cross(w)", names, "v.cross(w)", "call(v, w)", "cross(a, b)",
         (v.cross, (w,)), 1),
    ]


def run(ctl, calls, runs):
    empty = make_loop("pass", {})
    print("%-30s %10s %10s %7s %10s %7s %7s %5s" % (
        "case", "generated", "floor", "ratio", "python", "ratio", "allocs", "exc"))
    for label, names, generated, floor, plain, counted, allowed in cases():
        gen_ns, floor_ns, ratio = overhead(
            lambda: [empty, make_loop(generated, names), make_loop(floor, names)], calls, runs)
        _, plain_ns, _ = overhead(
            lambda: [empty, make_loop(generated, names), make_loop(plain, names)], calls, runs)
        allocations, exceptions = probe.bench_count_allocations(calls, *counted)
        per_call = allocations / calls
        print("%-30s %8.0fns %8.0fns %7.2f %8.0fns %7.2f %7.2f %5.2f%s" % (
            label, gen_ns, floor_ns, ratio, plain_ns,
            gen_ns / plain_ns if plain_ns > 0 else float("nan"), per_call,
            exceptions / calls, "" if per_call <= allowed else "  (more than %d)" % allowed))


def main(argv=None):
    return session(__doc__.split("\n")[0], run, argv)


if __name__ == "__main__":
    raise SystemExit(main())
