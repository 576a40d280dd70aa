#include "dispatch/py_gen_dispatch.h"

#include "objects/py_cast_result.h"

#include <array>
#include <cstring>
#include <new>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "base/py_sibling_modules.h"
#include "dispatch/py_gen_byref.h"
#include "dispatch/py_gen_thunks.h"
#include "errors/py_exception_chaining.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"
#include "objects/py_descr.h"

namespace {

// The longest parameter list the argument parser is spread over.
constexpr std::size_t k_max_params = 16;

// Whether a fast-call method may get keyword values that only a dict holds:
// CPython 3.6 unpacks every keyword call from a dict it made for the call,
// and the first 3.7 releases unpack `f(**d)` from `d` itself, both without
// references of their own; later releases, and every one from 3.8 on, keep
// the values on a stack that holds them until the method returns.
constexpr bool k_vector_keywords_borrowed = PY_VERSION_HEX < 0x03080000;


// --------------------------------------------------------------------------
// Argument slots of one trial: prepared before parsing, released on every
// path. The trial is one call scope: what its conversions and the managed
// call lend stays alive until the slots are released.

class TrialSlots {
public:
    explicit TrialSlots(const PyShOverload& overload) : m_overload(overload) {
        for (std::size_t i = 0; i < overload.argc; ++i) {
            // Only a by-reference parameter uses the whole slot.
            const PyShArgPrep prep = overload.params[i].prep;
            const bool by_ref = prep == PyShArgPrep::ByRef || prep == PyShArgPrep::ByRefBytes;
            PyShArgSlot_Clear(&m_args[i], by_ref ? sizeof(PyShArgSlot) : PyShArgSlot_PlainSize);
            switch (prep) {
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
            case PyShArgPrep::ByRef:
            case PyShArgPrep::ByRefBytes:
                PyShByRef_Prepare(m_args[i].raw, overload.params[i].prep == PyShArgPrep::ByRefBytes);
                break;
            }
        }
    }
    ~TrialSlots() {
        for (std::size_t i = 0; i < m_overload.argc; ++i) {
            switch (m_overload.params[i].prep) {
            case PyShArgPrep::Zero:
            case PyShArgPrep::String:
                break;
            case PyShArgPrep::Interim:
                reinterpret_cast<PyInterimArgBuilder*>(m_args[i].raw)->~PyInterimArgBuilder();
                break;
            case PyShArgPrep::Bytes:
                reinterpret_cast<PyBytesArgBuilder*>(m_args[i].raw)->~PyBytesArgBuilder();
                break;
            case PyShArgPrep::ByRef:
            case PyShArgPrep::ByRefBytes:
                PyShByRef_Release(m_args[i].raw, m_overload.params[i].prep == PyShArgPrep::ByRefBytes);
                break;
            }
        }
    }
    TrialSlots(const TrialSlots&) = delete;
    TrialSlots& operator=(const TrialSlots&) = delete;
    PyShArgSlot* get() { return m_args; }

private:
    PyShCallScope m_scope;
    const PyShOverload& m_overload;
    // One slot past the parameters: the guards' slot arrays of by-reference
    // calls that take them.
    PyShArgSlot m_args[k_max_params + 1];
};

// --------------------------------------------------------------------------
// Keyword values that CPython lends from a dict, kept for a whole dispatch:
// every form's trial, the messages of the refused ones and the base forms
// read the same values, whatever a conversion does to the dict they came
// from (Python code can reach every dict that holds a value, through the
// collector's referrers). The tuple form's dict (tp_init's, tp_call's) may
// be the caller's own: the dispatch binds from a vector of its own, the
// positional items and then the keyword values, each of them referenced;
// the vector form's borrowed values are referenced where they stand.
// Positional arguments stay in the caller's frame or tuple for the whole
// call.

class LentKeywords {
public:
    // Points `args` at arguments whose keyword values are owned; failed()
    // (an error set) when they could not be.
    explicit LentKeywords(const PyShArgs*& args) {
        if (args == nullptr)
            return;
        if (args->kwds != nullptr) {
            if (PyDict_Size(args->kwds) != 0 && take_dict(*args))
                args = &m_args;
            return;
        }
        if (k_vector_keywords_borrowed && args->kwnames != nullptr) {
            m_values = args->items + args->nargs;
            m_count = PyTuple_GET_SIZE(args->kwnames);
            for (Py_ssize_t i = 0; i < m_count; ++i)
                Py_INCREF(m_values[i]);
        }
    }
    ~LentKeywords() {
        if (m_count == 0 && m_kwnames == nullptr)
            return;
        // The last reference may go here and run Python code: the call's
        // outcome stays the pending one.
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        for (Py_ssize_t i = 0; i < m_count; ++i)
            Py_DECREF(m_values[i]);
        if (m_kwnames != nullptr) {
            Py_DECREF(m_kwnames);
            if (m_items != m_inline)
                PyMem_Free(m_items);
        }
        PyErr_Restore(type, value, traceback);
    }
    LentKeywords(const LentKeywords&) = delete;
    LentKeywords& operator=(const LentKeywords&) = delete;
    bool failed() const { return m_failed; }

private:
    // The vector form of a tuple and a keyword dict; false with an error
    // set (failed()) when it could not be made.
    bool take_dict(const PyShArgs& args) {
        for (;;) {
            const Py_ssize_t count = PyDict_Size(args.kwds);
            const std::size_t total = static_cast<std::size_t>(args.nargs + count);
            PyObject** items = total <= k_inline ? m_inline
                                                 : static_cast<PyObject**>(
                                                       PyMem_Malloc(total * sizeof(PyObject*)));
            if (items == nullptr) {
                PyErr_NoMemory();
                m_failed = true;
                return false;
            }
            // Making the tuple may run a collection, and with it any
            // finaliser, which may change the dict: it is counted again.
            PyObject* kwnames = PyTuple_New(count);
            if (kwnames == nullptr || PyDict_Size(args.kwds) != count) {
                Py_XDECREF(kwnames);
                if (items != m_inline)
                    PyMem_Free(items);
                if (kwnames == nullptr) {
                    m_failed = true;
                    return false;
                }
                continue;
            }
            fill(args, items, kwnames, count);
            return true;
        }
    }
    // Takes the `count` keywords of the dict into `kwnames` and `items`
    // (after the positional items), each referenced; nothing in between
    // runs Python code, so the dict holds as many as it held when counted.
    void fill(const PyShArgs& args, PyObject** items, PyObject* kwnames, Py_ssize_t count) {
        m_items = items;
        m_kwnames = kwnames;
        for (Py_ssize_t i = 0; i < args.nargs; ++i)
            m_items[i] = args.items[i];
        m_values = m_items + args.nargs;
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        while (m_count < count && PyDict_Next(args.kwds, &pos, &key, &value)) {
            Py_INCREF(key);
            PyTuple_SET_ITEM(m_kwnames, m_count, key);
            Py_INCREF(value);
            m_items[args.nargs + m_count++] = value;
        }
        m_args = PyShArgs::Vector(m_items, args.nargs, m_kwnames);
    }

