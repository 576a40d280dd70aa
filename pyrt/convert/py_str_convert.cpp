/*
 * Moves strings, single characters and byte buffers between Python objects and the records or
 * UTF-16 units that managed code reads. On the way in, strings and buffers are lent without a
 * copy, while a Char and the unit view go through a temporary UTF-16 bytes object. On the way out,
 * units are decoded and bytes copied into new Python objects. The converters taking a Python
 * object return 1, or 0 with a Python error set, and the type test comes before the value step
 * that relies on it. A lent pointer is good only while its owner lives: the str, the held view or
 * the holder object.
 */
#include "convert/py_str_convert.h"

#include <cstring>
#include <limits>
#include <new>

#include "base/py_intern_id.h"

namespace {

// Managed strings and chars may hold lone surrogates; they decode to the
// same code points so that they come back unchanged.
constexpr const char* k_utf16_errors = "surrogatepass";
// A non-zero order fixes the decoding, so a leading U+FEFF stays in the text as a character
// instead of being consumed as a mark.
constexpr int k_little_endian = -1;

PyObject* decode_utf16(const char16_t* units, int32_t count) {
    if (count < 0 || (units == nullptr && count != 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid UTF-16 buffer");
        return nullptr;
    }
    // A null pointer passes the test above when count is 0, so the empty str is made without
    // looking at units.
    if (count == 0) {
        return PyUnicode_FromStringAndSize(nullptr, 0);
    }
    int byte_order = k_little_endian;
    // The count is widened before doubling: 2147483647 units are 4294967294 bytes, more than an
    // int32_t holds.
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units),
                                 static_cast<Py_ssize_t>(count) * 2, k_utf16_errors,
                                 &byte_order);
}

// The UTF-16 encoding of a str (little-endian, with a byte-order mark
// first): a new bytes object, or NULL with an error set. A non-str is
// refused as a Char argument.
PyObject* encode_utf16(PyObject* object) {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(object)->tp_name);
        return nullptr;
    }
    if (PyUnicode_READY(object) < 0) {
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return nullptr;
    }
    PyObject* encoded = PyUnicode_AsUTF16String(object);
    if (encoded == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        }
        return nullptr;
    }
    if (!PyBytes_Check(encoded)) {
        PyErr_Format(PyExc_TypeError, "converted string must be bytes-like object, not '%s'",
                     Py_TYPE(encoded)->tp_name);
        Py_DECREF(encoded);
        return nullptr;
    }
    return encoded;
}

// Bytes taken by the mark at the front of what encode_utf16 returns; its users skip them to reach
// the first unit.
constexpr Py_ssize_t k_utf16_mark_size = 2;
constexpr Py_ssize_t k_max_length = std::numeric_limits<int32_t>::max();
// Returns 0, the failure status, so that a caller can return this call directly.
int length_too_big() {
    PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "length", "Int32");
    return 0;
}

}  // namespace

int fn_conv_py_string_to_clr_string(PyObject* object, PyStringArg* arg) {
    if (object == Py_None) {
        // Length -1 marks None, as distinct from an empty str with length 0; the other fields are
        // not written.
        arg->length = -1;
        return 1;
    }
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(object, arg);
}

