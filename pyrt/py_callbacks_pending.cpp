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

// Python list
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