    static constexpr std::size_t k_inline = k_max_params;
    PyShArgs m_args{};
    PyObject* m_inline[k_inline];
    PyObject** m_items = m_inline;
    PyObject* m_kwnames = nullptr;
    PyObject* const* m_values = nullptr;
    Py_ssize_t m_count = 0;
    bool m_failed = false;
};

// --------------------------------------------------------------------------
// Binding: positional and keyword arguments matched to the parameters with
// the acceptance rules of CPython's parser for a format of required "O&"
// items, without building anything. The keyword names are interned once per
// overload; the names a call site passes are interned too, so a pointer
// comparison usually decides.

// Fills `names` with the interned keywords of `overload`: false with
// MemoryError, `names` left as it was.
__attribute__((noinline)) bool intern_keywords(const PyShOverload& overload, PyObject** names) {
    for (std::size_t i = 0; i < overload.argc; ++i) {
        names[i] = PyUnicode_InternFromString(overload.keywords[i]);
        if (names[i] == nullptr) {
            for (std::size_t j = 0; j < i; ++j)
                Py_CLEAR(names[j]);
            return false;
        }
    }
    return true;
}

// The interned keyword names of a record without room of its own (written
// by hand): kept here, by the record's address.
__attribute__((noinline)) PyObject** kept_keyword_names(const PyShOverload& overload) {
    static auto& kept = *new std::unordered_map<const PyShOverload*, PyObject**>();
    const auto found = kept.find(&overload);
    if (found != kept.end())
        return found->second;
    auto* names = static_cast<PyObject**>(PyMem_RawCalloc(overload.argc + 1u, sizeof(PyObject*)));
    if (names == nullptr) {
        PyErr_NoMemory();
        return nullptr;
    }
    if (!intern_keywords(overload, names)) {
        PyMem_RawFree(names);
        return nullptr;
    }
    try {
        kept.emplace(&overload, names);
    } catch (...) {
        for (std::size_t i = 0; i < overload.argc; ++i)
            Py_DECREF(names[i]);
        PyMem_RawFree(names);
        PyErr_NoMemory();
        return nullptr;
    }
    return names;
}

// The interned keyword names of `overload`; NULL with MemoryError.
PyObject** keyword_names(const PyShOverload& overload) {
    PyObject** names = overload.keyword_cache;
    if (names == nullptr)
        return kept_keyword_names(overload);
    if (overload.argc != 0 && names[0] == nullptr && !intern_keywords(overload, names))
        return nullptr;
    return names;
}

// Index of the parameter named `key`, or -1.
Py_ssize_t keyword_index(PyObject* const* names, std::size_t count, PyObject* key) {
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] == key)
            return static_cast<Py_ssize_t>(i);
    }
    if (!PyUnicode_Check(key))
        return -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (PyUnicode_Compare(names[i], key) == 0)
            return static_cast<Py_ssize_t>(i);
    }
    return -1;
}

