// The drawing module's private submodule of generic wrapper types.
#include "py_exception_extensions.h"
#include "py_generic_hooks.h"
#include "py_module_config.h"

namespace {

PyModuleDef wrpPygn_mlds_FFFFFFFF_generic_wrappers = {
    PyModuleDef_HEAD_INIT,
    KORVEX_NAME("_marlux._generic"),  // m_name
    nullptr,                          // m_doc
    -1,                               // m_size
    nullptr,                          // m_methods
    nullptr,                          // m_slots
    nullptr,                          // m_traverse
    nullptr,                          // m_clear
    nullptr,                          // m_free
};

}  // namespace

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    PyObject* module = PyModule_Create(&wrpPygn_mlds_FFFFFFFF_generic_wrappers);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(
            kPyShInit_CreateModule, wrpPygn_mlds_FFFFFFFF_generic_wrappers.m_name);
        return nullptr;
    }
    return module;
}
