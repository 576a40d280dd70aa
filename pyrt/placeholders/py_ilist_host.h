// Host class of the IList placeholder (a managed non-generic IList): the
// managed helper class "Korvex.Marlux.Interop.SiApiCntList". Indexes,
// counts and steps are signed 32-bit; statuses as each operation says.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_list_ops.h"
#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order.
#define WRPPYE_ILIST_ENTRIES(X)     \
    X(SqGetItem)                    \
    X(SqGetItemNoCheck)             \
    X(SqSetItem)                    \
    X(SqSetItemNoCheck)             \
    X(Add)                          \
    X(Insert)                       \
    X(Remove)                       \
    X(RemoveAt)                     \
    X(Pop)                          \
    X(Clear)                        \
    WRPPYE_LIST_BULK_ENTRIES(X)     \
    X(SqContains)                   \
    X(CountOf)                      \
    X(CreateInstanceFromPyList)     \
    X(CreateInstanceFromPySequence) \
    WRPPYE_PH_TYPE_ENTRIES(X)

struct PyShPhIListEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ILIST_ENTRIES);
};

class PyHost_ph_IList : public PyHostPlaceholder<PyShPhIListEntries> {
    using At = PyShPhIListEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCntList";
    static const PyHost_ph_IList& get_instance();

    // 0 element in *item, 2 index out of range, else failure.
    int32_t sq_getitem(void* handle, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, PyObject**)>(At::SqGetItem)(handle, index, item);
    }
    // The element, NULL on failure.
    PyObject* sq_getitem_nocheck(void* handle, int32_t index) const {
        return entry<PyObject* (*)(void*, int32_t)>(At::SqGetItemNoCheck)(handle, index);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_setitem(void* handle, int32_t index, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, VariantArg*)>(At::SqSetItem)(handle, index, value);
    }
    void sq_setitem_nocheck(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(At::SqSetItemNoCheck)(handle, index, value);
    }
    void add(void* handle, VariantArg* value) const {
        entry<void (*)(void*, VariantArg*)>(At::Add)(handle, value);
    }
    void insert(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(At::Insert)(handle, index, value);
    }
    // Non-zero when an element was removed.
    int32_t remove(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::Remove)(handle, value);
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
    void clear(void* handle) const { entry<void (*)(void*)>(At::Clear)(handle); }
    // 1 when done; anything else: not handled.
    int32_t sq_inplaceconcat(void* handle, VariantArg* source) const {
        return entry<int32_t (*)(void*, VariantArg*)>(At::SqInplaceConcat)(handle, source);
    }
    void sq_inplacerepeat(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(At::SqInplaceRepeat)(handle, count);
    }
    // 1 when done; anything else: not handled.
    int32_t mp_set_items(void* handle, VariantArg* source, int32_t start, int32_t count,
                         int32_t step) const {
        return entry<int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t)>(At::MpSetItems)(
            handle, source, start, count, step);
    }
    void mp_remove_items(void* handle, int32_t start, int32_t count, int32_t step) const {
        entry<void (*)(void*, int32_t, int32_t, int32_t)>(At::MpRemoveItems)(handle, start, count,
                                                                             step);
    }
    void reverse(void* handle) const { entry<void (*)(void*)>(At::Reverse)(handle); }
    void sort(void* handle, int32_t reverse) const {
        entry<void (*)(void*, int32_t)>(At::Sort)(handle, reverse);
    }
    // The index of the first equal element, negative when none.
    int32_t index_by(void* handle, int32_t start_given, int32_t start, int32_t stop_given,
                     int32_t stop, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, VariantArg*)>(
            At::IndexBy)(handle, start_given, start, stop_given, stop, value);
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
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPySequence)(sequence);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_variant); }
    // The element entry points as a table of the shared list operations,
    // with `length` as its length function.
    PyShPhListApi list_api(lenfunc length) const;

private:
    PyHost_ph_IList();
};

bool wrpPye_is_not_valid_ilist(std::string& message);
const PyHostState& wrpPye_ilist_host_state();
