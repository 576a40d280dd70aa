// The 3D module's start-up units: the capsule imports of its dependencies,
// the slots they fill and the root namespace initialisation.
#pragma once

#include <Python.h>

#include "../tessaline/py_drawing_records.h"

// Imports korvex.tessaline, then korvex.mirrolite, each with its version
// checks, and fills the drawing slots below and the reflection slots of the
// runtime (py_sibling_modules.h). 0, or -1 with an ImportError set.
int wrpPyl_ciap_1A881341_kubrix();

// korvex.tessaline._C_APITV1_Rectangle, _C_APIT_Bitmap, _C_APITV1_Color,
// _C_APITV1_Size (entries 1 and 2) and imaging._C_APIT_ImageFormat (entry 1).
extern int (*wrpPyl_convcaps_py_to_clr_56D518C3_Rectangle)(PyObject* object,
                                                          ShlRectangleObject* out);
extern PyObject* (*wrpPyl_convcaps_clr_to_py_56D518C3_Rectangle)(const ShlRectangleObject& record);
extern int (*wrpPyl_convcaps_py_to_clr_0C548EAB_Bitmap)(PyObject* object, void** handle);
extern PyObject* (*wrpPyl_convcaps_clr_to_py_0C548EAB_Bitmap)(void* handle);
extern int (*wrpPyl_convcaps_py_to_clr_52DA2AC5_Color)(PyObject* object, ShlColorObject* out);
extern PyObject* (*wrpPyl_convcaps_clr_to_py_52DA2AC5_Color)(const ShlColorObject& record);
extern int (*wrpPyl_convcaps_py_to_clr_9AEB81BC_Size)(PyObject* object, ShlSizeObject* out);
extern PyObject* (*wrpPyl_convcaps_clr_to_py_9AEB81BC_Size)(const ShlSizeObject& record);
extern int (*wrpPyl_convcaps_py_to_clr_A73C31DF_ImageFormat)(PyObject* object, void** handle);

// The converters the generated members name: each calls through its slot,
// read at call time (the slots are filled at start-up, after the generated
// tables were initialised). Argument converters: 1, or 0 with the drawing
// module's error set; result converters: a new reference, or NULL.
int fn_caps_py_to_clr_Rectangle(PyObject* object, ShlRectangleObject* out);
PyObject* fn_caps_clr_to_py_Rectangle(const ShlRectangleObject& record);
int fn_caps_py_to_clr_Bitmap(PyObject* object, void** handle);
PyObject* fn_caps_clr_to_py_Bitmap(void* handle);
int fn_caps_py_to_clr_Color(PyObject* object, ShlColorObject* out);
PyObject* fn_caps_clr_to_py_Color(const ShlColorObject& record);
int fn_caps_py_to_clr_Size(PyObject* object, ShlSizeObject* out);
PyObject* fn_caps_clr_to_py_Size(const ShlSizeObject& record);
int fn_caps_py_to_clr_ImageFormat(PyObject* object, void** handle);

// The root namespace korvex.kubrix: new module, or NULL with an ImportError.
PyObject* wrpPy_mlit_1A881341_kubrix();
