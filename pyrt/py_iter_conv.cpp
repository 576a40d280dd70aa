#include "py_iter_conv.h"

#include "py_iter_host.h"
#include "py_module_config.h"

namespace {

PyShPhTypeApi type_api() { return PyHost_ph_Iter::get_instance().type_api(); }

// A Python iterator is walked by the managed side through the iterator
// callback.
int fallback(PyObject* obj, VariantArg* out) {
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

PyObject* wrpPye_bltp_iter_iter(PyObject* self) {
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_iter_iternext(PyObject* self) {
    PyObject* item = nullptr;
    const int32_t status = PyHost_ph_Iter::get_instance().move_next(wrpPye_tybm_handle(self), &item);
    if (status == 0)
        return wrpPye_tybm_take_result("MoveNext", item);
    Py_XDECREF(item);
    if (wrpPye_tybm_failed())
        return nullptr;
    if (status == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    return wrpPye_tybm_status_error("MoveNext", status);
}

int wrpPye_conv_py_to_clr_iter(PyObject* value, VariantArg* out) {
    return Builtins::convert(value, out);
}
