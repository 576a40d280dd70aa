/*
 * Lets a managed disposable object be used in a `with` statement: entering gives back the wrapper
 * itself, and leaving disposes the managed object behind its handle. The type spec is the common
 * one for placeholders with only the method table replaced, and the conversion from Python goes
 * through the same kind.
 */
#include "placeholders/py_idisposable_conv.h"

#include "base/py_module_config.h"
#include "object_host.h"
#include "placeholders/py_idisposable_host.h"

namespace {

using IDisposableBuiltins = PyShPhBuiltins<wrpPye_kind_idisposable>;

PyMethodDef idisposable_methods[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_idisposable),
};

PyShPhTypeSpec idisposable_spec() {
    PyShPhTypeSpec s =
        IDisposableBuiltins::spec(KORVEX_NAME("_marlux._interop._IDisposableWrapper"));
    s.methods = idisposable_methods;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_idisposable = {
    &wrpPye_tyds_IDisposableWrapper, "IDisposable", wrpPye_idisposable_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_Disposable>, nullptr, nullptr,
};

PyTypeObject wrpPye_tyds_IDisposableWrapper = wrpPye_tybm_make_type(idisposable_spec());

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*) {
    // The caller owns the result, so self needs a reference of its own.
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*) {
    ObjectHost::get_instance()->dispose(wrpPye_tybm_handle(self));
    if (wrpPye_tybm_failed())
        return nullptr;
    // None counts as false to the `with` statement, so an exception raised in its body carries on
    // after the disposal.
    Py_RETURN_NONE;
}

int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out) {
    return IDisposableBuiltins::convert(value, out);
}
