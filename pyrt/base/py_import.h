// Importing sibling modules with their version checks, and single types of
// other modules.
#pragma once

#include <Python.h>

// Imports `dependency` and checks its VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD against `ref`. New reference, or NULL
// with an ImportError set.
PyObject* PyShImport_ImportRefModule(const char* importing, const char* dependency,
                                     const int ref[4]);

// The attribute `name` of module `module`: new reference, or NULL with an
// ImportError chained to the cause.
PyObject* PyShImport_ImportType(const char* module, PyObject* name);

// The same for a module of the standard library that the runtime itself
// uses: NULL with the import's or the lookup's own error, unchained.
PyObject* PyShImport_ModuleAttr(const char* module, const char* name);

// 1 when obj is an instance of module.name, 0 when not, -1 with an error set
// when the type cannot be imported or the test fails. The type is looked up
// on every use.
int PyShImport_IsInstance(PyObject* obj, const char* module, PyObject* name);
