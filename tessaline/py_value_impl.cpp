/*
 * Implements the shared behaviour of the value types from tables: a PyShValueSpec supplies the
 * type, record size, slots and compared fields, and the code here treats the record as raw bytes
 * behind the object header. Attribute access follows accessor rows, managed members run through
 * PyShValue_Call, and the cast and type helpers call host entry points by slot number. Those calls
 * come after spec.invalidate() has returned 0 and work on a local copy or buffer, from which a new
 * object is built. Plain field access, comparison and the record converters need no host call.
 */
#include "py_value_impl.h"

#include "objects/py_cast_result.h"

#include <cstring>

#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_clr_object.h"
#include "objects/py_descr.h"
#include "placeholders/py_placeholder.h"

namespace pyv {

// Indexed by parameter count, so an overload can have at most five parameters; a sixth needs
// another entry here. An "O&" unit consumes two C arguments, a converter and its target.
const char* const k_formats[] = {"", "O&", "O&O&", "O&O&O&", "O&O&O&O&", "O&O&O&O&O&"};
const char* const k_no_keywords[] = {nullptr};

}  // namespace pyv

namespace {

// A record copy handed to an entry point (or filled by one).
struct RecordBuffer {
    // Zeroed, and aligned for double fields. A spec's record_size must not exceed
    // k_value_record_max, because copy_record does not check it.
    alignas(8) unsigned char bytes[k_value_record_max] = {};
};

void copy_record(const PyShValueSpec& spec, RecordBuffer& buffer, PyObject* self) {
    std::memcpy(buffer.bytes, PyShValue_Record(self), spec.record_size);
}

template <typename Fn>
Fn helper(const PyShValueSpec& spec, int16_t slot) {
    // Fn must match the entry point's real signature, since the cast hides a mismatch. The slot
    // must not be -1: a caller with an optional helper tests for that first, as PyShValue_CastFrom
    // does.
    return reinterpret_cast<Fn>(spec.slots()[slot]);
}

bool wants_int(PyShValueScalar scalar) {
    return scalar != PyShValueScalar::Double;
}

std::size_t scalar_size(PyShValueScalar scalar) {
    return scalar == PyShValueScalar::Double ? 8 : scalar == PyShValueScalar::Int32 ? 4 : 1;
}

// Writes one field from a Python value: ints (bool too) for integer
// fields, within 32 bits; ints and floats for double fields. 0 or -1.
int write_scalar(PyShValueScalar scalar, unsigned char* at, PyObject* value) {
    if (wants_int(scalar)) {
        int32_t number = 0;
        // Converts into a local first, so a failed conversion leaves the field as it was.
        if (PyShValue_Int32(value, &number, "integer is required (got type '%s')") < 0)
            return -1;
        std::memcpy(at, &number, sizeof number);
        return 0;
    }
    // PyFloat_AsDouble alone would also accept objects that merely define __float__; this test
    // limits the field to ints and floats.
    if (!PyLong_Check(value) && !PyFloat_Check(value)) {
        PyErr_Format(PyExc_TypeError, "real is required (got type '%s')", Py_TYPE(value)->tp_name);
        return -1;
    }
    const double number = PyFloat_AsDouble(value);
    // -1.0 is both a valid value and the error mark, so the pending exception decides. An int too
    // large for a double fails here with OverflowError.
    if (number == -1.0 && PyErr_Occurred())
        return -1;
    std::memcpy(at, &number, sizeof number);
    return 0;
}

// The cast result of a code and a filled record (`_cast_to`, `_cast_as`).
PyObject* record_cast_result(const PyShValueSpec& spec, int code, const RecordBuffer& out) {
    // The object is built inside the callback, which leaves it to PyShCast_Result, given the code,
    // whether the record is used.
    return PyShCast_Result(code, [&] { return PyShValue_FromRecord(spec, out.bytes); });
}

}  // namespace

