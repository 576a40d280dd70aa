// Floors of the imaging benchmark rows (bench/imaging.py): a Guid property
// (16 bytes made into a uuid.UUID), and an instance method taking an int
// (the first of three forms) or an int, a colour record and a bool (the
// third), each calling its managed entry point, bound by name through the
// host, after CPython's plain argument parser and nothing else.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "py_clr_object.h"

namespace {

// Each floor is a row in a shared table that starts empty and is filled by the bind function,
// which stores a managed entry point and the Python types its arguments must have. A floor
// function then fetches its row's entry, checks the arguments against the stored types, casts the
// entry to a hard-coded C signature and calls it with the raw handle of self. Binding must
// therefore come before the first call of a floor, and the method bound must match that signature,
// since the cast checks nothing. Managed failures are noticed through Python's error indicator
// after the call.
struct ImagingFloor {
    const char* kind;
    void* entry;
    PyTypeObject* target_type;  // the type of self
    PyTypeObject* arg_type;     // the value type of the record argument
};

// Rows are reached by ImagingFloorIndex, so the order here must match the enum: kCallIRec8B is 2
// and selects the third row. A null entry marks a row as not yet bound.
ImagingFloor g_imaging_floors[] = {
    {"get_guid", nullptr, nullptr, nullptr},       // (self) -> uuid.UUID
    {"call_i", nullptr, nullptr, nullptr},         // (self, int) -> None
    {"call_i_rec8_b", nullptr, nullptr, nullptr},  // (self, int, value of arg_type, bool) -> None
};

enum ImagingFloorIndex { kGetGuid, kCallI, kCallIRec8B };

// Returns null with RuntimeError already set for an unbound row, so a caller can return null at
// once.
void* imaging_entry(ImagingFloorIndex index) {
    void* entry = g_imaging_floors[index].entry;
    if (entry == nullptr)
        PyErr_Format(PyExc_RuntimeError, "floor '%s' is not bound", g_imaging_floors[index].kind);
    return entry;
}

// The cast is unchecked, so callers test the object against the bound target type first.
void* handle_of(PyObject* obj) {
    return reinterpret_cast<PyClrObject*>(obj)->handle;
}

// bench_imaging_bind(kind, assembly, binding_class, method, target_type, arg_type)
PyObject* bench_imaging_bind(PyObject*, PyObject* args) {
    const char *kind, *assembly, *binding_class, *method;
    PyObject *target_type, *arg_type;
    if (!PyArg_ParseTuple(args, "ssssO!O:bench_imaging_bind", &kind, &assembly, &binding_class,
                          &method, &PyType_Type, &target_type, &arg_type))
        return nullptr;
    ImagingFloor* floor = nullptr;
    for (ImagingFloor& candidate : g_imaging_floors) {
        if (std::strcmp(candidate.kind, kind) == 0)
            floor = &candidate;
    }
    if (floor == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown floor '%s'", kind);
        return nullptr;
    }
    // A colour is read as its 8 record bytes right after the header.
    if (floor == &g_imaging_floors[kCallIRec8B] &&
        (!PyType_Check(arg_type) || reinterpret_cast<PyTypeObject*>(arg_type)->tp_basicsize !=
                                        static_cast<Py_ssize_t>(sizeof(PyObject) + 8))) {
        PyErr_SetString(PyExc_TypeError, "call_i_rec8_b needs a value type of 8 record bytes");
        return nullptr;
    }
    // The lookup comes before any store, so when it fails the floor keeps its earlier binding
    // whole.
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    // The new reference is taken before the old one is dropped, so binding the same type again
    // cannot free it in between.
    Py_INCREF(target_type);
    Py_XDECREF(floor->target_type);
    floor->target_type = reinterpret_cast<PyTypeObject*>(target_type);
    // Anything that is not a type, such as None, is stored as null; only call_i_rec8_b reads this
    // field.
    PyTypeObject* arg =
        PyType_Check(arg_type) ? reinterpret_cast<PyTypeObject*>(arg_type) : nullptr;
    Py_XINCREF(arg);
    Py_XDECREF(floor->arg_type);
    floor->arg_type = arg;
    floor->entry = entry;
    Py_RETURN_NONE;
}

PyObject* floor_get_guid(PyObject*, PyObject* self) {
    void* entry = imaging_entry(kGetGuid);
    if (entry == nullptr)
        return nullptr;
    // METH_O hands over the argument without the parser, so the check that "O!" makes elsewhere is
    // done by hand. Subclasses pass too.
    if (!PyObject_TypeCheck(self, g_imaging_floors[kGetGuid].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_guid() expects the bound type");
        return nullptr;
    }
    // Cached after the first success and kept for the life of the process. A failed import or
    // lookup leaves it null, so the next call tries again.
    static PyObject* uuid_type = nullptr;
    if (uuid_type == nullptr) {
        PyObject* module = PyImport_ImportModule("uuid");
        if (module == nullptr)
            return nullptr;
        uuid_type = PyObject_GetAttrString(module, "UUID");
        Py_DECREF(module);
        if (uuid_type == nullptr)
            return nullptr;
    }
    unsigned char guid[16] = {};
    reinterpret_cast<void (*)(void*, unsigned char*)>(entry)(handle_of(self), guid);
    if (PyErr_Occurred())
        return nullptr;
    // With bytes_le, uuid.UUID reads the first three fields as little-endian: bytes 33 22 11 00 55
    // 44 77 66 begin the text 00112233-4455-6677.
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid),
                                                static_cast<Py_ssize_t>(sizeof guid));
    PyObject* empty = PyTuple_New(0);
    PyObject* kwds = PyDict_New();
    // Stays null if an allocation or the dictionary store fails; the Python error is then already
    // set and the shared cleanup below still runs.
    PyObject* result = nullptr;
    if (bytes != nullptr && empty != nullptr && kwds != nullptr &&
        PyDict_SetItemString(kwds, "bytes_le", bytes) == 0)
        result = PyObject_Call(uuid_type, empty, kwds);
    Py_XDECREF(bytes);
    Py_XDECREF(empty);
    Py_XDECREF(kwds);
    return result;
}

