// The version objects every module of the product family publishes as
// VERSION and _BACKWARD_COMPATIBILITY_THRESHOLD.
#pragma once

#include <Python.h>

#include <cstdint>

// Instance layout shared by the whole product family: other modules' version
// objects are read through it.
struct PyShVersionObject {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;  // owned str, e.g. "22.11.0.0"
};

// `_ModuleVersionType` of this deliverable.
extern PyTypeObject PyShVersionAttr_Type;

// A new version object (no constructor runs), or NULL with an error set.
PyObject* PyShVersionAttr_Create(int major, int minor, int patch, int sub, const char* view);

// 1 when `object` is a version object of this or another product module:
// its type has the shared instance layout (basic size, no items, the five
// read-only attributes in order) and its view is a str. Never sets an error.
int PyShVersionAttr_Check(PyObject* object);

// -1 when `ref` is lower than the object's four integers, 1 when higher,
// 0 when equal. `version` must pass PyShVersionAttr_Check.
int PyShVersionAttr_Compare(const int ref[4], PyObject* version);

// The object's view (borrowed). `version` must pass PyShVersionAttr_Check.
PyObject* PyShVersionAttr_GetView(PyObject* version);
