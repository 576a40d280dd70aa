"""The probe module's types that the object tests register with the
stand-ins, and objects that carry a host mark without being wrappers."""

import enum

import _korvex_rtprobe as probe

WIDGET = "Korvex.Probe.Widget"      # registered: ProbeObject
SPOT = "Korvex.Probe.Spot"          # registered struct: ProbeStruct
SHAPE = "Korvex.Probe.Shape"        # registered: ProbeImpl, implements IShape implicitly
ISHAPE = "Korvex.Probe.IShape"      # registered interface: ProbeIface


def fake_classes():
    """Objects that carry a host mark but are no wrappers."""
    class Marked:
        _korvex_clr_host = None

    class Slotted:              # heap type with a pointer-sized field
        __slots__ = ("handle",)
        _korvex_clr_host = None

    class Color(enum.IntEnum):
        RED = 1

    Color._korvex_clr_host = None
    slotted = Slotted()
    slotted.handle = object()
    return [("python class", Marked()), ("slotted class", slotted),
            ("enum member", Color.RED),
            ("inherited mark", probe.ProbeForeignDerived()),
            ("too small", probe.ProbeNarrow())]
