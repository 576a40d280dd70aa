/*
 * Runs Python calls on managed objects from tables: an overload record names its parameters, their
 * converters, an entry slot and a result kind, and the code here interprets it. A call parses the
 * Python arguments into raw slots, lets the overload's thunk call the managed entry point, and
 * turns the raw result slot into a Python object. With several overloads, a parse failure moves on
 * to the next candidate, while a call that was made ends the search even if it raised. Properties
 * and static fields share the calling and converting steps but bypass the overload search. The
 * class helpers at the end do type checks and casts through a block of consecutive entries in the
 * class's slot table.
 */
#include "py_gen_dispatch.h"

#include "py_cast_result.h"

#include <array>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

#include "py_clr_object.h"
#include "py_descr.h"
#include "py_exception_chaining.h"
#include "py_exception_extensions.h"
#include "py_gen_byref.h"
#include "py_sibling_modules.h"

namespace {

// The longest parameter list the argument parser is spread over.
constexpr std::size_t k_max_params = 16;

// Reads the handle without any type check, so the object must have the PyClrObject layout. The
// object keeps the handle; the caller just borrows it.
void* handle_of(PyObject* obj) {
    return reinterpret_cast<PyClrObject*>(obj)->handle;
}

// --------------------------------------------------------------------------
// Argument slots of one trial: prepared before parsing, released on every
// path.

class TrialSlots {
public:
    // Builders are constructed in place inside the raw slot bytes, so the converter finds a live
    // object there. The other kinds are plain data and start zeroed, apart from the -1 length of a
    // string slot.
    explicit TrialSlots(const PyShOverload& overload) : m_overload(overload) {
        for (std::size_t i = 0; i < overload.argc; ++i) {
            std::memset(&m_args[i], 0, sizeof(PyShArgSlot));
            switch (overload.params[i].prep) {
            case PyShArgPrep::Zero:
                break;
            case PyShArgPrep::String:
                m_args[i].string.length = -1;
                break;
            case PyShArgPrep::Interim:
                new (m_args[i].raw) PyInterimArgBuilder();
                break;
            case PyShArgPrep::Bytes:
                new (m_args[i].raw) PyBytesArgBuilder();
                break;
            }
        }
    }
    // Placement new has no automatic counterpart, so the builders are destroyed by hand. The same
    // `prep` value decides construction and destruction; the two switches must stay in step when a
    // kind is added.
    ~TrialSlots() {
        for (std::size_t i = 0; i < m_overload.argc; ++i) {
            if (m_overload.params[i].prep == PyShArgPrep::Interim)
                reinterpret_cast<PyInterimArgBuilder*>(m_args[i].raw)->~PyInterimArgBuilder();
            else if (m_overload.params[i].prep == PyShArgPrep::Bytes)
                reinterpret_cast<PyBytesArgBuilder*>(m_args[i].raw)->~PyBytesArgBuilder();
        }
    }
    // A copy would run the builders' destructors twice on the same contents.
    TrialSlots(const TrialSlots&) = delete;
    TrialSlots& operator=(const TrialSlots&) = delete;
    PyShArgSlot* get() { return m_args; }

private:
    const PyShOverload& m_overload;
    PyShArgSlot m_args[k_max_params];
};

// --------------------------------------------------------------------------
// Parsing: CPython's argument parser with one (converter, address) pair per
// parameter, spread from the table by one instantiation per count.

using ConverterArg = int (*)(PyObject*, void*);
using ParseFn = int (*)(PyObject*, PyObject*, const PyShOverload&, PyShArgSlot*);

// Flattens the table into the variable arguments CPython expects. With two parameters the call
// ends in convert0, &slots[0], convert1, &slots[1], so the overload's format must hold one "O&"
// for each parameter, in the same order as `params`.
template <std::size_t... I>
int parse_n(PyObject* args, PyObject* kwds, const PyShOverload& overload, PyShArgSlot* slots,
            std::index_sequence<I...>) {
    // The casts fix the exact types passed through the C variable argument list, where no
    // conversion to a parameter type takes place.
    auto pairs = std::tuple_cat(std::make_tuple(static_cast<ConverterArg>(overload.params[I].convert),
                                                static_cast<void*>(&slots[I]))...);
    return std::apply(
        [&](auto... items) {
            return PyArg_ParseTupleAndKeywords(args, kwds, overload.format,
                                               const_cast<char**>(overload.keywords),
                                               items...);
        },
        pairs);
}

// Gives each parameter count a function with the same signature, so that a run-time count can
// select it from an array.
template <std::size_t N>
int parse_count(PyObject* args, PyObject* kwds, const PyShOverload& overload, PyShArgSlot* slots) {
    return parse_n(args, kwds, overload, slots, std::make_index_sequence<N>());
}

template <std::size_t... N>
constexpr std::array<ParseFn, sizeof...(N)> make_parsers(std::index_sequence<N...>) {
    return {{&parse_count<N>...}};
}

// Holds 17 parsers, for 0 to 16 parameters, so the parameter count is itself the index. Raising
// k_max_params enlarges this table and the slot array together.
constexpr auto k_parsers = make_parsers(std::make_index_sequence<k_max_params + 1>());

// 1 parsed; 0 with the parser's or a converter's error pending. A call
// without an argument tuple (a METH_NOARGS form) has nothing to parse.
int parse(PyObject* args, PyObject* kwds, const PyShOverload& overload, PyShArgSlot* slots) {
    if (args == nullptr)
        return 1;
    // Guards the table index below. A count of 0 is still parsed when there is a tuple, which
    // makes CPython reject surplus arguments.
    if (overload.argc > k_max_params) {
        PyErr_SetString(PyExc_SystemError, "too many parameters for the dispatcher");
        return 0;
    }
    return k_parsers[overload.argc](args, kwds, overload, slots);
}

// --------------------------------------------------------------------------
// Results

// Gives back what a managed call returned when it also left an error.
void drop_result(const PyShResult& result, PyShArgSlot& slot) {
    // Handles and Python objects are owned by the result slot and have to be given back. The
    // remaining kinds hold plain values, for which nothing is done.
    if (result.kind == PyShResKind::Handle)
        PyShClrHandle_Release(slot.handle, 0);
    else if (result.kind == PyShResKind::Object || result.kind == PyShResKind::ByRef)
        Py_XDECREF(slot.object);
}

// The Python value of a native result; NULL when an error is pending after
// the call (the result is then given back).
PyObject* convert_result(const PyShResult& result, PyShArgSlot& slot) {
    // The error check comes before the kind is looked at, because a Python function must not
    // return a value with an error set. It also covers a failed by-reference finish, which leaves
    // a null object and a pending error.
    if (PyErr_Occurred()) {
        drop_result(result, slot);
        return nullptr;
    }
    switch (result.kind) {
    case PyShResKind::Void:
        Py_RETURN_NONE;
    case PyShResKind::Handle:
        // The meaning of `convert` depends on the kind: here it is a function taking a handle, for
        // Record a function taking an address, and for ByRef a PyShByRefSpec. Pairing a kind with
        // the wrong pointer would compile and then fail at run time.
        return reinterpret_cast<PyObject* (*)(void*)>(const_cast<void*>(result.convert))(slot.handle);
    case PyShResKind::Object:
        // A null object without an error would make CPython raise a SystemError about a missing
        // exception, so an error is set here. A non-null object is passed on with its reference.
        if (slot.object == nullptr)
            PyErr_SetString(PyExc_RuntimeError, "the managed side returned no object");
        return slot.object;
    case PyShResKind::Int32:
        return PyLong_FromLong(slot.i32);
    case PyShResKind::Int16:
        return PyLong_FromLong(slot.i16);
    case PyShResKind::UInt8:
        return PyLong_FromUnsignedLong(slot.u8);
    case PyShResKind::Int64:
        return PyLong_FromLongLong(slot.i64);
    case PyShResKind::Bool:
        // The managed boolean is read as one byte, and any nonzero value becomes True.
        return PyBool_FromLong(slot.u8);
    case PyShResKind::Single:
        return PyFloat_FromDouble(static_cast<double>(slot.f32));
    case PyShResKind::Double:
        return PyFloat_FromDouble(slot.f64);
    case PyShResKind::Record:
        // The record lies in the slot itself, so the converter receives the slot's address, which
        // is valid during this call.
        return reinterpret_cast<PyObject* (*)(const void*)>(const_cast<void*>(result.convert))(slot.raw);
    case PyShResKind::ByRef:
        // Finished while the arguments lived: the result, out values pushed.
        return slot.object;
    }
    PyErr_SetString(PyExc_SystemError, "unknown result kind");
    return nullptr;
}

// Calls the overload's entry point with converted arguments.
void invoke(const PyShOverload& overload, void* const* entries, void* self, PyShArgSlot* args,
            PyShArgSlot& result) {
    // Clearing the whole slot first means that a thunk which writes nothing, or just the low
    // bytes, leaves zeros behind and not stack contents that could be taken for a handle.
    std::memset(&result, 0, sizeof result);
    overload.thunk(entries[overload.slot], self, args, &result);
}

// --------------------------------------------------------------------------
// Overload dispatch. A trial either ends the dispatch (its call was made:
// `done`), or fails to parse, leaving its error pending.

struct Outcome {
    bool done;
    PyShArgSlot result;
};

// False means the arguments did not fit and no managed code of this overload was called. True
// means the call was made, and an error may still be pending; the caller learns that from the
// result conversion.
bool try_overload(const PyShOverload& overload, void* const* entries, void* self,
                  PyObject* args, PyObject* kwds, PyShArgSlot& result) {
    TrialSlots slots(overload);
    if (!parse(args, kwds, overload, slots.get()))
        return false;
    invoke(overload, entries, self, slots.get(), result);
    // By-reference results must be finished before `slots` is destroyed on return, since the out
    // values live in the argument slots. Other kinds are converted later by the caller, from
    // `result` alone.
    if (overload.result.kind == PyShResKind::ByRef)
        PyShByRef_Finish(*static_cast<const PyShByRefSpec*>(overload.result.convert), slots.get(),
                         result);
    return true;
}

// The value of the pending error, its type and traceback released.
PyObject* fetch_value() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    // Normalizing turns a lazily stored message into a real exception instance, so its str gives
    // the text a user would see.
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    if (value == nullptr) {
        Py_INCREF(Py_None);
        value = Py_None;
    }
    return value;
}

