// The default behaviour of the generated stubs (stubs.hpp): part of the
// managed core, linked into every interop assembly.
#include "stubs.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_records.hpp"
#include "generic_control.h"
#include "testbed/utf.hpp"

namespace tbs {

namespace {

// Layouts the native side hands over (fixed: the managed side reads them).
struct VariantArg {
    // The log text prints the value only for kinds 0 and 1. The struct helpers below read value as
    // a managed handle.
    int32_t kind;
    void* value;
};
struct BytesArgRecord {
    // No function here reads this field, but removing it would shift length and data away from
    // where the native side writes them.
    int32_t held;
    // Negative stands for a null array and zero for an empty one. The two must stay distinct:
    // put_bytes stores a null for the first and an empty string for the second.
    int32_t length;
    const uint8_t* data;
};

// Bytes are kept as a string property of one unit per byte.
std::string bytes_key(const char* name) { return std::string(name) + ".Bytes"; }

// Passes pointer and length on unchecked, so callers first rule out a null record and a negative
// length.
std::u16string decode(const PyStringArg& s) {
    return testbed::code_units_to_utf16(s.data, s.length, s.char_width);
}

using WritePyObject = void* (*)(void* handle, int64_t key);

}  // namespace

std::string arg_text(StrArg s) {
    const auto* record = static_cast<const PyStringArg*>(s.record);
    if (!record || record->length < 0) return "null";
    // The limit counts characters of the source record, not UTF-16 units of the result.
    constexpr int32_t kShown = static_cast<int32_t>(tbm::kLoggedChars / 4);
    if (record->length <= kShown) return "\"" + testbed::utf16_to_utf8(decode(*record)) + "\"";
    // The text is cut before decoding, so logging a huge string converts only its head. The note
    // then gives the full length, not the shown one.
    const std::u16string head = testbed::code_units_to_utf16(record->data, kShown, record->char_width);
    return "\"" + testbed::utf16_to_utf8(head) + "\"" + tbm::cut_note(record->length, "characters");
}

// Keeps null apart from empty: a null record or a negative length gives nullopt, while length 0
// gives an empty string.
std::optional<std::u16string> string_text(const void* py_string_arg) {
    const auto* record = static_cast<const PyStringArg*>(py_string_arg);
    if (!record || record->length < 0) return std::nullopt;
    return decode(*record);
}

std::string arg_text(VarArg v) {
    const auto* record = static_cast<const VariantArg*>(v.record);
    if (!record) return "null";
    std::string text = "variant(" + std::to_string(record->kind);
    // For other kinds the pointer is left out, so kind 2 logs just "variant(2)".
    if (record->kind <= 1) text += ", " + tbm::arg_text(record->value);
    return text + ")";
}

std::string arg_text(BytesArg b) {
    const auto* record = static_cast<const BytesArgRecord*>(b.record);
    if (!record || record->length < 0) return "null";
    static const char digits[] = "0123456789abcdef";
    // Each byte takes two hex digits, and only the first bytes are written out. Without the limit
    // a large array would flood the log.
    const int32_t shown = std::min(record->length, static_cast<int32_t>(tbm::kLoggedChars / 4));
    std::string text = "bytes(";
    for (int32_t i = 0; i < shown; ++i) {
        // High half first, so the byte 0x3f is written as "3f".
        text += digits[record->data[i] >> 4];
        text += digits[record->data[i] & 15];
    }
    if (shown < record->length) text += tbm::cut_note(record->length, "bytes");
    return text + ")";
}

std::string arg_text(GuidArg g) {
    const auto* bytes = static_cast<const uint8_t*>(g.bytes);
    if (!bytes) return "null";
    // The managed layout (uuid's bytes_le): the first three fields are
    // little-endian; the text is the usual one.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char digits[] = "0123456789abcdef";
    std::string text = "guid(";
    for (int i = 0; i < 16; ++i) {
        // Dashes fall before output bytes 4, 6, 8 and 10, which gives the usual groups of 8, 4, 4,
        // 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        // Bytes are picked through the order table: input starting 33 22 11 00 55 44 77 66 prints
        // as 00112233-4455-6677, and the last eight bytes keep their order.
        text += digits[bytes[order[i]] >> 4];
        text += digits[bytes[order[i]] & 15];
    }
    return text + ")";
}

std::string arg_text(ColorArg c) {
    const auto* color = static_cast<const tbrec::Color*>(c.record);
    if (!color) return "null";
    // Alpha comes first, then red, green and blue.
    return "color(" + std::to_string(color->a) + ", " + std::to_string(color->r) + ", " +
           std::to_string(color->g) + ", " + std::to_string(color->b) + ")";
}

std::string arg_text(RecArg r) {
    if (!r.record) return "null";
    // The type name decides which layout the untyped record pointer is read with, so it must be
    // non-null whenever the record is, and must match what the pointer really addresses.
    const std::string type = r.record_type;
    if (type == "ShlPointObject") {
        const auto* p = static_cast<const tbrec::Point*>(r.record);
        return "point(" + tbm::args(p->x, p->y) + ")";
    }
    if (type == "ShlPointFObject") {
        const auto* p = static_cast<const tbrec::PointF*>(r.record);
        return "pointf(" + tbm::args(p->x, p->y) + ")";
    }
    if (type == "ShlSizeObject") {
        const auto* s = static_cast<const tbrec::Size*>(r.record);
        return "size(" + tbm::args(s->width, s->height) + ")";
    }
    if (type == "ShlSizeFObject") {
        const auto* s = static_cast<const tbrec::SizeF*>(r.record);
        return "sizef(" + tbm::args(s->width, s->height) + ")";
    }
    if (type == "ShlRectangleObject") {
        const auto* b = static_cast<const tbrec::Rect*>(r.record);
        return "rectangle(" + tbm::args(b->x, b->y, b->width, b->height) + ")";
    }
    if (type == "ShlRectangleFObject") {
        const auto* b = static_cast<const tbrec::RectF*>(r.record);
        return "rectanglef(" + tbm::args(b->x, b->y, b->width, b->height) + ")";
    }
    // The layout of any other type is not known here, so the pointer is logged and the record is
    // not read.
    return tbm::arg_text(tbm::Ptr{r.record});
}

// Null, negative and zero lengths all give an empty string. A caller that must tell null from
// empty checks the length itself beforehand, as put_bytes does.
std::string byte_data(const void* py_bytes_arg) {
    const auto* record = static_cast<const BytesArgRecord*>(py_bytes_arg);
    if (!record || record->length <= 0) return std::string();
    return std::string(reinterpret_cast<const char*>(record->data), static_cast<size_t>(record->length));
}

void put_bytes(void* self, const char* name, const void* py_bytes_arg) {
    const auto* record = static_cast<const BytesArgRecord*>(py_bytes_arg);
    if (!record || record->length < 0) {
        // A null array is stored as a null object under the bytes key, replacing bytes set
        // earlier.
        tb_prop_set_object(self, bytes_key(name).c_str(), nullptr);
        return;
    }
    put_byte_data(self, name, byte_data(py_bytes_arg));
}

void put_byte_data(void* self, const char* name, const std::string& bytes) {
    // An empty array is a string of no units, not a null.
    std::vector<uint16_t> units;
    // The loop variable is unsigned so that bytes from 0x80 up become units 128 to 255. A signed
    // char would be sign-extended, turning 0x80 into 0xff80.
    for (unsigned char byte : bytes) units.push_back(byte);
    static const uint16_t kNoUnits = 0;
    // data() of an empty vector may be null, so an empty array passes the address of a static unit
    // together with a count of 0.
    tb_prop_set_string16(self, bytes_key(name).c_str(), units.empty() ? &kNoUnits : units.data(),
                         static_cast<int32_t>(units.size()));
}

void* get_bytes(void* self, const char* name) {
    const std::string key = bytes_key(name);
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    // Anything but a stored string reads as None, and so does every property while the product has
    // not supplied its bytes builder.
    if (tb_prop_kind(self, key.c_str()) != TB_VAL_STRING || !builder) return tbm::py_none();
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(self, key.c_str(), &count);
    // Narrowing each unit to a byte loses nothing, because put_byte_data stores only values from 0
    // to 255 under this key.
    std::vector<uint8_t> bytes(units, units + count);
    return builder(bytes.data(), count);
}

void put(void* self, const char* name, int64_t value) { tb_prop_set_int(self, name, value); }
void put(void* self, const char* name, double value) { tb_prop_set_double(self, name, value); }
void put(void* self, const char* name, bool value) { tb_prop_set_bool(self, name, value); }
void put_object(void* self, const char* name, void* value) { tb_prop_set_object(self, name, value); }

namespace {

struct HeldPython {
    void* object;
};

void release_held(void* held) {
    auto* h = static_cast<HeldPython*>(held);
    // Gives back the reference that hold_python took. It runs as the cleanup of the attachment, so
    // the callbacks must still be usable when the managed object dies.
    reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[2])(h->object);
    delete h;
}

}  // namespace

