// A capsule user written in C terms, as another module would be: it imports
// the drawing value types' capsules by name and calls their two entries with
// records it lays out itself.
//
//   values_to_record(capsule_name, obj, size) -> bytes of the record entry 1
//       filled (by copy for _C_APITV1_, through the pointer for _C_APIT_)
//   values_points_inside(capsule_name, obj) -> True when the by-pointer
//       entry points into the object itself
//   values_from_record(capsule_name, bytes) -> the object entry 2 made
#include "probe.h"

#include <cstring>

namespace {

// The largest record (four doubles).
struct Record {
    alignas(8) unsigned char bytes[32];
};

struct CapsuleRecord {
    void* to_clr;
    void* to_py;
};

bool by_pointer(const char* name) {
    return std::strstr(name, "._C_APIT_") != nullptr;
}

const CapsuleRecord* capsule(const char* name) {
    auto* record = static_cast<const CapsuleRecord*>(PyCapsule_Import(name, 0));
    if (record != nullptr && (record->to_clr == nullptr || record->to_py == nullptr)) {
        PyErr_SetString(PyExc_SystemError, "capsule entry missing");
        return nullptr;
    }
    return record;
}

PyObject* values_to_record(PyObject*, PyObject* args) {
    const char* name;
    PyObject* obj;
    Py_ssize_t size;
    if (!PyArg_ParseTuple(args, "sOn", &name, &obj, &size) || size < 0 || size > 32)
        return PyErr_Occurred() ? nullptr : (PyErr_SetString(PyExc_ValueError, "size"), nullptr);
    const CapsuleRecord* record = capsule(name);
    if (record == nullptr)
        return nullptr;
    Record copy = {};
    if (by_pointer(name)) {
        void* inside = nullptr;
        if (!reinterpret_cast<int (*)(PyObject*, void**)>(record->to_clr)(obj, &inside))
            return nullptr;
        std::memcpy(copy.bytes, inside, static_cast<std::size_t>(size));
    } else if (!reinterpret_cast<int (*)(PyObject*, void*)>(record->to_clr)(obj, copy.bytes)) {
        return nullptr;
    }
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(copy.bytes), size);
}

PyObject* values_points_inside(PyObject*, PyObject* args) {
    const char* name;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &name, &obj))
        return nullptr;
    const CapsuleRecord* record = capsule(name);
    if (record == nullptr)
        return nullptr;
    void* inside = nullptr;
    if (!reinterpret_cast<int (*)(PyObject*, void**)>(record->to_clr)(obj, &inside))
        return nullptr;
    return PyBool_FromLong(inside == reinterpret_cast<char*>(obj) + sizeof(PyObject));
}

PyObject* values_from_record(PyObject*, PyObject* args) {
    const char* name;
    Py_buffer bytes;
    if (!PyArg_ParseTuple(args, "sy*", &name, &bytes))
        return nullptr;
    Record copy = {};
    std::memcpy(copy.bytes, bytes.buf, static_cast<std::size_t>(bytes.len < 32 ? bytes.len : 32));
    PyBuffer_Release(&bytes);
    const CapsuleRecord* record = capsule(name);
    if (record == nullptr)
        return nullptr;
    return reinterpret_cast<PyObject* (*)(const void*)>(record->to_py)(copy.bytes);
}

PyMethodDef probe_functions[] = {
    {"values_to_record", values_to_record, METH_VARARGS, nullptr},
    {"values_points_inside", values_points_inside, METH_VARARGS, nullptr},
    {"values_from_record", values_from_record, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_values(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
