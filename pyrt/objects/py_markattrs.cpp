/*
 * Writes and reads marks in the dictionaries of wrapper types, so that other code can tell
 * wrappers and their interfaces apart without a managed call. Writers go through set_markattr,
 * which needs a readied type; readers go through get_markattr, which looks at the type's own
 * dictionary and not at its bases. Interface marks are sets of type objects, while the host mark
 * is a singleton compared by identity. A host mark counts only together with the wrapper layout.
 */
#include "objects/py_markattrs.h"

#include "base/py_intern_id.h"
#include "base/py_records.h"

namespace {

// Stores value under name in the type's own dictionary; 1, or 0 with an
// error set. The type is readied already, so its attribute cache is reset.
int set_markattr(PyTypeObject* type, PyObject* name, PyObject* value) {
    if (type->tp_dict == nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%.200s' is not ready", type->tp_name);
        return 0;
    }
    // The dictionary takes its own reference, so the caller keeps and releases the one it holds.
    if (PyDict_SetItem(type->tp_dict, name, value) < 0)
        return 0;
    PyType_Modified(type);
    return 1;
}

// The value stored under name in the own dictionary of type (borrowed), or
// NULL. Never raises and keeps a pending error as it was.
PyObject* get_markattr(PyTypeObject* type, PyObject* name) {
    if (type->tp_dict == nullptr || name == nullptr)
        return nullptr;
    // PyDict_GetItem suppresses lookup errors, which is why a failed lookup looks the same as a
    // missing mark.
    return PyDict_GetItem(type->tp_dict, name);
}

}  // namespace

int fn_is_clr_wrapper_layout(PyTypeObject* type) {
    const unsigned long flags = PyType_GetFlags(type);
    // The size is cast to the signed type of tp_basicsize; a type of exactly that size passes, one
    // byte less does not.
    return (flags & Py_TPFLAGS_HEAPTYPE) == 0 && (flags & Py_TPFLAGS_BASETYPE) == 0 &&
           type->tp_itemsize == 0 &&
           type->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyClrObject));
}

int fn_set_obj_type_host_markattr(PyTypeObject* type) {
    return set_markattr(type, PyWrpIdMarkattr_KorvexClrHost, Py_None);
}

int fn_set_stc_type_host_markattr(PyTypeObject* type) {
    return set_markattr(type, PyWrpIdMarkattr_KorvexClrHost, Py_Ellipsis);
}

int fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value) {
    return set_markattr(type, PyWrpIdMarkattr_KorvexClrCastableObj, value);
}

int fn_set_any_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, va_list args) {
    PyObject* set = PySet_New(nullptr);
    if (set == nullptr)
        return 0;
    // The count must match the PyTypeObject pointers passed, since va_arg cannot detect the end of
    // the list. A type given twice is stored once, and a count of 0 stores an empty set.
    for (int i = 0; i < count; ++i) {
        PyObject* interface_type = reinterpret_cast<PyObject*>(va_arg(args, PyTypeObject*));
        if (PySet_Add(set, interface_type) < 0) {
            // The partly filled set is dropped here, before anything is stored, so an earlier mark
            // under this name stays in place.
            Py_DECREF(set);
            return 0;
        }
    }
    const int result = set_markattr(type, name, set);
    // Releases only the local reference; after a successful store the dictionary keeps the set
    // alive.
    Py_DECREF(set);
    return result;
}

int fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...) {
    va_list args;
    va_start(args, count);
    const int result =
        fn_set_any_ifcs_markattr(type, PyWrpIdMarkattr_AdditionalInterfaces, count, args);
    va_end(args);
    return result;
}

int fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...) {
    va_list args;
    va_start(args, count);
    const int result =
        fn_set_any_ifcs_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces, count, args);
    va_end(args);
    return result;
}

int fn_set_external_ancestor_markattr(PyTypeObject* type, PyObject* ancestor) {
    return set_markattr(type, PyWrpIdMarkattr_ExternalAncestor, ancestor);
}

int fn_is_instance_has_host_markattr(PyObject* obj, int32_t* is_struct) {
    PyTypeObject* type = Py_TYPE(obj);
    PyObject* mark = get_markattr(type, PyWrpIdMarkattr_KorvexClrHost);
    // A missing mark is null, which is neither singleton, so it leaves here too.
    if (mark != Py_None && mark != Py_Ellipsis)
        return 0;
    // A mark alone does not make an object readable as a wrapper: Python
    // code can put one into any class of its own.
    if (!fn_is_clr_wrapper_layout(type))
        return 0;
    *is_struct = mark == Py_Ellipsis ? 1 : 0;
    return 1;
}

int fn_is_refobj_has_host_markattr(PyObject* obj) {
    int32_t is_struct = 0;
    return fn_is_instance_has_host_markattr(obj, &is_struct) && is_struct == 0;
}

int fn_contains_any_ifc_markattr(PyTypeObject* type, PyObject* name,
                                 PyTypeObject* interface_type) {
    PyObject* set = get_markattr(type, name);
    // PySet_Check accepts set and its subclasses but not frozenset, so a frozenset reads as
    // absent.
    if (set == nullptr || !PySet_Check(set))
        return 0;
    PyObject *err_type, *err_value, *err_tb;
    // The caller's pending error is set aside during the lookup, so that clearing a lookup failure
    // below cannot erase it.
    PyErr_Fetch(&err_type, &err_value, &err_tb);
    int found = PySet_Contains(set, reinterpret_cast<PyObject*>(interface_type));
    // PySet_Contains gives 1, 0 or -1; a -1 becomes 0, so callers never mistake the failure for a
    // true value.
    if (found < 0) {
        PyErr_Clear();
        found = 0;
    }
    PyErr_Restore(err_type, err_value, err_tb);
    return found;
}

int fn_contains_additional_ifc_markattr(PyObject* obj, PyTypeObject* interface_type) {
    return fn_contains_any_ifc_markattr(Py_TYPE(obj), PyWrpIdMarkattr_AdditionalInterfaces,
                                        interface_type);
}

int fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* interface_type) {
    return fn_contains_any_ifc_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces,
                                        interface_type);
}

int fn_has_external_ancestor_markattr(PyObject* obj, PyObject* ancestor) {
    PyObject* mark = get_markattr(Py_TYPE(obj), PyWrpIdMarkattr_ExternalAncestor);
    // Without the null test, a null ancestor would match a type that has no mark.
    return mark != nullptr && mark == ancestor;
}
