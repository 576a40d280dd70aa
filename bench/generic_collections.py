"""Element access of the 3D module's generic collections against a Python list.

`x[i]`, `x[0:1000]` and `for v in x` on a 1000-element string list
(`_ListWrapper_CBE911FC`, the list `ImageRenderOptions.asset_directories`
gives), a 1000-element int32 array (`_ArrayWrapper_A4A29720`) and a
1000-element int32 IList (`_IListWrapper_A4A29720`), and `x[i]` on a
1000-element Node IList (`_IListWrapper_F44BC945`, what `Node.child_nodes`
gives), each timed against the same statement on a Python list holding the
same values. Both
run in the same process, interleaved; the best of several runs counts and
the loop's own cost is subtracted. The table shows the time per operation,
the ratio to the Python list and the time per element. The stand-ins' call
log is off while timing.

A second table counts, per operation, the managed calls made (with the call
log on for one operation) and the allocations beyond those of the Python
list and of the element objects read: an operation reads each element
with one managed call and makes at most one length query (a loop asks for
an enumerator instead and steps once more to its end).

    ./kx py [--py X.Y] bench/generic_collections.py [--calls N] [--runs R]
"""

import collections
import os
import sys

import korvex.kubrix as k
import _korvex_rtprobe as probe

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "python"))
from call_overhead import make_loop, overhead, session  # noqa: E402  (beside this script)
from kubrix_generic_fixture import managed_array  # noqa: E402  (the tests' fixture)
from kubrix_ilist_fixture import INT32, NODE, new_collection  # noqa: E402

SIZE = 1000
HELPERS = "Korvex.Marlux.Generic."


def drain(collection):
    for _ in collection:
        pass


# label, statement, elements read, the managed calls it should make (one per
# element and a length query; a loop asks for an enumerator and steps once
# more to its end), and the allocation target of the wrapper and of the
# Python list (callable, arguments).
Operation = collections.namedtuple("Operation", "label statement elements calls target floor")


def operations(x, plain):
    return [
        Operation("x[i]", "x[500]", 1, 2, (x.__getitem__, (500,)), (plain.__getitem__, (500,))),
        Operation("x[0:%d]" % SIZE, "x[0:%d]" % SIZE, SIZE, SIZE + 1,
                  (x.__getitem__, (slice(0, SIZE),)), (plain.__getitem__, (slice(0, SIZE),))),
        Operation("for v in x", "for v in x: pass", SIZE, SIZE + 2, (drain, (x,)),
                  (drain, (plain,))),
    ]


def collections_under_test():
    """(label, wrapper, the same values in a Python list, the labels of the
    operations timed on it or None for all)."""
    strings = ["directory %d" % i for i in range(SIZE)]
    options = k.ImageRenderOptions()
    options.asset_directories = strings
    numbers = list(range(SIZE, 2 * SIZE))  # none of them a cached small int
    kids = [k.Node("kid %d" % i) for i in range(SIZE)]
    return [("_ListWrapper_CBE911FC", options.asset_directories, strings, None),
            ("_ArrayWrapper_A4A29720", managed_array("A4A29720", numbers), numbers, None),
            ("_IListWrapper_A4A29720", new_collection(INT32, numbers), numbers, None),
            ("_IListWrapper_F44BC945", new_collection(NODE, kids), kids, {"x[i]"})]


def timed(prepared):
    """(label, wrapper, Python list, operation) of every operation timed."""
    for label, wrapper, plain, chosen in prepared:
        for op in operations(wrapper, plain):
            if chosen is None or op.label in chosen:
                yield label, wrapper, plain, op


def managed_calls(ctl, action):
    """The managed calls of one `action()`, by method name."""
    ctl.tb_set_call_logging(1)
    ctl.tb_call_log_clear()
    action()
    rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
    ctl.tb_set_call_logging(0)
    ctl.tb_call_log_clear()
    found = collections.Counter(r[2] for r in rows if r[1].startswith(HELPERS))
    return sum(found.values()), found


def run(ctl, calls, runs):
    empty = make_loop("pass", {})
    prepared = collections_under_test()
    print("%-24s %-12s %10s %10s %7s %9s" % ("collection", "operation", "wrapper", "list",
                                            "ratio", "/element"))
    for label, wrapper, plain, op in timed(prepared):
        repeat = max(1, calls // op.elements)
        gen_ns, plain_ns, ratio = overhead(
            lambda: [empty, make_loop(op.statement, {"x": wrapper}),
                     make_loop(op.statement, {"x": plain})], repeat, runs)
        print("%-24s %-12s %8.0fns %8.0fns %7.2f %7.1fns" % (
            label, op.label, gen_ns, plain_ns, ratio, gen_ns / op.elements))
    print()
    print("%-24s %-12s %8s %8s  %-36s %8s" % ("collection", "operation", "calls", "expected",
                                             "by method", "beyond"))
    for label, _, _, op in timed(prepared):
        total, by_method = managed_calls(ctl, lambda: op.target[0](*op.target[1]))
        count = 20
        gen, _ = probe.bench_count_allocations(count, *op.target)
        floor, _ = probe.bench_count_allocations(count, *op.floor)
        # Each element read is a new object that the list already holds.
        beyond = (gen - floor) / count - op.elements
        print("%-24s %-12s %8d %8d  %-36s %+8.2f" % (
            label, op.label, total, op.calls,
            ", ".join("%s %d" % kv for kv in sorted(by_method.items())), beyond))


def main(argv=None):
    return session(__doc__.split("\n")[0], run, argv)


if __name__ == "__main__":
    raise SystemExit(main())
