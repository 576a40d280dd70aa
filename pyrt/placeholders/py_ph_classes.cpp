/*
 * Implements the operations that placeholder kinds of managed classes do differently from the
 * common pattern. Reinterpreting and converting both pass the kind's validity gate before they
 * call a managed entry point. The converter goes from cheap Python-side tests to a managed query,
 * and ends in a TypeError.
 */
#include "placeholders/py_ph_classes.h"

#include "objects/py_cast_result.h"

#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "errors/py_exception_chaining.h"
#include "objects/py_clr_object.h"

bool wrpPye_tybm_state_is_not_valid(const PyHostState& state, std::string& message) {
    if (state.not_valid)
        message = state.message;
    return state.not_valid;
}

PyObject* wrpPye_tybm_reinterpret_class(const PyShPhKind& kind, PyObject* arg) {
    if (wrpPye_tybm_invalidate(kind.state()) < 0)
        return nullptr;
    void* handle = nullptr;
    if (!PyShCast_ReinterpretArgument(arg, &handle))
        return nullptr;
    void* result = nullptr;
    const int32_t status = kind.type_api().reinterpret_obj(handle, &result);
    if (!PyShHelper_Succeeded("btp_ReInterpretObj", status,
                              [&] { PyShClrHandle_Release(result, 0); }))
        return nullptr;
    return fn_conv_clr_clsobj_to_py_clsobj(result, kind.type);
}

int wrpPye_tybm_convert_class(const PyShPhKind& kind, const char* refusal, PyObject* obj,
                              VariantArg* out) {
    if (obj == Py_None) {
        out->kind = 0;
        out->value = nullptr;
        return 1;
    }
    // A subtype's handle is taken without a managed query. The null test comes first because a
    // kind may have no Python type.
    if (kind.type != nullptr && PyType_IsSubtype(Py_TYPE(obj), kind.type)) {
        out->kind = 0;
        out->value = wrpPye_tybm_handle(obj);
        return 1;
    }
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle) == 1) {
        if (wrpPye_tybm_invalidate(kind.state()) < 0)
            return 0;
        const int32_t assignable = kind.type_api().is_assignable_handle(handle);
        // The query has no separate status, so a pending error must be looked for before its
        // answer is used.
        if (PyErr_Occurred()) {
            PyShConv_QueryFailed(refusal, Py_TYPE(obj)->tp_name);
            return 0;
        }
        if (assignable != 0) {
            out->kind = 0;
            out->value = handle;
            return 1;
        }
    } else if (kind.fallback != nullptr) {
        const int taken = kind.fallback(obj, out);
        // A negative result leaves the fallback's own error in place. The fallback is not tried
        // for a wrapper that the managed side refused; that goes straight to the TypeError.
        if (taken != 0)
            return taken > 0 ? 1 : 0;
    }
    PyErr_Format(PyExc_TypeError, refusal, Py_TYPE(obj)->tp_name);
    return 0;
}
