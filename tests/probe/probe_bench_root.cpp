// Floors of the benchmark rows of the root classes, the imaging namespace
// and the printing collections (bench/root_classes.py, bench/imaging.py,
// bench/printing_collections.py): a constructor taking a string and a float,
// an instance method taking a value record and answering a truth value, a
// Guid property (16 bytes made into a uuid.UUID), an instance method taking
// an int, or an int, a colour record and a bool, an index read of a
// collection whose items are element handles and one step of a managed
// enumerator, a double component of a struct wrapper and an instance method
// of a struct taking a struct of its own type and answering a new one
// (bench/utilities.py), each calling its managed entry point, bound by name
// through the host, after CPython's plain argument parser and nothing else.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "base/py_records.h"
#include "objects/py_clr_object.h"

namespace {

// One table row per call shape holds a managed entry point and up to two Python types, all set by
// the bind function and read by the matching floor function. A floor fetches its entry first, then
// checks the arguments against the row's types, and calls the entry through a cast to the
// signature that its row stands for; binding a method of another shape would go unnoticed. Results
// come back as plain values, as bytes, as a finished Python object or as a raw handle. A raw
// handle is owned by the floor until it sits in a newly allocated wrapper, and is released if that
// step fails.
struct RootFloor {
    const char* kind;
    void* entry;
    PyTypeObject* target_type;  // the constructed type, or the type of self
    PyTypeObject* arg_type;     // the value type of the record argument, or the element type
};

// RootFloorIndex picks rows by position, so a new row needs its enum value at the same place:
// kNewStrF32 is 0 and kCallStcStc is 8.
RootFloor g_root_floors[] = {
    {"new_str_f32", nullptr, nullptr, nullptr},     // (str, float) -> new target_type
    {"call_rec8_bool", nullptr, nullptr, nullptr},  // (self, value of arg_type) -> bool
    {"get_guid", nullptr, nullptr, nullptr},        // (self) -> uuid.UUID
    {"call_i", nullptr, nullptr, nullptr},          // (self, int) -> None
    {"call_i_rec8_b", nullptr, nullptr, nullptr},   // (self, int, value of arg_type, bool) -> None
    {"coll_item", nullptr, nullptr, nullptr},       // (collection, index) -> arg_type (SqGetItem)
    {"iter_next", nullptr, nullptr, nullptr},       // (enumerator) -> item (MoveNext)
    {"get_f64", nullptr, nullptr, nullptr},         // (self) -> float
    {"call_stc_stc", nullptr, nullptr, nullptr},    // (self, target_type) -> new target_type
};

enum RootFloorIndex { kNewStrF32, kCallRec8Bool, kGetGuid, kCallI, kCallIRec8B, kCollItem,
                      kIterNext, kGetF64, kCallStcStc };

// Null means that an exception is set. Calling this first also keeps the null types of an unbound
// row away from the parser's "O!" checks.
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
    // Stays null when no row has this name, which is reported as ValueError below.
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
    if ((floor == &g_root_floors[kCallRec8Bool] || floor == &g_root_floors[kCallIRec8B]) &&
        (!PyType_Check(arg_type) || reinterpret_cast<PyTypeObject*>(arg_type)->tp_basicsize !=
                                        static_cast<Py_ssize_t>(sizeof(PyObject) + 8))) {
        PyErr_Format(PyExc_TypeError, "%s needs a value type of 8 record bytes", kind);
        return nullptr;
    }
    // Resolved before the row is touched, so an unknown method leaves the earlier types and entry
    // in step with each other.
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    // The row owns a reference to each type. Increment before decrement matters when the type
    // bound is the one already held.
    Py_INCREF(target_type);
    Py_XDECREF(floor->target_type);
    floor->target_type = reinterpret_cast<PyTypeObject*>(target_type);
    // Kinds without a second type can be bound with None, which is kept as null. The coll_item
    // floor needs a real type here, as it allocates from it.
    PyTypeObject* arg =
        PyType_Check(arg_type) ? reinterpret_cast<PyTypeObject*>(arg_type) : nullptr;
    Py_XINCREF(arg);
    Py_XDECREF(floor->arg_type);
    floor->arg_type = arg;
    floor->entry = entry;
    Py_RETURN_NONE;
}

