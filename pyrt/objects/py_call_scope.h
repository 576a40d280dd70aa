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
//   freed) while scopes are open, on this thread or another, is released
//   once every scope that was open then, and may have read it, has closed;
//   scopes opened later do not keep it.
//
// A scope may have read a handle when it opened after the handle came to
// Python: the wrapper keeps the count of scopes opened by then (`since`).
// A call under way before that reads the wrapper only as the result of a
// callback, which its scope holds, so a wrapper that is freed waits only
// for the scopes opened after its handle came. A second __init__ gives up a
// handle that the wrapper's holders and the calls it was lent to may still
// read, whenever they began: it waits for every scope open then.
//
// Scopes are counted by generation: a handle given up while scopes are open
// closes the current generation, which then waits with its handle, and the
// scopes that open after it join the next one. A generation knows the count
// of scopes opened when it closed, so a handle waits for the generations
// closed after it came, up to its own, never for calls that began later,
// however the calls of several threads overlap.
//
// The two modules share one set of scopes: a call of either may be lent a
// wrapper of the other, which the other gives up while the call runs. The
// first module to start publishes its counts and functions, the second
// joins them (PyShCallScope_Join); a module alone keeps its own.
//
// Opening and closing a scope only counts while nothing is held and the
// scope's generation is the current one: the thread's own record is looked
// up only by a scope that closes while something is held. One word tells a
// closing scope both: the current generation while nothing is held, a
// number no generation reaches while something is.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "base/py_host_slots.h"

class PyShCallScope {
public:
    PyShCallScope() : m_generation(s_state->generation), m_first(s_state->next_number) {
        ++s_state->open;
        ++s_state->opened;
    }
    ~PyShCallScope() {
        State& state = *s_state;
        if (m_generation == state.gate) {
            --state.open;
            return;
        }
        close();
    }
    PyShCallScope(const PyShCallScope&) = delete;
    PyShCallScope& operator=(const PyShCallScope&) = delete;

    // The counts that every scope reads, on every thread (the two that a
    // scope keeps side by side, in the order of its own fields: one copy).
    struct State {
        uint64_t generation;   // the generation that scopes opening now join
        uint64_t next_number;  // the number the next held object gets
        std::size_t open;      // open scopes of that generation
        std::size_t waiting;   // open scopes of older generations
        std::size_t holding;   // held objects
        uint64_t opened;       // scopes opened so far, on every thread
        // `generation` while `holding` is 0, else k_held_gate: kept so by
        // every change of either.
        uint64_t gate;
    };
    static constexpr uint64_t k_held_gate = ~uint64_t{0};
    // The counts in use: this module's own, or those it joined.
    static State* s_state;

private:
    // Releases what the thread held inside this scope, and the handles
    // whose generations no longer have an open scope; when no scope at all
    // is open any more, what was held outside every scope as well.
    void close();

    // The generation the scope was opened in.
    uint64_t m_generation;
    // The number of the first object held inside this scope: the thread's
    // objects numbered from it on are this scope's (an inner scope has
    // released its own when it closed).
    uint64_t m_first;
};

// Keeps `obj` (a new reference, taken over) until the innermost scope of
// the thread closes. Without a scope open on the thread it is kept until no
// scope is open on any thread.
void PyShCallScope_Hold(PyObject* obj);

// The count of scopes opened so far: what a wrapper keeps as `since` when
// a handle comes to it.
inline uint64_t PyShCallScope_Since() {
    return PyShCallScope::s_state->opened;
}

// Gives a handle back at once when no scope open now opened at or after
// `since` (a count of PyShCallScope_Since), else once all of them have
// closed; `since` 0 waits for every scope open now. A null handle gives
// nothing back (RetireLater takes none). Inline: every wrapper that goes
// gives its handle up here.
void PyShCallScope_RetireLater(void* handle, int32_t is_struct, uint64_t since);
inline void PyShCallScope_Retire(void* handle, int32_t is_struct, uint64_t since) {
    if (handle == nullptr)
        return;
    const PyShCallScope::State& state = *PyShCallScope::s_state;
    if ((state.open == 0 && state.waiting == 0) || state.opened == since)
        PyShClrHandle_ReleaseNotNull(handle, is_struct);
    else
        PyShCallScope_RetireLater(handle, is_struct, since);
}

// The collector holds open now (placeholders/py_collector_hold.h), on
// every thread of both modules: kept with the scopes' counts, which the two
// modules share, so that a hold of either that closes while another is
// open leaves the collector off.
struct PyShCollectorHolds {
    std::size_t open;  // holds open now
    int restore;       // whether one of them turned the collector off
};
PyShCollectorHolds& PyShCallScope_CollectorHolds();

// Joins the scopes that another module of the process published under the
// `korvex` package, or publishes this module's own; called at start-up,
// before the module's first call. 0, or -1 with an error set.
int PyShCallScope_Join();
