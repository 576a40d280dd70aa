// Part of the managed core, linked into every interop assembly.
// Managed generic arrays of the interop assembly and their helper classes
// Korvex.Marlux.Generic.SiApiArray_<M8>, SiApiEnumerator_<M8> and
// SiApiEnumerable_<M8>, one set per element type of the catalogue.
//
// An array is a heap object of its array type ("System.Single[]") holding
// typed elements in its property bag: "#count", then "#<i>" for each
// element (numbers and records as their bytes in hexadecimal, objects as
// object properties, a null element as no property). Element statuses are
// those of the product's generic wrappers: SqGetItem and SqSetItem answer 0
// or 2 (index out of range); a null or dead handle raises
// NullReferenceException; a status scripted for SqGetItem (tb_script_result)
// is answered after the element was written. "MpSetItems" takes a source array of the same
// type, unless a status is scripted for it (tb_script_result), which
// declines.
//
// The element form of a row (its `Traits`) gives how the product hands an
// element over (Arg), how one is written back (Out) and how the item
// readers of the generic callback table fill one (Read).
#ifndef KORVEX_TESTBED_MANAGED_GENERIC_ARRAYS_HPP
#define KORVEX_TESTBED_MANAGED_GENERIC_ARRAYS_HPP

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core.hpp"
#include "helper_types.hpp"

