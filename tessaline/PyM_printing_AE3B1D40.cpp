// Namespace initialisation of "korvex.tessaline.printing".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_AE3B1D40_printing = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline.printing",  // m_name
    nullptr,  // m_doc
    -1,       // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

}  // namespace

PyObject* wrpPy_mlit_AE3B1D40_printing() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_AE3B1D40_printing;
    return PyShNamespace_Build(table);
}
