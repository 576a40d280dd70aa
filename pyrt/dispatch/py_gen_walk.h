// The one walk over a member's forms (PyShForms_Walk), and the quick way's
// step of each kind of call: a call without keywords (PyShQuick_Positional)
// and a keyword call (PyShQuick_Keywords, with the binding it needs), both
// answering a PyShQuickOutcome. A road's quick way is the walk with its
// step: the walk goes on while the step answers Refused.
//
// Every road takes a member's forms in one order, written here once: its
// own forms in the managed order, then those of the methods it inherits,
// each set with its own entry points. The generated methods' and types'
// own functions (dispatch/py_gen_quick.h, dispatch/py_gen_construct.h) walk
// their unit's record in line, each form's record known where its step is
// made; the runtime's roads (the whole dispatch, the general way,
// construction by keywords, the base forms) walk a record known at run time.
//
// Included by dispatch/py_gen_dispatch.h at its end, after the dispatcher's
// declarations that it uses: include that header, not this one.
#pragma once

#include <cstddef>
#include <utility>

namespace pysh {

// The forms of a record known where the walk is made, one step each.
template <typename Step, std::size_t... I>
__attribute__((always_inline)) inline bool walk_known(const PyShOverload* forms,
                                                      void* const* entries, Step& step,
                                                      std::index_sequence<I...>) {
    return (step(forms[I], entries) || ...);
}

// The forms of `set` and of the sets it inherits (only its own without
// `Inherited`), counted at run time; `entries` are the slots of `own`'s
// forms.
template <bool Inherited, typename Step>
__attribute__((always_inline)) inline bool walk_sets(const PyShMethod* set,
                                                     const PyShMethod& own,
                                                     void* const* entries, Step& step) {
    for (; set != nullptr; set = Inherited ? set->inherited : nullptr) {
        void* const* set_entries = set == &own ? entries : set->slots();
        for (std::size_t i = 0; i < set->count; ++i) {
            if (step(set->overloads[i], set_entries))
                return true;
        }
    }
    return false;
}

}  // namespace pysh

// Calls `step(form, entries)` on each form of `method` and then of the
// methods it inherits, in order (`entries` the slots of the form's own
// set), until one answers true (the walk is over there); false when none
// did. `Known`: the number of `method`'s own forms when its record is known
// where the walk is made (a generated member's own function, over its
// unit's record): the walk then lines up in place, one step per form, and
// each step sees its form's fields as constants (its quick call and its
// result's kind). 0: the forms are counted at run time, one step for all.
// `Inherited` false: a road that has found no inherited set (`method`'s
// `inherited` NULL) leaves its test out.
template <std::size_t Known = 0, bool Inherited = true, typename Step>
__attribute__((always_inline)) inline bool PyShForms_Walk(const PyShMethod& method,
                                                          void* const* entries, Step&& step) {
    if constexpr (Known != 0) {
        return pysh::walk_known(method.overloads, entries, step,
                                std::make_index_sequence<Known>()) ||
               pysh::walk_sets<Inherited>(method.inherited, method, entries, step);
    } else {
        return pysh::walk_sets<Inherited>(&method, method, entries, step);
    }
}

// The quick way's step of a call without keywords, on one form: Refused by
// its count or by an argument (the walk goes on); Called, the raw result in
// `result`; Unsure, when the form has no quick call or an argument is one
// the quick call is not sure of: the walk ends uncalled, and the caller's
// way out of line decides, from the first form again (the quick way leaves
// nothing behind until it calls). Where the form's record is known, its
// quick call takes the first look in line (py_gen_thunks.h).
__attribute__((always_inline)) inline PyShQuickOutcome PyShQuick_Positional(
    const PyShOverload& form, void* const* entries, void* target, PyObject* const* args,
    Py_ssize_t nargs, PyShArgSlot& result) {
    if (static_cast<std::size_t>(nargs) != form.argc)
        return PyShQuickOutcome::Refused;
    if (form.quick == nullptr)
        return PyShQuickOutcome::Unsure;
    return form.quick(form, entries, target, args, result);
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

// The quick way's step of a keyword call (from CPython 3.8 on: the caller
// holds the keyword values), on one form: as PyShQuick_Positional once the
// form is bound (PyShQuick_Bind), and Ended, an error set, when the names
// could not be interned. The form's quick call stays out of line (shared by
// the forms of its signature): keyword calls are the rarer ones.
__attribute__((always_inline)) inline PyShQuickOutcome PyShQuick_Keywords(
    const PyShOverload& form, void* const* entries, void* target, const PyShArgs& args,
    PyShArgSlot& result) {
    PyObject* items[k_pysh_quick_keyword_params];
    PyObject* const* bound = nullptr;
    const PyShQuickOutcome binding = PyShQuick_Bind(form, args, items, bound);
    if (binding != PyShQuickOutcome::Called)
        return binding;
    return PyShQuick_CallShared(form, entries, target, bound, result);
}
