/*
 * Fills slot tables by name through HostEnvironment, returns handles through ExchangeHost and
 * supplies a Python error when a call failed without one. Binding reports through a bool and a
 * text, while the other two work on Python's pending error and so need the interpreter lock.
 */
#include "base/py_host_slots.h"

#include <exception>

#include "exchange_host.h"
#include "host_environment.h"

bool wrpPye_tybm_bind_slots(const char* assembly, const char* managed_class,
                            const char* const* names, void** slots, std::size_t count,
                            std::string& error) {
    error.clear();
    const HostEnvironment* host = nullptr;
    // Starting the host may throw; the exception ends here as text, so callers only have to test
    // the bool.
    try {
        host = HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    } catch (const std::exception& failure) {
        error = failure.what();  // a host that never started binds nothing
        return false;
    } catch (...) {
        error = "the host environment is not available";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int status = host->try_create_delegate(assembly, managed_class, names[i], &slots[i]);
        if (status != 0) {
            // Drops whatever the failed attempt left there. Slots before i stay bound, and those
            // after it are not touched.
            slots[i] = nullptr;
            error = missing_method_error_message(assembly, managed_class, names[i], status);
            return false;
        }
    }
    return true;
}

void PyShClrHandle_ReleaseNotNull(void* handle, int32_t is_struct) {
    PyObject *held_type, *held_value, *held_tb;
    // Set aside first, so that the PyErr_Occurred test below sees only an error raised by the
    // release.
    PyErr_Fetch(&held_type, &held_value, &held_tb);
    const ExchangeHost* host = ExchangeHost::get_instance();
    if (is_struct)
        host->free_struct(handle);
    else
        host->free_instance(handle);
    if (PyErr_Occurred())
        PyErr_WriteUnraisable(nullptr);
    // Takes back the three references; if nothing was pending they are null and the error
    // indicator ends up clear.
    PyErr_Restore(held_type, held_value, held_tb);
}

int (*PyShClrWrapper_IsInstance)(PyObject* obj, int32_t* is_struct) = nullptr;

PyObject* wrpPye_tybm_status_error(const char* entry_point, int64_t status) {
    // An error already pending is kept, as it tells more than the bare status.
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_RuntimeError, "%s failed with status %lld without reporting an error",
                     entry_point, static_cast<long long>(status));
    return nullptr;
}
