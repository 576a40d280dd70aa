/* korvex.fluvo stand-in: version attributes and BufferStream, an in-memory
 * binary stream that behaves like io.BytesIO for the methods it has, without
 * deriving from the io base classes. */
#include "sibling.h"

#include <string.h>

/* Implements an in-memory byte stream as a CPython extension type, backed by one growable heap
   buffer with a content size and a position. Writes, and the initial bytes given to the
   constructor, go through put_bytes, which calls reserve to grow the buffer; reads copy out what
   remaining allows and advance the position. Apart from close, the exit method and the closed
   property, the Python-level methods first pass check_open, which raises ValueError after a close.
   Calling the initializer again resets the stream to open and empty. Module initialization
   registers the type on a new module. */
typedef struct {
    PyObject_HEAD
    char* data;
    /* Never exceeds capacity. Bytes from size up to capacity hold leftovers or uninitialized
       memory, so they must not be exposed before being written or zeroed. */
    Py_ssize_t size;     /* bytes of content */
    Py_ssize_t capacity; /* bytes allocated */
    Py_ssize_t pos;      /* may lie beyond size after a seek */
    int closed;
} BufferStreamObject;

static PyTypeObject BufferStream_Type;

/* Returns 0 for an open stream, or -1 with ValueError set, so callers can return NULL at once. */
static int check_open(BufferStreamObject* self)
{
    if (self->closed) {
        PyErr_SetString(PyExc_ValueError, "I/O operation on closed file.");
        return -1;
    }
    return 0;
}

/* Ensures room for needed bytes and leaves size and pos alone. Capacity starts at 64 and doubles,
   which keeps repeated small writes cheap: a request for 200 goes 64, 128, 256. */
static int reserve(BufferStreamObject* self, Py_ssize_t needed)
{
    if (needed <= self->capacity)
        return 0;
    Py_ssize_t capacity = self->capacity > 0 ? self->capacity : 64;
    while (capacity < needed) {
        /* Another doubling would overflow Py_ssize_t, so the exact request is used instead. */
        if (capacity > PY_SSIZE_T_MAX / 2) {
            capacity = needed;
            break;
        }
        capacity *= 2;
    }
    /* The result goes into a local because a failed realloc leaves the old block valid; data and
       capacity then still describe it. */
    char* data = PyMem_Realloc(self->data, (size_t)capacity);
    if (data == NULL) {
        PyErr_NoMemory();
        return -1;
    }
    self->data = data;
    self->capacity = capacity;
    return 0;
}

/* Writes n bytes at the position, filling a gap before it with zeros. */
static int put_bytes(BufferStreamObject* self, const char* bytes, Py_ssize_t n)
{
    /* An empty write changes nothing, even with the position beyond the end: no gap is filled and
       size stays the same. */
    if (n == 0)
        return 0;
    /* Tested by subtraction because pos + n could itself overflow; a seek can place pos near the
       maximum without allocating anything. */
    if (self->pos > PY_SSIZE_T_MAX - n) {
        PyErr_NoMemory();
        return -1;
    }
    Py_ssize_t end = self->pos + n;
    if (reserve(self, end) < 0)
        return -1;
    /* With size 3 and pos 5, writing two bytes zeroes offsets 3 and 4, stores at 5 and 6, and
       makes size 7. */
    if (self->pos > self->size)
        memset(self->data + self->size, 0, (size_t)(self->pos - self->size));
    memcpy(self->data + self->pos, bytes, (size_t)n);
    self->pos = end;
    /* Overwriting inside the existing content must not shorten it, so size only grows here. */
    if (end > self->size)
        self->size = end;
    return 0;
}

/* Gives 0 rather than a negative count when a seek has moved the position past the end. */
static Py_ssize_t remaining(BufferStreamObject* self)
{
    return self->pos < self->size ? self->size - self->pos : 0;
}

