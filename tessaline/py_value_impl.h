// What the seven native value types share: one implementation walking
// per-type tables (py_<t>_convert.cpp hold the tables and the constructor
// forms).
//
// A type is described by a PyShValueSpec (type object, record size, the
// validity test and bound slots of its generated host class, the slots of
// its type helpers, the fields compared by ==), its properties by
// PyShValueAccessor rows, and its managed members by PyShValueMethod
// records whose overloads are the generated dispatcher's (py_gen_dispatch.h):
// an instance member's entry points receive a copy of the record as their
// first argument.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "convert/py_float_convert.h"
#include "convert/py_long_convert.h"
#include "convert/py_str_convert.h"
#include "dispatch/py_gen_dispatch.h"
#include "dispatch/py_gen_thunks.h"
#include "objects/py_gen_type.h"
#include "objects/py_host_state.h"
#include "placeholders/py_placeholder.h"
#include "py_value_types.h"

// The record inside a value object.
inline void* PyShValue_Record(PyObject* obj) {
    return reinterpret_cast<char*>(obj) + sizeof(PyObject);
}

template <typename Record>
inline Record& PyShValue_Record(PyObject* obj) {
    return reinterpret_cast<PyShValueObject<Record>*>(obj)->record;
}

// Largest record (RectangleF).
constexpr std::size_t k_value_record_max = 32;

enum class PyShValueScalar : uint8_t { Int32, Double, UInt8 };

// One record field, as compared by == and read by properties.
struct PyShValueField {
    uint16_t offset;
    PyShValueScalar scalar;
};

// Slots of the type helpers among the host's entry points; -1: not bound.
struct PyShValueHelpers {
    int16_t type_of, cast_to, cast_from, reinterpret_obj, as_uni_obj, cast_as, is_assignable,
        get_type;
};

struct PyShValueSpec {
    PyTypeObject* type;
    const char* name;  // the type's short name, for messages
    uint16_t record_size;
    PyShInvalidate invalidate;
    PyShHostSlots slots;
    PyShValueHelpers helpers;
    const PyShValueField* compared;  // every field of the record, in order
    uint8_t compared_count;
    int32_t empty_state;  // written at `state_offset` by empty(); Color only
    int16_t state_offset;  // -1: none
};

// The validity of a value type: computed once from its host class alone.
PyHostState PyShValue_HostState(const PyShHostCore& core);

// Managed members: one method (its overloads in order) of one type.
struct PyShValueMethod {
    const PyShValueSpec* spec;
    PyShMethod method;
    // Instance forms of the managed struct's in-place operations: the copy
    // the entry point changed is written back after a successful call.
    bool write_back;
};

// The target an instance member's dispatch passes on: the value object,
// whose record is copied for the entry point only when it is called (the
// arguments' conversions, which may run Python code that changes the
// value, are over by then), and written back right after the call for an
// in-place operation that left no error.
struct PyShValueTarget {
    PyObject* object;
    uint16_t record_size;
    bool write_back;
};

namespace pysh {

// The result tag of an instance member's forms: the entry point of result
// tag R called on a copy of the record of the PyShValueTarget it is given.
template <typename R>
struct on_value {};

template <typename R, typename... A>
struct thunk<on_value<R>, true, A...> {
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        const auto& target = *static_cast<const PyShValueTarget*>(self);
        alignas(8) unsigned char copy[k_value_record_max];
        std::memcpy(copy, PyShValue_Record(target.object), target.record_size);
        thunk<R, true, A...>::call(entry, copy, args, result);
        if (target.write_back && !PyErr_Occurred())
            std::memcpy(PyShValue_Record(target.object), copy, target.record_size);
    }
};

}  // namespace pysh

// Calls a managed member: validity test, the dispatch (an instance member
// on a PyShValueTarget: the record copied at the call, then written back).
PyObject* PyShValue_Call(const PyShValueMethod& method, PyObject* self, PyObject* args,
                         PyObject* kwds);

template <const PyShValueMethod& M>
PyObject* PyShValue_Varargs(PyObject* self, PyObject* args, PyObject* kwds) {
    return PyShValue_Call(M, self, args, kwds);
}

template <const PyShValueMethod& M>
PyObject* PyShValue_NoArgs(PyObject* self, PyObject*) {
    return PyShValue_Call(M, self, nullptr, nullptr);
}

