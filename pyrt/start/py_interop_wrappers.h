// The private submodule `_marlux._interop`: the runtime's non-generic
// collection and stream wrapper types, and the buffer view through which
// native memory is lent to Python file objects.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

// A view of native memory, lent to Python while one native call runs; its
// type offers only the buffer protocol (one-dimensional, contiguous,
// unsigned bytes). Buffers handed out expose the view's own copy of the
// memory (written back when the lending ends, for a writable view), so a
// memoryview kept past the call never reaches the native memory.
struct PyShShlBufferViewObject {
    PyObject_HEAD
    void* data;
    int64_t length;
    int32_t readonly;  // 1 read-only, 0 writable
    int32_t exports;   // buffers handed out and not yet released
    char* copy;        // what buffers expose; made at the first request
};

// `_ShlBufferView` of this deliverable.
extern PyTypeObject PyShShlBufferView_Type;

// A new view over [data, data + length), or NULL with the error set.
PyObject* fn_create_shlbuffer_view(void* data, int64_t length, int32_t readonly);

// Ends a lending: detaches the view from the memory (later buffer requests
// fail with BufferError) and releases the caller's reference. 0, or -1 with
// BufferError when Python still holds buffers of it (a memoryview kept past
// the call).
int fn_release_shlbuffer_view(PyObject* view);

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
