// `_RoColBaseWrapper`: an object derived from a managed
// System.Collections.ReadOnlyCollectionBase, used as a sized, iterable
// container through the ICol helper class.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_RoColBaseWrapper;
extern const PyShPhKind wrpPye_kind_rocolbase;

int wrpPye_conv_py_to_clr_rocolbase(PyObject* value, VariantArg* out);
