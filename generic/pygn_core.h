// The generic collection core: arrays, enumerators, enumerables and the
// list and sequence callbacks (item readers, writers and searches) over one
// element type, as each module's catalogue instantiates them.
//
// An instantiation is a row type `Row` of the catalogue:
//
//   struct Row {
//       using Form = <element form below>;
//       static constexpr const char* kArrayHelper;       // "Korvex.Marlux.Generic.SiApiArray_<M8>"
//       static constexpr const char* kEnumeratorHelper;  // full arrays only
//       static constexpr const char* kEnumerableHelper;  // full arrays only
//   };
//
// The element form is the one thing that differs between instantiations:
// the element's exchange form as an argument (`Arg`), as a result (`Out`)
// and as the item readers fill it (`Read`), and its converters. Everything
// else here is a thunk over the form that hands the work to the algorithms
// compiled once (py_list_ops, py_placeholder).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "callbacks/py_callbacks.h"
#include "convert/py_args.h"
#include "convert/py_str_convert.h"
#include "convert/py_uuid_convert.h"
#include "errors/py_clbk_guard.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"
#include "placeholders/py_idisposable_conv.h"
#include "placeholders/py_iter_steps.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"
#include "placeholders/py_placeholder.h"

// ---------------------------------------------------------------------------
// Element forms

namespace pygn {

template <typename T>
T* slot_as(PyShElem* elem) {
    static_assert(sizeof(T) <= sizeof(elem->bytes), "element larger than its slot");
    return reinterpret_cast<T*>(elem->bytes);
}

// A number: the value itself in every direction.
template <typename T, int (*Conv)(PyObject*, T*)>
struct Number {
    using Arg = T;
    using Out = T;
    using Read = T;
    static constexpr bool kNocheckFills = false;
    static int from_py(PyObject* value, PyShElem* elem) {
        T* target = new (elem->bytes) T();
        return Conv(value, target);
    }
    static Arg arg(PyShElem* elem) { return *slot_as<T>(elem); }
    static int read(PyObject* value, Read* out) { return Conv(value, out); }
    static PyObject* to_py(Out* value) {
        if (std::is_floating_point<T>::value)
            return PyFloat_FromDouble(static_cast<double>(*value));
        return PyLong_FromLongLong(static_cast<long long>(*value));
    }
    static void discard(Out*) {}
};

// A value record (Color, PointF, RectangleF, a Guid's 16 bytes): passed by
// pointer to a copy, written into a caller's record.
template <typename R, int (*Conv)(PyObject*, R*), PyObject* (*ToPy)(const R&)>
struct Record {
    using Arg = const R*;
    using Out = R;
    using Read = R;
    static constexpr bool kNocheckFills = true;
    static int from_py(PyObject* value, PyShElem* elem) {
        R* target = new (elem->bytes) R();
        return Conv(value, target);
    }
    static Arg arg(PyShElem* elem) { return slot_as<R>(elem); }
    static int read(PyObject* value, Read* out) { return Conv(value, out); }
    static PyObject* to_py(Out* value) { return ToPy(*value); }
    static void discard(Out*) {}
};

// Elements that come back as an owned handle, which `ToPy` wraps (and which
// is released, as a struct when IsStruct, where no wrapper is made).
template <PyObject* (*ToPy)(void*), int32_t IsStruct>
struct Owned {
    using Out = void*;
    static constexpr bool kNocheckFills = false;
    static PyObject* to_py(Out* value) { return ToPy(*value); }
    static void discard(Out* value) {
        if (*value != nullptr)
            PyShClrHandle_Release(*value, IsStruct);
    }
};

// A class element: a borrowed handle as an argument (null for None); a
// returned handle is owned and becomes a wrapper of the declared class.
template <int (*Conv)(PyObject*, void**), PyObject* (*ToPy)(void*)>
struct Handle : Owned<ToPy, 0> {
    using Arg = void*;
    using Read = void*;
    static int from_py(PyObject* value, PyShElem* elem) {
        void** target = new (elem->bytes) void*(nullptr);
        return Conv(value, target);
    }
    static Arg arg(PyShElem* elem) { return *slot_as<void*>(elem); }
    static int read(PyObject* value, Read* out) { return Conv(value, out); }
};

// A class element that only ever comes back (its class makes no managed
// argument of a Python object): the returned handle is owned and wrapped.
template <PyObject* (*ToPy)(void*)>
struct HandleOut : Owned<ToPy, 0> {};

// Elements passed as a record that their converter fills, starting from the
// record's blank: a PyStringArg of length -1 (None), a kind-0 VariantArg.
template <typename R>
R blank();
template <>
inline PyStringArg blank<PyStringArg>() {
    return PyStringArg{-1, 0, nullptr};
}
template <>
inline VariantArg blank<VariantArg>() {
    return VariantArg{0, nullptr};
}

template <typename R, int (*Conv)(PyObject*, R*)>
struct Filled {
    using Arg = const R*;
    using Read = R;
    static int from_py(PyObject* value, PyShElem* elem) {
        return Conv(value, new (elem->bytes) R(blank<R>()));
    }
    static Arg arg(PyShElem* elem) { return slot_as<R>(elem); }
    static int read(PyObject* value, Read* out) { return Conv(value, out); }
};

// Elements that come back as a ready Python object the managed side built
// (str, bytearray, any object): the new reference is handed on as it is; a
// null object is a failure, RuntimeError when no error is pending.
struct Ready {
    using Out = PyObject*;
    static constexpr bool kNocheckFills = false;
    static PyObject* to_py(Out* value);
    static void discard(Out* value) { Py_CLEAR(*value); }
};

// A byte[] element: a view of the caller's buffer, held for one managed
// call; a result is a bytearray the managed side built.
struct Bytes : Ready {
    using Arg = const PyBytesArg*;
    static int from_py(PyObject* value, PyShElem* elem) {
        return fn_conv_py_bytes_to_clr_bytes(value, new (elem->bytes) PyBytesArgBuilder());
    }
    static void release(PyShElem* elem) { slot_as<PyBytesArgBuilder>(elem)->~PyBytesArgBuilder(); }
    static Arg arg(PyShElem* elem) { return slot_as<PyBytesArgBuilder>(elem)->get_info(); }
};

// A string element: a view of the str's own characters (None: length -1);
// a result is a str the managed side built.
struct ReadyStr : Ready, Filled<PyStringArg, &fn_conv_py_string_to_clr_string> {};

// An object element: any value as a VariantArg; a result is the Python
// object the managed side built.
struct ReadyObject : Ready, Filled<VariantArg, &fn_conv_py_variant_to_clr_variant> {};

// A struct element: its VariantArg as an argument; a returned struct handle
// is owned and becomes a struct wrapper of the declared struct.
template <int (*Conv)(PyObject*, VariantArg*), PyObject* (*ToPy)(void*)>
struct Struct : Filled<VariantArg, Conv>, Owned<ToPy, 1> {};

template <PyTypeObject* Type>
PyObject* wrap_handle(void* handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, Type);
}

