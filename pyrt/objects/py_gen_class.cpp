/*
 * Holds the shared bodies behind generated classes: installing descriptors into a type's
 * dictionary, and the comparison, conversion and cast helpers driven by a PyShClassSpec. A helper
 * that needs the managed side first asks `spec.invalidate`, then converts its argument to a
 * handle, calls the slot that `spec.helpers` names and wraps the returned handle in `spec.type`.
 * The gate comes first because it raises the error for an invalid type before its slots are used.
 * The last functions answer without the managed side.
 */
#include "objects/py_gen_class.h"

#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "errors/py_exception_chaining.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_cast_result.h"
#include "objects/py_clr_object.h"
#include "objects/py_descr.h"

// ----------------------------------------------------------------------------
// Installation of static fields and mixed methods

int PyShStaticFields_Install(PyTypeObject* type, PyGetSetDef* records, std::size_t count) {
    // The loop ends at the first failure, which is reported with the name of the field it stopped
    // at.
    int status = 0;
    for (std::size_t i = 0; i < count && status == 0; ++i) {
        PyObject* descriptor = PyShDescr_NewStaticField(type, &records[i]);
        if (descriptor == nullptr ||
            PyDict_SetItemString(type->tp_dict, records[i].name, descriptor) < 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_InstallStatic, type->tp_name,
                                                     records[i].name);
            status = -1;
        }
        // The dictionary keeps its own reference; the descriptor is NULL here when its constructor
        // failed.
        Py_XDECREF(descriptor);
    }
    // Runs after a failure too, since the fields stored before it stay in the dictionary and
    // cached lookups must not miss them.
    PyType_Modified(type);
    return status;
}

// Both forms share one dictionary entry, stored under the static record's name; the descriptor
// chooses between them on access.
int PyShMixedMethod_Install(PyTypeObject* type, PyMethodDef* static_def,
                            PyMethodDef* instance_def) {
    PyObject* descriptor = PyShDescr_NewMixedMethod(type, static_def, instance_def);
    int status = 0;
    if (descriptor == nullptr ||
        PyDict_SetItemString(type->tp_dict, static_def->ml_name, descriptor) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_InstallStatic, type->tp_name,
                                                 static_def->ml_name);
        status = -1;
    }
    Py_XDECREF(descriptor);
    PyType_Modified(type);
    return status;
}

// ----------------------------------------------------------------------------
// Type slots, converters and type helpers

PyObject* PyShClass_RichCompare(const PyShClassSpec& spec, PyObject* self, PyObject* other,
                                int op) {
    // Demands the exact type, so both handles can be read below. For anything else Python tries
    // the other operand and then its default: comparing a wrapper with 5 by == normally ends as
    // False.
    if (Py_TYPE(other) != spec.type)
        Py_RETURN_NOTIMPLEMENTED;
    void* const a = wrpPye_tybm_handle(self);
    void* const b = wrpPye_tybm_handle(other);
    return spec.is_struct ? wrapClrStruct_tp_richcompare(a, b, op)
                          : wrapClrObject_tp_richcompare(a, b, op);
}

// Follows the "O&" contract: 1 for success, 0 with an error set. None becomes a null handle and an
// instance of the class gives its own, both without asking the managed side. After a refusal
// `*handle` may already be written, so callers must go by the return value.
int PyShClass_ToClr(const PyShClassSpec& spec, PyObject* value, void** handle) {
    if (value == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(value, spec.type)) {
        *handle = wrpPye_tybm_handle(value);
        return 1;
    }
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(value, handle)) {
        // The gate is needed only on this path, the one that reads a slot.
        if (spec.invalidate() != 0)
            return 0;
        using IsAssignable = int (*)(void*);
        const int assignable =
            reinterpret_cast<IsAssignable>(spec.slots()[spec.helpers.is_assignable])(*handle);
        if (PyErr_Occurred()) {
            PyShConv_QueryFailed(spec.refusal, Py_TYPE(value)->tp_name);
            return 0;
        }
        if (assignable != 0)
            return 1;
    }
    // Reached when the value has no managed handle and when its object is not assignable.
    // `spec.refusal` is the format and must take exactly one string: a refused str gives "can't
    // build Pen value from 'str'".
    PyErr_Format(PyExc_TypeError, spec.refusal, Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* PyShClass_ToPy(const PyShClassSpec& spec, void* handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, spec.type);
}