// Properties (the closure of a getset row).
enum class PyShValueAccess : uint8_t {
    Field,    // a plain field; writable when the row has a setter
    Pair,     // two consecutive fields read and written as a value of `component`
    Sum,      // first + second (32-bit wrap-around, or a double sum); read-only
    Managed,  // a getter entry point
};

struct PyShValueAccessor {
    PyShValueAccess access;
    PyShValueScalar scalar;
    uint16_t first;
    uint16_t second;
    PyTypeObject* component;          // Pair
    const char* required;             // Pair: "\"Point\" is required (got type '%s')"
    const PyShValueMethod* managed;   // Managed
};

PyObject* PyShValue_Get(PyObject* self, void* closure);
int PyShValue_Set(PyObject* self, PyObject* value, void* closure);

// The Python value of the field of kind `scalar` at `at`.
inline PyObject* PyShValue_ReadScalar(PyShValueScalar scalar, const unsigned char* at) {
    switch (scalar) {
    case PyShValueScalar::Int32: {
        int32_t value;
        std::memcpy(&value, at, sizeof value);
        return PyLong_FromLong(value);
    }
    case PyShValueScalar::UInt8:
        return PyLong_FromLong(*at);
    case PyShValueScalar::Double: {
        double value;
        std::memcpy(&value, at, sizeof value);
        return PyFloat_FromDouble(value);
    }
    }
    PyErr_SetString(PyExc_SystemError, "unknown field kind");
    return nullptr;
}

// The getter of the row `A`: a plain field is read in line (the row is known
// where the getter is made), any other row through PyShValue_Get.
template <const PyShValueAccessor& A>
PyObject* PyShValue_GetOf(PyObject* self, void* closure) {
    if (A.access != PyShValueAccess::Field)
        return PyShValue_Get(self, closure);
    return PyShValue_ReadScalar(A.scalar,
                                static_cast<const unsigned char*>(PyShValue_Record(self)) + A.first);
}

#define PYSH_VALUE_GET(name, accessor) \
    {PYSH_NAME(name), PyShValue_GetOf<accessor>, nullptr, nullptr, PYSH_CLOSURE(accessor)}
#define PYSH_VALUE_GETSET(name, accessor) \
    {PYSH_NAME(name), PyShValue_GetOf<accessor>, PyShValue_Set, nullptr, PYSH_CLOSURE(accessor)}

// Constructors: keyword arguments are refused (TypeError); 0 or -1.
int PyShValue_RefuseKeywords(const PyShValueSpec& spec, PyObject* kwds);
// A 32-bit integer from an int (bool included): the int's error, or
// OverflowError beyond 32 bits. `required` is the TypeError text for a
// non-int (NULL: the caller tests the type itself). 0 or -1.
int PyShValue_Int32(PyObject* value, int32_t* out, const char* required);
// The initialiser's count error: AttributeError `text` with the count.
int PyShValue_CountError(const char* text, Py_ssize_t count);
// The type test of every converter, comparison and constructor form.
inline bool PyShValue_Is(PyObject* obj, PyTypeObject* type) {
    return Py_TYPE(obj) == type;
}

// Type slots and converters.
PyObject* PyShValue_New(const PyShValueSpec& spec, PyTypeObject* type);
PyObject* PyShValue_RichCompare(const PyShValueSpec& spec, PyObject* self, PyObject* other,
                                int op);
PyObject* PyShValue_FromRecord(const PyShValueSpec& spec, const void* record);
int PyShValue_ToClr(const PyShValueSpec& spec, PyObject* obj, void* out);
int PyShValue_ToClrPointer(const PyShValueSpec& spec, PyObject* obj, void** out);
PyObject* PyShValue_Empty(const PyShValueSpec& spec);

template <const PyShValueSpec& S>
PyObject* PyShValue_TpNew(PyTypeObject* type, PyObject*, PyObject*) {
    return PyShValue_New(S, type);
}
template <const PyShValueSpec& S>
PyObject* PyShValue_TpRichCompare(PyObject* self, PyObject* other, int op) {
    return PyShValue_RichCompare(S, self, other, op);
}
template <const PyShValueSpec& S>
PyObject* PyShValue_EmptyMethod(PyObject*, PyObject*) {
    return PyShValue_Empty(S);
}

