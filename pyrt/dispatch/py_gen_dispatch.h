// The one dispatcher behind every generated wrapper.
//
// A generated type unit holds tables only (objects/py_gen_records.h): per
// overload a record (format, keywords, parameter converters, entry-point
// slot, typed thunk, result kind), per method the list of its overloads, per
// property its getter and setter records, per class a spec (type, validity,
// host slots, refusal text). The functions below walk those tables; the
// generated functions are one-line forwards to them, or to the in-line
// roads of methods (dispatch/py_gen_quick.h) and construction
// (dispatch/py_gen_construct.h) over the one walk of a member's forms
// (dispatch/py_gen_walk.h), which this header includes at its end: the
// generated units include this header alone.
//
// The runtime's part is split by road: the method roads (the vector and
// tuple forms, the unbound road, the base forms) and the argument tests
// (dispatch/py_gen_dispatch.cpp); the trials, their messages, the general
// way and the results (dispatch/py_gen_trials.cpp); keywords and binding
// (dispatch/py_gen_keywords.cpp); construction
// (dispatch/py_gen_construct.cpp); properties and static fields
// (dispatch/py_gen_properties.cpp).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/py_host_slots.h"
#include "base/py_records.h"
#include "convert/py_str_convert.h"
#include "objects/py_call_scope.h"
#include "objects/py_gen_class.h"
#include "objects/py_gen_records.h"
#include "objects/py_host_class.h"
#include "objects/py_host_state.h"

// The tests of the generated parameter kinds: None or an object wrapper
// (class parameters); any wrapper (struct parameters); None or any wrapper
// (interface parameters); exactly the value type `T`.
bool PyShAccepts_ClassArg(PyObject* value);
bool PyShAccepts_StructArg(PyObject* value);
bool PyShAccepts_InterfaceArg(PyObject* value);
template <PyTypeObject* T>
bool PyShAccepts_Exact(PyObject* value) {
    return Py_TYPE(value) == T;
}
// The `may_convert` test of the integer converters (every width, and
// enumerations): false for str, None, bool and wrapped managed objects.
bool PyShMayConvert_Integer(PyObject* value);

// Method and constructor calls: the first overload whose arguments all
// convert is called and its outcome is final; when none converts, TypeError
// whose single argument is the list of per-overload messages (a single form
// passes its own error through).
//
// Trying an overload is cheap when it fails on the number of arguments, on
// keyword names or on an `accepts` or `may_convert` test: nothing is
// converted, nothing is asked of the managed side and no error is built. The messages are made
// only when every overload has failed, by running those trials again
// through CPython's own argument parser with the forms' own converters, so
// each text is what the parser gives for that form (a class converter asks
// the managed side there as in a call).
//
// A converter whose managed query fails (the error it raises has the
// managed error as its cause) ends the dispatch with that error, in a trial
// or while the messages are made: no later form is tried. So does an error
// that is not an Exception (KeyboardInterrupt, SystemExit, GeneratorExit)
// or a MemoryError raised while an argument converts: it propagates as it
// is, whatever the number of forms. A query that answers "not assignable"
// without an error refuses the form like any other converter, and any
// other Exception a converter raises is that form's message.
//
// A call whose arguments all have quick kinds (PyShQuick) is first tried
// the quick way: each form's quick call (PyShOverload::quick) takes the
// arguments without trial slots and calls the form under a call scope;
// whatever it is not sure of is dispatched as above, from the first form.
//
// Generated methods take the vector form (PYSH_FASTCALL): CPython then
// passes keywords without building a dict. A NULL `args` (tuple form) calls
// a single form without binding (a method without parameters).
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames);
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* args,
                          PyObject* kwds);
int PyShCall_Init(const PyShMethod& method, PyObject* self, PyObject* args, PyObject* kwds);
// The dispatch of PyShCall_Method on an explicit target (a handle, or the
// address of a value record that the entry points receive as their first
// argument); no validity test. A NULL `args` calls the single form without
// parsing.
PyObject* PyShCall_MethodOn(const PyShMethod& method, void* target, PyObject* args,
                            PyObject* kwds);
// One base overload tried by a derived class's dispatch: the converted
// result; or NULL with *error_value holding the parse failure's value (owned
// by the caller); or NULL with an error pending after the call.
PyObject* PyShCall_TryExported(const PyShMethod& method, std::size_t index, PyObject* self,
                               const PyShArgs& args, PyObject** error_value);
// An overload form a base class exports (`wrpPy_htgn_...`): the converted
// result; or NULL with *error_value set (the parse failed); or NULL with an
// error pending after the call.
using PyShBaseForm = PyObject* (*)(PyClrObject* self, const PyShArgs& args,
                                   PyObject** error_value);
// An instance method whose overload set ends with `count` forms of its base
// class, tried after its own overloads; the TypeError list names them last.
PyObject* PyShCall_MethodWithBase(const PyShMethod& method, PyObject* self, PyObject* const* args,
                                  Py_ssize_t nargs, PyObject* kwnames, const PyShBaseForm* forms,
                                  std::size_t count);

