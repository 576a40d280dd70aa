"""Call overhead of the drawing surface's most frequent calls.

`g.draw_line(pen, 0, 0, 10, 10)` reaches the second of draw_line's four
forms; `g.draw_string(text, font, brush, 1, 2)` the first of draw_string's
six, with a str; `g.measure_string(text, font, size, fmt, [], [])` the first
of measure_string's seven, whose two by-reference counts come back in the
lists. Each is timed against its floor in the test-only module
_korvex_rtprobe, as bench/root_classes.py does.

    ./kx py [--py X.Y] bench/graphics.py [--calls N] [--runs R]
"""

import os
import sys

import korvex.tessaline as t
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import root_classes  # noqa: E402  (beside this script)

GRAPHICS = root_classes.NS + "WrpCs_Graphics_8D427901"


def cases(ctl):
    """(label, names, generated statement, floor statement, (callable, args)) of each row."""
    bind = probe.bench_graphics_bind
    bind("draw_line_i4", root_classes.ASSEMBLY, GRAPHICS, "call_001_DrawLine", (t.Graphics, t.Pen))
    bind("draw_string_f2", root_classes.ASSEMBLY, GRAPHICS, "call_000_DrawString",
         (t.Graphics, t.Font, t.Brush))
    bind("measure_byref", root_classes.ASSEMBLY, GRAPHICS, "call_000_MeasureString",
         (t.Graphics, t.Font, t.SizeF, t.StringFormat))
    g = t.Graphics.from_image(t.Bitmap(16, 16))
    names = {"g": g, "pen": t.Pen(t.Color.red), "brush": t.SolidBrush(t.Color.blue),
             "font": t.Font("Arial", 10), "fmt": t.StringFormat(), "size": t.SizeF(100, 20)}
    return [
        ("method, 2nd form    draw_line(pen, 4 ints)",
         dict(names, floor=probe.floor_draw_line_i4),
         "g.draw_line(pen, 0, 0, 10, 10)", "floor(g, pen, 0, 0, 10, 10)",
         (g.draw_line, (names["pen"], 0, 0, 10, 10))),
        ("method, 1st form    draw_string(str, .., x, y)",
         dict(names, floor=probe.floor_draw_string_f2),
         "g.draw_string('Hello', font, brush, 1, 2)", "floor(g, 'Hello', font, brush, 1, 2)",
         (g.draw_string, ("Hello", names["font"], names["brush"], 1, 2))),
        ("by-reference lists  measure_string(.., [], [])",
         dict(names, floor=probe.floor_measure_byref),
         "g.measure_string('Hello', font, size, fmt, [], [])",
         "floor(g, 'Hello', font, size, fmt, [], [])",
         (g.measure_string, ("Hello", names["font"], names["size"], names["fmt"], [], []))),
    ]


if __name__ == "__main__":
    raise SystemExit(root_classes.run(cases, __doc__.split("\n")[0]))
