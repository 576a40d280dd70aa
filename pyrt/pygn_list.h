// The generic List wrappers: the host class of a managed helper
// "SiApiList_<M8>" and the element thunks through which the list
// algorithms of py_list_ops work on a managed List of one element type.
//
// A list row is a catalogue row type with the list helper's name:
//
//   struct ListRow : Row {
//       static constexpr const char* kListHelper;  // "Korvex.Marlux.Generic.SiApiList_<M8>"
//   };
//
// Everything else (element conversion, the statuses, slices, extension)
// is the row's element form and the algorithms compiled once.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "py_list_ops.h"
#include "py_ph_classes.h"
#include "py_placeholder.h"
#include "pygn_core.h"

// The managed helper "SiApiList_<M8>": 27 entry points.
template <class Row>
class PyShGnListHost : public PyHostPlaceholder<27> {
public:
    using F = typename Row::Form;
    using E = typename F::Arg;
    using R = typename F::Out;
    static const PyShGnListHost& get_instance() {
        static const PyShGnListHost instance;
        return instance;
    }
    // The element count; negative (with an error pending) on failure.
    int32_t sq_length(void* h) const { return entry<int32_t (*)(void*)>(0)(h); }
    int32_t add(void* h, E e) const { return entry<int32_t (*)(void*, E)>(1)(h, e); }
    // Nonzero when an element equal to the value was removed.
    int32_t remove(void* h, E e) const { return entry<int32_t (*)(void*, E)>(2)(h, e); }
    int32_t clear(void* h) const { return entry<int32_t (*)(void*)>(3)(h); }
    int32_t sq_contains(void* h, E e) const { return entry<int32_t (*)(void*, E)>(4)(h, e); }
    // 0 element in *out, 2 index out of range, else failure.
    int32_t sq_item(void* h, int32_t i, R* out) const {
        return entry<int32_t (*)(void*, int32_t, R*)>(5)(h, i, out);
    }
    R sq_item_nocheck(void* h, int32_t i) const { return entry<R (*)(void*, int32_t)>(6)(h, i); }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_ssitem(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(7)(h, i, e);
    }
    int32_t sq_ssitem_nocheck(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(8)(h, i, e);
    }
    int32_t insert(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(9)(h, i, e);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t remove_at(void* h, int32_t i) const { return entry<int32_t (*)(void*, int32_t)>(10)(h, i); }
    // 0 element in *out, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* h, int32_t has_index, int32_t i, R* out) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, R*)>(11)(h, has_index, i, out);
    }
    // 1 when done; anything else without an error: not handled.
    int32_t sq_inplace_concat(void* h, void* source) const {
        return entry<int32_t (*)(void*, void*)>(12)(h, source);
    }
    int32_t sq_inplace_repeat(void* h, int32_t count) const {
        return entry<int32_t (*)(void*, int32_t)>(13)(h, count);
    }
    // "MpSetItems": 1 when done; anything else without an error: not handled.
    int32_t mp_subscript(void* h, void* source, int32_t start, int32_t count, int32_t step) const {
        return entry<int32_t (*)(void*, void*, int32_t, int32_t, int32_t)>(14)(h, source, start,
                                                                             count, step);
    }
    // "MpRemoveItems": a step of -1 names the lowest index of the run.
    int32_t mp_remove(void* h, int32_t start, int32_t count, int32_t step) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t)>(15)(h, start, count, step);
    }
    int32_t reverse(void* h) const { return entry<int32_t (*)(void*)>(16)(h); }
    int32_t sort(void* h, int32_t reverse) const {
        return entry<int32_t (*)(void*, int32_t)>(17)(h, reverse);
    }
    // The index found, or negative for none.
    int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     E e) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, E)>(18)(
            h, has_start, start, has_stop, stop, e);
    }
    int32_t count_of(void* h, E e) const { return entry<int32_t (*)(void*, E)>(19)(h, e); }
    int32_t ensure_capacity(void* h, int32_t count) const {
        return entry<int32_t (*)(void*, int32_t)>(20)(h, count);
    }
    int32_t btp_TypeOf(void** type) const { return entry<int32_t (*)(void**)>(21)(type); }
    int32_t btp_CastTo(const VariantArg* value, void** out) const {
        return entry<int32_t (*)(const VariantArg*, void**)>(22)(value, out);
    }
    int32_t btp_ReInterpretObj(void* h, void** out) const {
        return entry<int32_t (*)(void*, void**)>(23)(h, out);
    }
    int32_t btp_CastAs(void* h, void** out) const {
        return entry<int32_t (*)(void*, void**)>(24)(h, out);
    }
    int32_t btp_IsAssignable(void* h) const { return entry<int32_t (*)(void*)>(25)(h); }
    int32_t btp_AreSameProtoType(void* type) const { return entry<int32_t (*)(void*)>(26)(type); }

    // The entry points whose form does not depend on the element. Results
    // that the list algorithms do not read are dropped by the signatures.
    PyShPhListApi list_api(lenfunc length) const {
        PyShPhListApi api{};
        api.length = length;
        api.clear = entry<decltype(api.clear)>(3);
        api.remove_at = entry<decltype(api.remove_at)>(10);
        api.sq_inplaceconcat = entry<decltype(api.sq_inplaceconcat)>(12);
        api.sq_inplacerepeat = entry<decltype(api.sq_inplacerepeat)>(13);
        api.mp_set_items = entry<decltype(api.mp_set_items)>(14);
        api.mp_remove_items = entry<decltype(api.mp_remove_items)>(15);
        api.reverse = entry<decltype(api.reverse)>(16);
        api.sort = entry<decltype(api.sort)>(17);
        api.ensure_capacity = entry<decltype(api.ensure_capacity)>(20);
        api.remove_range_from_lowest = true;
        api.elem = pygn::elem_conv<F>();
        return api;
    }
    PyShPhTypeApi type_api() const {
        PyShPhTypeApi api;
        api.type_of = entry<decltype(api.type_of)>(21);
        api.cast_to = entry<decltype(api.cast_to)>(22);
        api.reinterpret_obj = entry<decltype(api.reinterpret_obj)>(23);
        api.cast_as_handle = entry<decltype(api.cast_as_handle)>(24);
        api.is_assignable_handle = entry<decltype(api.is_assignable_handle)>(25);
        api.are_same_proto_type = entry<decltype(api.are_same_proto_type)>(26);
        return api;
    }

