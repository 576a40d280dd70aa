"""Shared fixture of the tests of the 3D module's generic wrappers: the
`_generic` submodule, the generic control API of the 3D interop assembly
(testbed/managed/core/generic_control.h), the call log, the callback table the
module handed over, managed arrays wrapped through public calls, the
sibling module's plain Object over a wrapper's managed object, the binding
text of a helper's missing entry point, and the bind-log lines of first
uses in fresh interpreters."""

import ctypes
import os
import tempfile

import korvex.kubrix as kubrix
import korvex_testbed
from korvex_testbed import wrapper_handle as handle_of

ASSEMBLY = "WrpInterop.Korvex.Kubrix"
GENERIC = kubrix._marlux._generic
INTEROP = kubrix._marlux._interop
HELPERS = "Korvex.Marlux.Generic."
CONTROL = korvex_testbed.control()
# tbg_array_new, tbg_list_new, tbg_array_set_bytes, tbg_array_set_object,
# tbg_array_describe, tbg_generic_slot ...
ARRAYS = korvex_testbed.assembly_control(CONTROL, ASSEMBLY, "generic_control.h")

LeakFree = korvex_testbed.LeakFree


def calls(helper, method=None):
    """(method, arguments) of the call-log lines of a binding or helper class
    (a helper by its short name, "SiApiArray_1BA766B5", or its full name)."""
    if "." not in helper:
        helper = HELPERS + helper
    rows = [CONTROL.tb_call_log_entry(i).split("\t") for i in range(CONTROL.tb_call_log_count())]
    return [(r[2], r[3]) for r in rows
            if r[1] == helper and (method is None or r[2] == method)]


FORMAT_BINDING = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_FileForm_41D60507"


def carrier():
    """A new FileFormat (a detection scripted to answer one), whose
    `extensions` hands out the managed array kept in its "Extensions"
    property."""
    CONTROL.tb_script_result(FORMAT_BINDING, "Detect", "")
    try:
        return kubrix.FileFormat.detect("carrier.fbx")
    finally:
        CONTROL.tb_script_result(FORMAT_BINDING, "Detect", None)


def wrap(type_name, handle):
    """An object of the generic type `type_name` ("_ArrayWrapper_A4A29720")
    holding a managed array (or collection) handle, which is given back: the
    carrier's string array property hands the handle to Python, and the
    type's `_cast_as` types it."""
    holder = carrier()
    CONTROL.tb_prop_set_object(korvex_testbed.wrapper_handle(holder), "Extensions", handle)
    CONTROL.tb_handle_free(handle)
    array = holder.extensions
    if type_name == "_ArrayWrapper_CBE911FC":
        return array
    return getattr(GENERIC, type_name)._cast_as(array).value


def managed_array(m8, values):
    """A new managed array of the element `m8` holding `values`, written
    through the wrapper's own item assignment (None stays a null element)."""
    array = wrap("_ArrayWrapper_" + m8, ARRAYS.tbg_array_new(m8, len(values)))
    for i, value in enumerate(values):
        if value is not None:
            array[i] = value
    return array


def callback(position, slot, restype, *argtypes):
    """The function at (position, slot) of the generic callback table the
    module handed over, as a ctypes function called with the interpreter
    lock held (a Python error it leaves set is raised); None where there is
    none."""
    address = ARRAYS.tbg_generic_slot(position, slot)
    if not address:
        return None
    return ctypes.PYFUNCTYPE(restype, *argtypes)(address)


def managed_list(m8, values):
    """A new managed List of the element `m8` holding `values`, as a
    `_ListWrapper_<m8>`, written through the wrapper's own item assignment
    (None stays a null element)."""
    items = wrap("_ListWrapper_" + m8, ARRAYS.tbg_list_new(m8, len(values)))
    for i, value in enumerate(values):
        if value is not None:
            items[i] = value
    return items


def enumerable_entries(m8):
    return ["GetEnumerator", "btp_IsAssignable"] if m8 == "361B67C0" else ["GetEnumerator"]


def binding_text(helper, method):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (helper, ASSEMBLY, method, 0x80131513 - 2 ** 32))


_, _object_from_handle = korvex_testbed.capsule("korvex.mirrolite._C_APIT_Object",
                                                ctypes.c_void_p, ctypes.c_void_p)


def boxed(wrapper):
    """The sibling module's plain Object over the managed object of a
    wrapper (a new handle)."""
    return _object_from_handle(CONTROL.tb_handle_dup(handle_of(wrapper)))


FIRST_USE = r"""
import json, os, sys
import korvex.kubrix as k
import korvex_testbed
G = k._marlux._generic
path = os.environ["KORVEX_TESTBED_BIND_LOG"]

def lines():
    with open(path) as log:
        return [line.rstrip("\n").split("\t") for line in log if line.strip()]

def generic(rows):
    return [r for r in rows if r[1].startswith("Korvex.Marlux.")]

def attempt(code):
    try:
        eval(code)
        return None
    except Exception as error:
        return korvex_testbed.error_chain(error)

out = {"import": generic(lines()), "uses": []}
for code in USES:
    results = []
    for _ in range(2):
        start = len(lines())
        results.append([attempt(code), generic(lines()[start:])])
    out["uses"].append(results)
print(json.dumps(out))
"""


def first_use(uses, removed=None):
    """The bind-log lines of the import and, for each use (an expression,
    tried twice), its error chain and the helpers' lines it added."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "bind.log")
        env = {"KORVEX_TESTBED_BIND_LOG": log,
               "KORVEX_TESTBED_REMOVE": "%s!%s" % (ASSEMBLY, removed) if removed else None}
        code = FIRST_USE.replace("USES", repr(list(uses)))
        return korvex_testbed.run_fresh_json(code, env=env)
