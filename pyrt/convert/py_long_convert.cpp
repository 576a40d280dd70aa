/*
 * Python objects become managed booleans and integers here, and plain values become Python objects
 * again. Each integer parameter converter enters one template that sends an int through CPython's
 * integer reads, a float through truncation and a range test, and a decimal through its sign,
 * digits and exponent. A Decimal is first expanded by as_tuple() and then shares the tuple path,
 * which builds the value digit by digit. In these converters a value out of range ends as an
 * OverflowError and 0, not as a wrapped number. The callback entry that reads ints reports by its
 * return code which managed width holds the value.
 */
#include "convert/py_long_convert.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "base/py_import.h"
#include "base/py_intern_id.h"

namespace {

// The managed name of each integer width, as the messages show it.
template <typename T>
struct ClrInt;
template <>
struct ClrInt<int8_t> {
    static constexpr const char* name = "SByte";
};
template <>
struct ClrInt<uint8_t> {
    static constexpr const char* name = "Byte";
};
template <>
struct ClrInt<int16_t> {
    static constexpr const char* name = "Int16";
};
template <>
struct ClrInt<uint16_t> {
    static constexpr const char* name = "UInt16";
};
template <>
struct ClrInt<int32_t> {
    static constexpr const char* name = "Int32";
};
template <>
struct ClrInt<uint32_t> {
    static constexpr const char* name = "UInt32";
};
template <>
struct ClrInt<int64_t> {
    static constexpr const char* name = "Int64";
};
template <>
struct ClrInt<uint64_t> {
    static constexpr const char* name = "UInt64";
};

template <typename T>
int too_big() {
    PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "value", ClrInt<T>::name);
    return 0;
}

template <typename T>
int too_small() {
    PyErr_Format(PyExc_OverflowError, "%s too small to convert to '%s'", "value",
                 ClrInt<T>::name);
    return 0;
}

// An int (not bool). The narrow widths read through C long and check their
// own range; the 64-bit widths rely on CPython's check.
template <typename T>
int int_to_clr(PyObject* object, T* value) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_signed<T>::value) {
        if constexpr (sizeof(T) == sizeof(long long)) {
            const long long read = PyLong_AsLongLong(object);
            // A result of -1 is ambiguous, so PyErr_Occurred() must confirm the failure; without
            // it the int -1 would be refused.
            if (read == -1 && PyErr_Occurred()) {
                return 0;
            }
            *value = static_cast<T>(read);
        } else {
            const long read = PyLong_AsLong(object);
            if (read == -1 && PyErr_Occurred()) {
                return 0;
            }
            // An int that fits C long but not T is caught here: 300 for SByte reads as 300 and
            // exceeds 127. An int too long for C long has already failed above with CPython's own
            // message.
            if (read < Limits::min()) {
                return too_small<T>();
            }
            if (read > Limits::max()) {
                return too_big<T>();
            }
            *value = static_cast<T>(read);
        }
    } else {
        if constexpr (sizeof(T) == sizeof(unsigned long long)) {
            const unsigned long long read = PyLong_AsUnsignedLongLong(object);
            if (read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
                return 0;
            }
            *value = static_cast<T>(read);
        } else {
            const unsigned long read = PyLong_AsUnsignedLong(object);
            if (read == static_cast<unsigned long>(-1) && PyErr_Occurred()) {
                return 0;
            }
            if (read > Limits::max()) {
                return too_big<T>();
            }
            *value = static_cast<T>(read);
        }
    }
    return 1;
}

// A float, truncated toward zero; values outside T, infinities and NaN are
// refused rather than wrapped.
template <typename T>
int float_to_clr(PyObject* object, T* value) {
    const double read = PyFloat_AS_DOUBLE(object);
    // NaN compares false with both limits below, so without this test it would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(read)) {
        PyErr_SetString(PyExc_OverflowError, "value is not a number");
        return 0;
    }
    // Truncating before the range test keeps fractions just outside a limit: -128.9 becomes -128
    // and fits SByte, and -0.5 becomes -0.0, which is not below 0 for the unsigned widths.
    const double truncated = std::trunc(read);
    // Both limits are powers of two (or zero), exact as doubles: the
    // smallest value and one past the largest.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    // Halving first keeps the addition from overflowing: for SByte 127 / 2 + 1 is 64, doubled to
    // 128. The maximum of Int64 would itself round up to 2**63 as a double, so the test below is
    // >= against this bound, not > against the maximum.
    constexpr double past_max = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    if (truncated < lowest) {
        return too_small<T>();
    }
    if (truncated >= past_max) {
        return too_big<T>();
    }
    *value = static_cast<T>(truncated);
    return 1;
}

