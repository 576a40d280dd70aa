// The deliverable hooks the runtime refers to: the probe has no generic
// collection types, so its callback table is empty and its `_generic`
// submodule holds no type.
#include "py_exception_extensions.h"
#include "py_generic_hooks.h"
#include "py_module_config.h"

namespace {

void** probe_generic_callbacks[] = {
    nullptr,
};

PyModuleDef probe_generic_module = {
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

void*** get_all_pygn_generic_callbacks() { return probe_generic_callbacks; }

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    PyObject* module = PyModule_Create(&probe_generic_module);
    if (module == nullptr)
        PyShlErr_ModuleInitializationInternalError(kPyShInit_CreateModule,
                                                   probe_generic_module.m_name);
    return module;
}