namespace tbg {

// One element: its bytes, or a managed object, or null.
struct Val {
    bool null = true;
    std::string bytes;
    std::shared_ptr<void> obj;
};

std::shared_ptr<void> own(void* handle);
Val bytes_val(const void* data, std::size_t size);

struct RowInfo;

// Records the product passes (layouts fixed by the product).
struct PyBytesArg {
    int32_t held;
    int32_t length;
    void* data;
};
struct PyObjectOutArg {
    void* handle;
    int64_t key;
};

// Comparer<T>.Default of an element form, as managed sorting uses it
// (-1, 0, 1 or kNoOrder: helper_types.hpp). A null element comes before
// every other one and equals another null. `container` is the managed type
// of the array or list, which tells the records of one size apart.
int compare_objects(const Val& a, const Val& b);  // class objects: null, else no order
int compare_structs(const Val& a, const Val& b);  // struct handles: the vectors' CompareTo
int compare_records(const Val& a, const Val& b, const char* container);  // Guid only
int compare_boxes(const Val& a, const Val& b);  // boxed values of one kind

// Element forms.
template <typename T>
struct Num {
    using Arg = T;
    using Out = T;
    using Read = T;
    static constexpr bool kFills = false;
    static Val from_arg(Arg a) { return bytes_val(&a, sizeof a); }
    static Val from_read(const Read* r) { return bytes_val(r, sizeof *r); }
    static void write(const Val& v, Out* out) {
        *out = T();
        if (v.bytes.size() == sizeof(T)) std::memcpy(out, v.bytes.data(), sizeof(T));
    }
    static T number(const Val& v) {
        T t;
        write(v, &t);
        return t;
    }
    static int compare(const Val& a, const Val& b, const char*) {
        return compare_numbers(number(a), number(b));
    }
    static std::string text(const Val& v) { return tbm::arg_text(static_cast<double>(number(v))); }
};

template <int N>
struct Blob {
    unsigned char bytes[N];
};

template <int N>
struct Rec {
    using Arg = const Blob<N>*;
    using Out = Blob<N>;
    using Read = Blob<N>;
    static constexpr bool kFills = true;
    static Val from_arg(Arg a) { return a ? bytes_val(a->bytes, N) : Val(); }
    static Val from_read(const Read* r) { return bytes_val(r->bytes, N); }
    static void write(const Val& v, Out* out) {
        std::memset(out->bytes, 0, N);
        if (v.bytes.size() == static_cast<std::size_t>(N)) std::memcpy(out->bytes, v.bytes.data(), N);
    }
    static int compare(const Val& a, const Val& b, const char* container) {
        return compare_records(a, b, container);
    }
    static std::string text(const Val& v);
};

// Elements that are managed objects (classes; structs and rows of arrays
// passed as VariantArg by the readers).
struct Obj {
    using Arg = void*;
    using Out = void*;
    using Read = void*;
    static constexpr bool kFills = false;
    static Val from_arg(Arg a);
    static Val from_read(const Read* r) { return from_arg(*r); }
    static void write(const Val& v, Out* out);
    static int compare(const Val& a, const Val& b, const char*) { return compare_objects(a, b); }
    static std::string text(const Val& v) { return v.null ? "null" : tbm::arg_text(v.obj.get()); }
};

struct Bytes {
    using Arg = const PyBytesArg*;
    using Out = void*;  // a Python object built through the bytes builder
    static constexpr bool kFills = false;
    static constexpr bool kReady = true;
    static Val from_arg(Arg a);
    static void write(const Val& v, Out* out);
    // A byte[] is an array: it has no order.
    static int compare(const Val& a, const Val& b, const char*) { return compare_objects(a, b); }
    static std::string text(const Val& v);
};

struct Var {  // VariantArg elements of the readers (struct handles, nested rows)
    using Read = VariantArg;
    static Val from_read(const Read* r, const RowInfo& row);
    static std::string text(const Val& v) { return Obj::text(v); }
};

// The value of a VariantArg element: a managed object (kinds 0 and 1), or a
// Python list or sequence (kinds 2 and 3) read through the readers of the
// row `nested` into a new managed array of that row.
Val variant_val(const void* variant, const char* nested);
// An Object element: the value kept in a box (stubs.hpp: put_variant).
Val boxed_val(const void* variant);

// Elements passed as a VariantArg and given back as a handle: structs
// (compared by value; the stand-ins keep them by reference, as everywhere)
// and int32[] elements, whose Python rows are read as arrays of A4A29720.
template <bool IsStruct>
struct Handled {
    using Arg = const VariantArg*;
    using Out = void*;
    using Read = VariantArg;
    static constexpr bool kFills = false;
    static constexpr const char* kNested = IsStruct ? nullptr : "A4A29720";
    static Val from_arg(Arg a) { return variant_val(a, kNested); }
    static Val from_read(const Read* r) { return variant_val(r, kNested); }
    static void write(const Val& v, Out* out) { Obj::write(v, out); }
    static int compare(const Val& a, const Val& b, const char*) {
        return IsStruct ? compare_structs(a, b) : compare_objects(a, b);
    }
    static bool same(void* a, void* b) {
        return (IsStruct ? tb_handle_values_equal(a, b) : tb_handle_same_object(a, b)) != 0;
    }
    static std::string text(const Val& v) { return Obj::text(v); }
};
using Stc = Handled<true>;
using IntRows = Handled<false>;

// An interface element: passed as a VariantArg, given back as an out record
// with the object's run-time type key.
struct Ifc {
    using Arg = const VariantArg*;
    using Out = PyObjectOutArg;
    using Read = VariantArg;
    static constexpr bool kFills = true;
    static Val from_arg(Arg a) { return variant_val(a, nullptr); }
    static Val from_read(const Read* r) { return variant_val(r, nullptr); }
    static void write(const Val& v, Out* out) {
        Obj::write(v, &out->handle);
        out->key = out->handle ? static_cast<int64_t>(tb_handle_type_key(out->handle)) : 0;
    }
    static int compare(const Val& a, const Val& b, const char*) { return compare_objects(a, b); }
    static std::string text(const Val& v) { return Obj::text(v); }
};

// A string element the product hands over as a PyStringArg and takes back
// as a Python str built through its string builder (None for null).
struct Text {
    using Arg = const PyStringArg*;
    using Out = void*;
    using Read = PyStringArg;
    static constexpr bool kFills = false;
    static constexpr bool kReady = true;
    static Val from_arg(Arg a);
    static Val from_read(const Read* r) { return from_arg(r); }
    static void write(const Val& v, Out* out);
    // Strings in the ordinal order of their UTF-16 units (the invariant
    // culture's order is not modelled).
    static int compare(const Val& a, const Val& b, const char*);
    static std::string text(const Val& v);
};

// An object element: any value the product hands over as a VariantArg,
// kept as managed code keeps an Object (stubs.hpp: put_variant) in a box,
// and given back as the Python object built through the product's write
// callbacks.
struct Any {
    using Arg = const VariantArg*;
    using Out = void*;
    using Read = VariantArg;
    static constexpr bool kFills = false;
    static constexpr bool kReady = true;
    static Val from_arg(Arg a) { return boxed_val(a); }
    static void write(const Val& v, Out* out);
    static int compare(const Val& a, const Val& b, const char*) { return compare_boxes(a, b); }
    // Object.Equals of the values: equal numbers, strings and boxed values,
    // the same object.
    static bool same(void* a, void* b) { return tb_handle_values_equal(a, b) != 0; }
    static std::string text(const Val& v) { return Obj::text(v); }
};

// Whether an element form comes back as a ready Python object, which a
// scripted "#unbuilt" answer replaces with none at all (a null pointer).
template <typename T, typename = void>
struct IsReady : std::false_type {};
template <typename T>
struct IsReady<T, decltype(void(T::kReady))> : std::true_type {};

// Object identity of two elements, or what the form compares instead.
template <typename T, typename = void>
struct Same {
    static bool test(void* a, void* b) { return tb_handle_same_object(a, b) != 0; }
};
template <typename T>
struct Same<T, decltype(void(&T::same))> {
    static bool test(void* a, void* b) { return T::same(a, b); }
};

struct Str {
    using Read = PyStringArg;
    static Val from_read(const Read* r);
    static std::string text(const Val& v);
};

// ---------------------------------------------------------------------------
// Storage

int64_t count_of(void* array);
Val load(void* array, int64_t index);
void store(void* array, int64_t index, const Val& v);
void* new_array(const char* type, const std::vector<Val>& items);
// What the elements of an array or list take (tbm::element_bytes), read one
// at a time: nothing of the size of the collection is allocated.
int64_t bytes_of(void* array);

// Collections whose owner follows their elements (a node's children): once
// an entry point of the array and list helpers has stored elements into
// such a collection, its follower runs with the owner (while it lives), the
// collection (which then holds the whole new contents) and the objects
// stored (those the entry point moved within the collection among them).
// follow_elements (again for the same collection: nothing more) makes a
// collection followed; the collection refers to its owner weakly.
using Follower = void (*)(void* owner, void* collection,
                          const std::vector<std::shared_ptr<void>>& stored);
void follow_elements(void* collection, void* owner, Follower follower);
// Declared in each helper entry point that may store elements: it collects
// what `store` puts into its collection meanwhile.
class Changes {
public:
    explicit Changes(void* collection);
    ~Changes();
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;
    // Called by `store`.
    static void stored(void* collection, const Val& v);

private:
    void* collection_;
    Changes* outer_;
    std::vector<std::shared_ptr<void>> stored_;
};

// The elements of a VariantArg argument of an array type: kind 0 reads the
// managed array (a null handle gives no array: *is_null set), kinds 2 and 3
// the Python list or sequence through the row's readers, once (the call
// log takes the text of what was read: tbm::Call::pending). False after a
// managed exception when a read failed: a reader that answered failure has
// its Python error taken and reported (tbm::report_python_error).
struct RowInfo;
bool read_argument(const RowInfo& row, const VariantArg* arg, std::vector<Val>* items,
                   bool* is_null);
// The same for an argument record of row `m8` from any source file; false
// also for a row the assembly does not model.
bool read_variant(const char* m8, const void* variant, std::vector<Val>* items, bool* is_null);

// ---------------------------------------------------------------------------
// Rows

struct RowInfo {
    const char* m8;
    const char* array_type;  // "System.Single[]"
    int callback_entry;      // list reader entry in the generic table, -1 for none
    int sequence_entry;      // sequence reader entry, -1 for none
    bool bytes;              // byte[] readers (view and record)
    const char* nested;      // the row of an element that is itself an array, or NULL
    // Reads element `index` of a list (kind 2) or sequence (kind 3) through
    // the row's reader; 0, -1 or -2 as the reader answers.
    int (*read)(const RowInfo& row, int kind, void* obj, int32_t index, Val* out);
    std::string (*text)(const Val& v);
    int iterator_entry;  // iterator reader entry (an IEnumerable argument), -1 for none
    // Reads the next element of a Python iterator through that reader; 0,
    // 1 at the end, 2 as the reader answers.
    int (*next)(const RowInfo& row, void* iterator, Val* out);
};

const RowInfo* find_row(const char* m8);

struct RowRegistration {
    explicit RowRegistration(const RowInfo* row);
};

template <typename Traits>
int read_item(const RowInfo& row, int kind, void* obj, int32_t index, Val* out);
template <typename Traits>
int read_next(const RowInfo& row, void* iterator, Val* out);
template <>
int read_item<Bytes>(const RowInfo& row, int kind, void* obj, int32_t index, Val* out);

}  // namespace tbg

