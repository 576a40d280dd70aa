// The managed generic arrays (generic_arrays.hpp): part of the managed core,
// linked into every interop assembly.
#include "generic_arrays.hpp"

#include <map>
#include <mutex>
#include <set>

#include "generic_control.h"
#include "generic_lists.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace tbg {

namespace {

// Keeps managed arrays as heap objects whose elements sit in a property bag, and turns what the
// product passes (handles, Python lists, sequences, iterators) into such elements. Each element
// travels as a Val: a reader callback fills a record, the row's element form copies it into a Val,
// and store writes it under the element's name, with load as the way back. Rows register
// themselves by key, and the tbs stubs and tbg_ control functions look them up there. Stores into
// a followed collection are gathered by the current Changes and handed to the follower when that
// object is destroyed.
const char kEnumeratorType[] = "Korvex.Testbed.ArrayEnumerator";
TB_MANAGED_TYPE(kEnumeratorType, "System.Object", "System.Collections.IEnumerator;System.IDisposable",
                TB_KIND_OBJECT);

// Created on first use, so a RowRegistration built during the static initialisation of another
// source file finds the table ready. It is never destroyed, so lookups during shutdown still work.
std::map<std::string, const RowInfo*>& rows() {
    static auto* table = new std::map<std::string, const RowInfo*>();
    return *table;
}

// Index 3 gives "#3". The digits keep element names apart from "#count" in the same bag.
std::string item_name(int64_t index) { return "#" + std::to_string(index); }

const char kHex[] = "0123456789abcdef";

// The loop variable is unsigned so that a byte above 0x7f does not give a negative index into
// kHex. The byte 0xaf becomes "af".
std::string to_hex(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    return text;
}

// Reverses to_hex and understands only the lower-case digits it writes: "af" gives 10 * 16 + 15 =
// 175. A single character left at the end is ignored.
std::string from_hex(const char* text) {
    std::string bytes;
    for (const char* p = text; p[0] && p[1]; p += 2) {
        auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes += static_cast<char>(digit(p[0]) * 16 + digit(p[1]));
    }
    return bytes;
}

// Each position of the generic table is itself an array of slots, and the reader is slot 0. Fn
// must match the reader's real signature, since the cast checks nothing.
template <typename Fn>
Fn generic_reader(int entry) {
    void*** tables = tbm::callbacks().generic_tables;
    if (!tables || entry < 0 || !tables[entry]) return nullptr;
    return reinterpret_cast<Fn>(tables[entry][0]);
}

// The tables are numbered from one in the product's terms and from zero here, so 6.1 is
// tables[5][0] and 6.5 is tables[5][4]. Without tables the answer is -1, which read_argument
// handles like a failed length call.
int64_t ucol_length(int kind, void* obj) {
    // The static list (6.1) and sequence (6.5) length callbacks.
    void*** tables = tbm::callbacks().static_tables;
    if (!tables) return -1;
    void* fn = tables[5][kind == 2 ? 0 : 4];
    return reinterpret_cast<int64_t (*)(void*)>(fn)(obj);
}

// Backs the pointer that tbg_array_describe returns, so that text lasts only until the next
// describe call.
std::string describe_buffer;

}  // namespace

// Null is accepted, so readers can release their item without first checking whether the callback
// supplied one.
void py_decref(void* obj) {
    if (obj) reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[2])(obj);
}

// Takes over the handle it is given and frees it when the last copy of the pointer goes. Pass a
// handle that is yours to give away; duplicate a borrowed one first, as Obj::from_arg does.
std::shared_ptr<void> own(void* handle) {
    return std::shared_ptr<void>(handle, [](void* h) {
        if (h) tb_handle_free(h);
    });
}

// The bytes are copied, so the source buffer may be released afterwards. A size of 0 gives an
// empty value, which is not the same as a null one.
Val bytes_val(const void* data, std::size_t size) {
    Val v;
    v.null = false;
    v.bytes.assign(static_cast<const char*>(data), size);
    return v;
}

template <int N>
std::string Rec<N>::text(const Val& v) {
    return v.null ? "null" : to_hex(v.bytes);
}
// The body of text is in this source file and not in the header, so other files can link only
// against the sizes instantiated here. A record of a new size needs its own line.
template struct Rec<8>;
template struct Rec<16>;
template struct Rec<32>;

