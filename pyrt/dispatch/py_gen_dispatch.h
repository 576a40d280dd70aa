// The one dispatcher behind every generated wrapper.
//
// A generated type unit holds tables only: per overload a record (format,
// keywords, parameter converters, entry-point slot, typed thunk, result
// kind), per method the list of its overloads, per property its getter and
// setter records, per class a spec (type, validity, host slots, refusal
// text). The functions below walk those tables; the generated functions are
// one-line forwards to them.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/py_host_slots.h"
#include "base/py_records.h"
#include "convert/py_args.h"
#include "convert/py_str_convert.h"
#include "objects/py_call_scope.h"
#include "objects/py_gen_class.h"
#include "objects/py_host_class.h"
#include "objects/py_host_state.h"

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

template <typename T>
inline PyShConverter PyShConv(int (*convert)(PyObject*, T*)) {
    return reinterpret_cast<PyShConverter>(convert);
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
    PyTypeObject* quick_type = nullptr;  // Class: the parameter's class
};

// The tests of the generated parameter kinds: None or an object wrapper
// (class parameters); any wrapper (struct parameters); None or any wrapper
// (interface parameters); exactly the value type `T`.
bool PyShAccepts_ClassArg(PyObject* value);
bool PyShAccepts_StructArg(PyObject* value);
bool PyShAccepts_InterfaceArg(PyObject* value);
template <PyTypeObject* T>
bool PyShAccepts_Exact(PyObject* value) {
    return Py_TYPE(value) == T;
}
// The `may_convert` test of the integer converters (every width, and
// enumerations): false for str, None, bool and wrapped managed objects.
bool PyShMayConvert_Integer(PyObject* value);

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
// the entry point called, its raw result in `result`. Called inside the
// call's scope, which its caller opened before it read the target's handle.
using PyShQuickThunk = PyShQuickOutcome (*)(const PyShOverload& overload, void* entry, void* self,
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
};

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

// Method and constructor calls: the first overload whose arguments all
// convert is called and its outcome is final; when none converts, TypeError
// whose single argument is the list of per-overload messages (a single form
// passes its own error through).
//
// Trying an overload is cheap when it fails on the number of arguments, on
// keyword names or on an `accepts` or `may_convert` test: nothing is
// converted, nothing is asked of the managed side and no error is built. The messages are made
// only when every overload has failed, by running those trials again
// through CPython's own argument parser with the forms' own converters, so
// each text is what the parser gives for that form (a class converter asks
// the managed side there as in a call).
//
// A converter whose managed query fails (the error it raises has the
// managed error as its cause) ends the dispatch with that error, in a trial
// or while the messages are made: no later form is tried. So does an error
// that is not an Exception (KeyboardInterrupt, SystemExit, GeneratorExit)
// or a MemoryError raised while an argument converts: it propagates as it
// is, whatever the number of forms. A query that answers "not assignable"
// without an error refuses the form like any other converter, and any
// other Exception a converter raises is that form's message.
//
// A call whose arguments all have quick kinds (PyShQuick) is first tried
// the quick way: each form's quick call (PyShOverload::quick) takes the
// arguments without trial slots and calls the form under a call scope;
// whatever it is not sure of is dispatched as above, from the first form.
//
// Generated methods take the vector form (PYSH_FASTCALL): CPython then
// passes keywords without building a dict. A NULL `args` (tuple form) calls
// a single form without binding (a method without parameters).
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames);
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* args,
                          PyObject* kwds);
int PyShCall_Init(const PyShMethod& method, PyObject* self, PyObject* args, PyObject* kwds);
// The dispatch of PyShCall_Method on an explicit target (a handle, or the
// address of a value record that the entry points receive as their first
// argument); no validity test. A NULL `args` calls the single form without
// parsing.
PyObject* PyShCall_MethodOn(const PyShMethod& method, void* target, PyObject* args,
                            PyObject* kwds);
// One base overload tried by a derived class's dispatch: the converted
// result; or NULL with *error_value holding the parse failure's value (owned
// by the caller); or NULL with an error pending after the call.
PyObject* PyShCall_TryExported(const PyShMethod& method, std::size_t index, PyObject* self,
                               const PyShArgs& args, PyObject** error_value);
// An overload form a base class exports (`wrpPy_htgn_...`): the converted
// result; or NULL with *error_value set (the parse failed); or NULL with an
// error pending after the call.
using PyShBaseForm = PyObject* (*)(PyClrObject* self, const PyShArgs& args,
                                   PyObject** error_value);
