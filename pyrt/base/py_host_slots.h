// What every host class and every wrapper call stands on: binding a managed
// class's entry points into a host class's slots, the handle a wrapper
// holds, giving handles back, telling which objects hold one, and the error
// of a call that failed without one.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/py_records.h"

// Binds names[i] of `managed_class` into slots[i], in order, through the
// host environment, stopping at the first name that does not bind. True
// when all bound; otherwise false with the binding text in `error`.
bool wrpPye_tybm_bind_slots(const char* assembly, const char* managed_class,
                            const char* const* names, void** slots, std::size_t count,
                            std::string& error);

// The handle of a wrapper (PyClrObject).
inline void* wrpPye_tybm_handle(PyObject* self) {
    return reinterpret_cast<PyClrObject*>(self)->handle;
}

// Gives a handle back to the exchange service (FreeInstance; is_struct
// selects the struct form). A Python error pending on entry stays the
// pending one; a failure of the release itself goes to the unraisable hook.
// Defined with the wrappers (objects/py_clr_object.cpp).
void PyShClrHandle_Release(void* handle, int32_t is_struct);

// Any wrapper whose handle may be read: one of this deliverable's, or one of
// the other deliverable's, known by its `_korvex_clr_host` mark and its
// wrapper layout (fn_is_instance_has_host_markattr). 1 with is_struct set,
// else 0 with is_struct untouched. Never raises. Defined with the wrappers
// (objects/py_clr_object.cpp).
int fn_is_clr_wrapper_instance(PyObject* obj, int32_t* is_struct);

// A failure status that came without a Python error becomes RuntimeError
// naming the managed entry point; returns NULL for convenience.
PyObject* wrpPye_tybm_status_error(const char* entry_point, int64_t status);