// ---------------------------------------------------------------------------
// Helper classes of one row

namespace tbg {

inline constexpr char kIEnumerator[] = "System.Collections.IEnumerator";

void py_decref(void* obj);

// A ready element that the helper was scripted to leave unbuilt
// (tb_script_result(helper, "#unbuilt", ...)): the object is dropped and a
// null pointer answered, with no exception.
template <typename T>
void unbuilt(const char* helper, typename T::Out* out) {
    if constexpr (IsReady<T>::value) {
        if (tb_scripted_result(helper, "#unbuilt") != nullptr) {
            py_decref(*out);
            *out = nullptr;
        }
    }
}

bool enter(tbm::Call& call, void* array);
std::string val_args(void* array, int32_t index, const std::string& value);
const char* enumerator_type();
// What an enumerator walks for `object` (a new handle): the collection its
// elements are kept in (tbs::ElementStore), else the object itself.
void* enumerated(void* object);

template <const char* Helper, const char* ArrayType, typename T>
struct ArrayHelper {
    using Arg = typename T::Arg;
    using Out = typename T::Out;

    static int32_t SqLength(void* a) {
        tbm::Call call(Helper, "SqLength", a);
        if (!enter(call, a)) return -1;
        return static_cast<int32_t>(count_of(a));
    }
    static int64_t find(void* a, const Val& v, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const Val e = load(a, i);
            if (e.null == v.null && e.bytes == v.bytes &&
                (!e.obj || Same<T>::test(e.obj.get(), v.obj.get())))
                return i;
        }
        return -1;
    }
    static int32_t SqContains(void* a, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "SqContains", [&] { return tbm::args(a) + ", " + T::text(v); });
        if (!enter(call, a)) return 0;
        return find(a, v, 0, count_of(a)) >= 0 ? 1 : 0;
    }
    static int32_t SqGetItem(void* a, int32_t i, Out* out) {
        tbm::Call call(Helper, "SqGetItem", a, i);
        if (!enter(call, a)) return 1;
        int32_t status = 0;
        const bool in_range = i >= 0 && i < count_of(a);
        if (scripted(Helper, "SqGetItem", &status)) {
            // A scripted status comes with the element written all the same.
            if (in_range) T::write(load(a, i), out);
            return status;
        }
        if (!in_range) return 2;
        T::write(load(a, i), out);
        unbuilt<T>(Helper, out);
        return 0;
    }
    static Out SqGetItemNoCheck(void* a, int32_t i) {
        tbm::Call call(Helper, "SqGetItemNoCheck", a, i);
        Out out{};
        if (!enter(call, a)) return out;
        T::write(load(a, i), &out);
        unbuilt<T>(Helper, &out);
        return out;
    }
    static void SqGetItemNoCheckInto(void* a, int32_t i, Out* out) {
        tbm::Call call(Helper, "SqGetItemNoCheck", a, i);
        if (!enter(call, a)) return;
        T::write(load(a, i), out);
    }
    static int32_t SqSetItem(void* a, int32_t i, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "SqSetItem", [&] { return tbm::args(a, i) + ", " + T::text(v); });
        const Changes changes(a);
        if (!enter(call, a)) return 1;
        if (i < 0 || i >= count_of(a)) return 2;
        store(a, i, v);
        return 0;
    }
    static void SqSetItemNoChek(void* a, int32_t i, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "SqSetItemNoChek",
                       [&] { return tbm::args(a, i) + ", " + T::text(v); });
        const Changes changes(a);
        if (!enter(call, a)) return;
        store(a, i, v);
    }
    static int32_t MpSetItems(void* a, VariantArg* source, int32_t start, int32_t count,
                              int32_t step) {
        tbm::Call call(Helper, "MpSetItems", [&] {
            return tbm::args(a) + ", " + variant_text(source) + ", " + tbm::args(start, count, step);
        });
        const Changes changes(a);
        if (!enter(call, a)) return 0;
        int32_t status = 0;
        if (scripted(Helper, "MpSetItems", &status)) return status;
        if (!source || source->kind != 0 || !source->value ||
            !tb_type_is_assignable(ArrayType, tb_handle_type_name(source->value)))
            return 0;
        std::vector<Val> values;
        for (int64_t j = 0; j < count_of(source->value); ++j) values.push_back(load(source->value, j));
        if (static_cast<int64_t>(values.size()) != count) return 0;
        for (int64_t j = 0; j < count; ++j) store(a, start + j * step, values[j]);
        return 1;
    }
    static std::vector<Val> all(void* a) {
        std::vector<Val> items;
        for (int64_t i = 0; i < count_of(a); ++i) items.push_back(load(a, i));
        return items;
    }
    static void put_all(void* a, const std::vector<Val>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) store(a, static_cast<int64_t>(i), items[i]);
    }
    static void Reverse(void* a) {
        tbm::Call call(Helper, "Reverse", a);
        const Changes changes(a);
        if (!enter(call, a)) return;
        std::vector<Val> items = all(a);
        put_all(a, std::vector<Val>(items.rbegin(), items.rend()));
    }
    static void Sort(void* a, int32_t descending) {
        tbm::Call call(Helper, "Sort", a, descending);
        const Changes changes(a);
        if (!enter(call, a)) return;
        std::vector<Val> items = all(a);
        if (!sortable(items, [](const Val& v) { return v.null; },
                      [](const Val& x, const Val& y) { return T::compare(x, y, ArrayType); }))
            return;
        std::stable_sort(items.begin(), items.end(), [descending](const Val& x, const Val& y) {
            const int order = T::compare(x, y, ArrayType);
            return descending ? order > 0 : order < 0;
        });
        put_all(a, items);
    }
    static int64_t clamp(int64_t index, int64_t n) {
        if (index < 0) index += n;
        return index < 0 ? 0 : (index > n ? n : index);
    }
    static int32_t IndexBy(void* a, int32_t has_start, int32_t start, int32_t has_stop,
                           int32_t stop, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "IndexBy", [&] {
            return tbm::args(a, has_start, start, has_stop, stop) + ", " + T::text(v);
        });
        if (!enter(call, a)) return -1;
        const int64_t n = count_of(a);
        return static_cast<int32_t>(
            find(a, v, has_start ? clamp(start, n) : 0, has_stop ? clamp(stop, n) : n));
    }
    static int32_t CountOf(void* a, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "CountOf", [&] { return tbm::args(a) + ", " + T::text(v); });
        if (!enter(call, a)) return 0;
        int32_t found = 0;
        for (int64_t i = find(a, v, 0, count_of(a)); i >= 0; i = find(a, v, i + 1, count_of(a)))
            ++found;
        return found;
    }
    static int32_t CastAs(void* handle, void** out) {
        tbm::Call call(Helper, "btp_CastAs", handle);
        if (call.threw()) return -1;
        int32_t status = 0;
        if (scripted(Helper, "btp_CastAs", &status)) return status;
        if (!tbm::require_live(handle)) return -1;
        *out = tb_handle_cast(handle, ArrayType);
        return 1;
    }
};

