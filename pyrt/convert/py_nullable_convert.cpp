/*
 * None and optional managed values are matched here. On the way in, a shared template clears the
 * output, stops at None with the flag 0, and otherwise lets the element converter fill the value.
 * On the way back a zero flag gives None, whatever the value holds.
 */
#include "convert/py_nullable_convert.h"

#include "convert/py_date_convert.h"
#include "convert/py_long_convert.h"

namespace {

template <typename T, typename Element>
int convert_optional(PyObject* obj, PyShNullable<T>* out, Element element) {
    out->has_value = 0;
    out->value = T{};
    if (obj == Py_None)
        return 1;
    if (!element(obj, &out->value))
        return 0;
    // The flag is raised only after the element converter has succeeded, so a failure leaves it 0.
    out->has_value = 1;
    return 1;
}

// The strict bool converter writes a byte; the optional value is a bool.
int convert_bool(PyObject* obj, bool* out) {
    uint8_t byte = 0;
    if (!fn_conv_py_bool_to_clr_bool(obj, &byte))
        return 0;
    *out = byte != 0;
    return 1;
}

}  // namespace

int fn_conv_py_nullable_int32(PyObject* obj, PyShNullable<int32_t>* out) {
    return convert_optional(obj, out, &fn_conv_py_long_to_clr_int32);
}

int fn_conv_py_nullable_bool(PyObject* obj, PyShNullable<bool>* out) {
    return convert_optional(obj, out, &convert_bool);
}

int fn_conv_py_nullable_datetime(PyObject* obj, PyShNullable<int64_t>* out) {
    return convert_optional(obj, out, &fn_conv_py_datetime_to_clr_datetime);
}

PyObject* fn_conv_clr_nullable_int32_to_py(const PyShNullable<int32_t>& value) {
    // Without this test an absent value would come back as an int, such as 0.
    if (!value.has_value)
        Py_RETURN_NONE;
    return PyLong_FromLong(value.value);
}

PyObject* fn_conv_clr_nullable_bool_to_py(const PyShNullable<bool>& value) {
    if (!value.has_value)
        Py_RETURN_NONE;
    return PyBool_FromLong(value.value);
}

PyObject* fn_conv_clr_nullable_datetime_to_py(const PyShNullableDateTime& value) {
    if (!value.has_value)
        Py_RETURN_NONE;
    return fn_conv_clr_datetime_to_py_datetime(value.record);
}