// A null or dead handle becomes a null element and raises nothing. A live one is duplicated, so
// the caller's handle stays the caller's to free.
Val Obj::from_arg(Arg a) {
    Val v;
    if (a && tb_handle_is_live(a)) {
        v.null = false;
        v.obj = own(tb_handle_dup(a));
    }
    return v;
}

// The receiver gets a handle of its own, independent of the one that v releases later.
void Obj::write(const Val& v, Out* out) { *out = v.obj ? tb_handle_dup(v.obj.get()) : nullptr; }

namespace {

// Comparer.Default's order of nulls: -1, 0 or 1 when either is null, else
// kNoOrder + 1 (both are values).
constexpr int kBothValues = kNoOrder + 1;

int compare_nulls(const Val& a, const Val& b) {
    if (a.null || b.null) return a.null == b.null ? 0 : (a.null ? -1 : 1);
    return kBothValues;
}

// The vectors of the 3D library compare their components in order.
const char* const kVectorFields[] = {"x", "y", "z", "w"};

int vector_size(const char* type) {
    if (!type) return 0;
    const std::string name = type;
    if (name == "Korvex.Kubrix.Utilities.Vector2") return 2;
    if (name == "Korvex.Kubrix.Utilities.Vector3") return 3;
    if (name == "Korvex.Kubrix.Utilities.Vector4") return 4;
    return 0;
}

}  // namespace

// Only nulls can be ordered here: null against an object gives -1, two nulls give 0, and two
// objects give kNoOrder.
int compare_objects(const Val& a, const Val& b) {
    const int nulls = compare_nulls(a, b);
    return nulls != kBothValues ? nulls : kNoOrder;
}

// The first differing component decides: for (1, 5, 0) and (1, 2, 9) x is equal, y settles the
// order and z is never read.
int compare_structs(const Val& a, const Val& b) {
    const int nulls = compare_nulls(a, b);
    if (nulls != kBothValues) return nulls;
    const char* type = a.obj ? tb_handle_type_name(a.obj.get()) : nullptr;
    const int size = vector_size(type);
    // Each size belongs to one type name, so equal sizes also mean equal types. Any other struct
    // has size 0 and no order.
    if (size == 0 || !b.obj || vector_size(tb_handle_type_name(b.obj.get())) != size)
        return kNoOrder;
    for (int i = 0; i < size; ++i) {
        const int order = compare_numbers(tb_prop_double(a.obj.get(), kVectorFields[i]),
                                          tb_prop_double(b.obj.get(), kVectorFields[i]));
        if (order != 0) return order;
    }
    return 0;
}

// Records of one size share an element form, so the bytes alone do not show whether they are
// Guids. The test compares the first 11 characters of the container name, the length of
// "System.Guid", and so accepts "System.Guid[]".
int compare_records(const Val& a, const Val& b, const char* container) {
    const int nulls = compare_nulls(a, b);
    if (nulls != kBothValues) return nulls;
    if (!container || std::strncmp(container, "System.Guid", 11) != 0 || a.bytes.size() != 16 ||
        b.bytes.size() != 16)
        return kNoOrder;
    // Guid.CompareTo: the 32-bit and two 16-bit fields (little-endian in the
    // record), then the eight bytes, each unsigned.
    auto field = [](const std::string& bytes, int at, int size) {
        uint32_t value = 0;
        // Runs from the highest byte down because the record is little-endian: the bytes 78 56 34
        // 12 give 0x12345678.
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at + i)]);
        return value;
    };
    // Pairs of offset and size in order of significance. They cover the record without gaps: 4 + 2
    // + 2 + 8 * 1 = 16 bytes.
    const int layout[][2] = {{0, 4}, {4, 2}, {6, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 1},
                             {12, 1}, {13, 1}, {14, 1}, {15, 1}};
    for (const auto& f : layout) {
        const int order = compare_numbers(field(a.bytes, f[0], f[1]), field(b.bytes, f[0], f[1]));
        if (order != 0) return order;
    }
    return 0;
}

