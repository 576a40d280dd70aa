// Capsule imports of the drawing module's dependencies.
#include "py_module_protocol.h"
#include "py_sibling_modules.h"
#include "tessaline_module.h"

namespace {

const int k_mirrolite_ref_version[4] = {22, 11, 0, 0};

}  // namespace

int wrpPyl_ciap_09723943_tessaline() {
    PyObject* mirrolite = PyShImport_ImportRefModule("korvex.tessaline", "korvex.mirrolite",
                                                     k_mirrolite_ref_version);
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
    const int result =
        PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Type", type_slots) < 0 ||
                PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Object", object_slots) < 0 ||
                PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Enum", enum_slots) < 0
            ? -1
            : 0;
    Py_DECREF(mirrolite);
    return result;
}
