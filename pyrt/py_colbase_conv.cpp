/*
 * Defines the Python type for managed CollectionBase objects almost wholly from shared parts:
 * length comes from the collection code, item access and list methods from the list code,
 * iteration from the iterable code. The slot tables feed spec(), spec() feeds the type object, and
 * the kind record ties that type to its host state and converters. A change to one of the shared
 * functions therefore changes this type too.
 */
#include "py_colbase_conv.h"

#include "py_colbase_host.h"
#include "py_icol_conv.h"
#include "py_ilist_conv.h"
#include "py_iterable_conv.h"
#include "py_list_ops.h"
#include "py_module_config.h"
#include "py_ph_classes.h"

namespace {

PyShPhTypeApi type_api() { return PyHost_ph_ColBase::get_instance().type_api(); }

using Builtins = PyShPhBuiltins<wrpPye_kind_colbase>;

// Python's PySequence_GetItem adds sq_length to a negative index before it calls sq_item: with 5
// items, -1 arrives as 4.
PySequenceMethods as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_icol_sq_length;
    m.sq_concat = wrpPye_bltp_ilist_sq_concat;
    m.sq_repeat = wrpPye_bltp_ilist_sq_repeat;
    m.sq_item = wrpPye_bltp_ilist_sq_item;
    m.sq_ass_item = wrpPye_bltp_ilist_sq_ssitem;
    m.sq_contains = wrpPye_bltp_ilist_sq_contains;
    m.sq_inplace_concat = wrpPye_bltp_ilist_sq_inplace_concat;
    m.sq_inplace_repeat = wrpPye_bltp_ilist_sq_inplace_repeat;
    return m;
}();

// Python's subscript syntax tries the mapping slots first, so x[0] and x[1:3] both reach
// mp_subscript, and sq_item serves the sequence calls of the C API.
PyMappingMethods as_mapping = [] {
    PyMappingMethods m{};
    m.mp_length = wrpPye_bltp_icol_sq_length;
    m.mp_subscript = wrpPye_bltp_ilist_mp_subscript;
    m.mp_ass_subscript = wrpPye_bltp_ilist_mp_ssubscript;
    return m;
}();

// The null setter makes the attribute read-only: assigning to it raises AttributeError.
PyGetSetDef getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The flags must match each function's signature: METH_O passes one object, METH_VARARGS a tuple,
// and sort, with METH_KEYWORDS, takes a third parameter, hence its cast through a plain function
// pointer.
PyMethodDef methods[] = {
    {"append", wrpPye_bltp_ilist_append, METH_O, nullptr},
    {"insert", wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},
    {"extend", wrpPye_bltp_ilist_extend, METH_O, nullptr},
    {"remove", wrpPye_bltp_ilist_remove, METH_O, nullptr},
    {"pop", wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},
    {"clear", wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},
    {"index", wrpPye_bltp_ilist_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_ilist_count, METH_O, nullptr},
    {"contains", wrpPye_bltp_ilist_contains, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_ilist_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_colbase),
};

// Holds the addresses of the static tables above, so they must live as long as the type.
PyShPhTypeSpec spec() {
    PyShPhTypeSpec s;
    s.name = KORVEX_NAME("_marlux._interop._ColBaseWrapper");
    s.tp_new = Builtins::tp_new;
    s.tp_richcompare = Builtins::tp_richcompare;
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &as_sequence;
    s.as_mapping = &as_mapping;
    s.methods = methods;
    s.getset = getset;
    return s;
}

}  // namespace

// Only the address of the type object is taken here, so the kind may come before the type's
// definition.
const PyShPhKind wrpPye_kind_colbase = {
    &wrpPye_tyds_colbase, "CollectionBase", wrpPye_colbase_host_state, type_api,
    wrpPye_tybm_list_fallback, wrpPye_tybm_reinterpret_class,
};

// Initialized at load time, after the tables above, because objects in one source file are
// initialized in order of definition. Moving it above them would run spec() before their slots are
// filled.
PyTypeObject wrpPye_tyds_colbase = wrpPye_tybm_make_type(spec());

int wrpPye_conv_py_to_clr_colbase(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_colbase,
                                     "can't build CollectionBase value from '%s'", value, out);
}