PyHostState PyShValue_HostState(const PyShHostCore& core) {
    PyHostState state;
    if (core.not_valid) {
        state.not_valid = true;
        state.message = core.error;
    }
    return state;
}

// ----------------------------------------------------------------------------
// Managed members

PyObject* PyShValue_Call(const PyShValueMethod& member, PyObject* self, PyObject* args,
                         PyObject* kwds) {
    const PyShValueSpec& spec = *member.spec;
    if (spec.invalidate() != 0)
        return nullptr;
    // A static member gets no target, so self is ignored and may be null.
    if (member.method.is_static)
        return PyShCall_MethodOn(member.method, nullptr, args, kwds);
    // Holds the object rather than its record, and lives in this stack frame, so the dispatch must
    // not keep it beyond the call.
    PyShValueTarget target{self, spec.record_size, member.write_back};
    return PyShCall_MethodOn(member.method, &target, args, kwds);
}

// ----------------------------------------------------------------------------
// Properties

PyObject* PyShValue_Get(PyObject* self, void* closure) {
    const auto& row = *static_cast<const PyShValueAccessor*>(closure);
    const auto* record = static_cast<const unsigned char*>(PyShValue_Record(self));
    switch (row.access) {
    case PyShValueAccess::Field:
        return PyShValue_ReadScalar(row.scalar, record + row.first);
    case PyShValueAccess::Pair: {
        // The result is a separate value holding a copy of the two fields, so changing it does not
        // change self; the caller has to assign it back through the setter.
        PyObject* value = PyType_GenericAlloc(row.component, 0);
        if (value != nullptr)
            std::memcpy(PyShValue_Record(value), record + row.first, 2 * scalar_size(row.scalar));
        return value;
    }
    case PyShValueAccess::Sum:
        // For example, 2147483647 + 1 has the bits of 2147483648 as unsigned and reads back as
        // -2147483648.
        if (row.scalar == PyShValueScalar::Int32) {
            uint32_t a, b;
            std::memcpy(&a, record + row.first, sizeof a);
            std::memcpy(&b, record + row.second, sizeof b);
            // Unsigned addition wraps around without overflow.
            const uint32_t sum = a + b;
            int32_t value;
            std::memcpy(&value, &sum, sizeof value);
            return PyLong_FromLong(value);
        } else {
            double a, b;
            std::memcpy(&a, record + row.first, sizeof a);
            std::memcpy(&b, record + row.second, sizeof b);
            return PyFloat_FromDouble(a + b);
        }
    case PyShValueAccess::Managed:
        return PyShValue_Call(*row.managed, self, nullptr, nullptr);
    }
    PyErr_SetString(PyExc_SystemError, "unknown property kind");
    return nullptr;
}

int PyShValue_Set(PyObject* self, PyObject* value, void* closure) {
    const auto& row = *static_cast<const PyShValueAccessor*>(closure);
    auto* record = static_cast<unsigned char*>(PyShValue_Record(self));
    // Python calls the setter with a null value for a del statement, so this must precede any use
    // of value.
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot delete attribute of '%s' objects",
                     Py_TYPE(self)->tp_name);
        return -1;
    }
    if (row.access == PyShValueAccess::Pair) {
        // The exact type has to be checked before the raw copy below, which assumes the
        // component's record starts with two scalars of the row's kind.
        if (!PyShValue_Is(value, row.component)) {
            PyErr_Format(PyExc_TypeError, row.required, Py_TYPE(value)->tp_name);
            return -1;
        }
        // Copies both fields at once: 8 bytes for an Int32 pair, 16 for a Double pair.
        std::memcpy(record + row.first, PyShValue_Record(value), 2 * scalar_size(row.scalar));
        return 0;
    }
    // Rows other than Pair are written as one scalar at `first`. A Sum row given this setter would
    // overwrite its first addend, so such rows must stay without one.
    return write_scalar(row.scalar, record + row.first, value);
}

