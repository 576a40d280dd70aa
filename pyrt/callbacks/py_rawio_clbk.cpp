/*
 * Drives a Python file object for managed code by calling its methods and turning the answers into
 * plain integers. Reads and writes lend memory through call_with_view, and byte_count then checks
 * the returned count. The helpers that decode an answer accept a NULL result as a failure and
 * release any other, so a call can be nested directly inside them. Negative results differ by
 * callback: -1 is an error for a write, but the end of the data for the single-byte read.
 */
#include "callbacks/py_rawio_clbk.h"

#include "base/py_intern_id.h"
#include "callbacks/py_buffer_view.h"
#include "convert/py_long_convert.h"
#include "errors/py_clbk_guard.h"
#include "errors/py_exception_chaining.h"

namespace {

// Detaches the view after the method raised: the method's own error stays
// the pending one, and a view that Python still holds (the failing frame's
// memoryview) becomes its context.
void release_view_after_error(PyObject* view) {
    PyObject *type, *value, *traceback;
    // The method's error is set aside first, because releasing the view may set an error of its
    // own.
    PyErr_Fetch(&type, &value, &traceback);
    if (fn_release_shlbuffer_view(view) < 0) {
        PyObject *held_type, *held, *held_traceback;
        PyErr_Fetch(&held_type, &held, &held_traceback);
        // Both errors must be real exception instances before one can be linked to the other as
        // its context.
        PyErr_NormalizeException(&held_type, &held, &held_traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        if (held != nullptr && value != nullptr) {
            if (held_traceback != nullptr)
                PyException_SetTraceback(held, held_traceback);
            // The error's own context follows the view's refusal.
            PyObject* context = PyException_GetContext(value);
            if (context != nullptr)
                PyException_SetContext(held, context);
            // PyException_SetContext takes over the reference, so `held` is nulled afterwards to
            // keep the release below from dropping it twice. An error E with context C and the
            // view's refusal H now form the chain E, H, C.
            PyException_SetContext(value, held);
            held = nullptr;
        }
        Py_XDECREF(held_type);
        Py_XDECREF(held);
        Py_XDECREF(held_traceback);
    }
    PyErr_Restore(type, value, traceback);
}

// file.<method>(view) over [data, data + count), the view detached when the
// call is over. The call's result (new reference), or NULL with an error
// set, also when Python kept a buffer of the view.
PyObject* call_with_view(PyObject* file, PyObject* method, void* data, int32_t count,
                         int32_t readonly) {
    PyObject* view = fn_create_shlbuffer_view(data, count, readonly);
    if (view == nullptr)
        return nullptr;
    // Bytes put into a writable view reach `data` only when the view is released, so the memory
    // holds the result only after this function returns. If that release fails, the method's
    // result is dropped and the call counts as failed.
    PyObject* result = PyObject_CallMethodObjArgs(file, method, view, nullptr);
    if (result == nullptr)
        release_view_after_error(view);
    else if (fn_release_shlbuffer_view(view) < 0)
        Py_CLEAR(result);
    return result;
}

// A byte count that a write or readinto returned: None gives 0; a count
// outside [0, count] is refused, since managed code would trust it. -1 on
// failure (error set).
int32_t byte_count(PyObject* result, int32_t count, const char* method) {
    if (result == nullptr)
        return -1;
    int32_t value = 0;
    int ok = 1;
    // None skips the conversion and leaves the count at 0.
    if (result != Py_None)
        ok = fn_conv_py_long_to_clr_int32(result, &value);
    Py_DECREF(result);
    if (!ok)
        return -1;
    // For a buffer of 4 bytes, 4 is accepted, while 5 or -1 raises ValueError.
    if (value < 0 || value > count) {
        PyErr_Format(PyExc_ValueError, "%s() returned %d for a buffer of %d bytes", method,
                     static_cast<int>(value), static_cast<int>(count));
        return -1;
    }
    return value;
}

int64_t position(PyObject* result) {
    if (result == nullptr)
        return -1;
    int64_t value = 0;
    const int ok = fn_conv_py_long_to_clr_int64(result, &value);
    Py_DECREF(result);
    // A file that itself answers -1 gives the same number as a failure; only a pending error tells
    // the two apart.
    return ok ? value : -1;
}

// An exact bool answer; 1, 0, or -1 with an error set.
int bool_answer(PyObject* result) {
    if (result == nullptr)
        return -1;
    uint8_t value = 0;
    const int ok = fn_conv_py_bool_to_clr_bool(result, &value);
    Py_DECREF(result);
    return ok ? (value != 0 ? 1 : 0) : -1;
}

// 1 when the file is closed, 0 when open, -1 with an error set.
int is_closed(PyObject* file) {
    // `closed` is an attribute, not a method, so it is read and not called. A failed read arrives
    // as NULL and comes out as -1.
    const int closed = bool_answer(PyObject_GetAttr(file, PyWrpIdRawIo_Closed));
    if (closed < 0)
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "An error occurred while checking if the stream is closed");
    return closed;
}

// `closed`, then the answer of file.<method>(): 1 or 0, -1 on failure.
int32_t ability(PyObject* file, PyObject* method) {
    // A closed file is answered with 0 before its method is called, since the methods of Python's
    // io classes raise ValueError on a closed file.
    const int closed = is_closed(file);
    if (closed != 0)
        return closed < 0 ? -1 : 0;
    return bool_answer(PyObject_CallMethodObjArgs(file, method, nullptr));
}

int64_t length_failure() {
    // Whichever step failed, its own error is still pending when this TypeError is chained to it.
    PyShlErr_ChainFormat(PyExc_TypeError,
                         "While calculating the length of the stream, an error occurred.");
    return -1;
}

PyObject* seek_call(PyObject* file, int64_t offset, int whence) {
    PyObject* offset_obj = PyLong_FromLongLong(offset);
    // Each step runs only if the one before it worked, so the first error stays pending and NULL
    // is returned.
    PyObject* whence_obj = offset_obj != nullptr ? PyLong_FromLong(whence) : nullptr;
    PyObject* result = whence_obj != nullptr
                           ? PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, offset_obj,
                                                        whence_obj, nullptr)
                           : nullptr;
    Py_XDECREF(offset_obj);
    Py_XDECREF(whence_obj);
    return result;
}

}  // namespace

