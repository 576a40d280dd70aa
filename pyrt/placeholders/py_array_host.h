// Host class of the Array placeholder (a managed System.Array of any
// element type): the managed helper class "Korvex.Marlux.Interop.SiApiArray".
// Indexes, counts and steps are signed 32-bit; statuses as for IList.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_list_ops.h"
#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order: the array
// helper's (py_list_ops.h), its own, then the type helpers.
#define WRPPYE_ARRAY_ENTRIES(X)     \
    WRPPYE_ARRAY_HELPER_ENTRIES(X)  \
    X(CreateInstanceFromPyList)     \
    X(CreateInstanceFromPySequence) \
    WRPPYE_PH_REINTERPRET_TYPE_ENTRIES(X)

struct PyShPhArrayEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ARRAY_ENTRIES);
};

class PyHost_ph_Array : public PyHostPlaceholder<PyShPhArrayEntries> {
    using At = PyShPhArrayEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiArray";
    static const PyHost_ph_Array& get_instance();

    // The element count, negative (with an error pending) on failure.
    int32_t sq_length(void* handle) const {
        return entry<int32_t (*)(void*)>(At::SqLength)(handle);
    }
    int32_t sq_contains(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::SqContains)(handle, value);
    }
    // 0 element in *item, 2 index out of range, else failure.
    int32_t sq_item(void* handle, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, PyObject**)>(At::SqGetItem)(handle, index, item);
    }
    // The element, NULL on failure.
    PyObject* sq_item_nocheck(void* handle, int32_t index) const {
        return entry<PyObject* (*)(void*, int32_t)>(At::SqGetItemNoCheck)(handle, index);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_ssitem(void* handle, int32_t index, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, VariantArg*)>(At::SqSetItem)(handle, index, value);
    }
    void sq_ssitem_nocheck(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(At::SqSetItemNoChek)(handle, index, value);
    }
    // 1 when done; anything else: not handled.
    int32_t mp_subscript(void* handle, VariantArg* source, int32_t start, int32_t count,
                         int32_t step) const {
        return entry<int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t)>(At::MpSetItems)(
            handle, source, start, count, step);
    }
    void reverse(void* handle) const { entry<void (*)(void*)>(At::Reverse)(handle); }
    void sort(void* handle, int32_t reverse) const {
        entry<void (*)(void*, int32_t)>(At::Sort)(handle, reverse);
    }
    int32_t index_by(void* handle, int32_t start_given, int32_t start, int32_t stop_given,
                     int32_t stop, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, VariantArg*)>(
            At::IndexBy)(handle, start_given, start, stop_given, stop, value);
    }
    int32_t count_of(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::CountOf)(handle, value);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyList)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPySequence)(sequence);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_handle); }
    // The element entry points as a fixed-size table of the list operations.
    PyShPhListApi list_api(lenfunc length) const;

private:
    PyHost_ph_Array();
};

bool wrpPye_is_not_valid_array(std::string& message);
const PyHostState& wrpPye_array_host_state();
