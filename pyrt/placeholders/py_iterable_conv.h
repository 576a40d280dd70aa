// `_IterableWrapper`: a managed IEnumerable as a Python iterable.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_IterableWrapper;
extern const PyShPhKind wrpPye_kind_iterable;

int wrpPye_conv_py_to_clr_iterable(PyObject* value, VariantArg* out);
// The IEnumerable converters' step for plain Python objects: any iterable
// or sequence is walked by the managed side (kind 2); 1 when taken, 0 when
// not.
int wrpPye_tybm_iterable_fallback(PyObject* obj, VariantArg* out);
// `tp_iter` of every collection placeholder: a new managed enumerator.
PyObject* wrpPye_bltp_iterable_iter(PyObject* self);
