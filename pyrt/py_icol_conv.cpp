/*
 * Presents a managed ICollection to Python as a sized, iterable container and holds the
 * list-building helpers for repetition and concatenation. Length, membership and counting ask the
 * managed helper class, after a searched value has been converted to a VariantArg. Copying,
 * repeating and concatenating instead read the collection through its own Python iterator into a
 * new list. The length is taken first and the enumeration must then deliver exactly that many
 * elements, so a collection that changes in between ends in ValueError instead of a list of the
 * wrong size.
 */
#include "py_icol_conv.h"

#include "py_args.h"
#include "py_call_scope.h"
#include "py_icol_host.h"
#include "py_iterable_conv.h"
#include "py_list_ops.h"
#include "py_module_config.h"

namespace {

const PyHost_ph_ICol& icol_host() { return PyHost_ph_ICol::get_instance(); }

// A Python object with a length and iteration is walked by the managed side.
int icol_fallback(PyObject* obj, VariantArg* out) {
    // An object lacking either ability is declined with 0, and `out` is left as it was.
    if (!PyShlObject_HasLength(obj) || !PyShlObject_HasIter(obj))
        return 0;
    out->kind = 2;
    // No reference is taken here, so the caller must keep `obj` alive for as long as `out` is in
    // use.
    out->value = obj;
    return 1;
}

const char k_not_iterable[] = "argument must be iterable or sequence";

}  // namespace

// Walks self's iterator and demands exactly n items: with n = 3, a fourth item and an end after
// two both raise ValueError. With `keep` false the items are only counted and `list` is not
// touched. After a failure the items appended so far stay in `list`, which remains the caller's to
// release.
int wrpPye_tybm_enumerate_into(PyObject* self, PyObject* list, Py_ssize_t n, bool keep,
                               const void*) {
    PyObject* iterator = PyObject_GetIter(self);
    if (iterator == nullptr) {
        // Returning -1 with no error set would reach Python as a SystemError, so an iterator that
        // is missing without a reason gets one here.
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return -1;
    }
    Py_ssize_t i = 0;
    PyObject* item;
    while ((item = PyIter_Next(iterator)) != nullptr) {
        if (i >= n) {
            Py_DECREF(item);
            PyErr_SetString(PyExc_ValueError, k_not_iterable);
            break;
        }
        const int appended = keep ? PyList_Append(list, item) : 0;
        Py_DECREF(item);
        if (appended < 0)
            break;
        ++i;
    }
    Py_DECREF(iterator);
    // PyIter_Next gives NULL both at the end and on an error; only the pending error tells them
    // apart. The same test catches both breaks of the loop.
    if (PyErr_Occurred())
        return -1;
    if (i < n) {
        PyErr_SetString(PyExc_ValueError, k_not_iterable);
        return -1;
    }
    return 0;
}

namespace {

int convert_value(PyObject* value, VariantArg* out) {
    *out = VariantArg{};
    return fn_conv_py_variant_to_clr_variant(value, out);
}

}  // namespace

// There is no sq_item, so a type with just this table has no access by position and
// PySequence_Check is false for it. wrpPye_tybm_read_whole therefore iterates over such an object.
PySequenceMethods wrpPye_icol_as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_icol_sq_length;
    m.sq_concat = wrpPye_bltp_icol_sq_concat;
    m.sq_repeat = wrpPye_bltp_icol_sq_repeat;
    m.sq_contains = wrpPye_bltp_icol_sq_contains;
    return m;
}();

PyGetSetDef wrpPye_icol_getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const PyShPhKind wrpPye_kind_icol = {
    &wrpPye_tyds_icol, "List", wrpPye_icol_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_ICol>, icol_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_icol = wrpPye_tybm_make_type(
    wrpPye_icol_type_spec<wrpPye_kind_icol>(KORVEX_NAME("_marlux._interop._IColWrapper")));

int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out) {
    return PyShPhBuiltins<wrpPye_kind_icol>::convert(value, out);
}

// ---------------------------------------------------------------------------
// Shared by the collection placeholders

namespace {

// The n elements of self, appended to `list` by `fill`, repeated to count
// copies; `list` on success, else NULL with an error set (`list` given back).
PyObject* fill_copies(PyObject* self, PyObject* list, Py_ssize_t n, Py_ssize_t count,
                      PyShPhFillFn fill, const void* context) {
    // Tested by division because n * count itself could overflow. Both callers come here only with
    // a count above zero, so the divisor is valid.
    if (n > PY_SSIZE_T_MAX / count) {
        Py_DECREF(list);
        return PyErr_NoMemory();
    }
    if (fill(self, list, n, true, context) < 0) {
        Py_DECREF(list);
        return nullptr;
    }
    if (count == 1)
        return list;
    // The repeat returns a reference of its own, so releasing `list` afterwards leaves the caller
    // with one reference on success and frees the list on failure.
    PyObject* repeated = PySequence_InPlaceRepeat(list, count);
    Py_DECREF(list);
    return repeated;
}

}  // namespace

PyObject* wrpPye_tybm_repeat(PyObject* self, lenfunc length, Py_ssize_t count, PyShPhFillFn fill,
                             const void* context) {
    PyObject* list = PyList_New(0);
    if (list == nullptr)
        return nullptr;
    // Asked for after the allocation, which may run a garbage collection and with it code that
    // changes self; an earlier count could already be stale when `fill` checks it.
    const Py_ssize_t n = length(self);
    if (n < 0) {
        Py_DECREF(list);
        return nullptr;
    }
    // No copies: the empty list, and no element is read.
    if (count <= 0 || n == 0)
        return list;
    return fill_copies(self, list, n, count, fill, context);
}