// An instance method whose overload set ends with `count` forms of its base
// class, tried after its own overloads; the TypeError list names them last.
PyObject* PyShCall_MethodWithBase(const PyShMethod& method, PyObject* self, PyObject* const* args,
                                  Py_ssize_t nargs, PyObject* kwnames, const PyShBaseForm* forms,
                                  std::size_t count);

// The Python value of a native result (NULL with the result given back when
// an error is pending), and the giving back alone.
PyObject* PyShResult_Convert(const PyShResult& result, PyShArgSlot& slot);
void PyShResult_Drop(const PyShResult& result, PyShArgSlot& slot);

// The Python value of a native result; NULL when an error is pending after
// the call (the result is then given back). In line in every caller: the
// switch costs less than a call.
__attribute__((always_inline)) inline PyObject* PyShResult_ToPy(const PyShResult& result,
                                                                PyShArgSlot& slot) {
    if (PyErr_Occurred()) {
        PyShResult_Drop(result, slot);
        return nullptr;
    }
    switch (result.kind) {
    case PyShResKind::Void:
        Py_RETURN_NONE;
    case PyShResKind::Handle:
        return reinterpret_cast<PyObject* (*)(void*)>(const_cast<void*>(result.convert))(slot.handle);
    case PyShResKind::Object:
        if (slot.object == nullptr)
            PyErr_SetString(PyExc_RuntimeError, "the managed side returned no object");
        return slot.object;
    case PyShResKind::Int32:
        return PyLong_FromLong(slot.i32);
    case PyShResKind::Int16:
        return PyLong_FromLong(slot.i16);
    case PyShResKind::UInt8:
        return PyLong_FromUnsignedLong(slot.u8);
    case PyShResKind::UInt32:
        return PyLong_FromUnsignedLong(slot.u32);
    case PyShResKind::Int64:
        return PyLong_FromLongLong(slot.i64);
    case PyShResKind::Bool:
        return PyBool_FromLong(slot.u8);
    case PyShResKind::Single:
        return PyFloat_FromDouble(static_cast<double>(slot.f32));
    case PyShResKind::Double:
        return PyFloat_FromDouble(slot.f64);
    case PyShResKind::Record:
        return reinterpret_cast<PyObject* (*)(const void*)>(const_cast<void*>(result.convert))(slot.raw);
    case PyShResKind::ByRef:
        // Finished while the arguments lived: the result, out values pushed.
        return slot.object;
    }
    PyErr_SetString(PyExc_SystemError, "unknown result kind");
    return nullptr;
}

// The general way of a vector call (no quick way first). Before CPython
// 3.8 keyword values may be lent: such a call goes through PyShCall_Method.
PyObject* PyShCall_General(const PyShMethod& method, PyObject* self, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames);

// One form of the quick way of a positional call: true when the walk ends
// there, with `called` set and the raw result in `result` when the form was
// called; false when the form is refused and the next is tried. A form the
// quick way is not sure of ends the walk uncalled: the general way then
// starts from the first form again (the quick way leaves nothing behind
// until it calls).
__attribute__((always_inline)) inline bool PyShQuick_Try(const PyShOverload& overload,
                                                         void* const* entries, void* target,
                                                         PyObject* const* args, Py_ssize_t nargs,
                                                         PyShArgSlot& result, bool& called) {
    if (static_cast<std::size_t>(nargs) != overload.argc)
        return false;  // refused by count
    if (overload.quick == nullptr)
        return true;
    const PyShQuickOutcome quick =
        overload.quick(overload, entries[overload.slot], target, args, result);
    called = quick == PyShQuickOutcome::Called;
    return quick != PyShQuickOutcome::Refused;
}
// The same for a method's form, its result made in `out` when it was called.
__attribute__((always_inline)) inline bool PyShQuick_Step(const PyShOverload& overload,
                                                          void* const* entries, void* target,
                                                          PyObject* const* args, Py_ssize_t nargs,
                                                          PyObject*& out, bool& called) {
    PyShArgSlot result;
    if (!PyShQuick_Try(overload, entries, target, args, nargs, result, called))
        return false;
    if (called)
        out = PyShResult_ToPy(overload.result, result);
    return true;
}