int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t count) {
    return PyShClbk_Guard<int32_t>(-1, [&] {
        // The view is read-only: Python cannot write into the managed memory.
        PyObject* result =
            call_with_view(file, PyWrpIdRawIo_Write, const_cast<void*>(data), count, 1);
        return byte_count(result, count, "write");
    });
}

int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value) {
    // Only the low 8 bits are written: 0x141 gives 0x41. The byte is a local outside the lambda,
    // so it outlives the view over it.
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    return PyShClbk_Guard<int32_t>(-1, [&] {
        return byte_count(call_with_view(file, PyWrpIdRawIo_Write, &byte, 1, 1), 1, "write");
    });
}

int32_t fn_clbk_rawio_read(PyObject* file, void* data, int32_t count) {
    return PyShClbk_Guard<int32_t>(-1, [&] {
        // A readinto() that returns None gives 0 here, just like the end of the data.
        return byte_count(call_with_view(file, PyWrpIdRawIo_ReadInto, data, count, 0), count,
                          "readinto");
    });
}

int32_t fn_clbk_rawio_readbyte(PyObject* file) {
    return PyShClbk_Guard<int32_t>(-2, [&]() -> int32_t {
        unsigned char byte = 0;
        PyObject* result = call_with_view(file, PyWrpIdRawIo_ReadInto, &byte, 1, 0);
        // None means that no data is ready yet, which must not be taken for the end of the data,
        // so it is caught before byte_count turns it into 0.
        if (result == Py_None) {
            Py_DECREF(result);
            PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
            return -2;
        }
        const int32_t got = byte_count(result, 1, "readinto");
        if (got < 0)
            return -2;
        // The byte is unsigned, so 0xFF returns 255 and cannot be confused with -1 for the end or
        // -2 for an error.
        return got == 0 ? -1 : byte;
    });
}

int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t origin) {
    // The origin is passed on unchanged: 0, 1 and 2 mean start, current position and end in .NET's
    // SeekOrigin and in Python alike.
    return PyShClbk_Guard<int64_t>(-1, [&] { return position(seek_call(file, offset, origin)); });
}

int32_t fn_clbk_rawio_flush(PyObject* file) {
    return PyShClbk_Guard<int32_t>(-1, [&] {
        PyObject* result = PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Flush, nullptr);
        if (result == nullptr)
            return -1;
        Py_DECREF(result);
        return 0;
    });
}

void fn_clbk_rawio_close(PyObject* file) {
    PyObject *type, *value, *traceback;
    // An error may already be pending when the file is closed. It is set aside so that close()
    // runs without it, and restored at the end.
    PyErr_Fetch(&type, &value, &traceback);
    PyShClbk_Guard<int>(0, [&] {
        PyObject* result = PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Close, nullptr);
        if (result == nullptr)
            return -1;
        Py_DECREF(result);
        return 0;
    });
    // There is no result to carry a failure, so it is reported as unraisable, which also clears it
    // before the earlier error is restored.
    if (PyErr_Occurred())
        PyErr_WriteUnraisable(file);
    PyErr_Restore(type, value, traceback);
}

int32_t fn_clbk_rawio_readable(PyObject* file) {
    return PyShClbk_Guard<int32_t>(-1, [&] { return ability(file, PyWrpIdRawIo_Readable); });
}

int32_t fn_clbk_rawio_writable(PyObject* file) {
    return PyShClbk_Guard<int32_t>(-1, [&] { return ability(file, PyWrpIdRawIo_Writable); });
}

int32_t fn_clbk_rawio_seekable(PyObject* file) {
    return PyShClbk_Guard<int32_t>(-1, [&] { return ability(file, PyWrpIdRawIo_Seekable); });
}

int64_t fn_clbk_rawio_tell(PyObject* file) {
    return PyShClbk_Guard<int64_t>(-1, [&] {
        return position(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Tell, nullptr));
    });
}

int64_t fn_clbk_rawio_length(PyObject* file) {
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t {
        const int closed = is_closed(file);
        // Besides -1 for an error, the length has two answers without one: -3 for a closed file
        // and -2 for a file that cannot seek.
        if (closed != 0)
            return closed < 0 ? -1 : -3;
        const int seekable =
            bool_answer(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seekable, nullptr));
        if (seekable < 0)
            return length_failure();
        if (seekable == 0)
            return -2;
        // The length is found by seeking: for a file of 100 bytes at position 40, the calls return
        // 40, then 100, then go back to 40, and the result is 100.
        PyObject* current = seek_call(file, 0, 1);
        if (current == nullptr)
            return length_failure();
        PyObject* end = seek_call(file, 0, 2);
        PyObject* back = end != nullptr
                             ? PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, current, nullptr)
                             : nullptr;
        Py_DECREF(current);
        if (back == nullptr) {
            Py_XDECREF(end);
            return length_failure();
        }
        Py_DECREF(back);
        // The end position is converted only after the file is back at its old place, so a failed
        // conversion does not leave it at the end.
        const int64_t length = position(end);
        if (length == -1 && PyErr_Occurred())
            return length_failure();
        return length;
    });
}
