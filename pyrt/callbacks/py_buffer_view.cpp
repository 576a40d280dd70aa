/*
 * Lends a block of native memory to Python as a buffer object without exposing the block itself.
 * The first buffer request copies the block, and all views are served from that copy. Releasing
 * writes a writable copy back and detaches the object. A view that outlives the release still
 * holds a reference to the object, so it goes on using the private copy and not the lent memory.
 */
#include "callbacks/py_buffer_view.h"

#include <cstring>

#include "base/py_module_config.h"

namespace {

// ---------------------------------------------------------------------------
// _ShlBufferView

PyShShlBufferViewObject* as_view(PyObject* self) {
    return reinterpret_cast<PyShShlBufferViewObject*>(self);
}

int view_getbuffer(PyObject* self, Py_buffer* buffer, int flags) {
    PyShShlBufferViewObject* v = as_view(self);
    // A negative length marks an object detached by fn_release_shlbuffer_view. The buffer protocol
    // wants obj set to null on failure.
    if (v->length < 0) {
        buffer->obj = nullptr;
        PyErr_SetString(PyExc_BufferError, "the lent memory is no longer available");
        return -1;
    }
    if (v->copy == nullptr) {
        const size_t size = static_cast<size_t>(v->length);
        // At least one byte is requested, so an empty block also gets a non-null copy; null means
        // that no copy was made yet.
        v->copy = static_cast<char*>(PyMem_Malloc(size > 0 ? size : 1));
        if (v->copy == nullptr) {
            buffer->obj = nullptr;
            PyErr_NoMemory();
            return -1;
        }
        if (size > 0)
            std::memcpy(v->copy, v->data, size);
    }
    if (PyBuffer_FillInfo(buffer, self, v->copy, static_cast<Py_ssize_t>(v->length),
                          v->readonly != 0 ? 1 : 0, flags) < 0) {
        return -1;
    }
    // Counted only after success, because Python calls the release function only for requests that
    // were granted. A writable request on a read-only view fails above.
    ++v->exports;
    return 0;
}

void view_releasebuffer(PyObject* self, Py_buffer*) {
    --as_view(self)->exports;
}

void view_dealloc(PyObject* self) {
    PyMem_Free(as_view(self)->copy);
    Py_TYPE(self)->tp_free(self);
}

PyBufferProcs view_buffer_procs = {view_getbuffer, view_releasebuffer};

PyTypeObject make_view_type() {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = KORVEX_NAME("_marlux._interop._ShlBufferView");
    type.tp_basicsize = sizeof(PyShShlBufferViewObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = view_dealloc;
    type.tp_as_buffer = &view_buffer_procs;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}

}  // namespace

PyTypeObject PyShShlBufferView_Type = make_view_type();

PyObject* fn_create_shlbuffer_view(void* data, int64_t length, int32_t readonly) {
    if ((PyShShlBufferView_Type.tp_flags & Py_TPFLAGS_READY) == 0 &&
        PyType_Ready(&PyShShlBufferView_Type) < 0) {
        return nullptr;
    }
    PyObject* self = PyType_GenericAlloc(&PyShShlBufferView_Type, 0);
    if (self == nullptr) {
        return nullptr;
    }
    PyShShlBufferViewObject* v = as_view(self);
    v->data = data;
    v->length = length;
    v->readonly = readonly;
    v->exports = 0;
    v->copy = nullptr;
    return self;
}

int fn_release_shlbuffer_view(PyObject* view) {
    PyShShlBufferViewObject* v = as_view(view);
    // Read before the Py_DECREF below, which may free the object.
    const bool in_use = v->exports > 0;
    // Happens even with a view still in use: changes made so far reach the native block, later
    // ones stay in the copy.
    if (v->copy != nullptr && v->readonly == 0 && v->length > 0)
        std::memcpy(v->data, v->copy, static_cast<size_t>(v->length));
    v->data = nullptr;
    v->length = -1;  // detached
    Py_DECREF(view);
    if (in_use) {
        PyErr_SetString(PyExc_BufferError, "a view of the lent memory is still in use");
        return -1;
    }
    return 0;
}
