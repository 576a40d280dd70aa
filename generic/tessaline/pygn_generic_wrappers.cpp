// The drawing module's private submodule of generic wrapper types.
#include "py_generic_hooks.h"
#include "py_interop_wrappers.h"
#include "py_module_config.h"
#include "py_module_protocol.h"

namespace {

PyModuleDef wrpPygn_mlds_FFFFFFFF_generic_wrappers =
    PyShModule_PlainDef(KORVEX_NAME("_marlux._generic"));

}  // namespace

// No generic wrapper type is built yet, so the module holds none.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    return PyShModule_CreateWithTypes(&wrpPygn_mlds_FFFFFFFF_generic_wrappers, nullptr, 0);
}
