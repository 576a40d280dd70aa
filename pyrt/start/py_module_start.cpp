#include "start/py_module_start.h"

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "base/py_sibling_modules.h"
#include "base/py_version_attr.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_call_scope.h"
#include "start/py_common_wrappers.h"
#include "start/py_module_protocol.h"

namespace {

const int k_hollek_ref_version[4] = {22, 11, 0, 0};

// Interning the identifiers failed (memory exhausted); the table of start-up
// codes leaves this one free.
constexpr int k_intern_identifiers_failed = -1010;

PyObject* fail(const char* name, int code, PyObject* root) {
    PyShlErr_ModulePyInitError(name, code);
    Py_XDECREF(root);
    return nullptr;
}

// Imports korvex.hollek and takes the constructor of cast results.
int import_cast_module(const char* name) {
    PyObject* hollek = PyShImport_ImportRefModule(name, "korvex.hollek", k_hollek_ref_version);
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

PyObject* PyShModule_Start(const PyShModuleStart& start) {
    const char* name = start.name;
    if (fn_intern_identifiers() < 0) {
        return fail(name, k_intern_identifiers_failed, nullptr);
    }
    if (start.import_capsules() < 0) {
        return fail(name, kPyShInit_ImportDependencies, nullptr);
    }
    if (import_cast_module(name) < 0) {
        return fail(name, kPyShInit_ImportCastModule, nullptr);
    }
    // Before the first managed call: the other module's wrappers may be lent
    // to this module's calls, and the reverse.
    if (PyShCallScope_Join() < 0) {
        return fail(name, kPyShInit_StartHost, nullptr);
    }
    if (initialize_clr_host("3.1", start.assembly, false, "korvex", start.product) < 0) {
        return fail(name, kPyShInit_StartHost, nullptr);
    }
    PyObject* root = start.build_tree();
    if (root == nullptr) {
        return fail(name, kPyShInit_BuildTree, nullptr);
    }
    if (wrpPye_mlit_FFFFFFFF_common_wrappers(root) == nullptr) {
        return fail(name, kPyShInit_AttachPrivate, root);
    }
    if (PyShModule_AddType(root, &PyShVersionAttr_Type, "_ModuleVersionType") < 0) {
        return fail(name, kPyShInit_AddVersionType, root);
    }
    if (add_version(root, "VERSION", start.version_major, start.version_minor,
                    start.version_view) < 0) {
        return fail(name, kPyShInit_AddVersion, root);
    }
    if (add_version(root, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0") < 0) {
        return fail(name, kPyShInit_AddThreshold, root);
    }
    return root;
}
