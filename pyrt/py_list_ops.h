// The element operations of the list-like placeholders (IList, ColBase,
// Array, ArrayList), compiled once: each works on a table of the managed
// entry points of one helper class. A kind's slot and method functions are
// one-line calls with its table.
//
// A table without the resizing entry points (Array) refuses deletions with
// ValueError "elements removing not supported".
#pragma once

#include <Python.h>

#include <cstdint>

#include "py_records.h"

// One element argument on the caller's stack, in the exchange form of a
// table's element type (a VariantArg for the untyped kinds, a number, a
// value record, a handle or a byte[] builder for the generic arrays).
struct PyShElem {
    alignas(16) unsigned char bytes[128];
};

// How a table's elements are converted: `from_py` fills the element from a
// Python value ("O&": 1, or 0 with an error set); `release`, where given,
// runs after the managed call that used it, also after a failed conversion.
// A null `from_py` converts into a VariantArg.
struct PyShElemConv {
    int (*from_py)(PyObject* value, PyShElem* elem);
    void (*release)(PyShElem* elem);
};

struct PyShPhListApi {
    // The element count of self (the kind's length slot): -1 with an error set.
    lenfunc length;
    int32_t (*sq_getitem)(void* handle, int32_t index, PyObject** item);
    PyObject* (*sq_getitem_nocheck)(void* handle, int32_t index);
    int32_t (*sq_setitem)(void* handle, int32_t index, PyShElem* value);
    void (*sq_setitem_nocheck)(void* handle, int32_t index, PyShElem* value);
    int32_t (*sq_contains)(void* handle, PyShElem* value);
    int32_t (*count_of)(void* handle, PyShElem* value);
    int32_t (*mp_set_items)(void* handle, VariantArg* source, int32_t start, int32_t count,
                            int32_t step);
    void (*reverse)(void* handle);
    void (*sort)(void* handle, int32_t reverse);
    int32_t (*index_by)(void* handle, int32_t start_given, int32_t start, int32_t stop_given,
                        int32_t stop, PyShElem* value);
    // Resizing; null in a fixed-size table.
    void (*add)(void* handle, PyShElem* value);
    void (*insert)(void* handle, int32_t index, PyShElem* value);
    int32_t (*remove)(void* handle, PyShElem* value);
    int32_t (*remove_at)(void* handle, int32_t index);
    int32_t (*pop)(void* handle, int32_t index_given, int32_t index, PyObject** item);
    void (*clear)(void* handle);
    int32_t (*sq_inplaceconcat)(void* handle, VariantArg* source);
    void (*sq_inplacerepeat)(void* handle, int32_t count);
    void (*mp_remove_items)(void* handle, int32_t start, int32_t count, int32_t step);
    // Called with the number of items before a bulk append; may be null.
    void (*ensure_capacity)(void* handle, int32_t count);
    // A contiguous deletion is passed as (lowest index, count, -1) rather
    // than from its highest index.
    bool remove_range_from_lowest;
    // Element conversion; zero for the untyped kinds.
    PyShElemConv elem;
};

// The converters' step for plain Python objects: a list (or subclass) is
// used through the list callbacks (kind 2), any other sized sequence through
// the sequence callbacks (kind 3); 1 when taken, 0 when not.
int wrpPye_tybm_list_fallback(PyObject* obj, VariantArg* out);

// A count that a managed SqLength returned: the count, or -1 with an error
// set (a negative count without an error raises RuntimeError).
Py_ssize_t wrpPye_tybm_length_result(int32_t count);

PyObject* wrpPye_tybm_list_item(const PyShPhListApi& api, PyObject* self, Py_ssize_t index);
int wrpPye_tybm_list_ass_item(const PyShPhListApi& api, PyObject* self, Py_ssize_t index,
                              PyObject* value);
int wrpPye_tybm_list_contains(const PyShPhListApi& api, PyObject* self, PyObject* value);
PyObject* wrpPye_tybm_list_repeat(const PyShPhListApi& api, PyObject* self, Py_ssize_t count);
PyObject* wrpPye_tybm_list_concat(const PyShPhListApi& api, PyObject* self, PyObject* other);
PyObject* wrpPye_tybm_list_inplace_concat(const PyShPhListApi& api, PyObject* self,
                                          PyObject* other);
PyObject* wrpPye_tybm_list_inplace_repeat(const PyShPhListApi& api, PyObject* self,
                                          Py_ssize_t count);
PyObject* wrpPye_tybm_list_subscript(const PyShPhListApi& api, PyObject* self, PyObject* key);
int wrpPye_tybm_list_ass_subscript(const PyShPhListApi& api, PyObject* self, PyObject* key,
                                   PyObject* value);

