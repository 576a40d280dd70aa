// The generic IList and ICol wrappers: the host classes of the managed
// helpers "SiApiCntList_<M8>" and "SiApiCntCollection_<M8>", and the element
// thunks through which the list algorithms of py_list_ops work on a managed
// IList or ICollection of one element type.
//
// A row with these wrappers names its helpers:
//
//   struct IListRow : Row {
//       static constexpr const char* kCntListHelper;        // IList rows only
//       static constexpr const char* kCntCollectionHelper;
//       static constexpr int kIColEntries;                  // 8, or 13 with the type helpers
//   };
//
// An IList's length, append, remove, clear and membership go to its
// collection helper, everything else to its list helper; an ICol has the
// collection helper alone. Everything else is the row's element form and
// the algorithms compiled once.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_icol_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_placeholder.h"
#include "placeholders/py_stream_conv.h"
#include "pygn_core.h"

// The entry points of the helper "SiApiCntList_<M8>", in binding order.
#define WRPPYGN_ILIST_ENTRIES(X) \
    WRPPYE_LIST_ITEM_ENTRIES(X)  \
    WRPPYGN_VARIANT_TYPE_ENTRIES(X)

struct PyShGnIListEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ILIST_ENTRIES);
};

// The managed helper "SiApiCntList_<M8>".
template <class Row>
class PyShGnIListHost : public PyHostPlaceholder<PyShGnIListEntries> {
    using At = PyShGnIListEntries;

public:
    using F = typename Row::Form;
    using E = typename F::Arg;
    using R = typename F::Out;
    static const PyShGnIListHost& get_instance() {
        static const PyShGnIListHost instance;
        return instance;
    }
    // 0 done, 2 index out of range, else failure.
    int32_t sq_ssitem(void* h, int32_t i, E e) const {
        return entry<int32_t (*)(void*, int32_t, E)>(At::SqSetItem)(h, i, e);
    }
    void sq_ssitem_nocheck(void* h, int32_t i, E e) const {
        entry<void (*)(void*, int32_t, E)>(At::SqSetItemNoChek)(h, i, e);
    }
    void insert(void* h, int32_t i, E e) const {
        entry<void (*)(void*, int32_t, E)>(At::Insert)(h, i, e);
    }
    // 0 element in *out, 1 list empty, 2 index out of range, else failure.
    int32_t pop(void* h, int32_t has_index, int32_t i, R* out) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, R*)>(At::Pop)(h, has_index, i, out);
    }
    // The index found, or negative for none.
    int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     E e) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, E)>(At::IndexBy)(
            h, has_start, start, has_stop, stop, e);
    }
    int32_t count_of(void* h, E e) const { return entry<int32_t (*)(void*, E)>(At::CountOf)(h, e); }

    // The entry points whose form does not depend on the element. A
    // deletion of a run goes from its highest index down; nothing reserves
    // room before a bulk append.
    PyShPhListApi list_api() const {
        PyShPhListApi api{};
        api.remove_at = entry<decltype(api.remove_at)>(At::RemoveAt);
        api.sq_inplaceconcat = entry<decltype(api.sq_inplaceconcat)>(At::SqInplaceConcat);
        api.sq_inplacerepeat = entry<decltype(api.sq_inplacerepeat)>(At::SqInplaceRepeat);
        api.mp_set_items = entry<decltype(api.mp_set_items)>(At::MpSetItems);
        api.mp_remove_items = entry<decltype(api.mp_remove_items)>(At::MpRemoveItems);
        api.reverse = entry<decltype(api.reverse)>(At::Reverse);
        api.sort = entry<decltype(api.sort)>(At::Sort);
        api.elem = pygn::elem_conv<F>();
        return api;
    }
    PyShPhTypeApi type_api() const { return variant_type_api(); }

private:
    PyShGnIListHost() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kCntListHelper) {}
};

// The entry points of the helper "SiApiCntCollection_<M8>", in binding
// order: the collection entry points, then, for a row with an ICol type,
// the type helpers.
#define WRPPYGN_ICOL_ENTRIES(X) \
    X(SqLength)                 \
    X(Add)                      \
    X(Remove)                   \
    X(Clear)                    \
    X(SqInplaceConcat)          \
    X(SqInplaceRepeat)          \
    X(SqContains)               \
    X(CountOf)
#define WRPPYGN_ICOL_TYPE_ENTRIES(X) \
    WRPPYGN_ICOL_ENTRIES(X)          \
    WRPPYGN_VARIANT_TYPE_ENTRIES(X)

struct PyShGnIColEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ICOL_ENTRIES);
};
struct PyShGnIColTypeEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ICOL_TYPE_ENTRIES);
};

