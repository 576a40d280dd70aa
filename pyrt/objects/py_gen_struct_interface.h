// The struct and interface forms of generated wrappers. Their argument
// converters fill a VariantArg (kind 0 object handle, 1 struct handle)
// instead of a bare handle, and their "btp_CastAs" and "btp_IsAssignable"
// take that record; an interface binds no "btp_ReInterpretObj". The other
// slots and helpers are the class form's (py_gen_class.h).
#pragma once

#include <Python.h>

#include <cstdint>

#include "base/py_records.h"
#include "objects/py_gen_records.h"

struct PyShVariantSpec {
    const PyShClassSpec& cls;
};

// Struct converter: an object of exactly the type gives kind 1 and its
// handle without a validity test; any other wrapper is accepted when the
// type is valid and "btp_IsAssignable" says so; everything else, None
// included, is refused with the spec's refusal text (caused by the query's
// error when the query raised).
int PyShStruct_ToClr(const PyShVariantSpec& spec, PyObject* value, VariantArg* out);
// Interface converter: None (kind 0, null), an object of exactly the type,
// or a wrapper of this module whose type lists the interface among its
// additional interfaces, without a validity test; then as for a struct.
int PyShInterface_ToClr(const PyShVariantSpec& spec, PyObject* value, VariantArg* out);

// `_cast_from` of the structs that bind "btp_CastFrom" (an instance method):
// the managed Type of the argument, the struct's own handle, the cast
// object through the reflection module's Object slot.
PyObject* PyShStruct_CastFrom(const PyShClassSpec& spec, PyObject* self, PyObject* value);

// `_cast_as` and `_is_assignable` of both forms.
PyObject* PyShVariant_CastAs(const PyShVariantSpec& spec, PyObject* value);
PyObject* PyShVariant_IsAssignable(const PyShVariantSpec& spec, PyObject* value);
