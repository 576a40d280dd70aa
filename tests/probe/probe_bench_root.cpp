// Floors of the root classes' benchmark rows (bench/root_classes.py): a
// constructor taking a string and a float, and an instance method taking a
// value record and answering a truth value, each calling its managed entry
// point, bound by name through the host, after CPython's plain argument
// parser and nothing else.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "py_clr_object.h"
#include "py_records.h"

namespace {

struct RootFloor {
    const char* kind;
    void* entry;
    PyTypeObject* target_type;  // the constructed type, or the type of self
    PyTypeObject* arg_type;     // the value type of the record argument
};

RootFloor g_root_floors[] = {
    {"new_str_f32", nullptr, nullptr, nullptr},     // (str, float) -> new target_type
    {"call_rec8_bool", nullptr, nullptr, nullptr},  // (self, value of arg_type) -> bool
};

enum RootFloorIndex { kNewStrF32, kCallRec8Bool };

void* root_entry(RootFloorIndex index) {
    void* entry = g_root_floors[index].entry;
    if (entry == nullptr)
        PyErr_Format(PyExc_RuntimeError, "floor '%s' is not bound", g_root_floors[index].kind);
    return entry;
}

// bench_root_bind(kind, assembly, binding_class, method, target_type, arg_type)
PyObject* bench_root_bind(PyObject*, PyObject* args) {
    const char *kind, *assembly, *binding_class, *method;
    PyObject *target_type, *arg_type;
    if (!PyArg_ParseTuple(args, "ssssO!O:bench_root_bind", &kind, &assembly, &binding_class,
                          &method, &PyType_Type, &target_type, &arg_type))
        return nullptr;
    RootFloor* floor = nullptr;
    for (RootFloor& candidate : g_root_floors) {
        if (std::strcmp(candidate.kind, kind) == 0)
            floor = &candidate;
    }
    if (floor == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown floor '%s'", kind);
        return nullptr;
    }
    // A value is read as its 8 record bytes right after the header.
    if (floor == &g_root_floors[kCallRec8Bool] &&
        (!PyType_Check(arg_type) || reinterpret_cast<PyTypeObject*>(arg_type)->tp_basicsize !=
                                        static_cast<Py_ssize_t>(sizeof(PyObject) + 8))) {
        PyErr_SetString(PyExc_TypeError, "call_rec8_bool needs a value type of 8 record bytes");
        return nullptr;
    }
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    Py_INCREF(target_type);
    Py_XDECREF(floor->target_type);
    floor->target_type = reinterpret_cast<PyTypeObject*>(target_type);
    PyTypeObject* arg =
        PyType_Check(arg_type) ? reinterpret_cast<PyTypeObject*>(arg_type) : nullptr;
    Py_XINCREF(arg);
    Py_XDECREF(floor->arg_type);
    floor->arg_type = arg;
    floor->entry = entry;
    Py_RETURN_NONE;
}

PyObject* floor_new_str_f32(PyObject*, PyObject* args) {
    void* entry = root_entry(kNewStrF32);
    PyObject* text;
    float size;
    if (entry == nullptr || !PyArg_ParseTuple(args, "Uf:floor_new_str_f32", &text, &size) ||
        PyUnicode_READY(text) < 0)
        return nullptr;
    const PyStringArg name = {static_cast<int32_t>(PyUnicode_GET_LENGTH(text)),
                              static_cast<int32_t>(PyUnicode_KIND(text)), PyUnicode_DATA(text)};
    void* handle = reinterpret_cast<void* (*)(const PyStringArg*, float)>(entry)(&name, size);
    PyTypeObject* type = g_root_floors[kNewStrF32].target_type;
    PyObject* obj = PyErr_Occurred() ? nullptr : type->tp_alloc(type, 0);
    if (obj == nullptr) {
        PyShClrHandle_Release(handle, 0);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = handle;
    return obj;
}

PyObject* floor_call_rec8_bool(PyObject*, PyObject* args) {
    void* entry = root_entry(kCallRec8Bool);
    PyObject *self, *value;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!O!:floor_call_rec8_bool",
                          g_root_floors[kCallRec8Bool].target_type, &self,
                          g_root_floors[kCallRec8Bool].arg_type, &value))
        return nullptr;
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject),
                sizeof record);
    const bool answer = reinterpret_cast<bool (*)(void*, const void*)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, record);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer);
}

PyMethodDef bench_root_functions[] = {
    {"bench_root_bind", bench_root_bind, METH_VARARGS, nullptr},
    {"floor_new_str_f32", floor_new_str_f32, METH_VARARGS, nullptr},
    {"floor_call_rec8_bool", floor_call_rec8_bool, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_bench_root(PyObject* module) {
    return PyModule_AddFunctions(module, bench_root_functions);
}
