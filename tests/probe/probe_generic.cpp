// The deliverable hooks the runtime refers to: the probe has no generic
// collection types, so its callback table is empty and its `_generic`
// submodule holds no type.
#include "base/py_module_config.h"
#include "start/py_generic_hooks.h"
#include "start/py_interop_wrappers.h"
#include "start/py_module_protocol.h"

namespace {

void** probe_generic_callbacks[] = {
    nullptr,
};

PyModuleDef probe_generic_module = PyShModule_PlainDef(KORVEX_NAME("_marlux._generic"));

}  // namespace

void*** get_all_pygn_generic_callbacks() { return probe_generic_callbacks; }

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    return PyShModule_CreateWithTypes(&probe_generic_module, nullptr, 0);
}
