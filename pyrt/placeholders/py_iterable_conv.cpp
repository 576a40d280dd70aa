/*
 * Exposes a managed IEnumerable as a Python iterable type and converts Python values to
 * IEnumerable arguments; iterating a wrapper asks the host for an enumerator and wraps it as an
 * _IterWrapper.
 */
#include "placeholders/py_iterable_conv.h"

#include "base/py_module_config.h"
#include "convert/py_args.h"
#include "objects/py_clr_object.h"
#include "placeholders/py_iter_conv.h"
#include "placeholders/py_iter_steps.h"
#include "placeholders/py_iterable_host.h"

namespace {

using IterableBuiltins = PyShPhBuiltins<wrpPye_kind_iterable>;

PyMethodDef iterable_methods[] = {
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_iterable),
};

PyShPhTypeSpec iterable_spec() {
    PyShPhTypeSpec s = IterableBuiltins::spec(KORVEX_NAME("_marlux._interop._IterableWrapper"));
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.methods = iterable_methods;
    return s;
}

}  // namespace

// The record takes only the address of the type, so it can precede the type's definition, whose
// spec is in turn built from this kind.
const PyShPhKind wrpPye_kind_iterable = {
    &wrpPye_tyds_IterableWrapper, "IEnumerable", wrpPye_iterable_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_Iterable>, wrpPye_tybm_iterable_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_IterableWrapper = wrpPye_tybm_make_type(iterable_spec());

PyObject* wrpPye_bltp_iterable_iter(PyObject* self) {
    return wrpPygn_tybm_iterable_iter(
        [](void* handle, PyObjectOutArg* out) {
            return PyHost_ph_Iterable::get_instance().get_enumerator(handle, out);
        },
        self, &wrpPye_tyds_IterWrapper);
}

int wrpPye_tybm_iterable_fallback(PyObject* obj, VariantArg* out) {
    // Declining leaves out untouched.
    if (!PyShlObject_HasIter(obj))
        return 0;
    out->kind = 2;
    // A borrowed pointer: the caller keeps obj alive while the managed side walks it.
    out->value = obj;
    return 1;
}

int wrpPye_conv_py_to_clr_iterable(PyObject* value, VariantArg* out) {
    return IterableBuiltins::convert(value, out);
}