/* A size argument: None or a negative integer mean "no limit" (-1). */
static int convert_size(PyObject* arg, Py_ssize_t* out)
{
    /* Follows the converter protocol of the O& format: 1 for success, 0 for failure with an
       exception set. */
    if (arg == NULL || arg == Py_None) {
        *out = -1;
        return 1;
    }
    if (!PyIndex_Check(arg)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'",
                     Py_TYPE(arg)->tp_name);
        return 0;
    }
    /* Passing OverflowError makes an oversized integer raise instead of being clipped silently. */
    Py_ssize_t n = PyNumber_AsSsize_t(arg, PyExc_OverflowError);
    /* -1 is also a legitimate argument, so only a pending exception tells failure apart from it.
       Other negative values pass through, as callers test for size < 0. */
    if (n == -1 && PyErr_Occurred())
        return 0;
    *out = n;
    return 1;
}

static int buffer_stream_init(PyObject* op, PyObject* args, PyObject* kwds)
{
    static char* keywords[] = {"initial_bytes", NULL};
    BufferStreamObject* self = (BufferStreamObject*)op;
    PyObject* initial = NULL;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|O:BufferStream", keywords, &initial))
        return -1;
    /* The old buffer and its capacity are kept for reuse; only the content is dropped. */
    self->size = 0;
    self->pos = 0;
    self->closed = 0;
    if (initial != NULL && initial != Py_None) {
        Py_buffer view;
        if (PyObject_GetBuffer(initial, &view, PyBUF_SIMPLE) < 0)
            return -1;
        int rc = put_bytes(self, view.buf, view.len);
        /* Released before rc is examined, so the exporter is unlocked on the failure path too. */
        PyBuffer_Release(&view);
        if (rc < 0)
            return -1;
        /* put_bytes left the position at the end; reading has to start at the first byte. */
        self->pos = 0;
    }
    return 0;
}

static void buffer_stream_dealloc(PyObject* op)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    /* data may be NULL here, after a close or when nothing was ever stored; PyMem_Free accepts
       that. */
    PyMem_Free(self->data);
    Py_TYPE(op)->tp_free(op);
}

static PyObject* buffer_stream_read(PyObject* op, PyObject* args)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    Py_ssize_t size = -1;
    /* Arguments are parsed first because converting the size can run a Python __index__ method
       that closes the stream; check_open then sees the final state. */
    if (!PyArg_ParseTuple(args, "|O&:read", convert_size, &size) || check_open(self) < 0)
        return NULL;
    Py_ssize_t available = remaining(self);
    if (size < 0 || size > available)
        size = available;
    /* The empty literal avoids pointer arithmetic on a NULL buffer or beyond the content when
       there is nothing to read. */
    PyObject* result = PyBytes_FromStringAndSize(size > 0 ? self->data + self->pos : "", size);
    /* The position moves only once the bytes object exists, so a failed allocation loses no data. */
    if (result != NULL)
        self->pos += size;
    return result;
}

static PyObject* buffer_stream_readline(PyObject* op, PyObject* args)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    Py_ssize_t size = -1;
    if (!PyArg_ParseTuple(args, "|O&:readline", convert_size, &size) || check_open(self) < 0)
        return NULL;
    Py_ssize_t available = remaining(self);
    if (size < 0 || size > available)
        size = available;
    if (size > 0) {
        const char* start = self->data + self->pos;
        const char* nl = memchr(start, '\n', (size_t)size);
        /* The newline counts as part of the line. For "ab\ncd" from position 0 the size becomes 3;
           with a limit of 2 the search misses the newline and "ab" is returned. */
        if (nl != NULL)
            size = nl - start + 1;
    }
    PyObject* result = PyBytes_FromStringAndSize(size > 0 ? self->data + self->pos : "", size);
    if (result != NULL)
        self->pos += size;
    return result;
}

