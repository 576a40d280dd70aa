/*
 * Converts Python int, float, Decimal and DecimalTuple values to the four-word record of a managed
 * decimal, and such records back to Decimal. On the way in the type picks the path: int and float
 * go straight to DecimalArgOutBuilder, while a Decimal is first turned into its tuple of sign,
 * digits and exponent. Those digits are cut to what the record holds and fed to the builder in a
 * fixed order: begin, mantissa groups, end. On the way out the record is spread into a digit tuple
 * that the Decimal class is called with. The callback entries wrap these converters in
 * PyShClbk_Guard.
 */
#include "convert/py_dec_convert.h"

#include <algorithm>

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "convert/decimal_arg_in_builder.h"
#include "convert/decimal_arg_out_builder.h"
#include "convert/py_long_convert.h"
#include "errors/py_clbk_guard.h"

namespace {

// Significant digits a managed Decimal holds, and decimal places.
constexpr int64_t kMaxDigits = 29;
// Used negated as the lowest exponent a record can have: digits below 10^-28 are rounded away.
constexpr int64_t kMaxScale = 28;

int value_too_large() {
    PyErr_SetString(PyExc_OverflowError, "value too large for .Net decimal");
    return 0;
}

void zero_record(uint32_t* record) {
    record[kDecimalLo] = 0;
    record[kDecimalMid] = 0;
    record[kDecimalHi] = 0;
    record[kDecimalFlags] = 0;
}

// Item i of a digit tuple: 0 to 9, or -1 with a ValueError set.
int digit_at(PyObject* digits, Py_ssize_t i) {
    PyObject* item = PyTuple_GET_ITEM(digits, i);
    if (PyLong_Check(item)) {
        int overflow = 0;
        // A huge int is reported through the flag without a Python exception, so the ValueError
        // below is the only error set. The item is borrowed from the tuple and needs no release.
        const long value = PyLong_AsLongAndOverflow(item, &overflow);
        if (overflow == 0 && value >= 0 && value <= 9) {
            return static_cast<int>(value);
        }
    }
    PyErr_SetString(PyExc_ValueError, "coefficient must be a tuple of digits");
    return -1;
}

// Whether a digit in digits[first:end] is not 0: 1 or 0, -1 with an error.
int any_nonzero(PyObject* digits, Py_ssize_t first, Py_ssize_t end) {
    for (Py_ssize_t i = first; i < end; ++i) {
        const int digit = digit_at(digits, i);
        if (digit != 0) {
            return digit > 0 ? 1 : -1;
        }
    }
    return 0;
}

// The DecimalTuple's exponent as a 64-bit integer. 1, or 0 with an error:
// the special values, and an exponent beyond 64 bits.
int read_exponent(PyObject* tuple, int64_t* exponent) {
    PyObject* value = PyObject_GetAttr(tuple, PyWrpIdDecimal_Exponent);
    if (value == nullptr) {
        return 0;
    }
    // NaN and infinity carry a string as their exponent, so they have to be sorted out before the
    // value is read as an integer.
    if (is_non_convertable_py_decimal(value, "Decimal")) {
        Py_DECREF(value);
        return 0;
    }
    int overflow = 0;
    const long long read = PyLong_AsLongLongAndOverflow(value, &overflow);
    Py_DECREF(value);
    if (overflow != 0) {
        return value_too_large();
    }
    // -1 is also an ordinary exponent, as in 0.5 with digit 5 and exponent -1, so only a pending
    // exception marks a failure.
    if (read == -1 && PyErr_Occurred()) {
        return 0;
    }
    *exponent = read;
    return 1;
}

// The DecimalTuple's sign, 0 or 1. 1, or 0 with an error.
int read_sign(PyObject* tuple, int32_t* sign) {
    PyObject* value = PyObject_GetAttr(tuple, PyWrpIdDecimal_Sign);
    if (value == nullptr) {
        return 0;
    }
    int overflow = 0;
    // Something other than an int is given the value -1, which fails the range test and so ends in
    // the same ValueError.
    const long read = PyLong_Check(value) ? PyLong_AsLongAndOverflow(value, &overflow) : -1;
    Py_DECREF(value);
    if (overflow != 0 || (read != 0 && read != 1)) {
        PyErr_SetString(PyExc_ValueError, "sign must be an integer with the value 0 or 1");
        return 0;
    }
    *sign = static_cast<int32_t>(read);
    return 1;
}

// Feeds the digits to the builder, rounded to what the record can hold.
// 1, or 0 with an error set.
int accept_digits(DecimalArgOutBuilder& builder, PyObject* digits, int32_t sign,
                  int64_t exponent) {
    const Py_ssize_t size = PyTuple_GET_SIZE(digits);
    // Leading zeros are passed over so that they do not use up the 29 digits: for 0, 0, 1, 2 first
    // becomes 2 and two digits are significant.
    Py_ssize_t first = 0;
    for (; first < size; ++first) {
        const int digit = digit_at(digits, first);
        if (digit < 0) {
            return 0;
        }
        if (digit != 0) {
            break;
        }
    }
    const int64_t significant = size - first;
    if (significant == 0) {
        builder.begin_accept_decimal(sign, 0, -1, false);  // zero, whatever the exponent
        return 1;
    }
    // More integral digits than the record holds. A single digit goes on:
    // its exponent overflows the mantissa when the record is finished.
    if (significant > 1 && exponent > kMaxDigits - significant) {
        // 12E+28 has two digits and 28 > 27, as it needs 30 integral digits; 12E+27 needs 29 and
        // goes on. The limit is subtracted from, not the exponent added to, because the exponent
        // may lie near the end of 64 bits.
        return value_too_large();
    }
    int64_t kept = significant;
    // round_at is the position, counted from 1, of the digit to round from; -1 means that the
    // value is taken exactly.
    int32_t round_at = -1;
    if (exponent < -kMaxScale) {
        // Keep the digits down to 10^-28 and one more to round from.
        const int64_t integral = significant + exponent;
        if (integral < -kMaxScale) {
            // Even the first digit lies below 10^-29: rounds to zero.
            builder.begin_accept_decimal(sign, -kMaxScale, -1, false);
            return 1;
        }
        // For 12345E-30 integral is -25, so three digits are kept and the fourth decides: 123 at
        // 10^-28, rounded from the 4. For 5E-29 no digit is kept and the first one is only rounded
        // from.
        round_at = static_cast<int32_t>(integral + kMaxScale + 1);
        kept = integral + kMaxScale;
        exponent = -kMaxScale;
    }
    int64_t read;
    if (kept <= kMaxDigits) {
        read = std::max<int64_t>(round_at, kept);
    } else {
        // 29 significant digits, rounded at the 30th.
        exponent += kept - kMaxDigits;
        // With 31 digits and exponent -5, two digits go and the exponent rises to -3; the 30th
        // digit is read for rounding and the 31st counts only as tail.
        round_at = kMaxDigits + 1;
        read = kMaxDigits + 1;
    }
    int tail_nonzero = 0;
    if (read < significant) {
        // The builder never sees the digits past the rounding digit, so it is told whether they
        // amount to anything: a 5 with a nonzero tail is more than half, a 5 with zeros exactly
        // half.
        tail_nonzero = any_nonzero(digits, first + read, size);
        if (tail_nonzero < 0) {
            return 0;
        }
    }
    builder.begin_accept_decimal(sign, exponent, round_at, tail_nonzero != 0);
    const Py_ssize_t end = first + read;
    uint32_t group = 0;
    Py_ssize_t i = first;
    // Nine digits reach at most 999999999 and fit 32 bits, while ten might not. Thirty digits go
    // in as three groups of nine and one of three.
    for (; end - i >= 9; i += 9) {
        if (get_mantissa_group(digits, i, i + 9, &group) == 0) {
            return 0;
        }
        builder.accept_decimal_mantissa(group, 9);
    }
    if (i < end) {
        if (get_mantissa_group(digits, i, end, &group) == 0) {
            return 0;
        }
        // The length goes with the group because the number alone loses leading zeros: 0, 0, 7
        // arrives as 7 but still stands for three places.
        builder.accept_decimal_mantissa(group, static_cast<int32_t>(end - i));
    }
    return 1;
}

PyObject* new_decimal(PyObject* type, const DecimalArgInBuilder& in) {
    const int32_t length = in.mantissa_length();
    const uint8_t* values = in.mantissa_cbegin();
    PyObject* digits = PyTuple_New(length);
    if (digits == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < length; ++i) {
        PyObject* digit = PyLong_FromLong(values[i]);
        if (digit == nullptr) {
            Py_DECREF(digits);
            return nullptr;
        }
        // This hands the digit's reference to the tuple. Slots not yet filled are NULL, so the
        // error exit above can release a partly built tuple.
        PyTuple_SET_ITEM(digits, i, digit);
    }
    PyObject* sign = PyLong_FromLong(in.sign());
    // Decimal counts places as a negative exponent: with 2 from the builder, the digits 1, 5, 0
    // become 1.50, trailing zero included.
    PyObject* exponent = PyLong_FromLong(-in.exponent());
    PyObject* tuple = nullptr;
    if (sign != nullptr && exponent != nullptr) {
        tuple = PyTuple_Pack(3, sign, digits, exponent);
    }
    Py_XDECREF(sign);
    Py_XDECREF(exponent);
    Py_DECREF(digits);
    if (tuple == nullptr) {
        return nullptr;
    }
    // Building a Decimal from a tuple is exact; the precision of the current decimal context does
    // not round it.
    PyObject* result = PyObject_CallFunctionObjArgs(type, tuple, nullptr);
    Py_DECREF(tuple);
    return result;
}

}  // namespace

