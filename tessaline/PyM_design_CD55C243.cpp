// Namespace initialisation of "korvex.tessaline.design".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_CD55C243_design = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline.design",  // m_name
    nullptr,  // m_doc
    -1,       // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

}  // namespace

PyObject* wrpPy_mlit_CD55C243_design() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_CD55C243_design;
    return PyShNamespace_Build(table);
}
