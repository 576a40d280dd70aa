/*
 * Gives a managed stream the methods of a Python binary file object: the methods pass the
 * wrapper's handle to the stream host and return NULL when the call has left a Python error set.
 * The wrapper's own state is the closed flag, cleared by tp_new, set by close and __exit__, and
 * tested before explicit read, write and position calls. Reads without a size, large reads and
 * line reads share one loop over a growing buffer. Line reads fetch blocks and seek back to the
 * end of the line, so readline, readlines and iteration demand a seekable stream.
 */
#include "placeholders/py_stream_conv.h"

#include <algorithm>
#include <limits>

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "base/py_module_config.h"
#include "convert/py_args.h"
#include "errors/py_exception_chaining.h"
#include "object_host.h"
#include "objects/py_clr_object.h"
#include "placeholders/py_idisposable_conv.h"
#include "placeholders/py_ph_classes.h"
#include "placeholders/py_stream_host.h"

namespace {

// Read and Write take their count as an int32, so a longer transfer has to be cut into pieces of
// at most this size.
constexpr int64_t kPieceMax = std::numeric_limits<int32_t>::max();
// Serves as an ordinary cap, so the reading loop needs no separate case for a missing limit.
constexpr Py_ssize_t kNoLimit = PY_SSIZE_T_MAX;
// A read of up to this many bytes is one managed Read into a buffer of the
// requested size; a larger request grows its buffer as the data arrives.
constexpr int64_t kDirectReadMax = 1 << 20;
// First capacity of a growing buffer. A smaller cap wins: readline(10) starts with 10 bytes.
constexpr Py_ssize_t kFirstChunk = 1024;

const PyHost_ph_Stream& stream_host() { return PyHost_ph_Stream::get_instance(); }

PyShStreamObject* as_stream(PyObject* self) { return reinterpret_cast<PyShStreamObject*>(self); }

void* stream_handle(PyObject* self) { return as_stream(self)->handle; }

// -1 with ValueError when the wrapper is closed.
int check_closed(PyObject* self) {
    if (as_stream(self)->closed == 0)
        return 0;
    PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
    return -1;
}

int check_seekable(PyObject* self) {
    const uint8_t seekable = stream_host().can_seek(stream_handle(self));
    // The error indicator is tested before the value, because the value means nothing once the
    // call has raised. Both outcomes end as a TypeError, with a text that tells a failed check
    // from a stream that can't seek.
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. an "
                             "exception was thrown during 'CanSeek' check");
        return -1;
    }
    if (seekable == 0) {
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner "
                        "stream is not seekable");
        return -1;
    }
    return 0;
}

// One managed Read into [data, data + count); the count stored, or -1.
int64_t read_piece(PyObject* self, char* data, int64_t count) {
    // The cast keeps the value only while count is at most kPieceMax. Callers see to that by
    // clamping, or in read_ through the lower kDirectReadMax.
    const int32_t got = stream_host().read(stream_handle(self), data, static_cast<int32_t>(count));
    if (PyErr_Occurred())
        return -1;
    // Callers add this count to their fill level, so one outside the requested range would make
    // them treat unfilled memory as data.
    if (got < 0 || got > count) {
        wrpPye_tybm_status_error("Read", got);
        return -1;
    }
    return got;
}

// The next capacity of a full buffer of n bytes, at most `cap`; -1 with an
// error set when the buffer cannot grow.
Py_ssize_t grown(Py_ssize_t n, Py_ssize_t cap) {
    if (n == PY_SSIZE_T_MAX) {
        PyErr_SetString(PyExc_OverflowError,
                        "unbounded read returned more bytes than a Python bytes buffer can hold");
        return -1;
    }
    // Small buffers grow in fixed steps, middle ones triple, and large ones gain an eighth.
    // Starting from 1024 the capacities are 5120, 9216, 27648, 82944 and 148480. The last branch
    // compares before it adds, so the sum can't overflow.
    Py_ssize_t next;
    if (n <= 8192)
        next = n + 4096;
    else if (n <= 65536)
        next = 3 * n;
    else if (n < 524288)
        next = n + 65536;
    else
        next = n > PY_SSIZE_T_MAX - n / 8 ? PY_SSIZE_T_MAX : n + n / 8;
    return std::min(next, cap);
}

