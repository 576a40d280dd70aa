/*
 * Turns a table of native getters into a Python `IntEnum` type and answers that type's methods
 * through the same table. PyShEnum_Build checks the host, reads the member values, calls
 * `enum.IntEnum`, keeps the result in `*spec.type`, then marks it and installs the methods. Later
 * calls convert their argument, call a helper slot and turn the returned integer back into a
 * member by calling `*spec.type`, so a build must have stored the type first. The slot order, the
 * width in `spec.base` and the order of `spec.methods` have to agree with the tables of each
 * enumeration.
 */
#include "objects/py_enum_builder.h"

#include "objects/py_cast_result.h"

#include <cstdint>

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "base/py_sibling_modules.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_clr_object.h"
#include "objects/py_descr.h"
#include "objects/py_markattrs.h"

namespace {

// Offsets of the helpers behind the member getters, in the order the host binds them. This is not
// the order of `spec.methods`, which also holds `_cast_from`, a method without a slot here.
enum Helper : std::size_t {
    k_type_of = 0,
    k_cast_to,
    k_reinterpret_obj,
    k_as_uni_enum,
    k_cast_as,
    k_is_assignable,
    k_get_type,
};

// The getters fill slots 0 to count - 1, so with 3 members `k_cast_as` (4) is slot 7. A wrong
// `count` would call a getter as a helper.
void* helper(const PyShEnumSpec& spec, Helper which) {
    return spec.slots()[spec.count + which];
}

// A member value read through its getter, as a Python int.
PyObject* read_member(const PyShEnumSpec& spec, std::size_t index) {
    void* getter = spec.slots()[index];
    switch (spec.base) {
    case PyShEnumBase::Int32: {
        const int32_t value = reinterpret_cast<int32_t (*)()>(getter)();
        // The getter has no status and any integer may be a real value, so only the pending error
        // tells a failure.
        return PyErr_Occurred() ? nullptr : PyLong_FromLong(value);
    }
    case PyShEnumBase::UInt8: {
        const uint8_t value = reinterpret_cast<uint8_t (*)()>(getter)();
        return PyErr_Occurred() ? nullptr : PyLong_FromUnsignedLong(value);
    }
    case PyShEnumBase::UInt32: {
        const uint32_t value = reinterpret_cast<uint32_t (*)()>(getter)();
        return PyErr_Occurred() ? nullptr : PyLong_FromUnsignedLong(value);
    }
    }
    return nullptr;
}

// The (name, value) pairs of every member, in declaration order.
PyObject* member_pairs(const PyShEnumSpec& spec) {
    PyObject* pairs = PyTuple_New(static_cast<Py_ssize_t>(spec.count));
    if (pairs == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < spec.count; ++i) {
        PyObject* value = read_member(spec, i);
        // "N" hands the reference to `value` over to the pair, so it is not released here.
        PyObject* pair = value != nullptr ? Py_BuildValue("(sN)", spec.members[i], value) : nullptr;
        if (pair == nullptr) {
            // The tuple may be partly filled; its unset items are NULL, which its deallocation
            // accepts.
            Py_DECREF(pairs);
            return nullptr;
        }
        PyTuple_SET_ITEM(pairs, static_cast<Py_ssize_t>(i), pair);
    }
    return pairs;
}

// What IntEnum(...) returned (taken over), when it is a type made at run
// time whose members are ints: the builder stores its methods and marks into
// the type's own dictionary and makes members by calling it. Anything else
// (an object that is no type, a built-in type) is a TypeError saying what
// came back.
PyObject* checked_type(const PyShEnumSpec& spec, PyObject* type) {
    // The order matters: the casts to PyTypeObject are valid only once PyType_Check has passed.
    if (PyType_Check(type) && PyType_HasFeature(reinterpret_cast<PyTypeObject*>(type),
                                                Py_TPFLAGS_HEAPTYPE) &&
        PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type), &PyLong_Type))
        return type;
    if (PyType_Check(type))
        PyErr_Format(PyExc_TypeError,
                     "enum.IntEnum('%s', ...) returned the type '%.100s', not an IntEnum type",
                     spec.name, reinterpret_cast<PyTypeObject*>(type)->tp_name);
    else
        PyErr_Format(PyExc_TypeError,
                     "enum.IntEnum('%s', ...) returned a '%.100s' object, not an IntEnum type",
                     spec.name, Py_TYPE(type)->tp_name);
    // Released after the message is formatted, because the message reads the name out of this
    // object or its type.
    Py_DECREF(type);
    return nullptr;
}

