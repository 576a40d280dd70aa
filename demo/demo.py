"""Imports korvex.tessaline on the platform stand-ins and does some work with
it: geometry and colours, pens and brushes through the managed side, and
the errors a caller meets.

Run with ./kx demo [--py X.Y].
"""

import os
import tempfile

# Record every entry point the runtime is asked for (read when it loads).
BIND_LOG = os.path.join(tempfile.mkdtemp(prefix="kx-demo-"), "bind.log")
os.environ["KORVEX_TESTBED_BIND_LOG"] = BIND_LOG

import korvex.tessaline as t  # noqa: E402
import korvex_testbed as tb  # noqa: E402

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
control = tb.control()


def section(title):
    print()
    print(title)


def calls_since(start):
    lines = [control.tb_call_log_entry(i) for i in range(start, control.tb_call_log_count())]
    return [line.split("\t", 2)[2] for line in lines]


print("korvex.tessaline", t.VERSION, "- backward compatible down to",
      t._BACKWARD_COMPATIBILITY_THRESHOLD, "-", repr(t.VERSION))
print("namespaces:", ", ".join(name for name in ("text", "drawing2d", "design", "printing",
                                                  "imaging") if hasattr(t, name)))
print("application domain:", control.tb_domain_name(), "with",
      control.tb_domain_property_count(), "properties")

section("geometry (value types, computed by the managed side)")
a, b = t.Rectangle(0, 0, 10, 10), t.Rectangle(5, 5, 10, 10)
inter, union = t.Rectangle.intersect(a, b), t.Rectangle.union(a, b)
print("  intersect:", (inter.x, inter.y, inter.width, inter.height),
      " union:", (union.x, union.y, union.width, union.height),
      " right/bottom of union:", union.right, union.bottom)
a.offset(3, 4)
print("  offset in place:", (a.x, a.y), " contains (4, 5):", a.contains(4, 5))

section("colours")
teal = t.Color.from_argb(255, 0, 128, 128)
print("  from_argb(255, 0, 128, 128): argb=%#010x hue=%.1f saturation=%.2f brightness=%.2f"
      % (teal.to_argb() & 0xFFFFFFFF, teal.get_hue(), teal.get_saturation(),
         teal.get_brightness()))
print("  Color.red:", t.Color.red.name, "known colour", t.Color.red.to_known_color(),
      "=", t.KnownColor(t.Color.red.to_known_color()).name)

section("pens and brushes (wrapped managed objects)")
start = control.tb_call_log_count()
pen = t.Pen(t.Color.blue, 2.5)
pen.width = 4.0
print("  %r width=%s colour=%s" % (pen, pen.width, pen.color.name))
print("  Brushes.red ->", t.Brushes.red, " SystemColors.control ->", t.SystemColors.control.name)
for line in calls_since(start)[:6]:
    print("    managed call:", line.replace("\t", " "))
del pen

section("errors")
try:
    t.Pen("not a colour")
except TypeError as error:
    print("  no overload fits:", error.args[0])
control.tb_throw_next("WrpNs_System.WrpNs_Drawing.WrpCs_Pen_337548DB", "get_Width",
                      "System.ArgumentException", "Parameter is not valid.")
try:
    t.Pen(t.Color.red).width
except RuntimeError as error:
    print("  managed exception:", error)

with open(BIND_LOG) as log:
    bound = [line.split("\t") for line in log]
print()
print("entry points bound by name: %d (%d classes), live managed handles: %d"
      % (len(bound), len({line[1] for line in bound}), control.tb_live_handles()))
