// Decimals across the managed boundary: decimal.Decimal, its as_tuple()
// form decimal.DecimalTuple, and the four-word exchange record of a managed
// Decimal (decimal_arg_out_builder.h). Toward the managed side the value is
// rounded, half to even, to at most 29 significant digits and 28 decimal
// places, and to one place fewer when 29 digits do not fit 96 bits.
#pragma once

#include <Python.h>

#include <cstdint>

// "O&" converter of Decimal parameters: a DecimalTuple, a Decimal, an int
// (not bool; exact within 64 bits) or a float (the raw-double form).
// `record` points at four words. 1, or 0 with a Python error set.
int fn_conv_py_decimal_to_clr_decimal(PyObject* object, uint32_t* record);

// Steps of the converter above, each for its own kind of object.
int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t* record);
int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* decimal, uint32_t* record);
int fn_conv_py_long_to_clr_decimal(PyObject* value, uint32_t* record);
int fn_conv_py_float_to_clr_decimal(PyObject* value, uint32_t* record);

// The digits[first:end] of a DecimalTuple's digit tuple read as one integer
// (at most nine digits). 1, or 0 with a ValueError set when an item is not
// an int from 0 to 9.
int get_mantissa_group(PyObject* digits, Py_ssize_t first, Py_ssize_t end, uint32_t* group);

// A new decimal.Decimal of the record, keeping its scale and the sign of
// zero; the record is not changed. NULL with an error set.
PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t* record);

// Callback entries for managed code.

// read 5 and read 6: the converters above; 1, or 0 with an error set.
int fn_read_py_decimal(PyObject* object, uint32_t* record);
int fn_read_py_decimal_tuple(PyObject* tuple, uint32_t* record);
// write 8: fn_conv_clr_decimal_to_py_decimal.
PyObject* fn_write_py_decimal(const uint32_t* record);
