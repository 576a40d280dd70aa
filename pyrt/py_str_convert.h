// Strings, characters and bytes across the managed boundary.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "py_records.h"

// "O&" value step of a String argument: fills `arg` with the length, the
// character width and a pointer to the str's own characters (no copy).
// `object` must be a str. 1, or 0 with a Python error set.
int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg);

// Builder callbacks handed to the managed side at start-up.

// A new UTF-16 string holding a copy of `count` units; the native receiver
// owns it. NULL for a negative count, for NULL units with a non-zero count
// and when memory is exhausted.
std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count);
// A new str decoded from `count` UTF-16 units, or NULL with the error set.
PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count);
// As above; a decoding error is reported as unraisable, leaving none pending.
PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count);
// A new bytearray holding a copy of `count` bytes, or NULL with the error set.
PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count);
