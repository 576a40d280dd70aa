"""The probe module's types that the object tests register with the
stand-ins, and objects that carry a host mark without being wrappers."""

import enum

import _korvex_rtprobe as probe
import korvex_testbed

WIDGET = "Korvex.Probe.Widget"      # registered: ProbeObject
SPOT = "Korvex.Probe.Spot"          # registered struct: ProbeStruct
SHAPE = "Korvex.Probe.Shape"        # registered: ProbeImpl, implements IShape implicitly
ISHAPE = "Korvex.Probe.IShape"      # registered interface: ProbeIface


def start_host():
    """Starts the probe's host and registers the types above with the
    stand-ins: their control API."""
    probe.start_host()
    ctl = korvex_testbed.control()
    ctl.tb_type_register(WIDGET, None, None, 1)
    ctl.tb_type_register(SPOT, None, None, 2)
    ctl.tb_type_register(ISHAPE, None, None, 3)
    ctl.tb_type_register(SHAPE, None, ISHAPE, 1)
    return ctl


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