// One managed Read into the free part of `bytes` (capacity bytes, `filled`
// used), at most kPieceMax bytes; the count stored, or -1.
int64_t read_more(PyObject* stream, PyObject* bytes, Py_ssize_t capacity, Py_ssize_t filled) {
    // The caller must leave free space: with capacity equal to filled the request would be 0
    // bytes, and the resulting 0 would look like the end of the stream.
    const int64_t ask = std::min<int64_t>(capacity - filled, kPieceMax);
    return read_piece(stream, PyBytes_AS_STRING(bytes) + filled, ask);
}

// Grows `bytes` when all its capacity is used, at most to `cap`. 0, or -1
// with an error set and `bytes` released.
int grow_when_full(PyObject** bytes, Py_ssize_t* capacity, Py_ssize_t filled, Py_ssize_t cap) {
    if (filled < *capacity)
        return 0;
    *capacity = grown(*capacity, cap);
    // A failed _PyBytes_Resize frees the object and sets the pointer to NULL, whereas a failed
    // grown() leaves the object alive. Py_XDECREF is right for both.
    if (*capacity < 0 || _PyBytes_Resize(bytes, *capacity) < 0) {
        Py_XDECREF(*bytes);
        return -1;
    }
    return 0;
}

// The bytes object shrunk to `filled`; NULL (released) on failure.
PyObject* finish_bytes(PyObject* bytes, Py_ssize_t filled) {
    // Resizing needs an object nobody else refers to, which holds because the callers created it
    // themselves. The object may move, so the caller must use the returned pointer and drop its
    // own.
    if (filled < PyBytes_GET_SIZE(bytes) && _PyBytes_Resize(&bytes, filled) < 0)
        return nullptr;
    return bytes;
}

// Argument counts 0..1 of the optional-size methods; the size (None or no
// argument keeps the caller's default), or false with an error set.
bool optional_size(PyObject* args, const char* name, int64_t* size) {
    if (fn_check_args_count_out_of_range(PyTuple_GET_SIZE(args), name, 0, 1))
        return false;
    return fn_conv_py_optional_to_ssize_t(args, size) == 1;
}

// ---------------------------------------------------------------------------
// Methods

PyObject* close_(PyObject* self, PyObject*) {
    PyShStreamObject* s = as_stream(self);
    // The flag is set before the error check, so a close that raised still counts as closed and a
    // second call returns None without reaching the host.
    if (s->closed == 0) {
        stream_host().close(s->handle);
        s->closed = 1;
        if (PyErr_Occurred())
            return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* flush_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    stream_host().flush(stream_handle(self));
    return PyShNone_UnlessError();
}

// The host call is the argument, so it has finished before this body runs and any error it raised
// is already visible here.
PyObject* answer(uint8_t value) {
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(value != 0);
}

PyObject* readable_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    return answer(stream_host().can_read(stream_handle(self)));
}

PyObject* seekable_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    return answer(stream_host().can_seek(stream_handle(self)));
}

PyObject* writable_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    return answer(stream_host().can_write(stream_handle(self)));
}

// Failure is told by the error indicator alone; no position value, not even -1, is taken as an
// error mark.
PyObject* position_result(int64_t position) {
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* tell_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    return position_result(stream_host().position(stream_handle(self)));
}

PyObject* seek_(PyObject* self, PyObject* args) {
    Py_ssize_t offset = 0;
    int whence = 0;
    // The arguments are judged before the closed flag, so seek(-1) on a closed stream reports the
    // negative value. Negative offsets are refused for whence 0 only: seek(-4, 2) is passed on to
    // the host.
    if (!PyArg_ParseTuple(args, "n|i:seek", &offset, &whence))
        return nullptr;
    if (whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", offset);
        return nullptr;
    }
    if (check_closed(self) < 0)
        return nullptr;
    return position_result(stream_host().seek(stream_handle(self), offset, whence));
}

PyObject* truncate_(PyObject* self, PyObject* args) {
    if (fn_check_args_count_out_of_range(PyTuple_GET_SIZE(args), "truncate", 0, 1))
        return nullptr;
    // No argument and None both send flag 1 with size 0, while truncate(10) sends flag 0 with size
    // 10. The separate flag keeps truncate(0) distinct from truncate().
    int32_t use_position = 1;
    int64_t size = 0;
    if (PyTuple_GET_SIZE(args) == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &size) != 1)
            return nullptr;
        use_position = 0;
    }
    if (check_closed(self) < 0)
        return nullptr;
    return position_result(stream_host().set_length(stream_handle(self), use_position, size));
}