// The three exported converters of a type.
template <const PyShValueSpec& S, typename Record>
struct PyShValueConverters {
    static int to_clr(PyObject* obj, Record* out) { return PyShValue_ToClr(S, obj, out); }
    static int to_clr_pointer(PyObject* obj, Record** out) {
        return PyShValue_ToClrPointer(S, obj, reinterpret_cast<void**>(out));
    }
    static PyObject* to_py(const Record& record) { return PyShValue_FromRecord(S, &record); }
};

// Type helpers (`_type_of` ... `get_type`).
PyObject* PyShValue_TypeOf(const PyShValueSpec& spec);
PyObject* PyShValue_CastTo(const PyShValueSpec& spec, PyObject* value);
PyObject* PyShValue_CastFrom(const PyShValueSpec& spec, PyObject* self, PyObject* value);
PyObject* PyShValue_ReinterpretObj(const PyShValueSpec& spec, PyObject* value);
PyObject* PyShValue_AsUniObj(const PyShValueSpec& spec, PyObject* self);
PyObject* PyShValue_CastAs(const PyShValueSpec& spec, PyObject* value);
PyObject* PyShValue_IsAssignable(const PyShValueSpec& spec, PyObject* value);
PyObject* PyShValue_GetType(const PyShValueSpec& spec, PyObject* self);

template <const PyShValueSpec& S>
struct PyShValueBuiltins {
    static PyObject* type_of(PyObject*, PyObject*) { return PyShValue_TypeOf(S); }
    static PyObject* cast_to(PyObject*, PyObject* v) { return PyShValue_CastTo(S, v); }
    static PyObject* cast_from(PyObject* self, PyObject* v) { return PyShValue_CastFrom(S, self, v); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* v) { return PyShValue_ReinterpretObj(S, v); }
    static PyObject* as_uni_obj(PyObject* self, PyObject*) { return PyShValue_AsUniObj(S, self); }
    static PyObject* cast_as(PyObject*, PyObject* v) { return PyShValue_CastAs(S, v); }
    static PyObject* is_assignable(PyObject*, PyObject* v) { return PyShValue_IsAssignable(S, v); }
    static PyObject* get_type(PyObject* self, PyObject*) { return PyShValue_GetType(S, self); }
};

// The method-table rows: `empty` (first of every table) and the eight
// built-ins (after the type's own members).
#define PYSH_VALUE_EMPTY_ROW(spec) \
    {"empty", PYSH_METH(PyShValue_EmptyMethod<spec>), METH_NOARGS | METH_STATIC, nullptr}
#define PYSH_VALUE_BUILTIN_ROWS(spec)                                                              \
    {"_type_of", PYSH_METH(PyShValueBuiltins<spec>::type_of), METH_NOARGS | METH_STATIC, nullptr}, \
    {"_cast_to", PYSH_METH(PyShValueBuiltins<spec>::cast_to), METH_O | METH_STATIC, nullptr},     \
    {"_cast_from", PYSH_METH(PyShValueBuiltins<spec>::cast_from), METH_O, nullptr},               \
    {"_reinterpret_obj", PYSH_METH(PyShValueBuiltins<spec>::reinterpret_obj),                      \
     METH_O | METH_STATIC, nullptr},                                                               \
    {"_as_uni_obj", PYSH_METH(PyShValueBuiltins<spec>::as_uni_obj), METH_NOARGS, nullptr},        \
    {"_cast_as", PYSH_METH(PyShValueBuiltins<spec>::cast_as), METH_O | METH_STATIC, nullptr},     \
    {"_is_assignable", PYSH_METH(PyShValueBuiltins<spec>::is_assignable), METH_O | METH_STATIC,   \
     nullptr},                                                                                     \
    {"get_type", PYSH_METH(PyShValueBuiltins<spec>::get_type), METH_NOARGS, nullptr},             \
    {nullptr, nullptr, 0, nullptr}
#define PYSH_VALUE_METHOD(name, member) \
    {name, PYSH_METH(PyShValue_Varargs<member>), METH_VARARGS | METH_KEYWORDS, nullptr}
#define PYSH_VALUE_STATIC(name, member) \
    {name, PYSH_METH(PyShValue_Varargs<member>), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr}
#define PYSH_VALUE_NOARGS(name, member) \
    {name, PYSH_METH(PyShValue_NoArgs<member>), METH_NOARGS, nullptr}

