// Typed thunks of the dispatcher: one instantiation per native signature,
// shared by every entry point of that signature in the deliverable.
//
//     PyShThunkOf<pysh::ret<void*>, true, pysh::val<float>, pysh::ref<PyStringArg>>
//
// calls an entry point `void* (void* self, float, const PyStringArg*)` with
// the arguments read from their slots. Parameter tags: val<T> passes the
// slot's value, ref<R> a pointer to the record in the slot, interim the
// value of a PyInterimArgBuilder, bytes the record of a PyBytesArgBuilder. Result tags: none, ret<T> (stored in the
// result slot), out<R> (a trailing pointer to the record in the result slot).
// Optional values (py_nullable_convert.h): a property setter's nval<T>
// passes the flag then the value of the PyShNullable<T> in its slot (nref<R>
// the flag then a pointer to the record R in it, an optional struct); the
// result tags nret<T> (the value returned, the flag through a trailing
// pointer) and nout_datetime (the flag and the DateTime record through two
// trailing pointers) fill a PyShNullable<T> or a PyShNullableDateTime in the
// result slot.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "convert/py_float_convert.h"
#include "convert/py_long_convert.h"
#include "convert/py_nullable_convert.h"
#include "dispatch/py_gen_dispatch.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"

namespace pysh {

template <typename T>
struct val {
    using native = T;
    static T get(PyShArgSlot& slot) { return *reinterpret_cast<T*>(slot.raw); }
};

template <typename R>
struct ref {
    using record = R;
    using native = const R*;
    static const R* get(PyShArgSlot& slot) { return reinterpret_cast<const R*>(slot.raw); }
};

struct interim {
    using native = void*;
    static void* get(PyShArgSlot& slot) {
        return reinterpret_cast<PyInterimArgBuilder*>(slot.raw)->value;
    }
};

// A byte[] argument: the record of the PyBytesArgBuilder in the slot.
struct bytes {
    using native = const PyBytesArg*;
    static const PyBytesArg* get(PyShArgSlot& slot) {
        return reinterpret_cast<PyBytesArgBuilder*>(slot.raw)->get_info();
    }
};

struct none {};
template <typename T>
struct ret {};
template <typename R>
struct out {};
template <typename T>
struct nval {};
template <typename R>
struct nref {};
template <typename T>
struct nret {};
struct nout_datetime {};

// Each thunk is in line where it is called by name (a form's quick call, a
// getter): the entry point is called from the caller's own frame.
template <typename Result, bool Self, typename... A>
struct thunk;

template <bool Self, typename... A>
struct thunk<none, Self, A...> {
    template <std::size_t... I>
    __attribute__((always_inline))
    static void run(void* entry, void* self, PyShArgSlot* args, std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native...)>(entry)(self, A::get(args[I])...);
        else
            reinterpret_cast<void (*)(typename A::native...)>(entry)(A::get(args[I])...);
    }
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        run(entry, self, args, std::index_sequence_for<A...>());
    }
};

template <typename T, bool Self, typename... A>
struct thunk<ret<T>, Self, A...> {
    template <std::size_t... I>
    __attribute__((always_inline))
    static T run(void* entry, void* self, PyShArgSlot* args, std::index_sequence<I...>) {
        if constexpr (Self)
            return reinterpret_cast<T (*)(void*, typename A::native...)>(entry)(self, A::get(args[I])...);
        else
            return reinterpret_cast<T (*)(typename A::native...)>(entry)(A::get(args[I])...);
    }
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        *reinterpret_cast<T*>(result->raw) = run(entry, self, args, std::index_sequence_for<A...>());
    }
};

