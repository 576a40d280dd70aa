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

class PyHost_ph_ArrList : public PyHostPlaceholder<29> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiArrayList";
    static const PyHost_ph_ArrList& get_instance();

    // The element count, negative (with an error pending) on failure.
    int32_t sq_length(void* handle) const { return entry<int32_t (*)(void*)>(0)(handle); }
    void add(void* handle, VariantArg* value) const {
        entry<void (*)(void*, VariantArg*)>(1)(handle, value);
    }
    // Non-zero when an element was removed.
    int32_t remove(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(2)(handle, value);
    }
    void clear(void* handle) const { entry<void (*)(void*)>(3)(handle); }
    int32_t sq_contains(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(4)(handle, value);
    }
    // 0 element in *item, 2 index out of range, else failure.
    int32_t sq_item(void* handle, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, PyObject**)>(5)(handle, index, item);
    }
    // The element, NULL on failure.
    PyObject* sq_item_nocheck(void* handle, int32_t index) const {
        return entry<PyObject* (*)(void*, int32_t)>(6)(handle, index);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_ssitem(void* handle, int32_t index, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, VariantArg*)>(7)(handle, index, value);
    }
    void sq_ssitem_nocheck(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(8)(handle, index, value);
    }
    void insert(void* handle, int32_t index, VariantArg* value) const {
        entry<void (*)(void*, int32_t, VariantArg*)>(9)(handle, index, value);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t remove_at(void* handle, int32_t index) const {
        return entry<int32_t (*)(void*, int32_t)>(10)(handle, index);
    }
    // 0 element in *item, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* handle, int32_t index_given, int32_t index, PyObject** item) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, PyObject**)>(11)(handle, index_given,
                                                                            index, item);
    }
    // 1 when done; anything else: not handled.
    int32_t sq_inplace_concat(void* handle, VariantArg* source) const {
        return entry<int32_t (*)(void*, VariantArg*)>(12)(handle, source);
    }
    void sq_inplace_repeat(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(13)(handle, count);
    }
    // 1 when done; anything else: not handled.
    int32_t mp_subscript(void* handle, VariantArg* source, int32_t start, int32_t count,
                         int32_t step) const {
        return entry<int32_t (*)(void*, VariantArg*, int32_t, int32_t, int32_t)>(14)(
            handle, source, start, count, step);
    }
    void mp_remove(void* handle, int32_t start, int32_t count, int32_t step) const {
        entry<void (*)(void*, int32_t, int32_t, int32_t)>(15)(handle, start, count, step);
    }
    void reverse(void* handle) const { entry<void (*)(void*)>(16)(handle); }
    void sort(void* handle, int32_t reverse) const {
        entry<void (*)(void*, int32_t)>(17)(handle, reverse);
    }
    int32_t index_by(void* handle, int32_t start_given, int32_t start, int32_t stop_given,
                     int32_t stop, VariantArg* value) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, VariantArg*)>(18)(
            handle, start_given, start, stop_given, stop, value);
    }
    int32_t count_of(void* handle, VariantArg* value) const {
        return entry<int32_t (*)(void*, VariantArg*)>(19)(handle, value);
    }
    // No result; a failure is a pending error.
    void ensure_capacity(void* handle, int32_t count) const {
        entry<void (*)(void*, int32_t)>(20)(handle, count);
    }
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(21)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(22)(sequence);
    }
    PyShPhTypeApi type_api() const { return type_api_at({23, true, true}); }
    // The element entry points as a table of the list operations.
    PyShPhListApi list_api(lenfunc length) const;

private:
    PyHost_ph_ArrList();
};

bool wrpPye_is_not_valid_arrlist(std::string& message);
const PyHostState& wrpPye_arrlist_host_state();