// The type object of a value type: basic size header + record, no flags but
// the default (not subclassable, not collected), object's dealloc and repr,
// no hash (the comparison slot makes it unhashable).
struct PyShValueTypeSlots {
    const char* name;
    Py_ssize_t basicsize;
    PyMethodDef* methods;
    PyGetSetDef* getset;
    initproc init;
    newfunc new_;
    richcmpfunc richcompare;
};
PyTypeObject PyShValueType_Make(const PyShValueTypeSlots& slots);

// Mixed members (a static form on the type, an instance form on a value),
// installed into a readied type: 0, or -1 with the ImportError (-1020).
struct PyShValueMixed {
    const char* name;
    PyMethodDef* static_form;
    PyMethodDef* instance_form;
};
int PyShValue_InstallMixed(PyTypeObject* type, const PyShValueMixed* rows, std::size_t count);

// Building overload records for the tables: parameter and result kinds.
namespace pyv {

struct I32 {
    using tag = pysh::val<int32_t>;
    static constexpr PyShQuick quick = PyShQuick::Int32;
    static PyShParam param() {
        return {PyShConv<int32_t>(&fn_conv_py_long_to_clr_int32), PyShArgPrep::Zero, nullptr,
                nullptr, quick};
    }
};
struct F32 {
    using tag = pysh::val<float>;
    static constexpr PyShQuick quick = PyShQuick::Single;
    static PyShParam param() {
        return {PyShConv<float>(&fn_conv_py_float_to_clr_float), PyShArgPrep::Zero, nullptr,
                nullptr, quick};
    }
};
struct Str {
    using tag = pysh::ref<PyStringArg>;
    static constexpr PyShQuick quick = PyShQuick::String;
    static PyShParam param() {
        return {PyShConv<PyStringArg>(&fn_conv_py_string_to_clr_string), PyShArgPrep::String,
                nullptr, nullptr, quick};
    }
};
template <typename Record, int (*Convert)(PyObject*, Record*), PyTypeObject* Type>
struct Rec {
    using tag = pysh::ref<Record>;
    static constexpr PyShQuick quick = PyShQuick::Record;
    static PyShParam param() {
        return {PyShConv<Record>(Convert), PyShArgPrep::Zero, &PyShAccepts_Exact<Type>, nullptr,
                quick};
    }
};

using Point = Rec<ShlPointObject, &fn_conv_py_point_to_clr_point_v1, &wrpPye_tyds_FFFFFFFF_Point>;
using PointF = Rec<ShlPointFObject, &fn_conv_py_point_f_to_clr_point_f_v1,
                   &wrpPye_tyds_FFFFFFFF_PointF>;
using Size = Rec<ShlSizeObject, &fn_conv_py_size_to_clr_size_v1, &wrpPye_tyds_FFFFFFFF_Size>;
using SizeF = Rec<ShlSizeFObject, &fn_conv_py_size_f_to_clr_size_f_v1, &wrpPye_tyds_FFFFFFFF_SizeF>;
using Rectangle = Rec<ShlRectangleObject, &fn_conv_py_rectangle_to_clr_rectangle_v1,
                      &wrpPye_tyds_FFFFFFFF_Rectangle>;
using RectangleF = Rec<ShlRectangleFObject, &fn_conv_py_rectangle_f_to_clr_rectangle_f_v1,
                       &wrpPye_tyds_FFFFFFFF_RectangleF>;
using Color = Rec<ShlColorObject, &fn_conv_py_color_to_clr_color_v1, &wrpPye_tyds_FFFFFFFF_Color>;

struct Void {
    using tag = pysh::none;
    static PyShResult result() { return {PyShResKind::Void, nullptr}; }
};
struct Bool {
    using tag = pysh::ret<bool>;
    static PyShResult result() { return {PyShResKind::Bool, nullptr}; }
};
struct Int32 {
    using tag = pysh::ret<int32_t>;
    static PyShResult result() { return {PyShResKind::Int32, nullptr}; }
};
struct Single {
    using tag = pysh::ret<float>;
    static PyShResult result() { return {PyShResKind::Single, nullptr}; }
};
struct Object {
    using tag = pysh::ret<PyObject*>;
    static PyShResult result() { return {PyShResKind::Object, nullptr}; }
};
template <typename Record, PyObject* (*Convert)(const Record&)>
struct Out {
    using tag = pysh::out<Record>;
    static PyShResult result() {
        return {PyShResKind::Record, reinterpret_cast<const void*>(&PyShRecordToPy<Record, Convert>)};
    }
};

using PointOut = Out<ShlPointObject, &fn_conv_clr_point_to_py_point>;
using PointFOut = Out<ShlPointFObject, &fn_conv_clr_point_f_to_py_point_f>;
using SizeOut = Out<ShlSizeObject, &fn_conv_clr_size_to_py_size>;
using SizeFOut = Out<ShlSizeFObject, &fn_conv_clr_size_f_to_py_size_f>;
using RectangleOut = Out<ShlRectangleObject, &fn_conv_clr_rectangle_to_py_rectangle>;
using RectangleFOut = Out<ShlRectangleFObject, &fn_conv_clr_rectangle_f_to_py_rectangle_f>;
using ColorOut = Out<ShlColorObject, &fn_conv_clr_color_to_py_color>;

extern const char* const k_formats[];  // "", "O&", "O&O&", ... by parameter count

// One overload: `Self` when the entry point takes the record copy first;
// `keywords` NULL-terminated, without "self".
template <typename Result, bool Self, typename... P>
PyShOverload overload(const char* const* keywords, uint16_t slot) {
    using Tag =
        std::conditional_t<Self, pysh::on_value<typename Result::tag>, typename Result::tag>;
    static const PyShParam params[sizeof...(P) + 1] = {P::param()..., {nullptr, PyShArgPrep::Zero}};
    return {k_formats[sizeof...(P)], keywords,  params,
            static_cast<uint8_t>(sizeof...(P)), slot,
            PyShThunkOf<Tag, Self, typename P::tag...>, Result::result(),
            PyShQuickOf<Tag, Self, pysh::q<typename P::tag, P::quick>...>};
}

extern const char* const k_no_keywords[];

}  // namespace pyv

