// Slots for the function pointers taken from the sibling modules' capsules
// at start-up (null until filled), and the capsule import that fills them.
#pragma once

#include <Python.h>

#include <cstddef>

struct PyInterimArgBuilder;

// korvex.mirrolite._C_APIT_Type: entries 1, 2 and 3.
extern int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject* object,
                                                      PyInterimArgBuilder* builder);
extern PyObject* (*wrpPyl_convcaps_clr_to_py_C08ECFAB_Type)(void* handle);
extern int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject* object, void** handle);
// "O&" converter of parameters of the managed type Type: the slot above,
// read at call time (it is filled at start-up, after the generated tables
// were initialised). 1 with the builder holding the Type's handle and a
// reference released with the builder, or 0 with an error set.
int fn_conv_py_type_to_clr_type(PyObject* object, PyInterimArgBuilder* builder);
// Result converter of the managed type Type: the reflection module's Type
// object, which takes over the handle, through the slot above. A new
// reference, or NULL with an error set.
PyObject* fn_conv_clr_type_to_py_type(void* handle);
// korvex.mirrolite._C_APIT_Object: entries 2 and 3.
extern PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void* handle);
extern int (*wrpPyl_trancaps_py_to_clr_359C4ED8_Object)(PyObject* object, void** handle);
// korvex.mirrolite._C_APIT_Enum: entry 2.
extern PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void* handle);
// korvex.hollek._C_APIF: entry 1, the constructor of cast results.
extern PyObject* (*PyShCastOpResult_New)(int status, PyObject* value);

// One entry (counted from 1) of a capsule record and the slot it fills.
struct PyShCapsuleSlot {
    int entry;
    void* slot;  // address of a function-pointer slot
};

template <typename Fn>
PyShCapsuleSlot PyShCapsule_Slot(int entry, Fn** slot) {
    return {entry, static_cast<void*>(slot)};
}

// Imports the capsule `name` and copies the listed entries into their slots.
// A capsule that cannot be imported, or one whose listed entries are not all
// set, raises "can't import capsule '%s'" chained to the cause and fills
// nothing. 0, or -1 with an ImportError set.
int PyShCapsule_ImportSlots(const char* name, const PyShCapsuleSlot* slots, std::size_t count);

template <std::size_t N>
int PyShCapsule_ImportSlots(const char* name, const PyShCapsuleSlot (&slots)[N]) {
    return PyShCapsule_ImportSlots(name, slots, N);
}

// Imports korvex.mirrolite for the module `importing` with its version
// checks and fills the Type, Object and Enum slots above from its three
// capsules; the module reference is released. 0, or -1 with an ImportError.
int PyShImport_ReflectionCapsules(const char* importing);
