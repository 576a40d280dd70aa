#include "py_call_scope.h"

#include <utility>
#include <vector>

#include "py_clr_object.h"

namespace {

// Held objects, per thread: scopes nest strictly on one thread, while
// another thread may open and close its own scopes whenever Python code
// lets it run.
thread_local std::vector<PyObject*> t_held;
thread_local std::size_t t_depth = 0;

// Handles given up by wrappers while any thread is inside a call: a handle
// may be read on one thread and given up on another.
std::size_t g_depth = 0;
std::vector<std::pair<void*, int32_t>> g_retired;

// Releases the held objects above `mark`, last first. A release may run
// Python code (a __del__) that holds more; those are released as well. The
// error pending on entry stays the pending one.
void release_held(std::size_t mark) {
    if (t_held.size() <= mark)
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    while (t_held.size() > mark) {
        PyObject* obj = t_held.back();
        t_held.pop_back();
        Py_DECREF(obj);
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace

PyShCallScope::PyShCallScope() : m_mark(t_held.size()) {
    ++t_depth;
    ++g_depth;
}

PyShCallScope::~PyShCallScope() {
    // Objects held before the thread's outermost scope opened were held
    // outside any scope: they go with it.
    release_held(t_depth == 1 ? 0 : m_mark);
    --t_depth;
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
    try {
        t_held.push_back(obj);
    } catch (...) {
        // Out of memory: the object cannot be kept safely; keeping it for
        // good is the safe side.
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
