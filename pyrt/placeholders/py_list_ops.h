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

#include "base/py_records.h"
#include "placeholders/py_placeholder.h"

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
    // Where that count is the helper's own entry point "SqLength" on self's
    // handle, the entry point, which the algorithms then call directly;
    // else null.
    int32_t (*sq_length)(void* handle);
    // The checked element read: the untyped kinds' entry point "SqGetItem"
    // (0 with the element in *item, 2 index out of range, else failure). A
    // typed table instead gives `read_item`, its element thunk, which calls
    // that entry point as `item_entry` and gives the element with status 0
    // and no error pending, else NULL with an error set (the status's, by
    // wrpPye_tybm_item_failed).
    int32_t (*sq_getitem)(void* handle, int32_t index, PyObject** item);
    PyObject* (*read_item)(void* entry, void* handle, int32_t index);
    void* item_entry;
    // The unchecked read of the element at an index known to be in range:
    // the untyped kinds' entry point "SqGetItemNoCheck" (the element, or
    // NULL on failure). A typed table instead gives `read_run`, its element
    // thunk, which calls that entry point as `nocheck_entry` for the k
    // elements at start, start + step, ... (inside the list as its length
    // last described it), each through self's handle as it is then, takes
    // them all before it converts any (numbers convert as they are read),
    // and puts each converted element into `slots`: 0, or -1 with an error
    // set (the slots of the elements converted until then filled, the
    // others untouched).
    PyObject* (*sq_getitem_nocheck)(void* handle, int32_t index);
    int (*read_run)(void* entry, PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t k,
                    PyObject** slots);
    void* nocheck_entry;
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
    // Whether the managed side builds each element's Python object in the
    // element read itself (the untyped kinds, where `read_run` is null, and
    // typed tables of str, bytes or object elements): such reads of several
    // elements run under a PyShCollectorHold, as nothing else keeps the
    // conversion of one from running Python code before the next is read.
    bool builds_objects;
};

// The converters' step for plain Python objects: a list (or subclass) is
// used through the list callbacks (kind 2), any other sized sequence through
// the sequence callbacks (kind 3); 1 when taken, 0 when not.
int wrpPye_tybm_list_fallback(PyObject* obj, VariantArg* out);

// Whether `obj` is a wrapper whose handle the managed side may be handed
// (one of this module's wrapper types, or a type with the host mark).
bool wrpPye_tybm_is_managed(PyObject* obj);

// A count that a managed SqLength returned: the count, or -1 with an error
// set (a negative count without an error raises RuntimeError).
Py_ssize_t wrpPye_tybm_length_result(int32_t count);

// A checked element read ("SqGetItem") that gave the status `status` (not
// 0): NULL, with IndexError "list index out of range" for 2, else the
// status's error (wrpPye_tybm_status_error).
PyObject* wrpPye_tybm_item_failed(int32_t status);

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

// The entry points that an array helper class (the Array placeholder's, a
// generic array's) binds first, in this order. "SqSetItemNoChek" is the
// managed name.
#define WRPPYE_ARRAY_HELPER_ENTRIES(X) \
    X(SqLength)                        \
    X(SqContains)                      \
    X(SqGetItem)                       \
    X(SqGetItemNoCheck)                \
    X(SqSetItem)                       \
    X(SqSetItemNoChek)                 \
    X(MpSetItems)                      \
    X(Reverse)                         \
    X(Sort)                            \
    X(IndexBy)                         \
    X(CountOf)

// Runs of entry points that the list helper classes bind in this order:
// the bulk operations, and the item operations around them (the
// ArrayList's, a generic List's and a generic IList's). "SqSetItemNoChek"
// is the managed name.
#define WRPPYE_LIST_BULK_ENTRIES(X) \
    X(SqInplaceConcat)              \
    X(SqInplaceRepeat)              \
    X(MpSetItems)                   \
    X(MpRemoveItems)                \
    X(Reverse)                      \
    X(Sort)                         \
    X(IndexBy)
#define WRPPYE_LIST_ITEM_ENTRIES(X) \
    X(SqGetItem)                    \
    X(SqGetItemNoCheck)             \
    X(SqSetItem)                    \
    X(SqSetItemNoChek)              \
    X(Insert)                       \
    X(RemoveAt)                     \
    X(Pop)                          \
    WRPPYE_LIST_BULK_ENTRIES(X)     \
    X(CountOf)

// The entry points that a list helper class (the ArrayList's, a generic
// List's) binds first, in this order.
#define WRPPYE_LIST_HELPER_ENTRIES(X) \
    X(SqLength)                       \
    X(Add)                            \
    X(Remove)                         \
    X(Clear)                          \
    X(SqContains)                     \
    WRPPYE_LIST_ITEM_ENTRIES(X)       \
    X(EnsureCapacity)

struct PyShListHelperEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_LIST_HELPER_ENTRIES);
};

// The table of a helper whose entry points begin with those of
// PyShListHelperEntries (`slots` its bound entry points): each entry point
// as it is (their elements VariantArgs), a run deleted from its lowest
// index. A typed list puts its element thunks over the element entries.
PyShPhListApi wrpPye_tybm_list_helper_api(void* const* slots, lenfunc length);

