// What the runtime's helper classes of the interop assemblies share: the
// argument record of Python values, scripted statuses and the type-helper
// entry points ("btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
// ["btp_ReInterpretObj",] "btp_CastAs", "btp_AreSameProtoType") of one
// helper class and the managed interface or class it stands for.
#ifndef KORVEX_TESTBED_MANAGED_HELPER_TYPES_HPP
#define KORVEX_TESTBED_MANAGED_HELPER_TYPES_HPP

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"

namespace {

// Records the product passes (layouts fixed by the product).
struct VariantArg {
    int32_t kind;
    void* value;
};

// A status scripted for (type, method) with tb_script_result.
inline bool scripted(const char* type, const char* method, int32_t* status) {
    const char* text = tb_scripted_result(type, method);
    if (!text) return false;
    *status = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return true;
}

inline bool scripted_null(const char* type, const char* method) {
    const char* text = tb_scripted_result(type, method);
    return text && std::strcmp(text, "null") == 0;
}

// The enumerator of a managed collection (a List, an ArrayList, a
// collection class) remembers the version of the elements it walks
// (tb_elements_version) when it is made, and MoveNext fails with
// InvalidOperationException once they changed in any way (an element set,
// added or removed, a sort, a reverse), as a managed List's enumerator does.
// An array's enumerator checks nothing.
inline void watch_elements(void* enumerator, void* source) {
    const char* type = tb_handle_type_name(source);
    if (type && tb_type_is_assignable("System.Array", type)) return;
    tb_prop_set_int(enumerator, "version", tb_elements_version(source));
}

// False after raising the managed error when the elements changed since
// the enumerator was made.
inline bool elements_unchanged(void* enumerator, void* source) {
    if (tb_prop_kind(enumerator, "version") != TB_VAL_INT ||
        tb_prop_int(enumerator, "version") == tb_elements_version(source))
        return true;
    tbm::raise("System.InvalidOperationException",
               "Collection was modified; enumeration operation may not execute.");
    return false;
}

// What a managed comparer (Comparer<T>.Default) answers, as a managed sort
// orders elements: -1, 0 or 1, or kNoOrder for two elements that have no
// order (a type that implements no IComparable, two boxed values of
// different types).
constexpr int kNoOrder = 2;

// Whether a managed sort (Array.Sort, List.Sort, ArrayList.Sort) can order
// `items`: false after raising InvalidOperationException, as it fails, when
// two elements have no order. A sort compares every element with another
// one, and nulls come first without a comparison, so one element without an
// order among several is found by comparing each with the first element
// that is not null.
template <typename E, typename IsNull, typename Compare>
bool sortable(const std::vector<E>& items, IsNull is_null, Compare compare) {
    const E* first = nullptr;
    for (const E& item : items) {
        if (is_null(item)) continue;
        if (!first) {
            first = &item;
        } else if (compare(*first, item) == kNoOrder) {
            tbm::raise("System.InvalidOperationException",
                       "Failed to compare two elements in the array.");
            return false;
        }
    }
    return true;
}

// Two numbers in their order; NaN before every number and equal to itself,
// as Double.CompareTo orders it.
template <typename T>
int compare_numbers(T x, T y) {
    if (x < y) return -1;
    if (y < x) return 1;
    const bool x_nan = x != x, y_nan = y != y;
    return x_nan == y_nan ? 0 : (x_nan ? -1 : 1);
}

// Two texts in the ordinal order of their UTF-16 units: -1, 0 or 1.
inline int compare_texts(const std::u16string& x, const std::u16string& y) {
    const int order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

inline std::string variant_text(const VariantArg* v) {
    return v ? "variant(" + std::to_string(v->kind) + ")" : "null";
}

// ---------------------------------------------------------------------------
// Type helpers, one set per helper class

template <const char* Type, const char* Interface>
struct TypeHelpers {
    static int32_t IsAssignable(VariantArg* value) {
        tbm::Call call(Type, "btp_IsAssignable", [&] { return variant_text(value); });
        int32_t status = 0;
        if (call.threw()) return 0;
        if (scripted(Type, "btp_IsAssignable", &status)) return status;
        if (!value || !tbm::require_live(value->value)) return 0;
        return tb_type_is_assignable(Interface, tb_handle_type_name(value->value));
    }
    static int32_t TypeOf(void** out) {
        tbm::Call call(Type, "btp_TypeOf", tbm::Ptr{out});
        if (call.threw()) return 0;
        int32_t status = 0;
        if (scripted(Type, "btp_TypeOf", &status)) return status;
        *out = tb_type_object(Interface);
        return 1;
    }
    static int32_t cast(const char* method, VariantArg* value, void** out, bool as) {
        tbm::Call call(Type, method, [&] { return variant_text(value); });
        if (call.threw()) return -1;
        int32_t status = 0;
        if (scripted(Type, method, &status)) return status;
        if (!value || !value->value) return 1;  // null casts to null
        if (!tbm::require_live(value->value)) return -1;
        void* result = tb_handle_cast(value->value, Interface);
        if (!result) return as ? 1 : 0;  // `as` gives null
        *out = result;
        return 1;
    }
    static int32_t CastTo(VariantArg* value, void** out) {
        return cast("btp_CastTo", value, out, false);
    }
    static int32_t CastAs(VariantArg* value, void** out) {
        return cast("btp_CastAs", value, out, true);
    }
    static int32_t AreSameProtoType(void* type) {
        tbm::Call call(Type, "btp_AreSameProtoType", type);
        if (call.threw()) return -1;
        int32_t status = 0;
        if (scripted(Type, "btp_AreSameProtoType", &status)) return status;
        if (!tbm::require_live(type)) return -1;
        const char* name = tb_prop_string(type, "FullName");
        return name && tb_type_is_assignable(Interface, name) ? 1 : 0;
    }
};

#define TB_TYPE_HELPERS(H)                                           \
    {"btp_IsAssignable", tbm::entry<&H::IsAssignable>()},              \
        {"btp_TypeOf", tbm::entry<&H::TypeOf>()},                      \
        {"btp_CastTo", tbm::entry<&H::CastTo>()},                      \
        {"btp_CastAs", tbm::entry<&H::CastAs>()},                      \
        {"btp_AreSameProtoType", tbm::entry<&H::AreSameProtoType>()}

// The helpers of the managed classes: btp_IsAssignable takes the object
// handle; btp_ReInterpretObj gives a new handle of the same object when it
// is of the class, else throws InvalidCastException (0).
template <const char* Type, const char* Class>
struct ClassHelpers : TypeHelpers<Type, Class> {
    static int32_t IsAssignable(void* handle) {
        tbm::Call call(Type, "btp_IsAssignable", handle);
        int32_t status = 0;
        if (call.threw()) return 0;
        if (scripted(Type, "btp_IsAssignable", &status)) return status;
        if (!tbm::require_live(handle)) return 0;
        return tb_type_is_assignable(Class, tb_handle_type_name(handle));
    }
    static int32_t ReInterpretObj(void* handle, void** out) {
        tbm::Call call(Type, "btp_ReInterpretObj", handle, tbm::Ptr{out});
        if (call.threw()) return 0;
        int32_t status = 0;
        if (scripted(Type, "btp_ReInterpretObj", &status)) return status;
        if (!tbm::require_live(handle)) return 0;
        void* result = tb_handle_cast(handle, Class);
        if (!result) {
            tbm::raise("System.InvalidCastException", "Specified cast is not valid.");
            return 0;
        }
        *out = result;
        return 1;
    }
};

#define TB_CLASS_HELPERS(H)                                          \
    {"btp_IsAssignable", tbm::entry<&H::IsAssignable>()},              \
        {"btp_TypeOf", tbm::entry<&H::TypeOf>()},                      \
        {"btp_CastTo", tbm::entry<&H::CastTo>()},                      \
        {"btp_ReInterpretObj", tbm::entry<&H::ReInterpretObj>()},      \
        {"btp_CastAs", tbm::entry<&H::CastAs>()},                      \
        {"btp_AreSameProtoType", tbm::entry<&H::AreSameProtoType>()}

}  // namespace

#endif
