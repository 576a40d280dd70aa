/*
 * Imports modules and looks up their attributes through the C API. The versioned import reads two
 * version objects from the module it brought in and accepts it only when the requested version
 * lies between them, both ends included. The type import fetches a single attribute, and the
 * instance test is built on it. Nothing is cached here, so each call goes through the import
 * system again. Returned objects are new references, and references taken along the way are
 * dropped before returning, on failure too.
 */
#include "base/py_import.h"

#include "base/py_intern_id.h"
#include "base/py_version_attr.h"
#include "errors/py_exception_chaining.h"
#include "errors/py_exception_extensions.h"

namespace {

// VERSION or _BACKWARD_COMPATIBILITY_THRESHOLD of `module` when it is a
// version object (new reference); NULL with no error set otherwise.
PyObject* get_version_attr(PyObject* module, PyObject* name) {
    // A failed lookup of whatever kind is cleared, so a missing attribute and one of the wrong
    // type look alike to the caller, which then sets its own ImportError.
    PyObject* value = PyObject_GetAttr(module, name);
    if (value == nullptr) {
        PyErr_Clear();
        return nullptr;
    }
    // The attribute may be any Python object, and the later comparisons read its memory as a
    // PyShVersionObject, so nothing that fails this check may be handed back.
    if (!PyShVersionAttr_Check(value)) {
        Py_DECREF(value);
        return nullptr;
    }
    return value;
}

}  // namespace

PyObject* PyShImport_ImportRefModule(const char* importing, const char* dependency,
                                     const int ref[4]) {
    PyObject* module = PyImport_ImportModule(dependency);
    if (module == nullptr) {
        PyShlErr_DependencyImportError(dependency);
        return nullptr;
    }
    PyObject* version = get_version_attr(module, PyWrpIdOwn_Version);
    if (version == nullptr) {
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found does not have 'VERSION' attribute to check version "
                     "compatibility.",
                     dependency, dependency);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, version) > 0) {
        // The view is borrowed from `version`, so the message has to be formatted before that
        // reference is dropped.
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found has a version ('%U') that is lower than the referenced version "
                     "of that module ('%i.%i.%i.%i').",
                     dependency, dependency, PyShVersionAttr_GetView(version), ref[0], ref[1],
                     ref[2], ref[3]);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    PyObject* threshold = get_version_attr(module, PyWrpIdOwn_BackwardCompatibilityThreshold);
    if (threshold == nullptr) {
        Py_DECREF(version);
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to "
                     "check version compatibility.",
                     dependency, dependency);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, threshold) < 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The "
                     "installed version of the module ('%U') is not compatible with the "
                     "referenced vesion of the module ('%i.%i.%i.%i'). The installed version of "
                     "the module is not compatible with the module versions < '%U'. Update "
                     "dendend module '%s' to a latest version.",
                     dependency, PyShVersionAttr_GetView(version), ref[0], ref[1], ref[2], ref[3],
                     PyShVersionAttr_GetView(threshold), importing);
        Py_DECREF(threshold);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(threshold);
    Py_DECREF(version);
    return module;
}

PyObject* PyShImport_ImportType(const char* module, PyObject* name) {
    // An error that ends a call (MemoryError, an interrupt) stays as it
    // is: chained into an ImportError it would read as the module's fault,
    // and a converter's caller would take it for a refusal.
    PyObject* imported = PyImport_ImportModule(module);
    if (imported == nullptr) {
        if (!PyShConv_ErrorEndsCall())
            PyShlErr_UnableToImportModule(module);
        return nullptr;
    }
    PyObject* type = PyObject_GetAttr(imported, name);
    // A found attribute carries its own reference, so the module can be let go before the result
    // is examined.
    Py_DECREF(imported);
    if (type == nullptr && !PyShConv_ErrorEndsCall()) {
        PyShlErr_UnableToImportType(name, module);
    }
    return type;
}

PyObject* PyShImport_ModuleAttr(const char* module, const char* name) {
    PyObject* imported = PyImport_ImportModule(module);
    if (imported == nullptr)
        return nullptr;
    PyObject* attr = PyObject_GetAttrString(imported, name);
    Py_DECREF(imported);
    return attr;
}

int PyShImport_IsInstance(PyObject* obj, const char* module, PyObject* name) {
    PyObject* type = PyShImport_ImportType(module, name);
    if (type == nullptr) {
        return -1;
    }
    // The answer has three values, so callers must test for -1 before using it as a condition: an
    // error would otherwise count as true.
    const int result = PyObject_IsInstance(obj, type);
    Py_DECREF(type);
    return result;
}