enum class Trial : uint8_t {
    Called,   // the entry point was called: the dispatch is over
    Refused,  // refused before any conversion; no error was built
    Failed,   // a converter failed; its error is pending
    Ended,    // an error no form refuses with (a converter's failed managed query, an
              // interrupt, MemoryError): pending, it ends the dispatch
};

Py_ssize_t keyword_count(const PyShArgs& args) {
    if (args.kwnames != nullptr)
        return PyTuple_GET_SIZE(args.kwnames);
    return args.kwds == nullptr ? 0 : PyDict_Size(args.kwds);
}

// Calls `visit(name, value)` for each keyword argument while it answers
// true; false when a visit answered false.
template <typename Visit>
bool each_keyword(const PyShArgs& args, Visit visit) {
    if (args.kwnames != nullptr) {
        const Py_ssize_t count = PyTuple_GET_SIZE(args.kwnames);
        for (Py_ssize_t i = 0; i < count; ++i) {
            if (!visit(PyTuple_GET_ITEM(args.kwnames, i), args.items[args.nargs + i]))
                return false;
        }
        return true;
    }
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (PyDict_Next(args.kwds, &pos, &key, &value)) {
        if (!visit(key, value))
            return false;
    }
    return true;
}

// Fills `items` with the argument of each parameter: 1; 0 when the counts
// or keywords do not fit (no error set); -1 when interning failed.
int bind(const PyShOverload& overload, const PyShArgs& args, PyObject** items) {
    const std::size_t argc = overload.argc;
    const Py_ssize_t nargs = args.nargs;
    const Py_ssize_t nkwds = keyword_count(args);
    if (static_cast<std::size_t>(nargs + nkwds) > argc)
        return 0;
    for (Py_ssize_t i = 0; i < nargs; ++i)
        items[i] = args.items[i];
    if (nkwds == 0)
        return static_cast<std::size_t>(nargs) == argc ? 1 : 0;
    for (std::size_t i = static_cast<std::size_t>(nargs); i < argc; ++i)
        items[i] = nullptr;
    PyObject* const* names = keyword_names(overload);
    if (names == nullptr)
        return -1;
    const bool fits = each_keyword(args, [&](PyObject* key, PyObject* value) {
        const Py_ssize_t index = keyword_index(names, argc, key);
        // Unknown (-1), given by position as well, or named twice.
        if (index < nargs || items[index] != nullptr)
            return false;
        items[index] = value;
        return true;
    });
    if (!fits)
        return 0;
    for (std::size_t i = static_cast<std::size_t>(nargs); i < argc; ++i) {
        if (items[i] == nullptr)
            return 0;
    }
    return 1;
}

}  // namespace

