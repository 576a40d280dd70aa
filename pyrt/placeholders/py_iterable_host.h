// Host class of the Iterable placeholder (a managed IEnumerable): the
// managed helper class "Korvex.Marlux.Interop.SiApiEnumerable".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

class PyHost_ph_Iterable : public PyHostPlaceholder<7> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiEnumerable";
    static const PyHost_ph_Iterable& get_instance();

    // Negative on failure; otherwise `out` holds the enumerator.
    int32_t get_enumerator(void* handle, PyObjectOutArg* out) const {
        return entry<int32_t (*)(void*, PyObjectOutArg*)>(0)(handle, out);
    }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return entry<void* (*)(PyObject*)>(1)(iterable);
    }
    PyShPhTypeApi type_api() const { return type_api_at({2, false, false}); }

private:
    PyHost_ph_Iterable();
};

bool wrpPye_is_not_valid_iterable(std::string& message);
const PyHostState& wrpPye_iterable_host_state();
