"""Call overhead of the drawing value types against plain Python objects.

Times, per operation, a field read of a Point and of a Rectangle's derived
`right`, against an attribute read of a plain Python object with __slots__;
a Rectangle construction against a plain object's; and Color.from_argb (a
managed call on the stand-in) against a plain Python function call. The
best of several runs counts; the loop's own cost is subtracted.

    ./kx py [--py X.Y] bench/value_types.py [--calls N] [--runs R]
"""

import argparse
import timeit

import korvex.tessaline as t


class PlainPoint(object):
    __slots__ = ("x", "y")

    def __init__(self, x, y):
        self.x = x
        self.y = y


class PlainRect(object):
    __slots__ = ("x", "y", "width", "height")

    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height


def plain_from_argb(a, r, g, b):
    return (a, r, g, b)


CASES = [  # (label, statement, floor statement)
    ("Point.x read", "p.x", "pp.x"),
    ("Rectangle.right read", "r.right", "pr.x"),
    ("Rectangle(1, 2, 3, 4)", "Rectangle(1, 2, 3, 4)", "PlainRect(1, 2, 3, 4)"),
    ("Color.from_argb(1, 2, 3, 4)", "from_argb(1, 2, 3, 4)", "plain_from_argb(1, 2, 3, 4)"),
]


def best(statement, setup_globals, calls, runs):
    timer = timeit.Timer(statement, globals=setup_globals)
    return min(timer.repeat(repeat=runs, number=calls)) / calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    names = {"p": t.Point(1, 2), "pp": PlainPoint(1, 2), "r": t.Rectangle(1, 2, 3, 4),
             "pr": PlainRect(1, 2, 3, 4), "Rectangle": t.Rectangle, "PlainRect": PlainRect,
             "from_argb": t.Color.from_argb, "plain_from_argb": plain_from_argb}
    empty = best("pass", names, args.calls, args.runs)
    print("%-30s %12s %12s %8s" % ("case", "ns/op", "floor ns/op", "ratio"))
    for label, statement, floor in CASES:
        own = max(best(statement, names, args.calls, args.runs) - empty, 1e-12)
        base = max(best(floor, names, args.calls, args.runs) - empty, 1e-12)
        print("%-30s %12.1f %12.1f %8.2f" % (label, own * 1e9, base * 1e9, own / base))


if __name__ == "__main__":
    main()