static PyObject* buffer_stream_readinto(PyObject* op, PyObject* args)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    Py_buffer view;
    if (!PyArg_ParseTuple(args, "w*:readinto", &view))
        return NULL;
    if (check_open(self) < 0) {
        /* The parsed w* argument holds a buffer that must be released on every path after parsing. */
        PyBuffer_Release(&view);
        return NULL;
    }
    Py_ssize_t n = remaining(self);
    if (n > view.len)
        n = view.len;
    if (n > 0) {
        memcpy(view.buf, self->data + self->pos, (size_t)n);
        self->pos += n;
    }
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(n);
}

static PyObject* buffer_stream_write(PyObject* op, PyObject* arg)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    if (check_open(self) < 0)
        return NULL;
    Py_buffer view;
    if (PyObject_GetBuffer(arg, &view, PyBUF_SIMPLE) < 0)
        return NULL;
    /* All bytes are stored or none, so a successful call reports the full length. */
    int rc = put_bytes(self, view.buf, view.len);
    Py_ssize_t n = view.len;
    PyBuffer_Release(&view);
    return rc < 0 ? NULL : PyLong_FromSsize_t(n);
}

static PyObject* buffer_stream_seek(PyObject* op, PyObject* args)
{
    BufferStreamObject* self = (BufferStreamObject*)op;
    Py_ssize_t pos;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "n|i:seek", &pos, &whence) || check_open(self) < 0)
        return NULL;
    if (whence == 0) {
        if (pos < 0)
            return PyErr_Format(PyExc_ValueError, "negative seek value %zd", pos);
    } else if (whence == 1) {
        /* The position is never negative, so this subtraction cannot overflow, and adding a
           negative offset cannot underflow. */
        if (pos > PY_SSIZE_T_MAX - self->pos)
            return PyErr_Format(PyExc_OverflowError, "new position too large");
        pos += self->pos;
    } else if (whence == 2) {
        if (pos > PY_SSIZE_T_MAX - self->size)
            return PyErr_Format(PyExc_OverflowError, "new position too large");
        pos += self->size;
    } else {
        return PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
    }
    /* Relative seeks before the start stop at 0: with size 10, an offset of -20 from the end gives
       -10, then 0. Seeking past the end is allowed and allocates nothing. */
    self->pos = pos < 0 ? 0 : pos;
    return PyLong_FromSsize_t(self->pos);
}

static PyObject* buffer_stream_tell(PyObject* op, PyObject* unused)
{
    (void)unused;
    BufferStreamObject* self = (BufferStreamObject*)op;
    return check_open(self) < 0 ? NULL : PyLong_FromSsize_t(self->pos);
}

static PyObject* buffer_stream_getvalue(PyObject* op, PyObject* unused)
{
    (void)unused;
    BufferStreamObject* self = (BufferStreamObject*)op;
    if (check_open(self) < 0)
        return NULL;
    /* Copies the whole content regardless of the position, which stays where it is. */
    return PyBytes_FromStringAndSize(self->size > 0 ? self->data : "", self->size);
}

static PyObject* buffer_stream_close(PyObject* op, PyObject* unused)
{
    (void)unused;
    BufferStreamObject* self = (BufferStreamObject*)op;
    /* Closing twice is harmless, since the second call frees NULL. Pointer and capacity are
       cleared together so that reserve allocates afresh if the object is initialized again. */
    self->closed = 1;
    PyMem_Free(self->data);
    self->data = NULL;
    self->size = self->capacity = self->pos = 0;
    Py_RETURN_NONE;
}

/* flush, readable, writable, seekable: true answers for an open stream. */
static PyObject* buffer_stream_flush(PyObject* op, PyObject* unused)
{
    (void)unused;
    if (check_open((BufferStreamObject*)op) < 0)
        return NULL;
    Py_RETURN_NONE;
}

static PyObject* buffer_stream_true(PyObject* op, PyObject* unused)
{
    (void)unused;
    if (check_open((BufferStreamObject*)op) < 0)
        return NULL;
    Py_RETURN_TRUE;
}

