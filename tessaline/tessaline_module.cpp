// Entry point of the drawing module korvex.tessaline.
#include <Python.h>

#include "base/py_module_config.h"
#include "start/py_module_start.h"
#include "tessaline_module.h"

namespace {

const PyShModuleStart k_start = {
    korvex_root_module,
    &wrpPyl_ciap_09723943_tessaline,
    "WrpInterop.Korvex.Tessaline",
    "tessaline",
    &wrpPy_mlit_09723943_tessaline,
    22,
    11,
    "22.11.0.0",
};

}  // namespace

// Python finds this function by its name, PyInit_ plus the module's last name part; renaming
// either alone breaks the import.
KORVEX_MODINIT_FUNC PyInit_tessaline() { return PyShModule_Start(k_start); }
