// Names that differ between the deliverables. The runtime is compiled once per
// CPython and linked into each deliverable (and the test probe), which names
// its package by defining korvex_root_module once, e.g.
//   extern "C" const char korvex_root_module[] = "korvex.tessaline";
#pragma once

// The package of the deliverable this copy of the runtime is linked into.
extern "C" __attribute__((visibility("hidden"))) const char korvex_root_module[];

// "<package>.<suffix>": full name of a runtime type or submodule of this
// deliverable. The text is composed on each call and never freed (type and
// module names are read until the process ends): call it once per name.
const char* PyShModule_FullName(const char* suffix);
#define KORVEX_NAME(suffix) PyShModule_FullName(suffix)

// The module entry point is the only symbol a deliverable exports.
#define KORVEX_MODINIT_FUNC extern "C" __attribute__((visibility("default"))) PyObject*
