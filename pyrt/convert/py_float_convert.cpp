/*
 * A single template turns a Python float or non-bool int into Single or Double, and the two
 * overloads select the precision through their pointer type. The callback entry for reading goes
 * through PyFloat_AsDouble instead, so it also takes objects that define __float__.
 */
#include "convert/py_float_convert.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

template <typename T>
struct ClrFloat;
template <>
struct ClrFloat<float> {
    static constexpr const char* name = "Single";
};
template <>
struct ClrFloat<double> {
    static constexpr const char* name = "Double";
};

template <typename T>
int py_to_clr_float(PyObject* object, T* value) {
    if (PyFloat_Check(object)) {
        *value = PyShFloat_FromDouble<T>(PyFloat_AS_DOUBLE(object));
        return 1;
    }
    if (PyLong_Check(object) && !PyBool_Check(object)) {
        // Straight from the integer, so that it is rounded once.
        const long long read = PyLong_AsLongLong(object);
        // -1 is a valid value too, so the pending exception decides. From 2**63 upward the signed
        // read fails and the unsigned one takes over; ints below -2**63 or from 2**64 up fail both
        // and keep the second OverflowError.
        if (!(read == -1 && PyErr_Occurred())) {
            *value = static_cast<T>(read);
            return 1;
        }
        PyErr_Clear();
        const unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(object);
        if (unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
            return 0;
        }
        *value = static_cast<T>(unsigned_read);
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", ClrFloat<T>::name,
                 Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace

int fn_conv_py_float_to_clr_float(PyObject* object, float* value) {
    return py_to_clr_float(object, value);
}

int fn_conv_py_float_to_clr_float(PyObject* object, double* value) {
    return py_to_clr_float(object, value);
}

int fn_read_py_double(PyObject* object, double* value) {
    const double read = PyFloat_AsDouble(object);
    if (read == -1.0 && PyErr_Occurred()) {
        return 0;
    }
    *value = read;
    return 1;
}

PyObject* fn_write_py_double(double value) {
    return PyFloat_FromDouble(value);
}