int compare_boxes(const Val& a, const Val& b) {
    const int nulls = compare_nulls(a, b);
    if (nulls != kBothValues) return nulls;
    void* x = a.obj.get();
    void* y = b.obj.get();
    // An element without an object counts as TB_VAL_ABSENT, which no case below handles, so it
    // ends as kNoOrder.
    const int kind = x ? tb_prop_kind(x, "Value") : TB_VAL_ABSENT;
    // A boxed value compares with another of its own type only.
    if (!y || kind != tb_prop_kind(y, "Value")) return kNoOrder;
    switch (kind) {
        case TB_VAL_INT:
        case TB_VAL_BOOL: return compare_numbers(tb_prop_int(x, "Value"), tb_prop_int(y, "Value"));
        case TB_VAL_DOUBLE:
            return compare_numbers(tb_prop_double(x, "Value"), tb_prop_double(y, "Value"));
        case TB_VAL_STRING: {
            int32_t m = 0, n = 0;
            const uint16_t* s = tb_prop_string16(x, "Value", &m);
            // Copied before the second string is fetched, so the comparison does not depend on how
            // long the returned pointer stays valid. A negative length is taken as 0.
            const std::u16string left(reinterpret_cast<const char16_t*>(s), m > 0 ? m : 0);
            const uint16_t* t = tb_prop_string16(y, "Value", &n);
            const std::u16string right(reinterpret_cast<const char16_t*>(t), n > 0 ? n : 0);
            return compare_texts(left, right);
        }
        default: return kNoOrder;
    }
}

// A negative length marks a null value, while length 0 is an empty byte string. The data is
// copied, so the caller may release the buffer view afterwards.
Val Bytes::from_arg(Arg a) {
    if (!a || a->length < 0) return Val();
    return bytes_val(a->data, static_cast<std::size_t>(a->length));
}

// A null element and a missing builder both come back as None.
void Bytes::write(const Val& v, Out* out) {
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    if (v.null || !builder) {
        *out = tbm::py_none();
        return;
    }
    *out = builder(reinterpret_cast<const uint8_t*>(v.bytes.data()),
                   static_cast<int32_t>(v.bytes.size()));
}

std::string Bytes::text(const Val& v) { return v.null ? "null" : "b'" + v.bytes + "'"; }

// Kinds 0 and 1 carry a managed handle. Other kinds need a nested row to say how their elements
// are read; without one, or when the read fails, the element is null.
Val variant_val(const void* variant, const char* nested) {
    const auto* a = static_cast<const VariantArg*>(variant);
    if (!a || a->kind <= 1) return Obj::from_arg(a ? a->value : nullptr);
    Val v;  // a Python list or sequence of the nested row
    const RowInfo* row = nested ? find_row(nested) : nullptr;
    std::vector<Val> items;
    bool is_null = false;
    // is_null needs no check afterwards, because read_argument sets it only for kinds 0 and 1,
    // which have already returned.
    if (row && read_argument(*row, a, &items, &is_null)) {
        v.null = false;
        v.obj = own(new_array(row->array_type, items));
    }
    return v;
}

Val Var::from_read(const Read* r, const RowInfo& row) { return variant_val(r, row.nested); }

Val Text::from_arg(Arg a) { return a ? Str::from_read(a) : Val(); }

// Text elements hold raw UTF-16 units, two bytes each, hence the division: 6 bytes are 3 units.
void Text::write(const Val& v, Out* out) {
    if (v.null) {
        *out = tbm::py_none();
        return;
    }
    *out = tbm::py_str(std::u16string(reinterpret_cast<const char16_t*>(v.bytes.data()),
                                      v.bytes.size() / 2));
}

int Text::compare(const Val& a, const Val& b, const char*) {
    const int nulls = compare_nulls(a, b);
    if (nulls != kBothValues) return nulls;
    auto units = [](const Val& v) {
        return std::u16string(reinterpret_cast<const char16_t*>(v.bytes.data()), v.bytes.size() / 2);
    };
    return compare_texts(units(a), units(b));
}

std::string Text::text(const Val& v) { return Str::text(v); }

namespace {
const char kBoxType[] = "Korvex.Testbed.ObjectElement";
TB_MANAGED_TYPE(kBoxType, "System.Object", nullptr, TB_KIND_OBJECT);
}  // namespace

// A null pointer gives a null element. Any other record gives a box, so the element itself is not
// null whatever the record holds.
Val boxed_val(const void* variant) {
    Val v;
    if (!variant) return v;
    void* box = tb_object_new(kBoxType, TB_KIND_OBJECT);
    tbs::put_variant(box, "Value", variant);
    v.null = false;
    v.obj = own(box);
    return v;
}

void Any::write(const Val& v, Out* out) {
    // Elements that are not boxed values (an enumerator cast from another
    // row's) come back as None.
    *out = v.obj ? tbs::get_variant(v.obj.get(), "Value") : tbm::py_none();
}

