// Namespace initialisation of the drawing root namespace "korvex.tessaline".
#include "py_namespace_init.h"
#include "tessaline_module.h"

namespace {

PyModuleDef wrpPy_mlds_09723943_tessaline = {
    PyModuleDef_HEAD_INIT,
    "korvex.tessaline",  // m_name
    nullptr,             // m_doc
    -1,                  // m_size
    nullptr,             // m_methods
    nullptr,             // m_slots
    nullptr,             // m_traverse
    nullptr,             // m_clear
    nullptr,             // m_free
};

// The entries are built in this order. Each init returns a new module reference, or NULL with an
// ImportError set, and one failing submodule ends the build of the root as well.
const PyShSubmoduleEntry k_submodules[] = {
    {"text", &wrpPy_mlit_3A1BBD3C_text},
    {"drawing2d", &wrpPy_mlit_39D8A1A4_drawing2d},
    {"design", &wrpPy_mlit_CD55C243_design},
    {"printing", &wrpPy_mlit_AE3B1D40_printing},
    {"imaging", &wrpPy_mlit_15548CFB_imaging},
};

}  // namespace

PyObject* wrpPy_mlit_09723943_tessaline() {
    PyShNamespaceTable table{};
    table.definition = &wrpPy_mlds_09723943_tessaline;
    // Makes the build add _FieldDescrType and _MixMethodDescrType to this module. The submodule
    // tables keep the false that table{} gives them.
    table.is_root = true;
    table.submodules = k_submodules;
    return PyShNamespace_Build(table);
}
