#include "pygn_core.h"

#include "callbacks/py_callbacks.h"

PyObject* pygn::Ready::to_py(Out* value) {
    if (*value == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, "the managed element was not built");
    return *value;
}

// ---------------------------------------------------------------------------
// Enumerators and enumerables

PyObject* wrpPygn_tybm_iternext(PyShGnMoveNextFn move_next, PyObject* self) {
    PyObject* item = nullptr;
    const int32_t status = move_next(wrpPye_tybm_handle(self), &item);
    if (status == 0)
        return wrpPye_tybm_take_result("MoveNext", item);
    Py_XDECREF(item);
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

namespace {

PyObject* refuse_creation(PyTypeObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return nullptr;
}

}  // namespace

PyTypeObject wrpPygn_tybm_identity_type(const char* name) {
    PyShPhTypeSpec s;
    s.name = name;
    s.tp_new = refuse_creation;
    return wrpPye_tybm_make_type(s);
}

PyObject* wrpPygn_tybm_iterable_iter(PyShGnGetEnumeratorFn get_enumerator, PyObject* self,
                                     PyTypeObject* iter_type) {
    PyObjectOutArg out{};
    const int32_t status = get_enumerator(wrpPye_tybm_handle(self), &out);
    if (status < 0 || PyErr_Occurred()) {
        PyShClrHandle_Release(out.handle, 0);
        return wrpPye_tybm_status_error("GetEnumerator", status);
    }
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, iter_type);
}

// ---------------------------------------------------------------------------
// Item readers

PyObject* wrpPygn_tybm_fetch_list_item(PyObject* list, int32_t index, int* code) {
    PyObject* item = PyList_GetItem(list, static_cast<Py_ssize_t>(index));
    if (item == nullptr)
        *code = fn_clbk_fetch_error();
    return item;
}

PyObject* wrpPygn_tybm_fetch_sequence_item(PyObject* seq, int32_t index, int* code) {
    PyObject* item = fn_clbk_fetch_sequence_item(seq, static_cast<Py_ssize_t>(index));
    if (item == nullptr)
        *code = fn_clbk_fetch_error();
    return item;
}

PyObject* wrpPygn_tybm_fetch_iterator_item(PyObject* iterator) {
    if (!PyIter_Check(iterator)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator",
                     Py_TYPE(iterator)->tp_name);
        return nullptr;
    }
    return PyIter_Next(iterator);
}

int wrpPygn_tybm_read_list_bytes(PyObject* list, int32_t index, Py_buffer* view,
                                 PyBytesArg* arg) {
    return wrpPygn_tybm_read_list(list, index, [view, arg](PyObject* item) {
        return fn_conv_py_bytes_to_clr_bytes_value(item, view, arg);
    });
}

int wrpPygn_tybm_read_sequence_bytes(PyObject* seq, int32_t index, PyObject** item,
                                     Py_buffer* view, PyBytesArg* arg) {
    return wrpPygn_tybm_read_sequence(seq, index, item, [view, arg](PyObject* value) {
        return fn_conv_py_bytes_to_clr_bytes_value(value, view, arg);
    });
}
