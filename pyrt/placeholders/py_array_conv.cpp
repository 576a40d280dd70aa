/*
 * Makes a managed System.Array usable as a Python list of fixed size and converts Python values to
 * such arrays. The slot and method tables are gathered by array_spec, from which the type object
 * is built, while the kind record ties that type to its host state, type helpers and list
 * fallback. Calls on elements use the entry points of the host singleton, reached directly for the
 * length or as one table through array_api.
 */
#include "placeholders/py_array_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_array_host.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"

namespace {

const PyHost_ph_Array& array_host() { return PyHost_ph_Array::get_instance(); }

// The table is filled on the first call and shared by later ones, so the host singleton is not
// asked for its entry points at load time.
const PyShPhListApi& array_api() {
    static const PyShPhListApi table = array_host().list_api(wrpPye_bltp_array_sq_length);
    return table;
}

using ArrayBuiltins = PyShPhBuiltins<wrpPye_kind_array>;

// The in-place slots stay null, so Python runs a += b through sq_concat and binds a to the result.
PySequenceMethods array_as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_array_sq_length;
    m.sq_concat = wrpPye_bltp_array_sq_concat;
    m.sq_repeat = wrpPye_bltp_array_sq_repeat;
    m.sq_item = wrpPye_bltp_array_sq_item;
    m.sq_ass_item = wrpPye_bltp_array_sq_ssitem;
    m.sq_contains = wrpPye_bltp_array_sq_contains;
    return m;
}();

// Square brackets reach these slots before the sequence ones, which is how slices get through;
// sq_item serves callers of the sequence protocol.
PyMappingMethods array_as_mapping = [] {
    PyMappingMethods m{};
    m.mp_length = wrpPye_bltp_array_sq_length;
    m.mp_subscript = wrpPye_bltp_array_mp_subscript;
    m.mp_ass_subscript = wrpPye_bltp_array_mp_ssubscript;
    return m;
}();

PyGetSetDef array_getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_array_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef array_methods[] = {
    {"index", wrpPye_bltp_array_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_array_count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_array_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_array_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_array_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_array_contains, METH_O, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_array),
};

// The spec holds addresses of the tables above, so they must live as long as the type.
PyShPhTypeSpec array_spec() {
    PyShPhTypeSpec s = ArrayBuiltins::spec(KORVEX_NAME("_marlux._interop._ArrayWrapper"));
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &array_as_sequence;
    s.as_mapping = &array_as_mapping;
    s.methods = array_methods;
    s.getset = array_getset;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_array = {
    &wrpPye_tyds_ArrayWrapper, "Array", wrpPye_array_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_Array>, wrpPye_tybm_list_fallback,
    wrpPye_tybm_reinterpret_class,
};

PyTypeObject wrpPye_tyds_ArrayWrapper = wrpPye_tybm_make_type(array_spec());

int wrpPye_conv_py_to_clr_array(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_array, "can't build Array value from '%s'",
                                     value, out);
}

// ---------------------------------------------------------------------------
// Slots and methods

Py_ssize_t wrpPye_bltp_array_sq_length(PyObject* self) {
    return wrpPye_tybm_length_result(array_host().sq_length(wrpPye_tybm_handle(self)));
}
PyObject* wrpPye_bltp_array_length(PyObject* self, void*) {
    // A negative count means that an error is already pending, so null is returned without raising
    // another.
    const Py_ssize_t count = wrpPye_bltp_array_sq_length(self);
    return count < 0 ? nullptr : PyLong_FromSsize_t(count);
}

WRPPYE_PH_LIST_FUNCTIONS(array)
