// The private submodule `_marlux` of a deliverable.
#pragma once

#include <Python.h>

// Builds `_marlux` (with `_interop` and `_generic`) and adds it to `root`.
// Returns the submodule, borrowed (the root owns it), or NULL with an
// ImportError set.
PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* root);
