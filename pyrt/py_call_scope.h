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
//
// Opening and closing a scope only counts while nothing is held and no
// handle waits: the thread's own record is looked up only by a scope that
// closes while something is held.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

class PyShCallScope {
public:
    PyShCallScope() : m_first(s_state.next_number) { ++s_state.depth; }
    ~PyShCallScope() {
        if (s_state.holding == 0 && s_state.retired == 0) {
            --s_state.depth;
            return;
        }
        close();
    }
    PyShCallScope(const PyShCallScope&) = delete;
    PyShCallScope& operator=(const PyShCallScope&) = delete;

    // The counts that every scope reads, on every thread.
    struct State {
        std::size_t depth;     // open scopes
        uint64_t next_number;  // the number the next held object gets
        std::size_t holding;   // held objects
        std::size_t retired;   // handles waiting for the last scope
    };
    static State s_state;

private:
    // Releases what the thread held inside this scope; the last scope to
    // close also releases what was held outside every scope and the
    // waiting handles.
    void close();

    // The number of the first object held inside this scope: the thread's
    // objects numbered from it on are this scope's (an inner scope has
    // released its own when it closed).
    uint64_t m_first;
};

// Keeps `obj` (a new reference, taken over) until the innermost scope of
// the thread closes. Without a scope open on the thread it is kept until no
// scope is open on any thread (at the latest until the outermost scope that
// the thread opens next closes).
void PyShCallScope_Hold(PyObject* obj);

// Gives a handle back at once when no call scope is open, else when the
// last one closes.
void PyShCallScope_Retire(void* handle, int32_t is_struct);
