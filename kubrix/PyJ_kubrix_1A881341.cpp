// Capsule imports of the 3D module: the drawing module's converters of the
// values it exchanges with it, then the reflection module's.
//
// Written by hand: its name follows the generated units' pattern (PyJ_, the
// namespace and its hash) because that is the name of the module's capsule-
// import unit, but no description generates it.
#include "base/py_import.h"
#include "base/py_sibling_modules.h"
#include "errors/py_exception_chaining.h"
#include "kubrix_module.h"

int (*wrpPyl_convcaps_py_to_clr_56D518C3_Rectangle)(PyObject*, ShlRectangleObject*) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_56D518C3_Rectangle)(const ShlRectangleObject&) = nullptr;
int (*wrpPyl_convcaps_py_to_clr_0C548EAB_Bitmap)(PyObject*, void**) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_0C548EAB_Bitmap)(void*) = nullptr;
int (*wrpPyl_convcaps_py_to_clr_52DA2AC5_Color)(PyObject*, ShlColorObject*) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_52DA2AC5_Color)(const ShlColorObject&) = nullptr;
int (*wrpPyl_convcaps_py_to_clr_9AEB81BC_Size)(PyObject*, ShlSizeObject*) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_9AEB81BC_Size)(const ShlSizeObject&) = nullptr;
int (*wrpPyl_convcaps_py_to_clr_A73C31DF_ImageFormat)(PyObject*, void**) = nullptr;

namespace {

// A drawing handle converter records a failed assignability query in the
// drawing module's own runtime: it is made this module's too.
int adopting(int converted) {
    if (!converted)
        PyShConv_AdoptQueryFailure();
    return converted;
}

}  // namespace

int fn_caps_py_to_clr_Rectangle(PyObject* object, ShlRectangleObject* out) {
    return wrpPyl_convcaps_py_to_clr_56D518C3_Rectangle(object, out);
}
PyObject* fn_caps_clr_to_py_Rectangle(const ShlRectangleObject& record) {
    return wrpPyl_convcaps_clr_to_py_56D518C3_Rectangle(record);
}
int fn_caps_py_to_clr_Bitmap(PyObject* object, void** handle) {
    return adopting(wrpPyl_convcaps_py_to_clr_0C548EAB_Bitmap(object, handle));
}
PyObject* fn_caps_clr_to_py_Bitmap(void* handle) {
    return wrpPyl_convcaps_clr_to_py_0C548EAB_Bitmap(handle);
}
int fn_caps_py_to_clr_Color(PyObject* object, ShlColorObject* out) {
    return wrpPyl_convcaps_py_to_clr_52DA2AC5_Color(object, out);
}
PyObject* fn_caps_clr_to_py_Color(const ShlColorObject& record) {
    return wrpPyl_convcaps_clr_to_py_52DA2AC5_Color(record);
}
int fn_caps_py_to_clr_Size(PyObject* object, ShlSizeObject* out) {
    return wrpPyl_convcaps_py_to_clr_9AEB81BC_Size(object, out);
}
PyObject* fn_caps_clr_to_py_Size(const ShlSizeObject& record) {
    return wrpPyl_convcaps_clr_to_py_9AEB81BC_Size(record);
}
int fn_caps_py_to_clr_ImageFormat(PyObject* object, void** handle) {
    return adopting(wrpPyl_convcaps_py_to_clr_A73C31DF_ImageFormat(object, handle));
}

namespace {

const int k_tessaline_ref_version[4] = {22, 11, 0, 0};

// The drawing module's capsules, each slot written as soon as its capsule
// was found. 0, or -1 with an ImportError set.
int import_drawing_capsules() {
    const PyShCapsuleSlot rectangle[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_56D518C3_Rectangle),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_56D518C3_Rectangle),
    };
    const PyShCapsuleSlot bitmap[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_0C548EAB_Bitmap),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_0C548EAB_Bitmap),
    };
    const PyShCapsuleSlot color[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_52DA2AC5_Color),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_52DA2AC5_Color),
    };
    const PyShCapsuleSlot size[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_9AEB81BC_Size),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_9AEB81BC_Size),
    };
    const PyShCapsuleSlot image_format[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_A73C31DF_ImageFormat),
    };
    return PyShCapsule_ImportSlots("korvex.tessaline._C_APITV1_Rectangle", rectangle) < 0 ||
                   PyShCapsule_ImportSlots("korvex.tessaline._C_APIT_Bitmap", bitmap) < 0 ||
                   PyShCapsule_ImportSlots("korvex.tessaline._C_APITV1_Color", color) < 0 ||
                   PyShCapsule_ImportSlots("korvex.tessaline._C_APITV1_Size", size) < 0 ||
                   PyShCapsule_ImportSlots("korvex.tessaline.imaging._C_APIT_ImageFormat",
                                           image_format) < 0
               ? -1
               : 0;
}

}  // namespace

int wrpPyl_ciap_1A881341_kubrix() {
    PyObject* tessaline = PyShImport_ImportRefModule("korvex.kubrix", "korvex.tessaline",
                                                     k_tessaline_ref_version);
    if (tessaline == nullptr) {
        return -1;
    }
    const int drawing = import_drawing_capsules();
    Py_DECREF(tessaline);
    if (drawing < 0) {
        return -1;
    }
    return PyShImport_ReflectionCapsules("korvex.kubrix");
}
