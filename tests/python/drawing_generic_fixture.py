"""Managed arrays of the drawing module's generic collections, for its tests
and for the rows of other suites that need one: the `_generic` submodule,
the generic control API of the drawing interop assembly
(testbed/managed/core/generic_control.h) and arrays wrapped through a pen's
property."""

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
GENERIC = t._marlux._generic
CONTROL = korvex_testbed.control()


def _generic_library():
    return korvex_testbed.assembly_control(CONTROL, ASSEMBLY, "generic_control.h")


ARRAYS = _generic_library()


def wrap(m8, handle):
    """`_ArrayWrapper_<m8>` of a managed array handle (given back by the
    caller's pen): the pen's float array property hands it to Python, and
    the array type's `_reinterpret_obj` types it."""
    pen = t.Pen(t.Color.red)
    CONTROL.tb_prop_set_object(handle_of(pen), "DashPattern", handle)
    CONTROL.tb_handle_free(handle)
    carrier = pen.dash_pattern
    if m8 == "FCB07591":
        return carrier
    return getattr(GENERIC, "_ArrayWrapper_" + m8)._cast_as(carrier).value


def managed_array(m8, values):
    """A new managed array of the row `m8` holding `values`, written through
    the wrapper's own item assignment (None stays a null element)."""
    array = wrap(m8, ARRAYS.tbg_array_new(m8, len(values)))
    for i, value in enumerate(values):
        if value is not None:
            array[i] = value
    return array
