// Wrapped managed objects: creating wrappers around handles, the type slots
// every wrapper type shares, the conversions of results whose Python type is
// chosen at run time, and the tests that recognise wrapper objects.
#pragma once

#include <Python.h>

#include <cstdint>

#include "base/py_host_slots.h"
#include "base/py_records.h"
#include "objects/py_call_scope.h"
#include "objects/py_types_map.h"

// Gives back the handle of an interface result's PyObjectOutArg (the
// record's address), which is left empty.
void PyShObjectOut_Release(void* record);

// None, or NULL when an error is pending: the result of a managed call that
// returned nothing (or no object) as Python sees it.
inline PyObject* PyShNone_UnlessError() {
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// Gives the wrapper `obj` the handle `handle`, which comes to Python now.
__attribute__((always_inline)) inline void PyShClrObject_Take(PyObject* obj, void* handle) {
    PyClrObject* wrapper = reinterpret_cast<PyClrObject*>(obj);
    wrapper->handle = handle;
    wrapper->since = PyShCallScope_Since();
}

// Creating wrappers: a new reference, or NULL with an error set. Each takes
// over the handle(s) it is given: they end in the new wrapper or are given
// back, on every path. A Python error pending on entry fails the conversion
// (the handle is given back).
PyObject* fn_py_clr_type_generic_new(void* handle, PyTypeObject* type);
PyObject* fn_conv_clr_clsobj_to_py_clsobj(void* handle, PyTypeObject* type);

// The new wrapper `obj` given the handle, or, when it is NULL (an error
// set), the handle (a struct handle when `is_struct`) given back.
__attribute__((always_inline)) inline PyObject* PyShClass_TakeOrRelease(PyObject* obj,
                                                                        void* handle,
                                                                        int32_t is_struct = 0) {
    if (obj == nullptr) {
        PyShClrHandle_Release(handle, is_struct);
        return nullptr;
    }
    PyShClrObject_Take(obj, handle);
    return obj;
}

// The two above with the type's tp_new given as `new_`: a generated
// converter names its own type's tp_new, which is then called directly, not
// through the slot.
__attribute__((always_inline)) inline PyObject* PyShClass_NewWith(void* handle, PyTypeObject* type,
                                                             newfunc new_) {
    PyObject* obj = nullptr;
    if (!PyErr_Occurred()) {
        if (new_ != nullptr)
            obj = new_(type, nullptr, nullptr);
        else
            PyErr_Format(PyExc_TypeError, "cannot create '%.100s' instances", type->tp_name);
    }
    return PyShClass_TakeOrRelease(obj, handle);
}

__attribute__((always_inline)) inline PyObject* PyShClass_HandleToPyWith(void* handle,
                                                                     PyTypeObject* type,
                                                                     newfunc new_) {
    if (handle == nullptr) {
        return PyShNone_UnlessError();
    }
    return PyShClass_NewWith(handle, type, new_);
}

// The exported converter of a generated class's or struct's handle result,
// as fn_conv_clr_clsobj_to_py_clsobj with the type's own tp_new: None for a
// NULL handle (NULL when an error is pending), otherwise the type's
// validity gate `Invalidate` asked and the wrapper made by `Alloc`. Its own
// tp_new would allocate through tp_alloc; the converter knows the exact
// type, which PyShType_Make made, and allocates it directly.
template <int (*Invalidate)(), PyObject* (*Alloc)(PyTypeObject*)>
__attribute__((always_inline)) inline PyObject* PyShClass_OwnHandleToPy(void* handle,
                                                                    PyTypeObject* type) {
    if (handle == nullptr)
        return PyShNone_UnlessError();
    PyObject* obj = nullptr;
    if (!PyErr_Occurred() && Invalidate() == 0)
        obj = Alloc(type);
    return PyShClass_TakeOrRelease(obj, handle);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg& out,
                                            PyTypeObject* interface_type);
PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg& out,
                                                PyTypeObject* interface_type);
PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg& out, PyTypeObject* list_type);
PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg& out,
                                          PyTypeObject* stream_type);
PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg& value, PyTypeObject* type0,
                                        PyTypeObject* type1);

// fn_conv_clr_ifcimpl_to_py_ifcimpl for the converter of one declared
// interface: a result whose choice the types map's memo holds is made at
// once, by the interface's own tp_new `New` when the interface was chosen.
// The converter keeps the last choice it took in front of the memo.
template <newfunc New>
inline PyObject* PyShInterface_OutToPy(const PyObjectOutArg& out, PyTypeObject* interface_type) {
    static PyShInterfaceChoice last{};
    PyTypeObject* chosen = out.handle != nullptr
                               ? PyShInterfaceChoice_FindLast(last, interface_type, out.key)
                               : nullptr;
    if (chosen == nullptr)
        return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, interface_type);
    if (chosen == interface_type)
        return PyShClass_NewWith(out.handle, interface_type, New);
    return fn_py_clr_type_generic_new(out.handle, chosen);
}

// Callbacks of managed code (never throw). fn_write_py_tpo: the new wrapper,
// or NULL with an error set ("unknown wrapper type" when this deliverable has
// no type for it). fn_try_write_py_tpo: 1 (object in *out), 0 (no type; no
// error) or -1 (error set). Both take over the handle.
PyObject* fn_write_py_tpo(void* handle, int64_t key);
int fn_try_write_py_tpo(void* handle, int64_t key, PyObject** out);

// Type slots shared by the wrapper types.
void wrapClrObject_tp_dealloc(PyClrObject* self);
void wrapClrStruct_tp_dealloc(PyClrObject* self);
PyObject* wrapClrObject_tp_richcompare(void* handle_a, void* handle_b, int op);
PyObject* wrapClrStruct_tp_richcompare(void* handle_a, void* handle_b, int op);
Py_hash_t wrapClrObject_hash(PyClrObject* self);
Py_hash_t wrapClrStruct_hash(PyClrObject* self);
PyObject* wrapClrObject_str(PyClrObject* self);
PyObject* wrapClrStruct_str(PyClrObject* self);
PyObject* wrapClrObject_get_type(PyClrObject* self, PyObject* ignored);
PyObject* wrapClrStruct_get_type(PyClrObject* self, PyObject* ignored);
int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwargs);
// Whether a constructor of `own` may run on self: only when self's type is
// exactly `own`. A base class's `__init__` called on a wrapper of a derived
// class would store a base object in it; that is refused before anything is
// converted or called, the wrapper left as it was. 0, or -1 with TypeError.
int wrapClrObject_init_own_type(PyObject* self, PyTypeObject* own);

// Recognition. fn_is_clr_wrapper_instance, which every conversion of a
// wrapper asks (those below the wrappers through its slot,
// PyShClrWrapper_IsInstance of base/py_host_slots.h): any wrapper whose
// handle may be read, one of this deliverable's, or one of the other
// deliverable's, known by its `_korvex_clr_host` mark and its wrapper layout
// (fn_is_instance_has_host_markattr). 1 with is_struct set, else 0 with
// is_struct untouched. Never raises.
int fn_is_clr_wrapper_instance(PyObject* obj, int32_t* is_struct);
// fn_is_this_module_clr_instance: 1 when obj's type deallocates with this
// deliverable's wrapClrObject_tp_dealloc (is_struct 0) or
// wrapClrStruct_tp_dealloc (is_struct 1); otherwise 0, is_struct untouched.
int fn_is_this_module_clr_instance(PyObject* obj, int32_t* is_struct);
int fn_is_this_module_clr_object(PyObject* obj);