void hold_python(void* self, void* object) {
    // The reference is taken before the attachment exists, so the release in release_held always
    // has a matching acquire. Both go through the product's object callbacks.
    reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[1])(object);
    tbrt_attach(self, new HeldPython{object}, &release_held);
}

void* held_python(void* self) {
    // The attachment is untyped and is read as a HeldPython. Call this only on objects that got
    // theirs from hold_python or have none; a stream, for example, attaches a different struct.
    // The pointer returned is borrowed, with no new reference taken.
    auto* held = static_cast<HeldPython*>(tbrt_attached(self));
    return held ? held->object : nullptr;
}

void put_string(void* self, const char* name, const void* py_string_arg) {
    const auto* record = static_cast<const PyStringArg*>(py_string_arg);
    // A null string is stored as a null object, which get_string later reads as None, while an
    // empty one is stored as a string of length 0.
    if (!record || record->length < 0) {
        tb_prop_set_object(self, name, nullptr);
        return;
    }
    std::u16string units = decode(*record);
    tb_prop_set_string16(self, name, reinterpret_cast<const uint16_t*>(units.data()),
                         static_cast<int32_t>(units.size()));
}

void put_record(void* self, const char* name, const void* record, int size) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The record is split into 8-byte integers named after the property. A 12-byte record "P"
    // becomes "P.Raw0" with bytes 0 to 7 and "P.Raw1" with bytes 8 to 11. get_record must use the
    // same names and step.
    for (int offset = 0; offset < size; offset += 8) {
        // Zeroed first because the last chunk may be filled only in part; the unused bytes would
        // otherwise be indeterminate.
        int64_t chunk = 0;
        std::memcpy(&chunk, bytes + offset, size - offset < 8 ? size - offset : 8);
        tb_prop_set_int(self, (std::string(name) + ".Raw" + std::to_string(offset / 8)).c_str(), chunk);
    }
}