// `bind` for the vector form when every keyword name is one of the
// overload's interned names, each naming a parameter after the positional
// ones: what a call site passes that names its arguments. Anything else
// (fewer or more arguments, a name equal but not the same object, a name
// of a positional parameter or none) is left to `bind`, which decides.
int PyShBind_Vector(const PyShOverload& overload, const PyShArgs& args, PyObject** items) {
    const std::size_t argc = overload.argc;
    const Py_ssize_t nargs = args.nargs;
    const Py_ssize_t nkw = PyTuple_GET_SIZE(args.kwnames);
    if (static_cast<std::size_t>(nargs + nkw) != argc || argc > 32)
        return bind(overload, args, items);
    PyObject* const* names = keyword_names(overload);
    if (names == nullptr)
        return -1;
    for (Py_ssize_t i = 0; i < nargs; ++i)
        items[i] = args.items[i];
    uint32_t named = 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(args.kwnames, k);
        // Names given in the parameters' order are found at once.
        std::size_t index = static_cast<std::size_t>(nargs + k);
        if (names[index] != key) {
            index = static_cast<std::size_t>(nargs);
            while (index < argc && names[index] != key)
                ++index;
        }
        if (index == argc || (named & (uint32_t{1} << index)) != 0)
            return bind(overload, args, items);
        named |= uint32_t{1} << index;
        items[index] = args.items[nargs + k];
    }
    // As many names as parameters after the positional ones, none twice:
    // every parameter has its argument.
    return 1;
}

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

// --------------------------------------------------------------------------
// Results


// Calls the overload's entry point with converted arguments.
void invoke(const PyShOverload& overload, void* const* entries, void* self, PyShArgSlot* args,
            PyShArgSlot& result) {
    // A value result is returned into one word; a record result is filled
    // through a pointer by the managed side, and its thunk zeroes the record
    // first (a refused sized byte[] the whole slot).
    result.i64 = 0;
    overload.thunk(entries[overload.slot], self, args, &result);
}

// --------------------------------------------------------------------------
// Overload dispatch.

// The walk of every road over the forms: calls `visit(overload, entries)`
// on each form of `method` and of the methods it inherits, in order (with
// the entry points of the form's own set), until one answers true; false
// when none did.
template <typename Visit>
__attribute__((always_inline)) inline bool each_form(const PyShMethod& method,
                                                     void* const* entries, Visit visit) {
    for (const PyShMethod* set = &method; set != nullptr; set = set->inherited) {
        void* const* set_entries = set == &method ? entries : set->slots();
        for (std::size_t i = 0; i < set->count; ++i) {
            if (visit(set->overloads[i], set_entries))
                return true;
        }
    }
    return false;
}

// One trial of `overload`. Nothing is converted before the arguments are
// bound and every `accepts` and `may_convert` test has passed; a converter that refuses
// leaves its error pending (Failed), or none (Refused: its message is made
// later like the others'). `args` is set: a method without parameters has a
// single form, which the dispatch calls without a trial.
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
// The quick way. A call whose arguments all have a quick kind (PyShQuick)
// is bound as a trial binds it, and each form's quick call
// (PyShOverload::quick, py_gen_thunks.h) takes and tests its arguments as a
// trial would, without trial slots, converter calls for numbers or a list
// of failures. Whatever it is not sure of goes the general way, which
// starts again from the first form: until it calls, the quick way runs no
// Python code and leaves nothing that anything could see.

using Quick = PyShQuickOutcome;

// One form on the keywords road's quick way.
Quick quick_keyword_form(const PyShOverload& overload, void* const* entries, void* self,
                         const PyShArgs& args, PyShArgSlot& result) {
    PyObject* items[k_pysh_quick_keyword_params];
    PyObject* const* given = nullptr;
    const Quick bound = PyShQuick_Bind(overload, args, items, given);
    if (bound != Quick::Called)
        return bound;
    return overload.quick(overload, entries, self, given, result);
}

