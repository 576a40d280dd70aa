// `_IterWrapper`: a managed IEnumerator as a Python iterator.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_IterWrapper;
extern const PyShPhKind wrpPye_kind_iter;

int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out);
PyObject* wrpPye_bltp_iter_iter(PyObject* self);
PyObject* wrpPye_bltp_iter_iternext(PyObject* self);
