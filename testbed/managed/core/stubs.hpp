// Part of the managed core, linked into every interop assembly.
// Default behaviour of the generated binding-class stubs.
//
// A constructor makes a new object of its class and keeps its arguments
// under the property names they match; a getter reads the property back (a
// default of its type when it was never set); a setter stores it; a method
// is logged and answers a default (a new object for a class result); an
// enumeration member answers its scripted value (tb_enum_set_value), else
// its publicly known value, else its declaration index. Results can be
// scripted with tb_script_result(type, method, text): an integer, a number
// or "null" for a class result.
#ifndef KORVEX_TESTBED_MANAGED_STUBS_HPP
#define KORVEX_TESTBED_MANAGED_STUBS_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core.hpp"

namespace tbs {

// Argument texts of the call log, beside tbm::arg_text (found by
// argument-dependent lookup from tbm::Call).
struct StrArg {
    const void* record;  // PyStringArg*
};
struct VarArg {
    const void* record;  // VariantArg*
};
struct BytesArg {
    const void* record;  // PyBytesArg*
};
std::string arg_text(StrArg s);  // the text quoted, or null
std::string arg_text(BytesArg b);  // "bytes(<hex>)", or null
std::string arg_text(VarArg v);  // "variant(<kind>)" with the handle for kinds 0 to 2
struct GuidArg {
    const void* bytes;  // 16 bytes in the order of uuid.UUID.bytes_le
};
std::string arg_text(GuidArg g);  // "guid(<the UUID's text>)", or null
struct ColorArg {
    const void* record;  // the drawing Color record
};
std::string arg_text(ColorArg c);  // "color(<a>, <r>, <g>, <b>)", or null
// A drawing value record passed by pointer (a Point, PointF, Size, SizeF,
// Rectangle or RectangleF, named by its native record type): its fields in
// declaration order, "size(<width>, <height>)", "rectangle(<x>, <y>,
// <width>, <height>)", ...; null for a null record, "ptr" for a record type
// it does not know.
struct RecArg {
    const char* record_type;  // "ShlSizeObject", ...
    const void* record;
};
std::string arg_text(RecArg r);
// The text of a string argument (PyStringArg); none for the null string.
std::optional<std::u16string> string_text(const void* py_string_arg);

// Property bag of the managed object behind a handle.
void put(void* self, const char* name, int64_t value);
void put(void* self, const char* name, double value);
void put(void* self, const char* name, bool value);
void put_object(void* self, const char* name, void* value);
// A Python object that a managed object holds as long as it lives (a
// reference taken through the object API table, given back when it dies),
// and the one it holds (borrowed; null when none).
void hold_python(void* self, void* object);
void* held_python(void* self);
void put_string(void* self, const char* name, const void* py_string_arg);
// A byte[] argument (PyBytesArg), kept as a copy; null for None.
void put_bytes(void* self, const char* name, const void* py_bytes_arg);
// Bytes kept as put_bytes keeps them, from managed code's own data.
void put_byte_data(void* self, const char* name, const std::string& bytes);
// The bytes of a byte[] argument (none for None).
std::string byte_data(const void* py_bytes_arg);
// An array argument (VariantArg) of the catalogue row `m8`: a managed array
// is kept as it is; a Python list or sequence is read whole through the
// row's item readers into a new array, kept only when every read succeeded
// (a reader's failure is reported as managed code reports it:
// tbm::report_python_error).
void put_array(void* self, const char* name, const char* m8, const void* variant);
// An array argument read as managed code reads it (a managed array, or a
// Python list or sequence through the row's item readers); false after a
// managed exception (a reader's failure reported) when a read failed.
// The elements of a number or record row are given as their bytes (empty
// for a null element) when `records` is not null; `is_null` tells whether
// the argument was the null array.
bool read_array(const char* m8, const void* variant, std::vector<std::string>* records = nullptr,
                bool* is_null = nullptr);
// An IEnumerable argument (VariantArg) of the catalogue row `m8` as managed
// code walks it: a Python iterable (kind 2) through the product's enumerator
// callback and the row's iterator reader; a managed object or null is taken
// as it is. False after a step's failure was reported as managed code
// reports it.
bool read_iterable(const char* m8, const void* variant);
// A float[][] argument (VariantArg) read whole: each row's values (none for
// a null row); false as read_array.
bool read_float_rows(const void* variant, std::vector<std::vector<double>>* rows);
// An array argument in the call log: "variant(<kind>, <handle>)" for an
// array object or None, "variant(<kind>, [<elements>])" for a Python list
// or sequence, as the readers give its elements.
struct ArrArg {
    const char* m8;
    const void* record;  // VariantArg*
};
std::string arg_text(ArrArg a);
// The managed model of a collection result or argument of a catalogue row:
// its List (generic_lists.hpp), or its IList or ICol collection
// (generic_ilists.hpp).
enum ListModel { kList, kIList };
// A List argument (VariantArg) of the catalogue row `m8` kept under `name`
// (generic_lists.cpp): a managed List as it is (the same list), a Python list
// or sequence read whole through the row's item readers into a new List
// (kept only when every read succeeded), None as a null reference.
void put_list(void* self, const char* name, const char* m8, const void* variant,
              ListModel model = kList);
// A List result: `list` (a new handle, or null) written into the
// PyCollectionArg at `out`.
void return_list(void* list, void* out);
// A List property: the List kept under `name` (made empty on the first
// read), a new handle of the same list on each read; nothing written (a
// null list) after a null was kept or when "null" is scripted for (type,
// method).
void kept_list(const char* type, const char* method, void* self, const char* name,
               const char* m8, void* out, ListModel model = kList);
// The collection kept under `name` as kept_list keeps it, for the members
// that read and write the same elements: a new handle (made empty on the
// first use), or null after a null was kept.
void* kept_collection(void* self, const char* name, const char* m8, ListModel model = kList);
// An enumerable object whose elements are those of one of its IList
// properties (a mesh's polygons): registered once per managed type (its
// subclasses included), so that its enumerator walks that collection.
struct ElementStore {
    ElementStore(const char* type, const char* name, const char* m8);
    // The collection of `self` (kept_collection's answer).
    void* of(void* self) const;
    const char* type;
    const char* name;
    const char* m8;
};
// The collection holding the elements of `self` (a new handle), or null
// when its type registered none.
void* element_store(void* self);
// A List a method returns: a new empty List of row `m8`, or nothing written
// (null) when "null" is scripted for (type, method).
void result_list(const char* type, const char* method, const char* m8, void* out,
                 ListModel model = kList);
// Entry points with by-reference arrays and byte arrays take the caller's
// guard slot arrays, and their managed methods hand back what they were
// given. byref_array: a new handle to the array in value (or to a new array
// read from a Python list or sequence), null for a null in value, written
// through `out` and into `handle_slot`; the element count into `count`
// (when not null). false, after the reader's failure was reported, when the
// in value cannot be read. byref_bytes: a new bytearray of the in value's
// bytes (None for None) into `object_slot`, unless (type, key) is scripted
// "absent" (the slot then stays empty).
bool byref_array(const char* m8, const void* variant, void** out, void** handle_slot,
                 int64_t* count);
void byref_bytes(const char* type, const char* key, const void* py_bytes_arg, void** object_slot);
// A value record kept as its bytes; reading one never stored leaves the
// caller's (zeroed) record alone.
void put_record(void* self, const char* name, const void* record, int size);
void get_record(void* self, const char* name, void* out, int size);
int64_t get_int(void* self, const char* name);
double get_double(void* self, const char* name);
bool get_bool(void* self, const char* name);
void* get_object(void* self, const char* name);  // new handle, or null
void* get_string(void* self, const char* name);  // new Python str (or None)
// A value of the managed type Object (collections.cpp): read from the
// variant through the read callbacks as managed code reads it, and kept (a
// value that cannot be read leaves the kept one, its reader's failure
// reported);
// built back through the write callbacks, a new reference (None when never
// set), or NULL with a Python error set. put_variant answers whether the
// value was read; copy_variant copies a kept value between objects.
bool put_variant(void* self, const char* name, const void* variant);
void* get_variant(void* self, const char* name);
void copy_variant(void* from, const char* from_name, void* to, const char* to_name);
// A new bytearray made by the bytes-builder callback (None when never set).
void* get_bytes(void* self, const char* name);

// Counts (tb_unzeroed_outs) an out record or by-reference output that
// arrives holding anything but zero bytes: the native side zeroes each one
// before it hands it over.
void expect_zeroed(const void* out, std::size_t size);

// Scripted results of (type, method), else the given default.
int64_t result_int(const char* type, const char* method, int64_t fallback);
double result_double(const char* type, const char* method, double fallback);
// A class result: null when "null" is scripted, else a new object.
void* result_object(const char* type, const char* method, const char* result_type);
// A class result that is the receiver itself (a chaining writer): a new
// handle to the same object; null when "null" is scripted, a new object of
// the scripted type when one is scripted, as result_object's.
void* result_self(const char* type, const char* method, void* self);
// A read-only property of a class type: the object kept under `name`,
// made of `result_type` on the first read when there is none (a new handle on
// each read); a scripted result of (type, method) as result_object's.
void* kept_object(const char* type, const char* method, void* self, const char* name,
                  const char* result_type);
// An array result (the array of catalogue row `m8`): null when "null" is
// scripted for (type, method), else a new empty array, as a library answers
// where it has nothing to list.
void* result_array(const char* type, const char* method, const char* m8);
// A read-only property of an array type: the array kept under `name` (a new
// handle), else a new empty array; a scripted result as result_array's.
void* kept_array(const char* type, const char* method, void* self, const char* name,
                 const char* m8);
// A read-only property of the type byte[]: the bytes kept under `name` as a
// new bytearray, else an empty one; None when "null" is scripted for
// (type, method).
void* kept_bytes(const char* type, const char* method, void* self, const char* name);
// A static field's object: one managed object per field for the life of the
// runtime, a new handle on each read (a scripted result as result_object's).
void* static_field(const char* type, const char* method, const char* result_type);
// A result of the managed type Object or String: a Python object built
// through the handed-over callbacks (a new wrapper of a copy of `self` for
// "Clone", else None).
void* result_python(void* self, const char* method);
// A new Python wrapper of `object` (the handle is given to it), built
// through the handed-over callbacks; None when they are missing.
void* python_object(void* object);
void* result_py_string(const char* type, const char* method);

// A class result (a constructor's included), or a record result that holds
// a handle (a List, an optional struct), that comes back although the call
// threw: scripted with tb_script_result(type, "<method>#despite_throw", "1"),
// so that tests see the product give such a handle back.
bool despite_throw(const char* type, const char* method);
// The checks on entry of a hand-written member giving such a handle: false
// when a scripted exception ends the call, unless its result is scripted to
// come back despite it; for an instance member, also false when its
// receiver is not alive (the exception raised).
inline bool entered(const tbm::Call& call, const char* type, const char* method) {
    return !call.threw() || despite_throw(type, method);
}
inline bool entered(const tbm::Call& call, const char* type, const char* method, void* self) {
    return entered(call, type, method) && tbm::require_live(self);
}

// Interface values. An interface argument (VariantArg: an object, or a
// struct handle) keeps its object under `name` as managed code keeps a
// reference (null for None). An interface result is written into the
// PyObjectOutArg at `out` as {a new handle, the object's type key}, or left
// null: with "null" scripted for (type, method) nothing is written; with a
// managed type name scripted, a new object of that type; else, where `name`
// is given (a property), the object kept under it (a null kept: nothing);
// else a new object of an unwrapped type: a class of the library's own,
// "Korvex.Testbed.Unwrapped.<interface's name>", that implements
// `interface_type` and that no Python type maps.
void put_interface(void* self, const char* name, const void* variant);
// The PyObjectOutArg record of an object result, and writing `object` (null:
// none) into it with its type key.
struct ObjectOut {
    void* handle;
    int64_t key;
};
void write_object_out(void* out, void* object);
void result_interface(const char* type, const char* method, void* self, const char* name,
                      const char* interface_type, void* out);

// Struct values (wrapped struct types of the generated classes): a struct
// argument (VariantArg) is kept as a copy of its value; reading one back
// gives a new handle to a copy (a new default value of `type` when none was
// kept), so neither side ever shares the value behind the other's handle.
void put_struct(void* self, const char* name, const void* variant);
void* get_struct(void* self, const char* name, const char* type);
// `btp_CastFrom` of a struct: 1 with a new boxed copy of the value when the
// target type is the value's own type, System.ValueType or System.Object;
// else the scripted code (default 0). A scripted code is answered in every
// case, the box then still written (the caller gives it back).
int32_t struct_cast_from(const char* binding, void* self, void* target_type, void** out);
// A by-reference struct: a new struct holding a copy of the in value (a new
// default value of `type` when the in value is empty), written through
// `out` and into `handle_slot`.
void byref_struct(const char* type, const void* variant, void** out, void** handle_slot);

// Type helpers of the value types' binding classes. A boxed value is a
// struct object of the value's managed type holding the record's bytes.
int32_t value_box(const char* type, const void* record, int size, void** out);
// 1 with the record filled from a boxed value of `type`; otherwise 0 after
// raising InvalidCastException.
int32_t value_unbox(const char* type, void* handle, void* out, int size);
// Cast codes: 1 with the record filled when the handle (or the variant's
// handle) boxes a value of `type`, else the scripted code (default 0).
int32_t value_cast_to(const char* binding, const char* type, const void* variant, void* out,
                      int size);
int32_t value_cast_as(const char* binding, const char* type, void* handle, void* out, int size);
// 1 with a boxed copy when the target type is the value's type,
// System.ValueType or System.Object; else the scripted code (default 0).
int32_t value_cast_from(const char* binding, const char* type, const void* record, int size,
                        void* target_type, void** out);

// Generated collection classes (collections.cpp): the elements of a
// constructor's collection or array argument (a VariantArg, or a handle as
// kind 0) become the object's own; the item entry points read them (code 2
// for an index out of range).
// The item entry points answer ready Python objects, or (the `_handle`
// forms) new element handles (null for a null element); without the check
// an index out of range raises ArgumentOutOfRangeException. Adding stores
// one element (an element handle, or a PyStringArg) and answers its index.
// A seeded collection is a new collection of `collection_type` holding the
// scripted number of elements (tb_script_result(type, "<method>#count"),
// default 3): new objects of `element_type` (their "Width" 100, 101, ...),
// or the strings "Printer 0", "Printer 1", ... without an element type;
// null when "null" is scripted for (type, method).
void collection_fill(void* self, const void* variant);
// A string collection's constructor: the elements of its string array
// argument (catalogue row `m8`), read as strings however it is passed
// (generic_arrays.cpp); the elements set (null where a value is missing).
void collection_fill_strings(void* self, const char* m8, const void* variant);
void collection_set_strings(void* self, const std::vector<std::optional<std::u16string>>& items);
int32_t collection_item(void* self, int32_t index, void** out);
void* collection_item_nocheck(void* self, int32_t index);
int32_t collection_item_handle(void* self, int32_t index, void** out);
void* collection_item_handle_nocheck(void* self, int32_t index);
int32_t collection_add_object(void* self, void* element);
int32_t collection_add_string(void* self, const void* py_string_arg);
void* seeded_collection(const char* type, const char* method, const char* collection_type,
                        const char* element_type);

// The item entry point of a managed indexer over objects: the element of
// `self` at the index (a new handle, null for a null element) from the
// elements the object keeps as an enumerable does ("#count", "#<i>"), code
// 2 for any other index; NullReferenceException (code 1) on a null or dead
// handle. A scripted code ("btp_SqGetItem#code" of `type`) is answered
// instead, with a new item of `item_type`.
int32_t indexer_object(const char* type, void* self, const char* item_type, int32_t index,
                       void** out);
// The number of elements an object keeps as an enumerable does.
int64_t element_count(void* self);

// The item entry points of a writable managed indexer of doubles, over the
// object's store of items (the properties "Item.Count" and "Item.<index>"):
// reading answers the item for an index from 0 below the count, code 2 for
// any other index; writing stores the item for an index from 0 up to the
// count (the count grows by one at the end), code 2 for any other index. A
// scripted code ("btp_SqGetItem#code", "btp_SqSetItem#code" of `type`) is
// answered instead, reading the stored item (0.0 when there is none) and
// storing nothing.
int32_t indexer_double_get(const char* type, void* self, int32_t index, double* out);
int32_t indexer_double_set(const char* type, void* self, int32_t index, double value);

// Enumeration members.
int64_t enum_value(const char* type, const char* member, int64_t fallback);

// Type helpers of classes and enumerations.
int32_t type_of(const char* type, void** out);
int32_t cast(const char* type, void* handle, void** out);
int32_t is_assignable(const char* type, void* handle);
int32_t cast_variant(const char* type, const void* variant, void** out);
// The handle of a VariantArg (object or struct) assignable to `type`.
int32_t is_assignable_variant(const char* type, const void* variant);

}  // namespace tbs

#endif
