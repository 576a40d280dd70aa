// Construction: a type's constructors run by the dispatcher (tp_init's
// road, and the general construction of a generated type's call) and the
// construction of a keyword call shared by every generated type
// (dispatch/py_gen_construct.h holds the in-line roads of the types' calls).
#include "dispatch/py_gen_dispatch.h"

#include "dispatch/py_gen_trials.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"

namespace pysh::detail {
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
}  // namespace pysh::detail

// The constructor road of tp_init.
int PyShCall_Init(const PyShMethod& method, PyObject* self, PyObject* args, PyObject* kwds) {
    PyShArgs storage;
    return pysh::detail::init_with(method, self, pysh::detail::tuple_args(storage, args, kwds));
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
    if (pysh::detail::init_with(ctors, self, &vector) < 0) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

// The construction of a keyword call: each form bound and tried the quick
// way, then the general way from the first form.
PyObject* PyShClass_ConstructKeywords(const PyShMethod& ctors, PyTypeObject* type, bool is_struct,
                                      PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    if (ctors.invalidate() != 0)
        return nullptr;
    if (PY_VERSION_HEX >= 0x03080000) {
        const PyShArgs vector = PyShArgs::Vector(args, nargs, kwnames);
        void* const* entries = ctors.slots();
        // What the managed call lends stays alive until it is over; the
        // object of the form that was called is made before it closes (as
        // in PyShClass_PositionalOf).
        PyShCallScope scope;
        PyShArgSlot result;
        bool called = false;
        bool ended = false;
        // Called for constructors that inherit no set (PyShClass_Construct).
        PyShForms_Walk<0, false>(ctors, entries, [&](const PyShOverload& form,
                                                     void* const* form_entries) {
            const PyShQuickOutcome step =
                PyShQuick_Keywords(form, form_entries, nullptr, vector, result);
            if (step == PyShQuickOutcome::Refused)
                return false;
            called = step == PyShQuickOutcome::Called;
            ended = step == PyShQuickOutcome::Ended;
            return true;
        });
        if (ended)
            return nullptr;
        if (called)
            return PyShClass_Adopt(type, is_struct, result);
    }
    return PyShClass_ConstructGeneral(ctors, type, args, nargs, kwnames);
}