private:
    PyShGnListHost()
        : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kListHelper, kNames) {}
    // "SqSetItemNoChek" is the managed name.
    static constexpr const char* const kNames[27] = {
        "SqLength",        "Add",             "Remove",           "Clear",
        "SqContains",      "SqGetItem",       "SqGetItemNoCheck", "SqSetItem",
        "SqSetItemNoChek", "Insert",          "RemoveAt",         "Pop",
        "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",       "MpRemoveItems",
        "Reverse",         "Sort",            "IndexBy",          "CountOf",
        "EnsureCapacity",  "btp_TypeOf",      "btp_CastTo",       "btp_ReInterpretObj",
        "btp_CastAs",      "btp_IsAssignable", "btp_AreSameProtoType",
    };
};

// The element thunks of a list and the slot functions that hand them to
// the list algorithms.
template <class Row>
struct PyShGnList {
    using F = typename Row::Form;
    using Host = PyShGnListHost<Row>;
    using Out = typename F::Out;

    static const Host& host() { return Host::get_instance(); }

    // A status call that wrote an element: 0 with *item the element (NULL
    // when its conversion failed), else the status with nothing kept.
    static int32_t take(int32_t status, Out* out, PyObject** item) {
        if (status != 0) {
            F::discard(out);
            return status;
        }
        *item = PyShGnArray<Row>::result(out);
        return 0;
    }
    static int32_t sq_getitem(void* h, int32_t i, PyObject** item) {
        Out out{};
        return take(host().sq_item(h, i, &out), &out, item);
    }
    static PyObject* sq_getitem_nocheck(void* h, int32_t i) {
        Out out = host().sq_item_nocheck(h, i);
        return PyShGnArray<Row>::result(&out);
    }
    static int32_t pop(void* h, int32_t has_index, int32_t i, PyObject** item) {
        Out out{};
        return take(host().pop(h, has_index, i, &out), &out, item);
    }
    static int32_t sq_setitem(void* h, int32_t i, PyShElem* e) {
        return host().sq_ssitem(h, i, F::arg(e));
    }
    static void sq_setitem_nocheck(void* h, int32_t i, PyShElem* e) {
        host().sq_ssitem_nocheck(h, i, F::arg(e));
    }
    static int32_t sq_contains(void* h, PyShElem* e) { return host().sq_contains(h, F::arg(e)); }
    static int32_t count_of(void* h, PyShElem* e) { return host().count_of(h, F::arg(e)); }
    static int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop,
                            int32_t stop, PyShElem* e) {
        return host().index_by(h, has_start, start, has_stop, stop, F::arg(e));
    }
    static void add(void* h, PyShElem* e) { host().add(h, F::arg(e)); }
    static void insert(void* h, int32_t i, PyShElem* e) { host().insert(h, i, F::arg(e)); }
    static int32_t remove(void* h, PyShElem* e) { return host().remove(h, F::arg(e)); }

    static const PyShPhListApi& api() {
        static const PyShPhListApi table = [] {
            PyShPhListApi t = host().list_api(length);
            t.sq_getitem = sq_getitem;
            t.sq_getitem_nocheck = sq_getitem_nocheck;
            t.sq_setitem = sq_setitem;
            t.sq_setitem_nocheck = sq_setitem_nocheck;
            t.sq_contains = sq_contains;
            t.count_of = count_of;
            t.index_by = index_by;
            t.add = add;
            t.insert = insert;
            t.remove = remove;
            t.pop = pop;
            return t;
        }();
        return table;
    }

    // Slots and methods of `_ListWrapper_<M8>`.
    static Py_ssize_t length(PyObject* self) {
        return wrpPye_tybm_length_result(host().sq_length(wrpPye_tybm_handle(self)));
    }
    static PyObject* length_get(PyObject* self, void*) {
        const Py_ssize_t n = length(self);
        return n < 0 ? nullptr : PyLong_FromSsize_t(n);
    }
    static PyObject* sq_item(PyObject* self, Py_ssize_t i) {
        return wrpPye_tybm_list_item(api(), self, i);
    }
    static int sq_ass_item(PyObject* self, Py_ssize_t i, PyObject* v) {
        return wrpPye_tybm_list_ass_item(api(), self, i, v);
    }
    static int sq_contains_slot(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_contains(api(), self, v);
    }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t n) {
        return wrpPye_tybm_list_repeat(api(), self, n);
    }
    static PyObject* sq_concat(PyObject* self, PyObject* other) {
        return wrpPye_tybm_list_concat(api(), self, other);
    }
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* other) {
        return wrpPye_tybm_list_inplace_concat(api(), self, other);
    }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) {
        return wrpPye_tybm_list_inplace_repeat(api(), self, n);
    }
    static PyObject* mp_subscript(PyObject* self, PyObject* key) {
        return wrpPye_tybm_list_subscript(api(), self, key);
    }
    static int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* v) {
        return wrpPye_tybm_list_ass_subscript(api(), self, key, v);
    }
    static PyObject* extend(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_extend(api(), self, v);
    }
    static PyObject* append(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_append(api(), self, v);
    }
    static PyObject* insert_method(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_insert(api(), self, args);
    }
    static PyObject* remove_method(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_remove(api(), self, v);
    }
    static PyObject* pop_method(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_pop(api(), self, args);
    }
    static PyObject* clear(PyObject* self, PyObject*) { return wrpPye_tybm_list_clear(api(), self); }
    static PyObject* index(PyObject* self, PyObject* args) {
        return wrpPye_tybm_list_index(api(), self, args);
    }
    static PyObject* count(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_count(api(), self, v);
    }
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) {
        return wrpPye_tybm_list_sort(api(), self, args, kwargs);
    }
    static PyObject* reverse(PyObject* self, PyObject*) {
        return wrpPye_tybm_list_reverse(api(), self);
    }
    static PyObject* copy(PyObject* self, PyObject*) { return wrpPye_tybm_list_copy(api(), self); }
    static PyObject* contains(PyObject* self, PyObject* v) {
        return wrpPye_tybm_list_contains_method(api(), self, v);
    }

    static PyShPhTypeApi type_api() { return host().type_api(); }
    static bool host_is_not_valid(std::string& message) {
        return wrpPye_tybm_host_is_not_valid<Host>(message);
    }
};

