// Managed non-generic collections of the interop assemblies and the helper
// classes through which the runtime's placeholder wrappers reach them:
// Korvex.Marlux.Interop.SiApiDisposable, SiApiEnumerator, SiApiEnumerable,
// SiApiCntCollection and SiApiCntList; and the managed values of the type
// Object that the binding classes keep (tbs::put_variant, tbs::get_variant).
//
// A collection is a heap object whose elements are managed values in its
// property bag ("#count", "#0", "#1", ...). Elements cross to Python through
// the write callbacks the product handed over, and Python values come in
// through the read callbacks; Python lists, sequences and iterables passed
// in are walked through the list, sequence and iterator callbacks. Values
// that the bag has no kind for (UInt64, Decimal, DateTime, DateTimeOffset,
// TimeSpan, Guid, byte[]) are boxed: a struct object of the managed type
// holding the value's words as "Raw0", "Raw1", ... (a byte[] also its
// "Length").
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "collections_control.h"
#include "core.hpp"
#include "helper_types.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

// These names are arrays and not bare literals because the entry-point and helper templates take
// them as template arguments, which a string literal cannot be.
const char kDisposable[] = "Korvex.Marlux.Interop.SiApiDisposable";
const char kEnumerator[] = "Korvex.Marlux.Interop.SiApiEnumerator";
const char kEnumerable[] = "Korvex.Marlux.Interop.SiApiEnumerable";
const char kCollection[] = "Korvex.Marlux.Interop.SiApiCntCollection";
const char kList[] = "Korvex.Marlux.Interop.SiApiCntList";
const char kArrayHelper[] = "Korvex.Marlux.Interop.SiApiArray";
const char kArrayListHelper[] = "Korvex.Marlux.Interop.SiApiArrayList";
const char kCollectionBaseHelper[] = "Korvex.Marlux.Interop.SiApiCollectionBase";
const char kReadOnlyCollectionBaseHelper[] = "Korvex.Marlux.Interop.SiApiReadOnlyCollectionBase";

const char kIDisposable[] = "System.IDisposable";
const char kIEnumerator[] = "System.Collections.IEnumerator";
const char kIEnumerable[] = "System.Collections.IEnumerable";
const char kICollection[] = "System.Collections.ICollection";
const char kIList[] = "System.Collections.IList";

const char kArrayList[] = "System.Collections.ArrayList";
const char kArray[] = "System.Array";
const char kCollectionBase[] = "System.Collections.CollectionBase";
const char kReadOnlyCollectionBase[] = "System.Collections.ReadOnlyCollectionBase";
const char kListEnumerator[] = "Korvex.Testbed.ListEnumerator";

// The interface lists spell out inherited interfaces too, so IList carries IEnumerable beside
// ICollection. to_python and managed_list rely on these registrations when they ask whether an
// object's type is an IList or an Array.
TB_MANAGED_TYPE(kIDisposable, nullptr, nullptr, TB_KIND_INTERFACE);
TB_MANAGED_TYPE(kIEnumerable, nullptr, nullptr, TB_KIND_INTERFACE);
TB_MANAGED_TYPE(kIEnumerator, nullptr, nullptr, TB_KIND_INTERFACE);
TB_MANAGED_TYPE(kICollection, nullptr, "System.Collections.IEnumerable", TB_KIND_INTERFACE);
TB_MANAGED_TYPE(kIList, nullptr, "System.Collections.ICollection;System.Collections.IEnumerable",
                TB_KIND_INTERFACE);
TB_MANAGED_TYPE(kArrayList, "System.Object",
                "System.Collections.IList;System.Collections.ICollection;"
                "System.Collections.IEnumerable;System.ICloneable",
                TB_KIND_OBJECT);
TB_MANAGED_TYPE("Korvex.Testbed.DisposableList", "System.Collections.ArrayList",
                "System.IDisposable", TB_KIND_OBJECT);
TB_MANAGED_TYPE("Korvex.Testbed.Bag", "System.Object",
                "System.Collections.ICollection;System.Collections.IEnumerable", TB_KIND_OBJECT);
TB_MANAGED_TYPE("Korvex.Testbed.Sequence", "System.Object", "System.Collections.IEnumerable",
                TB_KIND_OBJECT);
TB_MANAGED_TYPE(kArray, "System.Object",
                "System.Collections.IList;System.Collections.ICollection;"
                "System.Collections.IEnumerable;System.ICloneable",
                TB_KIND_OBJECT);
TB_MANAGED_TYPE("System.Object[]", "System.Array", nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kCollectionBase, "System.Object",
                "System.Collections.IList;System.Collections.ICollection;"
                "System.Collections.IEnumerable",
                TB_KIND_OBJECT);
TB_MANAGED_TYPE("Korvex.Testbed.ItemCollection", "System.Collections.CollectionBase", nullptr,
                TB_KIND_OBJECT);
TB_MANAGED_TYPE(kReadOnlyCollectionBase, "System.Object",
                "System.Collections.ICollection;System.Collections.IEnumerable",
                TB_KIND_OBJECT);
TB_MANAGED_TYPE("Korvex.Testbed.ReadOnlyItems", "System.Collections.ReadOnlyCollectionBase",
                nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kListEnumerator, "System.Object", "System.Collections.IEnumerator",
                TB_KIND_OBJECT);

// ---------------------------------------------------------------------------
// Callbacks of the product

enum { kRead = 1, kWrite = 2, kBuffer = 3, kIter = 5, kUcol = 6, kOlist = 7, kOseq = 8 };

// Table and entry numbers count from one: (kIter, 1) is tables[4][0]. The cast checks nothing, so
// `Fn` must match the signature the product gave that entry, and callers test callbacks_missing
// first because NULL is answered when no tables were handed over.
template <typename Fn>
Fn static_callback(int table, int entry) {
    void*** tables = tbm::callbacks().static_tables;
    return tables ? reinterpret_cast<Fn>(tables[table - 1][entry - 1]) : nullptr;
}

bool callbacks_missing() {
    // Answers true without raising again, so the first failure remains the one that is reported.
    if (tbm::callback_failed()) return true;  // an earlier read of this call failed
    if (tbm::callbacks().static_tables && tbm::callbacks().obj_api[0]) return false;
    tbm::raise("System.InvalidOperationException", "The Python callbacks were not handed over.");
    return true;
}

void py_decref(void* obj) {
    reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[2])(obj);
}

// ---------------------------------------------------------------------------
// Elements

struct Elem {
    // The kind tells which field below counts: `i` for integers and booleans, `d` for doubles, `s`
    // for strings, `obj` for managed objects and boxed values. A default element is null.
    int kind = TB_VAL_NULL;
    int64_t i = 0;
    double d = 0;
    std::u16string s;
    // Shared because elements are copied freely when lists are loaded, sorted or repeated; the
    // handle is freed once, with the last copy.
    std::shared_ptr<void> obj;  // an owned handle
};

// Takes over the handle. A shared_ptr built with its own deleter runs it for a NULL pointer as
// well, so tb_handle_free is called for NULL too.
std::shared_ptr<void> own(void* handle) {
    return std::shared_ptr<void>(handle, [](void* h) { tb_handle_free(h); });
}

std::string item_name(int64_t index) { return "#" + std::to_string(index); }

// Boxed values: the managed type and the words of the value.
const char kUInt64[] = "System.UInt64";
const char kDecimal[] = "System.Decimal";
const char kDateTime[] = "System.DateTime";
const char kDateTimeOffset[] = "System.DateTimeOffset";
const char kTimeSpan[] = "System.TimeSpan";
const char kGuid[] = "System.Guid";
const char kBytes[] = "System.Byte[]";

std::string raw_name(std::size_t index) { return "Raw" + std::to_string(index); }

// A boxed value of `type` holding `size` bytes (in words of eight).
std::shared_ptr<void> box(const char* type, const void* bytes, std::size_t size) {
    void* handle = tb_object_new(type, TB_KIND_STRUCT);
    // A 16-byte Decimal fills Raw0 and Raw1, and an 8-byte DateTime just Raw0. Ten bytes also take
    // two words, the second holding two bytes and six zeros; size 0 writes no word.
    for (std::size_t offset = 0; offset < size; offset += 8) {
        // Cleared for each word so that the unused tail of the last one is zero and equal contents
        // give equal words.
        int64_t word = 0;
        std::memcpy(&word, static_cast<const unsigned char*>(bytes) + offset,
                    size - offset < 8 ? size - offset : 8);
        tb_prop_set_int(handle, raw_name(offset / 8).c_str(), word);
    }
    return own(handle);
}

