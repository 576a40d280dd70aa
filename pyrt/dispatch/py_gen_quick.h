// The dispatcher's quick way, in line in the generated methods: a call
// whose arguments all have quick kinds (PyShQuick) tries each form's quick
// call (PyShOverload::quick) before the general way, positional calls and
// keyword calls (bound to the form's parameters) alike, and the generated
// methods' entry points over N forms (PyShCall_Vector).
//
// Included by dispatch/py_gen_dispatch.h at its end, after the dispatcher's
// declarations that it uses: include that header, not this one.
#pragma once

#include <cstddef>
#include <utility>

// One form of the quick way of a positional call: true when the walk ends
// there, with `called` set and the raw result in `result` when the form was
// called; false when the form is refused and the next is tried. A form the
// quick way is not sure of ends the walk uncalled: the caller's way out of
// line then starts from the first form again (the quick way leaves nothing
// behind until it calls).
__attribute__((always_inline)) inline bool PyShQuick_Try(const PyShOverload& overload,
                                                         void* const* entries, void* target,
                                                         PyObject* const* args, Py_ssize_t nargs,
                                                         PyShArgSlot& result, bool& called) {
    if (static_cast<std::size_t>(nargs) != overload.argc)
        return false;  // refused by count
    if (overload.quick == nullptr)
        return true;
    const PyShQuickOutcome quick =
        overload.quick(overload, entries, target, args, result);
    called = quick == PyShQuickOutcome::Called;
    return quick != PyShQuickOutcome::Refused;
}
// The same for a method's form, its result made in `out` when it was called.
__attribute__((always_inline)) inline bool PyShQuick_Step(const PyShOverload& overload,
                                                          void* const* entries, void* target,
                                                          PyObject* const* args, Py_ssize_t nargs,
                                                          PyObject*& out, bool& called) {
    // Written by the form's call before it is read; zeroed here too, as the
    // call zeroes it, for the compiler (a sanitizer build) to see it so.
    PyShArgSlot result;
    result.i64 = 0;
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
PyShQuickOutcome PyShQuick_CallShared(const PyShOverload& overload, void* const* entries,
                                      void* self, PyObject* const* items, PyShArgSlot& result);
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
    called = PyShQuick_CallShared(overload, entries, target, given, result) ==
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
// in line: an instance method's forms get the quick way's first look
// (without the keyword binding and the inherited forms of the whole
// dispatch). When every form is refused the general way decides from the
// first form; when a form is left undecided the whole dispatch takes the
// call again (PyShCall_Method), where the quick way looks further. The
// first looks run no Python code and leave nothing behind, and no value of
// the walk lives across a call but the scope and the result.
template <const PyShMethod& M, std::size_t... I>
__attribute__((always_inline)) inline PyObject* PyShCall_PositionalForms(
    PyObject* self, PyObject* const* args, Py_ssize_t nargs, std::index_sequence<I...>) {
    if (M.is_static || M.inherited != nullptr)
        return PyShCall_Method(M, self, args, nargs, nullptr);
    void* const* const entries = PyShMethod_BoundSlots(M);
    if (entries == nullptr)
        return PyShCall_Method(M, self, args, nargs, nullptr);
    // Opened before the handle is read: the managed call may run Python
    // code that re-initialises self, and the handle it gives up stays alive
    // until the call returns.
    PyShCallScope scope;
    void* target = wrpPye_tybm_handle(self);
    PyObject* out = nullptr;
    bool called = false;
    const bool ended =
        (PyShQuick_Step(M.overloads[I], entries, target, args, nargs, out, called) || ...);
    if (called)
        return out;
    if (ended)
        return PyShCall_Method(M, self, args, nargs, nullptr);
    return PyShCall_General(M, self, args, nargs, nullptr);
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
