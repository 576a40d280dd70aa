// Raising an error as the consequence of the one already pending.
#pragma once

#include <Python.h>

#include <cstdarg>
#include <cstdint>

// Raises `type` with the formatted text. When an error is pending, the new
// exception gets it as its cause and context (Python then shows the pending
// error first); otherwise it is raised plainly.
void PyShlErr_ChainFormat(PyObject* type, const char* format, ...);
void PyShlErr_ChainFormatV(PyObject* type, const char* format, va_list args);

// The refusal of an argument converter whose managed query (whether the
// object is assignable to the parameter's type) left an error pending: the
// converter's TypeError (its refusal text, formatted) with the managed error
// as its cause. The overload dispatch ends on such an error instead of
// trying a later form.
void PyShConv_QueryFailed(const char* format, ...);
// A mark taken before a conversion, and whether the pending error is a
// query failure raised after that mark.
uint64_t PyShConv_QueryMark();
bool PyShConv_QueryFailedSince(uint64_t mark);
// Whether the pending error is one that no conversion refuses with: an error
// that is not an Exception (KeyboardInterrupt, SystemExit, GeneratorExit) or
// MemoryError. The overload dispatch ends on it as it is, and a helper that
// words a converter's refusal its own way leaves it pending. An Exception
// pending without a value (a text that PyErr_Format could not allocate)
// becomes the MemoryError it lost.
bool PyShConv_ErrorEndsCall();
// After a converter of the other deliverable failed (one reached through a
// capsule slot, whose query failures its own copy of this runtime records):
// the pending error, when it is such a failure (a TypeError caused by the
// managed error, a RuntimeError), is recorded as a query failure here too,
// so that it ends this module's dispatch as well.
void PyShConv_AdoptQueryFailure();
