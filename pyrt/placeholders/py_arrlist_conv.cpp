/*
 * Makes a managed ArrayList usable as a Python list that can grow and shrink, and converts Python
 * values to one. It is laid out like the fixed-size array wrapper: tables feed a spec, the spec
 * feeds the type object, and the kind record links the type to its host. What it adds are the
 * in-place slots and the methods that change the size.
 */
#include "placeholders/py_arrlist_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_arrlist_host.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"

namespace {

const PyHost_ph_ArrList& arrlist_host() { return PyHost_ph_ArrList::get_instance(); }

// Built once, on first use, from the host singleton; the length slot is passed in because it is a
// Python-level function and not a managed entry point.
const PyShPhListApi& arrlist_api() {
    static const PyShPhListApi table = arrlist_host().list_api(wrpPye_bltp_arrlist_sq_length);
    return table;
}

using ArrListBuiltins = PyShPhBuiltins<wrpPye_kind_arrlist>;

// Python tries the two in-place slots first for += and *=, and turns to sq_concat and sq_repeat
// when they are absent or decline.
PySequenceMethods arrlist_as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_arrlist_sq_length;
    m.sq_concat = wrpPye_bltp_arrlist_sq_concat;
    m.sq_repeat = wrpPye_bltp_arrlist_sq_repeat;
    m.sq_item = wrpPye_bltp_arrlist_sq_item;
    m.sq_ass_item = wrpPye_bltp_arrlist_sq_ssitem;
    m.sq_contains = wrpPye_bltp_arrlist_sq_contains;
    m.sq_inplace_concat = wrpPye_bltp_arrlist_sq_inplace_concat;
    m.sq_inplace_repeat = wrpPye_bltp_arrlist_sq_inplace_repeat;
    return m;
}();

// For a[-1] Python hands mp_subscript the key -1 unchanged. PySequence_GetItem instead adds
// sq_length before it calls sq_item, so with five elements -1 arrives there as 4.
PyMappingMethods arrlist_as_mapping = [] {
    PyMappingMethods m{};
    m.mp_length = wrpPye_bltp_arrlist_sq_length;
    m.mp_subscript = wrpPye_bltp_arrlist_mp_subscript;
    m.mp_ass_subscript = wrpPye_bltp_arrlist_mp_ssubscript;
    return m;
}();

PyGetSetDef arrlist_getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_arrlist_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// METH_O methods receive their argument directly, while insert, pop and index receive a tuple to
// unpack. sort takes a third parameter for keywords, so it is cast through a plain function
// pointer, and METH_KEYWORDS makes Python call it with all three.
PyMethodDef arrlist_methods[] = {
    {"extend", wrpPye_bltp_arrlist_extend, METH_O, nullptr},
    {"append", wrpPye_bltp_arrlist_append, METH_O, nullptr},
    {"insert", wrpPye_bltp_arrlist_insert, METH_VARARGS, nullptr},
    {"remove", wrpPye_bltp_arrlist_remove, METH_O, nullptr},
    {"pop", wrpPye_bltp_arrlist_pop, METH_VARARGS, nullptr},
    {"clear", wrpPye_bltp_arrlist_clear, METH_NOARGS, nullptr},
    {"index", wrpPye_bltp_arrlist_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_arrlist_count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_arrlist_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_arrlist_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_arrlist_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_arrlist_contains, METH_O, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_arrlist),
};

PyShPhTypeSpec arrlist_spec() {
    PyShPhTypeSpec s = ArrListBuiltins::spec(KORVEX_NAME("_marlux._interop._ArrListWrapper"));
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &arrlist_as_sequence;
    s.as_mapping = &arrlist_as_mapping;
    s.methods = arrlist_methods;
    s.getset = arrlist_getset;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_arrlist = {
    &wrpPye_tyds_ArrListWrapper, "ArrayList", wrpPye_arrlist_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_ArrList>, wrpPye_tybm_list_fallback,
    wrpPye_tybm_reinterpret_class,
};

PyTypeObject wrpPye_tyds_ArrListWrapper = wrpPye_tybm_make_type(arrlist_spec());

int wrpPye_conv_py_to_clr_arrlist(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_arrlist, "can't build ArrayList value from '%s'",
                                     value, out);
}

// ---------------------------------------------------------------------------
// Slots and methods

Py_ssize_t wrpPye_bltp_arrlist_sq_length(PyObject* self) {
    return wrpPye_tybm_length_result(arrlist_host().sq_length(wrpPye_tybm_handle(self)));
}
// The null setter in the getset table makes this property read-only.
PyObject* wrpPye_bltp_arrlist_length(PyObject* self, void*) {
    const Py_ssize_t count = wrpPye_bltp_arrlist_sq_length(self);
    return count < 0 ? nullptr : PyLong_FromSsize_t(count);
}

// The first macro is shared with the fixed-size array wrapper; the second is added here because
// this list can change its size.
WRPPYE_PH_LIST_FUNCTIONS(arrlist)
WRPPYE_PH_RESIZING_LIST_FUNCTIONS(arrlist)
