/*
 * Exposes a managed IEnumerator as a Python iterator type whose slots run the shared iteration
 * steps, and converts Python values to IEnumerator arguments, with a fallback for plain Python
 * iterators.
 */
#include "placeholders/py_iter_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_iter_host.h"
#include "placeholders/py_iter_steps.h"

namespace {

// A Python iterator is walked by the managed side through the iterator
// callback.
int iter_fallback(PyObject* obj, VariantArg* out) {
    // The test needs tp_iternext, so a list is declined with 0 while iter(list) is taken.
    if (!PyIter_Check(obj))
        return 0;
    out->kind = 2;
    // Stored without a new reference, so obj must outlive the use of out.
    out->value = obj;
    return 1;
}

using IterBuiltins = PyShPhBuiltins<wrpPye_kind_iter>;

PyMethodDef iter_methods[] = {
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_iter),
};

PyShPhTypeSpec iter_spec() {
    PyShPhTypeSpec s = IterBuiltins::spec(KORVEX_NAME("_marlux._interop._IterWrapper"));
    s.tp_iter = wrpPye_bltp_iter_iter;
    s.tp_iternext = wrpPye_bltp_iter_iternext;
    s.methods = iter_methods;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_iter = {
    &wrpPye_tyds_IterWrapper, "IEnumerator", wrpPye_iter_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_Iter>, iter_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_IterWrapper = wrpPye_tybm_make_type(iter_spec());

PyObject* wrpPye_bltp_iter_iter(PyObject* self) { return wrpPygn_tybm_iter_self(self); }

PyObject* wrpPye_bltp_iter_iternext(PyObject* self) {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // wrpPygn_tybm_iternext takes.
    return wrpPygn_tybm_iternext(
        [](void* handle, PyObject** item) {
            return PyHost_ph_Iter::get_instance().move_next(handle, item);
        },
        self);
}

int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out) {
    return IterBuiltins::convert(value, out);
}
