// Optional managed values (Nullable<T>): a has-value flag beside the value.
// A parameter crosses as the flag then the value in its own form; a result
// comes back as the value (or the record) with the flag written through a
// trailing pointer. None is the absent value both ways.
#pragma once

#include <Python.h>

#include <cstdint>

#include "base/py_host_slots.h"
#include "base/py_records.h"

template <typename T>
struct PyShNullable {
    int32_t has_value;
    T value;
};

// An optional DateTime result: the flag and the two-word DateTime result
// record {word, UTC offset} (py_date_convert.h).
struct PyShNullableDateTime {
    int32_t has_value;
    int64_t record[2];
};

// "O&" converters: None gives {0, 0}; anything else the element converter's
// value with the flag 1 (the Int32 converter, the strict bool converter, the
// DateTime converter). 1, or 0 with the element converter's error.
int fn_conv_py_nullable_int32(PyObject* obj, PyShNullable<int32_t>* out);
int fn_conv_py_nullable_bool(PyObject* obj, PyShNullable<bool>* out);
int fn_conv_py_nullable_datetime(PyObject* obj, PyShNullable<int64_t>* out);

// Result converters: None when the flag is 0, else a plain int, True or
// False, or the datetime of the record. A new reference, or NULL with an
// error set.
PyObject* fn_conv_clr_nullable_int32_to_py(const PyShNullable<int32_t>& value);
PyObject* fn_conv_clr_nullable_bool_to_py(const PyShNullable<bool>& value);
PyObject* fn_conv_clr_nullable_datetime_to_py(const PyShNullableDateTime& value);

// An optional struct (Nullable<S> of a struct wrapper S): a parameter
// crosses as the flag then the struct's VariantArg (the thunk passes a
// pointer to it); a result comes back as the struct handle with the flag
// through a trailing pointer (a PyShNullable<void*>).
using PyShNullableStruct = PyShNullable<VariantArg>;

// "O&" converter over the struct's own converter `ToClr`: None gives the
// flag 0 and an empty record.
template <int (*ToClr)(PyObject*, VariantArg*)>
int PyShNullable_Struct(PyObject* obj, PyShNullableStruct* out) {
    out->has_value = 0;
    out->value = VariantArg{0, nullptr};
    if (obj == Py_None)
        return 1;
    if (!ToClr(obj, &out->value))
        return 0;
    out->has_value = 1;
    return 1;
}

// Result converter over the struct's own result converter `ToPy`: None when
// the flag is 0 (a handle that came with it is given back), else the new
// wrapper that takes the handle over.
template <PyObject* (*ToPy)(void*)>
PyObject* PyShNullable_StructToPy(const PyShNullable<void*>& value) {
    if (!value.has_value) {
        PyShClrHandle_Release(value.value, 1);
        Py_RETURN_NONE;
    }
    return ToPy(value.value);
}

// Gives back an optional struct result that came with a pending error (a
// PyShRecordRelease of the record): its handle, whatever the flag.
inline void PyShNullable_StructRelease(void* record) {
    auto* value = static_cast<PyShNullable<void*>*>(record);
    PyShClrHandle_Release(value->value, 1);
    value->value = nullptr;
}
