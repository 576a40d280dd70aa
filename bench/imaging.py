"""Call overhead of the imaging namespace's rows.

`Encoder.QUALITY` (a static field: a new wrapper per read), the `guid`
property of an `ImageFormat` (16 bytes made into a uuid.UUID), and
`ImageAttributes.set_wrap_mode` resolved at its first and at its third
form (the two forms before it are refused on their number of arguments).
Each is timed against its floor: a minimal hand-written CPython function
(in the test-only module _korvex_rtprobe) that calls the same managed entry
point with CPython's plain argument parser. Both run in the same process,
interleaved; the best of several runs counts, and the loop's own cost is
subtracted before the ratio generated / floor. The last column counts the
exception objects a generated call makes (a refused form makes none).

    ./kx py [--py X.Y] bench/imaging.py [--calls N] [--runs R]
"""

import argparse
import gc
import os
import sys
import uuid

import korvex.tessaline as t
import korvex_testbed
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from call_overhead import make_loop  # noqa: E402  (beside this script)
from root_classes import best_of  # noqa: E402

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
IM = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging."
ENCODER = IM + "WrpCs_Encoder_204592F5"
FORMAT = IM + "WrpCs_ImageFor_880E0B3C"
ATTRIBUTES = IM + "WrpCs_ImageAtt_0C843815"


def cases():
    """(label, names, generated statement, floor statement, counted call) of
    each row."""
    im = t.imaging
    probe.bench_bind("static_obj", ASSEMBLY, ENCODER, "getsa_Quality", im.Encoder, None)
    probe.bench_imaging_bind("get_guid", ASSEMBLY, FORMAT, "get_Guid", im.ImageFormat, None)
    probe.bench_imaging_bind("call_i", ASSEMBLY, ATTRIBUTES, "call_000_SetWrapMode",
                             im.ImageAttributes, None)
    probe.bench_imaging_bind("call_i_rec8_b", ASSEMBLY, ATTRIBUTES, "call_002_SetWrapMode",
                             im.ImageAttributes, t.Color)
    fmt = im.ImageFormat(uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"))
    ia, red = im.ImageAttributes(), t.Color.red
    return [
        ("static field       Encoder.QUALITY",
         {"Encoder": im.Encoder, "floor": probe.floor_static_obj},
         "Encoder.QUALITY", "floor()", (im.Encoder, "QUALITY")),
        ("property           ImageFormat.guid",
         {"fmt": fmt, "floor": probe.floor_get_guid}, "fmt.guid", "floor(fmt)", (fmt, "guid")),
        ("method, 1st form   set_wrap_mode(0)",
         {"ia": ia, "floor": probe.floor_call_i}, "ia.set_wrap_mode(0)", "floor(ia, 0)",
         (ia.set_wrap_mode, (0,))),
        ("method, 3rd form   set_wrap_mode(0, c, True)",
         {"ia": ia, "red": red, "floor": probe.floor_call_i_rec8_b},
         "ia.set_wrap_mode(0, red, True)", "floor(ia, 0, red, True)",
         (ia.set_wrap_mode, (0, red, True))),
    ]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args(argv)
    ctl = korvex_testbed.control()
    probe.start_host()
    gc.collect()
    handles_at_start = ctl.tb_live_handles()
    empty = make_loop("pass", {})
    print("%-46s %10s %10s %7s %5s" % ("case", "generated", "floor", "ratio", "exc"))
    for label, names, generated, floor, counted in cases():
        loop_cost, gen_time, floor_time = best_of(
            [empty, make_loop(generated, names), make_loop(floor, names)], args.calls, args.runs,
            ctl)
        gen_ns = max(gen_time - loop_cost, 0.0) * 1e9
        floor_ns = max(floor_time - loop_cost, 0.0) * 1e9
        ratio = gen_ns / floor_ns if floor_ns > 0 else float("nan")
        _, exceptions = probe.bench_count_allocations(args.calls, *counted)
        print("%-46s %8.0fns %8.0fns %7.2f %5.2f" % (label, gen_ns, floor_ns, ratio,
                                                     exceptions / args.calls))
    del names, counted
    gc.collect()
    print("live managed handles after the run: %+d" % (ctl.tb_live_handles() - handles_at_start))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