// The slot tables of a list type (one set per instantiation).
template <class Row>
struct PyShGnListTables {
    using L = PyShGnList<Row>;
    static PySequenceMethods* sequence() {
        static PySequenceMethods m = [] {
            PySequenceMethods s{};
            s.sq_length = L::length;
            s.sq_concat = L::sq_concat;
            s.sq_repeat = L::sq_repeat;
            s.sq_item = L::sq_item;
            s.sq_ass_item = L::sq_ass_item;
            s.sq_contains = L::sq_contains_slot;
            s.sq_inplace_concat = L::sq_inplace_concat;
            s.sq_inplace_repeat = L::sq_inplace_repeat;
            return s;
        }();
        return &m;
    }
    static PyMappingMethods* mapping() {
        static PyMappingMethods m = [] {
            PyMappingMethods s{};
            s.mp_length = L::length;
            s.mp_subscript = L::mp_subscript;
            s.mp_ass_subscript = L::mp_ass_subscript;
            return s;
        }();
        return &m;
    }
    static PyGetSetDef* getset() {
        static PyGetSetDef g[] = {
            {const_cast<char*>("length"), L::length_get, nullptr, nullptr, nullptr},
            {nullptr, nullptr, nullptr, nullptr, nullptr},
        };
        return g;
    }
};

