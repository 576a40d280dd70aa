// The trials of the dispatcher's general way (dispatch/py_gen_trials.h):
// one form tried on a call's arguments, the messages of the refused forms
// made by CPython's own parser, the general way over a member's forms, and
// what a form's call returns made a Python value.
#include "dispatch/py_gen_trials.h"

#include <array>
#include <tuple>
#include <utility>

#include "dispatch/py_gen_keywords.h"
#include "dispatch/py_gen_thunks.h"
#include "errors/py_exception_chaining.h"

namespace pysh::detail {

namespace {

// --------------------------------------------------------------------------
// Messages of refused trials: CPython's argument parser run over the
// parameters, one (converter, address) pair each, spread from the arrays by
// one instantiation per count.

using ConverterArg = int (*)(PyObject*, void*);
using ParseFn = int (*)(PyObject*, PyObject*, const char*, const char* const*,
                        const ConverterArg*, void* const*);

template <std::size_t... I>
int parse_n(PyObject* args, PyObject* kwds, const char* format, const char* const* keywords,
            const ConverterArg* converters, void* const* addresses, std::index_sequence<I...>) {
    auto pairs = std::tuple_cat(std::make_tuple(converters[I], addresses[I])...);
    return std::apply(
        [&](auto... items) {
            return PyArg_ParseTupleAndKeywords(args, kwds, format, const_cast<char**>(keywords),
                                               items...);
        },
        pairs);
}

template <std::size_t N>
int parse_count(PyObject* args, PyObject* kwds, const char* format, const char* const* keywords,
                const ConverterArg* converters, void* const* addresses) {
    return parse_n(args, kwds, format, keywords, converters, addresses,
                   std::make_index_sequence<N>());
}

template <std::size_t... N>
constexpr std::array<ParseFn, sizeof...(N)> make_parsers(std::index_sequence<N...>) {
    return {{&parse_count<N>...}};
}

constexpr auto k_parsers = make_parsers(std::make_index_sequence<k_max_params + 1>());

// The arguments of a call as CPython's parser takes them: the tuple form's
// own tuple and dict, or both built from the vector form. Made only for
// messages.
class ParserArgs {
public:
    explicit ParserArgs(const PyShArgs& args) {
        if (args.tuple != nullptr) {
            // The caller's keyword dict is copied: the converters that
            // word the messages may change it.
            m_tuple = args.tuple;
            Py_INCREF(m_tuple);
            if (args.kwds != nullptr && (m_kwds = PyDict_Copy(args.kwds)) == nullptr)
                Py_CLEAR(m_tuple);
            return;
        }
        m_tuple = PyTuple_New(args.nargs);
        if (m_tuple == nullptr)
            return;
        for (Py_ssize_t i = 0; i < args.nargs; ++i) {
            Py_INCREF(args.items[i]);
            PyTuple_SET_ITEM(m_tuple, i, args.items[i]);
        }
        if (args.kwnames == nullptr || PyTuple_GET_SIZE(args.kwnames) == 0)
            return;
        m_kwds = PyDict_New();
        if (m_kwds == nullptr || !each_keyword(args, [&](PyObject* key, PyObject* value) {
                return PyDict_SetItem(m_kwds, key, value) == 0;
            })) {
            Py_CLEAR(m_tuple);
        }
    }
    ~ParserArgs() {
        Py_XDECREF(m_tuple);
        Py_XDECREF(m_kwds);
    }
    ParserArgs(const ParserArgs&) = delete;
    ParserArgs& operator=(const ParserArgs&) = delete;
    // NULL with an error set when building failed.
    PyObject* tuple() const { return m_tuple; }
    PyObject* kwds() const { return m_kwds; }

private:
    PyObject* m_tuple = nullptr;
    PyObject* m_kwds = nullptr;
};

// Sets the error that `overload` gives for these arguments: CPython's parser
// runs the form's own converters (a wrapper of another class asks the
// managed side, as in a call), so the text is the parser's for counts and
// keywords, or the refusing converter's. False when that error must end the
// dispatch instead (a converter's managed query failed, an interrupt or
// MemoryError, or the arguments could not be rebuilt).
bool raise_refusal(const PyShOverload& overload, const ParserArgs& parser_args) {
    if (parser_args.tuple() == nullptr)
        return false;
    PyObject* args = parser_args.tuple();
    PyObject* kwds = parser_args.kwds();
    if (overload.argc > k_max_params) {
        PyErr_SetString(PyExc_SystemError, "too many parameters for the dispatcher");
        return true;
    }
    TrialSlots slots(overload);
    ConverterArg converters[k_max_params];
    void* addresses[k_max_params];
    for (std::size_t i = 0; i < overload.argc; ++i) {
        converters[i] = overload.params[i].convert;
        addresses[i] = &slots.get()[i];
    }
    const uint64_t mark = PyShConv_QueryMark();
    if (k_parsers[overload.argc](args, kwds, overload.format, overload.keywords, converters,
                                 addresses) &&
        !PyErr_Occurred())
        PyErr_SetString(PyExc_TypeError, "the arguments do not fit this form");
    return !PyShConv_QueryFailedSince(mark) && !PyShConv_ErrorEndsCall();
}

}  // namespace

// --------------------------------------------------------------------------
// One trial: a form's call with converted arguments

Trial try_overload(const PyShOverload& overload, void* const* entries, void* self,
                   const PyShArgs* args, PyShArgSlot& result) {
    if (overload.argc > k_max_params)
        return Trial::Refused;
    PyObject* items[k_max_params];
    const int bound = bind(overload, *args, items);
    if (bound <= 0)
        return bound == 0 ? Trial::Refused : Trial::Ended;
    for (std::size_t i = 0; i < overload.argc; ++i) {
        const PyShParam& param = overload.params[i];
        if ((param.accepts != nullptr && !param.accepts(items[i])) ||
            (param.may_convert != nullptr && !param.may_convert(items[i])))
            return Trial::Refused;
    }
    TrialSlots slots(overload);
    PyShArgSlot* args_slots = slots.get();
    const uint64_t mark = PyShConv_QueryMark();
    for (std::size_t i = 0; i < overload.argc; ++i) {
        if (!overload.params[i].convert(items[i], &args_slots[i])) {
            if (!PyErr_Occurred())
                return Trial::Refused;
            return PyShConv_QueryFailedSince(mark) || PyShConv_ErrorEndsCall() ? Trial::Ended
                                                                               : Trial::Failed;
        }
    }
    if (overload.result.kind == PyShResKind::ByRef)
        PyShByRef_Call(overload, entries[overload.slot], self, args_slots, result);
    else
        invoke(overload, entries, self, args_slots, result);
    return Trial::Called;
}

// --------------------------------------------------------------------------
// The failures of the refused forms and their messages

PyObject* fetch_value() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (type != nullptr && (!PyErr_GivenExceptionMatches(type, PyExc_Exception) ||
                            PyErr_GivenExceptionMatches(type, PyExc_MemoryError))) {
        PyErr_Restore(type, value, traceback);
        return nullptr;
    }
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    if (value == nullptr) {
        Py_INCREF(Py_None);
        value = Py_None;
    }
    return value;
}