// The enumerator of an array or collection: its position in the "position"
// property, the version of the collection's elements it started with in
// "version" (watch_elements: an array's enumerator has none and never
// checks).
template <const char* Helper, const char* ArrayType, typename T>
struct EnumeratorHelper {
    static int32_t MoveNext(void* e, typename T::Out* out) {
        tbm::Call call(Helper, "MoveNext", e, tbm::Ptr{out});
        if (!enter(call, e)) return 2;
        int32_t status = 0;
        if (scripted(Helper, "MoveNext", &status)) return status;
        auto source = own(tb_prop_object(e, "source"));
        if (!tbm::require_live(source.get())) return 2;
        if (!elements_unchanged(e, source.get())) return 2;
        const int64_t position = tb_prop_int(e, "position");
        if (position >= count_of(source.get())) return 1;
        T::write(load(source.get(), position), out);
        unbuilt<T>(Helper, out);
        tb_prop_set_int(e, "position", position + 1);
        return 0;
    }
};

template <const char* Helper>
int32_t GetEnumerator(void* array, PyObjectOutArg* out) {
    tbm::Call call(Helper, "GetEnumerator", array, tbm::Ptr{out});
    if (!enter(call, array)) return -1;
    int32_t status = 0;
    if (scripted(Helper, "GetEnumerator", &status)) return status;
    void* enumerator = tb_object_new(enumerator_type(), TB_KIND_OBJECT);
    auto source = own(enumerated(array));
    tb_prop_set_object(enumerator, "source", source.get());
    tb_prop_set_int(enumerator, "position", 0);
    watch_elements(enumerator, source.get());
    out->handle = enumerator;
    out->key = static_cast<int64_t>(tb_handle_type_key(enumerator));
    return 0;
}

}  // namespace tbg

