// Module start-up: starting the host and adding types to modules (the
// imports of sibling modules and single types: base/py_import.h).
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
