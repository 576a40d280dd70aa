// By-reference (out and ref) parameters of generated calls.
//
// Such a parameter is one Python list and, natively, its in value followed
// by its out place. Its argument slot holds the PyParamByRef record, a
// strong reference to the list's first item (so that Python code run during
// the call cannot free the object the in value refers to), the out place and
// the in value: a number, a record of the parameter's kind (an array's
// VariantArg), or a PyBytesArgBuilder for a byte[], which has no out place.
//
// Entry points with by-reference arrays or byte arrays also take the
// wrapper's scope guards, after every other argument: the slot array of the
// object guard (one slot per by-reference parameter, then the result), where
// they place a new reference to each byte[] out value, and the slot array of
// the handle guard (one slot per by-reference array), where they place the
// handle they also write through the array's out place. Entry points whose
// by-reference parameters include structs (and no array or byte[]) take the
// handle guard's slot array alone (one slot per struct out value).
//
// After the call (while the slots live) the result is converted first, then
// each out value in parameter order, then each is put into its list; only
// when all of that succeeded is the result handed over. Overloads with
// by-reference parameters use PyShFlatThunkOf (each tag may stand for several
// native arguments) and the result kind ByRef.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "convert/py_args.h"
#include "convert/py_str_convert.h"
#include "dispatch/py_gen_dispatch.h"
#include "dispatch/py_gen_thunks.h"

// The argument slot of a by-reference parameter.
struct PyShByRefSlot {
    PyParamByRef ref;
    PyObject* held;                    // the list's first item while the call runs
    alignas(8) unsigned char out[8];   // the out place (a number or a handle)
    alignas(8) unsigned char value[sizeof(PyBytesArgBuilder)];  // the in value
};
static_assert(sizeof(PyShByRefSlot) <= sizeof(PyShArgSlot), "by-reference slot too large");

// The slot that, past the last parameter, carries the guards' slot arrays to
// an entry point taking them.
struct PyShGuardArrays {
    PyObject** objects;
    void** handles;
};

// Preparation and release of a by-reference slot (PyShArgPrep ByRef and
// ByRefBytes); the slot is zeroed before.
inline void PyShByRef_Prepare(void* slot, bool bytes) {
    if (bytes)
        new (static_cast<PyShByRefSlot*>(slot)->value) PyBytesArgBuilder();
}
inline void PyShByRef_Release(void* slot, bool bytes) {
    auto* record = static_cast<PyShByRefSlot*>(slot);
    if (bytes)
        reinterpret_cast<PyBytesArgBuilder*>(record->value)->~PyBytesArgBuilder();
    Py_CLEAR(record->held);
}

// The parameter's "O&" converter: `element` converts the list's first item.
int PyShByRef_Convert(PyObject* obj, void* slot, PyShConverter element);

// One out value: its parameter and the conversion of its native kind. A
// Handle value is owned by the handle guard (placed there by the entry
// point, or else taken from the out place), an Object value (a byte[]) is
// the one the entry point placed in the object guard, any other is read
// from the out place.
struct PyShByRefOut {
    uint8_t param;
    PyShResult value;
};

// The `convert` of a ByRef result: the overload's own result and its outs;
// `guarded`: the entry point takes the guards' slot arrays.
struct PyShByRefSpec {
    PyShResult result;
    uint8_t count;
    const PyShByRefOut* outs;
    bool guarded;
};

// Calls the entry point of a ByRef overload whose arguments converted
// (PyShGuardArrays goes into args[overload.argc] when the spec is guarded)
// and leaves in result.object the converted result with every out value
// pushed into its list, or NULL with an error set (everything released).
void PyShByRef_Call(const PyShOverload& overload, void* entry, void* self, PyShArgSlot* args,
                    PyShArgSlot& result);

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
    static_assert(sizeof(T) <= sizeof(PyShByRefSlot::out), "by-reference value larger than its storage");
    using natives = std::tuple<T, T*>;
    static natives get(PyShArgSlot& slot) {
        auto* record = reinterpret_cast<PyShByRefSlot*>(slot.raw);
        T in;
        std::memcpy(&in, record->value, sizeof(T));
        return natives(in, reinterpret_cast<T*>(record->out));
    }
};

// A by-reference array or struct: its VariantArg, then the place of the out
// handle.
struct byref_array {};
template <>
struct flat<byref_array> {
    using natives = std::tuple<const VariantArg*, void**>;
    static natives get(PyShArgSlot& slot) {
        auto* record = reinterpret_cast<PyShByRefSlot*>(slot.raw);
        return natives(reinterpret_cast<const VariantArg*>(record->value),
                       reinterpret_cast<void**>(record->out));
    }
};

// A by-reference byte[]: the record of its builder; no out place.
struct byref_bytes {};
template <>
struct flat<byref_bytes> {
    using natives = std::tuple<const PyBytesArg*>;
    static natives get(PyShArgSlot& slot) {
        auto* record = reinterpret_cast<PyShByRefSlot*>(slot.raw);
        return natives(reinterpret_cast<PyBytesArgBuilder*>(record->value)->get_info());
    }
};

// The guards' slot arrays, after the last parameter.
struct guards {};
template <>
struct flat<guards> {
    using natives = std::tuple<PyObject**, void**>;
    static natives get(PyShArgSlot& slot) {
        auto* arrays = reinterpret_cast<PyShGuardArrays*>(slot.raw);
        return natives(arrays->objects, arrays->handles);
    }
};

// The handle guard's slot array alone, after the last parameter.
struct pins {};
template <>
struct flat<pins> {
    using natives = std::tuple<void**>;
    static natives get(PyShArgSlot& slot) {
        return natives(reinterpret_cast<PyShGuardArrays*>(slot.raw)->handles);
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