// "U" accepts only str and "f" narrows the Python float to a C float, so a size such as 0.1 is
// rounded before the managed call.
PyObject* floor_new_str_f32(PyObject*, PyObject* args) {
    void* entry = root_entry(kNewStrF32);
    PyObject* text;
    float size;
    if (entry == nullptr || !PyArg_ParseTuple(args, "Uf:floor_new_str_f32", &text, &size) ||
        PyUnicode_READY(text) < 0)
        return nullptr;
    // Describes the string in place, without encoding or copying it here: "abc" gives length 3,
    // kind 1 and a pointer to its three one-byte characters. The pointer holds for the call
    // because the argument tuple keeps the text alive.
    const PyStringArg name = {static_cast<int32_t>(PyUnicode_GET_LENGTH(text)),
                              static_cast<int32_t>(PyUnicode_KIND(text)), PyUnicode_DATA(text)};
    void* handle = reinterpret_cast<void* (*)(const PyStringArg*, float)>(entry)(&name, size);
    PyTypeObject* type = g_root_floors[kNewStrF32].target_type;
    // Allocation is skipped when the constructor raised. tp_alloc avoids __new__ and __init__, so
    // no second managed object is built by them.
    PyObject* obj = PyErr_Occurred() ? nullptr : type->tp_alloc(type, 0);
    if (obj == nullptr) {
        // Reached after a managed error or a failed allocation; no wrapper took the handle over,
        // so it is given back here.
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
    // Copies the value's bytes from behind the object header. The bind function has checked that
    // the type holds exactly 8 there, so with a 16-byte header its basic size must be 24.
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject),
                sizeof record);
    const bool answer = reinterpret_cast<bool (*)(void*, const void*)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, record);
    // Both truth values are valid answers, so a failure can only be seen in the error indicator.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer);
}

PyObject* floor_get_guid(PyObject*, PyObject* self) {
    void* entry = root_entry(kGetGuid);
    if (entry == nullptr)
        return nullptr;
    // There is no format string with METH_O, so this replaces "O!"; like it, the test lets
    // subclasses through.
    if (!PyObject_TypeCheck(self, g_root_floors[kGetGuid].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_guid() expects the bound type");
        return nullptr;
    }
    // The import is paid once, by the first call that gets this far; later calls reuse the class,
    // which is never released.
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
    // Sixteen bytes for the entry to fill, zeroed beforehand so that none is left undefined.
    unsigned char guid[16] = {};
    reinterpret_cast<void (*)(void*, unsigned char*)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, guid);
    if (PyErr_Occurred())
        return nullptr;
    // The three allocations are tested together below, and Py_XDECREF accepts null, so one cleanup
    // serves every outcome.
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid),
                                                static_cast<Py_ssize_t>(sizeof guid));
    // uuid.UUID takes bytes_le as its fifth positional parameter, so it is passed by keyword with
    // an empty positional tuple.
    PyObject* empty = PyTuple_New(0);
    PyObject* kwds = PyDict_New();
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
    void* entry = root_entry(kCallI);
    PyObject* self;
    int value;
    // "i" raises OverflowError for a Python int outside the C int range, so 2147483648 never
    // reaches the entry.
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!i:floor_call_i", g_root_floors[kCallI].target_type, &self,
                          &value))
        return nullptr;
    reinterpret_cast<void (*)(void*, int32_t)>(entry)(reinterpret_cast<PyClrObject*>(self)->handle,
                                                      value);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// Four arguments are checked in one parse: self and the record against the bound types, mode as a
// C int, and flag as a true bool, so that comparing it with Py_True decides its value.
PyObject* floor_call_i_rec8_b(PyObject*, PyObject* args) {
    void* entry = root_entry(kCallIRec8B);
    PyObject *self, *value, *flag;
    int mode;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!iO!O!:floor_call_i_rec8_b",
                          g_root_floors[kCallIRec8B].target_type, &self, &mode,
                          g_root_floors[kCallIRec8B].arg_type, &value, &PyBool_Type, &flag))
        return nullptr;
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject),
                sizeof record);
    void* handle = reinterpret_cast<PyClrObject*>(self)->handle;
    reinterpret_cast<void (*)(void*, int32_t, const void*, bool)>(entry)(handle, mode, record,
                                                                         flag == Py_True);
    // The entry returns nothing, so a pending Python error is the only sign that the managed call
    // failed.
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// The index goes to the managed side as given; no negative index is adjusted here, and -1 arrives
// as -1.
PyObject* floor_coll_item(PyObject*, PyObject* args) {
    void* entry = root_entry(kCollItem);
    const RootFloor& floor = g_root_floors[kCollItem];
    PyObject* self;
    int index;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!i:floor_coll_item", floor.target_type, &self, &index))
        return nullptr;
    // Starts as null so that the cleanup has a defined value even if the entry writes nothing.
    void* element = nullptr;
    const int32_t code = reinterpret_cast<int32_t (*)(void*, int32_t, void**)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, index, &element);
    // Folds three failures into one null: a nonzero code, a pending error and a failed allocation.
    PyObject* obj = code == 0 && !PyErr_Occurred() ? floor.arg_type->tp_alloc(floor.arg_type, 0)
                                                   : nullptr;
    if (obj == nullptr) {
        PyShClrHandle_Release(element, 0);
        // A managed exception or a MemoryError from the allocation is kept; IndexError is set only
        // for a bare nonzero code.
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = element;
    return obj;
}