// An int32[] element: a VariantArg by the int32 array converter (a wrapper's
// handle, a Python list or sequence); a returned array handle is owned and
// becomes an `Array` wrapper.
template <int (*Conv)(PyObject*, VariantArg*), PyTypeObject* Array>
struct IntArray : Filled<VariantArg, Conv>, Owned<&wrap_handle<Array>, 0> {};

// An interface element: a VariantArg by the interface's converter; a result
// is the handle with its run-time type key, which the interface's converter
// wraps in the run-time class's type where that type implements it.
template <int (*Conv)(PyObject*, VariantArg*), PyObject* (*ToPy)(const PyObjectOutArg&)>
struct Interface : Filled<VariantArg, Conv> {
    using Out = PyObjectOutArg;
    static constexpr bool kNocheckFills = true;
    static PyObject* to_py(Out* value) { return ToPy(*value); }
    static void discard(Out* value) { PyShObjectOut_Release(value); }
};

// Elements that only the item readers fill: a record made by a converter
// (VariantArg for struct and array elements, PyStringArg for strings).
template <typename E, int (*Conv)(PyObject*, E*)>
struct Input {
    using Read = E;
    static int read(PyObject* value, Read* out) { return Conv(value, out); }
};

// The presence of an element release.
template <typename F, typename = void>
struct HasRelease : std::false_type {};
template <typename F>
struct HasRelease<F, decltype(void(&F::release))> : std::true_type {};

template <typename F>
constexpr PyShElemConv elem_conv() {
    if constexpr (HasRelease<F>::value)
        return PyShElemConv{&F::from_py, &F::release};
    else
        return PyShElemConv{&F::from_py, nullptr};
}

}  // namespace pygn

