// What a generated class's type needs beside its calls: the spec its type
// slots, converters and type helpers read (`_type_of`, `_cast_to`,
// `_cast_as`, `_cast_from`, `_reinterpret_obj`, `_is_assignable`), and the
// installation of static fields and mixed methods into its type. The calls
// themselves go through the dispatcher (dispatch/py_gen_dispatch.h).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "objects/py_clr_object.h"
#include "objects/py_host_state.h"

// The validity gate of a type: 0 when valid; otherwise nonzero with the
// TypeError raised (chained when a dependency failed).
using PyShInvalidate = int (*)();
// The bound entry points of a type's host (binding it on first use).
using PyShHostSlots = void* const* (*)();

// A generated class, struct-less: what its type slots, converters and type
// helpers need.
// Slots of a class's type helpers among its host's entry points; -1 where
// the class binds none.
struct PyShClassHelpers {
    int16_t type_of, cast_to, cast_from, reinterpret_obj, cast_as, is_assignable;
};

struct PyShClassSpec {
    PyTypeObject* type;
    PyShInvalidate invalidate;
    PyShHostSlots slots;
    PyShClassHelpers helpers;
    const char* refusal;  // "can't build Pen value from '%s'"
    bool is_struct;       // a struct wrapper (compares through the struct service)
};

// A new wrapper of `type` without a handle, allocated as PyType_GenericNew
// would: the body of every generated tp_new after its validity check.
__attribute__((always_inline)) inline PyObject* PyShClass_Alloc(PyTypeObject* type) {
    PyObject* obj = type->tp_alloc(type, 0);
    if (obj != nullptr)
        reinterpret_cast<PyClrObject*>(obj)->handle = nullptr;
    return obj;
}

// A new wrapper of `type`, a type PyShType_Make made (never a subtype: the
// type's own call), for a handle that is stored in it at once: those types
// are static, of a PyClrObject's size, outside the cycle collector and
// cannot be subclassed, so the object is allocated and initialised
// directly, without PyType_GenericAlloc's size and flag tests and its
// zeroing. NULL with MemoryError set when there is no memory.
inline PyObject* PyShClass_AllocOwn(PyTypeObject* type) {
    return PyObject_Init(static_cast<PyObject*>(PyObject_Malloc(sizeof(PyClrObject))), type);
}

PyObject* PyShClass_RichCompare(const PyShClassSpec& spec, PyObject* self, PyObject* other,
                                int op);
int PyShClass_ToClr(const PyShClassSpec& spec, PyObject* value, void** handle);
PyObject* PyShClass_ToPy(const PyShClassSpec& spec, void* handle);
PyObject* PyShClass_TypeOf(const PyShClassSpec& spec);
PyObject* PyShClass_CastTo(const PyShClassSpec& spec, PyObject* value);
PyObject* PyShClass_CastAs(const PyShClassSpec& spec, PyObject* value);
PyObject* PyShClass_ReinterpretObj(const PyShClassSpec& spec, PyObject* value);
PyObject* PyShClass_IsAssignable(const PyShClassSpec& spec, PyObject* value);
// The cast result of a cast status and its out handle (taken over): -1 is a
// failure (RuntimeError when no error is pending), 0 no cast, any other
// status the cast object wrapped in the class's type.
PyObject* PyShClass_CastResult(const PyShClassSpec& spec, int status, void* out);
// `_cast_from` of every class, and the cast helpers of static classes that
// never ask the managed side.
PyObject* PyShClass_NoCast(PyObject* self, PyObject* value);
PyObject* PyShStatic_IsAssignable(PyObject* self, PyObject* value);
PyObject* PyShStatic_ReinterpretObj(const PyShClassSpec& spec, PyObject* value);

// Installs the records as static-field descriptors of `type`, in order. 0,
// or -1 with ImportError "Type initialization internal error (%i) <%s,%s>"
// (-1020, tp_name, field) set; the fields installed before stay.
int PyShStaticFields_Install(PyTypeObject* type, PyGetSetDef* records, std::size_t count);
// Installs a mixed method (the static form on class access, the instance
// form bound on instance access) under the records' name. 0, or -1 with
// ImportError "Type initialization internal error (%i) <%s,%s>" (-1020,
// tp_name, name) set.
int PyShMixedMethod_Install(PyTypeObject* type, PyMethodDef* static_def,
                            PyMethodDef* instance_def);