// A negative length means null. Other text is converted from the width the record states to UTF-16
// and kept as raw bytes, so "ab" takes 4 bytes.
Val Str::from_read(const Read* r) {
    if (r->length < 0) return Val();
    const std::u16string text = testbed::code_units_to_utf16(r->data, r->length, r->char_width);
    return bytes_val(text.data(), text.size() * 2);
}

std::string Str::text(const Val& v) {
    if (v.null) return "null";
    std::u16string text(reinterpret_cast<const char16_t*>(v.bytes.data()), v.bytes.size() / 2);
    return "'" + testbed::utf16_to_utf8(text) + "'";
}

// ---------------------------------------------------------------------------
// Storage

int64_t count_of(void* array) { return tb_prop_int(array, "#count"); }

// The property's kind tells the element's form: an object, or text holding hexadecimal bytes. A
// missing property reads as null, and so does an index beyond the count, so callers that must tell
// the two apart check the range themselves.
Val load(void* array, int64_t index) {
    const std::string name = item_name(index);
    Val v;
    switch (tb_prop_kind(array, name.c_str())) {
        case TB_VAL_OBJECT:
            v.null = false;
            v.obj = own(tb_prop_object(array, name.c_str()));
            break;
        case TB_VAL_STRING:
            v.null = false;
            v.bytes = from_hex(tb_prop_string(array, name.c_str()));
            break;
        default: break;
    }
    return v;
}

// Neither checks the range nor changes "#count"; both are up to the caller. A null element has its
// property removed, since load would otherwise go on returning the previous value.
void store(void* array, int64_t index, const Val& v) {
    // This only collects the object. The follower runs when the Changes object is destroyed, by
    // which time the entry point has finished its writes.
    Changes::stored(array, v);
    const std::string name = item_name(index);
    if (v.null)
        tb_prop_remove(array, name.c_str());
    else if (v.obj)
        tb_prop_set_object(array, name.c_str(), v.obj.get());
    else
        tb_prop_set_string(array, name.c_str(), to_hex(v.bytes).c_str());
}

// By the factor below, a 16-byte record counts as 80 bytes: 64 for its hexadecimal text and 16 for
// the copy.
int64_t bytes_of(void* array) {
    return tbm::elements_bytes(count_of(array), [array](int64_t i) {
        const Val v = load(array, i);
        // The bag keeps an element's bytes as hexadecimal text in two-byte
        // units (four bytes a byte), the working copy once more.
        return std::make_pair(5 * static_cast<int64_t>(v.bytes.size()), v.obj.get());
    });
}

// Returns a new handle that the caller must free or hand on. Null items leave no property behind,
// so only "#count" shows that they are there.
void* new_array(const char* type, const std::vector<Val>& items) {
    void* array = tb_object_new(type, TB_KIND_OBJECT);
    tb_prop_set_int(array, "#count", static_cast<int64_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) store(array, static_cast<int64_t>(i), items[i]);
    return array;
}

// ---------------------------------------------------------------------------
// Followed collections: the follower and a weak reference to the owner are
// attached to the collection; the object ids of the followed collections
// (ids are never reused) tell which attachments are followers.

namespace {

// The id is kept here because the cleanup callback receives only this record and must still remove
// the collection from followed_ids.
struct Following {
    Follower follower;
    void* owner;  // weak
    int64_t id;   // the collection's
};

std::mutex followed_lock;
// Guarded by followed_lock. An id in this set is what permits casting a collection's attachment to
// Following.
std::set<int64_t> followed_ids;

bool is_followed(int64_t id) {
    const std::lock_guard<std::mutex> hold(followed_lock);
    return followed_ids.count(id) != 0;
}

void mark_followed(int64_t id, bool followed) {
    const std::lock_guard<std::mutex> hold(followed_lock);
    if (followed)
        followed_ids.insert(id);
    else
        followed_ids.erase(id);
}

}  // namespace

// The first follower stays: a second call for the same collection returns before it allocates
// anything.
void follow_elements(void* collection, void* owner, Follower follower) {
    const int64_t id = tb_handle_object_id(collection);
    if (is_followed(id)) return;
    auto* following = new Following{follower, tb_weak_new(owner), id};
    if (!tbrt_attach(collection, following, [](void* p) {
            auto* f = static_cast<Following*>(p);
            mark_followed(f->id, false);
            tb_weak_free(f->owner);
            delete f;
        }))
        return;
    // Marked only once the attachment is in place, so an id in the set always had a Following
    // attached first.
    mark_followed(id, true);
}