// ---------------------------------------------------------------------------
// Host classes

// The type helpers that close the table of a generic helper class, in their
// binding order: those of a collection helper (an array's, a List's), and
// those of a helper that takes a VariantArg (an enumerator's, an IList's,
// an ICol's).
#define WRPPYGN_COLLECTION_TYPE_ENTRIES(X) \
    X(btp_TypeOf)                          \
    X(btp_CastTo)                          \
    X(btp_ReInterpretObj)                  \
    X(btp_CastAs)                          \
    X(btp_IsAssignable)                    \
    X(btp_AreSameProtoType)
#define WRPPYGN_VARIANT_TYPE_ENTRIES(X) \
    X(btp_TypeOf)                       \
    X(btp_CastTo)                       \
    X(btp_CastAs)                       \
    X(btp_IsAssignable)                 \
    X(btp_AreSameProtoType)

// The entry points of the helper "SiApiArray_<M8>" of a full array, in
// binding order: the array helper's (py_list_ops.h), then the type helpers.
#define WRPPYGN_ARRAY_ENTRIES(X)   \
    WRPPYE_ARRAY_HELPER_ENTRIES(X) \
    WRPPYGN_COLLECTION_TYPE_ENTRIES(X)

struct PyShGnArrayEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ARRAY_ENTRIES);
};

// The managed helper "SiApiArray_<M8>" of a full array.
template <class Row>
class PyShGnArrayHost : public PyHostPlaceholder<PyShGnArrayEntries> {
    using At = PyShGnArrayEntries;

public:
    using F = typename Row::Form;
    static const PyShGnArrayHost& get_instance() {
        static const PyShGnArrayHost instance;
        return instance;
    }
    int32_t sq_length(void* h) const { return entry<int32_t (*)(void*)>(At::SqLength)(h); }
    int32_t sq_contains(void* h, typename F::Arg e) const {
        return entry<int32_t (*)(void*, typename F::Arg)>(At::SqContains)(h, e);
    }
    int32_t sq_ssitem(void* h, int32_t i, typename F::Arg e) const {
        return entry<int32_t (*)(void*, int32_t, typename F::Arg)>(At::SqSetItem)(h, i, e);
    }
    void sq_ssitem_nocheck(void* h, int32_t i, typename F::Arg e) const {
        entry<void (*)(void*, int32_t, typename F::Arg)>(At::SqSetItemNoChek)(h, i, e);
    }
    int32_t index_by(void* h, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     typename F::Arg e) const {
        return entry<int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, typename F::Arg)>(
            At::IndexBy)(h, has_start, start, has_stop, stop, e);
    }
    int32_t count_of(void* h, typename F::Arg e) const {
        return entry<int32_t (*)(void*, typename F::Arg)>(At::CountOf)(h, e);
    }
    // The entry points whose form does not depend on the element.
    PyShPhListApi list_api(lenfunc length) const {
        PyShPhListApi api{};
        api.length = length;
        api.mp_set_items = entry<decltype(api.mp_set_items)>(At::MpSetItems);
        api.reverse = entry<decltype(api.reverse)>(At::Reverse);
        api.sort = entry<decltype(api.sort)>(At::Sort);
        api.elem = pygn::elem_conv<F>();
        return api;
    }
    PyShPhTypeApi type_api() const { return collection_type_api(); }

private:
    PyShGnArrayHost() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kArrayHelper) {}
};

// The entry point of the helper "SiApiArray_<M8>" of an input-only array.
#define WRPPYGN_INPUT_ENTRIES(X) X(btp_IsAssignable)

struct PyShGnInputEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_INPUT_ENTRIES);
};

// The managed helper "SiApiArray_<M8>" of an input-only array: only
// "btp_IsAssignable", with the object's handle.
template <class Row>
class PyShGnInputHost : public PyHostPlaceholder<PyShGnInputEntries> {
    using At = PyShGnInputEntries;

public:
    static const PyShGnInputHost& get_instance() {
        static const PyShGnInputHost instance;
        return instance;
    }
    PyShPhTypeApi type_api() const {
        PyShPhTypeApi api;
        api.is_assignable_handle = entry<decltype(api.is_assignable_handle)>(At::btp_IsAssignable);
        return api;
    }

private:
    PyShGnInputHost() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kArrayHelper) {}
};

