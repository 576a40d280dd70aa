// Keywords on the dispatcher's general way, for the runtime's dispatch
// sources only: the keyword values CPython lends from a dict, held for a
// whole dispatch (LentKeywords), and the binding of a call's arguments to a
// form's parameters (bind), with the interned names it compares
// (dispatch/py_gen_keywords.cpp). The quick way's binding of a keyword call,
// PyShBind_Vector, is declared in dispatch/py_gen_walk.h and defined in
// dispatch/py_gen_keywords.cpp too.
#pragma once

#include <Python.h>

#include <cstddef>

#include "dispatch/py_gen_dispatch.h"
#include "dispatch/py_gen_trials.h"

namespace pysh::detail {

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
    explicit LentKeywords(const PyShArgs*& args);
    ~LentKeywords();
    LentKeywords(const LentKeywords&) = delete;
    LentKeywords& operator=(const LentKeywords&) = delete;
    bool failed() const { return m_failed; }

private:
    // The vector form of a tuple and a keyword dict; false with an error
    // set (failed()) when it could not be made.
    bool take_dict(const PyShArgs& args);
    // Takes the `count` keywords of the dict into `kwnames` and `items`
    // (after the positional items), each referenced; nothing in between
    // runs Python code, so the dict holds as many as it held when counted.
    void fill(const PyShArgs& args, PyObject** items, PyObject* kwnames, Py_ssize_t count);

    static constexpr std::size_t k_inline = k_max_params;
    PyShArgs m_args{};
    PyObject* m_inline[k_inline];
    PyObject** m_items = m_inline;
    PyObject* m_kwnames = nullptr;
    PyObject* const* m_values = nullptr;
    Py_ssize_t m_count = 0;
    bool m_failed = false;
};

// The interned keyword names of `overload`; NULL with MemoryError.
PyObject** keyword_names(const PyShOverload& overload);

// The number of keyword arguments of a call.
inline Py_ssize_t keyword_count(const PyShArgs& args) {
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

// Positional and keyword arguments matched to the parameters with the
// acceptance rules of CPython's parser for a format of required "O&" items,
// without building anything: fills `items` with the argument of each
// parameter: 1; 0 when the counts or keywords do not fit (no error set);
// -1 when interning failed.
int bind(const PyShOverload& overload, const PyShArgs& args, PyObject** items);

}  // namespace pysh::detail