namespace {
// The innermost Changes installed on this thread. Being thread-local, it never collects stores
// made by another thread.
thread_local Changes* current_changes = nullptr;
}  // namespace

// Only a followed collection takes the current slot. For any other one the outer Changes stays
// current, and stored ignores the stores because the collection differs.
Changes::Changes(void* collection) : collection_(collection), outer_(current_changes) {
    if (collection && is_followed(tb_handle_object_id(collection))) current_changes = this;
}

// Objects that were never installed leave at once. The others must be destroyed in reverse order
// of construction, as local variables are, for the outer one to be restored properly.
Changes::~Changes() {
    if (current_changes != this) return;
    // Restored before the follower runs, so that stores made by the follower are not added to
    // stored_ while it is being passed along.
    current_changes = outer_;
    if (stored_.empty()) return;
    const auto* following = static_cast<const Following*>(tbrt_attached(collection_));
    if (!following) return;
    // Holds the owner for the length of the call. If the owner is already gone, the follower is
    // skipped.
    auto owner = own(tb_weak_handle(following->owner));
    if (owner) following->follower(owner.get(), collection_, stored_);
}

// Collects only objects, and only for the innermost Changes, matching the collection by its handle
// pointer. Nulls and elements kept as bytes are left out.
void Changes::stored(void* collection, const Val& v) {
    if (current_changes && current_changes->collection_ == collection && !v.null && v.obj)
        current_changes->stored_.push_back(v.obj);
}

namespace {

// The call log's text of a Python list or sequence argument, as its read
// gave it.
std::string read_text(const RowInfo& row, const VariantArg* arg, const std::vector<Val>& items,
                      bool read) {
    // A failed read of a list gives "variant(2, <read failed>)", without the elements that were
    // read before the failure.
    std::string text = "variant(" + std::to_string(arg->kind) + ", ";
    if (!read) return text + "<read failed>)";
    text += "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + row.text(items[i]);
    return text + "])";
}

}  // namespace

// Elements are appended to items, which is not cleared first. After a failure it may hold those
// read up to that point, so callers use it only when the answer is true.
bool read_argument(const RowInfo& row, const VariantArg* arg, std::vector<Val>* items,
                   bool* is_null) {
    *is_null = false;
    if (!arg || arg->kind == 0 || arg->kind == 1) {
        if (!arg || !arg->value) {
            *is_null = true;
            return true;
        }
        if (!tbm::require_live(arg->value)) return false;
        for (int64_t i = 0; i < count_of(arg->value); ++i) items->push_back(load(arg->value, i));
        return true;
    }
    // No further callback is made once one has failed, so the first error is the one that remains.
    if (tbm::callback_failed()) return false;
    // The length is taken once, before the loop. A negative one is reported as a Python error and
    // no element is read.
    const int64_t n = ucol_length(arg->kind, arg->value);
    bool read = n >= 0 || tbm::report_python_error();
    for (int64_t i = 0; read && i < n; ++i) {
        Val v;
        if (row.read(row, arg->kind, arg->value, static_cast<int32_t>(i), &v) != 0)
            read = tbm::report_python_error();
        else if (tbm::callback_failed())
            read = false;  // a nested row failed, its error reported
        else
            items->push_back(v);
    }
    // Logged after a failed read too. The log uses the elements just read, because a second pass
    // would call the Python object's readers again.
    if (tbm::Call::awaits(arg)) tbm::Call::read_logged(arg, read_text(row, arg, *items, read));
    return read;
}

bool read_variant(const char* m8, const void* variant, std::vector<Val>* items, bool* is_null) {
    const RowInfo* row = find_row(m8);
    return row && read_argument(*row, static_cast<const VariantArg*>(variant), items, is_null);
}

// Var alone needs the row, to find the readers of its nested elements. The choice must be made at
// compile time because the two from_read signatures differ.
template <typename Traits>
Val from_read(const typename Traits::Read* record, const RowInfo& row) {
    if constexpr (std::is_same<Traits, Var>::value)
        return Var::from_read(record, row);
    else
        return Traits::from_read(record);
}

