#include "probe.h"

#include "py_module_config.h"

static PyModuleDef probe_module = {
    PyModuleDef_HEAD_INIT,
    KORVEX_ROOT_MODULE,
    nullptr,
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

KORVEX_MODINIT_FUNC PyInit__korvex_rtprobe() {
    PyObject* module = PyModule_Create(&probe_module);
    if (module == nullptr)
        return nullptr;
    if (probe_register_objects(module) < 0 || probe_register_descr(module) < 0 ||
        probe_register_errors(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
