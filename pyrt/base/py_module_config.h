// Names that differ between the deliverables. The runtime is compiled once per
// CPython and linked into each deliverable (and the test probe); the build
// gives each of them its package's korvex_root_module, written from
// base/py_module_root.cpp.in.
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
