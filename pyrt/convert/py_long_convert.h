// Booleans and integers of every managed width across the boundary.
//
// Integer parameters take an int (not bool), a float (truncated toward zero,
// range-checked), a decimal.DecimalTuple or a decimal.Decimal. Argument
// converters follow the "O&" protocol: 1, or 0 with a Python error set.
#pragma once

#include <Python.h>
#if PY_VERSION_HEX < 0x030B0000
#include <longintrepr.h>
#endif

#include <cstdint>

// The value of an int (`object` must be one) of at most one digit, which
// every C long holds: true with *value set, false for a longer int (nothing
// is read, no error is set).
__attribute__((always_inline)) inline bool PyShLong_ReadOneDigit(PyObject* object, long* value) {
#if PY_VERSION_HEX < 0x030C0000
    const Py_ssize_t size = Py_SIZE(object);
    if (size < -1 || size > 1)
        return false;
    *value = static_cast<long>(size) *
             static_cast<long>(reinterpret_cast<PyLongObject*>(object)->ob_digit[0]);
    return true;
#else
    int overflow = 0;
    *value = PyLong_AsLongAndOverflow(object, &overflow);
    return overflow == 0 && *value > -(1L << 30) && *value < (1L << 30);
#endif
}

// Boolean: only an object of exactly type bool.
int fn_conv_py_bool_to_clr_bool(PyObject* object, uint8_t* value);

int fn_conv_py_long_to_clr_int8(PyObject* object, int8_t* value);
int fn_conv_py_ulong_to_clr_uint8(PyObject* object, uint8_t* value);
int fn_conv_py_long_to_clr_int16(PyObject* object, int16_t* value);
int fn_conv_py_ulong_to_clr_uint16(PyObject* object, uint16_t* value);
int fn_conv_py_long_to_clr_int32(PyObject* object, int32_t* value);
int fn_conv_py_ulong_to_clr_uint32(PyObject* object, uint32_t* value);
int fn_conv_py_long_to_clr_int64(PyObject* object, int64_t* value);
int fn_conv_py_ulong_to_clr_uint64(PyObject* object, uint64_t* value);

// Shared with the decimal conversions.

// True, with the error set, when a DecimalTuple's `exponent` marks a value
// that cannot be converted to `type_name` (infinity, NaN, an unknown string,
// anything but an int); false when the exponent is an int.
bool is_non_convertable_py_decimal(PyObject* exponent, const char* type_name);

// The integral part of an object carrying the DecimalTuple attributes
// (sign, digits, exponent), truncated toward zero, with exact range checks
// for T. Instantiated for the eight integer widths. 1, or 0 with an error
// set; *value is zeroed before the digits are read.
template <typename T>
int fn_conv_py_decimal_tuple_to_clr_int(PyObject* tuple, T* value);

extern template int fn_conv_py_decimal_tuple_to_clr_int<int8_t>(PyObject*, int8_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<uint8_t>(PyObject*, uint8_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<int16_t>(PyObject*, int16_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<uint16_t>(PyObject*, uint16_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<int32_t>(PyObject*, int32_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<uint32_t>(PyObject*, uint32_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<int64_t>(PyObject*, int64_t*);
extern template int fn_conv_py_decimal_tuple_to_clr_int<uint64_t>(PyObject*, uint64_t*);

// Callback entries for managed code.

// read 2: the truth value of `object`; 1 or 0, and 0 with the error set
// when the truth test fails.
int fn_read_py_bool(PyObject* object);
// read 3: an int as the narrowest managed form, in a 64-bit word: 1 Int32,
// 2 Int64, 3 UInt64, or 0 with a TypeError set.
int fn_read_py_vers_long(PyObject* object, int64_t* value);
// write 2 to 6: True/False and new ints.
PyObject* fn_write_py_bool(bool value);
PyObject* fn_write_py_long(int32_t value);
PyObject* fn_write_py_ulong(uint32_t value);
PyObject* fn_write_py_longlong(int64_t value);
PyObject* fn_write_py_ulonglong(uint64_t value);