// The entry points of the helper "SiApiEnumerator_<M8>", in binding order.
#define WRPPYGN_ITER_ENTRIES(X) \
    X(MoveNext)                 \
    WRPPYGN_VARIANT_TYPE_ENTRIES(X)

struct PyShGnIterEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ITER_ENTRIES);
};

// The managed helper "SiApiEnumerator_<M8>".
template <class Row>
class PyShGnIterHost : public PyHostPlaceholder<PyShGnIterEntries> {
    using At = PyShGnIterEntries;

public:
    using F = typename Row::Form;
    static const PyShGnIterHost& get_instance() {
        static const PyShGnIterHost instance;
        return instance;
    }
    // 0 element written, 1 end, anything else failure.
    int32_t move_next(void* h, typename F::Out* out) const {
        return entry<int32_t (*)(void*, typename F::Out*)>(At::MoveNext)(h, out);
    }
    PyShPhTypeApi type_api() const { return variant_type_api(); }

private:
    PyShGnIterHost() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), Row::kEnumeratorHelper) {}
};

// The managed helper "SiApiEnumerable_<M8>": "GetEnumerator" (form 0, the
// default), "btp_IsAssignable" alone for an element whose enumerable serves
// only an argument converter (form 1), or both (form 2).
#define WRPPYGN_ENUMERABLE_ENTRIES_0(X) X(GetEnumerator)
#define WRPPYGN_ENUMERABLE_ENTRIES_1(X) X(btp_IsAssignable)
#define WRPPYGN_ENUMERABLE_ENTRIES_2(X) X(GetEnumerator) X(btp_IsAssignable)

template <int Form>
struct PyShGnEnumerableEntries;
template <>
struct PyShGnEnumerableEntries<0> {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ENUMERABLE_ENTRIES_0);
};
template <>
struct PyShGnEnumerableEntries<1> {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ENUMERABLE_ENTRIES_1);
};
template <>
struct PyShGnEnumerableEntries<2> {
    WRPPYE_PH_ENTRY_TABLE(WRPPYGN_ENUMERABLE_ENTRIES_2);
};

template <class Row, typename = void>
struct PyShGnEnumerableForm : std::integral_constant<int, 0> {};
template <class Row>
struct PyShGnEnumerableForm<Row, decltype(void(Row::kEnumerableForm))>
    : std::integral_constant<int, Row::kEnumerableForm> {};

template <class Row, class Table = PyShGnEnumerableEntries<PyShGnEnumerableForm<Row>::value>>
class PyShGnIterableHost : public PyHostPlaceholder<Table> {
    using Base = PyHostPlaceholder<Table>;
    using At = Table;

public:
    static const PyShGnIterableHost& get_instance() {
        static const PyShGnIterableHost instance;
        return instance;
    }
    // Negative on failure; otherwise `out` holds the enumerator (forms 0
    // and 2: a table that binds "GetEnumerator").
    template <class T = At, typename = decltype(T::GetEnumerator)>
    int32_t get_enumerator(void* h, PyObjectOutArg* out) const {
        return this->template entry<int32_t (*)(void*, PyObjectOutArg*)>(T::GetEnumerator)(h, out);
    }
    // "btp_IsAssignable" (forms 1 and 2: a table that binds it).
    template <class T = At, typename = decltype(T::btp_IsAssignable)>
    PyShPhTypeApi type_api() const {
        PyShPhTypeApi api;
        api.is_assignable = this->template entry<decltype(api.is_assignable)>(T::btp_IsAssignable);
        return api;
    }

private:
    PyShGnIterableHost() : Base(wrpPye_tybm_assembly_name(), Row::kEnumerableHelper) {}
};

// ---------------------------------------------------------------------------
// Arrays

// The element thunks of a collection helper Host (an array's or a List's,
// whose members share names and forms): they put the row's element form
// between the list algorithms and the managed entry points.
template <class Row, class Host>
struct PyShGnThunks {
    using F = typename Row::Form;
    using Out = typename F::Out;

    static const Host& host() { return Host::get_instance(); }

