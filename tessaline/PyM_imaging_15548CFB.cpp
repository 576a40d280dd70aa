// Namespace initialisation of "korvex.tessaline.imaging".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_15548CFB_imaging = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline.imaging",  // m_name
    nullptr,  // m_doc
    -1,       // m_size
    nullptr,  // m_methods
    nullptr,  // m_slots
    nullptr,  // m_traverse
    nullptr,  // m_clear
    nullptr,  // m_free
};

}  // namespace

PyObject* wrpPy_mlit_15548CFB_imaging() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_15548CFB_imaging;
    return PyShNamespace_Build(table);
}
