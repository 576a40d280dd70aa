// The pattern shared by the runtime's placeholder wrappers (the managed
// non-generic interfaces and base classes that have no generated class):
//
// - an entry-point table of each helper class (WRPPYE_PH_ENTRY_TABLE): its
//   managed entry points, each named once, in binding order, and the
//   enumeration of their positions;
// - a host class `PyHost_ph_<Kind>` deriving from PyHostPlaceholder<Table>,
//   which binds the table's entry points of one helper class by name, in
//   table order, and reaches each by its enumerator;
// - a validity state `PyHostState`, computed once per kind from the kind's
//   own host class and those of the kinds it depends on;
// - a kind record `PyShPhKind` (the Python type, the validity state, the
//   type-helper entry points, the converter's fallback), from which the
//   templates below produce the kind's `tp_new`, `tp_richcompare`, built-in
//   helper methods and "O&" converter. The work itself is compiled once.
//
// A new kind adds: its entry-point table and host class, its validity
// function and state, its kind record, its type (wrpPye_tybm_make_type)
// with its own slots and methods followed by WRPPYE_PH_BUILTIN_METHODS, and
// one row in the `_interop` builder's table.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "base/py_host_slots.h"
#include "base/py_records.h"
#include "objects/py_host_state.h"

// ---------------------------------------------------------------------------
// Entry-point tables
//
// A helper class's entry points are one list macro of rows X(Name), one row
// per entry point in binding order, each Name the managed name:
//
//   #define WRPPYE_ITER_ENTRIES(X) X(MoveNext) X(btp_IsAssignable) ...
//   struct PyShPhIterEntries {
//       WRPPYE_PH_ENTRY_TABLE(WRPPYE_ITER_ENTRIES);
//   };
//
// The table holds the enumeration `Entry` (each Name the position of its
// entry point), `kNames` (the names bound, indexed by Entry) and `kCount`.
// A table may start with the rows of another one (a shared layout): the
// list macro then begins with the other's.
#define WRPPYE_PH_ENTRY_ID(name) name,
#define WRPPYE_PH_ENTRY_NAME(name) #name,
#define WRPPYE_PH_ENTRY_TABLE(LIST)                                             \
    enum Entry : std::size_t { LIST(WRPPYE_PH_ENTRY_ID) };                      \
    static constexpr const char* const kNames[] = {LIST(WRPPYE_PH_ENTRY_NAME)}; \
    static constexpr std::size_t kCount = sizeof kNames / sizeof kNames[0]

// True when `a` and `b` spell the same name.
constexpr bool wrpPye_tybm_same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// True when the entry points of table Head are the first ones of table
// Table, in the same order (Table shares Head's layout).
template <class Table, class Head>
constexpr bool wrpPye_tybm_starts_with() {
    if (Head::kCount > Table::kCount)
        return false;
    for (std::size_t i = 0; i < Head::kCount; ++i) {
        if (!wrpPye_tybm_same_name(Table::kNames[i], Head::kNames[i]))
            return false;
    }
    return true;
}

// The type helpers that close the table of a placeholder helper class, in
// their binding order: without and with "btp_ReInterpretObj".
#define WRPPYE_PH_TYPE_ENTRIES(X) \
    X(btp_IsAssignable)           \
    X(btp_TypeOf)                 \
    X(btp_CastTo)                 \
    X(btp_CastAs)                 \
    X(btp_AreSameProtoType)
#define WRPPYE_PH_REINTERPRET_TYPE_ENTRIES(X) \
    X(btp_IsAssignable)                       \
    X(btp_TypeOf)                             \
    X(btp_CastTo)                             \
    X(btp_ReInterpretObj)                     \
    X(btp_CastAs)                             \
    X(btp_AreSameProtoType)

// ---------------------------------------------------------------------------
// Host classes

// The managed entry points every placeholder kind binds, as function types.
struct PyShPhTypeApi {
    int32_t (*is_assignable)(VariantArg* value) = nullptr;
    int32_t (*is_assignable_handle)(void* handle) = nullptr;  // kinds that pass the handle
    int32_t (*type_of)(void** type) = nullptr;
    int32_t (*cast_to)(VariantArg* value, void** out) = nullptr;
    int32_t (*cast_as)(VariantArg* value, void** out) = nullptr;
    // Kinds whose btp_CastAs takes the handle of a reference-type wrapper.
    int32_t (*cast_as_handle)(void* handle, void** out) = nullptr;
    int32_t (*are_same_proto_type)(void* type) = nullptr;
    int32_t (*reinterpret_obj)(void* handle, void** out) = nullptr;  // where bound
    // Kinds whose btp_CastAs takes a VariantArg but refuses None (the
    // generic iterators): None gives the empty cast result without a call.
    bool cast_as_not_null = false;
};

