// `_IColWrapper`: a managed non-generic ICollection as a sized, iterable
// Python container. Its slot functions also serve the IList, ColBase and
// RoColBase wrappers.
#pragma once

#include <Python.h>

#include <vector>

#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_placeholder.h"

extern PyTypeObject wrpPye_tyds_IColWrapper;
extern const PyShPhKind wrpPye_kind_icol;

int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out);

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self);
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure);
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other);
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count);
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value);
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* ignored);
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value);

// The ICol type's sequence table (RoColBase shares it) and its `length`
// property table (IList, ColBase and RoColBase share it).
extern PySequenceMethods wrpPye_icol_as_sequence;
extern PyGetSetDef wrpPye_icol_getset[];

// The type spec of a kind K with the ICol slots, property and methods
// (ICol, RoColBase).
template <const PyShPhKind& K>
PyShPhTypeSpec wrpPye_icol_type_spec(const char* name) {
    static PyMethodDef methods[] = {
        {"count", wrpPye_bltp_icol_count, METH_O, nullptr},
        {"copy", wrpPye_bltp_icol_copy, METH_NOARGS, nullptr},
        {"contains", wrpPye_bltp_icol_contains, METH_O, nullptr},
        WRPPYE_PH_BUILTIN_METHODS(K),
    };
    PyShPhTypeSpec s = PyShPhBuiltins<K>::spec(name);
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &wrpPye_icol_as_sequence;
    s.methods = methods;
    s.getset = wrpPye_icol_getset;
    return s;
}

// Elements read from a collection before they are put into a Python list.
// Their storage is no tracked Python object: gathering them runs no
// collection, so no Python code runs between a length and the element reads
// that follow it (for elements whose conversion makes no tracked object).
class PyShPhItems {
public:
    PyShPhItems() = default;
    ~PyShPhItems();
    PyShPhItems(const PyShPhItems&) = delete;
    PyShPhItems& operator=(const PyShPhItems&) = delete;

    // Takes over `item` (a new reference); 0, or -1 with MemoryError.
    int take(PyObject* item);
    // n empty places after the items, for the caller to fill with new
    // references (those left empty stay null and are skipped); NULL with
    // MemoryError.
    PyObject** extend(Py_ssize_t n);
    // A new list of the items `copies` times over (copies > 0), then the
    // items of `tail` (a list or tuple, or NULL); NULL with an error set.
    PyObject* to_list(Py_ssize_t copies, PyObject* tail) const;

private:
    std::vector<PyObject*> m_items;
};

// Shared by the collection placeholders: the n elements of self are taken
// into `items`, or, when `keep` is false, each taken and released. 0, or -1
// with an error set. `context` is the caller's, passed through.
using PyShPhFillFn = int (*)(PyObject* self, PyShPhItems* items, Py_ssize_t n, bool keep,
                             const void* context);

// The items of `other` read whole, as a tuple that no Python code can
// change: a list or tuple as it holds them now, a sized sequence
// by index up to its length, an iterable through its iteration. NULL with
// an error set (ValueError "argument must be iterable or sequence" for an
// object that cannot be iterated at all; an error of the reading stands).
// A wrapper (a managed list read element by element) is read under a
// PyShCollectorHold.
PyObject* wrpPye_tybm_read_whole(PyObject* other);

// A new list: self's elements, then the items of `other` (list, tuple,
// sized sequence or iterable); NULL with an error set. `other` is read whole
// before self's `length` is asked, so Python code that runs while it is read
// (its `__len__`, `__getitem__`, iteration) cannot change what that length
// promises `fill`. With `hold` (self's element reads build objects that the
// collector tracks) the length and the reads run under a
// PyShCollectorHold; an operand that is a wrapper (self again: `x + x`)
// is read under the same hold, so the result shows one list, as it was.
PyObject* wrpPye_tybm_concat(PyObject* self, lenfunc length, PyObject* other, PyShPhFillFn fill,
                             const void* context, bool hold);
// A new list: self's elements (its `length`) repeated count times (none for
// a count of 0 or less); NULL with an error set. With `hold`, the length
// and the reads run under a PyShCollectorHold.
PyObject* wrpPye_tybm_repeat(PyObject* self, lenfunc length, Py_ssize_t count, PyShPhFillFn fill,
                             const void* context, bool hold);

// A PyShPhFillFn that walks self's own enumeration (its iteration slot),
// which must yield exactly n items: ValueError "argument must be iterable or
// sequence" otherwise; an error the iteration raised stands.
int wrpPye_tybm_enumerate_into(PyObject* self, PyShPhItems* items, Py_ssize_t n, bool keep,
                               const void* context);
// self's n enumerated elements (n its `length`) repeated count times, as a
// new list; the enumeration is walked and checked against n also for a
// count of 0 or less, or when n is 0. NULL with an error set. An
// enumeration builds each element as it steps: the length and the walk run
// under a PyShCollectorHold.
PyObject* wrpPye_tybm_enumerated_repeat(PyObject* self, lenfunc length, Py_ssize_t count);