    // The element result of a read that succeeded, or NULL.
    static PyObject* result(Out* out) {
        if (PyErr_Occurred()) {
            F::discard(out);
            return nullptr;
        }
        return F::to_py(out);
    }
    // A status call that wrote an element: 0 with *item the element (NULL
    // when its conversion failed), else the status with nothing kept.
    static int32_t take(int32_t status, Out* out, PyObject** item) {
        if (status != 0) {
            F::discard(out);
            return status;
        }
        *item = result(out);
        return 0;
    }
    // The element of a read that set no error, as a new reference, else
    // NULL: an element whose conversion leaves an error pending is
    // released (a number's object is made without leaving one). The errors
    // are those of `tstate`, the running thread's state.
    __attribute__((always_inline)) static PyObject* checked(Out* out,
                                                            const PyThreadState* tstate) {
        if (wrpPye_tybm_failed_on(tstate)) {
            F::discard(out);
            return nullptr;
        }
        PyObject* item = F::to_py(out);
        if constexpr (!std::is_arithmetic<Out>::value) {
            if (item != nullptr && wrpPye_tybm_failed_on(tstate)) {
                Py_DECREF(item);
                return nullptr;
            }
        }
        return item;
    }
    // The checked read through the helper's entry point "SqGetItem"
    // (`entry`, the table's `item_entry`): the element, else NULL with an
    // error set (for a status other than 0, the status's).
    static PyObject* read_item(void* entry, void* h, int32_t i) {
        Out out{};
        const int32_t status =
            reinterpret_cast<int32_t (*)(void*, int32_t, Out*)>(entry)(h, i, &out);
        if (status != 0) {
            F::discard(&out);
            return wrpPye_tybm_item_failed(status);
        }
        PyObject* item = checked(&out, PyThreadState_Get());
        return item != nullptr ? item : wrpPye_tybm_no_item("SqGetItem");
    }
    // One unchecked read through the helper's entry point
    // "SqGetItemNoCheck" (`entry`) into *out, with self's handle as it is
    // now.
    __attribute__((always_inline)) static void read_nocheck(void* entry, PyObject* self,
                                                            Py_ssize_t index, Out* out) {
        void* h = wrpPye_tybm_handle(self);
        const int32_t i = static_cast<int32_t>(index);
        if constexpr (F::kNocheckFills)
            reinterpret_cast<void (*)(void*, int32_t, Out*)>(entry)(h, i, out);
        else
            *out = reinterpret_cast<Out (*)(void*, int32_t)>(entry)(h, i);
    }
    // A number's object is made by no Python code: its reads are converted
    // as they come.
    static constexpr bool kConvertsInLine = std::is_arithmetic<Out>::value;
    // The unchecked reads of a run through the helper's entry point
    // "SqGetItemNoCheck" (`entry`, the table's `nocheck_entry`; its
    // `read_run`), the thread's state asked once. Every element of the run
    // is taken before any is converted, as a list copies its references
    // before anything can run Python code: a conversion's Python code (a
    // wrapper's making that starts a collection, a Guid's class) then
    // finds the elements already taken, never a list it changed half-way.
    // An element that comes back as a value (numbers, handles, objects) or
    // is written into a record (value records, interfaces) is converted
    // after the last read; the taken elements that a failure leaves
    // unconverted are given back.
    static int read_run(void* entry, PyObject* self, Py_ssize_t start, Py_ssize_t step,
                        Py_ssize_t k, PyObject** slots) {
        const PyThreadState* tstate = PyThreadState_Get();
        if constexpr (kConvertsInLine) {
            for (Py_ssize_t j = 0; j < k; ++j, start += step) {
                Out out{};
                read_nocheck(entry, self, start, &out);
                PyObject* item = checked(&out, tstate);
                if (item == nullptr) {
                    wrpPye_tybm_no_item("SqGetItemNoCheck");
                    return -1;
                }
                slots[j] = item;
            }
            return 0;
        } else {
            if (k == 0)
                return 0;
            Out* taken = static_cast<Out*>(PyMem_Calloc(static_cast<std::size_t>(k), sizeof(Out)));
            if (taken == nullptr) {
                PyErr_NoMemory();
                return -1;
            }
            // Elements taken (the failed read's one among them); the first
            // of them not given to `slots` or back yet.
            Py_ssize_t read = 0, first_kept = 0;
            bool failed = false;
            for (; read < k && !failed; ++read, start += step) {
                read_nocheck(entry, self, start, &taken[read]);
                failed = wrpPye_tybm_failed_on(tstate);
            }
            for (; !failed && first_kept < k; ++first_kept) {
                PyObject* item = checked(&taken[first_kept], tstate);
                if (item == nullptr) {
                    failed = true;  // checked() gave that element back
                } else {
                    slots[first_kept] = item;
                }
            }
            if (failed) {
                wrpPye_tybm_no_item("SqGetItemNoCheck");
                for (Py_ssize_t rest = first_kept; rest < read; ++rest)
                    F::discard(&taken[rest]);
            }
            PyMem_Free(taken);
            return failed ? -1 : 0;
        }
    }
    // Puts the element reads into a table.
    static void read_entries(PyShPhListApi& t) {
        t.read_item = read_item;
        t.item_entry = host().entry_point(Host::Entry::SqGetItem);
        t.read_run = read_run;
        t.nocheck_entry = host().entry_point(Host::Entry::SqGetItemNoCheck);
        t.builds_objects = std::is_same<Out, PyObject*>::value;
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
    // The table of the helper's entry points with these thunks over the
    // element entries.
    static PyShPhListApi thunk_api(lenfunc length) {
        PyShPhListApi t = host().list_api(length);
        t.sq_length =
            reinterpret_cast<int32_t (*)(void*)>(host().entry_point(Host::Entry::SqLength));
        read_entries(t);
        t.sq_setitem = sq_setitem;
        t.sq_setitem_nocheck = sq_setitem_nocheck;
        t.sq_contains = sq_contains;
        t.count_of = count_of;
        t.index_by = index_by;
        return t;
    }

    // The length slot of the wrapper type.
    static Py_ssize_t length(PyObject* self) {
        return wrpPye_tybm_length_result(host().sq_length(wrpPye_tybm_handle(self)));
    }
    static PyShPhTypeApi type_api() { return host().type_api(); }
    static bool host_is_not_valid(std::string& message) {
        return wrpPye_tybm_host_is_not_valid<Host>(message);
    }
};

// The element thunks of a full array and the slots and methods of
// `_ArrayWrapper_<M8>` (PyShListSlots) that hand them to the list
// algorithms.
template <class Row>
struct PyShGnArray : PyShGnThunks<Row, PyShGnArrayHost<Row>>, PyShListSlots<PyShGnArray<Row>> {
    using Thunks = PyShGnThunks<Row, PyShGnArrayHost<Row>>;
    using Thunks::length;
    static constexpr bool kResizing = false;