// IntEnum(name, pairs, module=<namespace module>).
PyObject* create_type(const PyShEnumSpec& spec) {
    PyObject* int_enum = PyShImport_ImportType("enum", PyWrpIdTypeName_IntEnum);
    if (int_enum == nullptr)
        return nullptr;
    PyObject* pairs = member_pairs(spec);
    // Each step runs only when the one before succeeded, so the first error stays pending and one
    // clean-up serves all outcomes. "N" takes over `pairs`, which is why it is missing from the
    // releases below.
    PyObject* args = pairs != nullptr ? Py_BuildValue("(sN)", spec.name, pairs) : nullptr;
    PyObject* kwargs = args != nullptr ? Py_BuildValue("{ss}", "module", spec.module) : nullptr;
    PyObject* type = kwargs != nullptr ? PyObject_Call(int_enum, args, kwargs) : nullptr;
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_DECREF(int_enum);
    return type != nullptr ? checked_type(spec, type) : nullptr;
}

// Which of the eight methods are instance methods.
bool is_instance_method(std::size_t index) {
    // Positions in `spec.methods`; reordering that table without changing these would bind static
    // methods to members, or the reverse.
    return index == 2 || index == 4 || index == 7;  // _cast_from, _as_uni_enum, get_type
}

// Writes straight into the type's dictionary, past the metaclass's attribute setting. An error
// from making a descriptor is passed on as it is, while a failed store is reported with the names
// of the enumeration and the method.
int install_methods(const PyShEnumSpec& spec, PyObject* type) {
    PyTypeObject* as_type = reinterpret_cast<PyTypeObject*>(type);
    for (std::size_t i = 0; i < 8; ++i) {
        PyMethodDef* def = &spec.methods[i];
        PyObject* descriptor = is_instance_method(i) ? PyShDescr_NewInstanceMethod(as_type, def)
                                                     : PyShDescr_NewStaticMethod(as_type, def);
        if (descriptor == nullptr)
            return -1;
        const int stored = PyDict_SetItemString(as_type->tp_dict, def->ml_name, descriptor);
        // The dictionary holds its own reference, so this one is dropped whether or not the store
        // succeeded.
        Py_DECREF(descriptor);
        if (stored < 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_InstallStatic, spec.name,
                                                     def->ml_name);
            return -1;
        }
    }
    // Needed after direct writes to `tp_dict`: otherwise the attribute cache could go on answering
    // from before the methods were there.
    PyType_Modified(as_type);
    return 0;
}

// The member of `value` (a native value written by the managed side).
PyObject* member_of(const PyShEnumSpec& spec, const int64_t& raw) {
    PyObject* number = nullptr;
    // Narrowing restores the sign and drops unused bytes. If only four bytes of a zeroed int64_t
    // were written for an Int32 of -1, `raw` reads 4294967295 on a little-endian machine, and the
    // cast gives -1 again.
    switch (spec.base) {
    case PyShEnumBase::Int32:
        number = PyLong_FromLong(static_cast<int32_t>(raw));
        break;
    case PyShEnumBase::UInt8:
        number = PyLong_FromUnsignedLong(static_cast<uint8_t>(raw));
        break;
    case PyShEnumBase::UInt32:
        number = PyLong_FromUnsignedLong(static_cast<uint32_t>(raw));
        break;
    }
    if (number == nullptr)
        return nullptr;
    // Calling an enum type with a number looks the member up; a number that no member has fails
    // with the enum's ValueError.
    PyObject* member = PyObject_CallFunctionObjArgs(*spec.type, number, nullptr);
    Py_DECREF(number);
    return member;
}

// The native value of a member, as the managed side takes it.
bool value_of(const PyShEnumSpec& spec, PyObject* self, int64_t& value) {
    if (spec.base == PyShEnumBase::Int32) {
        const long v = PyLong_AsLong(self);
        // -1 is both a legal member value and the error mark, so the pending error decides.
        if (v == -1 && PyErr_Occurred())
            return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    const unsigned long v = PyLong_AsUnsignedLong(self);
    // The same ambiguity exists here: where unsigned long has 32 bits, a UInt32 member of
    // 4294967295 equals the error mark.
    if (v == static_cast<unsigned long>(-1) && PyErr_Occurred())
        return false;
    value = static_cast<int64_t>(v);
    return true;
}

// Calls a (value, out handle) helper with the member's value in its width.
int call_with_value(const PyShEnumSpec& spec, Helper which, int64_t value, void** out) {
    void* entry = helper(spec, which);
    // The entry must be called through a pointer with its real parameter width, since a call
    // through another function type is undefined.
    switch (spec.base) {
    case PyShEnumBase::Int32:
        return reinterpret_cast<int (*)(int32_t, void**)>(entry)(static_cast<int32_t>(value), out);
    case PyShEnumBase::UInt8:
        return reinterpret_cast<int (*)(uint8_t, void**)>(entry)(static_cast<uint8_t>(value), out);
    case PyShEnumBase::UInt32:
        return reinterpret_cast<int (*)(uint32_t, void**)>(entry)(static_cast<uint32_t>(value), out);
    }
    return 0;
}

using HandleToPy = PyObject* (*)(void*);

// `get_type` and `_as_uni_enum`: a helper of the member's value, its out
// handle converted through a capsule.
PyObject* value_query(const PyShEnumSpec& spec, PyObject* self, Helper which,
                      const char* entry_point, HandleToPy convert) {
    int64_t value = 0;
    if (!value_of(spec, self, value))
        return nullptr;
    void* out = nullptr;
    const int status = call_with_value(spec, which, value, &out);
    // The callback lets the check give back a handle written before a failure, as this function
    // then returns without converting it.
    if (!PyShHelper_Succeeded(entry_point, status, [&] { PyShClrHandle_Release(out, 0); }))
        return nullptr;
    return convert(out);
}

// `_cast_to` and `_cast_as`: the status and the out value as a cast result.
PyObject* enum_cast_result(const PyShEnumSpec& spec, int status, const int64_t& out) {
    // The member is made in a callback so that the status is judged first: without a cast `out` is
    // still 0, which need not be a member. An integer owns nothing, so no release callback is
    // passed.
    return PyShCast_Result(status, [&] { return member_of(spec, out); });
}

}  // namespace