// Where the type helpers ("btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
// "btp_CastAs", "btp_AreSameProtoType" and, where bound,
// "btp_ReInterpretObj") stand among a helper class's entry points.
struct PyShPhTypeSlots {
    std::size_t is_assignable;
    std::size_t type_of;
    std::size_t cast_to;
    std::size_t cast_as;
    std::size_t are_same_proto_type;
    std::size_t reinterpret_obj;  // kPyShPhNoSlot: not bound
};
constexpr std::size_t kPyShPhNoSlot = ~static_cast<std::size_t>(0);

// The presence of "btp_ReInterpretObj" in an entry-point table.
template <class Table, typename = void>
struct PyShPhHasReinterpret : std::false_type {};
template <class Table>
struct PyShPhHasReinterpret<Table, std::void_t<decltype(Table::btp_ReInterpretObj)>>
    : std::true_type {};

// The type helpers' positions in an entry-point table.
template <class Table>
constexpr PyShPhTypeSlots wrpPye_tybm_type_slots() {
    std::size_t reinterpret = kPyShPhNoSlot;
    if constexpr (PyShPhHasReinterpret<Table>::value)
        reinterpret = Table::btp_ReInterpretObj;
    return PyShPhTypeSlots{Table::btp_IsAssignable, Table::btp_TypeOf,           Table::btp_CastTo,
                           Table::btp_CastAs,       Table::btp_AreSameProtoType, reinterpret};
}

// How a placeholder kind's "btp_IsAssignable" takes its argument.
enum class PyShPhAssignable { by_variant, by_handle };

// The type helpers of a placeholder kind: "btp_CastTo" and "btp_CastAs"
// take a VariantArg, "btp_IsAssignable" as `assignable` says.
PyShPhTypeApi wrpPye_tybm_type_api(void* const* slots, const PyShPhTypeSlots& at,
                                   PyShPhAssignable assignable);
// The type helpers of a generic collection helper (an array's or a List's):
// CastAs and IsAssignable by handle, ReInterpretObj bound.
PyShPhTypeApi wrpPye_tybm_collection_type_api(void* const* slots, const PyShPhTypeSlots& at);
// The type helpers of a generic helper that takes a VariantArg (an
// enumerator's, an IList's or an ICol's). CastAs refuses None without a
// call.
PyShPhTypeApi wrpPye_tybm_variant_type_api(void* const* slots, const PyShPhTypeSlots& at);

// The host class of one helper class: binds the entry points of `Table`
// (an entry-point table) by name, in table order, and gives each bound
// entry point by its enumerator.
template <class Table>
class PyHostPlaceholder {
public:
    using Entry = typename Table::Entry;
    static constexpr std::size_t kCount = Table::kCount;

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error; }
    // The bound entry point `at`, for a table that calls it directly.
    void* entry_point(Entry at) const { return m_slots[at]; }

    PyHostPlaceholder(const PyHostPlaceholder&) = delete;
    PyHostPlaceholder& operator=(const PyHostPlaceholder&) = delete;

protected:
    PyHostPlaceholder(const char* assembly, const char* managed_class) : m_assembly(assembly) {
        m_not_valid = !wrpPye_tybm_bind_slots(m_assembly, managed_class, Table::kNames, m_slots,
                                              kCount, m_error);
    }

    // The bound entry point `at` as the function type Fn.
    template <typename Fn>
    Fn entry(Entry at) const {
        return reinterpret_cast<Fn>(m_slots[at]);
    }
    // The type helpers of the table, in the forms the builders above give.
    PyShPhTypeApi placeholder_type_api(PyShPhAssignable assignable) const {
        return wrpPye_tybm_type_api(m_slots, wrpPye_tybm_type_slots<Table>(), assignable);
    }
    PyShPhTypeApi collection_type_api() const {
        static_assert(PyShPhHasReinterpret<Table>::value, "a collection helper reinterprets");
        return wrpPye_tybm_collection_type_api(m_slots, wrpPye_tybm_type_slots<Table>());
    }
    PyShPhTypeApi variant_type_api() const {
        return wrpPye_tybm_variant_type_api(m_slots, wrpPye_tybm_type_slots<Table>());
    }
    void* const* slots() const { return m_slots; }

private:
    void* m_slots[kCount] = {};
    const char* m_assembly;
    bool m_not_valid = false;
    std::string m_error;
};

// The interop assembly name the host classes bind from.
const char* wrpPye_tybm_assembly_name();

// ---------------------------------------------------------------------------
// Validity

// Exported validity of one host class: true, with its binding text copied
// into `message`, when it is not valid.
using PyShPhValidityFn = bool (*)(std::string& message);

