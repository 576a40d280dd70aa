#include "dispatch/py_gen_indexer.h"

#include "convert/py_float_convert.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"

namespace {

// Both entry points answer an element as a pointer: a handle, or a ready
// Python object (PyShIndexer::to_py).
using GetItem = int32_t (*)(void* handle, int32_t index, void** out);
using GetItemNoCheck = void* (*)(void* handle, int32_t index);
// A writable indexer of numbers.
using GetDouble = int32_t (*)(void* handle, int32_t index, double* out);
using SetDouble = int32_t (*)(void* handle, int32_t index, double value);

PyObject* out_of_range() {
    PyErr_SetString(PyExc_IndexError, "list index out of range");
    return nullptr;
}

// A failure the managed side reported without a Python error.
PyObject* silent_failure() {
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, "the managed item access failed without reporting why");
    return nullptr;
}

// Gives back an element the managed side answered beside a failure.
void drop(const PyShIndexer& indexer, void* element) {
    if (element == nullptr)
        return;
    if (indexer.to_py != nullptr)
        PyShClrHandle_Release(element, 0);
    else
        Py_DECREF(static_cast<PyObject*>(element));
}

// The Python element of a fetch that left no error pending: a handle is
// converted (null: None), a ready object is taken as it is (null: failure).
PyObject* element_of(const PyShIndexer& indexer, void* element) {
    if (PyErr_Occurred()) {
        drop(indexer, element);
        return nullptr;
    }
    if (indexer.to_py != nullptr)
        return indexer.to_py(element);
    if (element == nullptr)
        return silent_failure();
    return static_cast<PyObject*>(element);
}

bool beyond_int32(Py_ssize_t index) { return index < kInt32Min || index > kInt32Max; }

// The error of a failure code: IndexError for 2 unless the managed side set
// one, otherwise the managed side's error (RuntimeError when none is set).
PyObject* failure_of(int32_t code) {
    if (code == 2 && !PyErr_Occurred())
        return out_of_range();
    return silent_failure();
}

PyObject* double_item(const PyShIndexer& indexer, PyObject* self, int32_t index) {
    auto entry = reinterpret_cast<GetDouble>(indexer.slots()[indexer.item]);
    double out = 0.0;
    const int32_t code = entry(wrpPye_tybm_handle(self), index, &out);
    if (code != 0)
        return failure_of(code);
    return PyErr_Occurred() ? nullptr : PyFloat_FromDouble(out);
}

}  // namespace

PyObject* PyShIndexer_Item(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index) {
    if (beyond_int32(index))
        return out_of_range();
    if (indexer.doubles)
        return double_item(indexer, self, static_cast<int32_t>(index));
    auto entry = reinterpret_cast<GetItem>(indexer.slots()[indexer.item]);
    void* out = nullptr;
    const int32_t code = entry(wrpPye_tybm_handle(self), static_cast<int32_t>(index), &out);
    if (code == 0)
        return element_of(indexer, out);
    drop(indexer, out);
    return failure_of(code);
}

int PyShIndexer_SetItem(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index,
                        PyObject* value) {
    if (value == nullptr) {
        PyErr_SetString(PyExc_ValueError, "elements removing not supported");
        return -1;
    }
    double element = 0.0;
    if (!fn_conv_py_float_to_clr_float(value, &element))
        return -1;
    if (beyond_int32(index)) {
        out_of_range();
        return -1;
    }
    auto entry = reinterpret_cast<SetDouble>(indexer.slots()[indexer.set_item]);
    const int32_t code = entry(wrpPye_tybm_handle(self), static_cast<int32_t>(index), element);
    if (code != 0) {
        failure_of(code);
        return -1;
    }
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* PyShIndexer_Subscript(const PyShIndexer& indexer, PyObject* self, PyObject* key) {
    // The length is read only where it is needed: a negative index or a
    // slice. A non-negative index costs the item entry point alone.
    lenfunc length_of = Py_TYPE(self)->tp_as_sequence->sq_length;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (index == -1 && PyErr_Occurred())
            return nullptr;
        if (index < 0) {
            const Py_ssize_t length = length_of(self);
            if (length < 0)
                return nullptr;
            index += length;
        }
        return PyShIndexer_Item(indexer, self, index);
    }
    if (PySlice_Check(key)) {
        Py_ssize_t start = 0, stop = 0, step = 0;
        if (PySlice_Unpack(key, &start, &stop, &step) < 0)
            return nullptr;
        // Every element is read from the handle the length came from: an
        // allocation below may run a collection whose __del__ re-initialises
        // self, and the scope keeps the handle it gives up until the slice
        // is read.
        PyShCallScope scope;
        void* const target = wrpPye_tybm_handle(self);
        const Py_ssize_t length = length_of(self);
        if (length < 0)
            return nullptr;
        const Py_ssize_t count = PySlice_AdjustIndices(length, &start, &stop, step);
        PyObject* list = PyList_New(count);
        if (list == nullptr)
            return nullptr;
        auto entry = reinterpret_cast<GetItemNoCheck>(indexer.slots()[indexer.item_nocheck]);
        for (Py_ssize_t i = 0, at = start; i < count; ++i, at += step) {
            PyObject* item =
                element_of(indexer, entry(target, static_cast<int32_t>(at)));
            if (item == nullptr) {
                Py_DECREF(list);
                return nullptr;
            }
            PyList_SET_ITEM(list, i, item);
        }
        return list;
    }
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
    return nullptr;
}