// The bytes of a boxed value.
void unbox(void* handle, void* bytes, std::size_t size) {
    // Mirrors box. The words do not tell how many bytes were boxed, so the caller must pass the
    // right size; a byte[] takes it from its "Length".
    for (std::size_t offset = 0; offset < size; offset += 8) {
        const int64_t word = tb_prop_int(handle, raw_name(offset / 8).c_str());
        std::memcpy(static_cast<unsigned char*>(bytes) + offset, &word,
                    size - offset < 8 ? size - offset : 8);
    }
}

// Compares the exact type name, so a derived or implementing type does not count as a box.
bool is_box(void* handle, const char* type) {
    const char* name = tb_handle_type_name(handle);
    return name && std::strcmp(name, type) == 0;
}

int64_t count_of(void* h) { return tb_prop_int(h, "#count"); }

Elem load_value(void* h, const std::string& name) {
    Elem e;
    // The stored kind is read first because it decides which getter fits the property; a kind not
    // listed below becomes null.
    e.kind = tb_prop_kind(h, name.c_str());
    switch (e.kind) {
        case TB_VAL_INT:
        case TB_VAL_BOOL: e.i = tb_prop_int(h, name.c_str()); break;
        case TB_VAL_DOUBLE: e.d = tb_prop_double(h, name.c_str()); break;
        case TB_VAL_STRING: {
            int32_t n = 0;
            const uint16_t* units = tb_prop_string16(h, name.c_str(), &n);
            // The length comes with the units, so embedded zeros survive, and a length of zero or
            // less gives an empty string.
            e.s.assign(reinterpret_cast<const char16_t*>(units), n > 0 ? n : 0);
            break;
        }
        // The handle answered here belongs to the element and is freed with its last copy.
        case TB_VAL_OBJECT: e.obj = own(tb_prop_object(h, name.c_str())); break;
        default: e.kind = TB_VAL_NULL; break;
    }
    return e;
}

Elem load(void* h, int64_t index) { return load_value(h, item_name(index)); }

void store_value(void* h, const std::string& name, const Elem& e) {
    switch (e.kind) {
        case TB_VAL_INT: tb_prop_set_int(h, name.c_str(), e.i); break;
        case TB_VAL_BOOL: tb_prop_set_bool(h, name.c_str(), static_cast<int>(e.i)); break;
        case TB_VAL_DOUBLE: tb_prop_set_double(h, name.c_str(), e.d); break;
        case TB_VAL_STRING:
            tb_prop_set_string16(h, name.c_str(), reinterpret_cast<const uint16_t*>(e.s.data()),
                                 static_cast<int32_t>(e.s.size()));
            break;
        // The element still owns this handle and frees it with its last copy; passing it here does
        // not give it away.
        case TB_VAL_OBJECT: tb_prop_set_object(h, name.c_str(), e.obj.get()); break;
        // Null is written as a string property with no text, which replaces whatever value stood
        // under the name.
        default: tb_prop_set_string(h, name.c_str(), nullptr); break;
    }
}

void store(void* h, int64_t index, const Elem& e) { store_value(h, item_name(index), e); }

// Gives a working copy: changes to the vector reach the collection only through store_all, and the
// handles in it stay alive even when the elements are removed from the bag.
std::vector<Elem> load_all(void* h) {
    std::vector<Elem> items;
    const int64_t n = count_of(h);
    for (int64_t i = 0; i < n; ++i) items.push_back(load(h, i));
    return items;
}

void store_all(void* h, const std::vector<Elem>& items) {
    // The old count is needed to drop leftovers. Going from five elements to three rewrites #0 to
    // #2, removes #3 and #4 and then sets the count to 3; without the removal the bag would keep
    // values beyond its count.
    const int64_t old = count_of(h);
    const int64_t n = static_cast<int64_t>(items.size());
    for (int64_t i = 0; i < n; ++i) store(h, i, items[i]);
    for (int64_t i = n; i < old; ++i) tb_prop_remove(h, item_name(i).c_str());
    tb_prop_set_int(h, "#count", n);
}

// What the elements of a collection take (tbm::elements_bytes).
int64_t bytes_of(void* h) {
    // Used by SqInplaceConcat and SqInplaceRepeat to ask for memory before they copy elements. A
    // string of ten units counts as 40 bytes of text: two bytes a unit, held twice.
    return tbm::elements_bytes(count_of(h), [h](int64_t i) {
        const Elem e = load(h, i);
        // A string's two-byte units are kept by the bag and by the working copy.
        return std::make_pair(4 * static_cast<int64_t>(e.s.size()), e.obj.get());
    });
}

// Booleans are left out on purpose of the rules here: a boolean true and an integer 1 are neither
// equal nor ordered against each other.
bool is_number(const Elem& e) { return e.kind == TB_VAL_INT || e.kind == TB_VAL_DOUBLE; }
double number(const Elem& e) { return e.kind == TB_VAL_INT ? static_cast<double>(e.i) : e.d; }

// Object.Equals of two elements; integers and doubles compare by value.
bool equal(const Elem& a, const Elem& b) {
    if (is_number(a) && is_number(b)) {
        // Two integers are compared as integers because doubles lose precision above 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (a.kind == TB_VAL_INT && b.kind == TB_VAL_INT) return a.i == b.i;
        return number(a) == number(b);
    }
    // A boxed UInt64 has the kind of an object, so it does not equal an integer element of the
    // same value.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case TB_VAL_BOOL: return a.i == b.i;
        case TB_VAL_STRING: return a.s == b.s;
        case TB_VAL_OBJECT:
            // Identity alone would not find boxed values, since from_variant makes a new box on
            // each read; struct objects are therefore also compared by their contents.
            return tb_handle_same_object(a.obj.get(), b.obj.get()) ||
                   (tb_handle_kind(a.obj.get()) == TB_KIND_STRUCT &&
                    tb_handle_values_equal(a.obj.get(), b.obj.get()));
        default: return true;  // null
    }
}

// Comparer.Default: null first, then booleans, numbers (integers and
// doubles compare by value, where boxed managed numbers of two types would
// refuse each other), strings or the boxed values that have an order (a
// UInt64, a TimeSpan); kNoOrder for two values of different kinds or
// without an order (any other object).

int rank(const Elem& e) {
    // Integers and doubles share a rank so that they can be ordered against each other; the other
    // kinds each have their own, and boxed values fall under the objects' rank 4.
    switch (e.kind) {
        case TB_VAL_NULL: return 0;
        case TB_VAL_BOOL: return 1;
        case TB_VAL_INT:
        case TB_VAL_DOUBLE: return 2;
        case TB_VAL_STRING: return 3;
        default: return 4;
    }
}

int compare(const Elem& a, const Elem& b) {
    // With a null on either side the ranks themselves are compared: null against a string is 0
    // against 3, so null comes first, and two nulls are equal.
    if (rank(a) == 0 || rank(b) == 0) return compare_numbers(rank(a), rank(b));
    if (rank(a) != rank(b)) return kNoOrder;
    switch (rank(a)) {
        case 1: return compare_numbers(a.i, b.i);
        case 2:
            return a.kind == TB_VAL_INT && b.kind == TB_VAL_INT ? compare_numbers(a.i, b.i)
                                                                 : compare_numbers(number(a), number(b));
        case 3: return compare_texts(a.s, b.s);
        default: break;
    }
    // Both boxes must be of the same type. A UInt64 against a TimeSpan passes through both rounds
    // without a match and ends at kNoOrder.
    for (const char* type : {kUInt64, kTimeSpan}) {
        if (!is_box(a.obj.get(), type) || !is_box(b.obj.get(), type)) continue;
        uint64_t x = 0, y = 0;
        unbox(a.obj.get(), &x, sizeof x);
        unbox(b.obj.get(), &y, sizeof y);
        // Comparing the pointers is enough because `type` runs over these very arrays. A TimeSpan
        // is cast back to signed, or a span of -1 tick would sort as the largest value.
        return type == kUInt64 ? compare_numbers(x, y)
                               : compare_numbers(static_cast<int64_t>(x), static_cast<int64_t>(y));
    }
    return kNoOrder;
}

void* read_py_list(void* list);
void* read_py_sequence(void* seq);

