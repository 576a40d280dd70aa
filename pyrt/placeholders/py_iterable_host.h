// Host class of the Iterable placeholder (a managed IEnumerable): the
// managed helper class "Korvex.Marlux.Interop.SiApiEnumerable".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order.
#define WRPPYE_ITERABLE_ENTRIES(X)  \
    X(GetEnumerator)                \
    X(CreateInstanceFromPyIterable) \
    WRPPYE_PH_TYPE_ENTRIES(X)

struct PyShPhIterableEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ITERABLE_ENTRIES);
};

class PyHost_ph_Iterable : public PyHostPlaceholder<PyShPhIterableEntries> {
    using At = PyShPhIterableEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiEnumerable";
    static const PyHost_ph_Iterable& get_instance();

    // Negative on failure; otherwise `out` holds the enumerator.
    int32_t get_enumerator(void* handle, PyObjectOutArg* out) const {
        return entry<int32_t (*)(void*, PyObjectOutArg*)>(At::GetEnumerator)(handle, out);
    }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyIterable)(iterable);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_variant); }

private:
    PyHost_ph_Iterable();
};

bool wrpPye_is_not_valid_iterable(std::string& message);
const PyHostState& wrpPye_iterable_host_state();
