// Generated enumerations: an `enum.IntEnum` type built at import from the
// member values read through the enumeration's host, with eight type
// methods installed into it.
#pragma once

#include <Python.h>

#include <cstddef>

#include "objects/py_gen_records.h"
#include "objects/py_host_class.h"

// The underlying integer type of an enumeration.
enum class PyShEnumBase : unsigned char { Int32, UInt8, UInt32 };

struct PyShEnumSpec {
    const char* name;       // "ContentAlignment"
    const char* full_name;  // "korvex.tessaline.ContentAlignment"
    const char* module;     // the namespace module's full name, given as `module=`
    const char* const* members;  // Python names, in declaration order
    std::size_t count;
    PyShEnumBase base;
    // The host: its core (binding outcome) and its slots: one getter per
    // member, then btp_TypeOf, btp_CastTo, btp_ReInterpretObj, btp_AsUniEnum,
    // btp_CastAs, btp_IsAssignable, btp_GetType.
    const PyShHostCore& (*host)();
    PyShHostSlots slots;
    // The built type, kept with a strong reference (released and replaced
    // by a later build).
    PyObject** type;
    // The eight method records, in installation order: _type_of, _cast_to,
    // _cast_from, _reinterpret_obj, _as_uni_enum, _cast_as, _is_assignable,
    // get_type.
    PyMethodDef* methods;
};

// Builds the type: a new reference, or NULL with the error set (a binding
// failure as TypeError chained to ImportError "enum type '%s' is not
// initialized").
PyObject* PyShEnum_Build(const PyShEnumSpec& spec);

// The eight methods (self is the member for the instance ones).
PyObject* PyShEnum_TypeOf(const PyShEnumSpec& spec);
PyObject* PyShEnum_CastTo(const PyShEnumSpec& spec, PyObject* value);
PyObject* PyShEnum_ReinterpretObj(const PyShEnumSpec& spec, PyObject* value);
PyObject* PyShEnum_AsUniEnum(const PyShEnumSpec& spec, PyObject* self);
PyObject* PyShEnum_CastAs(const PyShEnumSpec& spec, PyObject* value);
PyObject* PyShEnum_IsAssignable(const PyShEnumSpec& spec, PyObject* value);
PyObject* PyShEnum_GetType(const PyShEnumSpec& spec, PyObject* self);
