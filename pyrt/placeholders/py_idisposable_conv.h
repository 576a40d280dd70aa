// `_IDisposableWrapper`: a managed IDisposable as a context manager.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_IDisposableWrapper;
extern const PyShPhKind wrpPye_kind_idisposable;

int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out);
// `__enter__`, shared with the stream wrapper: the object itself.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* ignored);
// `__exit__`, shared with every generated disposable class: disposes the
// managed object (the wrapper keeps its handle) and returns None, or NULL
// when the managed side reported an error; the arguments are ignored.
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args);