// A bytes-like object's bytes, read through a buffer view of the buffer
// callbacks, as a boxed byte[].
bool read_bytes(void* object, Elem* out) {
    struct BytesArg {
        int32_t held;
        int32_t length;
        const void* data;
    };
    // The callbacks run in a fixed order: entry 1 gives the size of a view, entry 2 prepares it,
    // entry 3 fills it and describes the bytes, and entry 4 lets it go. `view` has to stay in
    // place until that last call.
    const int32_t size = static_callback<int32_t (*)()>(kBuffer, 1)();
    std::vector<unsigned char> view(static_cast<std::size_t>(size));
    static_callback<void (*)(void*)>(kBuffer, 2)(view.data());
    BytesArg arg{};
    const int read = static_callback<int (*)(void*, void*, BytesArg*)>(kBuffer, 3)(
        object, view.data(), &arg);
    // The bytes are copied out here because `arg.data` is lent by the view, which is released two
    // steps below.
    std::vector<unsigned char> bytes;
    if (read == 1 && arg.length > 0)
        bytes.assign(static_cast<const unsigned char*>(arg.data),
                     static_cast<const unsigned char*>(arg.data) + arg.length);
    // `held` decides about the release, not `read`, so a view that was taken is let go on the
    // failure path as well. The error is reported after that.
    if (arg.held) static_callback<void (*)(void*)>(kBuffer, 4)(view.data());
    if (read != 1) return tbm::report_python_error();
    out->kind = TB_VAL_OBJECT;
    out->obj = box(kBytes, bytes.data(), bytes.size());
    // The length must be kept apart because the words are padded: three bytes occupy a full word,
    // and an empty byte[] has no word at all.
    tb_prop_set_int(out->obj.get(), "Length", static_cast<int64_t>(bytes.size()));
    return true;
}

// A Python value for managed code; false when it cannot be held (a managed
// exception raised; a read callback's failure reported as managed code
// reports it: tbm::report_python_error).
bool from_variant(const VariantArg* v, Elem* out) {
    // A missing variant is an error and raises, unlike a variant of kind 0, which is a valid null.
    if (!v) {
        tbm::raise("System.ArgumentNullException", "Value cannot be null.");
        return false;
    }
    switch (v->kind) {
        case 0: out->kind = TB_VAL_NULL; return true;
        case 1:
        case 2:
            // Kinds 1 and 2 carry a managed handle. It stays the caller's; the element gets a
            // duplicate of its own.
            if (!tbm::require_live(v->value)) return false;
            out->kind = TB_VAL_OBJECT;
            out->obj = own(tb_handle_dup(v->value));
            return true;
        default: break;
    }
    // Checked after the kinds above, which need no callback and so work without the tables.
    if (callbacks_missing()) return false;
    switch (v->kind) {
        case 3: {
            PyStringArg text{};
            if (static_callback<int (*)(void*, PyStringArg*)>(kRead, 1)(v->value, &text) != 1)
                return tbm::report_python_error();
            out->kind = TB_VAL_STRING;
            // Converted into the element's own UTF-16 string at once, so nothing in the element
            // points into the Python object's text.
            out->s = testbed::code_units_to_utf16(text.data, text.length, text.char_width);
            return true;
        }
        case 5: {
            out->kind = TB_VAL_BOOL;
            out->i = static_callback<int (*)(void*)>(kRead, 2)(v->value) != 0;
            return true;
        }
        case 6: {
            int64_t value = 0;
            const int width = static_callback<int (*)(void*, int64_t*)>(kRead, 3)(v->value, &value);
            if (width == 0) return tbm::report_python_error();
            // Width 3 marks a value that needs the unsigned range. Kept as a plain integer, 2^63
            // would turn into -2^63, so its word is boxed as a UInt64 instead. Width 0 is a failed
            // read, and other widths fit the signed integer.
            if (width == 3) {  // UInt64
                out->kind = TB_VAL_OBJECT;
                out->obj = box(kUInt64, &value, sizeof value);
                return true;
            }
            out->kind = TB_VAL_INT;
            out->i = value;
            return true;
        }
        case 7: {
            double value = 0;
            if (static_callback<int (*)(void*, double*)>(kRead, 4)(v->value, &value) == 0)
                return tbm::report_python_error();
            out->kind = TB_VAL_DOUBLE;
            out->d = value;
            return true;
        }
        case 4: return read_bytes(v->value, out);
        case 8:
        case 9: {
            // Kinds 8 and 9 differ in the callback that reads them, entry 5 or 6; both fill the
            // same 16-byte record, boxed as Raw0 and Raw1.
            uint32_t record[4] = {};
            using ReadDecimal = int (*)(void*, uint32_t*);
            if (static_callback<ReadDecimal>(kRead, v->kind == 8 ? 5 : 6)(v->value, record) == 0)
                return tbm::report_python_error();
            out->kind = TB_VAL_OBJECT;
            out->obj = box(kDecimal, record, sizeof record);
            return true;
        }
        case 10:
        case 11:
        case 12: {
            // A date is its midnight; a time a clock time on 0001-01-01. An
            // offset makes a DateTimeOffset.
            int64_t words[2] = {};
            // Kinds 10, 11 and 12 map to read entries 7, 8 and 9.
            const int entry = v->kind == 10 ? 7 : (v->kind == 11 ? 8 : 9);
            const int read =
                static_callback<int (*)(void*, int64_t*)>(kRead, entry)(v->value, words);
            if (read == 0) return tbm::report_python_error();
            out->kind = TB_VAL_OBJECT;
            // A result of 2 means the second word holds an offset, so both words are boxed;
            // otherwise just the first one is, and unboxed_to_python reads back the same number of
            // words.
            out->obj = read == 2 ? box(kDateTimeOffset, words, sizeof words)
                                 : box(kDateTime, words, sizeof words[0]);
            return true;
        }
        case 13: {
            int64_t ticks = 0;
            if (static_callback<int (*)(void*, int64_t*)>(kRead, 10)(v->value, &ticks) == 0)
                return tbm::report_python_error();
            out->kind = TB_VAL_OBJECT;
            out->obj = box(kTimeSpan, &ticks, sizeof ticks);
            return true;
        }
        case 14: {
            uint8_t guid[16] = {};
            // This callback returns no status, so there is no failure to report here.
            static_callback<void (*)(void*, uint8_t*)>(kRead, 11)(v->value, guid);
            out->kind = TB_VAL_OBJECT;
            out->obj = box(kGuid, guid, sizeof guid);
            return true;
        }
        case 15:
        case 16: {
            // Nested containers come back through here: read_py_list and read_py_sequence call
            // from_variant for their items, so a list inside a list becomes an ArrayList inside an
            // ArrayList. On NULL the exception has already been raised.
            void* list = v->kind == 15 ? read_py_list(v->value) : read_py_sequence(v->value);
            if (!list) return false;
            out->kind = TB_VAL_OBJECT;
            out->obj = own(list);
            return true;
        }
        default: {
            const std::string text =
                "The testbed holds no values of variant kind " + std::to_string(v->kind) + ".";
            tbm::raise("System.NotSupportedException", text);
            return false;
        }
    }
}

