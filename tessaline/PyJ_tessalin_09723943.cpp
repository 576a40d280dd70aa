// Capsule imports of the drawing module's dependencies.
//
// Written by hand: its name follows the generated units' pattern (PyJ_, the
// namespace and its hash) because that is the name of the module's capsule-
// import unit, but no description generates it.
#include "base/py_sibling_modules.h"
#include "tessaline_module.h"

int wrpPyl_ciap_09723943_tessaline() { return PyShImport_ReflectionCapsules("korvex.tessaline"); }
