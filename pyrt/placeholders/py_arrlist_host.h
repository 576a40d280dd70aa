// Host class of the ArrList placeholder (a managed
// System.Collections.ArrayList): the managed helper class
// "Korvex.Marlux.Interop.SiApiArrayList". Indexes, counts and steps are
// signed 32-bit; statuses as for IList.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_list_ops.h"
#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order: the list helper's
// (py_list_ops.h), its own, then the type helpers.
#define WRPPYE_ARRLIST_ENTRIES(X)   \
    WRPPYE_LIST_HELPER_ENTRIES(X)   \
    X(CreateInstanceFromPyList)     \
    X(CreateInstanceFromPySequence) \
    WRPPYE_PH_REINTERPRET_TYPE_ENTRIES(X)

struct PyShPhArrListEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ARRLIST_ENTRIES);
};
static_assert(wrpPye_tybm_starts_with<PyShPhArrListEntries, PyShListHelperEntries>(),
              "the list helper's layout first");

class PyHost_ph_ArrList : public PyHostPlaceholder<PyShPhArrListEntries> {
    using At = PyShPhArrListEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiArrayList";
    static const PyHost_ph_ArrList& get_instance();

    // The element count, negative (with an error pending) on failure.
    int32_t sq_length(void* handle) const {
        return entry<int32_t (*)(void*)>(At::SqLength)(handle);
    }
    void add(void* handle, VariantArg* value) const {
        entry<void (*)(void*, VariantArg*)>(At::Add)(handle, value);
    }
    // Non-zero when an element was removed.
    int32_t remove(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::Remove)(handle, value);
    }
    void clear(void* handle) const { entry<void (*)(void*)>(At::Clear)(handle); }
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
    void insert(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(At::Insert)(handle, index, value);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t remove_at(void* handle, int32_t index) const {
        return entry<int32_t (*)(void*, int32_t)>(At::RemoveAt)(handle, index);
    }
    // 0 element in *item, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* handle, int32_t index_given, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, PyObject**)>(At::Pop)(handle, index_given,
                                                                                index, item);
    }
    // 1 when done; anything else: not handled.
    int32_t sq_inplace_concat(void* handle, VariantArg* source) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::SqInplaceConcat)(handle, source);
    }
    void sq_inplace_repeat(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(At::SqInplaceRepeat)(handle, count);
    }
    // 1 when done; anything else: not handled.
    int32_t mp_subscript(void* handle, VariantArg* source, int32_t start, int32_t count,
                         int32_t step) const {
        return entry<int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t)>(At::MpSetItems)(
            handle, source, start, count, step);
    }
    void mp_remove(void* handle, int32_t start, int32_t count, int32_t step) const {
        entry<void (*)(void*, int32_t, int32_t, int32_t)>(At::MpRemoveItems)(handle, start, count,
                                                                             step);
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
    // No result; a failure is a pending error.
    void ensure_capacity(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(At::EnsureCapacity)(handle, count);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyList)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPySequence)(sequence);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_handle); }
    // The element entry points as a table of the list operations.
    PyShPhListApi list_api(lenfunc length) const;

private:
    PyHost_ph_ArrList();
};

bool wrpPye_is_not_valid_arrlist(std::string& message);
const PyHostState& wrpPye_arrlist_host_state();
