// Entry point of the 3D module korvex.kubrix.
#include <Python.h>

#include "base/py_module_config.h"
#include "kubrix_module.h"
#include "start/py_module_start.h"

namespace {

// Hands the start-up code the capsule imports and the root namespace initialisation.
const PyShModuleStart k_start = {
    korvex_root_module,
    &wrpPyl_ciap_1A881341_kubrix,
    "WrpInterop.Korvex.Kubrix",
    "kubrix",
    &wrpPy_mlit_1A881341_kubrix,
    22,
    12,
    "22.12.0.0",
};

}  // namespace

// Python looks up PyInit_ plus the module's name when importing, so the suffix must stay kubrix.
KORVEX_MODINIT_FUNC PyInit_kubrix() { return PyShModule_Start(k_start); }