// A new Python object for a boxed value, or NULL when `handle` is no box.
void* unboxed_to_python(void* handle) {
    // Boxes are matched by their type name one after another. Each is unpacked into the same size
    // it was boxed with before its write callback is called.
    if (is_box(handle, kUInt64)) {
        uint64_t value = 0;
        unbox(handle, &value, sizeof value);
        return static_callback<void* (*)(uint64_t)>(kWrite, 6)(value);
    }
    if (is_box(handle, kDecimal)) {
        uint32_t record[4] = {};
        unbox(handle, record, sizeof record);
        return static_callback<void* (*)(const uint32_t*)>(kWrite, 8)(record);
    }
    if (is_box(handle, kDateTime)) {
        int64_t record[2] = {};  // {DateTime word, UTC offset}: kind 0 needs no offset
        unbox(handle, record, sizeof record[0]);
        return static_callback<void* (*)(const int64_t*)>(kWrite, 9)(record);
    }
    if (is_box(handle, kDateTimeOffset)) {
        int64_t record[2] = {};
        unbox(handle, record, sizeof record);
        return static_callback<void* (*)(const int64_t*)>(kWrite, 10)(record);
    }
    if (is_box(handle, kTimeSpan)) {
        int64_t ticks = 0;
        unbox(handle, &ticks, sizeof ticks);
        return static_callback<void* (*)(int64_t)>(kWrite, 11)(ticks);
    }
    if (is_box(handle, kGuid)) {
        uint8_t guid[16] = {};
        unbox(handle, guid, sizeof guid);
        return static_callback<void* (*)(const uint8_t*)>(kWrite, 12)(guid);
    }
    if (is_box(handle, kBytes)) {
        // "Length" restores the true size; counting words alone would give three bytes back as
        // eight.
        std::vector<uint8_t> bytes(static_cast<std::size_t>(tb_prop_int(handle, "Length")));
        unbox(handle, bytes.data(), bytes.size());
        return reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder)(
            bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return nullptr;
}

// A new Python object for an element, or NULL with a Python error set.
void* to_python(const Elem& e) {
    if (callbacks_missing()) return nullptr;
    switch (e.kind) {
        case TB_VAL_INT: return static_callback<void* (*)(int64_t)>(kWrite, 5)(e.i);
        case TB_VAL_BOOL: return static_callback<void* (*)(bool)>(kWrite, 2)(e.i != 0);
        case TB_VAL_DOUBLE: return static_callback<void* (*)(double)>(kWrite, 7)(e.d);
        case TB_VAL_STRING: return tbm::py_str(e.s);
        case TB_VAL_OBJECT: {
            if (void* boxed = unboxed_to_python(e.obj.get())) return boxed;
            // The callbacks below get a duplicate, since the element frees its own handle when it
            // goes.
            void* handle = tb_handle_dup(e.obj.get());
            const char* type = tb_handle_type_name(handle);
            // Array has to be tested before IList: it is registered as an IList too, so in the
            // other order arrays would take the list callback.
            if (type && tb_type_is_assignable(kArray, type))
                return static_callback<void* (*)(void*)>(kOlist, 11)(handle);
            if (type && tb_type_is_assignable(kIList, type))
                return static_callback<void* (*)(void*)>(kOlist, 9)(handle);
            // Any other object goes to Python together with its type key, from which the callback
            // can tell the managed type.
            return static_callback<void* (*)(void*, int64_t)>(kWrite, 1)(
                handle, static_cast<int64_t>(tb_handle_type_key(handle)));
        }
        default: return tbm::py_none();
    }
}

// ---------------------------------------------------------------------------
// Scripted statuses

// Python list index semantics, clamped to [0, n].
int64_t clamp_index(int64_t index, int64_t n) {
    // With n = 5, -2 becomes 3, -9 becomes -4 and then 0, and 9 becomes 5. The result may equal n,
    // so it suits an insert position or a slice bound but not an element access.
    if (index < 0) index += n;
    return index < 0 ? 0 : (index > n ? n : index);
}

// Logs whether a pointer was given and not its address, which would differ from run to run.
std::string value_text(void* value) { return value ? "ptr" : "null"; }


using DisposableHelpers = TypeHelpers<kDisposable, kIDisposable>;
using EnumeratorHelpers = TypeHelpers<kEnumerator, kIEnumerator>;
using EnumerableHelpers = TypeHelpers<kEnumerable, kIEnumerable>;
using CollectionHelpers = TypeHelpers<kCollection, kICollection>;
using ListHelpers = TypeHelpers<kList, kIList>;

using ArrayHelpers = ClassHelpers<kArrayHelper, kArray>;
using ArrayListHelpers = ClassHelpers<kArrayListHelper, kArrayList>;
using CollectionBaseHelpers = ClassHelpers<kCollectionBaseHelper, kCollectionBase>;
using ReadOnlyCollectionBaseHelpers =
    ClassHelpers<kReadOnlyCollectionBaseHelper, kReadOnlyCollectionBase>;

// ---------------------------------------------------------------------------
// Collections made from Python objects

void* new_list() { return tb_object_new(kArrayList, TB_KIND_OBJECT); }

// Appends the items read by `next` (0 item, 1 end, else failure) to a new
// ArrayList; NULL on failure.
template <typename Next>
void* collect(Next next) {
    void* list = new_list();
    // Items are gathered in the vector and written to the list after the end is reached, so a
    // failure midway frees an empty list and the handles read so far go with the vector.
    std::vector<Elem> items;
    for (;;) {
        Elem e;
        const int status = next(&e);
        if (status == 1) break;
        if (status != 0) {
            tb_handle_free(list);
            return nullptr;
        }
        items.push_back(e);
    }
    store_all(list, items);
    return list;
}

// Reads a Python list through the list callbacks into a new ArrayList.
void* read_py_list(void* list) {
    // The length is read once and bounds the walk. A negative answer is a failed callback, not an
    // empty list.
    const int64_t n = static_callback<int64_t (*)(void*)>(kUcol, 1)(list);
    if (n < 0) return tbm::report_python_error(), nullptr;
    int64_t i = 0;
    return collect([&](Elem* e) {
        if (i == n) return 1;
        VariantArg v{};
        // Status 0 means the variant was filled. The index moves on inside the call, so the next
        // round asks for the following item.
        if (static_callback<int (*)(void*, int32_t, VariantArg*)>(kOlist, 1)(
                list, static_cast<int32_t>(i++), &v) != 0)
            return tbm::report_python_error(), -1;
        // from_variant has already raised when it answers false, so -1 just stops collect.
        return from_variant(&v, e) ? 0 : -1;
    });
}

// Reads a Python sequence through the sequence callbacks.
void* read_py_sequence(void* seq) {
    // Same walk as read_py_list, with the length and item callbacks of sequences.
    const int64_t n = static_callback<int64_t (*)(void*)>(kUcol, 5)(seq);
    if (n < 0) return tbm::report_python_error(), nullptr;
    int64_t i = 0;
    return collect([&](Elem* e) {
        if (i == n) return 1;
        VariantArg v{};
        if (static_callback<int (*)(void*, int32_t, VariantArg*)>(kOseq, 1)(
                seq, static_cast<int32_t>(i++), &v) != 0)
            return tbm::report_python_error(), -1;
        return from_variant(&v, e) ? 0 : -1;
    });
}

void* from_py_list(const char* type, const char* method, void* list) {
    tbm::Call call(type, method, [&] { return value_text(list); });
    // A scripted exception comes before the callbacks are looked at, so a test can make the method
    // throw without having handed any over.
    if (call.threw() || callbacks_missing()) return nullptr;
    return read_py_list(list);
}

void* from_py_sequence(const char* type, const char* method, void* seq) {
    tbm::Call call(type, method, [&] { return value_text(seq); });
    if (call.threw() || callbacks_missing()) return nullptr;
    return read_py_sequence(seq);
}

// Walks a Python iterable through the enumerator and iterator callbacks.
void* from_py_iterable(const char* type, const char* method, void* iterable) {
    tbm::Call call(type, method, [&] { return value_text(iterable); });
    if (call.threw() || callbacks_missing()) return nullptr;
    void* iterator = static_callback<void* (*)(void*)>(kUcol, 7)(iterable);
    if (!iterator) return tbm::report_python_error(), nullptr;
    void* list = collect([&](Elem* e) {
        void* item = nullptr;
        VariantArg v{};
        const int status =
            static_callback<int (*)(void*, void**, VariantArg*)>(kIter, 1)(iterator, &item, &v);
        // Status 1 is the normal end of the iteration; anything else that is not 0 is an error
        // raised on the Python side.
        if (status != 0) return status == 1 ? 1 : (tbm::report_python_error(), -1);
        const bool held = from_variant(&v, e);
        // The item is released after from_variant because the variant describes this very object,
        // and before the result is looked at, so a refused item is released too.
        py_decref(item);
        return held ? 0 : -1;
    });
    // Reached both after a full walk and after a failure, as collect returns normally in either
    // case.
    py_decref(iterator);
    return list;
}

// ---------------------------------------------------------------------------
// SiApiEnumerator and SiApiEnumerable

int32_t MoveNext(void* enumerator, void** item) {
    // Answers 0 with an item, 1 at the end and 2 on failure with an exception or Python error
    // pending.
    tbm::Call call(kEnumerator, "MoveNext", enumerator, tbm::Ptr{item});
    if (call.threw()) return 2;
    int32_t status = 0;
    if (scripted(kEnumerator, "MoveNext", &status)) return status;
    if (!tbm::require_live(enumerator)) return 2;
    // The owned handle keeps the source collection alive for the length of this call.
    auto source = own(tb_prop_object(enumerator, "source"));
    if (!tbm::require_live(source.get())) return 2;
    // Counterpart of watch_elements in GetEnumerator: a source whose elements changed since then
    // stops the iteration, as managed enumerators do.
    if (!elements_unchanged(enumerator, source.get())) return 2;
    const int64_t position = tb_prop_int(enumerator, "position");
    if (position >= count_of(source.get())) return 1;
    void* obj = to_python(load(source.get(), position));
    if (!obj) return 2;
    // The position moves on after the conversion succeeded, so a failed call leaves the enumerator
    // on the same element.
    tb_prop_set_int(enumerator, "position", position + 1);
    *item = obj;
    return 0;
}

int32_t GetEnumerator(void* collection, tbs::ObjectOut* out) {
    tbm::Call call(kEnumerable, "GetEnumerator", collection, tbm::Ptr{out});
    if (call.threw()) return -1;
    int32_t status = 0;
    if (scripted(kEnumerable, "GetEnumerator", &status)) return status;
    if (!tbm::require_live(collection)) return -1;
    void* enumerator = tb_object_new(kListEnumerator, TB_KIND_OBJECT);
    // The enumerator refers to the collection and copies no elements; MoveNext loads them from
    // "source" one at a time.
    tb_prop_set_object(enumerator, "source", collection);
    tb_prop_set_int(enumerator, "position", 0);
    watch_elements(enumerator, collection);
    tbs::write_object_out(out, enumerator);
    return 0;
}

void* EnumerableFromPyIterable(void* iterable) {
    return from_py_iterable(kEnumerable, "CreateInstanceFromPyIterable", iterable);
}

// ---------------------------------------------------------------------------
// SiApiCntCollection and SiApiCntList

// The common prologue: the call logged, a scripted exception or a dead
// handle reported. False when the entry point must answer its failure.
bool enter(tbm::Call& call, void* collection) {
    // A throw is tested first, so a scripted exception is what the caller sees even when the
    // handle is dead.
    return !call.threw() && tbm::require_live(collection);
}

template <const char* Type>
int32_t SqLength(void* c) {
    tbm::Call call(Type, "SqLength", c);
    int32_t status = 0;
    // Zero is a valid length, so failure needs -1 here, while SqContains and CountOf below answer
    // 0 on failure and leave it to the pending exception to tell the cases apart.
    if (!enter(call, c)) return -1;
    if (scripted(Type, "SqLength", &status)) return status;
    return static_cast<int32_t>(count_of(c));
}

// Index of the first element equal to v in [start, stop), -1 when none, -2
// when the value cannot be held.
int64_t find(void* c, VariantArg* v, int64_t start, int64_t stop) {
    Elem value;
    // The value is converted once, before the walk. The separate -2 lets a caller tell a refused
    // value from one that is absent; the callers here treat both as not found, with the exception
    // still pending in the first case.
    if (!from_variant(v, &value)) return -2;
    for (int64_t i = start; i < stop; ++i)
        if (equal(load(c, i), value)) return i;
    return -1;
}

template <const char* Type>
int32_t SqContains(void* c, VariantArg* v) {
    tbm::Call call(Type, "SqContains", c, [&] { return variant_text(v); });
    int32_t status = 0;
    if (!enter(call, c)) return 0;
    if (scripted(Type, "SqContains", &status)) return status;
    // Both -1 and -2 from find end up as 0.
    return find(c, v, 0, count_of(c)) >= 0 ? 1 : 0;
}

template <const char* Type>
int32_t CountOf(void* c, VariantArg* v) {
    tbm::Call call(Type, "CountOf", c, [&] { return variant_text(v); });
    int32_t status = 0;
    if (!enter(call, c)) return 0;
    if (scripted(Type, "CountOf", &status)) return status;
    Elem value;
    if (!from_variant(v, &value)) return 0;
    int32_t found = 0;
    for (const Elem& e : load_all(c)) found += equal(e, value) ? 1 : 0;
    return found;
}

template <const char* Type>
void* FromPyList(void* list) {
    return from_py_list(Type, "CreateInstanceFromPyList", list);
}

void* CollectionFromPyIterable(void* iterable) {
    return from_py_iterable(kCollection, "CreateInstanceFromPyIterable", iterable);
}

template <const char* Type>
void* FromPySequence(void* seq) {
    return from_py_sequence(Type, "CreateInstanceFromPySequence", seq);
}

// Negative indexes are out of range here and are not counted from the end; Pop, Insert and IndexBy
// do that by themselves.
bool in_range(int64_t index, void* c) { return index >= 0 && index < count_of(c); }

template <const char* Type>
int32_t SqGetItem(void* c, int32_t index, void** item) {
    tbm::Call call(Type, "SqGetItem", c, index, tbm::Ptr{item});
    int32_t status = 0;
    if (!enter(call, c)) return -1;
    if (scripted(Type, "SqGetItem", &status)) return status;
    // Status 2 reports a bad index without raising, whereas -1 means that an exception or Python
    // error is pending.
    if (!in_range(index, c)) return 2;
    void* obj = to_python(load(c, index));
    if (!obj) return -1;
    *item = obj;
    return 0;
}

template <const char* Type>
void* SqGetItemNoCheck(void* c, int32_t index) {
    tbm::Call call(Type, "SqGetItemNoCheck", c, index);
    if (!enter(call, c) || scripted_null(Type, "SqGetItemNoCheck")) return nullptr;
    // There is no status to answer in this variant, so a bad index has to raise.
    if (!in_range(index, c)) {
        tbm::raise("System.ArgumentOutOfRangeException",
                   "Index was out of range. Must be non-negative and less than the size of the "
                   "collection.");
        return nullptr;
    }
    return to_python(load(c, index));
}

template <const char* Type>
int32_t SqSetItem(void* c, int32_t index, VariantArg* v) {
    tbm::Call call(Type, "SqSetItem", c, index, [&] { return variant_text(v); });
    int32_t status = 0;
    if (!enter(call, c)) return -1;
    if (scripted(Type, "SqSetItem", &status)) return status;
    // The index is checked before the value is read, so a bad index answers 2 without any read
    // callback being run.
    if (!in_range(index, c)) return 2;
    Elem value;
    if (!from_variant(v, &value)) return -1;
    store(c, index, value);
    return 0;
}

template <const char* Type>
void SqSetItemNoCheck(void* c, int32_t index, VariantArg* v) {
    tbm::Call call(Type, "SqSetItemNoCheck", c, index, [&] { return variant_text(v); });
    if (!enter(call, c)) return;
    if (!in_range(index, c)) {
        tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
        return;
    }
    Elem value;
    // A value that cannot be held leaves the old element in place, with the exception raised by
    // from_variant.
    if (from_variant(v, &value)) store(c, index, value);
}

template <const char* Type>
void Add(void* c, VariantArg* v) {
    tbm::Call call(Type, "Add", c, [&] { return variant_text(v); });
    if (!enter(call, c)) return;
    Elem value;
    if (!from_variant(v, &value)) return;
    // The old count is the new element's index: with three elements it is stored as #3 and the
    // count becomes 4.
    const int64_t n = count_of(c);
    store(c, n, value);
    tb_prop_set_int(c, "#count", n + 1);
}

template <const char* Type>
void Insert(void* c, int32_t index, VariantArg* v) {
    tbm::Call call(Type, "Insert", c, index, [&] { return variant_text(v); });
    if (!enter(call, c)) return;
    Elem value;
    if (!from_variant(v, &value)) return;
    std::vector<Elem> items = load_all(c);
    // Out-of-range positions are clamped and not refused. In a list of three, -1 inserts before
    // the last element, 10 appends and -10 puts the value in front.
    items.insert(items.begin() + clamp_index(index, static_cast<int64_t>(items.size())), value);
    store_all(c, items);
}

template <const char* Type>
int32_t Remove(void* c, VariantArg* v) {
    tbm::Call call(Type, "Remove", c, [&] { return variant_text(v); });
    int32_t status = 0;
    if (!enter(call, c)) return 0;
    if (scripted(Type, "Remove", &status)) return status;
    // The first equal element is the one to go. A value that is absent and one that cannot be held
    // both answer 0 and leave the list alone.
    const int64_t at = find(c, v, 0, count_of(c));
    if (at < 0) return 0;
    std::vector<Elem> items = load_all(c);
    items.erase(items.begin() + at);
    store_all(c, items);
    return 1;
}

template <const char* Type>
int32_t RemoveAt(void* c, int32_t index) {
    tbm::Call call(Type, "RemoveAt", c, index);
    int32_t status = 0;
    if (!enter(call, c)) return -1;
    if (scripted(Type, "RemoveAt", &status)) return status;
    // A negative index is refused with status 2 and not counted from the end, unlike in Pop.
    if (!in_range(index, c)) return 2;
    std::vector<Elem> items = load_all(c);
    items.erase(items.begin() + index);
    store_all(c, items);
    return 0;
}

template <const char* Type>
int32_t Pop(void* c, int32_t index_given, int32_t index, void** item) {
    tbm::Call call(Type, "Pop", c, index_given, index, tbm::Ptr{item});
    int32_t status = 0;
    if (!enter(call, c)) return -1;
    if (scripted(Type, "Pop", &status)) return status;
    std::vector<Elem> items = load_all(c);
    const int64_t n = static_cast<int64_t>(items.size());
    // An empty list has its own status, tested before the index, so even a bad index answers 1
    // here.
    if (n == 0) return 1;
    // Without a given index the last element is taken. With four elements, -1 becomes 3, while -5
    // becomes -1 and answers 2.
    int64_t at = index_given ? index : n - 1;
    if (at < 0) at += n;
    if (at < 0 || at >= n) return 2;
    // Converted before it is erased, so a failed conversion leaves the collection as it was.
    void* obj = to_python(items[at]);
    if (!obj) return -1;
    items.erase(items.begin() + at);
    store_all(c, items);
    *item = obj;
    return 0;
}

template <const char* Type>
void Clear(void* c) {
    tbm::Call call(Type, "Clear", c);
    if (enter(call, c)) store_all(c, {});
}

// Another managed IList, or NULL.
void* managed_list(VariantArg* source) {
    // In this argument kind 0 carries a managed handle, where from_variant takes kind 0 for null.
    // The handle is answered as lent and must not be freed by the caller; callers treat NULL as a
    // refusal and answer 0.
    if (!source || source->kind != 0 || !tb_handle_is_live(source->value)) return nullptr;
    const char* type = tb_handle_type_name(source->value);
    return type && tb_type_is_assignable(kIList, type) ? source->value : nullptr;
}

template <const char* Type>
int32_t SqInplaceConcat(void* c, VariantArg* source) {
    tbm::Call call(Type, "SqInplaceConcat", c, [&] { return variant_text(source); });
    int32_t status = 0;
    if (!enter(call, c)) return 0;
    if (scripted(Type, "SqInplaceConcat", &status)) return status;
    void* from = managed_list(source);
    // Memory for the combined size is asked for before any element is copied. A source that is no
    // managed list also ends here with 0 and no change.
    if (!from || !tbm::require_memory(count_of(c) + count_of(from), bytes_of(c) + bytes_of(from)))
        return 0;
    std::vector<Elem> items = load_all(c);
    // Both lists are copied before anything is written, so a list can be appended to itself: [1,
    // 2] becomes [1, 2, 1, 2].
    const std::vector<Elem> added = load_all(from);
    items.insert(items.end(), added.begin(), added.end());
    store_all(c, items);
    return 1;
}

template <const char* Type>
void SqInplaceRepeat(void* c, int32_t times) {
    tbm::Call call(Type, "SqInplaceRepeat", c, times);
    if (!enter(call, c)) return;
    // A count of zero or less needs no memory and skips the check; it goes on to the store below
    // and empties the list.
    if (times > 0 && !tbm::require_memory(count_of(c) * times, bytes_of(c), times)) return;
    const std::vector<Elem> items = load_all(c);
    tbm::grown([&] {
        std::vector<Elem> repeated;
        // Testing for an empty list spares a huge `times` from looping without adding anything.
        for (int32_t k = 0; k < times && !items.empty(); ++k)
            repeated.insert(repeated.end(), items.begin(), items.end());
        store_all(c, repeated);
    });
}

// Indexes start, start + step, ... (count of them) inside the list, or false.
bool slice_indexes(void* c, int32_t start, int32_t count, int32_t step,
                   std::vector<int64_t>* indexes) {
    const int64_t n = count_of(c);
    for (int64_t j = 0; j < count; ++j) {
        // Computed in 64 bits, so large values of start and step cannot wrap into the valid range.
        // Start 4, count 3 and step -2 give 4, 2, 0; a count of zero or less gives no index and
        // succeeds.
        const int64_t at = static_cast<int64_t>(start) + j * step;
        if (at < 0 || at >= n) {
            tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
            return false;
        }
        indexes->push_back(at);
    }
    return true;
}

template <const char* Type>
int32_t MpSetItems(void* c, VariantArg* source, int32_t start, int32_t count, int32_t step) {
    tbm::Call call(Type, "MpSetItems",
                   c, [&] { return variant_text(source); }, start, count, step);
    int32_t status = 0;
    if (!enter(call, c)) return 0;
    if (scripted(Type, "MpSetItems", &status)) return status;
    void* from = managed_list(source);
    // The source must have exactly as many elements as the slice; a mismatch answers 0 without
    // raising and changes nothing.
    if (!from || count_of(from) != count) return 0;
    // The values are copied out before the first store, so the collection can be its own source,
    // for example when assigned to its reversed slice.
    const std::vector<Elem> values = load_all(from);
    std::vector<int64_t> indexes;
    // All indexes are checked before the first element is written, so a bad slice does not leave
    // the list half changed.
    if (!slice_indexes(c, start, count, step, &indexes)) return 0;
    for (size_t j = 0; j < indexes.size(); ++j) store(c, indexes[j], values[j]);
    return 1;
}

template <const char* Type>
void MpRemoveItems(void* c, int32_t start, int32_t count, int32_t step) {
    tbm::Call call(Type, "MpRemoveItems", c, start, count, step);
    if (!enter(call, c)) return;
    std::vector<int64_t> indexes;
    // ArrayList.RemoveRange: a step of -1 names the lowest index of the range.
    const bool range = step == -1 && std::strcmp(Type, kArrayListHelper) == 0;
    // For start 2, count 3 and step -1 the walk begins at 2 + 3 - 1 = 4 and covers 4, 3, 2.
    // Without the shift it would cover 2, 1, 0.
    if (!slice_indexes(c, range ? start + count - 1 : start, count, step, &indexes)) return;
    // Sorting through reverse iterators puts the highest index first. Erasing 3 before 1 keeps 1
    // valid; in rising order each erase would shift the elements still to be removed.
    std::sort(indexes.rbegin(), indexes.rend());
    std::vector<Elem> items = load_all(c);
    for (int64_t at : indexes) items.erase(items.begin() + at);
    store_all(c, items);
}

template <const char* Type>
void Reverse(void* c) {
    tbm::Call call(Type, "Reverse", c);
    if (!enter(call, c)) return;
    std::vector<Elem> items = load_all(c);
    std::reverse(items.begin(), items.end());
    store_all(c, items);
}

template <const char* Type>
void Sort(void* c, int32_t descending) {
    tbm::Call call(Type, "Sort", c, descending);
    if (!enter(call, c)) return;
    std::vector<Elem> items = load_all(c);
    // Has to come before the sort: compare can answer kNoOrder, which is no consistent ordering
    // and must not reach std::stable_sort. When the items are refused the list stays as it was.
    if (!sortable(items, [](const Elem& e) { return e.kind == TB_VAL_NULL; }, compare)) return;
    std::stable_sort(items.begin(), items.end(), [descending](const Elem& a, const Elem& b) {
        // Descending swaps the operands and does not reverse the result, so equal elements keep
        // their original order both ways: 1 and 1.0 stay in that order.
        return descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
    store_all(c, items);
}

template <const char* Type>
int32_t IndexBy(void* c, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                VariantArg* v) {
    tbm::Call call(Type, "IndexBy",
                   c, start_given, start, stop_given, stop, [&] { return variant_text(v); });
    int32_t status = 0;
    if (!enter(call, c)) return -1;
    if (scripted(Type, "IndexBy", &status)) return status;
    const int64_t n = count_of(c);
    // Bounds follow Python slices: with five elements a start of -2 becomes 3 and a missing stop
    // becomes 5. A start past the stop searches nothing. The index answered counts from the
    // beginning of the list, not from `start`.
    const int64_t from = start_given ? clamp_index(start, n) : 0;
    const int64_t to = stop_given ? clamp_index(stop, n) : n;
    const int64_t at = find(c, v, from, to);
    return at >= 0 ? static_cast<int32_t>(at) : -1;
}

void EnsureCapacity(void* c, int32_t count) {
    tbm::Call call(kArrayListHelper, "EnsureCapacity", c, count);
    if (!enter(call, c)) return;
    // Checking the argument is all there is to do, since elements live in a property bag that has
    // no capacity to reserve.
    if (count < 0)
        tbm::raise("System.ArgumentOutOfRangeException", "Non-negative number required.");
}

// ---------------------------------------------------------------------------
// Registrations

TB_BINDING_CLASS(kDisposable, {TB_TYPE_HELPERS(DisposableHelpers)});

// Each pair binds a managed method name to its entry point; the name is the one looked up, so it
// may differ from the C++ function's name.
TB_BINDING_CLASS(kEnumerator, {
    {"MoveNext", tbm::entry<&MoveNext>()},
    TB_TYPE_HELPERS(EnumeratorHelpers),
});

TB_BINDING_CLASS(kEnumerable, {
    {"GetEnumerator", tbm::entry<&GetEnumerator>()},
    {"CreateInstanceFromPyIterable", tbm::entry<&EnumerableFromPyIterable>()},
    TB_TYPE_HELPERS(EnumerableHelpers),
});

TB_BINDING_CLASS(kCollection, {
    {"SqLength", tbm::entry<&SqLength<kCollection>>()},
    {"SqContains", tbm::entry<&SqContains<kCollection>>()},
    {"CountOf", tbm::entry<&CountOf<kCollection>>()},
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kCollection>>()},
    {"CreateInstanceFromPyIterable", tbm::entry<&CollectionFromPyIterable>()},
    TB_TYPE_HELPERS(CollectionHelpers),
});

// The template argument is the helper class name, so the shared entry points log their calls and
// look up scripted results under the class they were called through.
TB_BINDING_CLASS(kList, {
    {"SqGetItem", tbm::entry<&SqGetItem<kList>>()},
    {"SqGetItemNoCheck", tbm::entry<&SqGetItemNoCheck<kList>>()},
    {"SqSetItem", tbm::entry<&SqSetItem<kList>>()},
    {"SqSetItemNoCheck", tbm::entry<&SqSetItemNoCheck<kList>>()},
    {"Add", tbm::entry<&Add<kList>>()},
    {"Insert", tbm::entry<&Insert<kList>>()},
    {"Remove", tbm::entry<&Remove<kList>>()},
    {"RemoveAt", tbm::entry<&RemoveAt<kList>>()},
    {"Pop", tbm::entry<&Pop<kList>>()},
    {"Clear", tbm::entry<&Clear<kList>>()},
    {"SqInplaceConcat", tbm::entry<&SqInplaceConcat<kList>>()},
    {"SqInplaceRepeat", tbm::entry<&SqInplaceRepeat<kList>>()},
    {"MpSetItems", tbm::entry<&MpSetItems<kList>>()},
    {"MpRemoveItems", tbm::entry<&MpRemoveItems<kList>>()},
    {"Reverse", tbm::entry<&Reverse<kList>>()},
    {"Sort", tbm::entry<&Sort<kList>>()},
    {"IndexBy", tbm::entry<&IndexBy<kList>>()},
    {"SqContains", tbm::entry<&SqContains<kList>>()},
    {"CountOf", tbm::entry<&CountOf<kList>>()},
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kList>>()},
    {"CreateInstanceFromPySequence", tbm::entry<&FromPySequence<kList>>()},
    TB_TYPE_HELPERS(ListHelpers),
});

// The helper classes of the managed classes Array, ArrayList,
// CollectionBase and ReadOnlyCollectionBase: their btp_IsAssignable takes
// the object handle, and btp_ReInterpretObj is bound. The managed name
// "SqSetItemNoChek" is spelt so.
TB_BINDING_CLASS(kArrayHelper, {
    {"SqLength", tbm::entry<&SqLength<kArrayHelper>>()},
    {"SqContains", tbm::entry<&SqContains<kArrayHelper>>()},
    {"SqGetItem", tbm::entry<&SqGetItem<kArrayHelper>>()},
    {"SqGetItemNoCheck", tbm::entry<&SqGetItemNoCheck<kArrayHelper>>()},
    {"SqSetItem", tbm::entry<&SqSetItem<kArrayHelper>>()},
    {"SqSetItemNoChek", tbm::entry<&SqSetItemNoCheck<kArrayHelper>>()},
    {"MpSetItems", tbm::entry<&MpSetItems<kArrayHelper>>()},
    {"Reverse", tbm::entry<&Reverse<kArrayHelper>>()},
    {"Sort", tbm::entry<&Sort<kArrayHelper>>()},
    {"IndexBy", tbm::entry<&IndexBy<kArrayHelper>>()},
    {"CountOf", tbm::entry<&CountOf<kArrayHelper>>()},
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kArrayHelper>>()},
    {"CreateInstanceFromPySequence", tbm::entry<&FromPySequence<kArrayHelper>>()},
    TB_CLASS_HELPERS(ArrayHelpers),
});