void get_record(void* self, const char* name, void* out, int size) {
    auto* bytes = static_cast<unsigned char*>(out);
    for (int offset = 0; offset < size; offset += 8) {
        const std::string key = std::string(name) + ".Raw" + std::to_string(offset / 8);
        // Stops at the first missing chunk, so a property that was never set leaves the output
        // just as the caller prepared it.
        if (tb_prop_kind(self, key.c_str()) != TB_VAL_INT) return;
        const int64_t chunk = tb_prop_int(self, key.c_str());
        std::memcpy(bytes + offset, &chunk, size - offset < 8 ? size - offset : 8);
    }
}

int64_t get_int(void* self, const char* name) { return tb_prop_int(self, name); }
double get_double(void* self, const char* name) {
    // A property stored as an integer is converted, so a value put as 3 reads as 3.0.
    return tb_prop_kind(self, name) == TB_VAL_INT ? static_cast<double>(tb_prop_int(self, name))
                                                   : tb_prop_double(self, name);
}
bool get_bool(void* self, const char* name) { return tb_prop_bool(self, name) != 0; }
void* get_object(void* self, const char* name) { return tb_prop_object(self, name); }

void* get_string(void* self, const char* name) {
    if (tb_prop_kind(self, name) != TB_VAL_STRING) return tbm::py_none();
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(self, name, &count);
    return tbm::py_str(std::u16string(reinterpret_cast<const char16_t*>(units), count));
}

