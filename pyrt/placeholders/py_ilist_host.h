// Host class of the IList placeholder (a managed non-generic IList): the
// managed helper class "Korvex.Marlux.Interop.SiApiCntList". Indexes,
// counts and steps are signed 32-bit; statuses as each operation says.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_list_ops.h"
#include "placeholders/py_placeholder.h"

class PyHost_ph_IList : public PyHostPlaceholder<26> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCntList";
    static const PyHost_ph_IList& get_instance();

    // 0 element in *item, 2 index out of range, else failure.
    int32_t sq_getitem(void* handle, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, PyObject**)>(0)(handle, index, item);
    }
    // The element, NULL on failure.
    PyObject* sq_getitem_nocheck(void* handle, int32_t index) const {
        return entry<PyObject* (*)(void*, int32_t)>(1)(handle, index);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_setitem(void* handle, int32_t index, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, VariantArg*)>(2)(handle, index, value);
    }
    void sq_setitem_nocheck(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(3)(handle, index, value);
    }
    void add(void* handle, VariantArg* value) const {
        entry<void (*)(void*, VariantArg*)>(4)(handle, value);
    }
    void insert(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(5)(handle, index, value);
    }
    // Non-zero when an element was removed.
    int32_t remove(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(6)(handle, value);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t remove_at(void* handle, int32_t index) const {
        return entry<int32_t (*)(void*, int32_t)>(7)(handle, index);
    }
    // 0 element in *item, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* handle, int32_t index_given, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, PyObject**)>(8)(handle, index_given,
                                                                           index, item);
    }
    void clear(void* handle) const { entry<void (*)(void*)>(9)(handle); }
    // 1 when done; anything else: not handled.
    int32_t sq_inplaceconcat(void* handle, VariantArg* source) const {
        return entry<int32_t (*)(void*, VariantArg*)>(10)(handle, source);
    }
    void sq_inplacerepeat(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(11)(handle, count);
    }
    // 1 when done; anything else: not handled.
    int32_t mp_set_items(void* handle, VariantArg* source, int32_t start, int32_t count,
                         int32_t step) const {
        return entry<int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t)>(12)(
            handle, source, start, count, step);
    }
    void mp_remove_items(void* handle, int32_t start, int32_t count, int32_t step) const {
        entry<void (*)(void*, int32_t, int32_t, int32_t)>(13)(handle, start, count, step);
    }
    void reverse(void* handle) const { entry<void (*)(void*)>(14)(handle); }
    void sort(void* handle, int32_t reverse) const {
        entry<void (*)(void*, int32_t)>(15)(handle, reverse);
    }
    // The index of the first equal element, negative when none.
    int32_t index_by(void* handle, int32_t start_given, int32_t start, int32_t stop_given,
                     int32_t stop, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, VariantArg*)>(16)(
            handle, start_given, start, stop_given, stop, value);
    }
    int32_t sq_contains(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(17)(handle, value);
    }
    int32_t count_of(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(18)(handle, value);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(19)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(20)(sequence);
    }
    PyShPhTypeApi type_api() const { return type_api_at({21, false, false}); }
    // The element entry points as a table of the shared list operations,
    // with `length` as its length function.
    PyShPhListApi list_api(lenfunc length) const;

private:
    PyHost_ph_IList();
};

bool wrpPye_is_not_valid_ilist(std::string& message);
const PyHostState& wrpPye_ilist_host_state();
