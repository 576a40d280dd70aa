/*
 * Supports the cast helpers: two functions turn a Python argument into a managed handle, returning
 * 1 on success or 0 with a TypeError pending, and the others report failures or turn a managed
 * object into a Python result.
 */
#include "py_cast_result.h"

#include "py_placeholder.h"
#include "py_clr_object.h"

// A converter pointer that is still null ends in the same TypeError as a refused value.
int PyShCast_ReinterpretArgument(PyObject* value, void** handle) {
    if (wrpPyl_trancaps_py_to_clr_359C4ED8_Object != nullptr &&
        wrpPyl_trancaps_py_to_clr_359C4ED8_Object(value, handle) == 1)
        return 1;
    // Drops the converter's own error, so the caller sees one uniform message.
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError,
                 "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                 Py_TYPE(value)->tp_name);
    return 0;
}

void PyShHelper_SetStatusFailure(const char* entry_point, int status) {
    wrpPye_tybm_status_error(entry_point, status);
}

int PyShCast_TypeArgument(PyObject* value, void** handle) {
    if (wrpPyl_trancaps_py_to_clr_C08ECFAB_Type != nullptr &&
        wrpPyl_trancaps_py_to_clr_C08ECFAB_Type(value, handle) == 1)
        return 1;
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                 Py_TYPE(value)->tp_name);
    return 0;
}

void PyShCast_SetFailure() {
    PyErr_SetString(PyExc_RuntimeError, "the managed cast failed without reporting why");
}

// The first callback converts the object, the second releases its handle; PyShCast_Result picks by
// status.
PyObject* PyShCast_ObjectResult(int status, void* object) {
    return PyShCast_Result(
        status, [&] { return wrpPyl_convcaps_clr_to_py_359C4ED8_Object(object); },
        [&] { PyShClrHandle_Release(object, 0); });
}