template <typename R, bool Self, typename... A>
struct thunk<out<R>, Self, A...> {
    template <std::size_t... I>
    __attribute__((always_inline))
    static void run(void* entry, void* self, PyShArgSlot* args, R* result,
                    std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native..., R*)>(entry)(self, A::get(args[I])..., result);
        else
            reinterpret_cast<void (*)(typename A::native..., R*)>(entry)(A::get(args[I])..., result);
    }
    // The record starts zeroed: what the managed side leaves unwritten (an
    // error) reads as empty when it is given back.
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        static_assert(sizeof(R) <= sizeof(result->raw), "record larger than a slot");
        R* record = ::new (static_cast<void*>(result->raw)) R{};
        run(entry, self, args, record, std::index_sequence_for<A...>());
    }
};

// The setter of an optional property: (self, flag, value).
template <typename T>
struct thunk<none, true, nval<T>> {
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        const auto* value = reinterpret_cast<const PyShNullable<T>*>(args[0].raw);
        reinterpret_cast<void (*)(void*, int32_t, T)>(entry)(self, value->has_value, value->value);
    }
};

// The setter of an optional record property: (self, flag, const R*).
template <typename R>
struct thunk<none, true, nref<R>> {
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        static_assert(sizeof(PyShNullable<R>) <= sizeof(args[0].raw), "record larger than a slot");
        const auto* value = reinterpret_cast<const PyShNullable<R>*>(args[0].raw);
        reinterpret_cast<void (*)(void*, int32_t, const R*)>(entry)(self, value->has_value, &value->value);
    }
};

template <typename T, bool Self, typename... A>
struct thunk<nret<T>, Self, A...> {
    template <std::size_t... I>
    __attribute__((always_inline))
    static T run(void* entry, void* self, PyShArgSlot* args, int32_t* flag,
                 std::index_sequence<I...>) {
        if constexpr (Self)
            return reinterpret_cast<T (*)(void*, typename A::native..., int32_t*)>(entry)(self, A::get(args[I])..., flag);
        else
            return reinterpret_cast<T (*)(typename A::native..., int32_t*)>(entry)(A::get(args[I])..., flag);
    }
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        static_assert(sizeof(PyShNullable<T>) <= sizeof(result->raw), "record larger than a slot");
        auto* value = reinterpret_cast<PyShNullable<T>*>(result->raw);
        value->has_value = 0;
        value->value = run(entry, self, args, &value->has_value, std::index_sequence_for<A...>());
    }
};

template <bool Self, typename... A>
struct thunk<nout_datetime, Self, A...> {
    template <std::size_t... I>
    __attribute__((always_inline))
    static void run(void* entry, void* self, PyShArgSlot* args, PyShNullableDateTime* out,
                    std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native..., int32_t*, int64_t*)>(entry)(self, A::get(args[I])..., &out->has_value, out->record);
        else
            reinterpret_cast<void (*)(typename A::native..., int32_t*, int64_t*)>(entry)(A::get(args[I])..., &out->has_value, out->record);
    }
    __attribute__((always_inline))
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        static_assert(sizeof(PyShNullableDateTime) <= sizeof(result->raw), "record larger than a slot");
        auto* out = reinterpret_cast<PyShNullableDateTime*>(result->raw);
        *out = PyShNullableDateTime{};
        run(entry, self, args, out, std::index_sequence_for<A...>());
    }
};

}  // namespace pysh

// The thunk of one native signature.
template <typename Result, bool Self, typename... A>
constexpr PyShThunk PyShThunkOf = &pysh::thunk<Result, Self, A...>::call;

// A byte[] argument passed with its size in bytes: the size must lie within
// the buffer (None counts 0 bytes); otherwise ValueError, and the entry point
// is not called. False with the error set.
bool PyShBytes_SizeFits(int32_t size, PyShArgSlot& data);

// The thunk `Inner`, called only when the int32 argument `Size` fits the
// byte[] argument `Data`.
template <std::size_t Size, std::size_t Data, PyShThunk Inner>
void PyShThunkSizedBytes(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
    if (PyShBytes_SizeFits(args[Size].i32, args[Data]))
        Inner(entry, self, args, result);
    else
        PyShArgSlot_Clear(result, sizeof *result);
}

