"""Summarise a build's .ninja_log: compile time by kind of target, and per
batch of generated units.

    python3 tools/build_times.py build            # the build folder
    python3 tools/build_times.py build --batches  # also every generated batch

Times are the jobs' own durations (wall time of each job, its CPU time on an
unloaded machine), summed; the last run of each output counts.
"""

import argparse
import collections
import os
import re

# (kind, pattern on the output path), first match wins.
KINDS = [
    ("runtime (pyrt)", r"^pyrt/"),
    ("host layer", r"^host/"),
    ("generated generic batches", r"_py\d+\.dir/Unity/unity_\d+_generic_"),
    ("generated batches", r"_py\d+\.dir/Unity/"),
    ("generated host batches", r"_hosts\.dir/Unity/"),
    ("generated generic units", r"_py\d+\.dir/__/gen/\w+/pygn_"),
    ("other generated units", r"_py\d+\.dir/__/gen/|_hosts\.dir/"),
    ("deliverables' own sources", r"^(tessaline|kubrix)/.*\.o$"),
    ("testbed stubs (generated)", r"^testbed/.*/__/gen/testbed/"),
    ("testbed", r"^testbed"),
    ("tests", r"^tests/"),
]
OTHER = "links and other steps"


def read_log(path):
    """{output: seconds} of the last run of each output."""
    jobs = {}
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _, output = line.split("\t")[:4]
            jobs[output] = (int(end) - int(start)) / 1000.0
    return jobs


def kind_of(output):
    for kind, pattern in KINDS:
        if re.search(pattern, output):
            return kind
    return OTHER


def batch_units(build, output):
    """The units a unity batch includes (its source beside the object)."""
    source = os.path.join(build, output[:-len(".o")])
    if not os.path.exists(source):
        return []
    with open(source) as text:
        return re.findall(r'#include "[^"]*/([^/"]+)"', text.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="build folder holding .ninja_log")
    parser.add_argument("--batches", action="store_true", help="list every generated batch")
    args = parser.parse_args()
    jobs = read_log(os.path.join(args.build, ".ninja_log"))

    totals = collections.OrderedDict((kind, [0, 0.0]) for kind, _ in KINDS + [(OTHER, "")])
    for output, seconds in jobs.items():
        total = totals[kind_of(output)]
        total[0] += 1
        total[1] += seconds
    print("%-28s %6s %9s" % ("kind", "jobs", "seconds"))
    for kind, (count, seconds) in totals.items():
        print("%-28s %6d %9.1f" % (kind, count, seconds))
    print("%-28s %6d %9.1f" % ("all", len(jobs), sum(jobs.values())))

    # Per module: the batches compiled for each CPython (type units PyT_ and
    # namespace units PyM_; the generic collection units apart), averaged
    # over the CPythons built, and those compiled once (host units PyH_).
    per_module = collections.defaultdict(lambda: {"targets": set(), "units": 0, "types": 0,
                                                  "seconds": 0.0, "generic": 0, "gseconds": 0.0,
                                                  "hosts": 0, "once": 0.0})
    rows = []
    for output, seconds in sorted(jobs.items()):
        kind = kind_of(output)
        if kind not in ("generated batches", "generated generic batches",
                        "generated generic units", "generated host batches"):
            continue
        target = output.split("/")[2]
        module = per_module[output.split("/")[0]]
        if kind == "generated generic units":
            module["targets"].add(target)
            module["generic"] += 1
            module["gseconds"] += seconds
            continue
        units = batch_units(args.build, output)
        if kind == "generated batches":
            module["targets"].add(target)
            module["units"] += len(units)
            module["types"] += sum(1 for unit in units if unit.startswith("PyT_"))
            module["seconds"] += seconds
        elif kind == "generated generic batches":
            module["targets"].add(target)
            module["generic"] += len(units)
            module["gseconds"] += seconds
        else:
            module["hosts"] += len(units)
            module["once"] += seconds
        rows.append((target + "/" + output.split("/")[-1], len(units), seconds))
    if args.batches:
        print("\n%-70s %5s %8s" % ("generated batch", "units", "seconds"))
        for name, units, seconds in rows:
            print("%-70s %5d %8.1f" % (name, units, seconds))
    if per_module:
        print("\nper CPython: units, type units, seconds; generic units, seconds;"
              " once: host units, seconds")
        print("%-10s %6s %6s %9s %7s %9s %6s %8s" % ("module", "units", "types", "seconds",
                                                     "generic", "seconds", "hosts", "once"))
        for name, m in sorted(per_module.items()):
            n = max(len(m["targets"]), 1)
            print("%-10s %6d %6d %8.1fs %7d %8.1fs %6d %7.1fs" % (
                name, m["units"] // n, m["types"] // n, m["seconds"] / n, m["generic"] // n,
                m["gseconds"] / n, m["hosts"], m["once"]))

if __name__ == "__main__":
    main()