    // Out of line: every slot and method asks for it, and the table's
    // making belongs to none of them.
    __attribute__((noinline)) static const PyShPhListApi& api() {
        static const PyShPhListApi table = Thunks::thunk_api(length);
        return table;
    }
};

// The array methods after the type helpers, in table order.
#define WRPPYGN_ARRAY_METHODS(A)                                                             \
    WRPPYE_LIST_READ_METHODS(A),                                                             \
    {                                                                                        \
        nullptr, nullptr, 0, nullptr                                                         \
    }

// The converter of every generic array, full or input-only: None, the own
// type (full arrays), a reference-type wrapper the managed helper accepts,
// a list (kind 2) or a sized sequence (kind 3); 1, or 0 with an error set.
inline int wrpPygn_tybm_convert_array(const PyShPhKind& kind, PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(kind, "can't build Array value from '%s'", value, out);
}

// ---------------------------------------------------------------------------
// Enumerators and enumerables

template <class Row>
struct PyShGnIter {
    using F = typename Row::Form;
    using Host = PyShGnIterHost<Row>;

    static const Host& host() { return Host::get_instance(); }
    // The step the shared iterator algorithm calls: 0 with *item set, 1 at
    // the end, anything else a failure.
    static int32_t move_next(void* h, PyObject** item) {
        typename F::Out out{};
        const int32_t status = host().move_next(h, &out);
        if (status != 0) {
            F::discard(&out);
            return status;
        }
        *item = PyShGnArray<Row>::result(&out);
        return 0;
    }
    static PyObject* iternext(PyObject* self) { return wrpPygn_tybm_iternext(move_next, self); }
    static PyShPhTypeApi type_api() { return host().type_api(); }
    static bool host_is_not_valid(std::string& message) {
        return wrpPye_tybm_host_is_not_valid<Host>(message);
    }
};

template <class Row>
struct PyShGnIterable {
    using Host = PyShGnIterableHost<Row>;
    static int32_t get_enumerator(void* h, PyObjectOutArg* out) {
        return Host::get_instance().get_enumerator(h, out);
    }
    static bool host_is_not_valid(std::string& message) {
        return wrpPye_tybm_host_is_not_valid<Host>(message);
    }
    // The IEnumerable argument converter: its state counts the binding
    // alone (no dependency), its refusal names "IEnumerable".
    static const PyHostState& converter_state() {
        return wrpPye_tybm_get_aggregate_host_state<host_is_not_valid>();
    }
    static PyShPhTypeApi type_api() { return Host::get_instance().type_api(); }
    static int convert(PyObject* value, VariantArg* out) {
        static const PyShPhKind kind = {
            nullptr, "IEnumerable", converter_state, type_api, wrpPye_tybm_iterable_fallback,
            nullptr,
        };
        return wrpPye_tybm_convert(kind, value, out);
    }
};

// A type that has a name and marks but no behaviour yet: creating an object
// of it is refused ("type has no available constructor").
PyTypeObject wrpPygn_tybm_identity_type(const char* name);

// The methods of `_IterWrapper_<M8>` after the type helpers.
#define WRPPYGN_ITER_METHODS                                                             \
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},                  \
        {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},               \
    {                                                                                    \
        nullptr, nullptr, 0, nullptr                                                     \
    }

