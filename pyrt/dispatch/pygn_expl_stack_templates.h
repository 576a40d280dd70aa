// Scope guards of generated calls: the Python values and managed handles a
// call produced are released on every path unless they were handed over.
#pragma once

#include <Python.h>

#include <cstddef>

#include "objects/py_clr_object.h"

// N Python references. A slot counts as handed over once `pos` has been
// advanced past it; the destructor releases the slots from `pos` on.
template <size_t N>
class PyTrPyObjStack {
public:
    PyTrPyObjStack() = default;
    PyTrPyObjStack(const PyTrPyObjStack&) = delete;
    PyTrPyObjStack& operator=(const PyTrPyObjStack&) = delete;
    ~PyTrPyObjStack() {
        for (size_t i = pos; i < N; ++i)
            Py_XDECREF(items[i]);
    }

    PyObject*& operator[](size_t i) { return items[i]; }
    PyTrPyObjStack& operator++() {
        ++pos;
        return *this;
    }
    PyObject** get_buffer() { return items; }

    PyObject* items[N] = {};
    size_t pos = 0;
};

// N managed handles written by a managed call; the destructor gives the
// non-null handles from `pos` on back to the exchange service.
template <size_t N>
class PyTrPinHandleStack {
public:
    PyTrPinHandleStack() = default;
    PyTrPinHandleStack(const PyTrPinHandleStack&) = delete;
    PyTrPinHandleStack& operator=(const PyTrPinHandleStack&) = delete;
    ~PyTrPinHandleStack() {
        for (size_t i = pos; i < N; ++i) {
            if (handles[i] != nullptr)
                PyShClrHandle_Release(handles[i], 0);
        }
    }

    void*& operator[](size_t i) { return handles[i]; }
    PyTrPinHandleStack& operator++() {
        ++pos;
        return *this;
    }
    void** get_buffer() { return handles; }

    void* handles[N] = {};
    size_t pos = 0;
};