// The exported validity of a host class Host (its own binding only).
template <typename Host>
bool wrpPye_tybm_host_is_not_valid(std::string& message) {
    const Host& host = Host::get_instance();
    if (host.is_not_valid())
        message = host.error_msg();
    return host.is_not_valid();
}

PyHostState wrpPye_tybm_build_host_state(PyShPhValidityFn own,
                                         std::initializer_list<PyShPhValidityFn> depends_on);

// One cached state per kind: its own host class first, then the kinds it
// depends on, in order.
template <PyShPhValidityFn Own, PyShPhValidityFn... DependsOn>
inline const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state = wrpPye_tybm_build_host_state(Own, {DependsOn...});
    return state;
}

// 0 when valid; otherwise -1 with TypeError(message) raised, chained under
// TypeError "one or more refereced type is not initialized" for a fault in
// a kind depended on. Inline: every wrapper made and every call asks.
int wrpPye_tybm_raise_invalid(const PyHostState& state);
inline int wrpPye_tybm_invalidate(const PyHostState& state) {
    return state.not_valid ? wrpPye_tybm_raise_invalid(state) : 0;
}

// The validity gate of a generated type until the type is known valid: asks
// its aggregate state `state` (built on first use), sets `known_valid` when
// it is valid and raises as wrpPye_tybm_invalidate when it is not. The state
// never changes once built, so a gate that found it valid reads
// `known_valid` alone from then on.
using PyShHostStateOf = const PyHostState& (*)();
int PyShValidity_Ask(PyShHostStateOf state, bool& known_valid);

// ---------------------------------------------------------------------------
// Kinds

struct PyShPhKind;
struct PyShPhTypeSpec;

// The converter's step for plain Python objects: 1 when it took the object
// (out filled), 0 when not.
using PyShPhFallbackFn = int (*)(PyObject* obj, VariantArg* out);
// `_reinterpret_obj` of a kind: a new reference, or NULL with an error set.
using PyShPhReinterpretFn = PyObject* (*)(const PyShPhKind& kind, PyObject* arg);

struct PyShPhKind {
    // Null for a kind that has a converter but no Python type.
    PyTypeObject* type;
    // Named in the converter's TypeError "can't build %s value from '%s'".
    const char* value_name;
    const PyHostState& (*state)();
    PyShPhTypeApi (*type_api)();
    PyShPhFallbackFn fallback;         // null: none
    PyShPhReinterpretFn reinterpret;  // null: always refused
};

// A kind record's `type_api`: the type helpers of its host class Host.
template <typename Host>
PyShPhTypeApi wrpPye_tybm_host_type_api() {
    return Host::get_instance().type_api();
}

// The work behind each template below.
PyObject* wrpPye_tybm_tp_new(const PyShPhKind& kind, PyTypeObject* type);
PyObject* wrpPye_tybm_tp_richcompare(const PyShPhKind& kind, PyObject* self, PyObject* other,
                                     int op);
PyObject* wrpPye_tybm_type_of(const PyShPhKind& kind);
PyObject* wrpPye_tybm_cast(const PyShPhKind& kind, PyObject* arg, bool as);
PyObject* wrpPye_tybm_cast_from(PyObject* self, PyObject* arg);
PyObject* wrpPye_tybm_is_assignable(const PyShPhKind& kind, PyObject* arg);
PyObject* wrpPye_tybm_reinterpret_obj(const PyShPhKind& kind, PyObject* arg);
int wrpPye_tybm_convert(const PyShPhKind& kind, PyObject* obj, VariantArg* out);

// The per-kind functions that CPython calls.
template <const PyShPhKind& K>
struct PyShPhBuiltins {
    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) {
        return wrpPye_tybm_tp_new(K, type);
    }
    static PyObject* tp_richcompare(PyObject* self, PyObject* other, int op) {
        return wrpPye_tybm_tp_richcompare(K, self, other, op);
    }
    static PyObject* type_of(PyObject*, PyObject*) { return wrpPye_tybm_type_of(K); }
    static PyObject* cast_to(PyObject*, PyObject* arg) { return wrpPye_tybm_cast(K, arg, false); }
    static PyObject* cast_as(PyObject*, PyObject* arg) { return wrpPye_tybm_cast(K, arg, true); }
    static PyObject* is_assignable(PyObject*, PyObject* arg) {
        return wrpPye_tybm_is_assignable(K, arg);
    }
    static PyObject* reinterpret_obj(PyObject*, PyObject* arg) {
        return wrpPye_tybm_reinterpret_obj(K, arg);
    }
    // "O&" converter.
    static int convert(PyObject* obj, VariantArg* out) { return wrpPye_tybm_convert(K, obj, out); }
    // The start of the kind's type spec: its full name, tp_new and
    // tp_richcompare; the caller adds its slots and methods.
    static PyShPhTypeSpec spec(const char* name);
};

