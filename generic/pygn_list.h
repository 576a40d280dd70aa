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

#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"
#include "placeholders/py_placeholder.h"
#include "pygn_core.h"

// The entry points of the helper "SiApiList_<M8>", in binding order: the
// list helper's (py_list_ops.h), then the type helpers.
#define WRPPYGN_LIST_ENTRIES(X)   \
    WRPPYE_LIST_HELPER_ENTRIES(X) \
    WRPPYGN_COLLECTION_TYPE_ENTRIES(X)

struct PyShGnListEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_LIST_ENTRIES);
};
static_assert(wrpPye_tybm_starts_with<PyShGnListEntries, PyShListHelperEntries>(),
              "the list helper's layout first");

// The managed helper "SiApiList_<M8>".
template <class Row>
class PyShGnListHost : public PyHostPlaceholder<PyShGnListEntries> {
    using At = PyShGnListEntries;

public:
    using F = typename Row::Form;
    using E = typename F::Arg;
    using R = typename F::Out;
    static const PyShGnListHost& get_instance() {
        static const PyShGnListHost instance;
        return instance;
    }
    // The element count; negative (with an error pending) on failure.
    int32_t sq_length(void* h) const { return entry<int32_t (*)(void*)>(At::SqLength)(h); }
    int32_t add(void* h, E e) const { return entry<int32_t (*)(void*, E)>(At::Add)(h, e); }
    // Nonzero when an element equal to the value was removed.
    int32_t remove(void* h, E e) const { return entry<int32_t (*)(void*, E)>(At::Remove)(h, e); }
    int32_t clear(void* h) const { return entry<int32_t (*)(void*)>(At::Clear)(h); }
    int32_t sq_contains(void* h, E e) const {
        return entry<int32_t (*)(void*, E)>(At::SqContains)(h, e);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_ssitem(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(At::SqSetItem)(h, i, e);
    }
    int32_t sq_ssitem_nocheck(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(At::SqSetItemNoChek)(h, i, e);
    }
    int32_t insert(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(At::Insert)(h, i, e);
    }
    // 0 done, 2 index out of range, else failure.
    int32_t remove_at(void* h, int32_t i) const {
        return entry<int32_t (*)(void*, int32_t)>(At::RemoveAt)(h, i);
    }
    // 0 element in *out, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* h, int32_t has_index, int32_t i, R* out) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, R*)>(At::Pop)(h, has_index, i, out);
    }
    // 1 when done; anything else without an error: not handled.
    int32_t sq_inplace_concat(void* h, void* source) const {
        return entry<int32_t (*)(void*, void*)>(At::SqInplaceConcat)(h, source);
    }
    int32_t sq_inplace_repeat(void* h, int32_t count) const {
        return entry<int32_t (*)(void*, int32_t)>(At::SqInplaceRepeat)(h, count);
    }
    // "MpSetItems": 1 when done; anything else without an error: not handled.
    int32_t mp_subscript(void* h, void* source, int32_t start, int32_t count, int32_t step) const {
        return entry<int32_t (*)(void*, void*, int32_t, int32_t, int32_t)>(At::MpSetItems)(
            h, source, start, count, step);
    }
    // "MpRemoveItems": a step of -1 names the lowest index of the run.
    int32_t mp_remove(void* h, int32_t start, int32_t count, int32_t step) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t)>(At::MpRemoveItems)(h, start,
                                                                                       count, step);
    }
    int32_t reverse(void* h) const { return entry<int32_t (*)(void*)>(At::Reverse)(h); }
    int32_t sort(void* h, int32_t reverse) const {
        return entry<int32_t (*)(void*, int32_t)>(At::Sort)(h, reverse);
    }
    // The index found, or negative for none.
    int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     E e) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, E)>(At::IndexBy)(
            h, has_start, start, has_stop, stop, e);
    }
    int32_t count_of(void* h, E e) const { return entry<int32_t (*)(void*, E)>(At::CountOf)(h, e); }
    int32_t ensure_capacity(void* h, int32_t count) const {
        return entry<int32_t (*)(void*, int32_t)>(At::EnsureCapacity)(h, count);
    }
    int32_t btp_TypeOf(void** type) const {
        return entry<int32_t (*)(void**)>(At::btp_TypeOf)(type);
    }
    int32_t btp_CastTo(const VariantArg* value, void** out) const {
        return entry<int32_t (*)(const VariantArg*, void**)>(At::btp_CastTo)(value, out);
    }
    int32_t btp_ReInterpretObj(void* h, void** out) const {
        return entry<int32_t (*)(void*, void**)>(At::btp_ReInterpretObj)(h, out);
    }
    int32_t btp_CastAs(void* h, void** out) const {
        return entry<int32_t (*)(void*, void**)>(At::btp_CastAs)(h, out);
    }
    int32_t btp_IsAssignable(void* h) const {
        return entry<int32_t (*)(void*)>(At::btp_IsAssignable)(h);
    }
    int32_t btp_AreSameProtoType(void* type) const {
        return entry<int32_t (*)(void*)>(At::btp_AreSameProtoType)(type);
    }

    // The entry points as a table of the list operations, the element
    // conversion of the row's form (PyShGnList puts its thunks over the
    // element entries).
    PyShPhListApi list_api(lenfunc length) const {
        PyShPhListApi api = wrpPye_tybm_list_helper_api(slots(), length);
        api.elem = pygn::elem_conv<F>();
        return api;
    }
    PyShPhTypeApi type_api() const { return collection_type_api(); }