TB_BINDING_CLASS(kArrayListHelper, {
    {"SqLength", tbm::entry<&SqLength<kArrayListHelper>>()},
    {"Add", tbm::entry<&Add<kArrayListHelper>>()},
    {"Remove", tbm::entry<&Remove<kArrayListHelper>>()},
    {"Clear", tbm::entry<&Clear<kArrayListHelper>>()},
    {"SqContains", tbm::entry<&SqContains<kArrayListHelper>>()},
    {"SqGetItem", tbm::entry<&SqGetItem<kArrayListHelper>>()},
    {"SqGetItemNoCheck", tbm::entry<&SqGetItemNoCheck<kArrayListHelper>>()},
    {"SqSetItem", tbm::entry<&SqSetItem<kArrayListHelper>>()},
    {"SqSetItemNoChek", tbm::entry<&SqSetItemNoCheck<kArrayListHelper>>()},
    {"Insert", tbm::entry<&Insert<kArrayListHelper>>()},
    {"RemoveAt", tbm::entry<&RemoveAt<kArrayListHelper>>()},
    {"Pop", tbm::entry<&Pop<kArrayListHelper>>()},
    {"SqInplaceConcat", tbm::entry<&SqInplaceConcat<kArrayListHelper>>()},
    {"SqInplaceRepeat", tbm::entry<&SqInplaceRepeat<kArrayListHelper>>()},
    {"MpSetItems", tbm::entry<&MpSetItems<kArrayListHelper>>()},
    {"MpRemoveItems", tbm::entry<&MpRemoveItems<kArrayListHelper>>()},
    {"Reverse", tbm::entry<&Reverse<kArrayListHelper>>()},
    {"Sort", tbm::entry<&Sort<kArrayListHelper>>()},
    {"IndexBy", tbm::entry<&IndexBy<kArrayListHelper>>()},
    {"CountOf", tbm::entry<&CountOf<kArrayListHelper>>()},
    {"EnsureCapacity", tbm::entry<&EnsureCapacity>()},
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kArrayListHelper>>()},
    {"CreateInstanceFromPySequence", tbm::entry<&FromPySequence<kArrayListHelper>>()},
    TB_CLASS_HELPERS(ArrayListHelpers),
});

