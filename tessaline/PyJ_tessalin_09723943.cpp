// Capsule imports of the drawing module's dependencies.
#include "start/py_sibling_modules.h"
#include "tessaline_module.h"

int wrpPyl_ciap_09723943_tessaline() { return PyShImport_ReflectionCapsules("korvex.tessaline"); }