// ---------------------------------------------------------------------------
// List and sequence item readers
//
// Called by managed code during a call that was handed a Python list (kind
// 2) or sequence (kind 3): 0 with the element converted into `out` (a
// sequence item's reference handed over through `item`), -2 with an
// IndexError pending, -1 with another error pending.

// The shared fetch: the item (borrowed for a list, new for a sequence), or
// NULL with the reader's code in *code.
PyObject* wrpPygn_tybm_fetch_list_item(PyObject* list, int32_t index, int* code);
PyObject* wrpPygn_tybm_fetch_sequence_item(PyObject* seq, int32_t index, int* code);
// The next item of an iterator (a new reference), or NULL at the end or
// with an error set (an object that is no iterator: TypeError).
PyObject* wrpPygn_tybm_fetch_iterator_item(PyObject* iterator);

// The reader algorithms; `convert(item)` fills the caller's records ("O&":
// 1, or 0 with an error set).
// `HoldAfter`: whether the element may point into the item, which must
// then outlive the managed call; a number is a copy, and needs the item
// only while it is converted.
template <bool HoldAfter = true, typename Convert>
int wrpPygn_tybm_read_list(PyObject* list, int32_t index, Convert convert) {
    return PyShClbk_Guard(-1, [&] {
        int code = 0;
        PyObject* item = wrpPygn_tybm_fetch_list_item(list, index, &code);
        if (item == nullptr)
            return code;
        // Held while the converter runs, and after it until the managed
        // call returns: Python code may drop the list's reference, and the
        // element may point into the item (a nested row, a string's
        // characters, a wrapper's handle).
        Py_INCREF(item);
        if (convert(item) != 1) {
            Py_DECREF(item);
            return -1;
        }
        if constexpr (HoldAfter)
            PyShCallScope_Hold(item);
        else
            Py_DECREF(item);
        return 0;
    });
}

template <typename Convert>
int wrpPygn_tybm_read_sequence(PyObject* seq, int32_t index, PyObject** item, Convert convert) {
    return PyShClbk_Guard(-1, [&] {
        int code = 0;
        PyObject* fetched = wrpPygn_tybm_fetch_sequence_item(seq, index, &code);
        if (fetched == nullptr)
            return code;
        if (convert(fetched) != 1) {
            Py_DECREF(fetched);
            return -1;
        }
        *item = fetched;
        return 0;
    });
}

// The iterator step: 0 with the item converted into the caller's records
// and its reference handed over through `item`, 1 at the end, 2 with an
// error pending.
template <typename Convert>
int wrpPygn_tybm_read_iterator(PyObject* iterator, PyObject** item, Convert convert) {
    return PyShClbk_Guard(2, [&] {
        PyObject* next = wrpPygn_tybm_fetch_iterator_item(iterator);
        if (next == nullptr)
            return PyErr_Occurred() ? 2 : 1;
        if (convert(next) != 1) {
            Py_DECREF(next);
            return 2;
        }
        *item = next;
        return 0;
    });
}