PyObject* PyShClass_TypeOf(const PyShClassSpec& spec) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* type = nullptr;
    // The index must be a bound one; the -1 of a class without this helper would read in front of
    // the table.
    const int status = reinterpret_cast<int (*)(void**)>(spec.slots()[spec.helpers.type_of])(&type);
    return PyShHelper_TypeOfResult(status, type);
}

// The cast result of a status and an out handle, as `_cast_to` and
// `_cast_as` build it.
PyObject* PyShClass_CastResult(const PyShClassSpec& spec, int status, void* out) {
    // The first callback wraps the handle and the second gives it back, so the handle has a way
    // out whichever the status calls for.
    return PyShCast_Result(
        status, [&] { return PyShClass_ToPy(spec, out); },
        [&] { PyShClrHandle_Release(out, 0); });
}

PyObject* PyShClass_CastTo(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    VariantArg arg = {0, nullptr};
    // An unconvertible value is an ordinary "no cast" answer; an invalid type, by contrast, has
    // already raised above.
    if (!fn_conv_py_obj_to_clr_gen_handle(value, &arg))
        return PyShCastOpResult_New(0, nullptr);
    void* out = nullptr;
    using CastTo = int (*)(const VariantArg*, void**);
    const int status = reinterpret_cast<CastTo>(spec.slots()[spec.helpers.cast_to])(&arg, &out);
    return PyShClass_CastResult(spec, status, out);
}

// Differs from PyShClass_CastTo in passing an object handle instead of a variant, so values
// without such a handle end as "no cast".
PyObject* PyShClass_CastAs(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        return PyShCastOpResult_New(0, nullptr);
    void* out = nullptr;
    using CastAs = int (*)(void*, void**);
    const int status = reinterpret_cast<CastAs>(spec.slots()[spec.helpers.cast_as])(handle, &out);
    return PyShClass_CastResult(spec, status, out);
}

// Gives the wrapper itself, not a cast result, and therefore raises where the casts would report
// "no cast".
PyObject* PyShClass_ReinterpretObj(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!PyShCast_ReinterpretArgument(value, &handle))
        return nullptr;
    void* out = nullptr;
    using Reinterpret = int (*)(void*, void**);
    const int status =
        reinterpret_cast<Reinterpret>(spec.slots()[spec.helpers.reinterpret_obj])(handle, &out);
    // A handle written before a failure is released through the callback, because only success
    // reaches the wrapping below.
    if (!PyShHelper_Succeeded("btp_ReInterpretObj", status,
                              [&] { PyShClrHandle_Release(out, 0); }))
        return nullptr;
    return PyShClass_ToPy(spec, out);
}

PyObject* PyShClass_IsAssignable(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        Py_RETURN_FALSE;
    using IsAssignable = int (*)(void*);
    const int answer = reinterpret_cast<IsAssignable>(spec.slots()[spec.helpers.is_assignable])(handle);
    // The int result cannot signal a failure, so an error left by the call is looked for before it
    // becomes a bool.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* PyShClass_NoCast(PyObject*, PyObject*) {
    return PyShCastOpResult_New(0, nullptr);
}

PyObject* PyShStatic_IsAssignable(PyObject*, PyObject*) {
    Py_RETURN_FALSE;
}

// Raises for every value, None included, and names both types, each cut to 100 characters.
PyObject* PyShStatic_ReinterpretObj(const PyShClassSpec& spec, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'",
                 Py_TYPE(value)->tp_name, spec.type->tp_name);
    return nullptr;
}
