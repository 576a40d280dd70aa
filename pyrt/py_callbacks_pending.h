// Stand-ins for the static callback entries whose conversions are not built
// yet. Each has its entry's exact signature, raises NotImplementedError
// "<name> is not available" and returns the failure result of its
// convention; one that is handed a managed handle gives it back.
//
// Only py_callbacks.cpp includes this header. To put the real callback in
// place, delete its stand-in here and in py_callbacks_pending.cpp and
// include the header that declares the real one in py_callbacks.cpp.
#pragma once

#include <Python.h>

#include <cstdint>

#include "py_records.h"

namespace pyrt_pending {

// Python list, entries 10 and 11
PyObject* fn_clbk_olist_write_clr_arrlist(void* handle);
PyObject* fn_clbk_olist_write_clr_array(void* handle);

// raw IO
int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t count);
int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value);
int32_t fn_clbk_rawio_read(PyObject* file, void* data, int32_t count);
int32_t fn_clbk_rawio_readbyte(PyObject* file);
int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t origin);
int32_t fn_clbk_rawio_flush(PyObject* file);
void fn_clbk_rawio_close(PyObject* file);
int32_t fn_clbk_rawio_readable(PyObject* file);
int32_t fn_clbk_rawio_writable(PyObject* file);
int32_t fn_clbk_rawio_seekable(PyObject* file);
int64_t fn_clbk_rawio_tell(PyObject* file);
int64_t fn_clbk_rawio_length(PyObject* file);

}  // namespace pyrt_pending