private:
    PyShGnListHost() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kListHelper) {}
};

// The element thunks of a List and the slots and methods of
// `_ListWrapper_<M8>` (PyShListSlots) that hand them to the list
// algorithms.
template <class Row>
struct PyShGnList : PyShGnThunks<Row, PyShGnListHost<Row>>, PyShListSlots<PyShGnList<Row>> {
    using Thunks = PyShGnThunks<Row, PyShGnListHost<Row>>;
    using F = typename Row::Form;
    using Out = typename F::Out;
    using Thunks::host;
    using Thunks::length;
    static constexpr bool kResizing = true;

    static int32_t pop(void* h, int32_t has_index, int32_t i, PyObject** item) {
        Out out{};
        return Thunks::take(host().pop(h, has_index, i, &out), &out, item);
    }
    static void add(void* h, PyShElem* e) { host().add(h, F::arg(e)); }
    static void insert(void* h, int32_t i, PyShElem* e) { host().insert(h, i, F::arg(e)); }
    static int32_t remove(void* h, PyShElem* e) { return host().remove(h, F::arg(e)); }

    // Out of line: every slot and method asks for it, and the table's
    // making belongs to none of them.
    __attribute__((noinline)) static const PyShPhListApi& api() {
        static const PyShPhListApi table = [] {
            PyShPhListApi t = Thunks::thunk_api(length);
            t.add = add;
            t.insert = insert;
            t.remove = remove;
            t.pop = pop;
            return t;
        }();
        return table;
    }
};

// The list methods after the type helpers, in table order.
#define WRPPYGN_LIST_METHODS(L)                                                             \
    {"extend", L::extend, METH_O, nullptr}, {"append", L::append, METH_O, nullptr},         \
        {"insert", L::insert_method, METH_VARARGS, nullptr},                                \
        {"remove", L::remove_method, METH_O, nullptr},                                      \
        {"pop", L::pop_method, METH_VARARGS, nullptr},                                      \
        {"clear", L::clear, METH_NOARGS, nullptr}, WRPPYE_LIST_READ_METHODS(L),            \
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

// Gives back a List result that came with a pending error (a PyShRecordRelease
// of the record): a List record's value is a list handle whatever its kind.
inline void wrpPygn_tybm_list_release(void* record) {
    auto* out = static_cast<PyCollectionArg*>(record);
    PyShClrHandle_Release(out->value, 0);
    out->value = nullptr;
}