// The table of a row by the number of entry points it binds
// (Row::kIColEntries).
template <std::size_t Count>
using PyShGnIColTable = std::conditional_t<Count == PyShGnIColTypeEntries::kCount,
                                           PyShGnIColTypeEntries, PyShGnIColEntries>;

// The managed helper "SiApiCntCollection_<M8>", with the entry points of
// PyShGnIColEntries, or of PyShGnIColTypeEntries for a row with an ICol type.
template <class Row>
class PyShGnIColHost : public PyHostPlaceholder<PyShGnIColTable<Row::kIColEntries>> {
    using At = PyShGnIColTable<Row::kIColEntries>;
    using Base = PyHostPlaceholder<At>;
    static_assert(Row::kIColEntries == PyShGnIColEntries::kCount ||
                      Row::kIColEntries == PyShGnIColTypeEntries::kCount,
                  "the entry points of one of the two tables");

public:
    using F = typename Row::Form;
    using E = typename F::Arg;
    static const PyShGnIColHost& get_instance() {
        static const PyShGnIColHost instance;
        return instance;
    }
    // The element count; negative (with an error pending) on failure.
    int32_t sq_length(void* h) const { return fn<int32_t (*)(void*)>(At::SqLength)(h); }
    void add(void* h, E e) const { fn<void (*)(void*, E)>(At::Add)(h, e); }
    // Nonzero when an element equal to the value was removed.
    int32_t remove(void* h, E e) const { return fn<int32_t (*)(void*, E)>(At::Remove)(h, e); }
    void clear(void* h) const { fn<void (*)(void*)>(At::Clear)(h); }
    int32_t sq_contains(void* h, E e) const {
        return fn<int32_t (*)(void*, E)>(At::SqContains)(h, e);
    }
    int32_t count_of(void* h, E e) const { return fn<int32_t (*)(void*, E)>(At::CountOf)(h, e); }

    // The collection's own in-place concatenation and repetition (an IList
    // uses its list helper's).
    PyShPhListApi list_api() const {
        PyShPhListApi api{};
        api.sq_inplaceconcat = fn<decltype(api.sq_inplaceconcat)>(At::SqInplaceConcat);
        api.sq_inplacerepeat = fn<decltype(api.sq_inplacerepeat)>(At::SqInplaceRepeat);
        api.elem = pygn::elem_conv<F>();
        return api;
    }
    // The type helpers (a row with an ICol type: a table that binds them).
    template <class T = At, typename = decltype(T::btp_TypeOf)>
    PyShPhTypeApi type_api() const {
        return this->variant_type_api();
    }

private:
    template <typename Fn>
    Fn fn(typename Base::Entry at) const {
        return this->template entry<Fn>(at);
    }
    PyShGnIColHost() : Base(wrpPye_tybm_assembly_name(), Row::kCntCollectionHelper) {}
};

// The collection operations over a row's collection helper: the length
// slot, append, remove, clear, membership, shared by the IList and ICol
// types of the row.
template <class Row>
struct PyShGnCol : PyShGnThunks<Row, PyShGnIColHost<Row>> {
    using Thunks = PyShGnThunks<Row, PyShGnIColHost<Row>>;
    using F = typename Row::Form;
    using Thunks::host;

    static void add(void* h, PyShElem* e) { host().add(h, F::arg(e)); }
    static int32_t remove(void* h, PyShElem* e) { return host().remove(h, F::arg(e)); }
    static void clear(void* h) { host().clear(h); }

    // Puts the collection operations into a table.
    static void collection_entries(PyShPhListApi& t) {
        t.length = Thunks::length;
        t.add = add;
        t.remove = remove;
        t.clear = clear;
        t.sq_contains = Thunks::sq_contains;
    }
    static bool collection_is_not_valid(std::string& message) {
        return Thunks::host_is_not_valid(message);
    }
};

// The element thunks of an IList and the slots and methods of
// `_IListWrapper_<M8>` (PyShListSlots) that hand them to the list
// algorithms.
template <class Row>
struct PyShGnIList : PyShGnThunks<Row, PyShGnIListHost<Row>>, PyShListSlots<PyShGnIList<Row>> {
    using Thunks = PyShGnThunks<Row, PyShGnIListHost<Row>>;
    using Col = PyShGnCol<Row>;
    using F = typename Row::Form;
    using Out = typename F::Out;
    using Thunks::host;
    using Thunks::host_is_not_valid;
    using Thunks::type_api;
    static constexpr bool kResizing = true;

    // Every length is the collection helper's.
    static Py_ssize_t length(PyObject* self) { return Col::length(self); }
    static int32_t pop(void* h, int32_t has_index, int32_t i, PyObject** item) {
        Out out{};
        return Thunks::take(host().pop(h, has_index, i, &out), &out, item);
    }
    static void insert(void* h, int32_t i, PyShElem* e) { host().insert(h, i, F::arg(e)); }