PyObject* wrpPye_tybm_list_append(const PyShPhListApi& api, PyObject* self, PyObject* value);
PyObject* wrpPye_tybm_list_insert(const PyShPhListApi& api, PyObject* self, PyObject* args);
PyObject* wrpPye_tybm_list_extend(const PyShPhListApi& api, PyObject* self, PyObject* other);
PyObject* wrpPye_tybm_list_remove(const PyShPhListApi& api, PyObject* self, PyObject* value);
PyObject* wrpPye_tybm_list_pop(const PyShPhListApi& api, PyObject* self, PyObject* args);
PyObject* wrpPye_tybm_list_clear(const PyShPhListApi& api, PyObject* self);
PyObject* wrpPye_tybm_list_index(const PyShPhListApi& api, PyObject* self, PyObject* args);
PyObject* wrpPye_tybm_list_count(const PyShPhListApi& api, PyObject* self, PyObject* value);
PyObject* wrpPye_tybm_list_contains_method(const PyShPhListApi& api, PyObject* self,
                                           PyObject* value);
PyObject* wrpPye_tybm_list_sort(const PyShPhListApi& api, PyObject* self, PyObject* args,
                                PyObject* kwargs);
PyObject* wrpPye_tybm_list_reverse(const PyShPhListApi& api, PyObject* self);
PyObject* wrpPye_tybm_list_copy(const PyShPhListApi& api, PyObject* self);

// The element slot and method functions wrpPye_bltp_<kind>_<op> of a
// list-like kind, declared in the kind's header: each is one call of the
// operation above with the kind's table, `<kind>_api()` of the defining file.
// The first macro gives what every list-like kind has, the second the
// resizing operations.
#define WRPPYE_PH_LIST_FUNCTIONS(kind)                                                     \
    PyObject* wrpPye_bltp_##kind##_sq_item(PyObject* self, Py_ssize_t index) {             \
        return wrpPye_tybm_list_item(kind##_api(), self, index);                           \
    }                                                                                      \
    int wrpPye_bltp_##kind##_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) { \
        return wrpPye_tybm_list_ass_item(kind##_api(), self, index, value);                \
    }                                                                                      \
    int wrpPye_bltp_##kind##_sq_contains(PyObject* self, PyObject* value) {                \
        return wrpPye_tybm_list_contains(kind##_api(), self, value);                       \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_sq_repeat(PyObject* self, Py_ssize_t count) {           \
        return wrpPye_tybm_list_repeat(kind##_api(), self, count);                         \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_sq_concat(PyObject* self, PyObject* other) {            \
        return wrpPye_tybm_list_concat(kind##_api(), self, other);                         \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_mp_subscript(PyObject* self, PyObject* key) {           \
        return wrpPye_tybm_list_subscript(kind##_api(), self, key);                        \
    }                                                                                      \
    int wrpPye_bltp_##kind##_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) { \
        return wrpPye_tybm_list_ass_subscript(kind##_api(), self, key, value);             \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_index(PyObject* self, PyObject* args) {                 \
        return wrpPye_tybm_list_index(kind##_api(), self, args);                           \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_count(PyObject* self, PyObject* value) {                \
        return wrpPye_tybm_list_count(kind##_api(), self, value);                          \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_contains(PyObject* self, PyObject* value) {             \
        return wrpPye_tybm_list_contains_method(kind##_api(), self, value);                \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_sort(PyObject* self, PyObject* args, PyObject* kwargs) { \
        return wrpPye_tybm_list_sort(kind##_api(), self, args, kwargs);                    \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_reverse(PyObject* self, PyObject*) {                    \
        return wrpPye_tybm_list_reverse(kind##_api(), self);                               \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_copy(PyObject* self, PyObject*) {                       \
        return wrpPye_tybm_list_copy(kind##_api(), self);                                  \
    }

#define WRPPYE_PH_RESIZING_LIST_FUNCTIONS(kind)                                            \
    PyObject* wrpPye_bltp_##kind##_sq_inplace_concat(PyObject* self, PyObject* other) {    \
        return wrpPye_tybm_list_inplace_concat(kind##_api(), self, other);                 \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_sq_inplace_repeat(PyObject* self, Py_ssize_t count) {   \
        return wrpPye_tybm_list_inplace_repeat(kind##_api(), self, count);                 \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_append(PyObject* self, PyObject* value) {               \
        return wrpPye_tybm_list_append(kind##_api(), self, value);                         \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_insert(PyObject* self, PyObject* args) {                \
        return wrpPye_tybm_list_insert(kind##_api(), self, args);                          \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_extend(PyObject* self, PyObject* other) {               \
        return wrpPye_tybm_list_extend(kind##_api(), self, other);                         \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_remove(PyObject* self, PyObject* value) {               \
        return wrpPye_tybm_list_remove(kind##_api(), self, value);                         \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_pop(PyObject* self, PyObject* args) {                   \
        return wrpPye_tybm_list_pop(kind##_api(), self, args);                             \
    }                                                                                      \
    PyObject* wrpPye_bltp_##kind##_clear(PyObject* self, PyObject*) {                      \
        return wrpPye_tybm_list_clear(kind##_api(), self);                                 \
    }