// The arguments of a keyword call bound to a form's parameters for the
// quick way: 1 with `items` filled, 0 when the form's counts or names do
// not fit, -1 with an error set (the names could not be interned).
int PyShBind_Vector(const PyShOverload& overload, const PyShArgs& args, PyObject** items);
// `overload.quick(...)`, called where the compiler does not see which it is.
PyShQuickOutcome PyShQuick_CallShared(const PyShOverload& overload, void* entry, void* self,
                                      PyObject* const* items, PyShArgSlot& result);
// The longest parameter list bound for a keyword call on the quick way.
constexpr std::size_t k_pysh_quick_keyword_params = 8;
// Whether a vector call names every argument after the positional ones by
// the form's own interned names (kept once a keyword call has bound the
// form), in the parameters' order: what a call site naming its arguments
// passes. The caller's array then holds the arguments in the form's order.
__attribute__((always_inline)) inline bool PyShBind_InOrder(const PyShOverload& overload,
                                                            const PyShArgs& args) {
    PyObject* const* names = overload.keyword_cache;
    if (names == nullptr || names[0] == nullptr)
        return false;
    const Py_ssize_t nkw = PyTuple_GET_SIZE(args.kwnames);
    if (static_cast<std::size_t>(args.nargs + nkw) != overload.argc)
        return false;
    PyObject* const* keys = reinterpret_cast<PyTupleObject*>(args.kwnames)->ob_item;
    names += args.nargs;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        if (keys[k] != names[k])
            return false;
    }
    return true;
}
// A form bound for the quick way of a keyword call: Called with `bound`
// pointing at its arguments (the caller's array, or `items` filled);
// Refused, Unsure (no quick call, or too many parameters) or Ended (an
// error is set) otherwise.
__attribute__((always_inline)) inline PyShQuickOutcome PyShQuick_Bind(const PyShOverload& overload,
                                                                      const PyShArgs& args,
                                                                      PyObject** items,
                                                                      PyObject* const*& bound) {
    if (overload.quick == nullptr || overload.argc > k_pysh_quick_keyword_params)
        return PyShQuickOutcome::Unsure;
    bound = args.items;
    if (PyShBind_InOrder(overload, args))
        return PyShQuickOutcome::Called;
    const int fits = PyShBind_Vector(overload, args, items);
    if (fits <= 0)
        return fits == 0 ? PyShQuickOutcome::Refused : PyShQuickOutcome::Ended;
    bound = items;
    return PyShQuickOutcome::Called;
}
// PyShQuick_Try for a keyword call (CPython 3.8 on: the caller holds the
// keyword values); an error while binding ends the walk with `ended` set.
__attribute__((always_inline)) inline bool PyShQuick_KeywordTry(const PyShOverload& overload,
                                                                void* const* entries,
                                                                void* target,
                                                                const PyShArgs& args,
                                                                PyShArgSlot& result, bool& called,
                                                                bool& ended) {
    PyObject* items[k_pysh_quick_keyword_params];
    PyObject* const* given = nullptr;
    const PyShQuickOutcome bound = PyShQuick_Bind(overload, args, items, given);
    if (bound == PyShQuickOutcome::Ended) {
        ended = true;
        return true;
    }
    if (bound != PyShQuickOutcome::Called)
        return bound != PyShQuickOutcome::Refused;
    // The form's quick call stays out of line (shared by the forms of its
    // signature): keyword calls are the rarer ones.
    called = PyShQuick_CallShared(overload, entries[overload.slot], target, given, result) ==
             PyShQuickOutcome::Called;
    return true;
}
// PyShQuick_Step for a keyword call; an error while binding ends the walk
// with `called` set and `out` NULL.
__attribute__((always_inline)) inline bool PyShQuick_KeywordStep(const PyShOverload& overload,
                                                                 void* const* entries,
                                                                 void* target,
                                                                 const PyShArgs& args,
                                                                 PyObject*& out, bool& called) {
    PyShArgSlot result;
    bool ended = false;
    if (!PyShQuick_KeywordTry(overload, entries, target, args, result, called, ended))
        return false;
    if (ended)
        called = true;
    else if (called)
        out = PyShResult_ToPy(overload.result, result);
    return true;
}