// Kept failure values of the overloads tried so far.
class FailureList {
public:
    FailureList() = default;
    FailureList(const FailureList&) = delete;
    FailureList& operator=(const FailureList&) = delete;
    ~FailureList() {
        for (std::size_t i = 0; i < m_count; ++i)
            Py_DECREF(m_values[i]);
    }
    // Takes over the reference in both cases. Beyond 64 failures the value is released and does
    // not appear in the final message.
    void keep(PyObject* value) {
        if (m_count < k_capacity)
            m_values[m_count++] = value;
        else
            Py_DECREF(value);
    }
    // TypeError whose single argument is the list of the kept values' str.
    void raise() {
        // If building the list or a text fails, that error stays pending in place of the
        // TypeError, so callers can return a failure either way. Two failed overloads give a
        // TypeError whose argument is a list of two strings.
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(m_count));
        if (list == nullptr)
            return;
        for (std::size_t i = 0; i < m_count; ++i) {
            PyObject* text = PyObject_Str(m_values[i]);
            if (text == nullptr) {
                Py_DECREF(list);
                return;
            }
            // The macro steals the reference to `text`, so it is not released here. Slots not yet
            // filled are NULL, which list deallocation accepts when an earlier return drops the
            // list.
            PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
        }
        PyErr_SetObject(PyExc_TypeError, list);
        // PyErr_SetObject took its own reference to the list.
        Py_DECREF(list);
    }

