/*
 * Turns Python values into VariantArg records for struct and interface parameters, and answers
 * casts and assignability queries through managed entry points. The two converters first try tests
 * on the value's Python type and only then fall back to assignable_wrapper, which asks the managed
 * side. Entry points are untyped slots picked by an index in the class spec and cast to their
 * signature at the call. The converters return 1 with the record filled, or 0 for failure.
 */
#include "objects/py_gen_struct_interface.h"

#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "errors/py_exception_chaining.h"
#include "objects/py_cast_result.h"
#include "objects/py_clr_object.h"
#include "objects/py_markattrs.h"

namespace {

// The answer alone cannot report a raised query, so callers test PyErr_Occurred before trusting
// it.
int32_t is_assignable(const PyShVariantSpec& spec, const VariantArg* arg) {
    using IsAssignable = int32_t (*)(const VariantArg*);
    return reinterpret_cast<IsAssignable>(spec.cls.slots()[spec.cls.helpers.is_assignable])(arg);
}

// The slow path shared by both converters: any wrapper whose managed object
// the managed side finds assignable.
int assignable_wrapper(const PyShVariantSpec& spec, PyObject* value, VariantArg* out) {
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(value, out)) {
        // Comes before the slot call, because a host class that failed to bind leaves slots null.
        if (spec.cls.invalidate() != 0)
            return 0;
        const int32_t answer = is_assignable(spec, out);
        if (PyErr_Occurred()) {
            *out = VariantArg{0, nullptr};
            PyShConv_QueryFailed(spec.cls.refusal, Py_TYPE(value)->tp_name);
            return 0;
        }
        // On success the record keeps the kind and handle the conversion wrote.
        if (answer != 0)
            return 1;
        *out = VariantArg{0, nullptr};
    }
    // Reached by values that are no wrapper and by wrappers the query rejected. The refusal text
    // is used as a format string with the type name as its single argument.
    PyErr_Format(PyExc_TypeError, spec.cls.refusal, Py_TYPE(value)->tp_name);
    return 0;
}

}  // namespace

int PyShStruct_ToClr(const PyShVariantSpec& spec, PyObject* value, VariantArg* out) {
    if (Py_TYPE(value) == spec.cls.type) {
        out->kind = 1;
        out->value = wrpPye_tybm_handle(value);
        return 1;
    }
    return assignable_wrapper(spec, value, out);
}

int PyShInterface_ToClr(const PyShVariantSpec& spec, PyObject* value, VariantArg* out) {
    if (value == Py_None) {
        *out = VariantArg{0, nullptr};
        return 1;
    }
    if (Py_TYPE(value) == spec.cls.type) {
        *out = VariantArg{0, wrpPye_tybm_handle(value)};
        return 1;
    }
    int32_t is_struct = 0;
    // The module test runs first and fills is_struct, which then serves as the record's kind: a
    // struct wrapper marked with Ellipsis gives 1, an object wrapper marked with None gives 0.
    if (fn_is_this_module_clr_instance(value, &is_struct) &&
        fn_contains_additional_ifc_markattr(value, spec.cls.type)) {
        *out = VariantArg{is_struct, wrpPye_tybm_handle(value)};
        return 1;
    }
    return assignable_wrapper(spec, value, out);
}

PyObject* PyShStruct_CastFrom(const PyShClassSpec& spec, PyObject* self, PyObject* value) {
    void* type = nullptr;
    if (!PyShCast_TypeArgument(value, &type))
        return nullptr;
    void* object = nullptr;
    using CastFrom = int32_t (*)(void*, void*, void**);
    const int32_t status = reinterpret_cast<CastFrom>(spec.slots()[spec.helpers.cast_from])(
        wrpPye_tybm_handle(self), type, &object);
    return PyShCast_ObjectResult(status, object);
}

PyObject* PyShVariant_CastAs(const PyShVariantSpec& spec, PyObject* value) {
    if (spec.cls.invalidate() != 0)
        return nullptr;
    VariantArg arg = {0, nullptr};
    // A value that is no wrapper ends in a cast result built from 0 and null, without asking the
    // managed side.
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(value, &arg))
        return PyShCastOpResult_New(0, nullptr);
    void* out = nullptr;
    using CastAs = int32_t (*)(const VariantArg*, void**);
    const int32_t status = reinterpret_cast<CastAs>(spec.cls.slots()[spec.cls.helpers.cast_as])(&arg, &out);
    return PyShClass_CastResult(spec.cls, status, out);
}

PyObject* PyShVariant_IsAssignable(const PyShVariantSpec& spec, PyObject* value) {
    if (spec.cls.invalidate() != 0)
        return nullptr;
    VariantArg arg = {0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(value, &arg))
        Py_RETURN_FALSE;
    const int32_t answer = is_assignable(spec, &arg);
    // Tested before the answer is used, so a raised query propagates instead of becoming True or
    // False.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer != 0);
}
