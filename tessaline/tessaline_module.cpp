// Entry point of the drawing module korvex.tessaline.
#include <Python.h>

#include "py_common_wrappers.h"
#include "py_exception_extensions.h"
#include "py_intern_id.h"
#include "py_module_config.h"
#include "py_module_protocol.h"
#include "py_sibling_modules.h"
#include "py_version_attr.h"
#include "tessaline_module.h"

extern "C" const char korvex_root_module[] = "korvex.tessaline";

namespace {

constexpr const char* k_module_name = korvex_root_module;
const int k_hollek_ref_version[4] = {22, 11, 0, 0};

// Interning the identifiers failed (memory exhausted); the table of start-up
// codes leaves this one free.
constexpr int k_intern_identifiers_failed = -1010;

PyObject* fail(int code, PyObject* root) {
    PyShlErr_ModulePyInitError(k_module_name, code);
    Py_XDECREF(root);
    return nullptr;
}

// Imports korvex.hollek and takes the constructor of cast results.
int import_cast_module() {
    PyObject* hollek =
        PyShImport_ImportRefModule(k_module_name, "korvex.hollek", k_hollek_ref_version);
    if (hollek == nullptr) {
        return -1;
    }
    const PyShCapsuleSlot slots[] = {PyShCapsule_Slot(1, &PyShCastOpResult_New)};
    const int result = PyShCapsule_ImportSlots("korvex.hollek._C_APIF", slots);
    Py_DECREF(hollek);
    return result;
}

// Adds a new version object as `name`; the object is released on failure.
int add_version(PyObject* root, const char* name, int major, int minor, const char* view) {
    PyObject* version = PyShVersionAttr_Create(major, minor, 0, 0, view);
    if (version == nullptr) {
        return -1;
    }
    if (PyModule_AddObject(root, name, version) < 0) {
        Py_DECREF(version);
        return -1;
    }
    return 0;
}

}  // namespace

KORVEX_MODINIT_FUNC PyInit_tessaline() {
    if (fn_intern_identifiers() < 0) {
        return fail(k_intern_identifiers_failed, nullptr);
    }
    if (wrpPyl_ciap_09723943_tessaline() < 0) {
        return fail(kPyShInit_ImportDependencies, nullptr);
    }
    if (import_cast_module() < 0) {
        return fail(kPyShInit_ImportCastModule, nullptr);
    }
    if (initialize_clr_host("3.1", "WrpInterop.Korvex.Tessaline", false, "korvex", "tessaline") <
        0) {
        return fail(kPyShInit_StartHost, nullptr);
    }
    PyObject* root = wrpPy_mlit_09723943_tessaline();
    if (root == nullptr) {
        return fail(kPyShInit_BuildTree, nullptr);
    }
    if (wrpPye_mlit_FFFFFFFF_common_wrappers(root) == nullptr) {
        return fail(kPyShInit_AttachPrivate, root);
    }
    if (PyShModule_AddType(root, &PyShVersionAttr_Type, "_ModuleVersionType") < 0) {
        return fail(kPyShInit_AddVersionType, root);
    }
    if (add_version(root, "VERSION", 22, 11, "22.11.0.0") < 0) {
        return fail(kPyShInit_AddVersion, root);
    }
    if (add_version(root, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0") < 0) {
        return fail(kPyShInit_AddThreshold, root);
    }
    return root;
}