// Objects created here come from collect and are therefore ArrayList objects, as with the other
// helper classes.
TB_BINDING_CLASS(kCollectionBaseHelper, {
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kCollectionBaseHelper>>()},
    {"CreateInstanceFromPySequence", tbm::entry<&FromPySequence<kCollectionBaseHelper>>()},
    TB_CLASS_HELPERS(CollectionBaseHelpers),
});

TB_BINDING_CLASS(kReadOnlyCollectionBaseHelper, {
    {"CreateInstanceFromPyList", tbm::entry<&FromPyList<kReadOnlyCollectionBaseHelper>>()},
    {"CreateInstanceFromPySequence",
     tbm::entry<&FromPySequence<kReadOnlyCollectionBaseHelper>>()},
    TB_CLASS_HELPERS(ReadOnlyCollectionBaseHelpers),
});

// The string is allocated once and not destroyed, so the text stays readable during process exit.
// All callers share it, and the next tbc_describe replaces what an earlier pointer showed.
std::string& describe_buffer() {
    static std::string* text = new std::string();
    return *text;
}

int add(void* c, const Elem& e) {
    // Unlike the Add entry point this raises nothing and logs no call; a dead handle just answers
    // 0.
    if (!tb_handle_is_live(c)) return 0;
    const int64_t n = count_of(c);
    store(c, n, e);
    tb_prop_set_int(c, "#count", n + 1);
    return 1;
}

}  // namespace

