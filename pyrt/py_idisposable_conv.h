// `_IDisposableWrapper`: a managed IDisposable as a context manager.
#pragma once

#include <Python.h>

#include "py_placeholder.h"

extern PyTypeObject wrpPye_tyds_idisposable;
extern const PyShPhKind wrpPye_kind_idisposable;

int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out);
// `__enter__`, shared with the stream wrapper: the object itself.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* ignored);
