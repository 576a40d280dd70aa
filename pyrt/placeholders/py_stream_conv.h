// `_StreamWrapper`: a managed System.IO.Stream as a raw Python byte stream
// (read, readinto, readline, readlines, iteration by lines, write,
// writelines, seek, tell, truncate, flush, close, `closed`, context
// management), and the converter that lets Python file objects stand where
// a managed Stream is expected.
#pragma once

#include <Python.h>

#include <cstdint>

#include "placeholders/py_placeholder.h"

// A wrapper (its handle owned, released at deallocation) with its state.
struct PyShStreamObject : PyClrObject {
    int32_t closed;  // 1 after close() or __exit__
};

extern PyTypeObject wrpPye_tyds_StreamWrapper;
extern const PyShPhKind wrpPye_kind_stream;

int wrpPye_conv_py_to_clr_stream(PyObject* value, VariantArg* out);
// A Stream result, the record the managed side filled: the Python file
// object a managed stream stands for (kind 2), else a wrapper of the run-time
// type the types map holds for it, or `_StreamWrapper`; None for a null
// stream.
PyObject* wrpPye_conv_clr_to_py_stream(const PyCollectionArg& out);
// Gives back a Stream result that came with a pending error (the record's
// PyShRecordRelease): a handle it holds; a Python object is only lent.
void wrpPye_tybm_stream_release(void* record);

void wrpPye_init_fields_stream(PyShStreamObject* self);
PyObject* wrpPye_bltp_stream_iter(PyObject* self);
PyObject* wrpPye_bltp_stream_iternext(PyObject* self);

// A bytes object of the stream's next bytes up to `target` (-1: to the end).
PyObject* fn_stream_read_bytes_impl(PyObject* stream, int64_t target);
// The next line, at most `limit` bytes (negative: no limit); the stream
// must be seekable.
PyObject* fn_stream_read_line_impl(PyObject* stream, int64_t limit);