PyObject* floor_iter_next(PyObject*, PyObject* args) {
    void* entry = root_entry(kIterNext);
    PyObject* self;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!:floor_iter_next", g_root_floors[kIterNext].target_type, &self))
        return nullptr;
    PyObject* item = nullptr;
    const int32_t status = reinterpret_cast<int32_t (*)(void*, PyObject**)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, &item);
    // Status 0 alone is not enough: an item returned with an error pending would make the
    // interpreter raise SystemError.
    if (status == 0 && !PyErr_Occurred())
        return item;
    Py_XDECREF(item);
    // The end of the sequence sets no error of its own, so StopIteration is raised for it, while a
    // real managed failure passes through unchanged.
    if (!PyErr_Occurred())
        PyErr_SetNone(PyExc_StopIteration);
    return nullptr;
}

PyObject* floor_get_f64(PyObject*, PyObject* self) {
    void* entry = root_entry(kGetF64);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_root_floors[kGetF64].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_f64() expects the bound type");
        return nullptr;
    }
    const double value =
        reinterpret_cast<double (*)(void*)>(entry)(reinterpret_cast<PyClrObject*>(self)->handle);
    // Every double can be a real result, 0.0 and NaN included, so no return value could signal
    // failure.
    if (PyErr_Occurred())
        return nullptr;
    return PyFloat_FromDouble(value);
}

// The one bound type serves three times: for self, for the other operand and for the new object
// that wraps the result.
PyObject* floor_call_stc_stc(PyObject*, PyObject* args) {
    void* entry = root_entry(kCallStcStc);
    PyTypeObject* type = g_root_floors[kCallStcStc].target_type;
    PyObject *self, *other;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!O!:floor_call_stc_stc", type, &self, type, &other))
        return nullptr;
    // Lives on the stack and borrows the other object's handle; the argument tuple keeps that
    // object alive during the call.
    const VariantArg arg = {1, reinterpret_cast<PyClrObject*>(other)->handle};
    void* handle = reinterpret_cast<void* (*)(void*, const VariantArg*)>(entry)(
        reinterpret_cast<PyClrObject*>(self)->handle, &arg);
    PyObject* obj = PyErr_Occurred() ? nullptr : type->tp_alloc(type, 0);
    if (obj == nullptr) {
        // The result handle has no owner yet at this point, so it must be released before
        // returning.
        PyShClrHandle_Release(handle, 1);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = handle;
    return obj;
}

// Python reads these entries by their flag: the METH_O functions get their single argument
// directly, the rest get a tuple. The all-null row ends the table.
PyMethodDef bench_root_functions[] = {
    {"bench_root_bind", bench_root_bind, METH_VARARGS, nullptr},
    {"floor_new_str_f32", floor_new_str_f32, METH_VARARGS, nullptr},
    {"floor_call_rec8_bool", floor_call_rec8_bool, METH_VARARGS, nullptr},
    {"floor_get_guid", floor_get_guid, METH_O, nullptr},
    {"floor_call_i", floor_call_i, METH_VARARGS, nullptr},
    {"floor_call_i_rec8_b", floor_call_i_rec8_b, METH_VARARGS, nullptr},
    {"floor_coll_item", floor_coll_item, METH_VARARGS, nullptr},
    {"floor_iter_next", floor_iter_next, METH_VARARGS, nullptr},
    {"floor_get_f64", floor_get_f64, METH_O, nullptr},
    {"floor_call_stc_stc", floor_call_stc_stc, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Passes on the result of PyModule_AddFunctions, 0 or -1 with an exception set. The function
// objects keep pointing into the table, which therefore has static storage.
int probe_register_bench_root(PyObject* module) {
    return PyModule_AddFunctions(module, bench_root_functions);
}