// The binding classes of a row: its array helper (with the array's managed
// type), its enumerator over the elements of an array or of any collection
// object holding elements the same way ("#count", "#<i>"), and an
// enumerable that hands out such enumerators.
#define TBG_ARRAY_HELPER(ArrayHelperName, ArrayType, Traits)                                      \
    using TbgA = ::tbg::ArrayHelper<ArrayHelperName, ArrayType, Traits>;                          \
    using TbgAH = ClassHelpers<ArrayHelperName, ArrayType>;                                       \
    TB_BINDING_CLASS(ArrayHelperName,                                                             \
                     {                                                                            \
                         {"SqLength", tbm::entry<&TbgA::SqLength>()},                               \
                         {"SqContains", tbm::entry<&TbgA::SqContains>()},                           \
                         {"SqGetItem", tbm::entry<&TbgA::SqGetItem>()},                             \
                         {"SqGetItemNoCheck", Traits::kFills                                      \
                                                  ? tbm::entry<&TbgA::SqGetItemNoCheckInto>()       \
                                                  : tbm::entry<&TbgA::SqGetItemNoCheck>()},         \
                         {"SqSetItem", tbm::entry<&TbgA::SqSetItem>()},                             \
                         {"SqSetItemNoChek", tbm::entry<&TbgA::SqSetItemNoChek>()},                 \
                         {"MpSetItems", tbm::entry<&TbgA::MpSetItems>()},                           \
                         {"Reverse", tbm::entry<&TbgA::Reverse>()},                                 \
                         {"Sort", tbm::entry<&TbgA::Sort>()},                                       \
                         {"IndexBy", tbm::entry<&TbgA::IndexBy>()},                                 \
                         {"CountOf", tbm::entry<&TbgA::CountOf>()},                                 \
                         {"btp_TypeOf", tbm::entry<&TbgAH::TypeOf>()},                              \
                         {"btp_CastTo", tbm::entry<&TbgAH::CastTo>()},                              \
                         {"btp_ReInterpretObj", tbm::entry<&TbgAH::ReInterpretObj>()},              \
                         {"btp_CastAs", tbm::entry<&TbgA::CastAs>()},                               \
                         {"btp_IsAssignable", tbm::entry<&TbgAH::IsAssignable>()},                  \
                         {"btp_AreSameProtoType", tbm::entry<&TbgAH::AreSameProtoType>()},          \
                     });                                                                          \
    TB_MANAGED_TYPE(ArrayType, "System.Array", nullptr, TB_KIND_OBJECT)