// ---------------------------------------------------------------------------
// The quick way of one form (PyShQuickThunk): its arguments taken by the
// quick kinds of its parameters, known when the unit is compiled, without
// trial slots or converter calls for numbers, then its thunk called.
//
//     PyShQuickOf<pysh::none, true, pysh::q<pysh::val<int32_t>, PyShQuick::Int32>, ...>
//
// Until it calls, nothing it does can be seen: an argument it is not sure
// of leaves the call to the caller's way out of line (in line, after the
// first look: the whole dispatch, whose quick way looks further; there, the
// general way), which starts again from the first form. An argument's full
// test may run Python code (a look-up in the dict of its type runs the
// __eq__ of a key of the same hash), and the managed call may too, so the
// caller opens the call's scope before it reads the target's handle, and
// the quick call runs inside it.

namespace pysh {

template <typename Tag, PyShQuick Kind>
struct q {
    using tag = Tag;
    static constexpr PyShQuick kind = Kind;
};

enum class quick_arg : uint8_t { converted, unsure, refused };  // worst last

// An int that is not a bool (an IntEnum member is one). The exact type is
// asked first: one comparison for the usual int, before the subclass test.
inline bool quick_is_int(PyObject* item) {
    return PyLong_CheckExact(item) || (PyLong_Check(item) && !PyBool_Check(item));
}

// Whether the object is a str, None or a bool, which no number converter
// takes.
inline bool quick_no_number(PyObject* item) {
    if (PyUnicode_Check(item))
        return true;
    // The str test keeps a branch of its own: a string form after this one
    // asks the same, and takes its answer from that branch.
    __asm__ volatile("");
    return item == Py_None || PyBool_Check(item);
}

// Whether kind K refuses at once an object its quick conversion does not
// take: one its converter never takes (a trial would not call it either,
// and when no form is called the general way words the messages).
template <PyShQuick K>
inline bool quick_refused(const PyShParam& param, PyObject* item) {
    if constexpr (K == PyShQuick::Int32) {
        // The integer test refuses these before anything is converted (the
        // converter itself asks the decimal module first).
        return param.may_convert == &PyShMayConvert_Integer && quick_no_number(item);
    } else if constexpr (K == PyShQuick::Single || K == PyShQuick::Double) {
        return quick_no_number(item);
    } else if constexpr (K == PyShQuick::String) {
        return PyLong_Check(item);  // no str: the string converter refuses it
    } else {
        return false;
    }
}

// What an int, a float, a bool, a str or None, or an instance of the class
// becomes for kind K, without a test (the kinds' tests pass for all of
// them): true with the slot filled. `Exact`: an int or float of its exact
// type only.
template <PyShQuick K, bool Exact>
__attribute__((always_inline)) inline bool quick_convert(const PyShParam& param, PyObject* item,
                                                         PyShArgSlot& slot) {
    long number = 0;
    if constexpr (K == PyShQuick::Int32) {
        if ((Exact ? PyLong_CheckExact(item) : quick_is_int(item)) &&
            PyShLong_ReadOneDigit(item, &number)) {
            slot.i32 = static_cast<int32_t>(number);
            return true;
        }
    } else if constexpr (K == PyShQuick::Single || K == PyShQuick::Double) {
        using T = std::conditional_t<K == PyShQuick::Single, float, double>;
        // An int is asked before a float subclass: that test walks the MRO.
        const bool is_int = Exact ? PyLong_CheckExact(item) : quick_is_int(item);
        if (PyFloat_CheckExact(item) || (!Exact && !is_int && PyFloat_Check(item))) {
            *reinterpret_cast<T*>(slot.raw) = PyShFloat_FromDouble<T>(PyFloat_AS_DOUBLE(item));
            return true;
        }
        if (is_int && PyShLong_ReadOneDigit(item, &number)) {
            *reinterpret_cast<T*>(slot.raw) = static_cast<T>(number);
            return true;
        }
    } else if constexpr (K == PyShQuick::Bool) {
        if (item == Py_True || item == Py_False) {
            slot.u8 = item == Py_True ? 1 : 0;
            return true;
        }
    } else if constexpr (K == PyShQuick::String) {
        // A str is asked first, by the test a number form before this one
        // refused it with: the compiler can then take its answer. The first
        // look leaves a str that is not ready yet undecided: readying it
        // allocates.
        if (PyUnicode_Check(item))
            return (!Exact || PyUnicode_IS_READY(item)) && PyShString_FillArg(item, &slot.string);
        if (item == Py_None) {
            slot.string = PyStringArg{-1, 0, nullptr};
            return true;
        }
    } else if constexpr (K == PyShQuick::Class) {
        if (item == Py_None || PyObject_TypeCheck(item, param.quick_type)) {
            slot.handle = item == Py_None ? nullptr : wrpPye_tybm_handle(item);
            return true;
        }
    }
    return false;
}

// The argument of one parameter of kind K: what quick_convert takes; an
// object the kind's converter never takes refuses the form at once (a trial
// would not call it either, and when no form is called the general way
// words the messages); anything else is tested as a trial tests it first.
template <PyShQuick K, typename Tag>
__attribute__((always_inline)) inline quick_arg quick_take(const PyShParam& param, PyObject* item,
                                                           PyShArgSlot& slot) {
    if (quick_convert<K, false>(param, item, slot))
        return quick_arg::converted;
    if (quick_refused<K>(param, item))
        return quick_arg::refused;
    if constexpr (K == PyShQuick::Record) {
        // A record naming its exact type: its `accepts` tests that type
        // alone, compared here in line.
        const bool accepted = param.quick_type != nullptr
                                  ? Py_TYPE(item) == param.quick_type
                                  : param.accepts == nullptr || param.accepts(item);
        if (!accepted || (param.may_convert != nullptr && !param.may_convert(item)))
            return quick_arg::refused;
        // The object is of the exact value type, whose converter copies its
        // record.
        using R = typename Tag::record;
        static_assert(sizeof(R) <= sizeof(slot.raw), "record larger than its slot");
        std::memcpy(slot.raw, &reinterpret_cast<const PyShValueObject<R>*>(item)->record,
                    sizeof(R));
        return quick_arg::converted;
    }
    if ((param.accepts != nullptr && !param.accepts(item)) ||
        (param.may_convert != nullptr && !param.may_convert(item)))
        return quick_arg::refused;
    return quick_arg::unsure;
}

// Whether kind K writes the whole of its record in the slot whenever it
// converts (a string's record, a handle).
template <PyShQuick K>
constexpr bool quick_fills_slot() {
    return K == PyShQuick::String || K == PyShQuick::Class;
}

// The first look at one argument of kind K, in line where the form is
// known: `converted` for what the kind takes without a test (an int or a
// float of its exact type for a number) and for a value record (its
// `accepts` is the exact type's test, in line), `refused` for what the
// kind's converter never takes, `unsure` when quick_take must look further.
// It runs no Python code: what it converts, quick_take converts alike, and
// what it refuses quick_take refuses.
template <PyShQuick K, typename Tag>
__attribute__((always_inline)) inline quick_arg quick_first(const PyShParam& param, PyObject* item,
                                                            PyShArgSlot& slot) {
    if constexpr (K == PyShQuick::Record)
        return quick_take<K, Tag>(param, item, slot);
    if (quick_convert<K, true>(param, item, slot))
        return quick_arg::converted;
    return quick_refused<K>(param, item) ? quick_arg::refused : quick_arg::unsure;
}

template <typename Result, bool Self, typename... Q>
struct quick_thunk {
    // The form called with its converted arguments: its entry point is read
    // from the slot table only now.
    __attribute__((always_inline)) static PyShQuickOutcome invoke(const PyShOverload& overload,
                                                                  void* const* entries,
                                                                  void* self, PyShArgSlot* slots,
                                                                  PyShArgSlot& result) {
        result.i64 = 0;
        thunk<Result, Self, typename Q::tag...>::call(entries[overload.slot], self, slots,
                                                      &result);
        return PyShQuickOutcome::Called;
    }
    // Every argument taken by quick_take, in line in `full`: one frame for
    // the whole quick call.
    template <std::size_t... I>
    __attribute__((always_inline)) static PyShQuickOutcome run(
        const PyShOverload& overload, void* const* entries, void* self, PyObject* const* items,
        PyShArgSlot& result, std::index_sequence<I...>) {
        PyShArgSlot slots[sizeof...(Q) == 0 ? 1 : sizeof...(Q)];
        // The value word of each slot starts zeroed (one store each), which
        // lets the compiler see every value read written.
        ((slots[I].i64 = 0), ...);
        // A refused argument refuses the form even after one it was not
        // sure of: a trial tests every argument before it converts any.
        quick_arg worst = quick_arg::converted;
        ((worst = worst == quick_arg::refused
                      ? worst
                      : std::max(worst, quick_take<Q::kind, typename Q::tag>(
                                            overload.params[I], items[I], slots[I]))),
         ...);
        if (worst != quick_arg::converted)
            return worst == quick_arg::refused ? PyShQuickOutcome::Refused
                                               : PyShQuickOutcome::Unsure;
        return invoke(overload, entries, self, slots, result);
    }
    // The whole quick call, out of line (one per signature): what the first
    // look leaves undecided.
    __attribute__((noinline)) static PyShQuickOutcome full(const PyShOverload& overload,
                                                           void* const* entries, void* self,
                                                           PyObject* const* items,
                                                           PyShArgSlot& result) {
        return run(overload, entries, self, items, result, std::index_sequence_for<Q...>());
    }
    // The first look at each argument in order (quick_first): all converted,
    // the form is called; one refused after the converted ones, the form is
    // refused (as `run` refuses it then); one undecided, Unsure, and the
    // caller takes the whole call again out of line, where `full` looks
    // further. Nothing the first look did can be seen.
    template <std::size_t... I>
    __attribute__((always_inline)) static PyShQuickOutcome first(
        const PyShOverload& overload, void* const* entries, void* self, PyObject* const* items,
        PyShArgSlot& result, std::index_sequence<I...>) {
        PyShArgSlot slots[sizeof...(Q) == 0 ? 1 : sizeof...(Q)];
        // As in `run`, but a kind that writes its whole record when it
        // converts starts unwritten: a store to the slot, whose address the
        // call takes, would make the compiler read the argument's type again.
        ((quick_fills_slot<Q::kind>() ? void() : void(slots[I].i64 = 0)), ...);
        quick_arg outcome = quick_arg::converted;
        static_cast<void>((((outcome = quick_first<Q::kind, typename Q::tag>(
                                 overload.params[I], items[I], slots[I])) == quick_arg::converted) &&
                           ...));
        if (outcome != quick_arg::converted)
            return outcome == quick_arg::refused ? PyShQuickOutcome::Refused
                                                 : PyShQuickOutcome::Unsure;
        return invoke(overload, entries, self, slots, result);
    }
    // In line where the form is known (a method's or type's own function),
    // and behind PyShQuickOf elsewhere. Where the form's record is known its
    // fields are constants, and the first look runs in line: what it leaves
    // undecided is Unsure, and that caller's way out of line (the method's or
    // the type's whole dispatch) calls the copy behind PyShQuickOf, which is
    // called where the record is not known and goes to `full` at once.
    __attribute__((always_inline)) static PyShQuickOutcome call(const PyShOverload& overload,
                                                                void* const* entries, void* self,
                                                                PyObject* const* items,
                                                                PyShArgSlot& result) {
        if (__builtin_constant_p(overload.argc))
            return first(overload, entries, self, items, result, std::index_sequence_for<Q...>());
        return full(overload, entries, self, items, result);
    }
};

}  // namespace pysh

// The quick call of one form.
template <typename Result, bool Self, typename... Q>
constexpr PyShQuickThunk PyShQuickOf = &pysh::quick_thunk<Result, Self, Q...>::call;
