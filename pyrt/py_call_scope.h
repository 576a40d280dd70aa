// What Python code must not take away while a managed call runs.
//
// A managed call reads what the product lent it (an item that a callback
// fetched or converted, a row of a Python list, the handle of a wrapper)
// until it returns, and Python code that runs meanwhile (a conversion, a
// callback, a collected cycle's __del__) may drop the last reference to it
// or give a wrapper a new handle. A call scope spans one managed call
// together with the conversions of its arguments:
// - an object handed to the scope with PyShCallScope_Hold is released when
//   the innermost scope of the thread closes;
// - a handle that a wrapper gives up (a second __init__, a wrapper that is
//   freed) while any scope is open is released when the last one closes.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

class PyShCallScope {
public:
    PyShCallScope();
    ~PyShCallScope();
    PyShCallScope(const PyShCallScope&) = delete;
    PyShCallScope& operator=(const PyShCallScope&) = delete;

    // The scopes and held objects of one thread.
    struct Thread;

private:
    Thread* m_thread;
    std::size_t m_mark;
};

// Keeps `obj` (a new reference, taken over) until the innermost scope of
// the thread closes. Without an open scope it is kept until the outermost
// scope that the thread opens next closes.
void PyShCallScope_Hold(PyObject* obj);

// Gives a handle back at once when no call scope is open, else when the
// last one closes.
void PyShCallScope_Retire(void* handle, int32_t is_struct);