// ----------------------------------------------------------------------------
// Construction helpers

int PyShValue_RefuseKeywords(const PyShValueSpec& spec, PyObject* kwds) {
    // Python may pass either null or an empty dict when there are no keywords; both are accepted.
    if (kwds != nullptr && PyDict_Size(kwds) != 0) {
        PyErr_Format(PyExc_TypeError, "%s() takes no keyword arguments", spec.name);
        return -1;
    }
    return 0;
}

int PyShValue_Int32(PyObject* value, int32_t* out, const char* required) {
    if (!PyLong_Check(value)) {
        if (required != nullptr)
            PyErr_Format(PyExc_TypeError, required, Py_TYPE(value)->tp_name);
        else
            PyErr_Format(PyExc_TypeError, "integer is required (got type '%s')",
                         Py_TYPE(value)->tp_name);
        return -1;
    }
    // Ints beyond 64 bits already raise OverflowError here; the range test below catches those
    // that fit 64 bits but not 32. As -1 is also a valid value, the pending exception tells the
    // cases apart.
    const long long number = PyLong_AsLongLong(value);
    if (number == -1 && PyErr_Occurred())
        return -1;
    // 2147483648 gives "value too big to convert to 'Int32'", -2147483649 the same with "small".
    if (number > INT32_MAX || number < INT32_MIN) {
        PyErr_Format(PyExc_OverflowError, "%s too %s to convert to '%s'", "value",
                     number > 0 ? "big" : "small", "Int32");
        return -1;
    }
    *out = static_cast<int32_t>(number);
    return 0;
}

int PyShValue_CountError(const char* text, Py_ssize_t count) {
    // The cast matches the %i in text, which reads an int, while Py_ssize_t can be wider.
    PyErr_Format(PyExc_AttributeError, text, static_cast<int>(count));
    return -1;
}

// ----------------------------------------------------------------------------
// Type slots and converters

PyObject* PyShValue_New(const PyShValueSpec& spec, PyTypeObject* type) {
    if (spec.invalidate() != 0)
        return nullptr;
    // The memory comes back zero-filled, which the initialisers rely on when they are called
    // without arguments.
    return PyType_GenericAlloc(type, 0);
}

PyObject* PyShValue_RichCompare(const PyShValueSpec& spec, PyObject* self, PyObject* other,
                                int op) {
    // For NotImplemented Python tries the other operand, then falls back to identity for == and
    // !=, and raises TypeError for orderings such as <.
    if (!PyShValue_Is(other, spec.type) || (op != Py_EQ && op != Py_NE))
        Py_RETURN_NOTIMPLEMENTED;
    const auto* a = static_cast<const unsigned char*>(PyShValue_Record(self));
    const auto* b = static_cast<const unsigned char*>(PyShValue_Record(other));
    bool equal = true;
    for (std::size_t i = 0; i < spec.compared_count && equal; ++i) {
        const PyShValueField& field = spec.compared[i];
        // Doubles cannot go through memcmp: 0.0 and -0.0 differ in bytes but are equal, and a NaN
        // can match in bytes but is not equal.
        if (field.scalar == PyShValueScalar::Double) {
            double x, y;
            std::memcpy(&x, a + field.offset, sizeof x);
            std::memcpy(&y, b + field.offset, sizeof y);
            equal = x == y;
        } else {
            equal = std::memcmp(a + field.offset, b + field.offset, scalar_size(field.scalar)) == 0;
        }
    }
    return PyBool_FromLong(op == Py_EQ ? equal : !equal);
}

// Allocates directly, passing by tp_new and tp_init, so no validity test runs. Returns a new
// reference, or null when allocation fails.
PyObject* PyShValue_FromRecord(const PyShValueSpec& spec, const void* record) {
    PyObject* value = PyType_GenericAlloc(spec.type, 0);
    if (value != nullptr)
        std::memcpy(PyShValue_Record(value), record, spec.record_size);
    return value;
}

