#include "py_call_scope.h"

#include <utility>
#include <vector>

#include "py_clr_object.h"

// Not part of Python.h on every version.
#include <pythread.h>

PyShCallScope::State PyShCallScope::s_state = {0, 0, 0, 0};

namespace {

// An object held by a thread, with the number it was held under: numbers
// grow with every hold, on every thread, so the objects of one thread are
// in the order of their numbers.
struct Held {
    PyObject* obj;
    uint64_t number;
};

// The held objects of one thread: scopes nest strictly on one thread, while
// another thread may open and close its own scopes whenever Python code
// lets it run. Found by the thread's identity (few threads hold at once; no
// thread-local storage in a loaded module).
struct Thread {
    unsigned long ident;
    std::vector<Held> held;
};

using State = PyShCallScope::State;
State& g_state = PyShCallScope::s_state;

// Kept for the life of the process (never destroyed at exit: a thread may
// still hold objects then).
std::vector<Thread*>& g_threads = *new std::vector<Thread*>();
// The record found last: the thread that holds again is usually the same.
Thread* g_last = nullptr;

// Handles given up by wrappers while any thread is inside a call: a handle
// may be read on one thread and given up on another.
std::vector<std::pair<void*, int32_t>> g_retired;

// Records kept while they hold nothing, for threads that hold again: a
// hold then finds its record (and the room of its list) without
// allocating.
constexpr std::size_t kKeptThreads = 8;

// The record of the calling thread; NULL when it has none.
Thread* find_thread() {
    const unsigned long ident = static_cast<unsigned long>(PyThread_get_thread_ident());
    if (g_last != nullptr && g_last->ident == ident)
        return g_last;
    for (Thread* thread : g_threads) {
        if (thread->ident == ident)
            return g_last = thread;
    }
    return nullptr;
}

// The record of the calling thread, made on first use; NULL when it cannot
// be made.
Thread* this_thread() {
    Thread* thread = find_thread();
    if (thread != nullptr)
        return thread;
    try {
        g_threads.reserve(g_threads.size() + 1);
        thread = new Thread{static_cast<unsigned long>(PyThread_get_thread_ident()), {}};
    } catch (...) {
        return nullptr;
    }
    g_threads.push_back(thread);
    return g_last = thread;
}

// Releases the objects that `thread` holds from number `first` on, last
// first. A release may run Python code (a __del__) that holds more on this
// thread; those are released as well. The error pending on entry stays the
// pending one.
void release_from(Thread& thread, uint64_t first) {
    if (thread.held.empty() || thread.held.back().number < first)
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    while (!thread.held.empty() && thread.held.back().number >= first) {
        PyObject* obj = thread.held.back().obj;
        thread.held.pop_back();
        --g_state.holding;
        Py_DECREF(obj);
    }
    PyErr_Restore(type, value, traceback);
}

// With no scope open on any thread, what is still held was held outside
// every scope. Everything is taken out of the records before anything is
// released: Python code that a release runs may open scopes and hold for
// them. The records that hold nothing go beyond the kept ones (threads that
// are gone leave theirs).
void release_unscoped() {
    std::vector<PyObject*> unscoped;
    try {
        unscoped.reserve(g_state.holding);
    } catch (...) {
        return;  // out of memory: kept until the next time, the safe side
    }
    for (Thread* thread : g_threads) {
        for (const Held& held : thread->held)
            unscoped.push_back(held.obj);
        thread->held.clear();
    }
    g_state.holding = 0;
    for (std::size_t i = g_threads.size(); i-- > 0 && g_threads.size() > kKeptThreads;) {
        Thread* thread = g_threads[i];
        if (thread == g_last)
            continue;
        g_threads.erase(g_threads.begin() + static_cast<std::ptrdiff_t>(i));
        delete thread;
    }
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    while (!unscoped.empty()) {
        PyObject* obj = unscoped.back();
        unscoped.pop_back();
        Py_DECREF(obj);
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace

void PyShCallScope::close() {
    if (g_state.holding != 0) {
        Thread* thread = find_thread();
        if (thread != nullptr)
            release_from(*thread, m_first);
    }
    if (--g_state.depth != 0)
        return;
    if (g_state.holding != 0)
        release_unscoped();
    // Python code that the releases ran may have opened a scope that is
    // still open (another thread's): its handles wait for it.
    while (g_state.depth == 0 && !g_retired.empty()) {
        const std::pair<void*, int32_t> retired = g_retired.back();
        g_retired.pop_back();
        g_state.retired = g_retired.size();
        PyShClrHandle_Release(retired.first, retired.second);
    }
}

void PyShCallScope_Hold(PyObject* obj) {
    if (obj == nullptr)
        return;
    Thread* thread = this_thread();
    if (thread == nullptr)
        return;  // out of memory: kept for good, the safe side
    try {
        thread->held.push_back(Held{obj, g_state.next_number});
    } catch (...) {
        return;  // out of memory: kept for good, the safe side
    }
    ++g_state.next_number;
    ++g_state.holding;
}

void PyShCallScope_Retire(void* handle, int32_t is_struct) {
    if (handle == nullptr)
        return;
    if (g_state.depth != 0) {
        try {
            g_retired.emplace_back(handle, is_struct);
        } catch (...) {
            // Out of memory: the handle stays alive for good.
            return;
        }
        g_state.retired = g_retired.size();
        return;
    }
    PyShClrHandle_Release(handle, is_struct);
}
