// The generated methods' roads, in line in their units: a call without
// keywords (PyShCall_PositionalOf) and a keyword call (PyShCall_KeywordsOf),
// each a function of the method's own that walks the unit's record with the
// quick way's step of its kind (dispatch/py_gen_walk.h) before the general
// way, and the methods' entry point over N forms (PyShCall_Vector).
//
// Included by dispatch/py_gen_dispatch.h at its end, after the dispatcher's
// declarations that it uses: include that header, not this one.
#pragma once

#include <cstddef>
#include <utility>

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
template <const PyShMethod& M, std::size_t N>
__attribute__((noinline)) PyObject* PyShCall_PositionalOf(PyObject* self, PyObject* const* args,
                                                          Py_ssize_t nargs) {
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
    const bool stopped = PyShForms_Walk<N>(
        M, entries,
        [&](const PyShOverload& form, void* const* form_entries) __attribute__((always_inline)) {
            // Written by the form's call before it is read; zeroed here
            // too, as the call zeroes it, for the compiler (a sanitizer
            // build) to see it so.
            PyShArgSlot result;
            result.i64 = 0;
            const PyShQuickOutcome step =
                PyShQuick_Positional(form, form_entries, target, args, nargs, result);
            if (step == PyShQuickOutcome::Called) {
                called = true;
                out = PyShResult_ToPy(form.result, result);
            }
            return step != PyShQuickOutcome::Refused;
        });
    if (called)
        return out;
    // A form left undecided: the whole dispatch looks further.
    if (stopped)
        return PyShCall_Method(M, self, args, nargs, nullptr);
    return PyShCall_General(M, self, args, nargs, nullptr);
}

// Its keyword call, the same way (from CPython 3.8 on, where the caller
// holds the keyword values; before, PyShCall_Method holds them first).
template <const PyShMethod& M, std::size_t N>
__attribute__((noinline)) PyObject* PyShCall_KeywordsOf(PyObject* self, PyObject* const* args,
                                                        Py_ssize_t nargs, PyObject* kwnames) {
    if (PY_VERSION_HEX < 0x03080000 || M.is_static || M.inherited != nullptr)
        return PyShCall_Method(M, self, args, nargs, kwnames);
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    PyShCallScope scope;  // as in PyShCall_PositionalOf
    void* const* entries = M.slots();
    void* target = wrpPye_tybm_handle(self);
    PyObject* out = nullptr;
    bool over = false;
    PyShForms_Walk<N>(
        M, entries,
        [&](const PyShOverload& form, void* const* form_entries) __attribute__((always_inline)) {
            PyShArgSlot result;
            const PyShQuickOutcome step =
                PyShQuick_Keywords(form, form_entries, target, vector, result);
            // Ended: the binding's error is pending, and `out` stays NULL.
            if (step == PyShQuickOutcome::Called || step == PyShQuickOutcome::Ended) {
                over = true;
                if (step == PyShQuickOutcome::Called)
                    out = PyShResult_ToPy(form.result, result);
            }
            return step != PyShQuickOutcome::Refused;
        });
    if (over)
        return out;
    return PyShCall_General(M, self, args, nargs, kwnames);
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