const char* arg_type_name(PyObject* obj) {
    // Messages then say 'None' where the type name would give 'NoneType'.
    return obj == Py_None ? "None" : Py_TYPE(obj)->tp_name;
}

// A C-contiguous buffer view of obj (writable ones for `writable`); 0, or -1
// with the TypeError of `method`.
int contiguous_view(PyObject* obj, Py_buffer* view, bool writable) {
    const char* kind_error = writable
                                 ? "readinto argument must be read-write bytes-like object, not '%s'"
                                 : "write argument must be bytes-like object, not '%s'";
    // Both flag sets accept strided buffers, so layout is checked separately below and gets its
    // own message. PyBUF_FULL also demands write access, which makes readinto refuse a bytes
    // object.
    const int flags = writable ? PyBUF_FULL : PyBUF_FULL_RO;
    if (!PyObject_CheckBuffer(obj) || PyObject_GetBuffer(obj, view, flags) < 0) {
        // Whatever the exporter raised is dropped in favour of one TypeError that names the
        // argument's type.
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, kind_error, arg_type_name(obj));
        return -1;
    }
    if (!PyBuffer_IsContiguous(view, 'C')) {
        // The view is held by now, so it must be given back before the error return; callers
        // release it only after a result of 0.
        PyBuffer_Release(view);
        PyErr_Format(PyExc_TypeError,
                     writable ? "readinto argument must be read-write contiguous buffer, not '%s'"
                              : "write argument must be contiguous buffer, not '%s'",
                     arg_type_name(obj));
        return -1;
    }
    return 0;
}

PyObject* write_(PyObject* self, PyObject* data) {
    if (check_closed(self) < 0)
        return nullptr;
    Py_buffer view;
    if (contiguous_view(data, &view, false) < 0)
        return nullptr;
    const char* bytes = static_cast<const char*>(view.buf);
    Py_ssize_t written = 0;
    // The body runs at least once, so an empty buffer still makes one managed Write of 0 bytes. A
    // buffer of 3221225472 bytes goes out as 2147483647 and then 1073741825. If a later piece
    // raises, the earlier ones have already been passed to the stream and their count is not
    // returned.
    do {
        const int64_t piece = std::min<int64_t>(view.len - written, kPieceMax);
        stream_host().write(stream_handle(self), bytes + written, static_cast<int32_t>(piece));
        if (PyErr_Occurred())
            break;
        written += piece;
    } while (written < view.len);
    // Reached after success and after an error alike, so the exporter's buffer is never left
    // locked.
    PyBuffer_Release(&view);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromSsize_t(written);
}

PyObject* writelines_(PyObject* self, PyObject* lines) {
    // write_ tests this again for each line, but without the test here an empty iterable would
    // succeed on a closed stream.
    if (check_closed(self) < 0)
        return nullptr;
    PyObject* iterator = PyObject_GetIter(lines);
    if (iterator == nullptr)
        return nullptr;
    PyObject* line;
    // PyIter_Next returns NULL both at the end and on an error, and a failed write leaves the loop
    // with its error set. The result therefore depends on the error indicator after the loop.
    while ((line = PyIter_Next(iterator)) != nullptr) {
        PyObject* done = write_(self, line);
        Py_DECREF(line);
        if (done == nullptr)
            break;
        Py_DECREF(done);
    }
    Py_DECREF(iterator);
    return PyShNone_UnlessError();
}

PyObject* readline_(PyObject* self, PyObject* args) {
    int64_t limit = -1;
    if (!optional_size(args, "readline", &limit))
        return nullptr;
    // Seeking is required because the line reader may fetch bytes beyond the newline and has to
    // move the position back.
    if (check_closed(self) < 0 || check_seekable(self) < 0)
        return nullptr;
    return fn_stream_read_line_impl(self, limit);
}

