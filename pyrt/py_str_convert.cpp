/*
 * Moves text and bytes between Python objects and managed buffers. Toward the managed side a str
 * is lent in place; toward Python, UTF-16 units and bytes are copied into new objects. Both str
 * builders share decode_utf16 and differ in what they do with a decoding error.
 */
#include "py_str_convert.h"

#include <new>

#include "py_intern_id.h"

namespace {

// Managed strings may hold lone surrogates; they decode to the same code
// points so that they come back unchanged.
constexpr const char* k_utf16_errors = "surrogatepass";
// With the order fixed, the decoder keeps a leading byte order mark as a character instead of
// consuming it.
constexpr int k_little_endian = -1;

PyObject* decode_utf16(const char16_t* units, int32_t count) {
    if (count < 0 || (units == nullptr && count != 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid UTF-16 buffer");
        return nullptr;
    }
    if (count == 0) {
        return PyUnicode_FromStringAndSize(nullptr, 0);
    }
    int byte_order = k_little_endian;
    // The decoder takes a size in bytes, so the count is widened before doubling: 1,500,000,000
    // units make 3,000,000,000 bytes, too many for int32_t.
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units),
                                 static_cast<Py_ssize_t>(count) * 2, k_utf16_errors,
                                 &byte_order);
}

}  // namespace

int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg) {
    if (PyUnicode_READY(object) < 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
    const int kind = PyUnicode_KIND(object);
    if (kind != PyUnicode_1BYTE_KIND && kind != PyUnicode_2BYTE_KIND &&
        kind != PyUnicode_4BYTE_KIND) {
        PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
        return 0;
    }
    // The pointer is borrowed and is valid only while the str lives. The kind equals the bytes per
    // character, while the length counts characters: a str of "a" and U+20AC gives width 2 and
    // length 2, so 4 bytes of data.
    arg->data = PyUnicode_DATA(object);
    arg->char_width = kind;
    arg->length = static_cast<int32_t>(PyUnicode_GET_LENGTH(object));
    return 1;
}

std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count) {
    // Bad input gives NULL without setting a Python error.
    if (count < 0 || (units == nullptr && count != 0)) {
        return nullptr;
    }
    // Managed code calls this: an allocation failure must not unwind into it.
    try {
        return count == 0 ? new std::u16string() : new std::u16string(units, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count) {
    return decode_utf16(units, count);
}

PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count) {
    PyObject* text = decode_utf16(units, count);
    if (text == nullptr && PyErr_Occurred()) {
        PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    }
    return text;
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) {
    // An empty buffer may come with a NULL pointer and gives an empty bytearray.
    if (count < 0 || (bytes == nullptr && count != 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid byte buffer");
        return nullptr;
    }
    return PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(bytes),
                                         static_cast<Py_ssize_t>(count));
}
