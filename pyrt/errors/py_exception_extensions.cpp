/*
 * Raises the import-time errors of modules, types, capsules and enums, each as an ImportError with
 * a fixed text. They go through PyShlErr_ChainFormat, so an error still pending on entry, apart
 * from the enum case, becomes the cause and the root reason stays visible. Nothing is returned:
 * the caller must still leave with its own failure result.
 */
#include "errors/py_exception_extensions.h"

#include "errors/py_exception_chaining.h"

void PyShlErr_ModulePyInitError(const char* module, int code) {
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "One or more errors occurred while loading the module '%s' (%i)", module,
                         code);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* name) {
    PyShlErr_ChainFormat(PyExc_ImportError, "Module initialization internal error (%i) <%s>",
                         code, name);
}

// The number of names picks the overload: code 3 with "a" and "b" ends in "(3) <a,b>", with "a"
// alone in "(3) <a>".
void PyShlErr_ModuleInitializationInternalError(int code, const char* parent, const char* child) {
    PyShlErr_ChainFormat(PyExc_ImportError, "Module initialization internal error (%i) <%s,%s>",
                         code, parent, child);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* type) {
    PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s>", code,
                         type);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* owner, const char* name) {
    PyShlErr_ChainFormat(PyExc_ImportError, "Type initialization internal error (%i) <%s,%s>",
                         code, owner, name);
}

void PyShlErr_CapsuleImportError(const char* capsule) {
    PyShlErr_ChainFormat(PyExc_ImportError, "can't import capsule '%s'", capsule);
}

void PyShlErr_DependencyImportError(const char* module) {
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import module dependencies. Cannot import the %s module. The "
                         "module not found or errors occurred while initializing it.",
                         module);
}

void PyShlErr_UnableToImportModule(const char* module) {
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import the specified module %s. The module not found or "
                         "errors occurred while initializing it.",
                         module);
}

// `type_name` must be a Python str, as %U requires; its reference stays with the caller.
void PyShlErr_UnableToImportType(PyObject* type_name, const char* module) {
    PyShlErr_ChainFormat(PyExc_ImportError,
                         "Unable to import the specified type %U from the module %s. The type not "
                         "found or errors occurred while initializing it.",
                         type_name, module);
}

// Builds a chain of two: the binding text is set first as a TypeError, which the ImportError then
// takes as its cause. An error pending on entry is replaced by that TypeError, not chained. The
// text is set as it stands, so percent signs in it are not read as formats.
void PyShlErr_EnumTypeInitialization(const char* binding_text, const char* enum_name) {
    PyErr_SetString(PyExc_TypeError, binding_text);
    PyShlErr_ChainFormat(PyExc_ImportError, "enum type '%s' is not initialized", enum_name);
}