// The list methods after the type helpers, in table order.
#define WRPPYGN_LIST_METHODS(L)                                                             \
    {"extend", L::extend, METH_O, nullptr}, {"append", L::append, METH_O, nullptr},         \
        {"insert", L::insert_method, METH_VARARGS, nullptr},                                \
        {"remove", L::remove_method, METH_O, nullptr},                                      \
        {"pop", L::pop_method, METH_VARARGS, nullptr},                                      \
        {"clear", L::clear, METH_NOARGS, nullptr}, {"index", L::index, METH_VARARGS, nullptr}, \
        {"count", L::count, METH_O, nullptr},                                               \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(L::sort)),      \
         METH_VARARGS | METH_KEYWORDS, nullptr},                                            \
        {"reverse", L::reverse, METH_NOARGS, nullptr},                                      \
        {"copy", L::copy, METH_NOARGS, nullptr}, {"contains", L::contains, METH_O, nullptr}, \
    {                                                                                       \
        nullptr, nullptr, 0, nullptr                                                        \
    }

// The converter of a generic List: None, the own type, a reference-type
// wrapper the managed helper accepts, a list (kind 2) or a sized sequence
// (kind 3); 1, or 0 with an error set.
inline int wrpPygn_tybm_convert_list(const PyShPhKind& kind, PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(kind, "can't build List value from '%s'", value, out);
}

// A List result (the record the managed side filled) as its declared list
// type: None for a null list.
inline PyObject* wrpPygn_tybm_list_result(const PyCollectionArg& out, PyTypeObject* type) {
    return fn_conv_clr_btpobj_to_py_btpobj(out, type);
}