PyObject* PyShEnum_Build(const PyShEnumSpec& spec) {
    const PyShHostCore& host = spec.host();
    // Asked before any slot is read, because create_type calls the getters straight away.
    if (host.not_valid) {
        PyShlErr_EnumTypeInitialization(host.error.c_str(), spec.full_name);
        return nullptr;
    }
    PyObject* type = create_type(spec);
    if (type == nullptr)
        return nullptr;
    // One reference goes to `*spec.type` and one to the caller. Py_XSETREF stores the new type
    // before it releases that of an earlier build. The error paths below drop only the caller's
    // reference.
    Py_INCREF(type);
    Py_XSETREF(*spec.type, type);
    if (!fn_set_castable_type_markattr(reinterpret_cast<PyTypeObject*>(type), Py_Ellipsis)) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_CastableMarker, spec.name);
        Py_DECREF(type);
        return nullptr;
    }
    if (install_methods(spec, type) < 0) {
        Py_DECREF(type);
        return nullptr;
    }
    return type;
}

// The host is not checked again: PyShEnum_Build installs methods only after it found the host
// valid.
PyObject* PyShEnum_TypeOf(const PyShEnumSpec& spec) {
    void* out = nullptr;
    const int status = reinterpret_cast<int (*)(void**)>(helper(spec, k_type_of))(&out);
    return PyShHelper_TypeOfResult(status, out);
}

PyObject* PyShEnum_GetType(const PyShEnumSpec& spec, PyObject* self) {
    return value_query(spec, self, k_get_type, "btp_GetType",
                       wrpPyl_convcaps_clr_to_py_C08ECFAB_Type);
}

PyObject* PyShEnum_AsUniEnum(const PyShEnumSpec& spec, PyObject* self) {
    return value_query(spec, self, k_as_uni_enum, "btp_AsUniEnum",
                       wrpPyl_convcaps_clr_to_py_738AFABA_Enum);
}

// An object that has no managed handle is answered with False instead of an exception.
PyObject* PyShEnum_IsAssignable(const PyShEnumSpec& spec, PyObject* value) {
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        Py_RETURN_FALSE;
    const int answer = reinterpret_cast<int (*)(void*)>(helper(spec, k_is_assignable))(handle);
    // The answer is a plain int with no room for a failure, so the pending error is tested before
    // it is used.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer != 0);
}

// Takes the value as a variant, where PyShEnum_CastAs takes an object handle. A value that cannot
// be converted gives a "no cast" result, not an exception.
PyObject* PyShEnum_CastTo(const PyShEnumSpec& spec, PyObject* value) {
    VariantArg arg = {0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(value, &arg))
        return PyShCastOpResult_New(0, nullptr);
    // Eight zeroed bytes have room for each of the three widths, and bytes the helper leaves alone
    // read as 0.
    int64_t out = 0;
    const int status =
        reinterpret_cast<int (*)(const VariantArg*, void*)>(helper(spec, k_cast_to))(&arg, &out);
    return enum_cast_result(spec, status, out);
}

PyObject* PyShEnum_CastAs(const PyShEnumSpec& spec, PyObject* value) {
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        return PyShCastOpResult_New(0, nullptr);
    int64_t out = 0;
    const int status =
        reinterpret_cast<int (*)(void*, void*)>(helper(spec, k_cast_as))(handle, &out);
    return enum_cast_result(spec, status, out);
}

// Unlike the two casts, this returns the bare member and raises when the argument or the call
// fails.
PyObject* PyShEnum_ReinterpretObj(const PyShEnumSpec& spec, PyObject* value) {
    void* handle = nullptr;
    if (!PyShCast_ReinterpretArgument(value, &handle))
        return nullptr;
    int64_t out = 0;
    const int status =
        reinterpret_cast<int (*)(void*, void*)>(helper(spec, k_reinterpret_obj))(handle, &out);
    // The release callback is empty because `out` is a number, not a handle.
    if (!PyShHelper_Succeeded("btp_ReInterpretObj", status, [] {}))
        return nullptr;
    return member_of(spec, out);
}
