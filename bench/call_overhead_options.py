"""The command line of bench/call_overhead.py, kept apart from the
benchmark itself so that its help prints before anything is built or
imported (./kx bench --help runs this file)."""

import argparse

TIMED_CALLS = 5000
INSTRUCTION_CALLS = 1000


def parser():
    parser = argparse.ArgumentParser(
        prog="./kx bench [--py X.Y]",
        description="Call overhead of the generated wrappers of korvex.tessaline and "
                    "korvex.kubrix against hand-written floors.")
    parser.add_argument("--calls", type=int, help="calls per run (default %d)" % TIMED_CALLS)
    parser.add_argument("--runs", type=int, default=25, help="runs; the best counts")
    parser.add_argument("--imports", type=int, default=9,
                        help="fresh processes per import time; the median counts")
    parser.add_argument("--instructions", action="store_true",
                        help="instead of the tables, the instructions per call under callgrind "
                             "(--calls: counted calls per side, default %d)" % INSTRUCTION_CALLS)
    parser.add_argument("--instructions-child", action="store_true", help=argparse.SUPPRESS)
    return parser


if __name__ == "__main__":
    parser().parse_args()
