// Raising an error as the consequence of the one already pending.
#pragma once

#include <Python.h>

#include <cstdarg>

// Raises `type` with the formatted text. When an error is pending, the new
// exception gets it as its cause and context (Python then shows the pending
// error first); otherwise it is raised plainly.
void PyShlErr_ChainFormat(PyObject* type, const char* format, ...);
void PyShlErr_ChainFormatV(PyObject* type, const char* format, va_list args);
