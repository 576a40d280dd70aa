// `_ShlBufferView`: the buffer view through which native memory is lent to
// Python file objects while a managed read or write runs
// (callbacks/py_rawio_clbk.cpp); `_marlux._interop` holds its type.
#pragma once

#include <Python.h>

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
