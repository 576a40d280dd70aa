// Raw IO callbacks: managed code reads, writes, seeks and flushes a Python
// file object (io.RawIOBase, io.BufferedIOBase, the sibling BufferStream)
// that was passed where a managed Stream is expected. Each receives the file
// object borrowed and never lets a Python error escape except as the state
// its failure result announces. Managed memory is lent to Python through a
// `_ShlBufferView` for the length of one call.
#pragma once

#include <Python.h>

#include <cstdint>

int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t count);
int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value);
int32_t fn_clbk_rawio_read(PyObject* file, void* data, int32_t count);
// 0..255, -1 at the end, -2 on failure.
int32_t fn_clbk_rawio_readbyte(PyObject* file);
int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t origin);
int32_t fn_clbk_rawio_flush(PyObject* file);
// A failure of close() goes to the unraisable hook; a pending error stays.
void fn_clbk_rawio_close(PyObject* file);
// 1, 0 (also when closed) or -1.
int32_t fn_clbk_rawio_readable(PyObject* file);
int32_t fn_clbk_rawio_writable(PyObject* file);
int32_t fn_clbk_rawio_seekable(PyObject* file);
int64_t fn_clbk_rawio_tell(PyObject* file);
// The length; -3 when closed, -2 when not seekable, -1 on failure.
int64_t fn_clbk_rawio_length(PyObject* file);
