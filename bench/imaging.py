"""Call overhead of the imaging namespace's rows.

`Encoder.QUALITY` (a static field: a new wrapper per read), the `guid`
property of an `ImageFormat` (16 bytes made into a uuid.UUID), and
`ImageAttributes.set_wrap_mode` resolved at its first and at its third
form (the two forms before it are refused on their number of arguments),
and `Bitmap.get_pixel` on a 2000 x 2000 bitmap, whose floor is the same
call on a 10 x 10 one: reading a pixel copies nothing of the picture, so
its ratio stays within 2. The others are timed against their floor: a minimal hand-written CPython function
(in the test-only module _korvex_rtprobe) that calls the same managed entry
point with CPython's plain argument parser. Both run in the same process,
interleaved; the best of several runs counts, and the loop's own cost is
subtracted before the ratio generated / floor (bench/root_classes.py's
`run`). The last column counts the exception objects a generated call makes
(a refused form makes none).

Then the first `Bitmap.set_pixel` on a new bitmap of 2048 x 2048 and of
4096 x 4096, whose floor is the same first call on a new 16 x 16 one, and
the 4096 x 4096 call against the 2048 x 2048 one: the first pixel set maps
the bitmap's pixels from the system as fresh zero pages and copies
nothing, so no part of its cost grows with the picture (the last ratio
stays near 1), and the first two ratios are what mapping and touching one
fresh page costs over the small picture's heap block; the best of
`--runs` new bitmaps of each size counts.

    ./kx py [--py X.Y] bench/imaging.py [--calls N] [--runs R]
"""

import argparse
import os
import sys
import time
import uuid

import korvex.tessaline as t
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from root_classes import run  # noqa: E402  (beside this script)

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
IM = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging."
ENCODER = IM + "WrpCs_Encoder_204592F5"
FORMAT = IM + "WrpCs_ImageFor_880E0B3C"
ATTRIBUTES = IM + "WrpCs_ImageAtt_0C843815"


def cases(ctl):
    """(label, names, generated statement, floor statement, counted call) of
    each row."""
    im = t.imaging
    probe.bench_bind("static_obj", ASSEMBLY, ENCODER, "getsa_Quality", im.Encoder, None)
    probe.bench_root_bind("get_guid", ASSEMBLY, FORMAT, "get_Guid", im.ImageFormat, None)
    probe.bench_root_bind("call_i", ASSEMBLY, ATTRIBUTES, "call_000_SetWrapMode",
                          im.ImageAttributes, None)
    probe.bench_root_bind("call_i_rec8_b", ASSEMBLY, ATTRIBUTES, "call_002_SetWrapMode",
                          im.ImageAttributes, t.Color)
    fmt = im.ImageFormat(uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"))
    large, small = t.Bitmap(2000, 2000), t.Bitmap(10, 10)
    for bitmap in (large, small):
        bitmap.set_pixel(5, 5, t.Color.red)  # the pixels kept, not a new picture's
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
        ("method             get_pixel 2000x2000 vs 10x10",
         {"large": large, "small": small}, "large.get_pixel(5, 5)", "small.get_pixel(5, 5)",
         (large.get_pixel, (5, 5))),
    ]


def first_pixel_set(size, runs):
    """The best time of the first set_pixel on a new size x size bitmap."""
    best, red = None, t.Color.red
    for _ in range(runs):
        bitmap = t.Bitmap(size, size)
        start = time.perf_counter()
        bitmap.set_pixel(size // 2, size // 2, red)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
        del bitmap
    return best * 1e9


def first_pixel_rows(runs):
    print("%-46s %10s %10s %7s" % ("case", "first", "floor", "ratio"))
    times = {size: first_pixel_set(size, runs) for size in (16, 2048, 4096)}
    for size, floor in ((2048, 16), (4096, 16), (4096, 2048)):
        print("%-46s %8.0fns %8.0fns %7.2f" % (
            "first set_pixel %dx%d vs %dx%d" % (size, size, floor, floor), times[size],
            times[floor], times[size] / times[floor]))


def main(argv=None):
    status = run(cases, __doc__.split("\n")[0], argv)
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=7)
    first_pixel_rows(max(1, parser.parse_args(argv).runs))
    return status


if __name__ == "__main__":
    raise SystemExit(main())
