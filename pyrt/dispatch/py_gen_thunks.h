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

#include <cstddef>
#include <new>
#include <utility>

#include "convert/py_nullable_convert.h"
#include "dispatch/py_gen_dispatch.h"

namespace pysh {

template <typename T>
struct val {
    using native = T;
    static T get(PyShArgSlot& slot) { return *reinterpret_cast<T*>(slot.raw); }
};

template <typename R>
struct ref {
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

template <typename Result, bool Self, typename... A>
struct thunk;

template <bool Self, typename... A>
struct thunk<none, Self, A...> {
    template <std::size_t... I>
    static void run(void* entry, void* self, PyShArgSlot* args, std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native...)>(entry)(self, A::get(args[I])...);
        else
            reinterpret_cast<void (*)(typename A::native...)>(entry)(A::get(args[I])...);
    }
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        run(entry, self, args, std::index_sequence_for<A...>());
    }
};

template <typename T, bool Self, typename... A>
struct thunk<ret<T>, Self, A...> {
    template <std::size_t... I>
    static T run(void* entry, void* self, PyShArgSlot* args, std::index_sequence<I...>) {
        if constexpr (Self)
            return reinterpret_cast<T (*)(void*, typename A::native...)>(entry)(self, A::get(args[I])...);
        else
            return reinterpret_cast<T (*)(typename A::native...)>(entry)(A::get(args[I])...);
    }
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        *reinterpret_cast<T*>(result->raw) = run(entry, self, args, std::index_sequence_for<A...>());
    }
};

template <typename R, bool Self, typename... A>
struct thunk<out<R>, Self, A...> {
    template <std::size_t... I>
    static void run(void* entry, void* self, PyShArgSlot* args, R* result,
                    std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native..., R*)>(entry)(self, A::get(args[I])..., result);
        else
            reinterpret_cast<void (*)(typename A::native..., R*)>(entry)(A::get(args[I])..., result);
    }
    // The record starts zeroed: what the managed side leaves unwritten (an
    // error) reads as empty when it is given back.
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        static_assert(sizeof(R) <= sizeof(result->raw), "record larger than a slot");
        R* record = ::new (static_cast<void*>(result->raw)) R{};
        run(entry, self, args, record, std::index_sequence_for<A...>());
    }
};

// The setter of an optional property: (self, flag, value).
template <typename T>
struct thunk<none, true, nval<T>> {
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        const auto* value = reinterpret_cast<const PyShNullable<T>*>(args[0].raw);
        reinterpret_cast<void (*)(void*, int32_t, T)>(entry)(self, value->has_value, value->value);
    }
};

// The setter of an optional record property: (self, flag, const R*).
template <typename R>
struct thunk<none, true, nref<R>> {
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot*) {
        static_assert(sizeof(PyShNullable<R>) <= sizeof(args[0].raw), "record larger than a slot");
        const auto* value = reinterpret_cast<const PyShNullable<R>*>(args[0].raw);
        reinterpret_cast<void (*)(void*, int32_t, const R*)>(entry)(self, value->has_value, &value->value);
    }
};

template <typename T, bool Self, typename... A>
struct thunk<nret<T>, Self, A...> {
    template <std::size_t... I>
    static T run(void* entry, void* self, PyShArgSlot* args, int32_t* flag,
                 std::index_sequence<I...>) {
        if constexpr (Self)
            return reinterpret_cast<T (*)(void*, typename A::native..., int32_t*)>(entry)(self, A::get(args[I])..., flag);
        else
            return reinterpret_cast<T (*)(typename A::native..., int32_t*)>(entry)(A::get(args[I])..., flag);
    }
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
    static void run(void* entry, void* self, PyShArgSlot* args, PyShNullableDateTime* out,
                    std::index_sequence<I...>) {
        if constexpr (Self)
            reinterpret_cast<void (*)(void*, typename A::native..., int32_t*, int64_t*)>(entry)(self, A::get(args[I])..., &out->has_value, out->record);
        else
            reinterpret_cast<void (*)(typename A::native..., int32_t*, int64_t*)>(entry)(A::get(args[I])..., &out->has_value, out->record);
    }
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