// A decimal.DecimalTuple or decimal.Decimal: 1 converted, 0 with an error
// set, -1 (no error) when the object is neither.
template <typename T>
int decimal_to_clr(PyObject* object, T* value) {
    int match = PyShImport_IsInstance(object, "decimal", PyWrpIdTypeName_DecimalTuple);
    if (match < 0) {
        return 0;
    }
    if (match > 0) {
        return fn_conv_py_decimal_tuple_to_clr_int(object, value);
    }
    match = PyShImport_IsInstance(object, "decimal", PyWrpIdTypeName_Decimal);
    if (match < 0) {
        return 0;
    }
    if (match == 0) {
        return -1;
    }
    PyObject* tuple = PyObject_CallMethodObjArgs(object, PyWrpIdDecimal_AsTuple, nullptr);
    if (tuple == nullptr) {
        return 0;
    }
    const int converted = fn_conv_py_decimal_tuple_to_clr_int(tuple, value);
    Py_DECREF(tuple);
    return converted;
}

// The "O&" converter of every integer width. int and float are decided
// before anything is imported.
template <typename T>
int py_to_clr_int(PyObject* object, T* value) {
    if (PyLong_Check(object)) {
        if (!PyBool_Check(object)) {
            return int_to_clr(object, value);
        }
    } else if (PyFloat_Check(object)) {
        return float_to_clr(object, value);
    } else {
        const int converted = decimal_to_clr(object, value);
        if (converted >= 0) {
            return converted;
        }
    }
    // A bool arrives here because it passes PyLong_Check but is turned away above; an object that
    // is no decimal arrives after -1 with no error pending.
    PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", ClrInt<T>::name,
                 Py_TYPE(object)->tp_name);
    return 0;
}

template <typename T>
int decimal_too_large() {
    PyErr_Format(PyExc_OverflowError, "value too large for '%s'", ClrInt<T>::name);
    return 0;
}

template <typename T>
int decimal_too_small() {
    PyErr_Format(PyExc_OverflowError, "value too small for '%s'", ClrInt<T>::name);
    return 0;
}

// The int attribute `name` of a decimal tuple; 1, or 0 with an error set.
int read_int_attribute(PyObject* tuple, PyObject* name, long* value) {
    PyObject* attribute = PyObject_GetAttr(tuple, name);
    if (attribute == nullptr) {
        return 0;
    }
    *value = PyLong_AsLong(attribute);
    Py_DECREF(attribute);
    return *value == -1 && PyErr_Occurred() ? 0 : 1;
}

// Digit i of a fast sequence: 0 to 9, or -1 with a ValueError set.
int read_digit(PyObject* digits, Py_ssize_t i) {
    PyObject* item = PySequence_Fast_GET_ITEM(digits, i);
    const long digit = PyLong_Check(item) ? PyLong_AsLong(item) : -1;
    if (digit < 0 || digit > 9) {
        // Non-int items give -1 with no error set, and ints too long for C long give -1 with an
        // OverflowError; both end in the same ValueError as an item of 12 or -5.
        if (!PyErr_Occurred() || PyErr_ExceptionMatches(PyExc_OverflowError)) {
            PyErr_Clear();
            PyErr_SetString(PyExc_ValueError, "coefficient must be a tuple of digits");
        }
        return -1;
    }
    return static_cast<int>(digit);
}

}  // namespace

