// The private submodule `_marlux._interop`: the runtime's non-generic
// collection and stream wrapper types, and the buffer view through which
// native memory is lent to Python file objects.
#pragma once

#include <Python.h>

#include <cstdint>

// A view of native memory, lent to Python while one native call runs. It
// neither owns nor copies the memory; its type offers only the buffer
// protocol (one-dimensional, contiguous, unsigned bytes).
struct PyShShlBufferViewObject {
    PyObject_HEAD
    void* data;
    int64_t length;
    int32_t readonly;  // 1 read-only, 0 writable
    int32_t exports;   // buffers handed out and not yet released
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