int PyShValue_ToClr(const PyShValueSpec& spec, PyObject* obj, void* out) {
    if (!PyShValue_Is(obj, spec.type)) {
        PyErr_Format(PyExc_TypeError, "argument should be %s, not '%.200s'", spec.name,
                     Py_TYPE(obj)->tp_name);
        return 0;
    }
    std::memcpy(out, PyShValue_Record(obj), spec.record_size);
    return 1;
}

// Unlike PyShValue_ToClr this copies nothing: out receives an address inside obj, so the caller
// must keep obj alive while using it.
int PyShValue_ToClrPointer(const PyShValueSpec& spec, PyObject* obj, void** out) {
    if (!PyShValue_Is(obj, spec.type)) {
        PyErr_Format(PyExc_TypeError, "argument should be %s, not '%.200s'", spec.name,
                     Py_TYPE(obj)->tp_name);
        return 0;
    }
    *out = PyShValue_Record(obj);
    return 1;
}

PyObject* PyShValue_Empty(const PyShValueSpec& spec) {
    PyObject* value = PyType_GenericAlloc(spec.type, 0);
    // With a state offset of -1 the record stays all zero; otherwise the four bytes of empty_state
    // go to that offset within the record.
    if (value != nullptr && spec.state_offset >= 0)
        std::memcpy(static_cast<unsigned char*>(PyShValue_Record(value)) + spec.state_offset,
                    &spec.empty_state, sizeof spec.empty_state);
    return value;
}

// Fills the slots and nothing more. PyType_Ready must still run on the stored type before use,
// since it sets up tp_dict and the inherited slots.
PyTypeObject PyShValueType_Make(const PyShValueTypeSlots& slots) {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = slots.name;
    type.tp_basicsize = slots.basicsize;
    type.tp_itemsize = 0;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = slots.richcompare;
    type.tp_methods = slots.methods;
    type.tp_getset = slots.getset;
    type.tp_init = slots.init;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = slots.new_;
    return type;
}

// Needs a type that has been through PyType_Ready, because it writes to tp_dict directly. Stops at
// the first row that fails; rows installed before it stay.
int PyShValue_InstallMixed(PyTypeObject* type, const PyShValueMixed* rows, std::size_t count) {
    int status = 0;
    for (std::size_t i = 0; i < count && status == 0; ++i) {
        PyObject* descriptor =
            PyShDescr_NewMixedMethod(type, rows[i].static_form, rows[i].instance_form);
        if (descriptor == nullptr ||
            PyDict_SetItemString(type->tp_dict, rows[i].name, descriptor) < 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_InstallStatic, type->tp_name,
                                                     rows[i].name);
            status = -1;
        }
        // The dict takes its own reference, so ours is dropped on success and failure alike; the X
        // form covers a descriptor that was not created.
        Py_XDECREF(descriptor);
    }
    // Direct writes to tp_dict bypass Python's attribute cache, so it is invalidated here, even
    // after a failure, as earlier rows may be in place.
    PyType_Modified(type);
    return status;
}

// ----------------------------------------------------------------------------
// Type helpers

namespace {

// A managed type handle as a Python type; NULL when the helper failed.
PyObject* type_result(const char* entry_point, int status, void* handle) {
    if (!PyShHelper_Succeeded(entry_point, status, [&] { PyShClrHandle_Release(handle, 0); }))
        return nullptr;
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(handle);
}

}  // namespace

PyObject* PyShValue_TypeOf(const PyShValueSpec& spec) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    const int status = helper<int32_t (*)(void**)>(spec, spec.helpers.type_of)(&handle);
    return type_result("btp_TypeOf", status, handle);
}

PyObject* PyShValue_GetType(const PyShValueSpec& spec, PyObject* self) {
    if (spec.invalidate() != 0)
        return nullptr;
    RecordBuffer copy;
    // The entry point works on this copy, so it cannot alter the Python value.
    copy_record(spec, copy, self);
    void* handle = nullptr;
    const int status =
        helper<int32_t (*)(const void*, void**)>(spec, spec.helpers.get_type)(copy.bytes, &handle);
    return type_result("btp_GetType", status, handle);
}

