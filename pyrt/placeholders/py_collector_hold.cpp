#include "placeholders/py_collector_hold.h"

#include "objects/py_call_scope.h"

namespace {

#if PY_VERSION_HEX < 0x030A0000
// Before 3.10 the collector is switched through the functions of the `gc`
// module, taken once and kept.
struct CollectorSwitch {
    PyObject* isenabled = nullptr;
    PyObject* disable = nullptr;
    PyObject* enable = nullptr;
};

CollectorSwitch* collector_switch() {
    static CollectorSwitch functions;
    if (functions.enable != nullptr)
        return &functions;
    PyObject* gc = PyImport_ImportModule("gc");
    if (gc == nullptr)
        return nullptr;
    PyObject* isenabled = PyObject_GetAttrString(gc, "isenabled");
    PyObject* disable = isenabled != nullptr ? PyObject_GetAttrString(gc, "disable") : nullptr;
    PyObject* enable = disable != nullptr ? PyObject_GetAttrString(gc, "enable") : nullptr;
    Py_DECREF(gc);
    if (enable == nullptr) {
        Py_XDECREF(isenabled);
        Py_XDECREF(disable);
        return nullptr;
    }
    functions.isenabled = isenabled;
    functions.disable = disable;
    functions.enable = enable;
    return &functions;
}

// Calls a switch function; 0, or -1 with an error set.
int call_switch(PyObject* function, int* answer) {
    PyObject* result = PyObject_CallFunctionObjArgs(function, nullptr);
    if (result == nullptr)
        return -1;
    if (answer != nullptr)
        *answer = PyObject_IsTrue(result);
    Py_DECREF(result);
    return answer != nullptr && *answer < 0 ? -1 : 0;
}

// 1 when the collector was on and is now off, 0 when it was off, -1 with an
// error set.
int collector_off() {
    CollectorSwitch* functions = collector_switch();
    if (functions == nullptr)
        return -1;
    int enabled = 0;
    if (call_switch(functions->isenabled, &enabled) < 0)
        return -1;
    if (enabled == 0)
        return 0;
    return call_switch(functions->disable, nullptr) < 0 ? -1 : 1;
}

void collector_on() {
    // Taken by the hold that turned the collector off.
    if (call_switch(collector_switch()->enable, nullptr) < 0)
        PyErr_Clear();
}
#else
int collector_off() { return PyGC_Disable(); }
void collector_on() { PyGC_Enable(); }
#endif

}  // namespace

PyShCollectorHold::PyShCollectorHold(bool when) {
    if (!when)
        return;
    PyShCollectorHolds& holds = PyShCallScope_CollectorHolds();
    if (holds.open == 0) {
        // An error already pending (none, as the reads begin) is kept apart.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        const int off = collector_off();
        if (type != nullptr) {
            if (off < 0)
                PyErr_Clear();
            PyErr_Restore(type, value, traceback);
        }
        if (off < 0) {
            m_state = -1;
            return;
        }
        // Only ever set here: the first import of `gc` may have let another
        // thread's hold open and turn the collector off meanwhile.
        if (off == 1)
            holds.restore = 1;
    }
    ++holds.open;
    m_state = 1;
}

PyShCollectorHold::~PyShCollectorHold() {
    if (m_state != 1)
        return;
    PyShCollectorHolds& holds = PyShCallScope_CollectorHolds();
    if (--holds.open != 0 || holds.restore == 0)
        return;
    holds.restore = 0;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    collector_on();
    PyErr_Restore(type, value, traceback);
}