PyObject* floor_call_i(PyObject*, PyObject* args) {
    void* entry = imaging_entry(kCallI);
    PyObject* self;
    int value;
    // The entry is tested before parsing because the target type is null until the floor is bound,
    // and "O!" needs a real type.
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!i:floor_call_i", g_imaging_floors[kCallI].target_type, &self,
                          &value))
        return nullptr;
    reinterpret_cast<void (*)(void*, int32_t)>(entry)(handle_of(self), value);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// The flag must be a real bool: "O!" with PyBool_Type rejects 1 or 0, which makes the identity
// test against Py_True enough.
PyObject* floor_call_i_rec8_b(PyObject*, PyObject* args) {
    void* entry = imaging_entry(kCallIRec8B);
    PyObject *self, *value, *flag;
    int mode;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!iO!O!:floor_call_i_rec8_b",
                          g_imaging_floors[kCallIRec8B].target_type, &self, &mode,
                          g_imaging_floors[kCallIRec8B].arg_type, &value, &PyBool_Type, &flag))
        return nullptr;
    // The entry gets a pointer to this local copy, not to the Python object. Reading 8 bytes past
    // the header relies on the size check made at binding.
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject),
                sizeof record);
    reinterpret_cast<void (*)(void*, int32_t, const void*, bool)>(entry)(handle_of(self), mode,
                                                                         record, flag == Py_True);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyMethodDef bench_imaging_functions[] = {
    {"bench_imaging_bind", bench_imaging_bind, METH_VARARGS, nullptr},
    {"floor_get_guid", floor_get_guid, METH_O, nullptr},
    {"floor_call_i", floor_call_i, METH_VARARGS, nullptr},
    {"floor_call_i_rec8_b", floor_call_i_rec8_b, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_bench_imaging(PyObject* module) {
    return PyModule_AddFunctions(module, bench_imaging_functions);
}