void FailureList::raise() {
    ParserArgs parser_args(*m_args);
    if (parser_args.tuple() == nullptr)
        return;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_items[i].value != nullptr)
            continue;
        if (!raise_refusal(*m_items[i].refused, parser_args))
            return;
        m_items[i].value = fetch_value();
        if (m_items[i].value == nullptr)
            return;
    }
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(m_count));
    if (list == nullptr)
        return;
    for (std::size_t i = 0; i < m_count; ++i) {
        PyObject* value = m_items[i].value;
        PyObject* text = PyObject_Str(value);
        if (text == nullptr) {
            Py_DECREF(list);
            return;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
    }
    PyObject* error = PyObject_CallFunctionObjArgs(PyExc_TypeError, list, nullptr);
    Py_DECREF(list);
    if (error == nullptr)
        return;
    PyObject* cause = first_cause();
    if (cause != nullptr) {
        Py_INCREF(cause);
        PyException_SetCause(error, cause);  // steals
        Py_INCREF(cause);
        PyException_SetContext(error, cause);  // steals
    }
    Py_INCREF(PyExc_TypeError);
    PyErr_Restore(PyExc_TypeError, error, nullptr);
}

PyObject* FailureList::first_cause() const {
    for (std::size_t i = 0; i < m_count; ++i) {
        PyObject* value = m_items[i].value;
        if (!PyExceptionInstance_Check(value))
            continue;
        PyObject* cause = PyException_GetCause(value);
        if (cause != nullptr) {
            Py_DECREF(cause);
            return value;
        }
    }
    return nullptr;
}

