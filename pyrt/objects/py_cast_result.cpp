#include "objects/py_cast_result.h"

#include "base/py_host_slots.h"
#include "objects/py_clr_object.h"

namespace {

// The handle that a reflection module's transparent converter finds behind
// value: 1, or 0 with an error set. The converter's refusal (no error, or
// its TypeError) becomes the helper's own TypeError `format`; any other
// error it raised (MemoryError, KeyboardInterrupt, ...) stays as it is.
int reflection_handle(int (*converter)(PyObject*, void**), PyObject* value, void** handle,
                      const char* format) {
    if (converter != nullptr && converter(value, handle) == 1)
        return 1;
    if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_TypeError))
        return 0;
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, format, Py_TYPE(value)->tp_name);
    return 0;
}

}  // namespace

int PyShCast_ReinterpretArgument(PyObject* value, void** handle) {
    return reflection_handle(wrpPyl_trancaps_py_to_clr_359C4ED8_Object, value, handle,
                             "_reinterpret_obj() expects a .Net Object argument, got a %.100s "
                             "object");
}

void PyShHelper_SetStatusFailure(const char* entry_point, int status) {
    wrpPye_tybm_status_error(entry_point, status);
}

int PyShCast_TypeArgument(PyObject* value, void** handle) {
    return reflection_handle(wrpPyl_trancaps_py_to_clr_C08ECFAB_Type, value, handle,
                             "_cast_from() expects a .Net Type argument, got a %.100s object");
}

void PyShCast_SetFailure() {
    PyErr_SetString(PyExc_RuntimeError, "the managed cast failed without reporting why");
}

PyObject* PyShCast_ObjectResult(int status, void* object) {
    return PyShCast_Result(
        status, [&] { return wrpPyl_convcaps_clr_to_py_359C4ED8_Object(object); },
        [&] { PyShClrHandle_Release(object, 0); });
}

PyObject* PyShHelper_TypeOfResult(int status, void* type) {
    if (!PyShHelper_Succeeded("btp_TypeOf", status, [&] { PyShClrHandle_Release(type, 0); }))
        return nullptr;
    if (type == nullptr) {
        // A success that named no type: still no result to give.
        PyErr_SetString(PyExc_RuntimeError, "btp_TypeOf returned no type");
        return nullptr;
    }
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        PyShClrHandle_Release(type, 0);
        PyErr_SetString(PyExc_RuntimeError, "the Type converter is not available");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type);
}