// Checks that the caller cleared an out buffer before the call. It only reports, at most once per
// call, and does not clear the buffer itself. A null buffer is skipped.
void expect_zeroed(const void* out, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(out);
    if (!bytes) return;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            tbrt_note_unzeroed_out();
            return;
        }
    }
}

int64_t result_int(const char* type, const char* method, int64_t fallback) {
    const char* scripted = tb_scripted_result(type, method);
    // Base 0 lets the script use prefixes: "0x10" is 16, "010" is 8. Text that is no number gives
    // 0, not the fallback, which serves only when nothing is scripted.
    return scripted ? std::strtoll(scripted, nullptr, 0) : fallback;
}

double result_double(const char* type, const char* method, double fallback) {
    const char* scripted = tb_scripted_result(type, method);
    return scripted ? std::strtod(scripted, nullptr) : fallback;
}

// The script text chooses the object: "null" gives a null result, an empty text the default type,
// and any other text is taken as the name of the type to create.
void* result_object(const char* type, const char* method, const char* result_type) {
    const char* scripted = tb_scripted_result(type, method);
    if (scripted && std::strcmp(scripted, "null") == 0) return nullptr;
    return tb_object_new(scripted && *scripted ? scripted : result_type, 0);
}

void* result_self(const char* type, const char* method, void* self) {
    if (tb_scripted_result(type, method) != nullptr)
        return result_object(type, method, tb_handle_type_name(self));
    // A second handle to the same object, so the caller can free the result without ending the
    // handle it called on.
    return tb_handle_dup(self);
}

// Models a property that creates its object on first read and returns the stored one afterwards. A
// scripted result takes precedence and is not stored.
void* kept_object(const char* type, const char* method, void* self, const char* name,
                  const char* result_type) {
    if (tb_scripted_result(type, method) != nullptr) return result_object(type, method, result_type);
    // Tests for absent rather than null: a property explicitly set to null must read back as null
    // and not be replaced by a new object.
    if (tb_prop_kind(self, name) == TB_VAL_ABSENT) {
        void* made = tb_object_new(result_type, 0);
        tb_prop_set_object(self, name, made);
        return made;
    }
    return tb_prop_object(self, name);
}

void* result_array(const char* type, const char* method, const char* m8) {
    const char* scripted = tb_scripted_result(type, method);
    // Only "null" has a meaning for arrays; other script text changes nothing.
    if (scripted && std::strcmp(scripted, "null") == 0) return nullptr;
    return tbg_array_new(m8, 0);
}

void* kept_array(const char* type, const char* method, void* self, const char* name,
                 const char* m8) {
    if (tb_scripted_result(type, method) != nullptr) return result_array(type, method, m8);
    void* kept = tb_prop_object(self, name);
    // Unlike kept_object, the new array is not stored, so each read makes another one until the
    // property is set. A property holding null is also answered with a new array.
    return kept ? kept : tbg_array_new(m8, 0);
}

void* kept_bytes(const char* type, const char* method, void* self, const char* name) {
    const char* scripted = tb_scripted_result(type, method);
    if (scripted && std::strcmp(scripted, "null") == 0) return tbm::py_none();
    // Bytes that were stored win over every script except "null".
    if (tb_prop_kind(self, bytes_key(name).c_str()) == TB_VAL_STRING) return get_bytes(self, name);
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    // Gives the builder a valid address for a length of 0. A property without stored bytes thus
    // reads as empty bytes here, where get_bytes gives None.
    static const uint8_t kNone = 0;
    return builder ? builder(&kNone, 0) : tbm::py_none();
}

void* static_field(const char* type, const char* method, const char* result_type) {
    if (tb_scripted_result(type, method) != nullptr) return result_object(type, method, result_type);
    // The key joins type and method, so two static fields with the same result type keep separate
    // objects.
    return tb_static_object((std::string(type) + "::" + method).c_str(), result_type);
}