private:
    static constexpr std::size_t k_capacity = 64;
    PyObject* m_values[k_capacity] = {};
    std::size_t m_count = 0;
};

// Runs the dispatch; true when an overload was called (its raw result in
// `result`, `chosen` the overload), false with an error pending.
bool dispatch(const PyShMethod& method, void* self, PyObject* args, PyObject* kwds,
              PyShArgSlot& result, const PyShOverload*& chosen) {
    void* const* entries = method.slots();
    // With a single candidate the parser's own error is left pending, which reads better than a
    // one-item list and skips the bookkeeping.
    if (method.count == 1 && method.inherited == nullptr) {
        chosen = &method.overloads[0];
        return try_overload(*chosen, entries, self, args, kwds, result);
    }
    FailureList failures;
    // The method's own overloads are tried before the inherited ones, in table order, and the
    // first that parses wins. A more specific overload therefore has to stand before a more
    // general one.
    for (const PyShMethod* set = &method; set != nullptr; set = set->inherited) {
        // Entry numbers are relative to the set that declares them, so an inherited set needs its
        // own slot table. Using the first table would call an unrelated entry point.
        void* const* set_entries = set == &method ? entries : set->slots();
        for (std::size_t i = 0; i < set->count; ++i) {
            chosen = &set->overloads[i];
            if (try_overload(*chosen, set_entries, self, args, kwds, result))
                return true;
            // Moves the pending error into the list, which also clears it before the next trial.
            failures.keep(fetch_value());
        }
    }
    failures.raise();
    return false;
}

}  // namespace