static PyObject* buffer_stream_enter(PyObject* op, PyObject* unused)
{
    (void)unused;
    if (check_open((BufferStreamObject*)op) < 0)
        return NULL;
    /* The caller receives its own reference to the stream. */
    Py_INCREF(op);
    return op;
}

static PyObject* buffer_stream_exit(PyObject* op, PyObject* args)
{
    (void)args;
    /* Returns None, which is false, so an exception raised in the with block propagates. */
    return buffer_stream_close(op, NULL);
}

static PyObject* buffer_stream_get_closed(PyObject* op, void* closure)
{
    (void)closure;
    return PyBool_FromLong(((BufferStreamObject*)op)->closed);
}

static PyMethodDef buffer_stream_methods[] = {
    {"read", buffer_stream_read, METH_VARARGS,
     "read(size=-1) -> bytes: up to size bytes, all remaining when size is negative or None."},
    {"readinto", buffer_stream_readinto, METH_VARARGS,
     "readinto(b) -> int: copies bytes into the writable buffer b."},
    {"readline", buffer_stream_readline, METH_VARARGS,
     "readline(size=-1) -> bytes: the next line, at most size bytes."},
    {"write", buffer_stream_write, METH_O,
     "write(b) -> int: writes the bytes-like b at the position."},
    {"seek", buffer_stream_seek, METH_VARARGS,
     "seek(pos, whence=0) -> int: moves the position (0: start, 1: current, 2: end)."},
    {"tell", buffer_stream_tell, METH_NOARGS, "tell() -> int: the position."},
    {"flush", buffer_stream_flush, METH_NOARGS, "flush(): does nothing on an open stream."},
    {"close", buffer_stream_close, METH_NOARGS, "close(): discards the content."},
    {"readable", buffer_stream_true, METH_NOARGS, "readable() -> True."},
    {"writable", buffer_stream_true, METH_NOARGS, "writable() -> True."},
    {"seekable", buffer_stream_true, METH_NOARGS, "seekable() -> True."},
    {"getvalue", buffer_stream_getvalue, METH_NOARGS, "getvalue() -> bytes: the whole content."},
    {"__enter__", buffer_stream_enter, METH_NOARGS, NULL},
    {"__exit__", buffer_stream_exit, METH_VARARGS, NULL},
    {NULL, NULL, 0, NULL},
};

/* No setter is given, so the attribute is read-only. */
static PyGetSetDef buffer_stream_getset[] = {
    {"closed", buffer_stream_get_closed, NULL, "True once the stream is closed.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* PyType_GenericNew zero-fills the instance, so data starts as NULL and capacity as 0, as reserve
   and dealloc need. Without the base-type flag Python code cannot subclass it, and no garbage
   collection support is needed because instances hold no Python references. */
static PyTypeObject BufferStream_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "korvex.fluvo.BufferStream",
    .tp_basicsize = sizeof(BufferStreamObject),
    .tp_itemsize = 0,
    .tp_dealloc = buffer_stream_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "BufferStream(initial_bytes=b'')\n\nAn in-memory binary stream.",
    .tp_methods = buffer_stream_methods,
    .tp_getset = buffer_stream_getset,
    .tp_init = buffer_stream_init,
    .tp_new = PyType_GenericNew,
};

static struct PyModuleDef fluvo_module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "korvex.fluvo",
    .m_doc = "Python streams of the korvex product family.",
    .m_size = -1,
};

TB_MODINIT PyInit_fluvo(void)
{
    if (tb_sibling_check_hidden() < 0)
        return NULL;
    PyObject* module = PyModule_Create(&fluvo_module);
    if (module == NULL)
        return NULL;
    /* The steps run in order and stop at the first failure; the half-built module is then dropped
       and NULL makes the import fail. */
    if (tb_sibling_add_versions(module) < 0
        || tb_sibling_add_type(module, &BufferStream_Type, "BufferStream") < 0
        || tb_sibling_finish(module) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
