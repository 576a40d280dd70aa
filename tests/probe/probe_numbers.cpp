// Probe functions of the boolean, integer, float and Guid conversions: each
// calls one argument converter as a generated wrapper would and answers with
// the native value it produced (as a Python number or bytes), or raises the
// converter's error.
#include "probe.h"

#include <cstdint>
#include <type_traits>

#include "convert/py_float_convert.h"
#include "convert/py_long_convert.h"
#include "convert/py_uuid_convert.h"

namespace {

template <typename T>
PyObject* native_to_py(T value) {
    if constexpr (std::is_floating_point<T>::value) {
        return PyFloat_FromDouble(static_cast<double>(value));
    } else if constexpr (std::is_signed<T>::value) {
        return PyLong_FromLongLong(value);
    } else {
        return PyLong_FromUnsignedLongLong(value);
    }
}

// conv_<t>(obj) -> the value the converter stored.
template <typename T, int (*Converter)(PyObject*, T*)>
PyObject* probe_conv(PyObject*, PyObject* obj) {
    T value{};
    if (!Converter(obj, &value)) {
        return nullptr;
    }
    return native_to_py(value);
}

// conv_guid(obj) -> the 16 bytes.
PyObject* probe_conv_guid(PyObject*, PyObject* obj) {
    uint8_t guid[16] = {};
    if (!fn_conv_py_uuid_to_clr_guid(obj, guid)) {
        return nullptr;
    }
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid), sizeof(guid));
}

// guid_to_uuid(bytes of 16) -> the result converter's UUID.
PyObject* probe_guid_to_uuid(PyObject*, PyObject* bytes) {
    if (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) != 16) {
        PyErr_SetString(PyExc_TypeError, "guid_to_uuid() takes 16 bytes");
        return nullptr;
    }
    return fn_conv_clr_guid_to_py_uuid(reinterpret_cast<const uint8_t*>(PyBytes_AS_STRING(bytes)));
}

// exponent_refused(exponent, target name) -> False, or the refusal's error.
PyObject* probe_exponent_refused(PyObject*, PyObject* args) {
    PyObject* exponent;
    const char* name;
    if (!PyArg_ParseTuple(args, "Os", &exponent, &name)) {
        return nullptr;
    }
    if (is_non_convertable_py_decimal(exponent, name)) {
        return nullptr;
    }
    Py_RETURN_FALSE;
}

#define PROBE_CONV(name, type, converter) \
    {name, probe_conv<type, converter>, METH_O, nullptr}

// The float converters are overloaded: pick each by its pointer type.
constexpr int (*k_conv_single)(PyObject*, float*) = fn_conv_py_float_to_clr_float;
constexpr int (*k_conv_double)(PyObject*, double*) = fn_conv_py_float_to_clr_float;

PyMethodDef probe_functions[] = {
    PROBE_CONV("conv_bool", uint8_t, fn_conv_py_bool_to_clr_bool),
    PROBE_CONV("conv_int8", int8_t, fn_conv_py_long_to_clr_int8),
    PROBE_CONV("conv_uint8", uint8_t, fn_conv_py_ulong_to_clr_uint8),
    PROBE_CONV("conv_int16", int16_t, fn_conv_py_long_to_clr_int16),
    PROBE_CONV("conv_uint16", uint16_t, fn_conv_py_ulong_to_clr_uint16),
    PROBE_CONV("conv_int32", int32_t, fn_conv_py_long_to_clr_int32),
    PROBE_CONV("conv_uint32", uint32_t, fn_conv_py_ulong_to_clr_uint32),
    PROBE_CONV("conv_int64", int64_t, fn_conv_py_long_to_clr_int64),
    PROBE_CONV("conv_uint64", uint64_t, fn_conv_py_ulong_to_clr_uint64),
    PROBE_CONV("conv_single", float, k_conv_single),
    PROBE_CONV("conv_double", double, k_conv_double),
    {"conv_guid", probe_conv_guid, METH_O, nullptr},
    {"guid_to_uuid", probe_guid_to_uuid, METH_O, nullptr},
    {"exponent_refused", probe_exponent_refused, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

#undef PROBE_CONV

}  // namespace

int probe_register_numbers(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