// ----------------------------------------------------------------------------
// Calls

PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* args,
                          PyObject* kwds) {
    // A static call has no object behind it, so `invalidate` must succeed first and the target is
    // null. Instance calls pass the handle of `self` without this check.
    if (method.is_static && method.invalidate() != 0)
        return nullptr;
    return PyShCall_MethodOn(method, method.is_static ? nullptr : handle_of(self), args, kwds);
}

// Does the work for callers that already hold a handle. `chosen` is needed after the dispatch
// because the result kind belongs to the overload that was called.
PyObject* PyShCall_MethodOn(const PyShMethod& method, void* target, PyObject* args,
                            PyObject* kwds) {
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    if (!dispatch(method, target, args, kwds, result, chosen))
        return nullptr;
    return convert_result(chosen->result, result);
}

int PyShCall_Init(const PyShMethod& method, PyObject* self, PyObject* args, PyObject* kwds) {
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    // Constructors run without a target, as the managed object does not exist yet. On a parse
    // failure nothing was created and `self` is left as it was.
    if (!dispatch(method, nullptr, args, kwds, result, chosen))
        return -1;
    // A constructor that left an error gives back whatever handle it
    // returned, and the object keeps the handle it had. A second
    // construction gives the earlier handle back before keeping the new one.
    // A struct's constructors return struct handles.
    int32_t is_struct = 0;
    // Asked before the error check because both the failure path and the replacement below need
    // the flag to release a handle.
    fn_is_this_module_clr_instance(self, &is_struct);
    if (PyErr_Occurred()) {
        PyShClrHandle_Release(result.handle, is_struct);
        return -1;
    }
    void* previous = handle_of(self);
    // The new handle is stored before the old one is released, so `self` at no time refers to a
    // released handle.
    reinterpret_cast<PyClrObject*>(self)->handle = result.handle;
    if (previous != nullptr)
        PyShClrHandle_Release(previous, is_struct);
    return 0;
}

// Tries one overload and keeps two failures apart. If parsing fails, the error moves into
// `error_value` and none is pending; if the call itself fails, `error_value` is untouched and the
// error stays pending. The caller owns the value it receives.
PyObject* PyShCall_TryExported(const PyShMethod& method, std::size_t index, PyObject* self,
                               PyObject* args, PyObject* kwds, PyObject** error_value) {
    const PyShOverload& overload = method.overloads[index];
    PyShArgSlot result;
    if (!try_overload(overload, method.slots(), handle_of(self), args, kwds, result)) {
        *error_value = fetch_value();
        return nullptr;
    }
    return convert_result(overload.result, result);
}

// Tries the method's own overloads, then the forms supplied for the base, and collects all parse
// failures into one TypeError.
PyObject* PyShCall_MethodWithBase(const PyShMethod& method, PyObject* self, PyObject* args,
                                  PyObject* kwds, const PyShBaseForm* forms, std::size_t count) {
    void* const* entries = method.slots();
    FailureList failures;
    for (std::size_t i = 0; i < method.count; ++i) {
        PyShArgSlot result;
        if (try_overload(method.overloads[i], entries, handle_of(self), args, kwds, result))
            return convert_result(method.overloads[i].result, result);
        failures.keep(fetch_value());
    }
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* error_value = nullptr;
        PyObject* object = forms[i](reinterpret_cast<PyClrObject*>(self), args, kwds, &error_value);
        // NULL with no error value means the form made its call and that call raised. The search
        // ends there, so a managed exception is not hidden by trying another form.
        if (object != nullptr || error_value == nullptr)
            return object;
        failures.keep(error_value);
    }
    failures.raise();
    return nullptr;
}

// Opens the internal conversion to the by-reference code, which converts a call's own result and
// its out values by the same rules.
PyObject* PyShResult_Convert(const PyShResult& result, PyShArgSlot& slot) {
    return convert_result(result, slot);
}

void PyShResult_Drop(const PyShResult& result, PyShArgSlot& slot) {
    drop_result(result, slot);
}

// ----------------------------------------------------------------------------
// Properties and static fields

