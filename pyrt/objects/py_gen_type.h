// Static type objects of generated wrappers, filled field by field through
// one helper, and the casts the generated tables use.
#pragma once

#include <Python.h>

#include "objects/py_gen_records.h"

// The slots that differ between generated wrapper types; every other slot
// is that of the runtime's object (or struct) wrappers, or left to
// PyType_Ready.
struct PyShTypeSlots {
    const char* name = nullptr;  // tp_name
    bool is_struct = false;
    PyMethodDef* methods = nullptr;
    PyGetSetDef* getset = nullptr;
    PyTypeObject* base = nullptr;
    initproc init = nullptr;
    newfunc new_ = nullptr;
    PyShConstructFn construct = nullptr;    // the type's own call (CPython 3.9 on); NULL: new + init
    richcmpfunc richcompare = nullptr;
    PySequenceMethods* sequence = nullptr;  // NULL: the base's
    PyMappingMethods* mapping = nullptr;
    getiterfunc iter = nullptr;             // NULL: the base's
};

// A static type object: basic size of a PyClrObject, Py_TPFLAGS_DEFAULT (not
// subclassable), the wrappers' dealloc, repr and hash, the given slots,
// PyType_GenericAlloc. From CPython 3.9 on, `construct` is the type's
// vectorcall: calling the type runs it on the caller's argument array,
// without the argument tuple and keyword dict of the new + init route.
PyTypeObject PyShType_Make(const PyShTypeSlots& slots);

// A function of any method signature as a PyMethodDef entry.
#define PYSH_METH(fn) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn))
// The flags of a generated method in the fast-call form,
//     PyObject* (PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
// (CPython 3.6 names that form METH_FASTCALL alone).
#if PY_VERSION_HEX < 0x03070000
#define PYSH_FASTCALL METH_FASTCALL
#else
#define PYSH_FASTCALL (METH_FASTCALL | METH_KEYWORDS)
#endif
// A getset name (char* before CPython 3.7).
#define PYSH_NAME(text) const_cast<char*>(text)
// A table record as a getset closure.
#define PYSH_CLOSURE(record) const_cast<void*>(static_cast<const void*>(&(record)))
// Result converters of PyShResult.
#define PYSH_TOPY(fn) reinterpret_cast<const void*>(&(fn))
#define PYSH_RECORD_TOPY(Record, fn) reinterpret_cast<const void*>(&PyShRecordToPy<Record, &(fn)>)

template <typename Record, PyObject* (*Convert)(const Record&)>
PyObject* PyShRecordToPy(const void* record) {
    return Convert(*static_cast<const Record*>(record));
}
