"""Scene files: saving and opening a scene of 1,000 nodes through a Python
io.BytesIO against the same through a file path, the stand-ins' call log
off. The stream form reads and writes through the raw IO callbacks; it
should cost at most 1.2 times the path form. Opening a chain of 5,000 nodes
(each the only child of the one before) against opening a wide scene of as
many nodes (all children of the root): reading is linear in the file, so the
chain should cost at most 3 times the wide scene. Saving a root node with
4,000 children against saving one with 8 times as many: writing is linear in
what is written, so the larger should cost at most 12 times the smaller.
Then the process's memory
and the live managed handles over 100 rounds of the first two, which should
stay flat (nothing kept per round beyond the results).

    ./kx py [--py X.Y] bench/scene_files.py [--nodes N] [--chain C] [--children W]
                                            [--runs R] [--rounds M]
"""

import argparse
import gc
import io
import os
import shutil
import tempfile
import time

import korvex.kubrix as k
import korvex_testbed

LIMIT = 1.2
DEEP_LIMIT = 3.0
WIDE_TIMES = 8
WIDE_LIMIT = 12.0


def build(nodes):
    scene = k.Scene()
    root = scene.root_node
    for i in range(nodes):
        node = k.Node("node %d" % i, k.entities.Box(1.0, 2.0, float(i)))
        node.transform.translation = k.utilities.Vector3(i, -i, 0.5)
        root.add_child_node(node)
    return scene


def chain(nodes):
    scene = k.Scene()
    at = scene.root_node
    for i in range(nodes):
        at = at.create_child_node("node %d" % i)
    return scene


def wide(nodes):
    scene = k.Scene()
    for i in range(nodes):
        scene.root_node.create_child_node("node %d" % i)
    return scene


def opening(scene):
    # A step opening the saved scene afresh (the save is not timed).
    stream = io.BytesIO()
    scene.save(stream, k.FileFormat.PLY)
    data = stream.getvalue()
    return lambda _scene, _path: k.Scene().open(io.BytesIO(data))


def saving(scene):
    # A step saving the scene to a new stream.
    return lambda _scene, _path: scene.save(io.BytesIO(), k.FileFormat.PLY)


def by_stream(scene, _path):
    stream = io.BytesIO()
    scene.save(stream, k.FileFormat.PLY)
    stream.seek(0)
    k.Scene().open(stream)


def by_path(scene, path):
    scene.save(path, k.FileFormat.PLY)
    k.Scene().open(path)


def best(step, scene, path, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        step(scene, path)
        times.append(time.perf_counter() - start)
    return min(times)


def rss_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--nodes", type=int, default=1000)
    parser.add_argument("--chain", type=int, default=5000)
    parser.add_argument("--children", type=int, default=4000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--rounds", type=int, default=100)
    args = parser.parse_args(argv)
    ctl = korvex_testbed.control()
    ctl.tb_set_call_logging(0)
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "scene.txt")
    try:
        scene = build(args.nodes)
        by_stream(scene, path)  # warm both paths once
        by_path(scene, path)
        stream_s = best(by_stream, scene, path, args.runs)
        path_s = best(by_path, scene, path, args.runs)
        ratio = stream_s / path_s
        print("save+open of %d nodes: stream %.1f ms, path %.1f ms, ratio %.2f (limit %.1f)"
              % (args.nodes, stream_s * 1e3, path_s * 1e3, ratio, LIMIT))
        chain_s = best(opening(chain(args.chain)), None, path, args.runs)
        wide_s = best(opening(wide(args.chain)), None, path, args.runs)
        deep = chain_s / wide_s
        print("open of a chain of %d nodes %.1f ms, of a wide scene of as many %.1f ms, ratio %.2f "
              "(limit %.1f)" % (args.chain, chain_s * 1e3, wide_s * 1e3, deep, DEEP_LIMIT))
        small_s = best(saving(wide(args.children)), None, path, args.runs)
        large_s = best(saving(wide(args.children * WIDE_TIMES)), None, path, args.runs)
        wider = large_s / small_s
        print("save of a root node with %d children %.1f ms, with %d %.1f ms, ratio %.2f "
              "(limit %.1f)" % (args.children, small_s * 1e3, args.children * WIDE_TIMES,
                                large_s * 1e3, wider, WIDE_LIMIT))
        gc.collect()
        rows = []
        for round_ in range(1, args.rounds + 1):
            by_stream(scene, path)
            by_path(scene, path)
            if round_ in (10, args.rounds):
                gc.collect()
                rows.append((round_, rss_kib(), ctl.tb_live_handles()))
        for round_, rss, handles in rows:
            print("after %3d rounds: %8d KiB resident, %d live handles" % (round_, rss, handles))
        grown_kib = rows[-1][1] - rows[0][1]
        grown_handles = rows[-1][2] - rows[0][2]
        # a resident-size wobble of a few pages is allowed; handles never grow
        flat = grown_handles == 0 and grown_kib < 2048
        print("memory flat: %s (%+d KiB, %+d handles)" % (flat, grown_kib, grown_handles))
        return 0 if ratio <= LIMIT and deep <= DEEP_LIMIT and wider <= WIDE_LIMIT and flat else 1
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    raise SystemExit(main())