// On a nonzero status *out is left as it was. The list reader fills only the record, while the
// sequence reader also hands over the item, which must be released here.
template <typename Traits>
int read_item(const RowInfo& row, int kind, void* obj, int32_t index, Val* out) {
    typename Traits::Read record{};
    int status;
    if (kind == 2) {
        status = generic_reader<int (*)(void*, int32_t, typename Traits::Read*)>(
            row.callback_entry)(obj, index, &record);
        if (status == 0) *out = from_read<Traits>(&record, row);
        return status;
    }
    void* item = nullptr;
    status = generic_reader<int (*)(void*, int32_t, void**, typename Traits::Read*)>(
        row.sequence_entry)(obj, index, &item, &record);
    if (status == 0) *out = from_read<Traits>(&record, row);
    // Must follow from_read, since releasing the item may free the memory that the record refers
    // to.
    py_decref(item);  // what the record points into is copied by now
    return status;
}

// The item is released whatever the status is; at the end of the iteration it may still be null,
// which py_decref accepts.
template <typename Traits>
int read_next(const RowInfo& row, void* iterator, Val* out) {
    typename Traits::Read record{};
    void* item = nullptr;
    const int status = generic_reader<int (*)(void*, void**, typename Traits::Read*)>(
        row.iterator_entry)(iterator, &item, &record);
    if (status == 0) *out = from_read<Traits>(&record, row);
    py_decref(item);
    return status;
}

template int read_next<Stc>(const RowInfo&, void*, Val*);

// Byte elements need their own version because their readers also fill a buffer view, which has to
// stay open until the bytes are copied.
template <>
int read_item<Bytes>(const RowInfo& row, int kind, void* obj, int32_t index, Val* out) {
    // Zeroed storage that the reader fills and the release callback takes back; nothing here looks
    // inside.
    struct View {
        unsigned char opaque[128];
    } view{};
    PyBytesArg record{0, 0, nullptr};
    void* item = nullptr;
    int status;
    if (kind == 2)
        status = generic_reader<int (*)(void*, int32_t, void*, PyBytesArg*)>(row.callback_entry)(
            obj, index, &view, &record);
    else
        status = generic_reader<int (*)(void*, int32_t, void**, void*, PyBytesArg*)>(
            row.sequence_entry)(obj, index, &item, &view, &record);
    if (status == 0) *out = Bytes::from_arg(&record);
    // Tested apart from the status, so a view that is held is released even when the reader
    // answered failure. The bytes have been copied by now.
    if (record.held) {
        // The buffer view is given back through the product's buffer release
        // (static table 3, entry 4).
        void*** tables = tbm::callbacks().static_tables;
        reinterpret_cast<void (*)(void*)>(tables[2][3])(&view);
    }
    // Released after the view, because the view refers to memory of this object.
    py_decref(item);
    return status;
}

// read_item is defined only in this source file, so each element form that a row elsewhere names
// in its read field needs an instantiation here.
template int read_item<Num<float>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<int32_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<int16_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<int64_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Rec<8>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Rec<16>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Rec<32>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Obj>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Var>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Str>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<double>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<uint16_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<uint32_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Num<uint8_t>>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Stc>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<IntRows>(const RowInfo&, int, void*, int32_t, Val*);
template int read_item<Text>(const RowInfo&, int, void*, int32_t, Val*);

namespace {
// Built on first use for the same reason as rows(): a TableLayout may be constructed during static
// initialisation.
std::vector<int>& layout() {
    static auto* slots = new std::vector<int>();
    return *slots;
}
}  // namespace

// Replaces the whole layout, so the last TableLayout constructed is the one that counts.
TableLayout::TableLayout(std::initializer_list<int> slots) { layout().assign(slots); }

int generic_positions() { return static_cast<int>(layout().size()); }

// An unknown position has 0 slots, so a check of the form slot < generic_slots(position) refuses
// it.
int generic_slots(int position) {
    return position >= 0 && position < generic_positions() ? layout()[position] : 0;
}

// m8 must not be null, because the lookup builds a std::string from it. An unknown key gives a
// null pointer.
const RowInfo* find_row(const char* m8) {
    auto found = rows().find(m8);
    return found == rows().end() ? nullptr : found->second;
}

// Keeps the pointer and not a copy, so the RowInfo must stay alive as long as lookups happen. A
// second row with the same key replaces the first.
RowRegistration::RowRegistration(const RowInfo* row) { rows()[row->m8] = row; }

// The call is asked first, so one that has already thrown does not raise a second exception over a
// dead handle.
bool enter(tbm::Call& call, void* array) { return !call.threw() && tbm::require_live(array); }

const char* enumerator_type() { return kEnumeratorType; }

}  // namespace tbg

// ---------------------------------------------------------------------------
// Stubs of members taking arrays