// PyShCall_Method of a call without keywords for a generated method of N
// forms, in a function of its own that walks the unit's record form by
// form, so that each form's quick call is known where it is made and taken
// in line: an instance method's forms are tried the quick way (without the
// keyword binding and the inherited forms of the whole dispatch), then the
// general way from the first form.
template <const PyShMethod& M, std::size_t... I>
__attribute__((always_inline)) inline PyObject* PyShCall_PositionalForms(
    PyObject* self, PyObject* const* args, Py_ssize_t nargs, std::index_sequence<I...>) {
    if (M.is_static || M.inherited != nullptr)
        return PyShCall_Method(M, self, args, nargs, nullptr);
    // Opened before the handle is read: a form's tests may run Python code
    // that re-initialises self, and the handle it gives up stays alive for
    // the forms after it and their call.
    PyShCallScope scope;
    void* const* entries = M.slots();
    void* target = wrpPye_tybm_handle(self);
    PyObject* out = nullptr;
    bool called = false;
    (PyShQuick_Step(M.overloads[I], entries, target, args, nargs, out, called) || ...);
    return called ? out : PyShCall_General(M, self, args, nargs, nullptr);
}
template <const PyShMethod& M, std::size_t N>
__attribute__((noinline)) PyObject* PyShCall_PositionalOf(PyObject* self, PyObject* const* args,
                                                          Py_ssize_t nargs) {
    return PyShCall_PositionalForms<M>(self, args, nargs, std::make_index_sequence<N>());
}

// Its keyword call, the same way (from CPython 3.8 on, where the caller
// holds the keyword values; before, PyShCall_Method holds them first).
template <const PyShMethod& M, std::size_t... I>
__attribute__((always_inline)) inline PyObject* PyShCall_KeywordForms(
    PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
    std::index_sequence<I...>) {
    if (PY_VERSION_HEX < 0x03080000 || M.is_static || M.inherited != nullptr)
        return PyShCall_Method(M, self, args, nargs, kwnames);
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    PyShCallScope scope;  // as in PyShCall_PositionalForms
    void* const* entries = M.slots();
    void* target = wrpPye_tybm_handle(self);
    PyObject* out = nullptr;
    bool called = false;
    (PyShQuick_KeywordStep(M.overloads[I], entries, target, vector, out, called) || ...);
    return called ? out : PyShCall_General(M, self, args, nargs, kwnames);
}
template <const PyShMethod& M, std::size_t N>
__attribute__((noinline)) PyObject* PyShCall_KeywordsOf(PyObject* self, PyObject* const* args,
                                                        Py_ssize_t nargs, PyObject* kwnames) {
    return PyShCall_KeywordForms<M>(self, args, nargs, kwnames, std::make_index_sequence<N>());
}

// A generated method's entry point (the vector form), without a frame of
// its own.
template <const PyShMethod& M, std::size_t N>
inline PyObject* PyShCall_Vector(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
    if (kwnames == nullptr || PyTuple_GET_SIZE(kwnames) == 0)
        return PyShCall_PositionalOf<M, N>(self, args, nargs);
    return PyShCall_KeywordsOf<M, N>(self, args, nargs, kwnames);
}

// Instance properties: the closure of the getset row.
struct PyShProperty {
    const char* name;
    PyShHostSlots slots;
    const PyShOverload* get;
    const PyShOverload* set;  // NULL: read-only
};
PyObject* PyShProperty_Get(PyObject* self, void* closure);
int PyShProperty_Set(PyObject* self, PyObject* value, void* closure);
// The getter record's call under a call scope (`self` NULL: a static getter),
// and its result.
__attribute__((always_inline)) inline PyObject* PyShGetter_Call(const PyShOverload& get,
                                                                void* const* entries,
                                                                void* self) {
    PyShCallScope scope;
    PyShArgSlot result;
    result.i64 = 0;
    get.thunk(entries[get.slot], self, nullptr, &result);
    return PyShResult_ToPy(get.result, result);
}
// A property's value (PyShProperty_Get).
__attribute__((always_inline)) inline PyObject* PyShProperty_Read(const PyShProperty& property,
                                                                  PyObject* self) {
    return PyShGetter_Call(*property.get, property.slots(), wrpPye_tybm_handle(self));
}
// A generated property's getter, a function of its own that reads the
// unit's record where it is.
template <const PyShProperty& P>
PyObject* PyShProperty_GetOf(PyObject* self, void*) {
    return PyShProperty_Read(P, self);
}

