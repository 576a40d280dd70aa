// A stand-in for managed code that calls the catch-and-clear callback: it
// calls `raiser` (which leaves its error pending) and then the callback at
// `address`, as managed code does after one of its Python callbacks failed.
#include "probe.h"

#include <cstdint>

#include "base/py_records.h"

namespace {

using catch_and_clear_fn = int (*)(PyObject**, PyStringArg*);

// catch_and_clear(address, raiser) -> (status, text or None, error left
// pending, record points into text, record length)
PyObject* probe_catch_and_clear(PyObject*, PyObject* args) {
    PyObject* address_obj = nullptr;
    PyObject* raiser = nullptr;
    if (!PyArg_ParseTuple(args, "OO:catch_and_clear", &address_obj, &raiser))
        return nullptr;
    const auto fn = reinterpret_cast<catch_and_clear_fn>(PyLong_AsVoidPtr(address_obj));
    if (fn == nullptr)
        return PyErr_Occurred() ? nullptr
                                : (PyErr_SetString(PyExc_ValueError, "null entry"), nullptr);
    Py_XDECREF(PyObject_CallObject(raiser, nullptr));
    PyObject* text = nullptr;
    PyStringArg arg = {-7, -7, nullptr};
    const int status = fn(&text, &arg);
    const int pending = PyErr_Occurred() != nullptr;
    PyErr_Clear();
    const int points = text != nullptr && arg.data == PyUnicode_DATA(text) &&
                       arg.length == PyUnicode_GET_LENGTH(text) &&
                       arg.char_width == static_cast<int32_t>(PyUnicode_KIND(text));
    PyObject* result = Py_BuildValue("(iOiii)", status, text != nullptr ? text : Py_None,
                                     pending, points, arg.length);
    Py_XDECREF(text);
    return result;
}

PyMethodDef probe_error_methods[] = {
    {"catch_and_clear", probe_catch_and_clear, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_errors(PyObject* module) {
    return PyModule_AddFunctions(module, probe_error_methods);
}
