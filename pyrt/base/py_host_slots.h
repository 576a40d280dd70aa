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

// Gives a handle that is not null back to the exchange service
// (FreeInstance; is_struct selects the struct form). A Python error pending
// on entry stays the pending one; a failure of the release itself goes to
// the unraisable hook.
void PyShClrHandle_ReleaseNotNull(void* handle, int32_t is_struct);

// The same for any handle: a null one gives nothing back. Inline, so that
// the test is the caller's own and one that tested already tests no more.
inline void PyShClrHandle_Release(void* handle, int32_t is_struct) {
    if (handle != nullptr)
        PyShClrHandle_ReleaseNotNull(handle, is_struct);
}

// Whether obj is a wrapper whose handle may be read, for the conversions
// below the wrappers (convert/): the wrappers' own rule,
// fn_is_clr_wrapper_instance (objects/py_clr_object.h), which sets this
// slot when the runtime is loaded, before anything converts. 1 with
// is_struct set, else 0 with is_struct untouched; never raises. Hidden, as
// every name of the runtime is, so that a call reads the slot directly.
extern __attribute__((visibility("hidden"))) int (*PyShClrWrapper_IsInstance)(PyObject* obj,
                                                                              int32_t* is_struct);

// A failure status that came without a Python error becomes RuntimeError
// naming the managed entry point; returns NULL for convenience.
PyObject* wrpPye_tybm_status_error(const char* entry_point, int64_t status);
