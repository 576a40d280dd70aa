// Class construction, in line in the generated types' calls: a new wrapper
// holding the handle a constructor returned (PyShClass_Adopt), and a
// generated type's PyShConstructFn over its N constructors
// (PyShClass_Construct), which tries the quick way first (the walk and its
// steps are dispatch/py_gen_walk.h's). The construction of a keyword call,
// shared by every type, and the general construction are in
// dispatch/py_gen_construct.cpp.
//
// Included by dispatch/py_gen_dispatch.h at its end, after the dispatcher's
// declarations that it uses: include that header, not this one.
#pragma once

#include <cstddef>
#include <utility>

// The parts of a PyShConstructFn (objects/py_gen_records.h): a new wrapper
// of `type` holding the handle a constructor returned into `result` (a
// struct handle when `is_struct`), or NULL with an error set; and the
// construction the general way (tp_new, then tp_init's dispatch).
void PyShClass_NoHandle(PyTypeObject* type);  // the error of a constructor that returned none
// Whether a constructor of `type` returned a handle into `result` without
// an error: otherwise the error is set (RuntimeError when it reported none)
// and what came back with the error given back.
__attribute__((always_inline)) inline bool PyShClass_HandleCame(PyTypeObject* type, bool is_struct,
                                                                PyShArgSlot& result) {
    if (PyErr_Occurred()) {
        PyShClrHandle_Release(result.handle, is_struct);
        return false;
    }
    if (result.handle == nullptr) {
        PyShClass_NoHandle(type);
        return false;
    }
    return true;
}
__attribute__((always_inline)) inline PyObject* PyShClass_Adopt(PyTypeObject* type, bool is_struct,
                                                                PyShArgSlot& result) {
    if (!PyShClass_HandleCame(type, is_struct, result))
        return nullptr;
    return PyShClass_TakeOrRelease(PyShClass_AllocOwn(type), result.handle, is_struct);
}
PyObject* PyShClass_ConstructGeneral(const PyShMethod& ctors, PyTypeObject* type,
                                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// The construction of a keyword call, one walk for every type: the type's
// validity checked first, then each form bound and tried the quick way
// (from CPython 3.8 on, where the caller holds the keyword values), then the
// general way decides. Keyword calls are the rarer ones, and a form's quick
// call is out of line on them anyway (PyShQuick_Keywords).
PyObject* PyShClass_ConstructKeywords(const PyShMethod& ctors, PyTypeObject* type, bool is_struct,
                                      PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// A generated type's PyShConstructFn over its N constructors
// (PyShClass_Construct): a call takes the quick way (a keyword call from
// CPython 3.8 on), and the object is made once the handle is there, so no
// Python code can meet it without one. A keyword call goes to
// PyShClass_ConstructKeywords; a call without keywords walks the type's
// forms in a function of its own (PyShClass_PositionalOf), where each
// form's quick call is known where it is made and its first look taken in
// line. A form it leaves undecided, like a call no form takes and a call
// before the unit's slots are bound, goes to the general construction
// (PyShClass_ConstructGeneral), whose quick way looks further.
template <const PyShClassSpec& S, const PyShMethod& C, std::size_t N>
__attribute__((noinline)) PyObject* PyShClass_PositionalOf(PyTypeObject* cls,
                                                           PyObject* const* args,
                                                           Py_ssize_t nargs) {
    if (S.invalidate() != 0)
        return nullptr;
    if (C.inherited != nullptr)
        return PyShClass_ConstructGeneral(C, cls, args, nargs, nullptr);
    void* const* const entries = PyShMethod_BoundSlots(C);
    if (entries != nullptr) {
        // What the managed call lends stays alive until it is over. The
        // object is made before the scope closes, on the path of the form
        // that was called: nothing of the walk is carried past the close.
        PyShCallScope scope;
        PyShArgSlot result;
        bool called = false;
        PyShForms_Walk<N>(C, entries,
                          [&](const PyShOverload& form, void* const* form_entries)
                              __attribute__((always_inline)) {
                                  const PyShQuickOutcome step = PyShQuick_Positional(
                                      form, form_entries, nullptr, args, nargs, result);
                                  if (step == PyShQuickOutcome::Called)
                                      called = true;
                                  return step != PyShQuickOutcome::Refused;
                              });
        if (called)
            return PyShClass_Adopt(cls, S.is_struct, result);
    }
    return PyShClass_ConstructGeneral(C, cls, args, nargs, nullptr);
}

// The type's call itself, without a frame of its own. The caller owns the
// argument array, keyword values included, for the whole call: nothing
// Python code reaches can drop them.
template <const PyShClassSpec& S, const PyShMethod& C, std::size_t N>
__attribute__((always_inline)) inline PyObject* PyShClass_Construct(PyObject* type,
                                                                    PyObject* const* args,
                                                                    size_t nargsf,
                                                                    PyObject* kwnames) {
    PyTypeObject* const cls = reinterpret_cast<PyTypeObject*>(type);
    const Py_ssize_t nargs =
        static_cast<Py_ssize_t>(nargsf & ~(size_t{1} << (8 * sizeof(size_t) - 1)));
    if (kwnames == nullptr)
        return PyShClass_PositionalOf<S, C, N>(cls, args, nargs);
    if (C.inherited == nullptr)
        return PyShClass_ConstructKeywords(C, cls, S.is_struct, args, nargs, kwnames);
    if (S.invalidate() != 0)
        return nullptr;
    return PyShClass_ConstructGeneral(C, cls, args, nargs, kwnames);
}
