// `_IListWrapper`: a managed non-generic IList as a mutable Python list of
// fixed form: element access, slices of every step, the list methods.
// Its slot and method functions also serve the ColBase wrapper.
#pragma once

#include <Python.h>

#include "py_placeholder.h"

extern PyTypeObject wrpPye_tyds_ilist;
// The kind holds the type's address, and the type in turn is built with the kind's shared
// constructor, comparison and methods.
extern const PyShPhKind wrpPye_kind_ilist;

// Converts through the shared builtins with this kind, whose fallback also accepts plain lists and
// sized sequences.
int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out);

// Type slots: those returning an object give NULL on failure, those returning int give -1, each
// with an error set.
PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index);
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value);
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key);
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value);

// Functions of the method table, so each returns an object, or NULL with an error set. `args` is
// the tuple of positional arguments, and `ignored` is the unused second parameter that a
// METH_NOARGS function must have.
PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_ilist_index(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject* ignored);
