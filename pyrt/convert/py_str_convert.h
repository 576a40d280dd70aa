// Strings, characters and bytes across the managed boundary.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "base/py_records.h"

// "O&" converter of a String argument: None gives length -1; a str (or
// subclass) is read by the value step. 1, or 0 with a Python error set.
int fn_conv_py_string_to_clr_string(PyObject* object, PyStringArg* arg);
// The value step: fills `arg` with the length, the character width and a
// pointer to the str's own characters (no copy). `object` must be a str; one
// longer than the managed length allows is refused with OverflowError.
// 1, or 0 with a Python error set.
int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg);
// The value step without its errors: true with `arg` filled for a ready str
// whose length the managed side takes; false (nothing set) for any other,
// which the value step refuses with its error. In line wherever it is
// called: the quick way's first look has asked whether the str is ready,
// and the compiler then leaves that test out.
__attribute__((always_inline)) inline bool PyShString_FillArg(PyObject* object, PyStringArg* arg) {
    if (PyUnicode_READY(object) < 0) {
        PyErr_Clear();
        return false;
    }
    // A ready str is of one byte, two byte or four byte kind: its kind is
    // the width of its characters as it stands.
    const Py_ssize_t length = PyUnicode_GET_LENGTH(object);
    if (length > INT32_MAX)
        return false;
    arg->data = PyUnicode_DATA(object);
    arg->char_width = static_cast<int>(PyUnicode_KIND(object));
    arg->length = static_cast<int32_t>(length);
    return true;
}

// "O&" converter of a Char argument: a str of exactly one UTF-16 unit.
int fn_conv_py_string_to_clr_char(PyObject* object, uint16_t* unit);
// A managed char as a str of one character, or NULL with the error set.
// Lone surrogates decode to themselves, as in managed strings.
PyObject* fn_conv_clr_char_to_py_string(uint16_t unit);

// The view and record of one byte[] argument. Declared before the
// arguments are parsed; the destructor releases the view after the call.
class PyBytesArgBuilder {
public:
    PyBytesArgBuilder() : m_view(), m_info{0, -1, nullptr} {}
    ~PyBytesArgBuilder() {
        if (m_info.held != 0) {
            PyBuffer_Release(&m_view);
        }
    }
    PyBytesArgBuilder(const PyBytesArgBuilder&) = delete;
    PyBytesArgBuilder& operator=(const PyBytesArgBuilder&) = delete;

    PyBytesArg* get_info() { return &m_info; }
    PyBytesArgBuilder* get_view() { return this; }
    Py_buffer* view() { return &m_view; }

private:
    Py_buffer m_view;  // first member: get_view() is also the view
    PyBytesArg m_info;
};

// "O&" converter of a byte[] argument: None gives length -1; any object with
// the buffer protocol (C-contiguous, at most 2147483647 bytes) is lent
// without a copy. 1, or 0 with a Python error set; a view obtained is held
// (and released by the builder) also after a failure.
int fn_conv_py_bytes_to_clr_bytes(PyObject* object, PyBytesArgBuilder* builder);
int fn_conv_py_bytes_to_clr_bytes_value(PyObject* object, Py_buffer* view, PyBytesArg* arg);
// The buffer step shared with the managed side's buffer entries.
int fn_read_py_buffer(PyObject* object, Py_buffer* view, PyBytesArg* arg);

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

// Callback entries for managed code.

// read 1: as the value step; a non-str is refused with TypeError.
int fn_read_py_string(PyObject* object, PyStringArg* arg);
// write 13: as fn_conv_clr_char_to_py_string.
PyObject* fn_write_py_char(uint16_t unit);
// buffer 1 to 4: the size of the view memory the managed side allocates
// (sizeof(Py_buffer)), zeroing it, filling it as fn_read_py_buffer does, and
// releasing it.
int32_t fn_get_sizeof_py_byffer();
void fn_create_py_byffer(void* memory);
int fn_read_py_buffer_view(PyObject* object, Py_buffer* view, PyBytesArg* arg);
void fn_release_py_buffer(Py_buffer* view);
// untyped collection 11: the UTF-16 units of a str. *holder receives a new
// reference that keeps the units alive (released by the managed side),
// *count the number of units, *units the first unit. 1, or 0 with an error
// set and the outputs cleared.
int fn_clbk_ucol_get_unicode_bytes(PyObject* object, PyObject** holder, int32_t* count,
                                   const uint16_t** units);
