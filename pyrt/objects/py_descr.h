// Descriptor and method-object types of the runtime.
//
// Static fields, methods installed into run-time `IntEnum` types and methods
// that have a static and an instance form under one name cannot be written
// with a static type's own tables; these types carry them. Objects are made
// only by the constructors below (each readies its type on first use).
#pragma once

#include <Python.h>

// `_FieldDescrType` and `_MixMethodDescrType`, added to every root module.
extern PyTypeObject PyShFieldDescr_Type;
extern PyTypeObject PyShMixMethodDescr_Type;
// Not published; readied by their constructors.
extern PyTypeObject PyShInstanceMethodDescr_Type;
extern PyTypeObject PyShStaticMethodDescr_Type;
extern PyTypeObject PyShCMethod_Type;

// Each returns a new reference, or NULL with the error set. The records
// (`def`, `static_def`, `instance_def`) live in static tables and must
// outlive the objects.

// A static field: the getter of `def` is called with a null object on class
// and instance access alike; the field cannot be assigned.
PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* def);
// An instance method: bound on instance access, unbound on class access.
PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* def);
// A static method: the same method object on every access.
PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* def);
// The static form on class access, the instance form bound on instance access.
PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_def,
                                   PyMethodDef* instance_def);
// A method object; `self` may be null (a static method, or an unbound one
// that takes the instance as its first argument).
PyObject* PyShCMethod_New(PyTypeObject* owner, PyMethodDef* def, PyObject* self);