// The slot and method functions of a list-like type K, over its table
// `K::api()` and its length slot `K::length`: each is one call of the
// operation above. `K::kResizing` says whether the type grows and shrinks
// (its in-place concatenation and repetition slots, and the resizing
// methods).
template <class K>
struct PyShListSlots {
    // `K::api()` as the read slots take it: kept after their first call,
    // so an item read makes no call for it (the GIL is held between the
    // test and the store).
    static const PyShPhListApi& read_api() {
        const PyShPhListApi* api = s_read_api;
        return __builtin_expect(api != nullptr, 1) ? *api : first_read_api();
    }
    __attribute__((noinline, cold)) static const PyShPhListApi& first_read_api() {
        s_read_api = &K::api();
        return *s_read_api;
    }
    static inline const PyShPhListApi* s_read_api = nullptr;

    static PyObject* length_get(PyObject* self, void*) {
        const Py_ssize_t n = K::length(self);
        return n < 0 ? nullptr : PyLong_FromSsize_t(n);
    }
    static PyObject* sq_item(PyObject* self, Py_ssize_t i) {
        return wrpPye_tybm_list_item(read_api(), self, i);
    }
    static int sq_ass_item(PyObject* self, Py_ssize_t i, PyObject* v) {
        return wrpPye_tybm_list_ass_item(K::api(), self, i, v);
    }
    static int sq_contains_slot(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_contains(K::api(), self, v);
    }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t n) {
        return wrpPye_tybm_list_repeat(K::api(), self, n);
    }
    static PyObject* sq_concat(PyObject* self, PyObject* other) {
        return wrpPye_tybm_list_concat(K::api(), self, other);
    }
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* other) {
        return wrpPye_tybm_list_inplace_concat(K::api(), self, other);
    }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) {
        return wrpPye_tybm_list_inplace_repeat(K::api(), self, n);
    }
    static PyObject* mp_subscript(PyObject* self, PyObject* key) {
        return wrpPye_tybm_list_subscript(read_api(), self, key);
    }
    static int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* v) {
        return wrpPye_tybm_list_ass_subscript(K::api(), self, key, v);
    }
    static PyObject* extend(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_extend(K::api(), self, v);
    }
    static PyObject* append(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_append(K::api(), self, v);
    }
    static PyObject* insert_method(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_insert(K::api(), self, args);
    }
    static PyObject* remove_method(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_remove(K::api(), self, v);
    }
    static PyObject* pop_method(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_pop(K::api(), self, args);
    }
    static PyObject* clear(PyObject* self, PyObject*) {
        return wrpPye_tybm_list_clear(K::api(), self);
    }
    static PyObject* index(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_index(K::api(), self, args);
    }
    static PyObject* count(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_count(K::api(), self, v);
    }
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) {
        return wrpPye_tybm_list_sort(K::api(), self, args, kwargs);
    }
    static PyObject* reverse(PyObject* self, PyObject*) {
        return wrpPye_tybm_list_reverse(K::api(), self);
    }
    static PyObject* copy(PyObject* self, PyObject*) {
        return wrpPye_tybm_list_copy(K::api(), self);
    }
    static PyObject* contains(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_contains_method(K::api(), self, v);
    }

    // The slot tables of the type (one set per K).
    static PySequenceMethods* sequence() {
        static PySequenceMethods m = [] {
            PySequenceMethods s{};
            s.sq_length = K::length;
            s.sq_concat = sq_concat;
            s.sq_repeat = sq_repeat;
            s.sq_item = sq_item;
            s.sq_ass_item = sq_ass_item;
            s.sq_contains = sq_contains_slot;
            if (K::kResizing) {
                s.sq_inplace_concat = sq_inplace_concat;
                s.sq_inplace_repeat = sq_inplace_repeat;
            }
            return s;
        }();
        return &m;
    }
    static PyMappingMethods* mapping() {
        static PyMappingMethods m = [] {
            PyMappingMethods s{};
            s.mp_length = K::length;
            s.mp_subscript = mp_subscript;
            s.mp_ass_subscript = mp_ass_subscript;
            return s;
        }();
        return &m;
    }
    static PyGetSetDef* getset() {
        static PyGetSetDef g[] = {
            {const_cast<char*>("length"), length_get, nullptr, nullptr, nullptr},
            {nullptr, nullptr, nullptr, nullptr, nullptr},
        };
        return g;
    }
};

// The methods of a list-like type K that every one has, in table order.
#define WRPPYE_LIST_READ_METHODS(K)                                                         \
    {"index", K::index, METH_VARARGS, nullptr}, {"count", K::count, METH_O, nullptr},       \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(K::sort)),      \
         METH_VARARGS | METH_KEYWORDS, nullptr},                                            \
        {"reverse", K::reverse, METH_NOARGS, nullptr},                                      \
        {"copy", K::copy, METH_NOARGS, nullptr}, {"contains", K::contains, METH_O, nullptr}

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