namespace tbs {

bool put_variant(void* self, const char* name, const void* variant) {
    Elem value;
    // On false the exception is pending and the property keeps its earlier value, because the
    // store comes after the conversion.
    if (!from_variant(static_cast<const VariantArg*>(variant), &value)) return false;
    store_value(self, name, value);
    return true;
}

void copy_variant(void* from, const char* from_name, void* to, const char* to_name) {
    // Goes from bag to bag without making a Python object, so it needs none of the callbacks.
    store_value(to, to_name, load_value(from, from_name));
}

void* get_variant(void* self, const char* name) {
    // Answers a new Python object, or NULL with an error pending when the conversion fails.
    return to_python(load_value(self, name));
}

// The model of generated collection classes (stubs.hpp).

void collection_fill(void* self, const void* variant) {
    const auto* v = static_cast<const VariantArg*>(variant);
    void* source = nullptr;
    // Lists built from Python objects are new and must be freed below; a managed source is lent by
    // the caller and must not be.
    bool owned = true;
    // The kinds are numbered differently here than in from_variant: 2 is a Python list, 3 a
    // sequence and 0 a managed handle.
    if (v && v->kind == 2) source = from_py_list("Korvex.Testbed.Model", "Fill", v->value);
    else if (v && v->kind == 3) source = from_py_sequence("Korvex.Testbed.Model", "Fill", v->value);
    else if (v && v->kind == 0 && v->value) { source = v->value; owned = false; }
    // A null argument, another kind or a failed read leaves the collection as it was and does not
    // empty it.
    if (!source) return;
    store_all(self, load_all(source));
    if (owned) tb_handle_free(source);
}

void collection_set_strings(void* self, const std::vector<std::optional<std::u16string>>& items) {
    // Elements start out null, so a string that is absent needs no further work and remains a null
    // element, distinct from an empty string.
    std::vector<Elem> elements(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        elements[i].kind = TB_VAL_STRING;
        elements[i].s = *items[i];
    }
    store_all(self, elements);
}

// A collection without a live object refuses use, as managed code does.
int32_t collection_item(void* self, int32_t index, void** out) {
    // Status 1 stands for a failure with an error pending and 2 for a bad index that raises
    // nothing.
    if (!tbm::require_live(self)) return 1;
    if (index < 0 || index >= count_of(self)) return 2;
    *out = to_python(load(self, index));
    return *out ? 0 : 1;
}

void* collection_item_nocheck(void* self, int32_t index) {
    if (!tbm::require_live(self)) return nullptr;
    if (!in_range(index, self)) {
        tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
        return nullptr;
    }
    return to_python(load(self, index));
}

int32_t collection_item_handle(void* self, int32_t index, void** out) {
    if (!tbm::require_live(self)) return 1;
    // Tested here so that a bad index answers 2; the call below would raise for it. Status 0 with
    // a NULL handle means that the element is not an object.
    if (!in_range(index, self)) return 2;
    *out = collection_item_handle_nocheck(self, index);
    return 0;
}

void* collection_item_handle_nocheck(void* self, int32_t index) {
    if (!tbm::require_live(self)) return nullptr;
    if (!in_range(index, self)) {
        tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
        return nullptr;
    }
    const Elem e = load(self, index);
    // The duplicate belongs to the caller, who must free it. Null, numbers and strings have no
    // handle and answer NULL without raising.
    return e.kind == TB_VAL_OBJECT ? tb_handle_dup(e.obj.get()) : nullptr;
}

int32_t collection_add_object(void* self, void* element) {
    Elem e;
    if (element) {
        e.kind = TB_VAL_OBJECT;
        e.obj = own(tb_handle_dup(element));
    }
    // Read before the append, since the old count is the index the new element gets. A NULL
    // element is added as a null entry, and -1 reports a dead collection.
    const int64_t index = count_of(self);
    return add(self, e) ? static_cast<int32_t>(index) : -1;
}

int32_t collection_add_string(void* self, const void* py_string_arg) {
    const int64_t index = count_of(self);
    // The string is written straight into the slot behind the last element, and raising the count
    // then makes it part of the collection.
    put_string(self, item_name(index).c_str(), py_string_arg);
    tb_prop_set_int(self, "#count", index + 1);
    return static_cast<int32_t>(index);
}

void* seeded_collection(const char* type, const char* method, const char* collection_type,
                        const char* element_type) {
    const char* scripted = tb_scripted_result(type, method);
    // A result scripted as "null" makes the method answer NULL in place of a collection.
    if (scripted && std::strcmp(scripted, "null") == 0) return nullptr;
    void* c = tb_object_new(collection_type, TB_KIND_OBJECT);
    // The number of elements is looked up under the method's name with "#count" appended, so it
    // can be scripted apart from the method's own result.
    const int64_t n = result_int(type, (std::string(method) + "#count").c_str(), 3);
    for (int64_t i = 0; i < n; ++i) {
        Elem e;
        if (element_type) {
            e.kind = TB_VAL_OBJECT;
            e.obj = own(tb_object_new(element_type, TB_KIND_OBJECT));
            // Widths 100, 101, 102 and so on make the elements distinguishable in a test.
            tb_prop_set_int(e.obj.get(), "Width", 100 + i);
        } else {
            e.kind = TB_VAL_STRING;
            e.s = testbed::utf8_to_utf16("Printer " + std::to_string(i));
        }
        store(c, i, e);
    }
    tb_prop_set_int(c, "#count", n);
    return c;
}

}  // namespace tbs

