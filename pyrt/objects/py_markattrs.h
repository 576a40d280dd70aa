// Marker attributes in the own dictionary of wrapper types: how the runtime
// recognises wrapper objects (of this deliverable or of the other one) and
// the interfaces a wrapper type stands for.
#pragma once

#include <Python.h>

#include <cstdarg>
#include <cstdint>

// Stores: each returns 1, or 0 with the error of the failed store set.
// `_korvex_clr_host`: None for object wrappers, Ellipsis for struct wrappers.
int fn_set_obj_type_host_markattr(PyTypeObject* type);
int fn_set_stc_type_host_markattr(PyTypeObject* type);
// `_korvex_clr_castable_obj`: `value` as given.
int fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value);
// A new set of `count` interface wrapper types (PyTypeObject* arguments, in
// order) stored under `name`.
int fn_set_any_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, va_list args);
int fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...);
int fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...);
// `_external_ancestor`: `ancestor` as given.
int fn_set_external_ancestor_markattr(PyTypeObject* type, PyObject* ancestor);

// Reads: never raise, never disturb a pending error; a missing or malformed
// mark reads as absent.
//
// 1 when obj may be read as a wrapper through its `_korvex_clr_host` mark:
// the mark is None (is_struct 0) or Ellipsis (is_struct 1) in the own
// dictionary of obj's type, and the type has the layout of a wrapper
// (fn_is_clr_wrapper_layout). Otherwise 0, is_struct untouched.
int fn_is_instance_has_host_markattr(PyObject* obj, int32_t* is_struct);
// The same, object wrappers (mark None) only.
int fn_is_refobj_has_host_markattr(PyObject* obj);
// 1 when the set stored under `name` in the own dictionary of `type` holds
// `interface_type`; 0 otherwise (no dictionary, no mark, not a set).
int fn_contains_any_ifc_markattr(PyTypeObject* type, PyObject* name,
                                 PyTypeObject* interface_type);
int fn_contains_additional_ifc_markattr(PyObject* obj, PyTypeObject* interface_type);
int fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* interface_type);
// 1 when the `_external_ancestor` mark of obj's type is `ancestor` itself.
int fn_has_external_ancestor_markattr(PyObject* obj, PyObject* ancestor);

// 1 when instances of `type` can safely be read as a PyClrObject: a static
// type (never a class made by Python code), not subclassable, of fixed size
// at least that of a PyClrObject. Every wrapper type of both deliverables
// is such a type; a Python class, an enumeration or a value type is not.
int fn_is_clr_wrapper_layout(PyTypeObject* type);