PyObject* PyShProperty_Get(PyObject* self, void* closure) {
    const PyShProperty& property = *static_cast<const PyShProperty*>(closure);
    PyShArgSlot result;
    // A getter has no parameters, so no argument slots are prepared and its thunk must not read
    // `args`.
    invoke(*property.get, property.slots(), handle_of(self), nullptr, result);
    return convert_result(property.get->result, result);
}

int PyShProperty_Set(PyObject* self, PyObject* value, void* closure) {
    const PyShProperty& property = *static_cast<const PyShProperty*>(closure);
    // Python reports `del obj.name` by calling the setter with a null value.
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot delete attribute '%s' of '%s' objects",
                     property.name, Py_TYPE(self)->tp_name);
        return -1;
    }
    const PyShOverload& setter = *property.set;
    TrialSlots slots(setter);
    // The value does not come in a tuple, so the first parameter's converter is called directly on
    // slot 0. If it fails, its error stays pending and the builders are still destroyed by
    // `slots`.
    if (!setter.params[0].convert(value, slots.get()))
        return -1;
    PyShArgSlot result;
    invoke(setter, property.slots(), handle_of(self), slots.get(), result);
    // The setter's result is not converted; the error indicator alone decides between success and
    // failure.
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* PyShStaticField_Get(PyObject*, void* closure) {
    const PyShStaticField& field = *static_cast<const PyShStaticField*>(closure);
    // Like a static method, a static field is read without an instance, so `invalidate` is checked
    // first and the target is null.
    if (field.invalidate() != 0)
        return nullptr;
    PyShArgSlot result;
    invoke(*field.get, field.slots(), nullptr, nullptr, result);
    return convert_result(field.get->result, result);
}

// Stops at the first record that fails and returns -1; the descriptors installed before it stay in
// the type.
int PyShStaticFields_Install(PyTypeObject* type, PyGetSetDef* records, std::size_t count) {
    int status = 0;
    for (std::size_t i = 0; i < count && status == 0; ++i) {
        PyObject* descriptor = PyShDescr_NewStaticField(type, &records[i]);
        if (descriptor == nullptr ||
            PyDict_SetItemString(type->tp_dict, records[i].name, descriptor) < 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_InstallStatic, type->tp_name,
                                                     records[i].name);
            status = -1;
        }
        // The dictionary holds its own reference, so this one is dropped after success and failure
        // alike. It may be null when creation failed.
        Py_XDECREF(descriptor);
    }
    // Writing to tp_dict directly bypasses the type's attribute cache, which would otherwise keep
    // serving old lookups. It runs after a failure too, as some records may already be in.
    PyType_Modified(type);
    return status;
}

// ----------------------------------------------------------------------------
// Type slots, converters and type helpers

PyObject* PyShClass_New(const PyShClassSpec& spec, PyTypeObject* type, PyObject* args,
                        PyObject* kwds) {
    if (spec.invalidate() != 0)
        return nullptr;
    PyObject* obj = PyType_GenericNew(type, args, kwds);
    // The object starts without a managed counterpart. PyShCall_Init relies on the null to tell a
    // first construction from a repeated one.
    if (obj != nullptr)
        reinterpret_cast<PyClrObject*>(obj)->handle = nullptr;
    return obj;
}

PyObject* PyShClass_RichCompare(const PyShClassSpec& spec, PyObject* self, PyObject* other,
                                int op) {
    // Compares the exact type, so an instance of a Python subclass as `other` also gives
    // NotImplemented, and Python may then try the reflected comparison.
    if (Py_TYPE(other) != spec.type)
        Py_RETURN_NOTIMPLEMENTED;
    return spec.is_struct ? wrapClrStruct_tp_richcompare(handle_of(self), handle_of(other), op)
                          : wrapClrObject_tp_richcompare(handle_of(self), handle_of(other), op);
}

// Returns 1 or 0 like an "O&" converter. None becomes a null handle, an instance of the class or a
// subclass lends its own handle, and other values are converted first and then checked by the
// managed side.
int PyShClass_ToClr(const PyShClassSpec& spec, PyObject* value, void** handle) {
    if (value == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(value, spec.type)) {
        *handle = handle_of(value);
        return 1;
    }
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(value, handle)) {
        if (spec.invalidate() != 0)
            return 0;
        using IsAssignable = int (*)(void*);
        // A successful conversion just shows that the value has some managed form; this helper
        // asks whether that form fits the class.
        const int assignable =
            reinterpret_cast<IsAssignable>(spec.slots()[spec.helpers + 4])(*handle);
        if (PyErr_Occurred())
            return 0;
        if (assignable != 0)
            return 1;
    }
    // Reached when the value has no managed form or has one of another type. `refusal` is a format
    // string and must take exactly one string, the type name.
    PyErr_Format(PyExc_TypeError, spec.refusal, Py_TYPE(value)->tp_name);
    return 0;
}