PyObject* wrpPye_tybm_get_type(PyObject* self, PyObject*);

// The built-in helper methods, in their order, closing a kind's method table.
#define WRPPYE_PH_BUILTIN_METHODS(K)                                                         \
    {"get_type", wrpPye_tybm_get_type, METH_NOARGS, nullptr},                              \
        {"_type_of", PyShPhBuiltins<K>::type_of, METH_NOARGS | METH_STATIC, nullptr},      \
        {"_cast_to", PyShPhBuiltins<K>::cast_to, METH_O | METH_STATIC, nullptr},           \
        {"_cast_from", wrpPye_tybm_cast_from, METH_O, nullptr},                            \
        {"_is_assignable", PyShPhBuiltins<K>::is_assignable, METH_O | METH_STATIC, nullptr}, \
        {"_reinterpret_obj", PyShPhBuiltins<K>::reinterpret_obj, METH_O | METH_STATIC,     \
         nullptr},                                                                         \
        {"_cast_as", PyShPhBuiltins<K>::cast_as, METH_O | METH_STATIC, nullptr},           \
    {                                                                                      \
        nullptr, nullptr, 0, nullptr                                                       \
    }

// The same helpers in the order of the generic wrappers' method tables,
// before their own methods (no terminating entry).
#define WRPPYGN_BUILTIN_METHODS(K)                                                         \
    {"_type_of", PyShPhBuiltins<K>::type_of, METH_NOARGS | METH_STATIC, nullptr},          \
        {"_cast_to", PyShPhBuiltins<K>::cast_to, METH_O | METH_STATIC, nullptr},           \
        {"_cast_from", wrpPye_tybm_cast_from, METH_O, nullptr},                            \
        {"_reinterpret_obj", PyShPhBuiltins<K>::reinterpret_obj, METH_O | METH_STATIC,     \
         nullptr},                                                                         \
        {"_cast_as", PyShPhBuiltins<K>::cast_as, METH_O | METH_STATIC, nullptr},           \
        {"_is_assignable", PyShPhBuiltins<K>::is_assignable, METH_O | METH_STATIC, nullptr}, \
    {                                                                                      \
        "get_type", wrpPye_tybm_get_type, METH_NOARGS, nullptr                             \
    }

// ---------------------------------------------------------------------------
// Types

struct PyShPhTypeSpec {
    const char* name;  // full name
    PyTypeObject* base = nullptr;
    Py_ssize_t basicsize = sizeof(PyClrObject);
    newfunc tp_new = nullptr;
    richcmpfunc tp_richcompare = nullptr;
    getiterfunc tp_iter = nullptr;
    iternextfunc tp_iternext = nullptr;
    PySequenceMethods* as_sequence = nullptr;
    PyMappingMethods* as_mapping = nullptr;
    PyMethodDef* methods = nullptr;
    PyGetSetDef* getset = nullptr;
};

template <const PyShPhKind& K>
PyShPhTypeSpec PyShPhBuiltins<K>::spec(const char* name) {
    PyShPhTypeSpec s;
    s.name = name;
    s.tp_new = tp_new;
    s.tp_richcompare = tp_richcompare;
    return s;
}

// A static placeholder type: wrapper deallocation, hash and `tp_init`
// fault, the generic allocator, Py_TPFLAGS_DEFAULT, no documentation.
PyTypeObject wrpPye_tybm_make_type(const PyShPhTypeSpec& spec);

// ---------------------------------------------------------------------------
// Helpers of the slot functions

// After a managed call that reports failure only through a pending error:
// true when one is pending.
inline bool wrpPye_tybm_failed() { return PyErr_Occurred() != nullptr; }

// The same test on the running thread's state, which a run of managed
// calls asks once (a thread keeps its state through the managed code and
// the callbacks it runs): no call per test.
__attribute__((always_inline)) inline bool wrpPye_tybm_failed_on(const PyThreadState* tstate) {
#if PY_VERSION_HEX < 0x030C0000
    return tstate->curexc_type != nullptr;
#else
    return tstate->current_exception != nullptr;
#endif
}

// A read of `entry_point` that gave no item: NULL, with RuntimeError
// "<entry point> returned no item" raised unless an error is pending.
PyObject* wrpPye_tybm_no_item(const char* entry_point);

// Takes a new reference that a managed call returned with status 0: the
// item, or NULL (the item released) when an error is pending or no item
// came. In line: every item read and iteration step asks.
inline PyObject* wrpPye_tybm_take_result(const char* entry_point, PyObject* item) {
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return nullptr;
    }
    return item != nullptr ? item : wrpPye_tybm_no_item(entry_point);
}