// Hands the object over to the product's writer, found as the first entry of the second callback
// table. The caller gives up its handle and must not use it afterwards.
void* python_object(void* object) {
    void*** tables = tbm::callbacks().static_tables;
    if (!tables || !tables[1]) {
        // With no writer to take the object, its handle is freed here, since the callers keep no
        // copy of it.
        tb_handle_free(object);
        return tbm::py_none();
    }
    auto write = reinterpret_cast<WritePyObject>(tables[1][0]);
    return write(object, static_cast<int64_t>(tb_handle_type_key(object)));
}

void* result_python(void* self, const char* method) {
    void*** tables = tbm::callbacks().static_tables;
    // Only Clone yields an object, and only for a live handle, whose type name is needed to make
    // the new one. Every other method answers None.
    if (std::strcmp(method, "Clone") == 0 && tables && tables[1] && tb_handle_is_live(self))
        return python_object(tb_object_new(tb_handle_type_name(self), 0));
    return tbm::py_none();
}

void* result_py_string(const char* type, const char* method) {
    const char* scripted = tb_scripted_result(type, method);
    // With nothing scripted the result is an empty string, not None.
    return tbm::py_str(testbed::utf8_to_utf16(scripted ? scripted : ""));
}

int64_t element_count(void* self) { return tb_prop_int(self, "#count"); }

// Returns 0 for an element, 1 when the handle is not live and a managed exception was raised, and
// 2 for an index out of range. The output is left untouched for 1 and 2 unless the code was
// scripted.
int32_t indexer_object(const char* type, void* self, const char* item_type, int32_t index,
                       void** out) {
    const char* code = tb_scripted_result(type, "btp_SqGetItem#code");
    // A scripted code skips the liveness and range checks, and an object is supplied whatever the
    // code says.
    if (code != nullptr) {
        *out = tb_object_new(item_type, 0);
        return static_cast<int32_t>(std::strtol(code, nullptr, 0));
    }
    if (!tbm::require_live(self)) return 1;
    // With a count of 3, indexes 0 to 2 pass, while -1 and 3 give 2. Negative indexes are not
    // counted from the end.
    if (index < 0 || index >= element_count(self)) return 2;
    *out = tb_prop_object(self, ("#" + std::to_string(index)).c_str());
    return 0;
}

namespace {

std::string item_key(int32_t index) { return "Item." + std::to_string(index); }

}  // namespace

int32_t indexer_double_get(const char* type, void* self, int32_t index, double* out) {
    const char* code = tb_scripted_result(type, "btp_SqGetItem#code");
    // Stored items are numbered from 0 without gaps, since the setter accepts no index past the
    // count. This comparison therefore proves that the item exists.
    const bool stored = index >= 0 && index < get_int(self, "Item.Count");
    if (code == nullptr && !stored) return 2;
    *out = stored ? get_double(self, item_key(index).c_str()) : 0.0;
    return code != nullptr ? static_cast<int32_t>(std::strtol(code, nullptr, 0)) : 0;
}

int32_t indexer_double_set(const char* type, void* self, int32_t index, double value) {
    const char* code = tb_scripted_result(type, "btp_SqSetItem#code");
    // A scripted code returns before anything is stored, so the items and their count stay as they
    // were.
    if (code != nullptr) return static_cast<int32_t>(std::strtol(code, nullptr, 0));
    const int64_t count = get_int(self, "Item.Count");
    // An index equal to the count is allowed and appends. With two items, index 2 stores "Item.2"
    // and raises the count to 3, while index 3 is refused with 2.
    if (index < 0 || index > count) return 2;
    put(self, item_key(index).c_str(), value);
    if (index == count) put(self, "Item.Count", count + 1);
    return 0;
}

bool despite_throw(const char* type, const char* method) {
    // Only the presence of the entry counts, not its text, so even a scripted "0" answers true.
    return tb_scripted_result(type, (std::string(method) + "#despite_throw").c_str()) != nullptr;
}

