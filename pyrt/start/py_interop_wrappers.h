// The private submodule `_marlux._interop`: the runtime's non-generic
// collection and stream wrapper types, and the buffer view through which
// native memory is lent to Python file objects (callbacks/py_buffer_view.h).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

// Creates "<root>._marlux._interop" with its types (readied and marked).
// New reference, or NULL with an ImportError set.
PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers();

// One wrapper type of a private submodule (`_interop`, `_generic`).
struct PyShWrapperTypeRow {
    const char* attribute;
    PyTypeObject* type;
    // `_korvex_clr_host` and `_korvex_clr_castable_obj`, both None.
    bool clr_marks;
    // Interface wrapper types stored in both `_additional_interfaces` and
    // `_implicit_interfaces`; unused slots are null, no marks when all are.
    PyTypeObject* interfaces[4];
};

// Creates the module of `def` and adds the `count` types of `rows`, in
// order: each readied, marked as its row says and added under its
// attribute. New reference, or NULL with an ImportError set (-1003 creating
// the module; -1015 readying, -1017, -1018, -1016, -1021 marking, -1014
// adding a type) and the partly built module released. With
// `ready_all_first` every type is readied before the first is marked.
PyObject* PyShModule_CreateWithTypes(PyModuleDef* def, const PyShWrapperTypeRow* rows,
                                     std::size_t count, bool ready_all_first = false);