// The keywords road's quick way: every form of `method` and of the methods
// it inherits, in order, as general_forms tries them.
Quick quick_keywords(const PyShMethod& method, void* const* entries, void* self,
                     const PyShArgs& args, PyShArgSlot& result, const PyShOverload*& chosen) {
    Quick quick = Quick::Unsure;
    const bool stopped = each_form(method, entries, [&](const PyShOverload& overload,
                                                      void* const* set_entries) {
        chosen = &overload;
        quick = quick_keyword_form(overload, set_entries, self, args, result);
        return quick != Quick::Refused;
    });
    // Every form refused: the general way words the messages.
    return stopped ? quick : Quick::Unsure;
}

// The value of the pending error, its type and traceback released; NULL
// when making the value raised an error that ends the call (MemoryError),
// which is then pending.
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

// The failures of the overloads tried so far: a kept error value, or a
// refused overload whose message is made only when the list is raised.
class FailureList {
public:
    explicit FailureList(const PyShArgs* args) : m_args(args) {}
    FailureList(const FailureList&) = delete;
    FailureList& operator=(const FailureList&) = delete;
    ~FailureList() {
        for (std::size_t i = 0; i < m_count; ++i)
            Py_XDECREF(m_items[i].value);
    }
    // Records the outcome of a trial that did not call; false when its
    // error's value could not be made (that error, pending, ends the call).
    bool keep(Trial trial, const PyShOverload& overload) {
        if (m_count == k_capacity)
            return true;
        if (trial != Trial::Failed) {
            m_items[m_count++] = Item{nullptr, &overload};
            return true;
        }
        PyObject* value = fetch_value();
        if (value == nullptr)
            return false;
        m_items[m_count++] = Item{value, nullptr};
        return true;
    }
    void keep_value(PyObject* value) {
        if (m_count < k_capacity)
            m_items[m_count++] = Item{value, nullptr};
        else
            Py_DECREF(value);
    }
    // TypeError whose single argument is the list of the failures' texts,
    // caused by the first failure that has a cause of its own (a parameter
    // type that cannot be used, over the reason why); or the error that
    // ended the making of a refused form's text.
    void raise() {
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

private:
    // The first failure (borrowed) that was raised with a cause; NULL when
    // none was.
    PyObject* first_cause() const {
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

    struct Item {
        PyObject* value;                 // owned
        const PyShOverload* refused;     // when value is NULL
    };
    static constexpr std::size_t k_capacity = 64;
    const PyShArgs* m_args;
    Item m_items[k_capacity];  // only the first m_count are set: no zeroing per call
    std::size_t m_count = 0;
};

// The error of a single overload refused before any conversion; false as
// for raise_refusal.
bool raise_single_refusal(const PyShOverload& overload, const PyShArgs& args) {
    ParserArgs parser_args(args);
    return raise_refusal(overload, parser_args);
}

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
    const bool stopped = each_form(method, entries, [&](const PyShOverload& overload,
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

// The general way of a dispatch (its own frame: the quick way's is small):
// the no-arguments road, or the forms tried one by one.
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

// The positional road's quick way: the forms whose count fits, in order,
// as general_forms tries them. Called (`chosen` the form), or
// Unsure: the general way decides, from the first form again.
inline Quick quick_positional(const PyShMethod& method, void* const* entries, void* self,
                              PyObject* const* args, Py_ssize_t nargs, PyShArgSlot& result,
                              const PyShOverload*& chosen) {
    Quick quick = Quick::Unsure;
    const bool stopped = each_form(method, entries, [&](const PyShOverload& overload,
                                                      void* const* set_entries) {
        if (static_cast<std::size_t>(nargs) != overload.argc)
            return false;  // refused by count
        if (overload.quick == nullptr) {
            quick = Quick::Unsure;
            return true;
        }
        quick = overload.quick(overload, set_entries, self, args, result);
        if (quick == Quick::Refused)
            return false;
        chosen = &overload;
        return true;
    });
    return stopped ? quick : Quick::Unsure;
}

// The quick way of a vector call whose keyword values (if any) the caller's
// frame holds, by the positional or the keywords road: Called, Ended, or
// Unsure (the general way decides).
inline Quick quick_vector(const PyShMethod& method, void* const* entries, void* self,
                          const PyShArgs& args, PyShArgSlot& result,
                          const PyShOverload*& chosen) {
    if (args.kwnames == nullptr || PyTuple_GET_SIZE(args.kwnames) == 0)
        return quick_positional(method, entries, self, args.items, args.nargs, result, chosen);
    if (k_vector_keywords_borrowed)
        return Quick::Unsure;
    return quick_keywords(method, entries, self, args, result, chosen);
}

// The whole dispatch on a target read already (the unbound road, the tuple
// form, constructors): the quick way, then the general way. True when an
// overload was called (its raw result in `result`, `chosen` the overload),
// false with an error pending.
bool quick_then_general(const PyShMethod& method, void* self, const PyShArgs* args,
                        PyShArgSlot& result, const PyShOverload*& chosen) {
    void* const* entries = method.slots();
    if (args != nullptr && args->kwds == nullptr) {
        // What the managed call lends stays alive until it is over.
        PyShCallScope scope;
        const Quick quick = quick_vector(method, entries, self, *args, result, chosen);
        if (quick == Quick::Called || quick == Quick::Ended)
            return quick == Quick::Called;
    }
    return general_way(method, entries, self, args, result, chosen);
}

// The tuple form of a call, or NULL for a method without parameters.
const PyShArgs* tuple_args(PyShArgs& storage, PyObject* args, PyObject* kwds) {
    if (args == nullptr)
        return nullptr;
    storage = PyShArgs::Tuple(args, kwds);
    return &storage;
}

// A call on a target read already (the unbound road and the tuple form),
// and its result.
PyObject* call_on_target(const PyShMethod& method, void* target, const PyShArgs* args) {
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    if (!quick_then_general(method, target, args, result, chosen))
        return nullptr;
    return PyShResult_ToPy(chosen->result, result);
}

// The general way of a vector call the quick way left (its own frame), and
// its result.
__attribute__((noinline)) PyObject* call_general_way(const PyShMethod& method,
                                                     void* const* entries, void* target,
                                                     const PyShArgs& args) {
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    if (!general_way(method, entries, target, &args, result, chosen))
        return nullptr;
    return PyShResult_ToPy(chosen->result, result);
}

// The target of a method call: false with an error set when a static
// method's type is not valid. Read inside the call's scope: the tests and
// conversions after it may run Python code that re-initialises self, and
// the handle it gives up must stay alive until the call returns.
bool method_target(const PyShMethod& method, PyObject* self, void*& target) {
    if (method.is_static && method.invalidate() != 0)
        return false;
    target = method.is_static ? nullptr : wrpPye_tybm_handle(self);
    return true;
}

}  // namespace

// ----------------------------------------------------------------------------
// Argument tests

bool PyShAccepts_ClassArg(PyObject* value) {
    int32_t is_struct = 0;
    return value == Py_None || (fn_is_clr_wrapper_instance(value, &is_struct) && is_struct == 0);
}

bool PyShAccepts_StructArg(PyObject* value) {
    int32_t is_struct = 0;
    return fn_is_clr_wrapper_instance(value, &is_struct) != 0;
}

bool PyShAccepts_InterfaceArg(PyObject* value) {
    return value == Py_None || PyShAccepts_StructArg(value);
}

bool PyShMayConvert_Integer(PyObject* value) {
    if (PyLong_Check(value))
        return !PyBool_Check(value);
    if (PyFloat_Check(value))
        return true;
    int32_t is_struct = 0;
    return !(PyUnicode_Check(value) || value == Py_None ||
             fn_is_clr_wrapper_instance(value, &is_struct));
}

// ----------------------------------------------------------------------------
// Calls

PyShQuickOutcome PyShQuick_CallShared(const PyShOverload& overload, void* const* entries,
                                      void* self, PyObject* const* items, PyShArgSlot& result) {
    return overload.quick(overload, entries, self, items, result);
}

// The general way of a vector call that the generated roads left.
PyObject* PyShCall_General(const PyShMethod& method, PyObject* self, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames) {
    PyShCallScope scope;
    void* target = nullptr;
    if (!method_target(method, self, target))
        return nullptr;
    return call_general_way(method, method.slots(), target,
                            PyShArgs::Vector(args, nargs, kwnames));
}

// A vector call by the positional or the keywords road, out of line.
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames) {
    PyShCallScope scope;
    void* target = nullptr;
    if (!method_target(method, self, target))
        return nullptr;
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    // The quick way in line, then the general way in a frame of its own.
    void* const* entries = method.slots();
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    const Quick quick = quick_vector(method, entries, target, vector, result, chosen);
    if (quick == Quick::Called)
        return PyShResult_ToPy(chosen->result, result);
    if (quick == Quick::Ended)
        return nullptr;
    return call_general_way(method, entries, target, vector);
}

namespace {

// The tuple form: a call with an argument tuple or keyword dict.
__attribute__((noinline)) PyObject* call_tuple_form(const PyShMethod& method, PyObject* self,
                                                    PyObject* args, PyObject* kwds) {
    // Opened before the handle is read (method_target); the keyword dict
    // is also read into a vector of the dispatch's own, whose allocation
    // may run a collection that re-initialises self.
    PyShCallScope scope;
    void* target = nullptr;
    if (!method_target(method, self, target))
        return nullptr;
    PyShArgs storage;
    return call_on_target(method, target, tuple_args(storage, args, kwds));
}

}  // namespace

// The tuple form, or the no-arguments road of a METH_NOARGS method.
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* args,
                          PyObject* kwds) {
    // A call without arguments (METH_NOARGS) is the vector call of none.
    if (args == nullptr && kwds == nullptr)
        return PyShCall_Method(method, self, nullptr, 0, nullptr);
    return call_tuple_form(method, self, args, kwds);
}

// The unbound road: a call on an explicit target.
PyObject* PyShCall_MethodOn(const PyShMethod& method, void* target, PyObject* args,
                            PyObject* kwds) {
    PyShArgs storage;
    return call_on_target(method, target, tuple_args(storage, args, kwds));
}

namespace {

int adopt_handle(PyObject* self, PyShArgSlot& result);

// The constructor road's dispatch: runs the constructors `method` on `args`
// and gives `self` the handle the chosen one returned; 0, or -1 with an
// error set.
int init_with(const PyShMethod& method, PyObject* self, const PyShArgs* args) {
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    if (!quick_then_general(method, nullptr, args, result, chosen))
        return -1;
    return adopt_handle(self, result);
}

// Gives `self` the handle a constructor returned into `result`; 0, or -1
// with an error set.
int adopt_handle(PyObject* self, PyShArgSlot& result) {
    // A constructor that left an error gives back whatever handle it
    // returned, and one that returned no handle without an error failed
    // too; either way the object keeps the handle it had. A second
    // construction gives the earlier handle back before keeping the new one.
    // A struct's constructors return struct handles.
    int32_t is_struct = 0;
    fn_is_this_module_clr_instance(self, &is_struct);
    if (!PyShClass_HandleCame(Py_TYPE(self), is_struct != 0, result))
        return -1;
    // The earlier handle may still be in use by a call under way (this
    // construction ran inside one of its conversions, or the wrapper was
    // lent to a call through a callback): it is given back when every call
    // under way now is over.
    void* previous = wrpPye_tybm_handle(self);
    PyShClrObject_Take(self, result.handle);
    PyShCallScope_Retire(previous, is_struct, 0);
    return 0;
}

}  // namespace

// The constructor road of tp_init.
int PyShCall_Init(const PyShMethod& method, PyObject* self, PyObject* args, PyObject* kwds) {
    PyShArgs storage;
    return init_with(method, self, tuple_args(storage, args, kwds));
}

void PyShClass_NoHandle(PyTypeObject* type) {
    PyErr_Format(PyExc_RuntimeError,
                 "the managed constructor of '%.100s' returned no object without reporting an "
                 "error",
                 type->tp_name);
}

// The constructor road's general way, that of a generated type's call.
PyObject* PyShClass_ConstructGeneral(const PyShMethod& ctors, PyTypeObject* type,
                                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* self = PyShClass_Alloc(type);
    if (self == nullptr)
        return nullptr;
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    if (init_with(ctors, self, &vector) < 0) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

PyObject* PyShClass_ConstructKeywords(const PyShMethod& ctors, PyTypeObject* type, bool is_struct,
                                      PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    if (ctors.invalidate() != 0)
        return nullptr;
    if (PY_VERSION_HEX >= 0x03080000) {
        const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
        void* const* entries = ctors.slots();
        {
            // What the managed call lends stays alive until it is over; the
            // object of the form that was called is made before it closes
            // (as in PyShClass_PositionalForms).
            PyShCallScope scope;
            PyShArgSlot result;
            bool called = false;
            bool ended = false;
            for (std::size_t i = 0; i < ctors.count; ++i) {
                if (PyShQuick_KeywordTry(ctors.overloads[i], entries, nullptr, vector, result,
                                         called, ended))
                    break;
            }
            if (ended)
                return nullptr;
            if (called)
                return PyShClass_Adopt(type, is_struct, result);
        }
    }
    return PyShClass_ConstructGeneral(ctors, type, args, nargs, kwnames);
}

// The base-forms road: one form a base class exports, tried for a derived
// class's dispatch.
PyObject* PyShCall_TryExported(const PyShMethod& method, std::size_t index, PyObject* self,
                               const PyShArgs& args, PyObject** error_value) {
    const PyShOverload& overload = method.overloads[index];
    PyShCallScope scope;  // before the handle is read, as for method_target
    const PyShArgs* lent_args = &args;
    LentKeywords lent(lent_args);
    if (lent.failed())
        return nullptr;
    PyShArgSlot result;
    const Trial trial =
        try_overload(overload, method.slots(), wrpPye_tybm_handle(self), lent_args, result);
    if (trial != Trial::Called) {
        // A failed managed query ends the caller's dispatch: its error stays.
        if (trial == Trial::Ended ||
            (trial == Trial::Refused && !raise_single_refusal(overload, *lent_args)))
            return nullptr;
        // NULL when the value could not be made: the error pending then
        // ends the caller's dispatch.
        *error_value = fetch_value();
        return nullptr;
    }
    return PyShResult_ToPy(overload.result, result);
}

// The base-forms road: the method's own forms, then its base class's.
PyObject* PyShCall_MethodWithBase(const PyShMethod& method, PyObject* self, PyObject* const* args,
                                  Py_ssize_t nargs, PyObject* kwnames, const PyShBaseForm* forms,
                                  std::size_t count) {
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    // Before any form reads the handle, as for method_target: each form's
    // tests and conversions, and the base forms, may re-initialise self.
    PyShCallScope scope;
    const PyShArgs* lent_args = &vector;
    LentKeywords lent(lent_args);
    if (lent.failed())
        return nullptr;
    void* const* entries = method.slots();
    FailureList failures(lent_args);
    for (std::size_t i = 0; i < method.count; ++i) {
        PyShArgSlot result;
        const Trial trial =
            try_overload(method.overloads[i], entries, wrpPye_tybm_handle(self), lent_args, result);
        if (trial == Trial::Called)
            return PyShResult_ToPy(method.overloads[i].result, result);
        if (trial == Trial::Ended || !failures.keep(trial, method.overloads[i]))
            return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* error_value = nullptr;
        PyObject* object = forms[i](reinterpret_cast<PyClrObject*>(self), *lent_args, &error_value);
        if (object != nullptr || error_value == nullptr)
            return object;
        failures.keep_value(error_value);
    }
    failures.raise();
    return nullptr;
}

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

// ----------------------------------------------------------------------------
// Properties and static fields

int PyShProperty_Set(PyObject* self, PyObject* value, void* closure) {
    const PyShProperty& property = *static_cast<const PyShProperty*>(closure);
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot delete attribute '%s' of '%s' objects",
                     property.name, Py_TYPE(self)->tp_name);
        return -1;
    }
    const PyShOverload& setter = *property.set;
    TrialSlots slots(setter);
    if (!setter.params[0].convert(value, slots.get()))
        return -1;
    PyShArgSlot result;
    invoke(setter, property.slots(), wrpPye_tybm_handle(self), slots.get(), result);
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* PyShStaticField_Get(PyObject*, void* closure) {
    return PyShStaticField_Read(*static_cast<const PyShStaticField*>(closure));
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
