/*
 * Wraps a managed enumerator as a Python iterator that advances through the helper class's
 * move_next, and converts Python iterators for managed parameters.
 */
#include "py_iter_conv.h"

#include "py_iter_host.h"
#include "py_module_config.h"
#include "pygn_core.h"

namespace {

PyShPhTypeApi type_api() { return PyHost_ph_Iter::get_instance().type_api(); }

// A Python iterator is walked by the managed side through the iterator
// callback.
int fallback(PyObject* obj, VariantArg* out) {
    // PyIter_Check asks for a next slot, so a list, which is iterable but no iterator, is
    // declined.
    if (!PyIter_Check(obj))
        return 0;
    out->kind = 2;
    out->value = obj;
    return 1;
}

using Builtins = PyShPhBuiltins<wrpPye_kind_iter>;

PyMethodDef methods[] = {
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_iter),
};

PyShPhTypeSpec spec() {
    PyShPhTypeSpec s = Builtins::spec(KORVEX_NAME("_marlux._interop._IterWrapper"));
    s.tp_iter = wrpPye_bltp_iter_iter;
    s.tp_iternext = wrpPye_bltp_iter_iternext;
    s.methods = methods;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_iter = {
    &wrpPye_tyds_iter, "IEnumerator", wrpPye_iter_host_state, type_api, fallback, nullptr,
};

PyTypeObject wrpPye_tyds_iter = wrpPye_tybm_make_type(spec());

// The iterator protocol wants `__iter__` of an iterator to give the iterator itself.
PyObject* wrpPye_bltp_iter_iter(PyObject* self) { return wrpPygn_tybm_iter_self(self); }

PyObject* wrpPye_bltp_iter_iternext(PyObject* self) {
    // The lambda turns the member call into a plain (handle, item) step, which the shared function
    // applies to self.
    return wrpPygn_tybm_iternext(
        [](void* handle, PyObject** item) {
            return PyHost_ph_Iter::get_instance().move_next(handle, item);
        },
        self);
}

int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out) {
    return Builtins::convert(value, out);
}