// The range may span at most nine digits, or the 32-bit sum could wrap. group is written only when
// each digit was valid.
int get_mantissa_group(PyObject* digits, Py_ssize_t first, Py_ssize_t end, uint32_t* group) {
    uint32_t value = 0;
    for (Py_ssize_t i = first; i < end; ++i) {
        const int digit = digit_at(digits, i);
        if (digit < 0) {
            return 0;
        }
        value = value * 10 + static_cast<uint32_t>(digit);
    }
    *group = value;
    return 1;
}

int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, uint32_t* record) {
    DecimalArgOutBuilder builder(record);
    int64_t exponent = 0;
    int32_t sign = 0;
    // The exponent is read first, so a NaN or infinity is refused before its digits are looked at.
    if (read_exponent(tuple, &exponent) == 0 || read_sign(tuple, &sign) == 0) {
        return 0;
    }
    PyObject* digits = PyObject_GetAttr(tuple, PyWrpIdDecimal_Digits);
    if (digits == nullptr) {
        return 0;
    }
    int status = 0;
    if (!PyTuple_Check(digits)) {
        PyErr_SetString(PyExc_ValueError, "coefficient must be a tuple of digits");
    } else {
        status = accept_digits(builder, digits, sign, exponent);
    }
    Py_DECREF(digits);
    // The builder is finished only after the digits were accepted; this last step can still find
    // the mantissa too large.
    if (status == 1 && !builder.end_accept_decimal()) {
        return value_too_large();
    }
    return status;
}