PyObject* readlines_(PyObject* self, PyObject* args) {
    int64_t hint = -1;
    if (!optional_size(args, "readlines", &hint))
        return nullptr;
    if (check_closed(self) < 0 || check_seekable(self) < 0)
        return nullptr;
    PyObject* lines = PyList_New(0);
    if (lines == nullptr)
        return nullptr;
    // Without a positive hint the list method receives the stream itself and draws the lines
    // through the type's iterator slots.
    if (hint <= 0) {
        PyObject* done = PyObject_CallMethodObjArgs(lines, PyWrpIdList_Extend, self, nullptr);
        if (done == nullptr) {
            Py_DECREF(lines);
            return nullptr;
        }
        Py_DECREF(done);
        return lines;
    }
    int64_t total = 0;
    // The hint is compared before each line, so lines stay whole and the total may pass it: with
    // hint 10 and lines of 6 bytes the totals are 6 and 12, giving two lines. An empty line marks
    // the end and is not appended.
    while (total < hint) {
        PyObject* line = fn_stream_read_line_impl(self, -1);
        if (line == nullptr) {
            Py_DECREF(lines);
            return nullptr;
        }
        const Py_ssize_t length = PyBytes_GET_SIZE(line);
        const int appended = length > 0 ? PyList_Append(lines, line) : 0;
        Py_DECREF(line);
        if (appended < 0) {
            Py_DECREF(lines);
            return nullptr;
        }
        if (length == 0)
            break;
        total += length;
    }
    return lines;
}

PyObject* readinto_(PyObject* self, PyObject* buffer) {
    if (check_closed(self) < 0)
        return nullptr;
    Py_buffer view;
    if (contiguous_view(buffer, &view, true) < 0)
        return nullptr;
    char* data = static_cast<char*>(view.buf);
    Py_ssize_t total = 0;
    // A buffer of up to kPieceMax bytes gets a single Read, and an empty one gets none and yields
    // 0. The loop goes on only after a completely filled piece, so a short read ends the call
    // instead of waiting for more data.
    while (total < view.len) {
        const int64_t piece = std::min<int64_t>(view.len - total, kPieceMax);
        const int64_t got = read_piece(self, data + total, piece);
        if (got < 0)
            break;
        total += got;
        if (got < piece)
            break;
    }
    PyBuffer_Release(&view);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromSsize_t(total);
}

PyObject* read_(PyObject* self, PyObject* args) {
    int64_t size = -1;
    if (!optional_size(args, "read", &size))
        return nullptr;
    if (check_closed(self) < 0)
        return nullptr;
    // The two paths differ in more than the buffer. Up to 1048576 bytes there is one Read, which
    // may return fewer bytes than asked; from 1048577 on the loop reads until the size is reached
    // or the stream ends. A negative size means no limit.
    if (size < 0 || size > kDirectReadMax)
        return fn_stream_read_bytes_impl(self, size);
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (bytes == nullptr)
        return nullptr;
    const int64_t got = read_piece(self, PyBytes_AS_STRING(bytes), size);
    if (got < 0) {
        Py_DECREF(bytes);
        return nullptr;
    }
    return finish_bytes(bytes, static_cast<Py_ssize_t>(got));
}

PyObject* readall_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    return fn_stream_read_bytes_impl(self, -1);
}

// io.UnsupportedOperation, as every file object without a descriptor
// raises it (io.TextIOWrapper and others expect it). It is a ValueError; a
// plain ValueError stands in when what io holds under that name is none.
PyObject* fileno_(PyObject*, PyObject*) {
    PyObject* unsupported = PyShImport_ModuleAttr("io", "UnsupportedOperation");
    if (unsupported == nullptr)
        return nullptr;
    // The class check comes first because the cast to PyTypeObject is valid only for a type
    // object.
    const bool usable =
        PyExceptionClass_Check(unsupported) &&
        PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(unsupported),
                         reinterpret_cast<PyTypeObject*>(PyExc_ValueError));
    PyErr_SetString(usable ? unsupported : PyExc_ValueError, "fileno method is not supported");
    Py_DECREF(unsupported);
    return nullptr;
}

PyObject* isatty_(PyObject* self, PyObject*) {
    if (check_closed(self) < 0)
        return nullptr;
    Py_RETURN_FALSE;
}

PyObject* exit_(PyObject* self, PyObject*) {
    // The closed flag is not consulted, so dispose is called even if close() ran inside the with
    // block. The exception arguments are ignored, and returning None lets an exception from the
    // block go on.
    ObjectHost::get_instance()->dispose(stream_handle(self));
    as_stream(self)->closed = 1;
    return PyShNone_UnlessError();
}