namespace tbs {

// A managed array is kept by reference, so later changes to it show through the property. A Python
// list or sequence becomes a new array, a snapshot of that moment. A failed read leaves the
// property unchanged.
void put_array(void* self, const char* name, const char* m8, const void* variant) {
    const tbg::RowInfo* row = tbg::find_row(m8);
    std::vector<tbg::Val> items;
    bool is_null = false;
    const auto* arg = static_cast<const VariantArg*>(variant);
    if (!row || !tbg::read_argument(*row, arg, &items, &is_null)) return;
    // Must come before the kind is looked at, since arg itself may be null in this case.
    if (is_null) {
        tb_prop_remove(self, name);
    } else if (arg->kind <= 1) {
        tb_prop_set_object(self, name, arg->value);
    } else {
        void* array = tbg::new_array(row->array_type, items);
        tb_prop_set_object(self, name, array);
        // Gives up only this function's own handle; the property set above refers to the array
        // from here on.
        tb_handle_free(array);
    }
}

// Only the bytes of each element are passed on, so null and object elements appear as empty
// strings. An unknown row answers true with no records and *is_null false.
bool read_array(const char* m8, const void* variant, std::vector<std::string>* records, bool* is_null) {
    const tbg::RowInfo* row = tbg::find_row(m8);
    std::vector<tbg::Val> items;
    bool null = false;
    if (row && !tbg::read_argument(*row, static_cast<const VariantArg*>(variant), &items, &null))
        return false;
    if (is_null) *is_null = null;
    if (records) {
        for (const tbg::Val& item : items) records->push_back(item.bytes);
    }
    return true;
}

bool read_float_rows(const void* variant, std::vector<std::vector<double>>* rows) {
    const tbg::RowInfo* row = tbg::find_row("F25B175D");
    std::vector<tbg::Val> items;
    bool is_null = false;
    if (!row || !tbg::read_argument(*row, static_cast<const VariantArg*>(variant), &items, &is_null))
        return false;
    for (const tbg::Val& item : items) {
        // Added before the inner array is examined, so a null row still takes its place as an
        // empty vector and later rows keep their index.
        rows->emplace_back();
        void* values = item.obj.get();
        for (int64_t j = 0; values && j < tbg::count_of(values); ++j)
            rows->back().push_back(tbg::Num<float>::number(tbg::load(values, j)));
    }
    return true;
}

// A managed array comes back as a new handle to the same object, a Python one as a new array, and
// a null argument as a null pointer with count 0. Both slots receive the same single handle, not
// one each.
bool byref_array(const char* m8, const void* variant, void** out, void** handle_slot,
                 int64_t* count) {
    const tbg::RowInfo* row = tbg::find_row(m8);
    std::vector<tbg::Val> items;
    bool is_null = false;
    const auto* arg = static_cast<const VariantArg*>(variant);
    if (!row || !tbg::read_argument(*row, arg, &items, &is_null)) return false;
    void* array = nullptr;
    if (!is_null)
        array = arg->kind <= 1 ? tb_handle_dup(arg->value) : tbg::new_array(row->array_type, items);
    *out = array;
    *handle_slot = array;
    if (count) *count = static_cast<int64_t>(items.size());
    return true;
}

// Walks the iterable to its end and drops the elements; what matters is that it is consumed and
// that its errors are reported. Arguments of other kinds, and rows without an iterator reader, are
// accepted unread.
bool read_iterable(const char* m8, const void* variant) {
    const tbg::RowInfo* row = tbg::find_row(m8);
    const auto* arg = static_cast<const VariantArg*>(variant);
    if (!row || !row->next || !arg || arg->kind != 2) return true;
    if (tbm::callback_failed()) return false;
    // The product's enumerator callback (static table 6, entry 7).
    void*** tables = tbm::callbacks().static_tables;
    void* iterator = tables ? reinterpret_cast<void* (*)(void*)>(tables[5][6])(arg->value) : nullptr;
    // A missing iterator starts as status 2, which skips the loop and goes straight to the error
    // report.
    int status = iterator ? 0 : 2;
    while (status == 0) {
        tbg::Val item;
        status = row->next(*row, iterator, &item);
    }
    tbg::py_decref(iterator);
    // Status 1 is the normal end of the iteration; every other value that leaves the loop is a
    // failure.
    return status == 1 || tbm::report_python_error();
}

// The scripted answer "absent" leaves the slot untouched, which differs from a null value, for
// which None is written.
void byref_bytes(const char* type, const char* key, const void* py_bytes_arg, void** object_slot) {
    const char* scripted = tb_scripted_result(type, key);
    if (scripted && std::strcmp(scripted, "absent") == 0) return;
    tbg::Bytes::write(tbg::Bytes::from_arg(static_cast<const tbg::PyBytesArg*>(py_bytes_arg)),
                      object_slot);
}

void collection_fill_strings(void* self, const char* m8, const void* variant) {
    const tbg::RowInfo* row = tbg::find_row(m8);
    std::vector<tbg::Val> items;
    bool is_null = false;
    if (!row || !tbg::read_argument(*row, static_cast<const VariantArg*>(variant), &items, &is_null))
        return;
    // The optional keeps a null string apart from an empty one. A null argument gives an empty
    // vector, so the collection is then set to no strings.
    std::vector<std::optional<std::u16string>> strings(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].null)
            strings[i].emplace(reinterpret_cast<const char16_t*>(items[i].bytes.data()),
                               items[i].bytes.size() / 2);
    }
    collection_set_strings(self, strings);
}

