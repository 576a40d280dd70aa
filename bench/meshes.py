"""Bytes cross uncopied: `TriMesh.load_vertices_from_bytes` with 1 MiB of
vertex data against the same call with 1 byte, as bytes, bytearray and
memoryview. The managed side reads the caller's own buffer during the call,
so the two should cost alike (ratio near 1). Both run in the same process,
interleaved, the call log off; the best of several runs counts, and the
loop's own cost is subtracted before the ratio 1 MiB / 1 byte.

    ./kx py [--py X.Y] bench/meshes.py [--calls N] [--runs R]
"""

import os
import sys

import korvex.kubrix as k

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from call_overhead import make_loop, overhead, session  # noqa: E402  (beside this script)

MIB = 1 << 20


def run(ctl, calls, runs):
    mesh = k.entities.TriMesh("bench", None)
    empty = make_loop("pass", {})
    print("%-40s %10s %10s %7s" % ("case", "1 MiB", "1 byte", "ratio"))
    for label, make in (("load_vertices_from_bytes(bytes)", bytes),
                        ("load_vertices_from_bytes(bytearray)", bytearray),
                        ("load_vertices_from_bytes(memoryview)",
                         lambda n: memoryview(bytearray(n)))):
        names = {"load": mesh.load_vertices_from_bytes, "big": make(MIB), "one": make(1)}
        big_ns, one_ns, ratio = overhead(
            lambda: [empty, make_loop("load(big)", names), make_loop("load(one)", names)],
            calls, runs)
        print("%-40s %8.0fns %8.0fns %7.2f" % (label, big_ns, one_ns, ratio))


def main(argv=None):
    return session(__doc__.split("\n")[0], run, argv)


if __name__ == "__main__":
    raise SystemExit(main())