PyObject* closed_get(PyObject* self, void*) { return PyBool_FromLong(as_stream(self)->closed); }

using StreamBuiltins = PyShPhBuiltins<wrpPye_kind_stream>;

PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    PyObject* self = StreamBuiltins::tp_new(type, args, kwargs);
    if (self != nullptr)
        wrpPye_init_fields_stream(as_stream(self));
    return self;
}

// Python file objects cross as themselves: io.RawIOBase, io.BufferedIOBase
// and the sibling module's BufferStream, each looked up when needed.
int stream_fallback(PyObject* obj, VariantArg* out) {
    const struct {
        const char* module;
        PyObject* const* name;
    } classes[] = {
        {"io", &PyWrpIdTypeName_RawIOBase},
        {"io", &PyWrpIdTypeName_BufferedIOBase},
        {"korvex.fluvo", &PyWrpIdTypeName_BufferStream},
    };
    for (const auto& c : classes) {
        const int found = PyShImport_IsInstance(obj, c.module, *c.name);
        if (found < 0)
            return -1;
        if (found > 0) {
            // Kind 2 marks a Python object passed as it is. No reference is taken here, so the
            // caller must keep obj alive while out is in use.
            out->kind = 2;
            out->value = obj;
            return 1;
        }
    }
    return 0;
}

