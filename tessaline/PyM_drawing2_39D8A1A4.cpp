// Namespace initialisation of "korvex.tessaline.drawing2d".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_39D8A1A4_drawing2d = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline.drawing2d",  // m_name
    nullptr,  // m_doc
    -1,       // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

}  // namespace

PyObject* wrpPy_mlit_39D8A1A4_drawing2d() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_39D8A1A4_drawing2d;
    return PyShNamespace_Build(table);
}
