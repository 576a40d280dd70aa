/*
 * Wraps a managed IDisposable as a Python context manager: entering gives the wrapper itself,
 * leaving disposes the managed object, and conversion and the basic type slots come from the
 * shared placeholder builtins.
 */
#include "py_idisposable_conv.h"

#include "object_host.h"
#include "py_idisposable_host.h"
#include "py_module_config.h"

namespace {

PyShPhTypeApi type_api() { return PyHost_ph_Disposable::get_instance().type_api(); }

using Builtins = PyShPhBuiltins<wrpPye_kind_idisposable>;

PyMethodDef methods[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_idisposable),
};

PyShPhTypeSpec spec() {
    PyShPhTypeSpec s = Builtins::spec(KORVEX_NAME("_marlux._interop._IDisposableWrapper"));
    s.methods = methods;
    return s;
}

}  // namespace

const PyShPhKind wrpPye_kind_idisposable = {
    &wrpPye_tyds_idisposable, "IDisposable", wrpPye_idisposable_host_state, type_api, nullptr,
    nullptr,
};

PyTypeObject wrpPye_tyds_idisposable = wrpPye_tybm_make_type(spec());

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}

// The exception details passed by the with statement are ignored. None is returned, so an
// exception from the block carries on; when the disposal itself fails, that error is raised.
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*) {
    ObjectHost::get_instance()->dispose(wrpPye_tybm_handle(self));
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_RETURN_NONE;
}

int wrpPye_conv_py_to_clr_idisposable(PyObject* value, VariantArg* out) {
    return Builtins::convert(value, out);
}
