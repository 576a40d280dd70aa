// Floors of the printing collections' benchmark rows
// (bench/printing_collections.py): an index read of a collection whose
// items are element handles, and one step of a managed enumerator, each
// calling its managed entry point, bound by name through the host, after
// CPython's plain argument parser and nothing else.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "py_clr_object.h"

namespace {

// Binding fills a table row with a managed entry point and the types to check or create, and the
// two floor functions read their rows on every call, so a floor must be bound before it is used.
// Both entries return an integer status and write their result through an out pointer. The index
// read wraps a raw element handle in a new Python object, while the enumerator step passes on a
// finished Python object.
struct CollectionFloor {
    const char* kind;
    void* entry;
    PyTypeObject* target_type;   // the type of the collection or enumerator
    PyTypeObject* element_type;  // the type an element handle is wrapped in
};

// Indexed by CollectionFloorIndex, so rows and enum values must stay in the same order.
CollectionFloor g_collection_floors[] = {
    {"coll_item", nullptr, nullptr, nullptr},  // (collection, index) -> element (SqGetItem)
    {"iter_next", nullptr, nullptr, nullptr},  // (enumerator) -> item (MoveNext)
};

enum CollectionFloorIndex { kCollItem, kIterNext };

// An unbound row gives null with RuntimeError set; callers test this before parsing, as the row's
// types are null as well.
void* collection_entry(CollectionFloorIndex index) {
    void* entry = g_collection_floors[index].entry;
    if (entry == nullptr)
        PyErr_Format(PyExc_RuntimeError, "floor '%s' is not bound",
                     g_collection_floors[index].kind);
    return entry;
}

void* handle_of(PyObject* obj) { return reinterpret_cast<PyClrObject*>(obj)->handle; }

// bench_collection_bind(kind, assembly, binding_class, method, target_type, element_type)
PyObject* bench_collection_bind(PyObject*, PyObject* args) {
    const char *kind, *assembly, *binding_class, *method;
    PyObject *target_type, *element_type;
    if (!PyArg_ParseTuple(args, "ssssO!O:bench_collection_bind", &kind, &assembly,
                          &binding_class, &method, &PyType_Type, &target_type, &element_type))
        return nullptr;
    CollectionFloor* floor = nullptr;
    for (CollectionFloor& candidate : g_collection_floors) {
        if (std::strcmp(candidate.kind, kind) == 0)
            floor = &candidate;
    }
    if (floor == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown floor '%s'", kind);
        return nullptr;
    }
    // Nothing in the row has changed yet, so a failed lookup leaves an earlier binding usable.
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    // Taking the new reference first keeps the type alive when the same one is bound again.
    Py_INCREF(target_type);
    Py_XDECREF(floor->target_type);
    floor->target_type = reinterpret_cast<PyTypeObject*>(target_type);
    // A value that is not a type becomes null. The iter_next floor never reads the field, while
    // coll_item allocates its result from it.
    PyTypeObject* element =
        PyType_Check(element_type) ? reinterpret_cast<PyTypeObject*>(element_type) : nullptr;
    Py_XINCREF(element);
    Py_XDECREF(floor->element_type);
    floor->element_type = element;
    floor->entry = entry;
    Py_RETURN_NONE;
}

PyObject* floor_coll_item(PyObject*, PyObject* args) {
    void* entry = collection_entry(kCollItem);
    const CollectionFloor& floor = g_collection_floors[kCollItem];
    PyObject* self;
    int index;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!i:floor_coll_item", floor.target_type, &self, &index))
        return nullptr;
    // Until it is stored in a wrapper, this handle belongs to this function, so each failing path
    // below must release it.
    void* element = nullptr;
    const int32_t code =
        reinterpret_cast<int32_t (*)(void*, int32_t, void**)>(entry)(handle_of(self), index, &element);
    // A managed error already pending is kept; only a bare nonzero code turns into IndexError.
    if (code != 0 || PyErr_Occurred()) {
        PyShClrHandle_Release(element, 0);
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    // Allocates the wrapper directly, so neither __new__ nor __init__ of the element type runs;
    // the handle is filled in by hand.
    PyObject* obj = floor.element_type->tp_alloc(floor.element_type, 0);
    if (obj == nullptr) {
        PyShClrHandle_Release(element, 0);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = element;
    return obj;
}

PyObject* floor_iter_next(PyObject*, PyObject* args) {
    void* entry = collection_entry(kIterNext);
    PyObject* self;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!:floor_iter_next", g_collection_floors[kIterNext].target_type,
                          &self))
        return nullptr;
    // On success the reference written here goes straight to the caller, with no extra increment.
    PyObject* item = nullptr;
    const int32_t status =
        reinterpret_cast<int32_t (*)(void*, PyObject**)>(entry)(handle_of(self), &item);
    if (status == 0 && !PyErr_Occurred())
        return item;
    // Any item written despite a failure is dropped. A nonzero status without a pending error
    // means the end, reported as StopIteration.
    Py_XDECREF(item);
    if (!PyErr_Occurred())
        PyErr_SetNone(PyExc_StopIteration);
    return nullptr;
}

PyMethodDef bench_collection_functions[] = {
    {"bench_collection_bind", bench_collection_bind, METH_VARARGS, nullptr},
    {"floor_coll_item", floor_coll_item, METH_VARARGS, nullptr},
    {"floor_iter_next", floor_iter_next, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_bench_printing(PyObject* module) {
    return PyModule_AddFunctions(module, bench_collection_functions);
}