PyGetSetDef stream_getset[] = {
    {const_cast<char*>("closed"), closed_get, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef stream_methods[] = {
    {"close", close_, METH_NOARGS, nullptr},
    {"flush", flush_, METH_NOARGS, nullptr},
    {"readable", readable_, METH_NOARGS, nullptr},
    {"seekable", seekable_, METH_NOARGS, nullptr},
    {"writable", writable_, METH_NOARGS, nullptr},
    {"tell", tell_, METH_NOARGS, nullptr},
    {"seek", seek_, METH_VARARGS, nullptr},
    {"truncate", truncate_, METH_VARARGS, nullptr},
    {"write", write_, METH_O, nullptr},
    {"writelines", writelines_, METH_O, nullptr},
    {"readline", readline_, METH_VARARGS, nullptr},
    {"readlines", readlines_, METH_VARARGS, nullptr},
    {"readinto", readinto_, METH_O, nullptr},
    {"read", read_, METH_VARARGS, nullptr},
    {"readall", readall_, METH_NOARGS, nullptr},
    {"fileno", fileno_, METH_NOARGS, nullptr},
    {"isatty", isatty_, METH_NOARGS, nullptr},
    {"get_type", wrpPye_tybm_get_type, METH_NOARGS, nullptr},
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", exit_, METH_VARARGS, nullptr},
    {"_type_of", StreamBuiltins::type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", StreamBuiltins::cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", wrpPye_tybm_cast_from, METH_O, nullptr},
    {"_is_assignable", StreamBuiltins::is_assignable, METH_O | METH_STATIC, nullptr},
    {"_reinterpret_obj", StreamBuiltins::reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", StreamBuiltins::cast_as, METH_O | METH_STATIC, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyShPhTypeSpec stream_spec() {
    PyShPhTypeSpec s = StreamBuiltins::spec(KORVEX_NAME("_marlux._interop._StreamWrapper"));
    // Instances need room for the fields of PyShStreamObject, including the closed flag that
    // tp_new writes.
    s.basicsize = sizeof(PyShStreamObject);
    s.tp_new = tp_new;  // the kind's own: it also clears the closed flag
    s.tp_iter = wrpPye_bltp_stream_iter;
    s.tp_iternext = wrpPye_bltp_stream_iternext;
    s.methods = stream_methods;
    s.getset = stream_getset;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_stream = {
    &wrpPye_tyds_StreamWrapper, "Stream", wrpPye_stream_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_Stream>, stream_fallback, wrpPye_tybm_reinterpret_class,
};

PyTypeObject wrpPye_tyds_StreamWrapper = wrpPye_tybm_make_type(stream_spec());

int wrpPye_conv_py_to_clr_stream(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_stream, "can't build Stream from '%s'", value,
                                     out);
}

PyObject* wrpPye_conv_clr_to_py_stream(const PyCollectionArg& out) {
    return fn_conv_clr_absobj_to_py_absobj(out, &wrpPye_tyds_StreamWrapper);
}

void wrpPye_tybm_stream_release(void* record) {
    auto* out = static_cast<PyCollectionArg*>(record);
    // A record of kind 2 holds no CLR handle, so there is nothing to release through
    // PyShClrHandle_Release. The pointer is cleared in both cases, so the record can't be used to
    // reach the object again.
    if (out->kind != 2)
        PyShClrHandle_Release(out->value, 0);
    out->value = nullptr;
}

void wrpPye_init_fields_stream(PyShStreamObject* self) { self->closed = 0; }

PyObject* wrpPye_bltp_stream_iter(PyObject* self) {
    // Both checks run when the iterator is requested, so a loop over an unsuitable stream fails
    // before its first line.
    if (check_closed(self) < 0 || check_seekable(self) < 0)
        return nullptr;
    // The stream is its own iterator, hence the new reference. Loops over the same stream share
    // one position, and a second loop continues where the first stopped.
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_stream_iternext(PyObject* self) {
    PyObject* line = fn_stream_read_line_impl(self, -1);
    // A blank line still holds its newline and has length 1, so only the end of the stream gives
    // length 0. A NULL line carries its error to the caller.
    if (line == nullptr || PyBytes_GET_SIZE(line) > 0)
        return line;
    Py_DECREF(line);
    return nullptr;  // the end, no exception
}

// ---------------------------------------------------------------------------
// Reading algorithms

namespace {

// Reads into a new bytes object until the end of the stream or `cap` bytes
// (kNoLimit: no limit), the buffer growing as the data arrives. With `line`
// it stops after the first newline and moves the managed position back to
// just after it.
PyObject* read_bytes(PyObject* stream, Py_ssize_t cap, bool line) {
    // With a cap of 0 the buffer is empty, the first Read asks for 0 bytes and the result is an
    // empty bytes object.
    Py_ssize_t capacity = std::min(cap, kFirstChunk);
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, capacity);
    if (bytes == nullptr)
        return nullptr;
    Py_ssize_t filled = 0;
    for (;;) {
        const int64_t got = read_more(stream, bytes, capacity, filled);
        if (got < 0) {
            Py_DECREF(bytes);
            return nullptr;
        }
        // Only a Read of 0 bytes counts as the end. A short read just goes round again, so data
        // arriving in small parts is still collected.
        if (got == 0)
            return finish_bytes(bytes, filled);
        const Py_ssize_t end = filled + static_cast<Py_ssize_t>(got);
        // Fetched anew in each round, since growing the buffer may have moved it.
        const char* data = PyBytes_AS_STRING(bytes);
        // Only the new bytes are searched; the earlier ones were already found to hold no newline.
        const char* newline =
            line ? static_cast<const char*>(memchr(data + filled, '\n', got)) : nullptr;
        if (newline != nullptr) {
            // For a stream holding ab, a newline and cdef, the first Read returns 7 bytes with the
            // newline at index 2. So line_end is 3 and end is 7, and the seek by -4 from the
            // current position leaves the stream at 3. When the newline is the last byte read, no
            // seek is needed.
            const Py_ssize_t line_end = newline - data + 1;
            if (line_end < end) {
                stream_host().seek(stream_handle(stream), line_end - end, 1);
                if (PyErr_Occurred()) {
                    Py_DECREF(bytes);
                    return nullptr;
                }
            }
            return finish_bytes(bytes, line_end);
        }
        filled = end;
        // Must come before growing: at the cap the capacity can't increase, and the next Read
        // would have no free space.
        if (filled == cap)
            return finish_bytes(bytes, filled);
        // On failure the helper has already released bytes, so another Py_DECREF here would be one
        // too many.
        if (grow_when_full(&bytes, &capacity, filled, cap) < 0)
            return nullptr;
    }
}

}  // namespace

PyObject* fn_stream_read_bytes_impl(PyObject* stream, int64_t target) {
    return read_bytes(stream, target < 0 ? kNoLimit : static_cast<Py_ssize_t>(target), false);
}

PyObject* fn_stream_read_line_impl(PyObject* stream, int64_t limit) {
    // The upper bound is compared before the cast, so a limit too large for Py_ssize_t becomes no
    // limit instead of being cut off.
    const Py_ssize_t cap =
        limit < 0 || limit >= kNoLimit ? kNoLimit : static_cast<Py_ssize_t>(limit);
    return read_bytes(stream, cap, true);
}
