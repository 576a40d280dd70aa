// `_ArrayWrapper`: a managed System.Array as a Python list of fixed size: element access,
// slices of every step, the list methods that keep the size.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_ArrayWrapper;
extern const PyShPhKind wrpPye_kind_array;

// Uses the same shared converter as the ArrayList conversion; the kind and the error text are what
// differ.
int wrpPye_conv_py_to_clr_array(PyObject* value, VariantArg* out);

// Serves as sq_length, as mp_length and as the length entry of the list operations table, so a
// change to its failure result affects those callers too.
Py_ssize_t wrpPye_bltp_array_sq_length(PyObject* self);
PyObject* wrpPye_bltp_array_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_array_sq_item(PyObject* self, Py_ssize_t index);
int wrpPye_bltp_array_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value);
int wrpPye_bltp_array_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_array_sq_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_array_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_array_mp_subscript(PyObject* self, PyObject* key);
// Python passes a null value here for del a[key].
int wrpPye_bltp_array_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value);
PyObject* wrpPye_bltp_array_index(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_array_count(PyObject* self, PyObject* value);
// kwargs is null when the caller gave no keywords.
PyObject* wrpPye_bltp_array_sort(PyObject* self, PyObject* args, PyObject* kwargs);
// Registered as METH_NOARGS, so the second argument is null.
PyObject* wrpPye_bltp_array_reverse(PyObject* self, PyObject*);
PyObject* wrpPye_bltp_array_copy(PyObject* self, PyObject*);
PyObject* wrpPye_bltp_array_contains(PyObject* self, PyObject* value);
