/*
 * Builds the probe's extension module by creating an empty module and letting each unit's register
 * function add its functions and types to it, stopping at the first failure.
 */
#include "probe.h"

#include "base/py_module_config.h"

static PyModuleDef probe_module = {
    PyModuleDef_HEAD_INIT,
    korvex_root_module,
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
    using register_fn = int (*)(PyObject*);
    const register_fn units[] = {probe_register_objects, probe_register_descr,
                                 probe_register_errors,  probe_register_strings,
                                 probe_register_numbers, probe_register_dates,
                                 probe_register_decimals, probe_register_placeholders,
                                 probe_register_bench, probe_register_values,
                                 probe_register_bench_root, probe_register_bench_graphics,
                                 probe_register_bench_fair};
    // A register function that returns a negative value has left a Python error pending. Dropping
    // the module also drops what earlier units added to it.
    for (const register_fn add : units) {
        if (add(module) < 0) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}
