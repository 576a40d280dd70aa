// Records that cross into managed code, and the Python object of every
// wrapped managed class or struct. Layouts are fixed: the managed side reads
// and writes them by offset.
#pragma once

#include <Python.h>

#include <cstdint>

// The Python object of a native value type: the object header followed by
// its record and nothing else (no managed handle, nothing to release).
template <typename Record>
struct PyShValueObject {
    PyObject_HEAD
    Record record;
};

// A tagged argument; how `value` is read depends on the declared parameter.
struct VariantArg {
    int32_t kind;
    void* value;
};
static_assert(sizeof(VariantArg) == 16, "VariantArg layout");

// Written by managed code for a result declared as an interface.
struct PyObjectOutArg {
    void* handle;
    int64_t key;
};
static_assert(sizeof(PyObjectOutArg) == 16, "PyObjectOutArg layout");

// Written by managed code for a list, collection or stream result.
struct PyCollectionArg {
    int32_t kind;
    void* value;
    int64_t key;
};
static_assert(sizeof(PyCollectionArg) == 24, "PyCollectionArg layout");

// A managed String argument pointing at the str's own characters.
struct PyStringArg {
    int32_t length;      // characters, -1 for None
    int32_t char_width;  // 1, 2 or 4
    const void* data;
};

// A managed byte[] argument pointing at an exporter's memory.
struct PyBytesArg {
    int32_t held;    // 1 while a buffer view is held
    int32_t length;  // bytes, -1 for None
    void* data;
};

// Every wrapped managed object: the header and one owned handle, with the
// count of call scopes opened when the handle came to Python (the calls that
// began before cannot have been lent it; objects/py_call_scope.h).
struct PyClrObject {
    PyObject_HEAD
    void* handle;
    uint64_t since;
};
