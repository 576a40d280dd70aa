// Keywords on the dispatcher's general way (dispatch/py_gen_keywords.h):
// the keyword values lent from a dict held for a whole dispatch, and the
// binding of arguments to a form's parameters, by the parameters' interned
// names; and the quick way's binding of a keyword call (PyShBind_Vector).
#include "dispatch/py_gen_keywords.h"

#include <cstdint>
#include <unordered_map>

namespace pysh::detail {

// --------------------------------------------------------------------------
// Keyword values lent from a dict (LentKeywords)

LentKeywords::LentKeywords(const PyShArgs*& args) {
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

LentKeywords::~LentKeywords() {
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

bool LentKeywords::take_dict(const PyShArgs& args) {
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

void LentKeywords::fill(const PyShArgs& args, PyObject** items, PyObject* kwnames,
                        Py_ssize_t count) {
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

// --------------------------------------------------------------------------
// Binding: positional and keyword arguments matched to the parameters. The
// keyword names are interned once per overload; the names a call site
// passes are interned too, so a pointer comparison usually decides.

namespace {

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

}  // namespace

// The interned keyword names of `overload`; NULL with MemoryError.
PyObject** keyword_names(const PyShOverload& overload) {
    PyObject** names = overload.keyword_cache;
    if (names == nullptr)
        return kept_keyword_names(overload);
    if (overload.argc != 0 && names[0] == nullptr && !intern_keywords(overload, names))
        return nullptr;
    return names;
}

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

}  // namespace pysh::detail

// --------------------------------------------------------------------------
// The quick way's binding of a keyword call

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
        return pysh::detail::bind(overload, args, items);
    PyObject* const* names = pysh::detail::keyword_names(overload);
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
            return pysh::detail::bind(overload, args, items);
        named |= uint32_t{1} << index;
        items[index] = args.items[nargs + k];
    }
    // As many names as parameters after the positional ones, none twice:
    // every parameter has its argument.
    return 1;
}
