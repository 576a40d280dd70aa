// The drawing module's start-up units: capsule imports of its dependencies
// and the namespace initialisations.
#pragma once

#include <Python.h>

// Imports korvex.mirrolite with its version checks and fills the capsule
// slots. 0, or -1 with an ImportError set.
int wrpPyl_ciap_09723943_tessaline();

// Namespace initialisations: the new module, or NULL with an ImportError set.
PyObject* wrpPy_mlit_09723943_tessaline();
PyObject* wrpPy_mlit_3A1BBD3C_text();
PyObject* wrpPy_mlit_39D8A1A4_drawing2d();
PyObject* wrpPy_mlit_CD55C243_design();
PyObject* wrpPy_mlit_AE3B1D40_printing();
PyObject* wrpPy_mlit_15548CFB_imaging();
