/*
 * Implements Python indexing and slicing on wrapped managed lists by calling item entries from a
 * slot table. A subscript is sorted into integer or slice: an integer goes through the
 * range-reporting entry, a slice is clamped first and then read through the entry without a range
 * check. Entries report by status code, by out value and by Python error, and these are merged
 * into one object or one pending exception.
 */
#include "py_gen_indexer.h"

#include <limits>

#include "py_clr_object.h"

namespace {

using GetItem = int32_t (*)(void* handle, int32_t index, PyObject** out);
using GetItemNoCheck = PyObject* (*)(void* handle, int32_t index);
using GetItemHandle = int32_t (*)(void* handle, int32_t index, void** out);

// Borrows the handle; `self` must have the PyClrObject layout and stay alive during the call.
void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

PyObject* out_of_range() {
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return nullptr;
}

// A failure the managed side reported without a Python error.
PyObject* silent_failure(const char* entry) {
    // An error already set by the managed side is more precise and is kept. The generic text just
    // ensures that NULL is not returned without an exception.
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_RuntimeError, "%s failed without reporting why", entry);
    return nullptr;
}

}  // namespace

PyObject* PyShIndexer_Item(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index) {
    // The managed index has 32 bits. Without this test 4294967296 would be cut to 0 and return the
    // first element where an IndexError is due.
    if (index < std::numeric_limits<int32_t>::min() ||
        index > std::numeric_limits<int32_t>::max())
        return out_of_range();
    auto entry = reinterpret_cast<GetItem>(indexer.slots()[indexer.item]);
    PyObject* out = nullptr;
    const int32_t code = entry(handle_of(self), static_cast<int32_t>(index), &out);
    // Success needs a zero code, no pending error and an object; a null object under a zero code
    // is reported as a failure.
    if (code == 0 && !PyErr_Occurred()) {
        if (out == nullptr)
            return silent_failure("the managed item access");
        return out;
    }
    // The entry may have filled `out` before failing, so its reference is dropped. Code 2 then
    // means a bad index, unless a Python error is already pending, which takes precedence.
    Py_XDECREF(out);
    if (code == 2 && !PyErr_Occurred())
        return out_of_range();
    return silent_failure("the managed item access");
}

PyObject* PyShIndexer_Subscript(const PyShIndexer& indexer, PyObject* self, PyObject* key) {
    PySequenceMethods* sequence = Py_TYPE(self)->tp_as_sequence;
    // Calls the slot directly, so the type must provide sq_length. The length serves both negative
    // indices and slice limits.
    const Py_ssize_t length = sequence->sq_length(self);
    if (length < 0)
        return nullptr;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        // -1 is also a legal index, so the error indicator has to decide. An integer too large for
        // Py_ssize_t raises IndexError here.
        if (index == -1 && PyErr_Occurred())
            return nullptr;
        // With length 3, index -1 becomes 2. Index -5 becomes -2 and is passed on, leaving the
        // range decision to the item entry.
        if (index < 0)
            index += length;
        return PyShIndexer_Item(indexer, self, index);
    }
    if (PySlice_Check(key)) {
        Py_ssize_t start = 0, stop = 0, step = 0;
        if (PySlice_Unpack(key, &start, &stop, &step) < 0)
            return nullptr;
        // Clamps the limits and counts the elements. For length 5 and [::-2], start is 4 and count
        // is 3, so the loop reads 4, 2 and 0. Each position lies within the length just read,
        // which is what the unchecked entry relies on.
        const Py_ssize_t count = PySlice_AdjustIndices(length, &start, &stop, step);
        PyObject* list = PyList_New(count);
        if (list == nullptr)
            return nullptr;
        auto entry = reinterpret_cast<GetItemNoCheck>(indexer.slots()[indexer.item_nocheck]);
        for (Py_ssize_t i = 0, at = start; i < count; ++i, at += step) {
            PyObject* item = entry(handle_of(self), static_cast<int32_t>(at));
            // Either sign of failure abandons the whole slice; the list releases the items stored
            // so far.
            if (item == nullptr || PyErr_Occurred()) {
                Py_XDECREF(item);
                Py_DECREF(list);
                return silent_failure("the managed item access");
            }
            // Hands the item's reference to the list, so no release follows.
            PyList_SET_ITEM(list, i, item);
        }
        return list;
    }
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
    return nullptr;
}

// Same protocol as PyShIndexer_Item for entries that return a managed handle. A null handle with
// code 0 is not an error here; it goes to `to_py`, which decides what it becomes.
PyObject* PyShIndexer_HandleItem(const PyShHandleIndexer& indexer, PyObject* self,
                                 Py_ssize_t index) {
    if (index < std::numeric_limits<int32_t>::min() ||
        index > std::numeric_limits<int32_t>::max())
        return out_of_range();
    auto entry = reinterpret_cast<GetItemHandle>(indexer.slots()[indexer.item]);
    void* out = nullptr;
    const int32_t code = entry(handle_of(self), static_cast<int32_t>(index), &out);
    if (code == 0 && !PyErr_Occurred())
        return indexer.to_py(out);
    // On failure the handle is released here, because `to_py` is not called to receive it.
    PyShClrHandle_Release(out, 0);
    if (code == 2 && !PyErr_Occurred())
        return out_of_range();
    return silent_failure("the managed item access");
}