#define TBG_ENUMERATOR(EnumeratorName, ArrayType, Traits)                                         \
    using TbgE = ::tbg::EnumeratorHelper<EnumeratorName, ArrayType, Traits>;                      \
    using TbgEH = TypeHelpers<EnumeratorName, ::tbg::kIEnumerator>;                               \
    TB_BINDING_CLASS(EnumeratorName, {                                                            \
                                         {"MoveNext", tbm::entry<&TbgE::MoveNext>()},               \
                                         TB_TYPE_HELPERS(TbgEH),                                  \
                                     })

#define TBG_FULL_ROW(ArrayHelperName, EnumeratorName, EnumerableName, ArrayType, Traits)          \
    TBG_ARRAY_HELPER(ArrayHelperName, ArrayType, Traits);                                         \
    TBG_ENUMERATOR(EnumeratorName, ArrayType, Traits);                                            \
    TB_BINDING_CLASS(EnumerableName,                                                              \
                     {{"GetEnumerator", tbm::entry<&::tbg::GetEnumerator<EnumerableName>>()}})

namespace tbg {

// The layout of the generic callback table the product hands over: the
// slots at each position (registered by the generated generic unit).
struct TableLayout {
    TableLayout(std::initializer_list<int> slots);
};
int generic_positions();
int generic_slots(int position);

}  // namespace tbg

#endif
