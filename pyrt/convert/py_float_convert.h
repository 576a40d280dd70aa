// Single and Double across the boundary.
#pragma once

#include <Python.h>

#include <cmath>
#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A double as T (float or double). Rounding to single precision: finite
// values from half an ulp above the largest single up become an infinity,
// as IEEE 754 rounds. The processor's own conversion rounds so, without a
// test (a cast of a value beyond the range of float is undefined in C++).
template <typename T>
inline T PyShFloat_FromDouble(double value) {
    if constexpr (std::is_same<T, float>::value) {
#if defined(__SSE2__)
        return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_set_sd(value)));
#else
        constexpr double overflow =
            static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
        if (std::fabs(value) >= overflow) {
            constexpr float infinity = std::numeric_limits<float>::infinity();
            return std::signbit(value) ? -infinity : infinity;
        }
#endif
    }
    return static_cast<T>(value);
}

// "O&" converters of Single and Double parameters: a float (rounded to
// single precision for Single; beyond its range an infinity) or an int (not
// bool) within the 64-bit ranges, rounded to nearest. 1, or 0 with an error
// set.
int fn_conv_py_float_to_clr_float(PyObject* object, float* value);
int fn_conv_py_float_to_clr_float(PyObject* object, double* value);

// Callback entries for managed code.

// read 4: PyFloat_AsDouble of any object; 1, or 0 with the error set.
int fn_read_py_double(PyObject* object, double* value);
// write 7: a new float.
PyObject* fn_write_py_double(double value);
