#include "py_callbacks_pending.h"

#include "py_clbk_guard.h"
#include "py_clr_object.h"

namespace {

// Raises the error of an entry that is not built yet and returns `failure`.
template <typename Result>
Result unavailable(const char* name, Result failure) {
    PyErr_Format(PyExc_NotImplementedError, "%s is not available", name);
    return failure;
}

void unavailable(const char* name) {
    PyErr_Format(PyExc_NotImplementedError, "%s is not available", name);
}

// The entries that are handed an owned managed handle give it back.
PyObject* unavailable_wrapper(const char* name, void* handle) {
    return PyShClbk_Guard<PyObject*>(nullptr, [&]() -> PyObject* {
        PyShClrHandle_Release(handle, 0);
        return unavailable<PyObject*>(name, nullptr);
    });
}

}  // namespace

namespace pyrt_pending {

// read
int fn_read_py_string(PyObject*, PyStringArg*) { return unavailable("fn_read_py_string", 0); }
int fn_read_py_bool(PyObject*) { return unavailable("fn_read_py_bool", 0); }
int fn_read_py_vers_long(PyObject*, int64_t*) { return unavailable("fn_read_py_vers_long", 0); }
int fn_read_py_double(PyObject*, double*) { return unavailable("fn_read_py_double", 0); }
int fn_read_py_decimal(PyObject*, uint32_t*) { return unavailable("fn_read_py_decimal", 0); }
int fn_read_py_decimal_tuple(PyObject*, uint32_t*) {
    return unavailable("fn_read_py_decimal_tuple", 0);
}
int fn_read_py_vers_datetime(PyObject*, int64_t*) {
    return unavailable("fn_read_py_vers_datetime", 0);
}
int fn_read_py_vers_date(PyObject*, int64_t*) { return unavailable("fn_read_py_vers_date", 0); }
int fn_read_py_vers_time(PyObject*, int64_t*) { return unavailable("fn_read_py_vers_time", 0); }
int fn_read_py_datetimedelta(PyObject*, int64_t*) {
    return unavailable("fn_read_py_datetimedelta", 0);
}
void fn_read_py_guid(PyObject*, uint8_t*) { unavailable("fn_read_py_guid"); }

// write
PyObject* fn_write_py_bool(bool) { return unavailable<PyObject*>("fn_write_py_bool", nullptr); }
PyObject* fn_write_py_long(int32_t) { return unavailable<PyObject*>("fn_write_py_long", nullptr); }
PyObject* fn_write_py_ulong(uint32_t) {
    return unavailable<PyObject*>("fn_write_py_ulong", nullptr);
}
PyObject* fn_write_py_longlong(int64_t) {
    return unavailable<PyObject*>("fn_write_py_longlong", nullptr);
}
PyObject* fn_write_py_ulonglong(uint64_t) {
    return unavailable<PyObject*>("fn_write_py_ulonglong", nullptr);
}
PyObject* fn_write_py_double(double) {
    return unavailable<PyObject*>("fn_write_py_double", nullptr);
}
PyObject* fn_write_py_decimal(const uint32_t*) {
    return unavailable<PyObject*>("fn_write_py_decimal", nullptr);
}
PyObject* fn_write_py_date_time(const int64_t*) {
    return unavailable<PyObject*>("fn_write_py_date_time", nullptr);
}
PyObject* fn_write_py_date_time_offset(const int64_t*) {
    return unavailable<PyObject*>("fn_write_py_date_time_offset", nullptr);
}
PyObject* fn_write_py_datetimedelta(int64_t) {
    return unavailable<PyObject*>("fn_write_py_datetimedelta", nullptr);
}
PyObject* fn_write_py_guid(const uint8_t*) {
    return unavailable<PyObject*>("fn_write_py_guid", nullptr);
}
PyObject* fn_write_py_char(uint16_t) {
    return unavailable<PyObject*>("fn_write_py_char", nullptr);
}

// buffer
int32_t fn_get_sizeof_py_byffer() { return unavailable<int32_t>("fn_get_sizeof_py_byffer", 0); }
void fn_create_py_byffer(void*) { unavailable("fn_create_py_byffer"); }
int fn_read_py_buffer_view(PyObject*, Py_buffer*, PyBytesArg*) {
    return unavailable("fn_read_py_buffer_view", 0);
}
void fn_release_py_buffer(Py_buffer*) { unavailable("fn_release_py_buffer"); }

// untyped collection
int fn_clbk_ucol_get_unicode_bytes(PyObject*, PyObject**, int32_t*, const uint16_t**) {
    return unavailable("fn_clbk_ucol_get_unicode_bytes", 0);
}

// Python list
PyObject* fn_clbk_olist_write_clr_ilist(void* handle) {
    return unavailable_wrapper("fn_clbk_olist_write_clr_ilist", handle);
}
PyObject* fn_clbk_olist_write_clr_arrlist(void* handle) {
    return unavailable_wrapper("fn_clbk_olist_write_clr_arrlist", handle);
}
PyObject* fn_clbk_olist_write_clr_array(void* handle) {
    return unavailable_wrapper("fn_clbk_olist_write_clr_array", handle);
}

// raw IO
int32_t fn_clbk_rawio_write(PyObject*, const void*, int32_t) {
    return unavailable<int32_t>("fn_clbk_rawio_write", -1);
}
int32_t fn_clbk_rawio_write_byte(PyObject*, int32_t) {
    return unavailable<int32_t>("fn_clbk_rawio_write_byte", -1);
}
int32_t fn_clbk_rawio_read(PyObject*, void*, int32_t) {
    return unavailable<int32_t>("fn_clbk_rawio_read", -1);
}
int32_t fn_clbk_rawio_readbyte(PyObject*) {
    return unavailable<int32_t>("fn_clbk_rawio_readbyte", -2);
}
int64_t fn_clbk_rawio_seek(PyObject*, int64_t, int32_t) {
    return unavailable<int64_t>("fn_clbk_rawio_seek", -1);
}
int32_t fn_clbk_rawio_flush(PyObject*) { return unavailable<int32_t>("fn_clbk_rawio_flush", -1); }
// Closing never propagates an error: it goes to the unraisable hook and the
// error pending before the call stays pending.
void fn_clbk_rawio_close(PyObject* file) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    unavailable("fn_clbk_rawio_close");
    PyErr_WriteUnraisable(file);
    PyErr_Restore(type, value, traceback);
}
int32_t fn_clbk_rawio_readable(PyObject*) {
    return unavailable<int32_t>("fn_clbk_rawio_readable", -1);
}
int32_t fn_clbk_rawio_writable(PyObject*) {
    return unavailable<int32_t>("fn_clbk_rawio_writable", -1);
}
int32_t fn_clbk_rawio_seekable(PyObject*) {
    return unavailable<int32_t>("fn_clbk_rawio_seekable", -1);
}
int64_t fn_clbk_rawio_tell(PyObject*) { return unavailable<int64_t>("fn_clbk_rawio_tell", -1); }
int64_t fn_clbk_rawio_length(PyObject*) {
    return unavailable<int64_t>("fn_clbk_rawio_length", -1);
}

}  // namespace pyrt_pending
