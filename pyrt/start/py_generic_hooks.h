// Hooks each deliverable's generic collection unit supplies to the runtime.
#pragma once

#include <Python.h>

// The deliverable's per-element-type generic callback tables; always the
// same static array, handed to the managed side at start-up.
void*** get_all_pygn_generic_callbacks();

// Creates "<root>._marlux._generic" with the deliverable's generic wrapper
// types. New reference, or NULL with an ImportError set.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers();
