"""The static callback table handed to the managed side, for the tests that
call its entries from Python: the tables by number, an entry's address and
its callables (through the probe's `call_entry` for the entries returning a
status, through ctypes.PYFUNCTYPE for those returning Python objects), and
the new references that an entry consumes or hands out."""

import ctypes

import korvex.tessaline  # starts the host and hands the tables over
import korvex_testbed
import _korvex_rtprobe as probe

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
CONTROL = korvex_testbed.control()

READ, WRITE, BUFFER, TPO, ITER, UCOL, OLIST, OSEQ, RAWIO = range(1, 10)


def address(table, entry):
    found = CONTROL.tb_asm_static_callback(ASSEMBLY, table, entry)
    if not found:
        raise AssertionError("no entry %d.%d" % (table, entry))
    return found


def call(table, entry, signature, *args):
    return probe.call_entry(address(table, entry), signature, *args)


def function(table, entry, restype, *argtypes):
    return ctypes.PYFUNCTYPE(restype, *argtypes)(address(table, entry))


# Own prototypes: other suites set argtypes on the shared ctypes.pythonapi.
Py_IncRef = ctypes.PYFUNCTYPE(None, ctypes.py_object)(("Py_IncRef", ctypes.pythonapi))
Py_DecRef = ctypes.PYFUNCTYPE(None, ctypes.py_object)(("Py_DecRef", ctypes.pythonapi))


def new_ref(obj):
    """id(obj) after taking one more reference, which the entry consumes."""
    Py_IncRef(obj)
    return id(obj)


def take(pointer):
    """The object behind a new reference that an entry handed out."""
    obj = ctypes.cast(pointer, ctypes.py_object).value
    Py_DecRef(obj)
    return obj


def describe(error):
    return None if error is None else (type(error), str(error))