PyObject* PyShClass_ToPy(const PyShClassSpec& spec, void* handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, spec.type);
}

// The type helpers occupy five consecutive entries from `helpers`: type, cast to, reinterpret,
// cast as, is assignable. If `helpers` is 2, they are slots 2 to 6, and the assignability test is
// slot 6.
PyObject* PyShClass_TypeOf(const PyShClassSpec& spec) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* type = nullptr;
    const int status = reinterpret_cast<int (*)(void**)>(spec.slots()[spec.helpers])(&type);
    // A zero status counts as failure here just when an error is also pending; the handle is then
    // released, since no Python object takes it over.
    if (status == 0 && PyErr_Occurred()) {
        PyShClrHandle_Release(type, 0);
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type);
}

// The cast result of a status and an out handle, as `_cast_to` and
// `_cast_as` build it.
PyObject* PyShClass_CastResult(const PyShClassSpec& spec, int status, void* out) {
    // Supplies both ways to dispose of `out`, wrapping it or releasing it, and leaves the choice
    // by status to PyShCast_Result.
    return PyShCast_Result(
        status, [&] { return PyShClass_ToPy(spec, out); },
        [&] { PyShClrHandle_Release(out, 0); });
}

PyObject* PyShClass_CastTo(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    VariantArg arg = {0, nullptr};
    // A value that cannot be converted is answered with a cast result of status 0 and not with
    // NULL, so callers receive the same kind of object as from a cast that ran.
    if (!fn_conv_py_obj_to_clr_gen_handle(value, &arg))
        return PyShCastOpResult_New(0, nullptr);
    void* out = nullptr;
    using CastTo = int (*)(const VariantArg*, void**);
    const int status = reinterpret_cast<CastTo>(spec.slots()[spec.helpers + 1])(&arg, &out);
    return PyShClass_CastResult(spec, status, out);
}

// Differs from PyShClass_CastTo in its input: the value must convert to an object handle, where
// the other passes a VariantArg.
PyObject* PyShClass_CastAs(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        return PyShCastOpResult_New(0, nullptr);
    void* out = nullptr;
    using CastAs = int (*)(void*, void**);
    const int status = reinterpret_cast<CastAs>(spec.slots()[spec.helpers + 3])(handle, &out);
    return PyShClass_CastResult(spec, status, out);
}

// Returns the wrapped object itself or raises, unlike the two casts, which report through a cast
// result object.
PyObject* PyShClass_ReinterpretObj(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    if (!PyShCast_ReinterpretArgument(value, &handle))
        return nullptr;
    void* out = nullptr;
    using Reinterpret = int (*)(void*, void**);
    const int status = reinterpret_cast<Reinterpret>(spec.slots()[spec.helpers + 2])(handle, &out);
    if (status == 0 && PyErr_Occurred()) {
        PyShClrHandle_Release(out, 0);
        return nullptr;
    }
    return PyShClass_ToPy(spec, out);
}

PyObject* PyShClass_IsAssignable(const PyShClassSpec& spec, PyObject* value) {
    if (spec.invalidate() != 0)
        return nullptr;
    void* handle = nullptr;
    // A value without a managed object form cannot be assignable, so the answer is False and the
    // managed side is not asked.
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(value, &handle))
        Py_RETURN_FALSE;
    using IsAssignable = int (*)(void*);
    const int answer = reinterpret_cast<IsAssignable>(spec.slots()[spec.helpers + 4])(handle);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(answer != 0);
}

// Ignores its arguments and gives the same answer as a cast whose argument could not be converted.
PyObject* PyShClass_NoCast(PyObject*, PyObject*) {
    return PyShCastOpResult_New(0, nullptr);
}

PyObject* PyShStatic_IsAssignable(PyObject*, PyObject*) {
    Py_RETURN_FALSE;
}

// Refuses every value with a TypeError. Both type names are cut at 100 characters to bound the
// message.
PyObject* PyShStatic_ReinterpretObj(const PyShClassSpec& spec, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'",
                 Py_TYPE(value)->tp_name, spec.type->tp_name);
    return nullptr;
}
