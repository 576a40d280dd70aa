// `_IListWrapper`: a managed non-generic IList as a mutable Python list of
// fixed form: element access, slices of every step, the list methods.
// Its slot and method functions also serve the ColBase wrapper.
#pragma once

#include <Python.h>

#include "placeholders/py_icol_conv.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_IListWrapper;
extern const PyShPhKind wrpPye_kind_ilist;

int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out);

PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count);
// PySequence_GetItem adds the length to a negative index once before the call: for 3 elements -1
// arrives as 2, and -5 as -2, which is still out of range.
PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index);
// Python passes a null `value` to ask for a deletion, and expects 0, or -1 with an error set.
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value);
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value);
// Python binds the result of an in-place slot to the left-hand name, so the slot has to return a
// new reference, even where that is self.
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count);
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key);
// As with the sequence slot, a null `value` stands for `del x[key]`.
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value);

PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value);
// Registered with METH_VARARGS, so `args` is the tuple of arguments; the METH_O methods here
// receive their single argument directly.
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_ilist_index(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value);
// `kwargs` is null when the call has no keyword arguments.
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject* ignored);

// The IList type's sequence and mapping tables, which ColBase shares.
extern PySequenceMethods wrpPye_ilist_as_sequence;
extern PyMappingMethods wrpPye_ilist_as_mapping;

// The type spec of a kind K with the IList slots and methods and the ICol
// `length` property (IList, ColBase).
template <const PyShPhKind& K>
PyShPhTypeSpec wrpPye_ilist_type_spec(const char* name) {
    // Static because the Python type keeps pointing at the table instead of copying it. Each K
    // gets a table of its own, since the built-in methods at its end depend on the kind. `sort`
    // has a third parameter that PyCFunction lacks, so it is cast, and METH_KEYWORDS tells Python
    // to call it with all three.
    static PyMethodDef methods[] = {
        {"append", wrpPye_bltp_ilist_append, METH_O, nullptr},
        {"insert", wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},
        {"extend", wrpPye_bltp_ilist_extend, METH_O, nullptr},
        {"remove", wrpPye_bltp_ilist_remove, METH_O, nullptr},
        {"pop", wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},
        {"clear", wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},
        {"index", wrpPye_bltp_ilist_index, METH_VARARGS, nullptr},
        {"count", wrpPye_bltp_ilist_count, METH_O, nullptr},
        {"contains", wrpPye_bltp_ilist_contains, METH_O, nullptr},
        {"sort",
         reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_ilist_sort)),
         METH_VARARGS | METH_KEYWORDS, nullptr},
        {"reverse", wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},
        {"copy", wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr},
        WRPPYE_PH_BUILTIN_METHODS(K),
    };
    // The common spec comes first and the fields below replace parts of it. Replacing `methods` is
    // why the table above has to list the built-in methods again.
    PyShPhTypeSpec s = PyShPhBuiltins<K>::spec(name);
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &wrpPye_ilist_as_sequence;
    s.as_mapping = &wrpPye_ilist_as_mapping;
    s.methods = methods;
    s.getset = wrpPye_icol_getset;
    return s;
}
