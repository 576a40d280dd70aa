// `_ArrListWrapper`: a managed System.Collections.ArrayList as a mutable Python
// list: element access, slices of every step, the list methods.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_ArrListWrapper;
extern const PyShPhKind wrpPye_kind_arrlist;

// What sets this apart from the array conversion is the kind it passes and the type named in the
// error text.
int wrpPye_conv_py_to_clr_arrlist(PyObject* value, VariantArg* out);

// A negative result means failure with an error pending, not an empty list, which gives 0.
Py_ssize_t wrpPye_bltp_arrlist_sq_length(PyObject* self);
PyObject* wrpPye_bltp_arrlist_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_arrlist_sq_item(PyObject* self, Py_ssize_t index);
int wrpPye_bltp_arrlist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value);
int wrpPye_bltp_arrlist_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_arrlist_sq_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_arrlist_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_arrlist_mp_subscript(PyObject* self, PyObject* key);
// A null value is Python's request to delete the item or slice.
int wrpPye_bltp_arrlist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value);
// Python binds the left-hand name to the object returned here, so the result must be a new
// reference even when it is self.
PyObject* wrpPye_bltp_arrlist_sq_inplace_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_arrlist_sq_inplace_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_arrlist_extend(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_arrlist_append(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_arrlist_insert(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_arrlist_remove(PyObject* self, PyObject* value);
// args may be empty. The managed pop takes an index_given flag beside the index, which keeps pop()
// distinct from pop(0).
PyObject* wrpPye_bltp_arrlist_pop(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_arrlist_clear(PyObject* self, PyObject*);
PyObject* wrpPye_bltp_arrlist_index(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_arrlist_count(PyObject* self, PyObject* value);
// Called with a null kwargs when no keywords were given.
PyObject* wrpPye_bltp_arrlist_sort(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* wrpPye_bltp_arrlist_reverse(PyObject* self, PyObject*);
PyObject* wrpPye_bltp_arrlist_copy(PyObject* self, PyObject*);
PyObject* wrpPye_bltp_arrlist_contains(PyObject* self, PyObject* value);
