// `_ColBaseWrapper`: an object derived from a managed
// System.Collections.CollectionBase, used as a list through the IList and
// ICol helper classes.
#pragma once

#include <Python.h>

#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_ColBaseWrapper;
extern const PyShPhKind wrpPye_kind_colbase;

int wrpPye_conv_py_to_clr_colbase(PyObject* value, VariantArg* out);
