// The exchange and object services of the interop assemblies:
// Korvex.Marlux.Interop.ExchangeHost and Korvex.Marlux.Interop.ObjectHost.
#include <cstring>
#include <functional>
#include <string>

#include "core.hpp"
#include "testbed/utf.hpp"

namespace {

// Implements two binding classes: one stores the native side's callbacks and names, frees and
// boxes handles, the other answers text, hash, equality, type and dispose requests. An entry opens
// a tbm::Call first and does no further work once that call threw; the object queries then check
// the handle before reading it. For text, hash and equality a scripted answer takes precedence
// over the object's own. The Obj and Stc entries share a worker and differ in the method name they
// pass and, for equality, in comparing by identity or by value.
const char kExchange[] = "Korvex.Marlux.Interop.ExchangeHost";
const char kObject[] = "Korvex.Marlux.Interop.ObjectHost";

std::u16string type_name_of(void* handle) {
    // A handle without a type name gives empty text, since the conversion is not given a null
    // pointer.
    const char* name = tb_handle_type_name(handle);
    return testbed::utf8_to_utf16(name ? name : "");
}

// ExchangeHost -------------------------------------------------------------

void* GetTypeName(void* handle) {
    tbm::Call call(kExchange, "GetTypeName", handle);
    // The throw test comes first, so a call that already threw does not go on to raise a second
    // error for a bad handle.
    if (call.threw() || !tbm::require_handle(handle)) return nullptr;
    return tbm::u16_buffer(type_name_of(handle));
}

// Defines one setter: `method` is both the function name and, as text, the logged name, while
// `field` picks the slot in tbm::callbacks(). A call that threw keeps the callback set before; a
// null `fn` is stored like any other value.
#define TB_CALLBACK_SETTER(method, field)                              \
    void method(void* fn) {                                            \
        tbm::Call call(kExchange, #method, tbm::Ptr{fn});   \
        if (call.threw()) return;                                      \
        tbm::callbacks().field = fn;                                   \
    }

TB_CALLBACK_SETTER(SetExceptionCallback, exception)
TB_CALLBACK_SETTER(SetCatchAndClearErrorCallback, catch_and_clear)
TB_CALLBACK_SETTER(SetU16StrBuilderCallback, u16_builder)
TB_CALLBACK_SETTER(SetPyStrBuilderCallback, py_str_builder)
TB_CALLBACK_SETTER(SetPyUnraisableStrBuilderCallback, py_unraisable_builder)
TB_CALLBACK_SETTER(SetPyBytesBuilderCallback, py_bytes_builder)

#undef TB_CALLBACK_SETTER

void SetPyObjApiCallbacks(void** table) {
    tbm::Call call(kExchange, "SetPyObjApiCallbacks", tbm::Ptr{table});
    if (call.threw() || !table) return;
    // The three entries are copied, so the caller's array is not needed afterwards. A null table
    // leaves the earlier entries in place.
    for (int i = 0; i < 3; ++i) tbm::callbacks().obj_api[i] = table[i];
}

void SetPyStaticCallbacks(void*** tables) {
    tbm::Call call(kExchange, "SetPyStaticCallbacks", tbm::Ptr{tables});
    if (call.threw()) return;
    // Unlike the object callbacks, only the pointer is kept, so the tables must stay valid for as
    // long as they are used.
    tbm::callbacks().static_tables = tables;
}

void SetPyGenericCallbacks(void*** tables) {
    tbm::Call call(kExchange, "SetPyGenericCallbacks", tbm::Ptr{tables});
    if (call.threw()) return;
    tbm::callbacks().generic_tables = tables;
}

void FreePendingArgs(void* arguments, int32_t count) {
    tbm::Call call(kExchange, "FreePendingArgs", tbm::Ptr{arguments}, count);
}

// Releases object and struct handles alike; a stale or unknown handle is
// counted by the runtime and otherwise ignored.
void FreeInstance(void* handle) {
    tbm::Call call(kExchange, "FreeInstance", handle);
    // A call that threw releases nothing, so the handle is still the caller's to free.
    if (call.threw()) return;
    tb_handle_free(handle);
}

void InitServices() {
    tbm::Call call(kExchange, "InitServices");
    if (call.threw()) return;
    // Only a flag is set, so calling this again changes nothing.
    tbm::callbacks().services_initialized = true;
}

void* BoxStcTarget(void* handle) {
    tbm::Call call(kExchange, "BoxStcTarget", handle);
    if (call.threw() || !tbm::require_handle(handle)) return nullptr;
    return tb_handle_box(handle);
}

TB_BINDING_CLASS(kExchange, {
    {"GetTypeName", tbm::entry<&GetTypeName>()},
    {"SetExceptionCallback", tbm::entry<&SetExceptionCallback>()},
    {"SetCatchAndClearErrorCallback", tbm::entry<&SetCatchAndClearErrorCallback>()},
    {"SetU16StrBuilderCallback", tbm::entry<&SetU16StrBuilderCallback>()},
    {"SetPyStrBuilderCallback", tbm::entry<&SetPyStrBuilderCallback>()},
    {"SetPyUnraisableStrBuilderCallback", tbm::entry<&SetPyUnraisableStrBuilderCallback>()},
    {"SetPyBytesBuilderCallback", tbm::entry<&SetPyBytesBuilderCallback>()},
    {"SetPyObjApiCallbacks", tbm::entry<&SetPyObjApiCallbacks>()},
    {"SetPyStaticCallbacks", tbm::entry<&SetPyStaticCallbacks>()},
    {"SetPyGenericCallbacks", tbm::entry<&SetPyGenericCallbacks>()},
    {"FreePendingArgs", tbm::entry<&FreePendingArgs>()},
    {"FreeInstance", tbm::entry<&FreeInstance>()},
    {"InitServices", tbm::entry<&InitServices>()},
    {"BoxStcTarget", tbm::entry<&BoxStcTarget>()},
});

// ObjectHost ---------------------------------------------------------------

// A status query answers 0 without an exception when the result "0" is
// scripted for (ObjectHost, method): the native side must cope with it.
bool scripted_no_answer(const char* method) {
    // Only the exact text "0" counts; any other scripted text lets the query run as usual.
    const char* scripted = tb_scripted_result(kObject, method);
    return scripted != nullptr && std::strcmp(scripted, "0") == 0;
}

// Object.ToString: the scripted text of the type, the name of the type a
// RuntimeType stands for, the text registered for the type (TB_TO_STRING),
// or the full type name.
int32_t to_string(const char* method, void* handle, void** out) {
    tbm::Call call(kObject, method, handle, tbm::Ptr{out});
    // On each of these failures the answer is 0 and `out` is not written.
    if (call.threw() || !tbm::require_handle(handle) || scripted_no_answer(method)) return 0;
    const char* type = tb_handle_type_name(handle);
    std::u16string text;
    if (const char* scripted = tbrt_scripted_to_string(type)) {
        text = testbed::utf8_to_utf16(scripted);
    } else if (std::strcmp(type, "System.RuntimeType") == 0 &&
               tb_prop_kind(handle, "FullName") == TB_VAL_STRING) {
        int32_t count = 0;
        // The name is read as UTF-16 units with their count, so it needs no conversion and no
        // terminator.
        const uint16_t* units = tb_prop_string16(handle, "FullName", &count);
        text.assign(reinterpret_cast<const char16_t*>(units), count);
    } else if (!tbm::registered_text(handle, &text)) {
        text = testbed::utf8_to_utf16(type);
    }
    void* result = tbm::py_str(text);
    // Without a Python string the answer is 0 and `out` stays untouched, so callers must test the
    // status before reading it.
    if (!result) return 0;
    if (out) *out = result;
    return 1;
}

int32_t ToStringOfObj(void* handle, void** out) { return to_string("ToStringOfObj", handle, out); }
int32_t ToStringOfStc(void* handle, void** out) { return to_string("ToStringOfStc", handle, out); }

int32_t hash_code(const char* method, void* handle) {
    tbm::Call call(kObject, method, handle);
    if (call.threw() || !tbm::require_handle(handle)) return 0;
    int32_t value = 0;
    // A scripted hash is looked up by type name, so it is the same for all objects of that type.
    if (tbrt_scripted_hash(tb_handle_type_name(handle), &value)) return value;
    std::string key;
    // Types that compare by key are hashed by that key, so two objects that equals() finds equal
    // through their keys also share a hash. The cast keeps only 32 bits of the result.
    if (tbm::registered_key(handle, &key)) return static_cast<int32_t>(std::hash<std::string>()(key));
    return tb_handle_hash(handle);
}

int32_t GetHashOfObj(void* handle) { return hash_code("GetHashOfObj", handle); }
int32_t GetHashOfStc(void* handle) { return hash_code("GetHashOfStc", handle); }

// Object.Equals: reference equality for objects, value equality for
// structs, equal keys for the types that compare by key, unless the type's
// answer is scripted.
bool equals(const char* method, void* handle, void* other, bool by_value) {
    tbm::Call call(kObject, method, handle, other);
    if (call.threw() || !tbm::require_handle(handle)) return false;
    // A null or dead `other` is just unequal, while a bad `handle` goes through require_handle
    // above.
    if (!tb_handle_is_live(other)) return false;
    int answer = 0;
    // The script is chosen by the type of `handle` alone, so swapping two operands of different
    // types can change the answer.
    if (tbrt_scripted_equals(tb_handle_type_name(handle), &answer)) return answer != 0;
    std::string key, other_key;
    // Once `handle` has a key, identity and value are no longer considered: `other` needs the same
    // key and exactly the same type name. Two objects with key "a" are equal if both are of one
    // type, but not if one is of a derived type.
    if (tbm::registered_key(handle, &key))
        return tbm::registered_key(other, &other_key) && key == other_key &&
               std::strcmp(tb_handle_type_name(handle), tb_handle_type_name(other)) == 0;
    return by_value ? tb_handle_values_equal(handle, other) != 0
                    : tb_handle_same_object(handle, other) != 0;
}

bool IsEqualsOfObj(void* handle, void* other) {
    return equals("IsEqualsOfObj", handle, other, false);
}

bool IsEqualsOfStc(void* handle, void* other) {
    return equals("IsEqualsOfStc", handle, other, true);
}

void IsTypeOf(void* handle, void* type) {
    tbm::Call call(kObject, "IsTypeOf", handle, tbm::Ptr{type});
}

// Bound as "GetTypeName" below; the C++ name differs because the ExchangeHost function in this
// namespace already has that name, and an overload would make &GetTypeName ambiguous for
// tbm::entry.
void GetTypeNameOfValue(void* value, void** out) {
    tbm::Call call(kObject, "GetTypeName", tbm::Ptr{value}, tbm::Ptr{out});
}

int32_t get_type(const char* method, void* handle, void** out) {
    tbm::Call call(kObject, method, handle, tbm::Ptr{out});
    if (call.threw() || !tbm::require_handle(handle) || scripted_no_answer(method)) return 0;
    // The type comes from the object's own type name, not from the type the caller declared for
    // it.
    void* type = tb_type_object(tb_handle_type_name(handle));
    // The type object is a handle of its own: it passes to the caller through `out`, or is freed
    // here when there is nowhere to put it.
    if (out)
        *out = type;
    else
        tb_handle_free(type);
    return 1;
}

int32_t GetObjType(void* handle, void** out) { return get_type("GetObjType", handle, out); }
int32_t GetStcType(void* handle, void** out) { return get_type("GetStcType", handle, out); }

// IDisposable.Dispose: an object the library shares (tbrt_share) is never
// disposed by a caller; one that refuses changes refuses the dispose too.
void Dispose(void* handle) {
    tbm::Call call(kObject, "Dispose", handle);
    // The changeable check runs before the shared test, so a refusing object fails the call even
    // if it is shared.
    if (call.threw() || !tbm::require_handle(handle) || !tbm::require_changeable(handle)) return;
    // For a shared object the call ends quietly, with no error and the object still usable.
    if (!tbrt_shared(handle, nullptr)) tb_handle_dispose(handle);
}

TB_BINDING_CLASS(kObject, {
    {"ToStringOfObj", tbm::entry<&ToStringOfObj>()},
    {"ToStringOfStc", tbm::entry<&ToStringOfStc>()},
    {"GetHashOfObj", tbm::entry<&GetHashOfObj>()},
    {"GetHashOfStc", tbm::entry<&GetHashOfStc>()},
    {"IsEqualsOfObj", tbm::entry<&IsEqualsOfObj>()},
    {"IsEqualsOfStc", tbm::entry<&IsEqualsOfStc>()},
    {"IsTypeOf", tbm::entry<&IsTypeOf>()},
    {"GetTypeName", tbm::entry<&GetTypeNameOfValue>()},
    {"GetObjType", tbm::entry<&GetObjType>()},
    {"GetStcType", tbm::entry<&GetStcType>()},
    {"Dispose", tbm::entry<&Dispose>()},
});

}  // namespace