int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg) {
    if (PyShString_FillArg(object, arg))
        return 1;
    // Why it was refused.
    if (PyUnicode_READY(object) < 0) {
        // PyShString_FillArg cleared the error of its own readiness test, so one has to be set
        // again here.
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
    const int kind = PyUnicode_KIND(object);
    if (kind != PyUnicode_1BYTE_KIND && kind != PyUnicode_2BYTE_KIND &&
        kind != PyUnicode_4BYTE_KIND) {
        PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
        return 0;
    }
    // PyShString_FillArg refuses only a str that is not ready or one that is too long, so after
    // the tests above the length is the reason left.
    return length_too_big();
}

int fn_conv_py_string_to_clr_char(PyObject* object, uint16_t* unit) {
    PyObject* encoded = encode_utf16(object);
    if (encoded == nullptr) {
        return 0;
    }
    int status = 0;
    // One unit makes 2 + 2 = 4 bytes. An empty str gives 2, and a character above U+FFFF gives 6
    // because it needs a surrogate pair; both are refused.
    if (PyBytes_GET_SIZE(encoded) != k_utf16_mark_size + 2) {
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
    } else {
        std::memcpy(unit, PyBytes_AS_STRING(encoded) + k_utf16_mark_size, sizeof(*unit));
        status = 1;
    }
    Py_DECREF(encoded);
    return status;
}

PyObject* fn_conv_clr_char_to_py_string(uint16_t unit) {
    const char16_t units[1] = {static_cast<char16_t>(unit)};
    return decode_utf16(units, 1);
}

int fn_conv_py_bytes_to_clr_bytes(PyObject* object, PyBytesArgBuilder* builder) {
    // View and record come from the same builder, so its destructor sees the held flag that
    // belongs to this view.
    return fn_conv_py_bytes_to_clr_bytes_value(object, builder->view(), builder->get_info());
}

int fn_conv_py_bytes_to_clr_bytes_value(PyObject* object, Py_buffer* view, PyBytesArg* arg) {
    if (object == Py_None) {
        // No view is obtained for None and held is left alone, so the builder has nothing to
        // release.
        arg->length = -1;
        return 1;
    }
    if (!PyObject_CheckBuffer(object)) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    return fn_read_py_buffer(object, view, arg);
}

int fn_read_py_buffer(PyObject* object, Py_buffer* view, PyBytesArg* arg) {
    // Whatever error the exporter raised is replaced by this BufferError.
    if (PyObject_GetBuffer(object, view, PyBUF_SIMPLE) < 0) {
        PyErr_SetString(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // Set before the checks below, so that the view is still released by its owner when one of
    // them fails.
    arg->held = 1;
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    // Must precede the narrowing cast: a length of 2147483648 does not fit the record's int32_t.
    if (view->len > k_max_length) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    arg->length = static_cast<int32_t>(view->len);
    // Points into the exporter's own memory, which is valid only until the view is released.
    arg->data = view->buf;
    return 1;
}

// Failure is told by NULL alone; no Python error is set here.
std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count) {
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
        // Reporting consumes the pending error, so the caller has only the NULL result to go by.
        PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    }
    return text;
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) {
    if (count < 0 || (bytes == nullptr && count != 0)) {
        PyErr_SetString(PyExc_ValueError, "invalid byte buffer");
        return nullptr;
    }
    // The result is a bytearray, so Python code receives a mutable copy independent of the managed
    // memory.
    return PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(bytes),
                                         static_cast<Py_ssize_t>(count));
}

int fn_read_py_string(PyObject* object, PyStringArg* arg) {
    // None is refused here with TypeError, unlike in the argument converter, which turns it into
    // length -1.
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(object, arg);
}

PyObject* fn_write_py_char(uint16_t unit) {
    return fn_conv_clr_char_to_py_string(unit);
}

int32_t fn_get_sizeof_py_byffer() {
    static_assert(sizeof(Py_buffer) == 80, "the managed side allocates 80 bytes");
    return static_cast<int32_t>(sizeof(Py_buffer));
}

void fn_create_py_byffer(void* memory) {
    if (memory != nullptr) {
        // Zeroing leaves the view without an exporter, so releasing it is harmless even if it was
        // never filled.
        std::memset(memory, 0, sizeof(Py_buffer));
    }
}

int fn_read_py_buffer_view(PyObject* object, Py_buffer* view, PyBytesArg* arg) {
    // No builder stands behind this view: the caller has to release it with fn_release_py_buffer,
    // also when a check failed after the view was obtained.
    return fn_read_py_buffer(object, view, arg);
}

void fn_release_py_buffer(Py_buffer* view) {
    // A zeroed or already released view holds no exporter: nothing happens.
    if (view != nullptr) {
        PyBuffer_Release(view);
    }
}

int fn_clbk_ucol_get_unicode_bytes(PyObject* object, PyObject** holder, int32_t* count,
                                   const uint16_t** units) {
    *holder = nullptr;
    *count = 0;
    *units = nullptr;
    PyObject* encoded = encode_utf16(object);
    if (encoded == nullptr) {
        return 0;
    }
    // For "abc" the object has 8 bytes, giving (8 - 2) / 2 = 3 units; an empty str gives 0.
    const Py_ssize_t unit_count = (PyBytes_GET_SIZE(encoded) - k_utf16_mark_size) / 2;
    if (unit_count > k_max_length) {
        // The outputs are still cleared at this point, so the encoded object has to be released
        // here.
        Py_DECREF(encoded);
        return length_too_big();
    }
    *holder = encoded;
    *count = static_cast<int32_t>(unit_count);
    *units = reinterpret_cast<const uint16_t*>(PyBytes_AS_STRING(encoded) + k_utf16_mark_size);
    // The reference from encode_utf16 now belongs to *holder, hence no release on this path.
    return 1;
}
