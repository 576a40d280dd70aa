// Host class of the ICol placeholder (a managed non-generic ICollection):
// the managed helper class "Korvex.Marlux.Interop.SiApiCntCollection".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

class PyHost_ph_ICol : public PyHostPlaceholder<10> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCntCollection";
    static const PyHost_ph_ICol& get_instance();

    // The element count, negative (with an error pending) on failure.
    int32_t sq_length(void* handle) const { return entry<int32_t (*)(void*)>(0)(handle); }
    int32_t sq_contains(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(1)(handle, value);
    }
    int32_t count_of(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(2)(handle, value);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(3)(list);
    }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return entry<void* (*)(PyObject*)>(4)(iterable);
    }
    PyShPhTypeApi type_api() const { return type_api_at({5, false, false}); }

private:
    PyHost_ph_ICol();
};

bool wrpPye_is_not_valid_icollection(std::string& message);
const PyHostState& wrpPye_icol_host_state();