template <typename F>
int wrpPygn_tybm_read_iterator_item(PyObject* iterator, PyObject** item, typename F::Read* out) {
    return wrpPygn_tybm_read_iterator(iterator, item,
                                      [out](PyObject* value) { return F::read(value, out); });
}

template <typename F>
int wrpPygn_tybm_read_list_item(PyObject* list, int32_t index, typename F::Read* out) {
    constexpr bool hold_after = !std::is_arithmetic<typename F::Read>::value;
    return wrpPygn_tybm_read_list<hold_after>(list, index,
                                              [out](PyObject* item) { return F::read(item, out); });
}

template <typename F>
int wrpPygn_tybm_read_sequence_item(PyObject* seq, int32_t index, PyObject** item,
                                    typename F::Read* out) {
    return wrpPygn_tybm_read_sequence(seq, index, item,
                                      [out](PyObject* value) { return F::read(value, out); });
}

// The writing and searching callbacks of a full list or sequence table.
// The element arrives as a handle, which passes to the callback: the row's
// result converter makes it the element's object (None for a null handle)
// or frees it and fails. The object then goes to the list (set_item, add,
// insert take it over) or is searched for and released (remove, contains,
// index_of). Results as the untyped list callbacks give them, except that
// add answers 0 and remove 0 for an absent element.
template <typename F, typename Use>
int32_t wrpPygn_tybm_with_element(void* handle, int32_t failure, Use use) {
    return PyShClbk_Guard<int32_t>(failure, [&]() -> int32_t {
        typename F::Out value = handle;
        PyObject* obj = F::to_py(&value);
        return obj != nullptr ? use(obj) : failure;
    });
}

template <typename F, typename Search>
int32_t wrpPygn_tybm_search(PyObject* target, void* handle, int32_t failure, Search search) {
    return wrpPygn_tybm_with_element<F>(handle, failure, [&](PyObject* obj) -> int32_t {
        const int32_t result = search(target, obj);
        Py_DECREF(obj);
        return result;
    });
}

template <typename F>
int wrpPygn_tybm_list_set_item(PyObject* list, int32_t index, void* handle) {
    return wrpPygn_tybm_with_element<F>(handle, -1, [&](PyObject* obj) -> int32_t {
        return fn_clbk_olist_set_item(list, index, obj);
    });
}

template <typename F>
int wrpPygn_tybm_list_add(PyObject* list, void* handle) {
    return wrpPygn_tybm_with_element<F>(handle, -1, [&](PyObject* obj) -> int32_t {
        return fn_clbk_list_append(list, obj);
    });
}

template <typename F>
int wrpPygn_tybm_list_insert(PyObject* list, int32_t index, void* handle) {
    return wrpPygn_tybm_with_element<F>(handle, -1, [&](PyObject* obj) -> int32_t {
        return fn_clbk_olist_insert(list, index, obj);
    });
}

template <typename F>
int wrpPygn_tybm_list_remove(PyObject* list, void* handle) {
    return wrpPygn_tybm_search<F>(list, handle, -1, &fn_clbk_list_remove);
}

template <typename F>
int wrpPygn_tybm_list_contains(PyObject* list, void* handle) {
    return wrpPygn_tybm_search<F>(list, handle, -1, [](PyObject* l, PyObject* obj) -> int32_t {
        return fn_clbk_list_index(l, obj, nullptr);
    });
}

template <typename F>
int32_t wrpPygn_tybm_list_index_of(PyObject* list, void* handle) {
    return wrpPygn_tybm_search<F>(list, handle, -2, &fn_clbk_list_index_of);
}

template <typename F>
int wrpPygn_tybm_sequence_contains(PyObject* seq, void* handle) {
    return wrpPygn_tybm_search<F>(seq, handle, -1, &fn_clbk_sequence_contains);
}

template <typename F>
int32_t wrpPygn_tybm_sequence_index_of(PyObject* seq, void* handle) {
    return wrpPygn_tybm_search<F>(seq, handle, -2, &fn_clbk_sequence_index_of);
}

// The byte[] element's readers: the caller's view and record are filled.
int wrpPygn_tybm_read_list_bytes(PyObject* list, int32_t index, Py_buffer* view,
                                 PyBytesArg* arg);
int wrpPygn_tybm_read_sequence_bytes(PyObject* seq, int32_t index, PyObject** item,
                                     Py_buffer* view, PyBytesArg* arg);