namespace {

bool boxes(const char* type, void* handle) {
    // An exact match of type names: base types and interfaces do not count, and a handle without a
    // type name never matches.
    const char* name = tb_handle_type_name(handle);
    return name && std::strcmp(name, type) == 0;
}

void read_box(void* handle, void* out, int size) {
    auto* bytes = static_cast<unsigned char*>(out);
    for (int offset = 0; offset < size; offset += 8) {
        // The chunk names must stay those value_box writes. Callers check the type with boxes
        // first, since presence is not tested here as get_record does.
        const int64_t chunk = tb_prop_int(handle, ("Raw" + std::to_string(offset / 8)).c_str());
        std::memcpy(bytes + offset, &chunk, size - offset < 8 ? size - offset : 8);
    }
}

}  // namespace

int32_t value_box(const char* type, const void* record, int size, void** out) {
    void* box = tb_object_new(type, TB_KIND_STRUCT);
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (int offset = 0; offset < size; offset += 8) {
        int64_t chunk = 0;
        std::memcpy(&chunk, bytes + offset, size - offset < 8 ? size - offset : 8);
        tb_prop_set_int(box, ("Raw" + std::to_string(offset / 8)).c_str(), chunk);
    }
    *out = box;
    return 1;
}

int32_t value_unbox(const char* type, void* handle, void* out, int size) {
    if (!boxes(type, handle)) {
        // The exception is raised and 0 returned with the output untouched.
        tbm::raise("System.InvalidCastException", "Specified cast is not valid.");
        return 0;
    }
    read_box(handle, out, size);
    return 1;
}

int32_t value_cast_to(const char* binding, const char* type, const void* variant, void* out,
                      int size) {
    const auto* record = static_cast<const VariantArg*>(variant);
    if (record && record->kind <= 2 && boxes(type, record->value)) {
        read_box(record->value, out, size);
        return 1;
    }
    // Unlike value_unbox, a mismatch raises nothing: the answer is 0 unless a test scripted
    // another one.
    return static_cast<int32_t>(result_int(binding, "btp_CastTo", 0));
}

int32_t value_cast_as(const char* binding, const char* type, void* handle, void* out, int size) {
    if (boxes(type, handle)) {
        read_box(handle, out, size);
        return 1;
    }
    return static_cast<int32_t>(result_int(binding, "btp_CastAs", 0));
}

int32_t value_cast_from(const char* binding, const char* type, const void* record, int size,
                        void* target_type, void** out) {
    // The target is a managed type object; its name is read only when the handle is live, and a
    // dead one simply fits nothing.
    const char* target = tb_handle_is_live(target_type) ? tb_prop_string(target_type, "FullName")
                                                         : nullptr;
    // A struct can be boxed as itself or as one of its two base classes, so these three names
    // succeed without a script.
    if (target && (std::strcmp(target, type) == 0 || std::strcmp(target, "System.ValueType") == 0 ||
                   std::strcmp(target, "System.Object") == 0))
        return value_box(type, record, size, out);
    return static_cast<int32_t>(result_int(binding, "btp_CastFrom", 0));
}

void put_struct(void* self, const char* name, const void* variant) {
    const auto* record = static_cast<const VariantArg*>(variant);
    // Stores the carried handle without looking at the kind; a null variant stores null.
    tb_prop_set_object(self, name, record ? record->value : nullptr);
}

void put_interface(void* self, const char* name, const void* variant) {
    put_struct(self, name, variant);
}

void write_object_out(void* out, void* object) {
    auto* record = static_cast<ObjectOut*>(out);
    record->handle = object;
    // A null object gets key 0, because there is no type to take a key from.
    record->key = object ? static_cast<int64_t>(tb_handle_type_key(object)) : 0;
}

namespace {

std::string unwrapped_type(const char* interface_type) {
    // Only the last part of the name is kept: "A.B.IThing" becomes
    // "Korvex.Testbed.Unwrapped.IThing". A name without a dot is used whole.
    const char* dot = std::strrchr(interface_type, '.');
    std::string name = std::string("Korvex.Testbed.Unwrapped.") + (dot ? dot + 1 : interface_type);
    // Registered on first use as implementing the interface, so that an object of this type can
    // stand for an interface result whose concrete type is not given.
    if (!tb_type_known(name.c_str()))
        tb_type_register(name.c_str(), nullptr, interface_type, TB_KIND_OBJECT);
    return name;
}

}  // namespace