bool raise_single_refusal(const PyShOverload& overload, const PyShArgs& args) {
    ParserArgs parser_args(args);
    return raise_refusal(overload, parser_args);
}

// --------------------------------------------------------------------------
// The general way: every form tried in order, from the first

namespace {

// Whether a call passes no argument at all (NULL: a method without
// parameters, which is called without binding).
bool no_arguments(const PyShArgs* args) {
    if (args == nullptr)
        return true;
    if (args->nargs != 0)
        return false;
    if (args->kwnames != nullptr && PyTuple_GET_SIZE(args->kwnames) != 0)
        return false;
    return args->kwds == nullptr || PyDict_Size(args->kwds) == 0;
}

// The general way over several forms: every form of `method` and of the
// methods it inherits, in order; true when one was called, false with an
// error pending.
bool general_forms(const PyShMethod& method, void* const* entries, void* self,
                   const PyShArgs* args, PyShArgSlot& result, const PyShOverload*& chosen) {
    // Every form is tried on the target read once: a wrapper that a form's
    // conversion re-initialises keeps its old handle valid for the later
    // forms too.
    PyShCallScope scope;
    FailureList failures(args);
    bool called = false;
    const bool stopped = PyShForms_Walk(method, entries, [&](const PyShOverload& overload,
                                                           void* const* set_entries) {
        chosen = &overload;
        const Trial trial = try_overload(overload, set_entries, self, args, result);
        called = trial == Trial::Called;
        return called || trial == Trial::Ended || !failures.keep(trial, overload);
    });
    if (stopped)
        return called;
    failures.raise();
    return false;
}

// The general way of arguments whose keyword values are the call's own.
bool general_owned(const PyShMethod& method, void* const* entries, void* self,
                   const PyShArgs* args, PyShArgSlot& result, const PyShOverload*& chosen) {
    if (method.count != 1 || method.inherited != nullptr)
        return general_forms(method, entries, self, args, result, chosen);
    chosen = &method.overloads[0];
    const Trial trial = try_overload(*chosen, entries, self, args, result);
    if (trial == Trial::Refused)
        raise_single_refusal(*chosen, *args);
    return trial == Trial::Called;
}

}  // namespace

__attribute__((noinline)) bool general_way(const PyShMethod& method, void* const* entries,
                                           void* self, const PyShArgs* args, PyShArgSlot& result,
                                           const PyShOverload*& chosen) {
    // The no-arguments road: a call without arguments of a method whose
    // first form has no parameters is that form's call, whatever the forms
    // after it: its trial binds nothing and converts nothing.
    if (method.count != 0 && method.overloads[0].argc == 0 &&
        method.overloads[0].result.kind != PyShResKind::ByRef && no_arguments(args)) {
        PyShCallScope scope;
        chosen = &method.overloads[0];
        invoke(*chosen, entries, self, nullptr, result);
        return true;
    }
    // Keywords that CPython may lend from a dict are held first; a call
    // without them (every positional call) dispatches as it is.
    if (args == nullptr ||
        (args->kwds == nullptr && !(k_vector_keywords_borrowed && args->kwnames != nullptr)))
        return general_owned(method, entries, self, args, result, chosen);
    LentKeywords lent(args);
    if (lent.failed())
        return false;
    return general_owned(method, entries, self, args, result, chosen);
}

}  // namespace pysh::detail

// --------------------------------------------------------------------------
// Results of a form's call, and a sized byte[] argument's test

PyObject* PyShResult_Convert(const PyShResult& result, PyShArgSlot& slot) {
    return PyShResult_ToPy(result, slot);
}

void PyShResult_Drop(const PyShResult& result, PyShArgSlot& slot) {
    if (result.kind == PyShResKind::Handle)
        PyShClrHandle_Release(slot.handle, 0);
    else if (result.kind == PyShResKind::Object || result.kind == PyShResKind::ByRef)
        Py_XDECREF(slot.object);
    else if (result.kind == PyShResKind::Record && result.release != nullptr)
        result.release(slot.raw);
}

bool PyShBytes_SizeFits(int32_t size, PyShArgSlot& data) {
    const PyBytesArg* bytes = reinterpret_cast<PyBytesArgBuilder*>(data.raw)->get_info();
    const int32_t length = bytes->length < 0 ? 0 : bytes->length;
    if (size >= 0 && size <= length)
        return true;
    PyErr_Format(PyExc_ValueError, "size %d does not fit a buffer of %d bytes",
                 static_cast<int>(size), static_cast<int>(length));
    return false;
}
