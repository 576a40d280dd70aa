// By-reference (out and ref) parameters of generated calls.
//
// Such a parameter is one Python list and two native arguments: the value
// in its native kind (the list's first item, or zero), then a pointer
// through which the managed side writes the new value. Its argument slot
// holds the PyParamByRef record and the value; the in value is read from it
// and the slot is zeroed before the managed call writes the out value
// there. After the call (PyShByRef_Finish, while the slots live) the
// result is converted first, then each out value in parameter order, then
// each is put into its list; only when all of that succeeded is the result
// handed over.
//
// Overloads with by-reference parameters use PyShFlatThunkOf (each tag may
// stand for several native arguments) and the result kind ByRef.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "py_args.h"
#include "py_gen_dispatch.h"
#include "py_gen_thunks.h"

// The argument slot of a by-reference parameter.
struct PyShByRefSlot {
    PyParamByRef ref;
    alignas(8) unsigned char value[8];  // the in value, then the out value
};
static_assert(sizeof(PyShByRefSlot) <= sizeof(PyShArgSlot), "by-reference slot too large");

// The parameter's "O&" converter: `element` converts the list's first item.
int PyShByRef_Convert(PyObject* obj, void* slot, PyShConverter element);

// One out value: its parameter and the conversion of its native kind.
struct PyShByRefOut {
    uint8_t param;
    PyShResult value;
};

// The `convert` of a ByRef result: the overload's own result and its outs.
struct PyShByRefSpec {
    PyShResult result;
    uint8_t count;
    const PyShByRefOut* outs;
};

// Leaves in result.object the converted result with every out value pushed
// into its list, or NULL with an error set (everything released).
void PyShByRef_Finish(const PyShByRefSpec& spec, PyShArgSlot* args, PyShArgSlot& result);

namespace pysh {

// Parameter tag: the in value (T), then a pointer to the out value (T*).
template <typename T>
struct byref {};

template <typename A>
struct flat {
    using natives = std::tuple<typename A::native>;
    static natives get(PyShArgSlot& slot) { return natives(A::get(slot)); }
};

template <typename T>
struct flat<byref<T>> {
    static_assert(sizeof(T) <= 8, "by-reference value larger than its storage");
    using natives = std::tuple<T, T*>;
    static natives get(PyShArgSlot& slot) {
        auto* record = reinterpret_cast<PyShByRefSlot*>(slot.raw);
        T in;
        std::memcpy(&in, record->value, sizeof(T));
        std::memset(record->value, 0, sizeof record->value);
        return natives(in, reinterpret_cast<T*>(record->value));
    }
};

template <typename Ret, typename Tuple>
struct fn_of;
template <typename Ret, typename... N>
struct fn_of<Ret, std::tuple<N...>> {
    using type = Ret (*)(N...);
};

template <typename Result>
struct flat_result;
template <>
struct flat_result<none> {
    using ret = void;
    static std::tuple<> tail(PyShArgSlot*) { return {}; }
    template <typename F, typename Tuple>
    static void call(F fn, Tuple&& natives, PyShArgSlot*) {
        std::apply(fn, std::forward<Tuple>(natives));
    }
};
template <typename T>
struct flat_result<ret<T>> {
    using ret = T;
    static std::tuple<> tail(PyShArgSlot*) { return {}; }
    template <typename F, typename Tuple>
    static void call(F fn, Tuple&& natives, PyShArgSlot* result) {
        *reinterpret_cast<T*>(result->raw) = std::apply(fn, std::forward<Tuple>(natives));
    }
};
template <typename R>
struct flat_result<out<R>> {
    using ret = void;
    static std::tuple<R*> tail(PyShArgSlot* result) {
        static_assert(sizeof(R) <= sizeof(result->raw), "record larger than a slot");
        return std::tuple<R*>(reinterpret_cast<R*>(result->raw));
    }
    template <typename F, typename Tuple>
    static void call(F fn, Tuple&& natives, PyShArgSlot*) {
        std::apply(fn, std::forward<Tuple>(natives));
    }
};

template <typename Result, bool Self, typename... A>
struct flat_thunk {
    template <std::size_t... I>
    static void run(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result,
                    std::index_sequence<I...>) {
        using R = flat_result<Result>;
        auto head = [&] {
            if constexpr (Self)
                return std::tuple<void*>(self);
            else
                return std::tuple<>();
        }();
        auto natives = std::tuple_cat(head, flat<A>::get(args[I])..., R::tail(result));
        using Fn = typename fn_of<typename R::ret, decltype(natives)>::type;
        R::call(reinterpret_cast<Fn>(entry), std::move(natives), result);
    }
    static void call(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result) {
        (void)self;
        run(entry, self, args, result, std::index_sequence_for<A...>());
    }
};

}  // namespace pysh

template <typename Result, bool Self, typename... A>
constexpr PyShThunk PyShFlatThunkOf = &pysh::flat_thunk<Result, Self, A...>::call;
