// Probe functions of the string, char and bytes conversions: each calls one
// converter as a generated wrapper would and answers with the record it
// filled, or raises the converter's error.
#include "probe.h"

#include <cstdint>
#include <string>

#include "convert/py_str_convert.h"

namespace {

// A new bytes object holding a copy of `size` bytes (NULL propagates through
// the "N" format as the error).
PyObject* copy_bytes(const void* data, Py_ssize_t size) {
    return PyBytes_FromStringAndSize(static_cast<const char*>(data), size);
}

// conv_string(obj) -> (length, width, data offset from the object, the
// characters' bytes); (-1, width, None, None) for None.
PyObject* probe_conv_string(PyObject*, PyObject* obj) {
    PyStringArg arg;
    arg.length = -1;
    arg.char_width = 0;
    arg.data = nullptr;
    if (!fn_conv_py_string_to_clr_string(obj, &arg)) {
        return nullptr;
    }
    if (arg.length < 0) {
        return Py_BuildValue("(iiOO)", arg.length, arg.char_width, Py_None, Py_None);
    }
    const Py_ssize_t offset =
        static_cast<const char*>(arg.data) - reinterpret_cast<const char*>(obj);
    return Py_BuildValue("(iinN)", arg.length, arg.char_width, offset,
                         copy_bytes(arg.data, static_cast<Py_ssize_t>(arg.length) * arg.char_width));
}

// conv_char(obj) -> the UTF-16 unit.
PyObject* probe_conv_char(PyObject*, PyObject* obj) {
    uint16_t unit = 0;
    if (!fn_conv_py_string_to_clr_char(obj, &unit)) {
        return nullptr;
    }
    return PyLong_FromLong(unit);
}

// char_to_str(unit) -> the result converter's str.
PyObject* probe_char_to_str(PyObject*, PyObject* arg) {
    const long unit = PyLong_AsLong(arg);
    if (unit == -1 && PyErr_Occurred()) {
        return nullptr;
    }
    return fn_conv_clr_char_to_py_string(static_cast<uint16_t>(unit));
}

// conv_bytes(obj[, during[, copy]]) -> (held, length, the bytes read, or
// None when copy is false); `during` (None: nothing) is called while the
// view is held, as the managed call runs. The builder releases the view when
// the probe returns, on every path.
PyObject* probe_conv_bytes(PyObject*, PyObject* args) {
    PyBytesArgBuilder builder;
    PyObject* during = Py_None;
    int copy = 1;
    if (!PyArg_ParseTuple(args, "O&|Op", fn_conv_py_bytes_to_clr_bytes, builder.get_view(),
                          &during, &copy)) {
        return nullptr;
    }
    const PyBytesArg* info = builder.get_info();
    if (during != Py_None) {
        PyObject* result = PyObject_CallObject(during, nullptr);
        if (result == nullptr) {
            return nullptr;
        }
        Py_DECREF(result);
    }
    if (info->length < 0 || !copy) {
        return Py_BuildValue("(iiO)", info->held, info->length, Py_None);
    }
    return Py_BuildValue("(iiN)", info->held, info->length, copy_bytes(info->data, info->length));
}

// conv_bytes_failed(obj) -> (error, held) of a conversion expected to fail,
// showing that the view is still held for its owner to release.
PyObject* probe_conv_bytes_failed(PyObject*, PyObject* obj) {
    PyBytesArgBuilder builder;
    if (fn_conv_py_bytes_to_clr_bytes(obj, builder.get_view())) {
        PyErr_SetString(PyExc_AssertionError, "the conversion succeeded");
        return nullptr;
    }
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* answer = Py_BuildValue("(Oi)", value, builder.get_info()->held);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return answer;
}

// u16_buffer(units, count) -> the UTF-16 string that the native builder
// made, as little-endian bytes (the zero unit after it included), or None
// when it made none. The probe destroys the string as a receiver would.
PyObject* probe_u16_buffer(PyObject*, PyObject* args) {
    PyObject* units;
    int count;
    if (!PyArg_ParseTuple(args, "Si", &units, &count)) {
        return nullptr;
    }
    const char* data = PyBytes_GET_SIZE(units) != 0 ? PyBytes_AS_STRING(units) : nullptr;
    std::u16string* built = fn_create_u16_buffer(reinterpret_cast<const char16_t*>(data), count);
    if (built == nullptr) {
        Py_RETURN_NONE;
    }
    PyObject* answer = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(built->c_str()),
                                                 (static_cast<Py_ssize_t>(built->size()) + 1) * 2);
    delete built;
    return answer;
}

PyMethodDef probe_functions[] = {
    {"conv_string", probe_conv_string, METH_O, nullptr},
    {"conv_char", probe_conv_char, METH_O, nullptr},
    {"char_to_str", probe_char_to_str, METH_O, nullptr},
    {"conv_bytes", probe_conv_bytes, METH_VARARGS, nullptr},
    {"conv_bytes_failed", probe_conv_bytes_failed, METH_O, nullptr},
    {"u16_buffer", probe_u16_buffer, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_strings(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