// Unlike wrpPye_tybm_repeat, a count of zero or less still walks the collection, so an error
// raised by iterating is reported even though the result would be empty.
PyObject* wrpPye_tybm_enumerated_repeat(PyObject* self, lenfunc length, Py_ssize_t count) {
    PyObject* list = PyList_New(0);
    if (list == nullptr)
        return nullptr;
    const Py_ssize_t n = length(self);
    if (n < 0) {
        Py_DECREF(list);
        return nullptr;
    }
    if (count > 0 && n > 0)
        return fill_copies(self, list, n, count, wrpPye_tybm_enumerate_into, nullptr);
    // No copies: each element is taken and released, and the count checked.
    if (wrpPye_tybm_enumerate_into(self, list, n, false, nullptr) < 0)
        Py_CLEAR(list);
    return list;
}

// Reads `other` completely into a list or tuple, which the caller owns and may access with the
// PySequence_Fast macros. Exact lists and tuples are taken as a snapshot, sized sequences are read
// by index, and anything else is iterated. Subclasses of list and tuple take the second way, so
// their own length and item access count.
PyObject* wrpPye_tybm_read_whole(PyObject* other) {
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other))
        return PyShlSequence_Snapshot(other);
    // PySequence_Check proves only that tp_as_sequence and its sq_item exist; the length slot
    // needs its own test.
    if (PySequence_Check(other) && Py_TYPE(other)->tp_as_sequence->sq_length != nullptr) {
        const Py_ssize_t size = PySequence_Size(other);
        if (size < 0)
            return nullptr;
        PyObject* items = PyTuple_New(size);
        if (items == nullptr)
            return nullptr;
        for (Py_ssize_t j = 0; j < size; ++j) {
            PyObject* item = PySequence_GetItem(other, j);
            if (item == nullptr) {
                // The slots not filled yet are NULL, which the release of a tuple allows for.
                Py_DECREF(items);
                return nullptr;
            }
            // The tuple takes over the reference to `item`, so it is not released here.
            PyTuple_SET_ITEM(items, j, item);
        }
        return items;
    }
    if (!PyShlObject_HasIter(other)) {
        PyErr_SetString(PyExc_ValueError, k_not_iterable);
        return nullptr;
    }
    PyObject* iterator = PyObject_GetIter(other);
    if (iterator == nullptr) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        return nullptr;
    }
    PyObject* items = PyList_New(0);
    PyObject* item;
    while (items != nullptr && (item = PyIter_Next(iterator)) != nullptr) {
        const int appended = PyList_Append(items, item);
        Py_DECREF(item);
        if (appended < 0)
            break;
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred())
        Py_CLEAR(items);
    return items;
}

// Reads `other` before self is measured, then fills a new list with self's n elements and inserts
// the items at the empty slice [n, n), which is its end: n = 2 and three items give five elements.
PyObject* wrpPye_tybm_concat(PyObject* self, lenfunc length, PyObject* other, PyShPhFillFn fill,
                             const void* context) {
    PyObject* items = wrpPye_tybm_read_whole(other);
    if (items == nullptr)
        return nullptr;
    // `items` is this function's own: a collection that the result's
    // allocation runs cannot change it.
    PyObject* list = PyList_New(0);
    const Py_ssize_t n = list != nullptr ? length(self) : -1;
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
    // A negative n means that the allocation or the length failed and its error is already set.
    // MemoryError is added only when n + size would overflow.
    if (n < 0 || size > PY_SSIZE_T_MAX - n) {
        if (n >= 0)
            PyErr_NoMemory();
        Py_CLEAR(list);
    } else if (fill(self, list, n, true, context) < 0 ||
               PyList_SetSlice(list, n, n, items) < 0) {
        Py_CLEAR(list);
    }
    Py_DECREF(items);
    return list;
}

// ---------------------------------------------------------------------------
// Slots and methods

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self) {
    return wrpPye_tybm_length_result(icol_host().sq_length(wrpPye_tybm_handle(self)));
}

PyObject* wrpPye_bltp_icol_length(PyObject* self, void*) {
    const Py_ssize_t count = wrpPye_bltp_icol_sq_length(self);
    return count < 0 ? nullptr : PyLong_FromSsize_t(count);
}

int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value) {
    PyShCallScope scope;
    VariantArg arg;
    if (convert_value(value, &arg) != 1)
        return -1;
    const int32_t found = icol_host().sq_contains(wrpPye_tybm_handle(self), &arg);
    // Tested before the result is used, so that the number returned by a failed call is not taken
    // for an answer.
    if (wrpPye_tybm_failed())
        return -1;
    return found != 0 ? 1 : 0;
}

PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value) {
    const int found = wrpPye_bltp_icol_sq_contains(self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value) {
    PyShCallScope scope;
    VariantArg arg;
    if (convert_value(value, &arg) != 1)
        return nullptr;
    const int32_t count = icol_host().count_of(wrpPye_tybm_handle(self), &arg);
    if (wrpPye_tybm_failed())
        return nullptr;
    // A negative count without a pending failure is a status code and is turned into an error
    // naming CountOf.
    if (count < 0)
        return wrpPye_tybm_status_error("CountOf", count);
    return PyLong_FromLong(count);
}

PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count) {
    return wrpPye_tybm_repeat(self, wrpPye_bltp_icol_sq_length, count,
                              wrpPye_tybm_enumerate_into);
}

// A copy is one repetition, so the result is a plain Python list, not another managed collection.
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject*) {
    return wrpPye_bltp_icol_sq_repeat(self, 1);
}

PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) {
    return wrpPye_tybm_concat(self, wrpPye_bltp_icol_sq_length, other,
                              wrpPye_tybm_enumerate_into);
}
