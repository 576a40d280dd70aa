// The 3D module's generic collection hooks: no generic wrapper type is built
// yet, so the callback table holds no element type and the `_generic`
// submodule no type.
#include "py_generic_hooks.h"
#include "py_interop_wrappers.h"
#include "py_module_config.h"
#include "py_module_protocol.h"

namespace {

void** m_all_py_generic_callbacks[] = {
    nullptr,
};

PyModuleDef wrpPygn_mlds_FFFFFF_generic_wrappers =
    PyShModule_PlainDef(KORVEX_NAME("_marlux._generic"));

}  // namespace

void*** get_all_pygn_generic_callbacks() { return m_all_py_generic_callbacks; }

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    return PyShModule_CreateWithTypes(&wrpPygn_mlds_FFFFFF_generic_wrappers, nullptr, 0);
}
