#include "start/py_common_wrappers.h"

#include "base/py_module_config.h"
#include "errors/py_exception_extensions.h"
#include "start/py_generic_hooks.h"
#include "start/py_interop_wrappers.h"
#include "start/py_module_protocol.h"

namespace {

PyModuleDef marlux_module = PyShModule_PlainDef(KORVEX_NAME("_marlux"));

// Adds `child` (a new reference, taken over) to `parent` as `name`. 0, or -1
// with an ImportError set and `child` released.
int add_submodule(PyObject* parent, const char* parent_name, PyObject* child, const char* name) {
    if (PyModule_AddObject(parent, name, child) < 0) {
        PyShlErr_ModuleInitializationInternalError(kPyShInit_AddSubmodule, parent_name,
                                                   PyShModule_DefName(child));
        Py_DECREF(child);
        return -1;
    }
    return 0;
}

}  // namespace

PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* root) {
    PyObject* marlux = PyModule_Create(&marlux_module);
    if (marlux == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kPyShInit_CreateModule, marlux_module.m_name);
        return nullptr;
    }
    // From here on the root module owns `_marlux`; a later failure leaves it
    // there for the caller to discard with the root.
    if (add_submodule(root, PyShModule_DefName(root), marlux, "_marlux") < 0) {
        return nullptr;
    }
    PyObject* interop = wrpPye_mlit_FFFFFFFF_interop_wrappers();
    if (interop == nullptr ||
        add_submodule(marlux, marlux_module.m_name, interop, "_interop") < 0) {
        return nullptr;
    }
    PyObject* generic = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
    if (generic == nullptr ||
        add_submodule(marlux, marlux_module.m_name, generic, "_generic") < 0) {
        return nullptr;
    }
    return marlux;
}