extern "C" {

TB_API void* tbc_collection_new(const char* type) {
    // Without a type an ArrayList is made. The count is set at once, so the collection is a valid
    // empty one before anything is added.
    void* c = tb_object_new(type ? type : kArrayList, TB_KIND_OBJECT);
    tb_prop_set_int(c, "#count", 0);
    return c;
}

TB_API int tbc_add_int(void* c, int64_t value) {
    Elem e;
    e.kind = TB_VAL_INT;
    e.i = value;
    return add(c, e);
}

TB_API int tbc_add_double(void* c, double value) {
    Elem e;
    e.kind = TB_VAL_DOUBLE;
    e.d = value;
    return add(c, e);
}

TB_API int tbc_add_bool(void* c, int value) {
    Elem e;
    e.kind = TB_VAL_BOOL;
    e.i = value != 0;
    return add(c, e);
}

TB_API int tbc_add_string(void* c, const char* utf8) {
    // NULL becomes a null element, while an empty text stays a string element.
    if (!utf8) return tbc_add_null(c);
    Elem e;
    e.kind = TB_VAL_STRING;
    e.s = testbed::utf8_to_utf16(utf8);
    return add(c, e);
}

TB_API int tbc_add_null(void* c) { return add(c, Elem()); }

TB_API int tbc_add_object(void* c, void* object) {
    // Refused before the duplicate is made. The caller keeps its own handle, and the collection
    // works with a duplicate.
    if (!tb_handle_is_live(object)) return 0;
    Elem e;
    e.kind = TB_VAL_OBJECT;
    e.obj = own(tb_handle_dup(object));
    return add(c, e);
}

TB_API int64_t tbc_count(void* c) { return count_of(c); }

TB_API const char* tbc_describe(void* c) {
    std::string text;
    // An integer, an empty string and a null read as 1, '', null; quotes inside a string are not
    // escaped.
    for (const Elem& e : load_all(c)) {
        if (!text.empty()) text += ", ";
        switch (e.kind) {
            case TB_VAL_INT: text += std::to_string(e.i); break;
            case TB_VAL_BOOL: text += e.i ? "true" : "false"; break;
            case TB_VAL_DOUBLE: text += tbm::arg_text(e.d); break;
            case TB_VAL_STRING: text += "'" + testbed::utf16_to_utf8(e.s) + "'"; break;
            case TB_VAL_OBJECT: text += tbm::arg_text(e.obj.get()); break;
            default: text += "null"; break;
        }
    }
    describe_buffer() = text;
    // Points into the shared buffer: copy the text if it must outlast the next call.
    return describe_buffer().c_str();
}

}  // extern "C"