    // Out of line: every slot and method asks for it, and the table's
    // making belongs to none of them.
    __attribute__((noinline)) static const PyShPhListApi& api() {
        static const PyShPhListApi table = [] {
            PyShPhListApi t = host().list_api();
            Thunks::read_entries(t);
            t.sq_setitem = Thunks::sq_setitem;
            t.sq_setitem_nocheck = Thunks::sq_setitem_nocheck;
            t.count_of = Thunks::count_of;
            t.index_by = Thunks::index_by;
            t.insert = insert;
            t.pop = pop;
            Col::collection_entries(t);
            return t;
        }();
        return table;
    }
};

// The element thunks of an ICol and the slots and methods of
// `_IColWrapper_<M8>`: no item access; `+`, `*` and `copy` take the
// elements from the object's own enumeration.
template <class Row>
struct PyShGnICol : PyShGnCol<Row>, PyShListSlots<PyShGnICol<Row>> {
    using Col = PyShGnCol<Row>;
    using Slots = PyShListSlots<PyShGnICol<Row>>;
    using Col::host;
    using Col::host_is_not_valid;
    using Col::length;
    using Col::type_api;
    using Slots::clear;
    static constexpr bool kResizing = true;

    // Out of line: every slot and method asks for it, and the table's
    // making belongs to none of them.
    __attribute__((noinline)) static const PyShPhListApi& api() {
        static const PyShPhListApi table = [] {
            PyShPhListApi t = host().list_api();
            t.count_of = Col::count_of;
            Col::collection_entries(t);
            return t;
        }();
        return table;
    }

    static PyObject* concat(PyObject* self, PyObject* other) {
        return wrpPye_tybm_concat(self, length, other, wrpPye_tybm_enumerate_into, nullptr, true);
    }
    static PyObject* repeat(PyObject* self, Py_ssize_t count) {
        return wrpPye_tybm_enumerated_repeat(self, length, count);
    }
    static PyObject* copy(PyObject* self, PyObject*) { return repeat(self, 1); }

    static PySequenceMethods* sequence() {
        static PySequenceMethods m = [] {
            PySequenceMethods s{};
            s.sq_length = length;
            s.sq_concat = concat;
            s.sq_repeat = repeat;
            s.sq_contains = Slots::sq_contains_slot;
            s.sq_inplace_concat = Slots::sq_inplace_concat;
            s.sq_inplace_repeat = Slots::sq_inplace_repeat;
            return s;
        }();
        return &m;
    }
};

// The IList methods after the type helpers, in table order.
#define WRPPYGN_ILIST_METHODS(L)                                                            \
    {"extend", L::extend, METH_O, nullptr},                                                 \
        {"insert", L::insert_method, METH_VARARGS, nullptr},                                \
        {"pop", L::pop_method, METH_VARARGS, nullptr},                                      \
        {"index", L::index, METH_VARARGS, nullptr}, {"count", L::count, METH_O, nullptr},   \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(L::sort)),      \
         METH_VARARGS | METH_KEYWORDS, nullptr},                                            \
        {"reverse", L::reverse, METH_NOARGS, nullptr},                                      \
        {"copy", L::copy, METH_NOARGS, nullptr}, {"append", L::append, METH_O, nullptr},    \
        {"remove", L::remove_method, METH_O, nullptr},                                      \
        {"clear", L::clear, METH_NOARGS, nullptr},                                          \
        {"contains", L::contains, METH_O, nullptr},                                         \
    {                                                                                       \
        nullptr, nullptr, 0, nullptr                                                        \
    }

// The ICol methods after the type helpers, in table order.
#define WRPPYGN_ICOL_METHODS(C)                                                             \
    {"append", C::append, METH_O, nullptr}, {"remove", C::remove_method, METH_O, nullptr},  \
        {"clear", C::clear, METH_NOARGS, nullptr}, {"extend", C::extend, METH_O, nullptr},  \
        {"contains", C::contains, METH_O, nullptr}, {"count", C::count, METH_O, nullptr},   \
        {"copy", C::copy, METH_NOARGS, nullptr},                                            \
    {                                                                                       \
        nullptr, nullptr, 0, nullptr                                                        \
    }

// An IList or ICol result (the record the managed side filled) as its
// declared wrapper type: None for a null collection, the Python object
// itself for one that came from Python (kind 2).
inline PyObject* wrpPygn_tybm_ilist_result(const PyCollectionArg& out, PyTypeObject* type) {
    return fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(out, type);
}

// Gives back an IList or ICol result that came with a pending error (a
// PyShRecordRelease of the record): a handle it holds; a Python object is
// only lent, as in a Stream result.
inline void wrpPygn_tybm_ilist_release(void* record) { wrpPye_tybm_stream_release(record); }
