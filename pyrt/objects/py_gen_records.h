// The records that the generated tables are written against: per overload
// its parameters (converter, slot preparation, cheap tests, quick kind), its
// typed thunk and result kind; per method the list of its overloads; per
// property its getter and setter records; per static field its getter; the
// slot that holds one converted argument or a native result, and the
// arguments of one call. The dispatcher (dispatch/py_gen_dispatch.h) walks
// them; the builders of types and enumerations read them.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "base/py_host_slots.h"
#include "base/py_records.h"
#include "convert/py_args.h"
#include "convert/py_str_convert.h"
#include "objects/py_gen_class.h"


// The bytes of an argument slot that a parameter other than a by-reference
// one uses (its value, record or byte[] builder): what each trial zeroes.
constexpr std::size_t PyShArgSlot_PlainSize =
    sizeof(PyBytesArgBuilder) > 32 ? sizeof(PyBytesArgBuilder) : 32;

// Storage of one converted argument, or of a native result. Records that
// the managed side reads by pointer (strings, variants, value records) live
// in it as well.
union alignas(8) PyShArgSlot {
    void* handle;
    PyObject* object;
    int32_t i32;
    int64_t i64;
    float f32;
    double f64;
    uint8_t u8;
    uint32_t u32;
    int16_t i16;
    PyStringArg string;
    VariantArg variant;
    PyBytesArg bytes;
    // A byte[] argument's builder (view and record) lives in its slot; a
    // by-reference byte[] keeps its list record, held item and out place
    // beside the builder (py_gen_byref.h).
    unsigned char raw[PyShArgSlot_PlainSize + 48];
};
// Zeroes the first `bytes` bytes of a slot (a multiple of 16) with plain
// stores. A memset of a slot's size becomes a string instruction whose
// start-up takes longer than the rest of a small member's call.
static_assert(sizeof(PyShArgSlot) % 16 == 0 && PyShArgSlot_PlainSize % 16 == 0,
              "slots are cleared in 16-byte stores");
inline void PyShArgSlot_Clear(PyShArgSlot* slot, std::size_t bytes) {
    struct Chunk {
        uint64_t low, high;
    };
    auto* chunks = reinterpret_cast<Chunk*>(slot->raw);
    for (std::size_t i = 0; i < bytes / sizeof(Chunk); ++i)
        chunks[i] = Chunk{0, 0};
}

static_assert(sizeof(PyStringArg) <= PyShArgSlot_PlainSize &&
                  sizeof(VariantArg) <= PyShArgSlot_PlainSize &&
                  sizeof(PyBytesArg) <= PyShArgSlot_PlainSize &&
                  sizeof(PyInterimArgBuilder) <= PyShArgSlot_PlainSize,
              "plain argument values fit the part of a slot that is zeroed");

// "O&" converter of one parameter into its slot.
using PyShConverter = int (*)(PyObject*, void*);

// The converter `fn` of a slot holding a T, as a PyShConverter. A macro, so
// that a table of parameter records stays a constant the compiler reads
// (a call would initialise the table when the module loads, and every test
// of a parameter's record would then be a load at run time).
#define PYSH_CONV(T, fn) \
    reinterpret_cast<PyShConverter>(static_cast<int (*)(PyObject*, T*)>(&(fn)))
// The same for a record made at run time.
template <typename T>
inline PyShConverter PyShConv(int (*convert)(PyObject*, T*)) {
    return PYSH_CONV(T, *convert);
}

// How a parameter's slot is prepared before its converter runs.
enum class PyShArgPrep : uint8_t {
    Zero,     // all bits zero (handles, numbers, variants, value records)
    String,   // PyStringArg {length -1}: None and absent alike
    Interim,  // PyInterimArgBuilder, released after the call
    Bytes,    // PyBytesArgBuilder {length -1}; its view is released after the attempt
    ByRef,    // a by-reference parameter (PyShByRefSlot): its held item released after the attempt
    ByRefBytes,  // a by-reference byte[]: ByRef with a PyBytesArgBuilder as its in value
};

// A cheap test of an argument before any conversion of its overload runs:
// false when the converter would certainly refuse the object without asking
// the managed side (an object of the wrong Python type for a class,
// interface or value-type parameter). It sets no error. NULL: no test.
using PyShAccepts = bool (*)(PyObject*);

// How the dispatcher's quick way takes an argument once the parameter's
// `accepts` and `may_convert` tests passed, with nothing that can run Python
// code: the value the converter would make, or "not sure" (the call then
// goes the general way, which does all again). None: never quick.
enum class PyShQuick : uint8_t {
    None,
    Int32,   // an int of one digit
    Single,  // a float, or an int of one digit
    Double,
    Bool,    // True or False
    String,  // None (length -1) or a str (its own characters)
    Record,  // the exact value type (`accepts`), a PyShValueObject: its record copied
    Class,   // None or an instance of `quick_type`: its handle
};

// A weaker test for converters that refuse on their own, without the
// managed side (numbers): false when the converter would certainly refuse
// the object; true says nothing. A trial that fails it is refused without
// an error; its message still comes from the converter.
struct PyShParam {
    PyShConverter convert;
    PyShArgPrep prep;
    PyShAccepts accepts = nullptr;
    PyShAccepts may_convert = nullptr;
    PyShQuick quick = PyShQuick::None;
    // Class: the parameter's class. Record: its exact value type, when the
    // record names it (`accepts` then tests that type alone).
    PyTypeObject* quick_type = nullptr;
};