// The PyShMethod of a value type's overloads.
#define PYSH_VALUE_OVERLOADS(overloads, is_static, invalidate, slots) \
    {overloads, static_cast<uint8_t>(sizeof(overloads) / sizeof((overloads)[0])), is_static, invalidate, slots, nullptr, nullptr}

// The type-helper slots of a host class H; `cast_from` is
// H::slot_btp_CastFrom or -1.
#define PYSH_VALUE_HELPER_SLOTS(H, cast_from)                                                  \
    {H::slot_btp_TypeOf, H::slot_btp_CastTo, cast_from, H::slot_btp_ReInterpretObj,            \
     H::slot_btp_AsUniObj, H::slot_btp_CastAs, H::slot_btp_IsAssignable, H::slot_btp_GetType}

// The validity of a type whose host class is H, computed once, and its
// bound slots: host_state(), invalidate() and host_slots() in the unit.
#define PYSH_VALUE_HOST(H)                                                                     \
    const PyHostState& host_state() {                                                          \
        static const PyHostState state = PyShValue_HostState(H::get_instance()->core());       \
        return state;                                                                          \
    }                                                                                          \
    int invalidate() { return wrpPye_tybm_invalidate(host_state()); }                          \
    void* const* host_slots() { return H::get_instance()->slots(); }

// Property rows.
constexpr PyShValueAccessor PyShValue_FieldRow(PyShValueScalar scalar, std::size_t offset) {
    return {PyShValueAccess::Field, scalar, static_cast<uint16_t>(offset), 0, nullptr, nullptr, nullptr};
}
constexpr PyShValueAccessor PyShValue_SumRow(PyShValueScalar scalar, std::size_t first,
                                             std::size_t second) {
    return {PyShValueAccess::Sum, scalar, static_cast<uint16_t>(first),
            static_cast<uint16_t>(second), nullptr, nullptr, nullptr};
}
constexpr PyShValueAccessor PyShValue_PairRow(PyShValueScalar scalar, std::size_t first,
                                              PyTypeObject* component, const char* required) {
    return {PyShValueAccess::Pair, scalar, static_cast<uint16_t>(first), 0, component, required, nullptr};
}
constexpr PyShValueAccessor PyShValue_ManagedRow(const PyShValueMethod& getter) {
    return {PyShValueAccess::Managed, PyShValueScalar::Int32, 0, 0, nullptr, nullptr, &getter};
}

// A managed member record of the unit's type (k_spec, invalidate and
// host_slots of PYSH_VALUE_HOST).
#define PYSH_VALUE_MEMBER(overloads, is_static, write_back) \
    {&k_spec, PYSH_VALUE_OVERLOADS(overloads, is_static, &invalidate, &host_slots), write_back}
