/*
 * Holds the parts of the collection core that do not depend on an element type: the check on
 * ready-made results, a type that refuses construction, the item fetches and the byte readers. The
 * fetches turn a failed lookup into the reader's code; the byte readers pass a bytes converter to
 * the header's read templates, which call those fetches.
 */
#include "pygn_core.h"

#include "callbacks/py_callbacks.h"

PyObject* pygn::Ready::to_py(Out* value) {
    if (*value == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, "the managed element was not built");
    return *value;
}

// ---------------------------------------------------------------------------
// Enumerators and enumerables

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

// ---------------------------------------------------------------------------
// Item readers

PyObject* wrpPygn_tybm_fetch_list_item(PyObject* list, int32_t index, int* code) {
    // PyList_GetItem does not count from the end: an index of -1 is an IndexError, like one past
    // the last item.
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
    // PyIter_Next calls the type's next slot without checking that it exists, so other objects are
    // refused first.
    if (!PyIter_Check(iterator)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator",
                     Py_TYPE(iterator)->tp_name);
        return nullptr;
    }
    // NULL means either the end or a failure; the caller tells them apart with PyErr_Occurred.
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
