/*
 * Sets up the IList wrapper: its sequence and mapping tables, its kind, its type object and the
 * conversion from Python. The element functions come from the two list macros at the end, while
 * the length is taken from the ICol functions throughout.
 */
#include "placeholders/py_ilist_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_icol_conv.h"
#include "placeholders/py_ilist_host.h"
#include "placeholders/py_list_ops.h"

namespace {

const PyHost_ph_IList& ilist_host() { return PyHost_ph_IList::get_instance(); }

// The length comes from the ICol helper class.
const PyShPhListApi& ilist_api() {
    // Built once, on the first call, and then shared by later ones.
    static const PyShPhListApi table = ilist_host().list_api(wrpPye_bltp_icol_sq_length);
    return table;
}

}  // namespace

PySequenceMethods wrpPye_ilist_as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_icol_sq_length;
    m.sq_concat = wrpPye_bltp_ilist_sq_concat;
    m.sq_repeat = wrpPye_bltp_ilist_sq_repeat;
    // With `sq_item` and `sq_length` both set, wrpPye_tybm_read_whole reads such an operand by
    // index, where an ICol is iterated.
    m.sq_item = wrpPye_bltp_ilist_sq_item;
    m.sq_ass_item = wrpPye_bltp_ilist_sq_ssitem;
    m.sq_contains = wrpPye_bltp_ilist_sq_contains;
    m.sq_inplace_concat = wrpPye_bltp_ilist_sq_inplace_concat;
    m.sq_inplace_repeat = wrpPye_bltp_ilist_sq_inplace_repeat;
    return m;
}();

PyMappingMethods wrpPye_ilist_as_mapping = [] {
    PyMappingMethods m{};
    m.mp_length = wrpPye_bltp_icol_sq_length;
    // Python tries this slot before `sq_item` for `x[key]`, so integers arrive here as well as
    // slices.
    m.mp_subscript = wrpPye_bltp_ilist_mp_subscript;
    m.mp_ass_subscript = wrpPye_bltp_ilist_mp_ssubscript;
    return m;
}();

const PyShPhKind wrpPye_kind_ilist = {
    &wrpPye_tyds_IListWrapper, "List", wrpPye_ilist_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_IList>, wrpPye_tybm_list_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_IListWrapper = wrpPye_tybm_make_type(
    wrpPye_ilist_type_spec<wrpPye_kind_ilist>(KORVEX_NAME("_marlux._interop._IListWrapper")));

int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out) {
    return PyShPhBuiltins<wrpPye_kind_ilist>::convert(value, out);
}

// ---------------------------------------------------------------------------
// Slots and methods

WRPPYE_PH_LIST_FUNCTIONS(ilist)
WRPPYE_PH_RESIZING_LIST_FUNCTIONS(ilist)
