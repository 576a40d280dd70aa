"""Managed collections of the stand-in interop assembly, for the tests of the
placeholder wrappers in `korvex.tessaline._marlux._interop`.

The assembly's collection control API (testbed/managed/core/collections_control.h)
builds managed lists with given elements; the product's own list callback
(entry 9 of the Python-list sub-table) wraps them as `_IListWrapper`, and the
wrappers' `_cast_to` turns them into the other placeholder kinds.
"""

import ctypes
import gc
import unittest

import korvex.tessaline as tessaline
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
CONTROL = korvex_testbed.control()
INTEROP = tessaline._marlux._interop

SI_DISPOSABLE = "Korvex.Marlux.Interop.SiApiDisposable"
SI_ENUMERATOR = "Korvex.Marlux.Interop.SiApiEnumerator"
SI_ENUMERABLE = "Korvex.Marlux.Interop.SiApiEnumerable"
SI_COLLECTION = "Korvex.Marlux.Interop.SiApiCntCollection"
SI_LIST = "Korvex.Marlux.Interop.SiApiCntList"

ARRAY_LIST = "System.Collections.ArrayList"
DISPOSABLE_LIST = "Korvex.Testbed.DisposableList"
BAG = "Korvex.Testbed.Bag"          # an ICollection that is no IList
SEQUENCE = "Korvex.Testbed.Sequence"  # an IEnumerable only

OLIST_TABLE, WRITE_CLR_ILIST = 7, 9


def _collections_library():
    return korvex_testbed.assembly_control(CONTROL, ASSEMBLY, "collections_control.h")


COLLECTIONS = _collections_library()

_write_clr_ilist = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
    CONTROL.tb_asm_static_callback(ASSEMBLY, OLIST_TABLE, WRITE_CLR_ILIST))


class Managed(object):
    """An element that is a managed object (held by its handle)."""

    def __init__(self, handle):
        self.handle = handle


def new_collection(values, type_name=None):
    """A new managed collection handle (owned by the caller) of `values`."""
    handle = COLLECTIONS.tbc_collection_new(type_name)
    for value in values:
        if value is None:
            COLLECTIONS.tbc_add_null(handle)
        elif isinstance(value, bool):
            COLLECTIONS.tbc_add_bool(handle, value)
        elif isinstance(value, int):
            COLLECTIONS.tbc_add_int(handle, value)
        elif isinstance(value, float):
            COLLECTIONS.tbc_add_double(handle, value)
        elif isinstance(value, str):
            COLLECTIONS.tbc_add_string(handle, value)
        else:
            COLLECTIONS.tbc_add_object(handle, value.handle)
    return handle


def wrap_ilist(handle):
    """The `_IListWrapper` that takes over `handle`."""
    return _write_clr_ilist(handle)


def ilist(values, type_name=None):
    return wrap_ilist(new_collection(values, type_name))


def cast(kind_type, values, type_name=None):
    """A `kind_type` wrapper of a new managed collection of `values`."""
    source = ilist(values, type_name)
    result = kind_type._cast_to(source)
    assert result.status == 1 and type(result.value) is kind_type, result
    return result.value


def describe(wrapper_or_handle):
    handle = wrapper_or_handle
    if not isinstance(handle, int):
        handle = handle_of(wrapper_or_handle)
    return COLLECTIONS.tbc_describe(handle)


def calls(type_name, method=None):
    """Call-log lines (method and arguments) of one managed helper class."""
    found = []
    for i in range(CONTROL.tb_call_log_count()):
        parts = CONTROL.tb_call_log_entry(i).split("\t")
        if parts[1] == type_name and (method is None or parts[2] == method):
            found.append("%s(%s)" % (parts[2], parts[3]))
    return found


def entry_point(type_name, method, restype, *argtypes):
    """A managed entry point of the assembly, called with the interpreter
    lock held (it calls back into Python)."""
    resolve = CONTROL.tbrt_create_delegate
    resolve.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                        ctypes.POINTER(ctypes.c_void_p)]
    resolve.restype = ctypes.c_int
    slot = ctypes.c_void_p()
    status = resolve(ASSEMBLY.encode(), type_name.encode(), method.encode(), ctypes.byref(slot))
    assert status == 0, (type_name, method, status)
    return ctypes.PYFUNCTYPE(restype, *argtypes)(slot.value)


def outcome(function, *args):
    """(result, None) or (None, (exception type, text))."""
    try:
        return function(*args), None
    except Exception as error:  # noqa: BLE001 - compared by type and text
        return None, (type(error), str(error))


class HandleCase(unittest.TestCase):
    """Every test leaves the live-handle count, the double frees and the
    scripted answers as it found them."""

    def setUp(self):
        gc.collect()
        CONTROL.tb_throw_clear()
        CONTROL.tb_script_clear(None)
        self.live = CONTROL.tb_live_handles()
        self.double = CONTROL.tb_double_frees()

    def tearDown(self):
        gc.collect()
        CONTROL.tb_throw_clear()
        CONTROL.tb_script_clear(None)
        self.assertEqual(CONTROL.tb_live_handles(), self.live, "handles leaked")
        self.assertEqual(CONTROL.tb_double_frees(), self.double, "handles freed twice")