// Managed handles are described at once. For a list or sequence the text given here, such as
// "variant(2, <not read>)", stands until read_argument supplies what it read.
std::string arg_text(ArrArg a) {
    const tbg::RowInfo* row = tbg::find_row(a.m8);
    const auto* arg = static_cast<const VariantArg*>(a.record);
    if (!row || !arg) return "null";
    std::string text = "variant(" + std::to_string(arg->kind) + ", ";
    if (arg->kind <= 1) return text + tbm::arg_text(arg->value) + ")";
    // A Python list or sequence is logged as the call's own read gives it.
    return tbm::Call::pending(arg, text + "<not read>)");
}

}  // namespace tbs

// ---------------------------------------------------------------------------
// Control

TB_API void* tbg_array_new(const char* m8, int64_t count) {
    // The array starts with null elements only. The count must not be negative, as the cast to
    // size_t would turn it into a huge size.
    const tbg::RowInfo* row = tbg::find_row(m8);
    if (!row) return nullptr;
    return tbg::new_array(row->array_type, std::vector<tbg::Val>(static_cast<std::size_t>(count)));
}

// The size is not compared with the element type; a number whose stored size does not fit is later
// read as 0 by Num::write. Answers 0 for a dead array or an index out of range.
TB_API int tbg_array_set_bytes(void* array, int64_t index, const void* data, int32_t size) {
    if (!tb_handle_is_live(array) || index < 0 || index >= tbg::count_of(array)) return 0;
    tbg::store(array, index, tbg::bytes_val(data, static_cast<std::size_t>(size)));
    return 1;
}

// A null or dead object is stored as a null element, which clears whatever was at that index.
TB_API int tbg_array_set_object(void* array, int64_t index, void* object) {
    if (!tb_handle_is_live(array) || index < 0 || index >= tbg::count_of(array)) return 0;
    tbg::store(array, index, tbg::Obj::from_arg(object));
    return 1;
}

// An array knows its type name but not its row key, so the rows are searched by type. If several
// share it, the last in key order supplies the text form. A type that is neither a row's nor a
// list's gives an empty text.
TB_API const char* tbg_array_describe(void* array) {
    const char* type = tb_handle_type_name(array);
    const tbg::RowInfo* row = nullptr;
    for (const auto& entry : tbg::rows())
        if (type && std::string(entry.second->array_type) == type) row = entry.second;
    const tbg::ListInfo* list_row = row ? nullptr : tbg::find_list_type(type);
    std::string& text = tbg::describe_buffer;
    text.clear();
    if (!row && !list_row) return text.c_str();
    for (int64_t i = 0; i < tbg::count_of(array); ++i)
        text += (i ? ", " : "") + (row ? row->text : list_row->text)(tbg::load(array, i));
    return text.c_str();
}

TB_API void* tbg_generic_reader(int entry) { return tbg_generic_slot(entry, 0); }

// Both indexes are checked against the registered layout before the table is read, as the table
// carries no lengths of its own. A position with 2 slots answers for slots 0 and 1 and gives null
// for 2.
TB_API void* tbg_generic_slot(int position, int slot) {
    void*** tables = tbm::callbacks().generic_tables;
    const int positions = tbg::generic_positions();
    if (!tables || position < 0 || position >= positions || slot < 0 || !tables[position])
        return nullptr;
    return slot < tbg::generic_slots(position) ? tables[position][slot] : nullptr;
}