// The Python value of a native result (NULL with the result given back when
// an error is pending), and the giving back alone.
PyObject* PyShResult_Convert(const PyShResult& result, PyShArgSlot& slot);
void PyShResult_Drop(const PyShResult& result, PyShArgSlot& slot);

// The Python value of a native result; NULL when an error is pending after
// the call (the result is then given back). In line in every caller: the
// switch costs less than a call. A converter that asks for the error itself
// is not asked for it first.
__attribute__((always_inline)) inline PyObject* PyShResult_ToPy(const PyShResult& result,
                                                                PyShArgSlot& slot) {
    if (!result.convert_checks_error && PyErr_Occurred()) {
        PyShResult_Drop(result, slot);
        return nullptr;
    }
    switch (result.kind) {
    case PyShResKind::Void:
        Py_RETURN_NONE;
    case PyShResKind::Handle:
        return reinterpret_cast<PyObject* (*)(void*)>(const_cast<void*>(result.convert))(slot.handle);
    case PyShResKind::Object:
        if (slot.object == nullptr)
            PyErr_SetString(PyExc_RuntimeError, "the managed side returned no object");
        return slot.object;
    case PyShResKind::Int32:
        return PyLong_FromLong(slot.i32);
    case PyShResKind::Int16:
        return PyLong_FromLong(slot.i16);
    case PyShResKind::UInt8:
        return PyLong_FromUnsignedLong(slot.u8);
    case PyShResKind::UInt32:
        return PyLong_FromUnsignedLong(slot.u32);
    case PyShResKind::Int64:
        return PyLong_FromLongLong(slot.i64);
    case PyShResKind::Bool:
        return PyBool_FromLong(slot.u8);
    case PyShResKind::Single:
        return PyFloat_FromDouble(static_cast<double>(slot.f32));
    case PyShResKind::Double:
        return PyFloat_FromDouble(slot.f64);
    case PyShResKind::Record:
        return reinterpret_cast<PyObject* (*)(const void*)>(const_cast<void*>(result.convert))(slot.raw);
    case PyShResKind::ByRef:
        // Finished while the arguments lived: the result, out values pushed.
        return slot.object;
    }
    PyErr_SetString(PyExc_SystemError, "unknown result kind");
    return nullptr;
}

// The general way of a vector call (no quick way first). Before CPython
// 3.8 keyword values may be lent: such a call goes through PyShCall_Method.
PyObject* PyShCall_General(const PyShMethod& method, PyObject* self, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames);


// Instance properties (PyShProperty): the getset row's setter (the getter
// is PyShProperty_GetOf below, or a shared accessor over PyShProperty_Read).
int PyShProperty_Set(PyObject* self, PyObject* value, void* closure);
// The getter record's call under a call scope (`self` NULL: a static getter),
// and its result. The result slot starts unwritten: a getter's thunk writes
// the value its result kind reads (a record result is zeroed first).
__attribute__((always_inline)) inline PyObject* PyShGetter_Call(const PyShOverload& get,
                                                                void* const* entries,
                                                                void* self) {
    PyShCallScope scope;
    PyShArgSlot result;
    get.thunk(entries[get.slot], self, nullptr, &result);
    return PyShResult_ToPy(get.result, result);
}
// A property's value, in line in its getter.
__attribute__((always_inline)) inline PyObject* PyShProperty_Read(const PyShProperty& property,
                                                                  PyObject* self) {
    return PyShGetter_Call(*property.get, property.slots(), wrpPye_tybm_handle(self));
}
// A generated property's getter, a function of its own that reads the
// unit's record where it is.
template <const PyShProperty& P>
PyObject* PyShProperty_GetOf(PyObject* self, void*) {
    return PyShProperty_Read(P, self);
}

// Static fields (PyShStaticField): the getter of the static-field row.
PyObject* PyShStaticField_Get(PyObject* ignored, void* closure);
// A static field's value after its class's validity gate
// (PyShStaticField_Get).
__attribute__((always_inline)) inline PyObject* PyShStaticField_Read(const PyShStaticField& field) {
    if (field.invalidate() != 0)
        return nullptr;
    return PyShGetter_Call(*field.get, field.slots(), nullptr);
}
// A generated static field's getter, as PyShProperty_GetOf.
template <const PyShStaticField& F>
PyObject* PyShStaticField_GetOf(PyObject*, void*) {
    return PyShStaticField_Read(F);
}
// The exported validity query of a generated type: the flag, and the text
// when it is set.
inline bool PyShHostState_Query(const PyHostState& state, std::string& text) {
    if (state.not_valid)
        text = state.message;
    return state.not_valid;
}

// The walk over a member's forms and the quick way's steps, and the
// generated methods' and types' roads over them, in line in the generated
// units.
#include "dispatch/py_gen_walk.h"
#include "dispatch/py_gen_quick.h"
#include "dispatch/py_gen_construct.h"
