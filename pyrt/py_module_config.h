// Names that differ between the deliverables. Each deliverable compiles the
// runtime with its own KORVEX_ROOT_MODULE ("korvex.tessaline", "korvex.kubrix").
#pragma once

#ifndef KORVEX_ROOT_MODULE
#error "KORVEX_ROOT_MODULE must name the deliverable's package"
#endif

// Full name of a runtime type or submodule of this deliverable.
#define KORVEX_NAME(suffix) KORVEX_ROOT_MODULE "." suffix

// The module entry point is the only symbol a deliverable exports.
#define KORVEX_MODINIT_FUNC extern "C" __attribute__((visibility("default"))) PyObject*