void result_interface(const char* type, const char* method, void* self, const char* name,
                      const char* interface_type, void* out) {
    const char* scripted = tb_scripted_result(type, method);
    void* object = nullptr;
    if (scripted && *scripted)
        object = std::strcmp(scripted, "null") == 0 ? nullptr : tb_object_new(scripted, TB_KIND_OBJECT);
    else if (name != nullptr && tb_prop_kind(self, name) != TB_VAL_ABSENT)
        object = tb_prop_object(self, name);
    else
        object = tb_object_new(unwrapped_type(interface_type).c_str(), TB_KIND_OBJECT);
    write_object_out(out, object);
}

void* get_struct(void* self, const char* name, const char* type) {
    void* value = tb_prop_object(self, name);
    // A struct has no null, so a missing or null value becomes a new one. It is not stored back in
    // the property.
    return value ? value : tb_object_new(type, 0);
}

int32_t struct_cast_from(const char* binding, void* self, void* target_type, void** out) {
    const char* own = tb_handle_type_name(self);
    const char* target = tb_handle_is_live(target_type) ? tb_prop_string(target_type, "FullName")
                                                         : nullptr;
    const bool fits = own && target &&
                      (std::strcmp(target, own) == 0 || std::strcmp(target, "System.ValueType") == 0 ||
                       std::strcmp(target, "System.Object") == 0);
    const char* scripted = tb_scripted_result(binding, "btp_CastFrom");
    // The box is also made when a script exists, so that a scripted success has an object to
    // return.
    if (fits || scripted) *out = tb_handle_box(self);
    return static_cast<int32_t>(result_int(binding, "btp_CastFrom", fits ? 1 : 0));
}

void byref_struct(const char* type, const void* variant, void** out, void** handle_slot) {
    const auto* record = static_cast<const VariantArg*>(variant);
    void* value = nullptr;
    if (record && record->value) {
        // The value goes through a property of a temporary object, so the slots receive what the
        // property read returns and not the caller's own handle. The carrier can be freed once
        // that read is done.
        void* carrier = tb_object_new("Korvex.Testbed.Model", TB_KIND_OBJECT);
        tb_prop_set_object(carrier, "Value", record->value);
        value = tb_prop_object(carrier, "Value");
        tb_handle_free(carrier);
    }
    // Covers both a null argument and a null property read. The two output slots then share this
    // one handle.
    if (!value) value = tb_object_new(type, 0);
    *out = value;
    *handle_slot = value;
}

int64_t enum_value(const char* type, const char* member, int64_t fallback) {
    int64_t value = 0;
    // The fallback applies when the lookup fails, so a member whose value is 0 still returns 0.
    return tb_enum_value(type, member, &value) ? value : fallback;
}

int32_t type_of(const char* type, void** out) {
    *out = tb_type_object(type);
    return 1;
}

int32_t cast(const char* type, void* handle, void** out) {
    // Failure is reported by 0 alone: no exception is raised and the output is not written, for a
    // dead handle as for a type that does not fit.
    if (!tb_handle_is_live(handle)) return 0;
    void* result = tb_handle_cast(handle, type);
    if (!result) return 0;
    *out = result;
    return 1;
}

int32_t is_assignable(const char* type, void* handle) {
    const char* source = tb_handle_type_name(handle);
    // The declared type comes first and the object's own type second; swapping them would reverse
    // the test. A handle without a type name is not assignable.
    return source && tb_type_is_assignable(type, source) ? 1 : 0;
}

int32_t cast_variant(const char* type, const void* variant, void** out) {
    const auto* record = static_cast<const VariantArg*>(variant);
    // A null reference casts to nothing, so it returns 0 before the handle is looked at.
    if (!record || !record->value) return 0;
    return cast(type, record->value, out);
}

int32_t is_assignable_variant(const char* type, const void* variant) {
    const auto* record = static_cast<const VariantArg*>(variant);
    if (!record || !record->value) return 0;
    return is_assignable(type, record->value);
}

}  // namespace tbs
