#include "py_call_scope.h"

#include <utility>
#include <vector>

#include "py_clr_object.h"

// Not part of Python.h on every version.
#include <pythread.h>

// The scopes and held objects of one thread: scopes nest strictly on one
// thread, while another thread may open and close its own scopes whenever
// Python code lets it run. Found by the thread's identity (few threads call
// at once; no thread-local storage in a loaded module).
struct PyShCallScope::Thread {
    unsigned long ident;
    std::size_t depth;
    std::vector<PyObject*> held;
};

namespace {

// Kept for the life of the process (never destroyed at exit: a thread may
// still hold objects then).
std::vector<PyShCallScope::Thread*>& g_threads = *new std::vector<PyShCallScope::Thread*>();

// Handles given up by wrappers while any thread is inside a call: a handle
// may be read on one thread and given up on another.
std::size_t g_depth = 0;
std::vector<std::pair<void*, int32_t>> g_retired;

// The record of the calling thread, made on first use; NULL when it cannot
// be made.
PyShCallScope::Thread* this_thread() {
    const unsigned long ident = PyThread_get_thread_ident();
    for (PyShCallScope::Thread* thread : g_threads) {
        if (thread->ident == ident)
            return thread;
    }
    try {
        g_threads.push_back(new PyShCallScope::Thread{ident, 0, {}});
    } catch (...) {
        return nullptr;
    }
    return g_threads.back();
}

// Idle records kept for threads that call again: a call then finds its
// record (and the room of its held list) without allocating.
constexpr std::size_t kKeptThreads = 8;

// A thread's record goes when it has no scope open, holds nothing and more
// records than the kept ones exist (threads that are gone leave theirs).
void forget_if_idle(PyShCallScope::Thread* thread) {
    if (thread->depth != 0 || !thread->held.empty() || g_threads.size() <= kKeptThreads)
        return;
    for (std::size_t i = 0; i < g_threads.size(); ++i) {
        if (g_threads[i] == thread) {
            g_threads.erase(g_threads.begin() + static_cast<std::ptrdiff_t>(i));
            delete thread;
            return;
        }
    }
}

// Releases the held objects above `mark`, last first. A release may run
// Python code (a __del__) that holds more; those are released as well. The
// error pending on entry stays the pending one.
void release_held(std::vector<PyObject*>& held, std::size_t mark) {
    if (held.size() <= mark)
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    while (held.size() > mark) {
        PyObject* obj = held.back();
        held.pop_back();
        Py_DECREF(obj);
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace

PyShCallScope::PyShCallScope() : m_thread(this_thread()), m_mark(0) {
    if (m_thread != nullptr) {
        m_mark = m_thread->held.size();
        ++m_thread->depth;
    }
    ++g_depth;
}

PyShCallScope::~PyShCallScope() {
    if (m_thread != nullptr) {
        // Objects held before the thread's outermost scope opened were held
        // outside any scope: they go with it.
        release_held(m_thread->held, m_thread->depth == 1 ? 0 : m_mark);
        --m_thread->depth;
        forget_if_idle(m_thread);
    }
    if (--g_depth != 0)
        return;
    while (!g_retired.empty()) {
        const std::pair<void*, int32_t> retired = g_retired.back();
        g_retired.pop_back();
        PyShClrHandle_Release(retired.first, retired.second);
    }
}

void PyShCallScope_Hold(PyObject* obj) {
    if (obj == nullptr)
        return;
    PyShCallScope::Thread* thread = this_thread();
    if (thread == nullptr)
        return;  // out of memory: kept for good, the safe side
    try {
        thread->held.push_back(obj);
    } catch (...) {
        // Out of memory: the object is kept for good, the safe side.
    }
}

void PyShCallScope_Retire(void* handle, int32_t is_struct) {
    if (handle == nullptr)
        return;
    if (g_depth != 0) {
        try {
            g_retired.emplace_back(handle, is_struct);
            return;
        } catch (...) {
            // Out of memory: the handle stays alive for good.
            return;
        }
    }
    PyShClrHandle_Release(handle, is_struct);
}
