// The iteration steps of the managed iterators and enumerables, shared by
// the placeholder wrappers (`_IterWrapper`, `_IterableWrapper`) and the
// generic ones (generic/pygn_core.h): compiled once.
#pragma once

#include <Python.h>

#include <cstdint>

#include "base/py_records.h"

// MoveNext of an iterator (0 with *item set, 1 at the end, anything else a
// failure) and GetEnumerator of an enumerable.
using PyShGnMoveNextFn = int32_t (*)(void* handle, PyObject** item);
using PyShGnGetEnumeratorFn = int32_t (*)(void* handle, PyObjectOutArg* out);
PyObject* wrpPygn_tybm_iternext(PyShGnMoveNextFn move_next, PyObject* self);
PyObject* wrpPygn_tybm_iter_self(PyObject* self);
PyObject* wrpPygn_tybm_iterable_iter(PyShGnGetEnumeratorFn get_enumerator, PyObject* self,
                                     PyTypeObject* iter_type);