// Static fields: the closure of the static-field record.
struct PyShStaticField {
    PyShInvalidate invalidate;
    PyShHostSlots slots;
    const PyShOverload* get;
};
PyObject* PyShStaticField_Get(PyObject* ignored, void* closure);
// A static field's value after its class's validity gate
// (PyShStaticField_Get).
__attribute__((always_inline)) inline PyObject* PyShStaticField_Read(const PyShStaticField& field) {
    if (field.invalidate() != 0)
        return nullptr;
    return PyShGetter_Call(*field.get, field.slots(), nullptr);
}
// A generated static field's getter, as PyShProperty_GetOf.
template <const PyShStaticField& F>
PyObject* PyShStaticField_GetOf(PyObject*, void*) {
    return PyShStaticField_Read(F);
}
// A call of a wrapper type in the vector form (the signature of CPython's
// vectorcall): a new object of `type`, initialised by the constructors
// `ctors` as tp_new and tp_init would, or NULL with an error set.
using PyShConstructFn = PyObject* (*)(PyObject* type, PyObject* const* args, size_t nargsf,
                                      PyObject* kwnames);
// Its parts: a new wrapper of `type` holding the handle a constructor
// returned into `result` (a struct handle when `is_struct`), or NULL with an
// error set; and the construction the general way (tp_new, then tp_init's
// dispatch).
void PyShClass_NoHandle(PyTypeObject* type);  // the error of a constructor that returned none
// Whether a constructor of `type` returned a handle into `result` without
// an error: otherwise the error is set (RuntimeError when it reported none)
// and what came back with the error given back.
__attribute__((always_inline)) inline bool PyShClass_HandleCame(PyTypeObject* type, bool is_struct,
                                                                PyShArgSlot& result) {
    if (PyErr_Occurred()) {
        PyShClrHandle_Release(result.handle, is_struct);
        return false;
    }
    if (result.handle == nullptr) {
        PyShClass_NoHandle(type);
        return false;
    }
    return true;
}
__attribute__((always_inline)) inline PyObject* PyShClass_Adopt(PyTypeObject* type, bool is_struct,
                                                                PyShArgSlot& result) {
    if (!PyShClass_HandleCame(type, is_struct, result))
        return nullptr;
    PyObject* self = PyShClass_Alloc(type);
    if (self == nullptr) {
        PyShClrHandle_Release(result.handle, is_struct);
        return nullptr;
    }
    PyShClrObject_Take(self, result.handle);
    return self;
}
PyObject* PyShClass_ConstructGeneral(const PyShMethod& ctors, PyTypeObject* type,
                                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// A generated type's PyShConstructFn over its N constructors, in line in
// it: a call takes the quick way (a keyword call from CPython 3.8 on), and
// the object is made once the handle is there, so no Python code can meet
// it without one.
template <const PyShClassSpec& S, const PyShMethod& C, std::size_t... I>
__attribute__((always_inline)) inline PyObject* PyShClass_ConstructForms(
    PyObject* type, PyObject* const* args, size_t nargsf, PyObject* kwnames,
    std::index_sequence<I...>) {
    if (S.invalidate() != 0)
        return nullptr;
    PyTypeObject* const cls = reinterpret_cast<PyTypeObject*>(type);
    // The caller owns the argument array, keyword values included, for the
    // whole call: nothing Python code reaches can drop them.
    const Py_ssize_t nargs =
        static_cast<Py_ssize_t>(nargsf & ~(size_t{1} << (8 * sizeof(size_t) - 1)));
    if (C.inherited == nullptr) {
        void* const* entries = C.slots();
        PyShArgSlot result;
        bool called = false;
        {
            // What the managed call lends stays alive until it is over.
            PyShCallScope scope;
            if (kwnames == nullptr) {
                (PyShQuick_Try(C.overloads[I], entries, nullptr, args, nargs, result, called) ||
                 ...);
            } else if (PY_VERSION_HEX >= 0x03080000) {
                const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
                bool ended = false;
                (PyShQuick_KeywordTry(C.overloads[I], entries, nullptr, vector, result, called,
                                      ended) ||
                 ...);
                if (ended)
                    return nullptr;
            }
        }
        if (called)
            return PyShClass_Adopt(cls, S.is_struct, result);
    }
    return PyShClass_ConstructGeneral(C, cls, args, nargs, kwnames);
}
template <const PyShClassSpec& S, const PyShMethod& C, std::size_t N>
PyObject* PyShClass_Construct(PyObject* type, PyObject* const* args, size_t nargsf,
                              PyObject* kwnames) {
    return PyShClass_ConstructForms<S, C>(type, args, nargsf, kwnames,
                                          std::make_index_sequence<N>());
}
// The exported validity query of a generated type: the flag, and the text
// when it is set.
inline bool PyShHostState_Query(const PyHostState& state, std::string& text) {
    if (state.not_valid)
        text = state.message;
    return state.not_valid;
}