int fn_conv_py_bool_to_clr_bool(PyObject* object, uint8_t* value) {
    if (!PyBool_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    *value = object == Py_True ? 1 : 0;
    return 1;
}

int fn_conv_py_long_to_clr_int8(PyObject* object, int8_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_ulong_to_clr_uint8(PyObject* object, uint8_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_long_to_clr_int16(PyObject* object, int16_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_ulong_to_clr_uint16(PyObject* object, uint16_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_long_to_clr_int32(PyObject* object, int32_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_ulong_to_clr_uint32(PyObject* object, uint32_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_long_to_clr_int64(PyObject* object, int64_t* value) {
    return py_to_clr_int(object, value);
}
int fn_conv_py_ulong_to_clr_uint64(PyObject* object, uint64_t* value) {
    return py_to_clr_int(object, value);
}

bool is_non_convertable_py_decimal(PyObject* exponent, const char* type_name) {
    if (PyLong_Check(exponent)) {
        return false;
    }
    if (!PyUnicode_Check(exponent)) {
        PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent)->tp_name);
        return true;
    }
    // The decimal module uses "F" as the exponent of an infinity, "n" for a quiet NaN and "N" for
    // a signaling one.
    if (PyUnicode_CompareWithASCIIString(exponent, "F") == 0) {
        PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", type_name);
    } else if (PyUnicode_CompareWithASCIIString(exponent, "n") == 0 ||
               PyUnicode_CompareWithASCIIString(exponent, "N") == 0) {
        PyErr_SetString(PyExc_OverflowError, "value is not a number");
    } else {
        PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", type_name,
                     exponent);
    }
    return true;
}

// The value is gathered digit by digit up to the decimal point, then multiplied by ten for each
// step of a positive exponent. Digits 1, 2, 3, 4, 5 with exponent -2 keep the first three and give
// 123; digits 1, 2 with exponent 2 give 12, then 120 and 1200. The limits of T are tested before
// each multiplication, so Wide cannot overflow. The result is stored only at the end, so a failure
// among the digits leaves *value at 0.
template <typename T>
int fn_conv_py_decimal_tuple_to_clr_int(PyObject* tuple, T* value) {
    // Signed widths build the value in int64, unsigned ones in uint64;
    // negative values are built by subtracting, so that MIN is reached.
    using Wide = std::conditional_t<std::is_signed<T>::value, int64_t, uint64_t>;
    constexpr Wide max = std::numeric_limits<T>::max();
    constexpr Wide min = std::numeric_limits<T>::min();
    // Splitting each limit into its tenth and its last digit allows the test before the
    // multiplication. For SByte these are 12 and 7, and -12 and -8: after 12 a 7 is accepted and
    // an 8 refused, while after -12 an 8 still fits and gives -128.
    constexpr Wide max_tenth = max / 10;
    constexpr Wide max_last = max % 10;
    constexpr Wide min_tenth = min / 10;  // rounded toward zero
    constexpr Wide min_last = min % 10;   // -8 for the signed widths

    PyObject* exponent_object = PyObject_GetAttr(tuple, PyWrpIdDecimal_Exponent);
    if (exponent_object == nullptr) {
        return 0;
    }
    if (is_non_convertable_py_decimal(exponent_object, ClrInt<T>::name)) {
        Py_DECREF(exponent_object);
        return 0;
    }
    // An exponent beyond 64 bits acts as the largest one of its sign: every
    // digit is dropped, or any non-zero value overflows.
    int beyond = 0;
    long long exponent = PyLong_AsLongLongAndOverflow(exponent_object, &beyond);
    Py_DECREF(exponent_object);
    if (exponent == -1 && PyErr_Occurred()) {
        return 0;
    }
    if (beyond != 0) {
        exponent = beyond > 0 ? std::numeric_limits<long long>::max()
                              : std::numeric_limits<long long>::min();
    }

    long sign = 0;
    if (!read_int_attribute(tuple, PyWrpIdDecimal_Sign, &sign)) {
        return 0;
    }
    const bool negative = sign != 0;
    if (negative && !std::is_signed<T>::value) {
        return decimal_too_small<T>();
    }

    *value = 0;
    PyObject* digits_object = PyObject_GetAttr(tuple, PyWrpIdDecimal_Digits);
    if (digits_object == nullptr) {
        return 0;
    }
    PyObject* digits = PySequence_Fast(digits_object, "coefficient must be a tuple of digits");
    Py_DECREF(digits_object);
    if (digits == nullptr) {
        return 0;
    }
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(digits);
    // Digits after the decimal point are dropped (truncation toward zero).
    Py_ssize_t integral = count;
    if (exponent < 0) {
        // The comparison comes before the cast and the sum, so an exponent as low as the minimum
        // of long long does not reach them. With 3 digits, exponent -3 or lower leaves none, and
        // -1 leaves 2.
        integral = exponent <= -static_cast<long long>(count)
                       ? 0
                       : count + static_cast<Py_ssize_t>(exponent);
    }
    Wide result = 0;
    int status = 1;
    // With no integral digits the loop is skipped and the result is 0. Dropped digits are not
    // looked at, so they are not validated either.
    for (Py_ssize_t i = 0; i < integral && status == 1; ++i) {
        const int digit = read_digit(digits, i);
        if (digit < 0) {
            status = 0;
        } else if (!negative) {
            const Wide d = static_cast<Wide>(digit);
            if (result > max_tenth || (result == max_tenth && d > max_last)) {
                status = decimal_too_large<T>();
            } else {
                result = result * 10 + d;
            }
        } else if constexpr (std::is_signed<T>::value) {
            // Negating each digit builds the value downward: 1, 2, 8 run through -1, -12 and -128,
            // which has no positive counterpart in SByte.
            const Wide d = -static_cast<Wide>(digit);
            if (result < min_tenth || (result == min_tenth && d < min_last)) {
                status = decimal_too_small<T>();
            } else {
                result = result * 10 + d;
            }
        }
    }
    Py_DECREF(digits);
    if (status != 1) {
        return 0;
    }
    // The test for zero ends the loop at once for a zero with a huge exponent. Any other value
    // grows tenfold each round and meets a limit after at most nineteen multiplications, however
    // large the exponent.
    for (long long shift = exponent; shift > 0 && result != 0; --shift) {
        // A zero is appended, so comparing with the tenth suffices: for SByte 12 becomes 120,
        // while 13 would become 130 and is refused.
        if (result > max_tenth) {
            return decimal_too_large<T>();
        }
        // With an unsigned Wide the negated limit would wrap to a huge number and ordinary values
        // would be refused, so the test is compiled for signed widths only.
        if constexpr (std::is_signed<T>::value) {
            if (result < -max_tenth) {
                return decimal_too_small<T>();
            }
        }
        result *= 10;
    }
    *value = static_cast<T>(result);
    return 1;
}

// The template body lives in this source file and the header declares the same eight as extern, so
// a further width needs an entry in both places and a ClrInt name, or the program will not build.
template int fn_conv_py_decimal_tuple_to_clr_int<int8_t>(PyObject*, int8_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<uint8_t>(PyObject*, uint8_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<int16_t>(PyObject*, int16_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<uint16_t>(PyObject*, uint16_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<int32_t>(PyObject*, int32_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<uint32_t>(PyObject*, uint32_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<int64_t>(PyObject*, int64_t*);
template int fn_conv_py_decimal_tuple_to_clr_int<uint64_t>(PyObject*, uint64_t*);

int fn_read_py_bool(PyObject* object) {
    // A failed truth test is not true: 0, with the error left pending.
    const int truth = PyObject_IsTrue(object);
    return truth > 0 ? 1 : 0;
}

int fn_read_py_vers_long(PyObject* object, int64_t* value) {
    // Only ints: CPython versions differ in what else they would truncate.
    if (!PyLong_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'",
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    const long narrow = PyLong_AsLong(object);
    // C long may have 64 bits, so a successful read must still be held against the Int32 range;
    // 2**31 goes on to the Int64 form. True, being an int, passes as 1 with code 1.
    if (!(narrow == -1 && PyErr_Occurred()) && narrow >= std::numeric_limits<int32_t>::min() &&
        narrow <= std::numeric_limits<int32_t>::max()) {
        *value = narrow;
        return 1;
    }
    PyErr_Clear();
    const long long wide = PyLong_AsLongLong(object);
    if (!(wide == -1 && PyErr_Occurred())) {
        *value = wide;
        return 2;
    }
    PyErr_Clear();
    const unsigned long long unsigned_wide = PyLong_AsUnsignedLongLong(object);
    if (!(unsigned_wide == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
        *value = static_cast<int64_t>(unsigned_wide);
        // Values from 2**63 up keep their bit pattern in the signed word, so the caller must read
        // it as unsigned when the code is 3: 2**64 - 1 is stored as -1.
        return 3;
    }
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'",
                 Py_TYPE(object)->tp_name);
    return 0;
}

PyObject* fn_write_py_bool(bool value) {
    return PyBool_FromLong(value ? 1 : 0);
}

PyObject* fn_write_py_long(int32_t value) {
    return PyLong_FromLong(value);
}

PyObject* fn_write_py_ulong(uint32_t value) {
    return PyLong_FromUnsignedLong(value);
}

// The 64-bit values go through long long because C long has only 32 bits on some platforms, where
// the upper half would be lost.
PyObject* fn_write_py_longlong(int64_t value) {
    return PyLong_FromLongLong(value);
}

PyObject* fn_write_py_ulonglong(uint64_t value) {
    return PyLong_FromUnsignedLongLong(value);
}
