// `_IColWrapper`: a managed non-generic ICollection as a sized, iterable
// Python container. Its slot functions also serve the IList, ColBase and
// RoColBase wrappers.
#pragma once

#include <Python.h>

#include "py_placeholder.h"

extern PyTypeObject wrpPye_tyds_icol;
extern const PyShPhKind wrpPye_kind_icol;

int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out);

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self);
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count);
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value);

// Shared by the collection placeholders: the elements of self are written
// into items[0 .. n-1] of a new list (the slots hold new references); 0, or
// -1 with an error set (the slots filled so far stay in the list). `context`
// is the caller's, passed through.
using PyShPhFillFn = int (*)(PyObject* self, PyObject* list, Py_ssize_t n, const void* context);

// A new list: self's n elements, then the items of `other` (list, tuple,
// sized sequence or iterable); NULL with an error set.
PyObject* wrpPye_tybm_concat(PyObject* self, Py_ssize_t n, PyObject* other, PyShPhFillFn fill,
                             const void* context = nullptr);
// n × count, or -1 with MemoryError set when the product cannot be a list.
Py_ssize_t wrpPye_tybm_repeat_size(Py_ssize_t n, Py_ssize_t count);
