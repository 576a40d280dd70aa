/*
 * Builds the Python type for read-only collections and the converter that turns Python values into
 * arguments of that type. Static slot, property and method tables feed spec(), whose result
 * becomes the type object. The kind record ties that type object to its host access and fallback
 * conversions, and the converter works from this record.
 */
#include "py_rocolbase_conv.h"

#include "py_icol_conv.h"
#include "py_iterable_conv.h"
#include "py_list_ops.h"
#include "py_module_config.h"
#include "py_ph_classes.h"
#include "py_rocolbase_host.h"

namespace {

// The kind record stores this function rather than its result, so building the record doesn't
// touch the host instance.
PyShPhTypeApi type_api() { return PyHost_ph_RoColBase::get_instance().type_api(); }

using Builtins = PyShPhBuiltins<wrpPye_kind_rocolbase>;

// Slots not set here stay null, so the table offers no sq_item for access by index.
PySequenceMethods as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_icol_sq_length;
    m.sq_concat = wrpPye_bltp_icol_sq_concat;
    m.sq_repeat = wrpPye_bltp_icol_sq_repeat;
    m.sq_contains = wrpPye_bltp_icol_sq_contains;
    return m;
}();

PyGetSetDef getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef methods[] = {
    {"count", wrpPye_bltp_icol_count, METH_O, nullptr},
    {"copy", wrpPye_bltp_icol_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_icol_contains, METH_O, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_rocolbase),
};

PyShPhTypeSpec spec() {
    // The spec holds bare pointers to the tables, which is why they have static storage.
    PyShPhTypeSpec s;
    s.name = KORVEX_NAME("_marlux._interop._RoColBaseWrapper");
    s.tp_new = Builtins::tp_new;
    s.tp_richcompare = Builtins::tp_richcompare;
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &as_sequence;
    s.methods = methods;
    s.getset = getset;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_rocolbase = {
    &wrpPye_tyds_rocolbase, "ReadOnlyCollectionBase", wrpPye_rocolbase_host_state, type_api,
    wrpPye_tybm_list_fallback, wrpPye_tybm_reinterpret_class,
};

PyTypeObject wrpPye_tyds_rocolbase = wrpPye_tybm_make_type(spec());

int wrpPye_conv_py_to_clr_rocolbase(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_rocolbase,
                                     "can't build ReadOnlyCollectionBase value from '%s'", value,
                                     out);
}
