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

// read
int fn_read_py_string(PyObject* str, PyStringArg* out);
int fn_read_py_bool(PyObject* obj);
int fn_read_py_vers_long(PyObject* obj, int64_t* out);
int fn_read_py_double(PyObject* obj, double* out);
int fn_read_py_decimal(PyObject* obj, uint32_t* record);
int fn_read_py_decimal_tuple(PyObject* obj, uint32_t* record);
int fn_read_py_vers_datetime(PyObject* obj, int64_t* words);
int fn_read_py_vers_date(PyObject* obj, int64_t* word);
int fn_read_py_vers_time(PyObject* obj, int64_t* words);
int fn_read_py_datetimedelta(PyObject* obj, int64_t* ticks);
void fn_read_py_guid(PyObject* obj, uint8_t* bytes);

// write (entry 1 is fn_write_py_tpo)
PyObject* fn_write_py_bool(bool value);
PyObject* fn_write_py_long(int32_t value);
PyObject* fn_write_py_ulong(uint32_t value);
PyObject* fn_write_py_longlong(int64_t value);
PyObject* fn_write_py_ulonglong(uint64_t value);
PyObject* fn_write_py_double(double value);
PyObject* fn_write_py_decimal(const uint32_t* record);
PyObject* fn_write_py_date_time(const int64_t* record);
PyObject* fn_write_py_date_time_offset(const int64_t* record);
PyObject* fn_write_py_datetimedelta(int64_t ticks);
PyObject* fn_write_py_guid(const uint8_t* bytes);
PyObject* fn_write_py_char(uint16_t unit);

// buffer
int32_t fn_get_sizeof_py_byffer();
void fn_create_py_byffer(void* memory);
int fn_read_py_buffer_view(PyObject* obj, Py_buffer* view, PyBytesArg* out);
void fn_release_py_buffer(Py_buffer* view);

// untyped collection, entry 11
int fn_clbk_ucol_get_unicode_bytes(PyObject* obj, PyObject** holder, int32_t* count,
                                   const uint16_t** units);

// Python list, entries 9 to 11
PyObject* fn_clbk_olist_write_clr_ilist(void* handle);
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