// Calls the bound entry point `entry` with the target handle (instance
// members), the converted arguments and, for value-record results, the
// result slot; a returned value goes into the result slot.
using PyShThunk = void (*)(void* entry, void* self, PyShArgSlot* args, PyShArgSlot* result);

// What a native result becomes in Python.
enum class PyShResKind : uint8_t {
    Void,    // None
    Handle,  // convert(handle): a class or array wrapper; takes over the handle
    Object,  // the Python object the managed side built, as is
    Int32,
    Int16,
    UInt8,
    UInt32,
    Int64,
    Bool,
    Single,
    Double,
    Record,  // convert(&record): a new value object
    ByRef,   // by-reference parameters: convert is a PyShByRefSpec (py_gen_byref.h)
};

// Gives back what a record result holds (the record's address).
using PyShRecordRelease = void (*)(void* record);

struct PyShResult {
    PyShResKind kind;
    const void* convert;  // Handle: PyObject* (*)(void*); Record: PyObject* (*)(const void*)
    // Record: gives back what the record holds when the call also left an
    // error (in place of `convert`); NULL for a value record, which owns
    // nothing.
    PyShRecordRelease release = nullptr;
    // Handle: `convert` itself gives NULL, and the handle back, when an
    // error is pending after the call (a generated class's own converter),
    // so the result is converted without asking first.
    bool convert_checks_error = false;
};

struct PyShOverload;

// The outcome of a form on the dispatcher's quick way.
enum class PyShQuickOutcome : uint8_t {
    Called,   // the entry point was called
    Refused,  // the form is refused as a trial refuses it (count, keywords, a test)
    Unsure,   // the general way decides
    Ended,    // an error is pending (keyword names could not be interned)
};

// A form's quick call (py_gen_thunks.h, PyShQuickOf): its arguments `items`
// (one per parameter, bound) taken by their quick kinds and, when all are,
// the entry point called, its raw result in `result`. `entries` is the
// host's slot table, whose entry of the form is read only when it is called.
// Called inside the call's scope, which its caller opened before it read the
// target's handle.
using PyShQuickThunk = PyShQuickOutcome (*)(const PyShOverload& overload,
                                            void* const* entries, void* self,
                                            PyObject* const* items, PyShArgSlot& result);

// One managed overload (a constructor, a method form, a property accessor
// or a static getter).
struct PyShOverload {
    const char* format;          // one "O&" per parameter
    const char* const* keywords; // NULL-terminated
    const PyShParam* params;
    uint8_t argc;
    uint16_t slot;               // index of the entry point among the host's slots
    PyShThunk thunk;
    PyShResult result;
    // The quick way's call of the form; NULL: a parameter without a quick
    // kind, or a by-reference result (the general way only).
    PyShQuickThunk quick = nullptr;
    // Room for the keywords as interned strings (argc + 1 entries, all NULL
    // at first), filled on the first call that passes keywords and kept for
    // the life of the process; NULL: the dispatcher keeps them itself. The
    // record itself never changes, so a unit's tables are read-only.
    PyObject** keyword_cache = nullptr;
};

// A constructor set or a method (single or overloaded; `inherited` adds the
// overloads of a base class's method of the same name, tried last).
struct PyShMethod {
    const PyShOverload* overloads;
    uint8_t count;
    bool is_static;  // checks validity before anything, passes no handle
    PyShInvalidate invalidate;
    PyShHostSlots slots;
    const PyShMethod* inherited;
    // Where the unit keeps the slots once `slots` has bound them (NULL
    // before), or NULL when it keeps none: a method's own walk reads them
    // without a call.
    void* const* const* bound_slots;
};

// The slots of `method`'s unit, read without a call once bound (through
// `slots` where the unit keeps none): NULL while they are not, and the
// caller's way out of line, which asks `slots`, binds them.
inline void* const* PyShMethod_BoundSlots(const PyShMethod& method) {
    return method.bound_slots != nullptr ? *method.bound_slots : method.slots();
}

// The arguments of one call as the dispatcher binds them: the positional
// items, then either the values of the keywords that `kwnames` names (the
// vector form of CPython's fast calls) or the keyword dict `kwds` (the
// tuple form of tp_call and tp_init, `tuple` holding the items).
struct PyShArgs {
    PyObject* const* items;
    Py_ssize_t nargs;
    PyObject* kwnames;  // vector form: tuple of names, or NULL
    PyObject* tuple;    // tuple form: the positional tuple
    PyObject* kwds;     // tuple form: dict, or NULL

    static PyShArgs Vector(PyObject* const* items, Py_ssize_t nargs, PyObject* kwnames) {
        return PyShArgs{items, nargs, kwnames, nullptr, nullptr};
    }
    static PyShArgs Tuple(PyObject* tuple, PyObject* kwds) {
        return PyShArgs{reinterpret_cast<PyTupleObject*>(tuple)->ob_item, PyTuple_GET_SIZE(tuple),
                        nullptr, tuple, kwds};
    }
};

// Instance properties: the closure of the getset row.
struct PyShProperty {
    const char* name;
    PyShHostSlots slots;
    const PyShOverload* get;
    const PyShOverload* set;  // NULL: read-only
};

// Static fields: the closure of the static-field record.
struct PyShStaticField {
    PyShInvalidate invalidate;
    PyShHostSlots slots;
    const PyShOverload* get;
};

// A call of a wrapper type in the vector form (the signature of CPython's
// vectorcall): a new object of `type`, initialised by the constructors
// `ctors` as tp_new and tp_init would, or NULL with an error set.
using PyShConstructFn = PyObject* (*)(PyObject* type, PyObject* const* args, size_t nargsf,
                                      PyObject* kwnames);
