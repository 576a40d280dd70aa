#include "stubs.hpp"

#include <cstdlib>
#include <cstring>

#include "testbed/utf.hpp"

namespace tbs {

namespace {

// Layouts the native side hands over (fixed: the managed side reads them).
struct StringArg {
    // Negative marks a null string, which arg_text() and put_string() keep apart from an empty one
    // (0).
    int32_t length;
    // Bytes per character: 1, 2, or anything else read as 4.
    int32_t char_width;
    const void* data;
};
struct VariantArg {
    int32_t kind;
    void* value;
};

// Widens each character to 32 bits, then emits UTF-16, so the result can hold more units than
// `length`. Null data or a length of 0 or less gives an empty string.
std::u16string decode(const StringArg& s) {
    std::u16string units;
    if (s.length <= 0 || !s.data) return units;
    for (int32_t i = 0; i < s.length; ++i) {
        uint32_t c = 0;
        if (s.char_width == 1) c = static_cast<const uint8_t*>(s.data)[i];
        else if (s.char_width == 2) c = static_cast<const uint16_t*>(s.data)[i];
        else c = static_cast<const uint32_t*>(s.data)[i];
        // Beyond 16 bits a character needs a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

using WritePyObject = void* (*)(void* handle, int64_t key);

}  // namespace

std::string arg_text(StrArg s) {
    const auto* record = static_cast<const StringArg*>(s.record);
    if (!record || record->length < 0) return "null";
    return "\"" + testbed::utf16_to_utf8(decode(*record)) + "\"";
}

std::string arg_text(VarArg v) {
    const auto* record = static_cast<const VariantArg*>(v.record);
    if (!record) return "null";
    std::string text = "variant(" + std::to_string(record->kind);
    // The value is shown only for kinds up to 1; for others the text holds the kind alone.
    if (record->kind <= 1) text += ", " + tbm::arg_text(record->value);
    return text + ")";
}

void put(void* self, const char* name, int64_t value) { tb_prop_set_int(self, name, value); }
void put(void* self, const char* name, double value) { tb_prop_set_double(self, name, value); }
void put(void* self, const char* name, bool value) { tb_prop_set_bool(self, name, value); }
void put_object(void* self, const char* name, void* value) { tb_prop_set_object(self, name, value); }

void put_string(void* self, const char* name, const void* py_string_arg) {
    const auto* record = static_cast<const StringArg*>(py_string_arg);
    // A null string is stored as a null object, not as empty text, so get_string() later answers
    // None for it.
    if (!record || record->length < 0) {
        tb_prop_set_object(self, name, nullptr);
        return;
    }
    std::u16string units = decode(*record);
    tb_prop_set_string16(self, name, reinterpret_cast<const uint16_t*>(units.data()),
                         static_cast<int32_t>(units.size()));
}

int64_t get_int(void* self, const char* name) { return tb_prop_int(self, name); }
double get_double(void* self, const char* name) {
    // A property stored as an integer is converted here, so callers may read either numeric kind.
    return tb_prop_kind(self, name) == TB_VAL_INT ? static_cast<double>(tb_prop_int(self, name))
                                                   : tb_prop_double(self, name);
}
bool get_bool(void* self, const char* name) { return tb_prop_bool(self, name) != 0; }
void* get_object(void* self, const char* name) { return tb_prop_object(self, name); }

void* get_string(void* self, const char* name) {
    if (tb_prop_kind(self, name) != TB_VAL_STRING) {
        auto none = reinterpret_cast<tbm::GetNone>(tbm::callbacks().obj_api[0]);
        auto incref = reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[1]);
        if (!none) return nullptr;
        void* obj = none();
        // The count is raised before None is handed back, so the caller holds a reference of its
        // own.
        if (incref) incref(obj);
        return obj;
    }
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(self, name, &count);
    return tbm::py_str(std::u16string(reinterpret_cast<const char16_t*>(units), count));
}

int64_t result_int(const char* type, const char* method, int64_t fallback) {
    const char* scripted = tb_scripted_result(type, method);
    // Base 0 lets a script write "0x10" for 16; a leading zero means octal, so "010" is 8.
    return scripted ? std::strtoll(scripted, nullptr, 0) : fallback;
}

double result_double(const char* type, const char* method, double fallback) {
    const char* scripted = tb_scripted_result(type, method);
    return scripted ? std::strtod(scripted, nullptr) : fallback;
}

void* result_object(const char* type, const char* method, const char* result_type) {
    const char* scripted = tb_scripted_result(type, method);
    // The script "null" gives a null handle, other non-empty text names the type to create, and an
    // empty script creates `result_type`.
    if (scripted && std::strcmp(scripted, "null") == 0) return nullptr;
    return tb_object_new(scripted && *scripted ? scripted : result_type, 0);
}

void* result_python(void* self, const char* method) {
    void*** tables = tbm::callbacks().static_tables;
    // Clone answers a new object of the same run-time type, wrapped for Python through the static
    // table; its properties are not copied here. Any other method, a dead handle or a missing
    // table falls through to None.
    if (std::strcmp(method, "Clone") == 0 && tables && tables[1] && tb_handle_is_live(self)) {
        auto write = reinterpret_cast<WritePyObject>(tables[1][0]);
        void* copy = tb_object_new(tb_handle_type_name(self), 0);
        return write(copy, static_cast<int64_t>(tb_handle_type_key(copy)));
    }
    auto none = reinterpret_cast<tbm::GetNone>(tbm::callbacks().obj_api[0]);
    auto incref = reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[1]);
    if (!none) return nullptr;
    void* obj = none();
    if (incref) incref(obj);
    return obj;
}

void* result_py_string(const char* type, const char* method) {
    const char* scripted = tb_scripted_result(type, method);
    return tbm::py_str(testbed::utf8_to_utf16(scripted ? scripted : ""));
}

int64_t enum_value(const char* type, const char* member, int64_t fallback) {
    int64_t value = 0;
    return tb_enum_value(type, member, &value) ? value : fallback;
}

int32_t type_of(const char* type, void** out) {
    *out = tb_type_object(type);
    return 1;
}

int32_t cast(const char* type, void* handle, void** out) {
    // `out` is written only on success, so on 0 the caller's value is unchanged.
    if (!tb_handle_is_live(handle)) return 0;
    void* result = tb_handle_cast(handle, type);
    if (!result) return 0;
    *out = result;
    return 1;
}

int32_t is_assignable(const char* type, void* handle) {
    const char* source = tb_handle_type_name(handle);
    return source && tb_type_is_assignable(type, source) ? 1 : 0;
}

int32_t cast_variant(const char* type, const void* variant, void** out) {
    const auto* record = static_cast<const VariantArg*>(variant);
    // The variant's kind is not consulted: any non-null value goes to cast(), which rejects dead
    // handles.
    if (!record || !record->value) return 0;
    return cast(type, record->value, out);
}

}  // namespace tbs
