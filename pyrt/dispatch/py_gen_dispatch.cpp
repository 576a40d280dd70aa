// The dispatcher's method roads (dispatch/py_gen_dispatch.h): the whole
// dispatch of a vector call and of the tuple form, the unbound road, the
// general way of a vector call the generated roads left, and the base-forms
// road; and the tests of the generated parameter kinds. The trials and the
// general way are dispatch/py_gen_trials.cpp's, keywords and binding
// dispatch/py_gen_keywords.cpp's, construction dispatch/py_gen_construct.cpp's.
#include "dispatch/py_gen_dispatch.h"

#include "base/py_sibling_modules.h"
#include "dispatch/py_gen_keywords.h"
#include "dispatch/py_gen_trials.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"

namespace pysh::detail {

// --------------------------------------------------------------------------
// The whole dispatch: the quick way, then the general way. A call whose
// arguments all have a quick kind (PyShQuick) is bound as a trial binds it,
// and each form's quick call (PyShOverload::quick, py_gen_thunks.h) takes
// and tests its arguments as a trial would, without trial slots, converter
// calls for numbers or a list of failures. Whatever it is not sure of goes
// the general way, which starts again from the first form: until it calls,
// the quick way runs no Python code and leaves nothing that anything could
// see.

namespace {

// The quick way of a vector call whose keyword values (if any) the caller's
// frame holds, by the positional or the keywords road, over every form of
// `method` and of the methods it inherits, as the general way tries them:
// Called (`chosen` the form), Ended, or Refused or Unsure (the general way
// decides, from the first form again).
inline PyShQuickOutcome quick_vector(const PyShMethod& method, void* const* entries, void* self,
                                     const PyShArgs& args, PyShArgSlot& result,
                                     const PyShOverload*& chosen) {
    const bool positional = args.kwnames == nullptr || PyTuple_GET_SIZE(args.kwnames) == 0;
    if (!positional && k_vector_keywords_borrowed)
        return PyShQuickOutcome::Unsure;
    PyShQuickOutcome quick = PyShQuickOutcome::Refused;
    PyShForms_Walk(method, entries, [&](const PyShOverload& form, void* const* form_entries) {
        chosen = &form;
        quick = positional ? PyShQuick_Positional(form, form_entries, self, args.items,
                                                  args.nargs, result)
                           : PyShQuick_Keywords(form, form_entries, self, args, result);
        return quick != PyShQuickOutcome::Refused;
    });
    return quick;
}

}  // namespace

bool quick_then_general(const PyShMethod& method, void* self, const PyShArgs* args,
                        PyShArgSlot& result, const PyShOverload*& chosen) {
    void* const* entries = method.slots();
    if (args != nullptr && args->kwds == nullptr) {
        // What the managed call lends stays alive until it is over.
        PyShCallScope scope;
        const PyShQuickOutcome quick = quick_vector(method, entries, self, *args, result, chosen);
        if (quick == PyShQuickOutcome::Called || quick == PyShQuickOutcome::Ended)
            return quick == PyShQuickOutcome::Called;
    }
    return general_way(method, entries, self, args, result, chosen);
}

// --------------------------------------------------------------------------
// The steps the method roads share: the tuple form's arguments, the call on
// a target read already, the general way in a frame of its own, the target

// The tuple form of a call, or NULL for a method without parameters.
const PyShArgs* tuple_args(PyShArgs& storage, PyObject* args, PyObject* kwds) {
    if (args == nullptr)
        return nullptr;
    storage = PyShArgs::Tuple(args, kwds);
    return &storage;
}

namespace {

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
}  // namespace pysh::detail

// ----------------------------------------------------------------------------
// The method roads

PyShQuickOutcome PyShQuick_CallShared(const PyShOverload& overload, void* const* entries,
                                      void* self, PyObject* const* items, PyShArgSlot& result) {
    return overload.quick(overload, entries, self, items, result);
}

// The general way of a vector call that the generated roads left.
PyObject* PyShCall_General(const PyShMethod& method, PyObject* self, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames) {
    using namespace pysh::detail;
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
    using namespace pysh::detail;
    PyShCallScope scope;
    void* target = nullptr;
    if (!method_target(method, self, target))
        return nullptr;
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    // The quick way in line, then the general way in a frame of its own.
    void* const* entries = method.slots();
    PyShArgSlot result;
    const PyShOverload* chosen = nullptr;
    const PyShQuickOutcome quick = quick_vector(method, entries, target, vector, result, chosen);
    if (quick == PyShQuickOutcome::Called)
        return PyShResult_ToPy(chosen->result, result);
    if (quick == PyShQuickOutcome::Ended)
        return nullptr;
    return call_general_way(method, entries, target, vector);
}

// The tuple form, or the no-arguments road of a METH_NOARGS method.
PyObject* PyShCall_Method(const PyShMethod& method, PyObject* self, PyObject* args,
                          PyObject* kwds) {
    // A call without arguments (METH_NOARGS) is the vector call of none.
    if (args == nullptr && kwds == nullptr)
        return PyShCall_Method(method, self, nullptr, 0, nullptr);
    return pysh::detail::call_tuple_form(method, self, args, kwds);
}

// The unbound road: a call on an explicit target.
PyObject* PyShCall_MethodOn(const PyShMethod& method, void* target, PyObject* args,
                            PyObject* kwds) {
    PyShArgs storage;
    return pysh::detail::call_on_target(method, target,
                                        pysh::detail::tuple_args(storage, args, kwds));
}

// ----------------------------------------------------------------------------
// The base-forms road: a derived class's method whose overload set ends with
// forms of its base class

PyObject* PyShCall_TryExported(const PyShMethod& method, std::size_t index, PyObject* self,
                               const PyShArgs& args, PyObject** error_value) {
    using namespace pysh::detail;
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
    using namespace pysh::detail;
    const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
    // Before any form reads the handle, as for method_target: each form's
    // tests and conversions, and the base forms, may re-initialise self.
    PyShCallScope scope;
    const PyShArgs* lent_args = &vector;
    LentKeywords lent(lent_args);
    if (lent.failed())
        return nullptr;
    FailureList failures(lent_args);
    PyObject* out = nullptr;
    const bool over = PyShForms_Walk(method, method.slots(), [&](const PyShOverload& form,
                                                                 void* const* form_entries) {
        PyShArgSlot result;
        const Trial trial =
            try_overload(form, form_entries, wrpPye_tybm_handle(self), lent_args, result);
        if (trial == Trial::Called) {
            out = PyShResult_ToPy(form.result, result);
            return true;
        }
        return trial == Trial::Ended || !failures.keep(trial, form);
    });
    if (over)
        return out;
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

// ----------------------------------------------------------------------------
// The tests of the generated parameter kinds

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