int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* decimal, uint32_t* record) {
    PyObject* tuple = PyObject_CallMethodObjArgs(decimal, PyWrpIdDecimal_AsTuple, nullptr);
    if (tuple == nullptr) {
        return 0;
    }
    const int status = fn_conv_py_decimal_tuple_to_clr_decimal(tuple, record);
    Py_DECREF(tuple);
    return status;
}

int fn_conv_py_long_to_clr_decimal(PyObject* value, uint32_t* record) {
    DecimalArgOutBuilder builder(record);
    const long long read = PyLong_AsLongLong(value);
    if (read == -1 && PyErr_Occurred()) {
        // Values from 2^63 to 2^64-1 fail the signed read and succeed as unsigned, once the first
        // error is cleared. Anything further out keeps the OverflowError of the second read.
        PyErr_Clear();
        const unsigned long long magnitude = PyLong_AsUnsignedLongLong(value);
        if (magnitude == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
            return 0;
        }
        return builder.accept_long(magnitude, false) ? 1 : 0;
    }
    if (read < 0) {
        // Negated as unsigned, so -2^63 gives 2^63.
        return builder.accept_long(0 - static_cast<uint64_t>(read), true) ? 1 : 0;
    }
    return builder.accept_long(static_cast<uint64_t>(read), false) ? 1 : 0;
}

