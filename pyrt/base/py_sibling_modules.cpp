/*
 * Connects this module to its siblings: function pointers published in capsules are copied into
 * global slots, and two thin converters call through them. PyShImport_ReflectionCapsules imports
 * korvex.mirrolite with its version checks, then fills six slots from three capsules. The
 * converters do not test their slots, so they may run only after that has succeeded.
 */
#include "base/py_sibling_modules.h"

#include <cstring>

#include "base/py_import.h"
#include "errors/py_exception_extensions.h"

int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject*, PyInterimArgBuilder*) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_C08ECFAB_Type)(void*) = nullptr;
int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject*, void**) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void*) = nullptr;
int (*wrpPyl_trancaps_py_to_clr_359C4ED8_Object)(PyObject*, void**) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void*) = nullptr;
// PyShImport_ReflectionCapsules leaves this slot alone, as it belongs to another module's capsule.
PyObject* (*PyShCastOpResult_New)(int, PyObject*) = nullptr;

int fn_conv_py_type_to_clr_type(PyObject* object, PyInterimArgBuilder* builder) {
    return wrpPyl_convcaps_py_to_clr_C08ECFAB_Type(object, builder);
}

PyObject* fn_conv_clr_type_to_py_type(void* handle) {
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(handle);
}

int PyShCapsule_ImportSlots(const char* name, const PyShCapsuleSlot* slots, std::size_t count) {
    // The capsule's pointer is read as an array of pointers. It carries no length, so callers may
    // list only entries the publishing module really provides.
    auto* record = static_cast<void* const*>(PyCapsule_Import(name, 0));
    if (record == nullptr) {
        PyShlErr_CapsuleImportError(name);
        return -1;
    }
    // Every entry is checked before any slot is written: a slot is either
    // left as it was or holds a callable entry.
    for (std::size_t i = 0; i < count; ++i) {
        // Entries count from 1, so entry 2 is record[1]; an entry of 0 would read before the
        // array.
        if (record[slots[i].entry - 1] == nullptr) {
            PyErr_Format(PyExc_ImportError, "capsule '%s' has no entry %i", name, slots[i].entry);
            PyShlErr_CapsuleImportError(name);
            return -1;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The slots have different function-pointer types and arrive as void*, so the pointer is
        // copied as bytes.
        std::memcpy(slots[i].slot, &record[slots[i].entry - 1], sizeof(void*));
    }
    return 0;
}

int PyShImport_ReflectionCapsules(const char* importing) {
    static const int k_ref_version[4] = {22, 11, 0, 0};
    PyObject* mirrolite = PyShImport_ImportRefModule(importing, "korvex.mirrolite", k_ref_version);
    if (mirrolite == nullptr) {
        return -1;
    }
    const PyShCapsuleSlot type_slots[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_C08ECFAB_Type),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_C08ECFAB_Type),
        PyShCapsule_Slot(3, &wrpPyl_trancaps_py_to_clr_C08ECFAB_Type),
    };
    const PyShCapsuleSlot object_slots[] = {
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_359C4ED8_Object),
        PyShCapsule_Slot(3, &wrpPyl_trancaps_py_to_clr_359C4ED8_Object),
    };
    const PyShCapsuleSlot enum_slots[] = {
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_738AFABA_Enum),
    };
    // The chain stops at the first capsule that fails, and slots filled by earlier ones stay
    // filled: if the Object capsule fails, the three Type slots are already set.
    const int result =
        PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Type", type_slots) < 0 ||
                PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Object", object_slots) < 0 ||
                PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Enum", enum_slots) < 0
            ? -1
            : 0;
    Py_DECREF(mirrolite);
    return result;
}
