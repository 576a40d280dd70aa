/*
 * Raises errors on top of the one already pending and tracks which of them came from a failed
 * managed query. A query failure goes through the chaining function, then is counted and
 * remembered by the address of its exception object. A caller takes the mark before a conversion
 * and asks afterwards whether the pending error is such a failure. Looking at the pending error's
 * value means fetching it, which clears it, so it is put back or replaced before returning.
 */
#include "errors/py_exception_chaining.h"

void PyShlErr_ChainFormatV(PyObject* type, const char* format, va_list args) {
    if (!PyErr_Occurred()) {
        PyErr_FormatV(type, format, args);
        return;
    }
    PyObject* old_type = nullptr;
    PyObject* old_value = nullptr;
    PyObject* old_tb = nullptr;
    // Taken out before formatting, since PyErr_FormatV replaces whatever is pending. Normalizing
    // makes the value an exception instance, which can carry the traceback and serve as a cause.
    PyErr_Fetch(&old_type, &old_value, &old_tb);
    PyErr_NormalizeException(&old_type, &old_value, &old_tb);
    if (old_tb != nullptr) {
        if (old_value != nullptr) {
            PyException_SetTraceback(old_value, old_tb);
        }
        Py_DECREF(old_tb);
    }
    Py_XDECREF(old_type);

    PyErr_FormatV(type, format, args);

    PyObject* new_type = nullptr;
    PyObject* new_value = nullptr;
    PyObject* new_tb = nullptr;
    PyErr_Fetch(&new_type, &new_value, &new_tb);
    PyErr_NormalizeException(&new_type, &new_value, &new_tb);
    if (new_value != nullptr && old_value != nullptr) {
        // Two references are given away below: the one from PyErr_Fetch and this one.
        Py_INCREF(old_value);
        PyException_SetCause(new_value, old_value);    // steals
        PyException_SetContext(new_value, old_value);  // steals
    } else {
        Py_XDECREF(old_value);
    }
    PyErr_Restore(new_type, new_value, new_tb);
}

void PyShlErr_ChainFormat(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyShlErr_ChainFormatV(type, format, args);
    va_end(args);
}

namespace {

// The query failures raised so far, and the error the last one raised
// (compared, never read: it may be gone by now).
uint64_t g_query_failures = 0;
PyObject* g_last_query_failure = nullptr;

}  // namespace

void PyShConv_QueryFailed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyShlErr_ChainFormatV(PyExc_TypeError, format, args);
    va_end(args);
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    ++g_query_failures;
    g_last_query_failure = value;
    PyErr_Restore(type, value, traceback);
}

uint64_t PyShConv_QueryMark() {
    return g_query_failures;
}

bool PyShConv_QueryFailedSince(uint64_t mark) {
    // With a mark of 3 and one failure since, the count is 4, yet another error may have replaced
    // that failure, so the address is compared too. The address alone could match an older failure
    // already freed.
    if (g_query_failures == mark || !PyErr_Occurred())
        return false;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    const bool same = value != nullptr && value == g_last_query_failure;
    PyErr_Restore(type, value, traceback);
    return same;
}

bool PyShConv_ErrorEndsCall() {
    if (PyErr_Occurred() == nullptr)
        return false;
    if (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError))
        return true;
    // A refusal without a value is one whose text could not be made:
    // PyErr_Format sets its error without one when the text's allocation
    // fails, and the MemoryError is lost. It is that MemoryError again.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (value != nullptr) {
        PyErr_Restore(type, value, traceback);
        return false;
    }
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    PyErr_NoMemory();
    return true;
}

void PyShConv_AdoptQueryFailure() {
    if (!PyErr_ExceptionMatches(PyExc_TypeError))
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    // The cause can be read only from an instance, and the address recorded below must be that of
    // the final exception object.
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* cause = value != nullptr ? PyException_GetCause(value) : nullptr;
    auto* managed = reinterpret_cast<PyTypeObject*>(PyExc_RuntimeError);
    if (cause != nullptr && PyObject_TypeCheck(cause, managed)) {
        ++g_query_failures;
        g_last_query_failure = value;
    }
    Py_XDECREF(cause);
    PyErr_Restore(type, value, traceback);
}
