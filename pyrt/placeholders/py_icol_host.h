// Host class of the ICol placeholder (a managed non-generic ICollection):
// the managed helper class "Korvex.Marlux.Interop.SiApiCntCollection".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order.
#define WRPPYE_ICOL_ENTRIES(X)      \
    X(SqLength)                     \
    X(SqContains)                   \
    X(CountOf)                      \
    X(CreateInstanceFromPyList)     \
    X(CreateInstanceFromPyIterable) \
    WRPPYE_PH_TYPE_ENTRIES(X)

struct PyShPhIColEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ICOL_ENTRIES);
};

class PyHost_ph_ICol : public PyHostPlaceholder<PyShPhIColEntries> {
    using At = PyShPhIColEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCntCollection";
    static const PyHost_ph_ICol& get_instance();

    // The element count, negative (with an error pending) on failure.
    int32_t sq_length(void* handle) const {
        return entry<int32_t (*)(void*)>(At::SqLength)(handle);
    }
    int32_t sq_contains(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::SqContains)(handle, value);
    }
    int32_t count_of(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::CountOf)(handle, value);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyList)(list);
    }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyIterable)(iterable);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_variant); }

private:
    PyHost_ph_ICol();
};

bool wrpPye_is_not_valid_icollection(std::string& message);
const PyHostState& wrpPye_icol_host_state();
