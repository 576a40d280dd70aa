// Callbacks that managed code calls must never let a C++ exception cross
// back into it: the guard turns one into a Python RuntimeError and the
// callback's failure result.
#pragma once

#include <Python.h>

#include <exception>
#include <utility>

template <typename Result, typename Body>
Result PyShClbk_Guard(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        PyErr_Format(PyExc_RuntimeError, "internal error: %s", e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "internal error");
    }
    return failure;
}