int fn_conv_py_float_to_clr_decimal(PyObject* value, uint32_t* record) {
    DecimalArgOutBuilder builder(record);
    const double read = PyFloat_AsDouble(value);
    if (read == -1.0 && PyErr_Occurred()) {
        return 0;
    }
    switch (builder.accept_double(read)) {
    case 0:
        return 1;
    case -1:
        PyErr_SetString(PyExc_TypeError, "can't build Decimal from NaN");
        return 0;
    default:
        return value_too_large();
    }
}

int fn_conv_py_decimal_to_clr_decimal(PyObject* object, uint32_t* record) {
    // A refused type never gets as far as a builder, so this is what its record holds afterwards.
    zero_record(record);
    // int and float, the common cases, are decided before any lookup; no
    // object is both one of them and a decimal type.
    if (PyLong_Check(object) && !PyBool_Check(object)) {
        return fn_conv_py_long_to_clr_decimal(object, record);
    }
    if (PyFloat_Check(object)) {
        return fn_conv_py_float_to_clr_decimal(object, record);
    }
    // bool is a subclass of int and was kept out of that branch; it skips the lookups too and ends
    // in the TypeError.
    if (!PyBool_Check(object)) {
        int found = PyShImport_IsInstance(object, "decimal", PyWrpIdTypeName_DecimalTuple);
        // A negative result means that the lookup itself failed; its error is kept rather than
        // replaced by the TypeError below.
        if (found != 0) {
            return found > 0 ? fn_conv_py_decimal_tuple_to_clr_decimal(object, record) : 0;
        }
        found = PyShImport_IsInstance(object, "decimal", PyWrpIdTypeName_Decimal);
        if (found != 0) {
            return found > 0 ? fn_conv_py_decimal_obj_to_clr_decimal(object, record) : 0;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t* record) {
    const DecimalArgInBuilder in(record);
    PyObject* type = PyShImport_ImportType("decimal", PyWrpIdTypeName_Decimal);
    if (type == nullptr) {
        return nullptr;
    }
    PyObject* result = new_decimal(type, in);
    Py_DECREF(type);
    return result;
}

// ---------------------------------------------------------------------------
// Callback entries

int fn_read_py_decimal(PyObject* object, uint32_t* record) {
    return PyShClbk_Guard(0, [&] { return fn_conv_py_decimal_to_clr_decimal(object, record); });
}

int fn_read_py_decimal_tuple(PyObject* tuple, uint32_t* record) {
    // No type check comes first: sign, digits and exponent are looked up by name, and an object
    // lacking one fails with that lookup's error.
    return PyShClbk_Guard(0, [&] { return fn_conv_py_decimal_tuple_to_clr_decimal(tuple, record); });
}

PyObject* fn_write_py_decimal(const uint32_t* record) {
    return PyShClbk_Guard<PyObject*>(
        nullptr, [&] { return fn_conv_clr_decimal_to_py_decimal(record); });
}
