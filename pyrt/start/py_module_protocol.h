// Module start-up: starting the host, importing sibling modules with their
// version checks, importing single types and adding types to modules.
#pragma once

#include <Python.h>

#include <string>

// The Python object API table handed to the managed side.
PyObject* fn_get_py_none();
void fn_xinc_ref(PyObject* object);
void fn_xdec_ref(PyObject* object);

// Starts (or joins) the host for `assembly`, binds the exchange service,
// hands the managed side every callback, initialises its services and binds
// the object service. 0, or -1 with a Python error set: TypeError with the
// binding text or the host layer's failure text, or the error the managed
// side left pending while the callbacks were handed over.
int initialize_clr_host(std::string version, const char* assembly, bool debug,
                        std::string maker, std::string product);

// Imports `dependency` and checks its VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD against `ref`. New reference, or NULL
// with an ImportError set.
PyObject* PyShImport_ImportRefModule(const char* importing, const char* dependency,
                                     const int ref[4]);

// The attribute `name` of module `module`: new reference, or NULL with an
// ImportError chained to the cause.
PyObject* PyShImport_ImportType(const char* module, PyObject* name);

// 1 when obj is an instance of module.name, 0 when not, -1 with an error set
// when the type cannot be imported or the test fails. The type is looked up
// on every use.
int PyShImport_IsInstance(PyObject* obj, const char* module, PyObject* name);

// Readies `type` and adds it to `module` under `name`. 0, or -1 with an
// ImportError set (-1015 readying, -1014 adding).
int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name);

// The name of the module's definition; changes no error state.
const char* PyShModule_DefName(PyObject* module);

// The definition of a module without documentation, functions or state
// (size -1), as the private submodules are.
constexpr PyModuleDef PyShModule_PlainDef(const char* name) {
    return {PyModuleDef_HEAD_INIT, name, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
}
