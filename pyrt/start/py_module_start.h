// The start-up that every deliverable's entry point runs; the entry points
// differ only in the data they hand over.
#pragma once

#include <Python.h>

// What one deliverable's start-up needs to know about itself.
struct PyShModuleStart {
    const char* name;           // package, e.g. "korvex.kubrix"
    int (*import_capsules)();   // takes its dependencies' capsules: 0, or -1 with an ImportError
    const char* assembly;       // interop assembly
    const char* product;        // product word of the host start
    PyObject* (*build_tree)();  // the root namespace: new module, or NULL with an ImportError
    int version_major;          // VERSION = major.minor.0.0
    int version_minor;
    const char* version_view;   // its view text
};

// Runs the start-up in order: interning the identifiers, the dependencies'
// capsules, korvex.hollek's cast constructor, the host start, the module
// tree, `_marlux`, `_ModuleVersionType`, VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD. The finished root module, or NULL with
// the ImportError "One or more errors occurred while loading the module ..."
// carrying the failing step's code, chained to the step's own error.
PyObject* PyShModule_Start(const PyShModuleStart& start);
