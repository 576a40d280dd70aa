/*
 * Turns the status codes of managed enumeration calls into Python results: an item or enumerator
 * wrapper, StopIteration, or another error.
 */
#include "placeholders/py_iter_steps.h"

#include "objects/py_clr_object.h"
#include "placeholders/py_placeholder.h"

PyObject* wrpPygn_tybm_iternext(PyShGnMoveNextFn move_next, PyObject* self) {
    PyObject* item = nullptr;
    const int32_t status = move_next(wrpPye_tybm_handle(self), &item);
    if (status == 0)
        return wrpPye_tybm_take_result("MoveNext", item);
    // A call with a non-zero status may still have filled item.
    Py_XDECREF(item);
    // Checked before status 1, or StopIteration would replace an error raised during MoveNext.
    if (wrpPye_tybm_failed())
        return nullptr;
    if (status == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    return wrpPye_tybm_status_error("MoveNext", status);
}

PyObject* wrpPygn_tybm_iter_self(PyObject* self) {
    Py_INCREF(self);
    return self;
}

PyObject* wrpPygn_tybm_iterable_iter(PyShGnGetEnumeratorFn get_enumerator, PyObject* self,
                                     PyTypeObject* iter_type) {
    // Value-initialised so that the release on failure reads a defined handle even if the call
    // wrote nothing.
    PyObjectOutArg out{};
    const int32_t status = get_enumerator(wrpPye_tybm_handle(self), &out);
    if (status < 0 || PyErr_Occurred()) {
        PyShClrHandle_Release(out.handle, 0);
        return wrpPye_tybm_status_error("GetEnumerator", status);
    }
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, iter_type);
}
