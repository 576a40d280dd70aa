// Namespace initialisation of "korvex.tessaline.text".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_3A1BBD3C_text = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline.text",  // m_name
    nullptr,  // m_doc
    -1,       // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

}  // namespace

PyObject* wrpPy_mlit_3A1BBD3C_text() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_3A1BBD3C_text;
    return PyShNamespace_Build(table);
}
