// What every `_cast_to`, `_cast_as`, `_cast_from` and `_reinterpret_obj`
// shares, whatever the wrapped kind (class, enumeration, value type,
// placeholder).
#pragma once

#include <Python.h>

#include "base/py_sibling_modules.h"

// The managed handle behind the .Net Object argument of `_reinterpret_obj`
// (borrowed): 1, or 0 with TypeError "_reinterpret_obj() expects a .Net
// Object argument, got a %.100s object" when the reflection module's
// converter refused the value. An error of the converter that is not a
// refusal (anything but a TypeError) is left pending as it is.
int PyShCast_ReinterpretArgument(PyObject* value, void** handle);

// The managed Type handle behind the argument of `_cast_from` (borrowed):
// 1, or 0 with TypeError "_cast_from() expects a .Net Type argument, got a
// %.100s object" when the converter refused the value; its other errors
// are left pending, as for PyShCast_ReinterpretArgument.
int PyShCast_TypeArgument(PyObject* value, void** handle);

// Raises the error of a managed cast that reported status -1 without one.
void PyShCast_SetFailure();

// The cast result of a managed cast status: -1, or any status with an error
// pending, is a failure (NULL, RuntimeError when the managed side set no
// error); 0 is "not castable"; any other status carries the value that
// `make()` builds (a new reference; NULL without an error leaves the result
// without a value). `discard()` gives back what the cast produced when no
// value is built from it.
template <typename Make, typename Discard>
PyObject* PyShCast_Result(int status, Make make, Discard discard) {
    if (status == -1 || PyErr_Occurred()) {
        discard();
        if (!PyErr_Occurred())
            PyShCast_SetFailure();
        return nullptr;
    }
    if (status == 0) {
        discard();
        return PyShCastOpResult_New(0, nullptr);
    }
    PyObject* value = make();
    if (value == nullptr)
        return PyErr_Occurred() ? nullptr : PyShCastOpResult_New(status, nullptr);
    PyObject* result = PyShCastOpResult_New(status, value);
    Py_DECREF(value);
    return result;
}

template <typename Make>
PyObject* PyShCast_Result(int status, Make make) {
    return PyShCast_Result(status, make, [] {});
}

// Raises RuntimeError "<entry point> failed with status <status> without
// reporting an error" unless an error is pending.
void PyShHelper_SetStatusFailure(const char* entry_point, int status);

// Whether a type helper's managed call (`_type_of`, `get_type`,
// `_reinterpret_obj`, `_as_uni_obj`, `_as_uni_enum`), which answers status
// 0 on failure, succeeded: false with an error set (the managed one, or
// the RuntimeError above) after `discard()` gave back what it produced.
template <typename Discard>
bool PyShHelper_Succeeded(const char* entry_point, int status, Discard discard) {
    if (status != 0 && !PyErr_Occurred())
        return true;
    discard();
    PyShHelper_SetStatusFailure(entry_point, status);
    return false;
}

// The result of `_type_of`, whatever the wrapped kind: the Type handle
// (taken over) that btp_TypeOf answered with `status`, converted through
// the reflection module's Type slot; NULL with an error set when the call
// failed, named no type or the Type slot is missing.
PyObject* PyShHelper_TypeOfResult(int status, void* type);

// The cast result of `_cast_from`: the object handle (taken over) converted
// through the reflection module's Object slot, which chooses the Python type.
PyObject* PyShCast_ObjectResult(int status, void* object);