PyObject* PyShValue_AsUniObj(const PyShValueSpec& spec, PyObject* self) {
    if (spec.invalidate() != 0)
        return nullptr;
    RecordBuffer copy;
    copy_record(spec, copy, self);
    void* handle = nullptr;
    const int status =
        helper<int32_t (*)(const void*, void**)>(spec, spec.helpers.as_uni_obj)(copy.bytes, &handle);
    if (!PyShHelper_Succeeded("btp_AsUniObj", status, [&] { PyShClrHandle_Release(handle, 0); }))
        return nullptr;
    return wrpPyl_convcaps_clr_to_py_359C4ED8_Object(handle);
}

PyObject* PyShValue_CastFrom(const PyShValueSpec& spec, PyObject* self, PyObject* value) {
    // Tested before invalidate(): a type without this helper answers with code 0 and no object
    // whatever its host state, and slot -1 is not looked up.
    if (spec.helpers.cast_from < 0)
        return PyShCastOpResult_New(0, nullptr);
    if (spec.invalidate() != 0)
        return nullptr;
    void* type_handle = nullptr;
    if (!PyShCast_TypeArgument(value, &type_handle))
        return nullptr;
    // The record as it stands once the argument is converted.
    RecordBuffer copy;
    copy_record(spec, copy, self);
    void* object = nullptr;
    using CastFrom = int32_t (*)(const void*, void*, void**);
    const int code = helper<CastFrom>(spec, spec.helpers.cast_from)(copy.bytes, type_handle, &object);
    return PyShCast_ObjectResult(code, object);
}

PyObject* PyShValue_CastTo(const PyShValueSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    VariantArg arg = {0, nullptr};
    // An argument that cannot be converted gives a cast result with code 0 and no object, not a
    // null return.
    if (!fn_conv_py_obj_to_clr_gen_handle(value, &arg))
        return PyShCastOpResult_New(0, nullptr);
    RecordBuffer out;
    using CastTo = int32_t (*)(const VariantArg*, void*);
    const int code = helper<CastTo>(spec, spec.helpers.cast_to)(&arg, out.bytes);
    return record_cast_result(spec, code, out);
}

PyObject* PyShValue_CastAs(const PyShValueSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    // Takes a bare handle to a non-null object, where PyShValue_CastTo passes a VariantArg; a
    // failed conversion again gives code 0.
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        return PyShCastOpResult_New(0, nullptr);
    RecordBuffer out;
    using CastAs = int32_t (*)(void*, void*);
    const int code = helper<CastAs>(spec, spec.helpers.cast_as)(handle, out.bytes);
    return record_cast_result(spec, code, out);
}

PyObject* PyShValue_ReinterpretObj(const PyShValueSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!PyShCast_ReinterpretArgument(value, &handle))
        return nullptr;
    RecordBuffer out;
    using Reinterpret = int32_t (*)(void*, void*);
    const int status = helper<Reinterpret>(spec, spec.helpers.reinterpret_obj)(handle, out.bytes);
    // The release callback is empty because the output is a record in a local buffer, with no
    // handle to give back.
    if (!PyShHelper_Succeeded("btp_ReInterpretObj", status, [] {}))
        return nullptr;
    return PyShValue_FromRecord(spec, out.bytes);
}

PyObject* PyShValue_IsAssignable(const PyShValueSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    // A value that has no object handle counts as not assignable, so the answer is False.
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        Py_RETURN_FALSE;
    const int answer = helper<int32_t (*)(void*)>(spec, spec.helpers.is_assignable)(handle);
    // The entry point returns the answer itself and no status, so a pending exception is the one
    // sign of failure and must be checked before answer is used.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer != 0);
}
