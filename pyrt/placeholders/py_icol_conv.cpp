/*
 * Reads managed collections into new Python lists and implements the slots and methods of the ICol
 * wrapper. Repeat and concat settle a length first, let a fill function gather that many elements
 * into a PyShPhItems, and allocate the result list only when the gathering is done. The length and
 * fill functions are parameters, so a collection with another way of reading its elements can use
 * the same helpers. A failure travels up as a pending Python error with a null or -1 result, and
 * the holds and gathered references are released by destructors on the way out.
 */
#include "placeholders/py_icol_conv.h"

#include <new>

#include "base/py_module_config.h"
#include "convert/py_args.h"
#include "objects/py_call_scope.h"
#include "placeholders/py_collector_hold.h"
#include "placeholders/py_icol_host.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_list_ops.h"

namespace {

const PyHost_ph_ICol& icol_host() { return PyHost_ph_ICol::get_instance(); }

// A Python object with a length and iteration is walked by the managed side.
int icol_fallback(PyObject* obj, VariantArg* out) {
    // Both are needed: an object that can be iterated but has no length is refused with 0, and
    // `out` is then left as it was.
    if (!PyShlObject_HasLength(obj) || !PyShlObject_HasIter(obj))
        return 0;
    out->kind = 2;
    // No reference is taken here, so the caller's own must keep `obj` alive while `out` is in use.
    out->value = obj;
    return 1;
}

const char k_not_iterable[] = "argument must be iterable or sequence";

}  // namespace

// Places made by `extend` and not filled, as after a failed read, are still null, hence the
// null-tolerant release.
PyShPhItems::~PyShPhItems() {
    for (PyObject* item : m_items)
        Py_XDECREF(item);
}

// The pointer leads to the first new place: with 3 items held and n = 2 it is that of index 3. It
// holds good only until the next `take` or `extend`, which may move the storage.
PyObject** PyShPhItems::extend(Py_ssize_t n) {
    const std::size_t at = m_items.size();
    try {
        m_items.resize(at + static_cast<std::size_t>(n), nullptr);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    }
    return m_items.data() + at;
}

// The reference is used up on failure too, so a caller must not release `item` after a -1.
int PyShPhItems::take(PyObject* item) {
    try {
        m_items.push_back(item);
    } catch (const std::bad_alloc&) {
        Py_DECREF(item);
        PyErr_NoMemory();
        return -1;
    }
    return 0;
}

PyObject* PyShPhItems::to_list(Py_ssize_t copies, PyObject* tail) const {
    const Py_ssize_t n = static_cast<Py_ssize_t>(m_items.size());
    const Py_ssize_t extra = tail != nullptr ? PySequence_Fast_GET_SIZE(tail) : 0;
    // The bound is tested by division because n * copies could itself overflow; n = 0 is left out
    // to avoid dividing by zero. With 3 items, 2 copies and a tail of 1, the list gets 3 * 2 + 1 =
    // 7 places.
    if (n > 0 && copies > (PY_SSIZE_T_MAX - extra) / n)
        return PyErr_NoMemory();
    PyObject* list = PyList_New(n * copies + extra);
    if (list == nullptr)
        return nullptr;
    Py_ssize_t at = 0;
    for (Py_ssize_t c = 0; c < copies; ++c) {
        for (PyObject* item : m_items) {
            // PyList_SET_ITEM takes over a reference, while m_items keeps its own for the
            // destructor, so each place in the list needs one more.
            Py_INCREF(item);
            PyList_SET_ITEM(list, at++, item);
        }
    }
    for (Py_ssize_t j = 0; j < extra; ++j) {
        PyObject* item = PySequence_Fast_GET_ITEM(tail, j);
        Py_INCREF(item);
        PyList_SET_ITEM(list, at++, item);
    }
    return list;
}

// With `keep` false `items` is not touched and may be null; the walk then only checks the count
// and the errors.
int wrpPye_tybm_enumerate_into(PyObject* self, PyShPhItems* items, Py_ssize_t n, bool keep,
                               const void*) {
    PyObject* iterator = PyObject_GetIter(self);
    if (iterator == nullptr) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return -1;
    }
    Py_ssize_t i = 0;
    PyObject* item;
    while ((item = PyIter_Next(iterator)) != nullptr) {
        // One item more than n shows that the length and the enumeration disagree: with n = 2 the
        // third item ends the walk with an error.
        if (i >= n) {
            Py_DECREF(item);
            PyErr_SetString(PyExc_ValueError, k_not_iterable);
            break;
        }
        // `take` has already disposed of the item when it fails, so the loop is left without
        // another release.
        if (!keep)
            Py_DECREF(item);
        else if (items->take(item) < 0)
            break;
        ++i;
    }
    Py_DECREF(iterator);
    // PyIter_Next gives null both at the end and on an error, so only the pending error tells them
    // apart. The test also catches both breaks above, and must come before the check for too few
    // items, which would replace the error.
    if (PyErr_Occurred())
        return -1;
    if (i < n) {
        PyErr_SetString(PyExc_ValueError, k_not_iterable);
        return -1;
    }
    return 0;
}

namespace {

// `out` is reset first so that nothing from an earlier use remains in it. The callers go on only
// when the result is 1.
int convert_value(PyObject* value, VariantArg* out) {
    *out = VariantArg{};
    return fn_conv_py_variant_to_clr_variant(value, out);
}

}  // namespace

// There is no `sq_item` here. PySequence_Check is false for a type without one, so
// wrpPye_tybm_read_whole takes such an operand through its iteration and not by index.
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
    &wrpPye_tyds_IColWrapper, "List", wrpPye_icol_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_ICol>, icol_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_IColWrapper = wrpPye_tybm_make_type(
    wrpPye_icol_type_spec<wrpPye_kind_icol>(KORVEX_NAME("_marlux._interop._IColWrapper")));

int wrpPye_conv_py_to_clr_icollection(PyObject* value, VariantArg* out) {
    return PyShPhBuiltins<wrpPye_kind_icol>::convert(value, out);
}

// ---------------------------------------------------------------------------
// Shared by the collection placeholders

namespace {

// self's n elements, read by `fill`, repeated count times as a new list.
PyObject* repeat_of(PyObject* self, Py_ssize_t n, Py_ssize_t count, PyShPhFillFn fill,
                    const void* context) {
    // No copies: a new empty list, and no element is read.
    if (count <= 0 || n == 0)
        return PyList_New(0);
    // Tested before the reads, so a result too large to build fails without an element being
    // converted. `count` is above 0 here, which makes the division valid.
    if (n > PY_SSIZE_T_MAX / count)
        return PyErr_NoMemory();
    PyShPhItems items;
    if (fill(self, &items, n, true, context) < 0)
        return nullptr;
    return items.to_list(count, nullptr);
}

}  // namespace

PyObject* wrpPye_tybm_repeat(PyObject* self, lenfunc length, Py_ssize_t count, PyShPhFillFn fill,
                             const void* context, bool hold) {
    // Opened before the length is asked and closed on return, so the length, the reads and the
    // building of the list all fall under it. With `hold` false it counts nothing and ok() is
    // true.
    const PyShCollectorHold reads(hold);
    if (!reads.ok())
        return nullptr;
    const Py_ssize_t n = length(self);
    return n < 0 ? nullptr : repeat_of(self, n, count, fill, context);
}

PyObject* wrpPye_tybm_enumerated_repeat(PyObject* self, lenfunc length, Py_ssize_t count) {
    const PyShCollectorHold reads;
    if (!reads.ok())
        return nullptr;
    const Py_ssize_t n = length(self);
    if (n < 0)
        return nullptr;
    // Three elements and a count of 2 give six items here; with a count of 0 the same three are
    // still walked below, so an enumeration that fails does so for either count.
    if (count > 0 && n > 0)
        return repeat_of(self, n, count, wrpPye_tybm_enumerate_into, nullptr);
    // No copies: each element is taken and released, and the count checked.
    if (wrpPye_tybm_enumerate_into(self, nullptr, n, false, nullptr) < 0)
        return nullptr;
    return PyList_New(0);
}

PyObject* wrpPye_tybm_read_whole(PyObject* other) {
    // Exact types only: a subclass may define its own length, item access or iteration, and is
    // read through those below.
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other))
        return PyShlSequence_Snapshot(other);
    // PySequence_Check looks at item access alone, so the length slot is tested separately; an
    // object without one falls through to iteration.
    if (PySequence_Check(other) && Py_TYPE(other)->tp_as_sequence->sq_length != nullptr) {
        const PyShCollectorHold reads(wrpPye_tybm_is_managed(other));
        if (!reads.ok())
            return nullptr;
        // The size is fixed here: items added to `other` during the loop are not read.
        const Py_ssize_t size = PySequence_Size(other);
        if (size < 0)
            return nullptr;
        PyObject* items = PyTuple_New(size);
        if (items == nullptr)
            return nullptr;
        for (Py_ssize_t j = 0; j < size; ++j) {
            PyObject* item = PySequence_GetItem(other, j);
            if (item == nullptr) {
                Py_DECREF(items);
                return nullptr;
            }
            // The tuple takes over the new reference. On the error path above, releasing the tuple
            // releases the items already placed.
            PyTuple_SET_ITEM(items, j, item);
        }
        return items;
    }
    if (!PyShlObject_HasIter(other)) {
        PyErr_SetString(PyExc_ValueError, k_not_iterable);
        return nullptr;
    }
    const PyShCollectorHold reads(wrpPye_tybm_is_managed(other));
    if (!reads.ok())
        return nullptr;
    PyObject* iterator = PyObject_GetIter(other);
    if (iterator == nullptr) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        return nullptr;
    }
    // A tuple: a list of its own could still be reached (and emptied) by a
    // finaliser through the collector while its items are read.
    PyObject* items = PySequence_Tuple(iterator);
    // The iterator is released whether or not the tuple was made; a null `items` goes back with
    // the error of the iteration.
    Py_DECREF(iterator);
    return items;
}

PyObject* wrpPye_tybm_concat(PyObject* self, lenfunc length, PyObject* other, PyShPhFillFn fill,
                             const void* context, bool hold) {
    // For a managed operand this outer hold spans both reads. In `x + x`, starting with no hold
    // open, the count goes to 1 here, to 2 and back inside wrpPye_tybm_read_whole, to 2 again for
    // self's reads, and to 0 on return. Without it the collector could run between the two reads.
    const PyShCollectorHold operand(hold && wrpPye_tybm_is_managed(other));
    if (!operand.ok())
        return nullptr;
    PyObject* items = wrpPye_tybm_read_whole(other);
    if (items == nullptr)
        return nullptr;
    // `items` is this function's own: a collection that the result's
    // allocation runs cannot change it.
    PyObject* list = nullptr;
    const PyShCollectorHold reads(hold);
    // A hold that failed is turned into a length of -1, so that it too reaches the release of
    // `items` below.
    const Py_ssize_t n = reads.ok() ? length(self) : -1;
    // Declared after `reads`, so it is destroyed first: the gathered references are dropped while
    // the hold is still open.
    PyShPhItems own;
    if (n >= 0 && fill(self, &own, n, true, context) == 0)
        list = own.to_list(1, items);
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
    // The answer alone does not show a failure, so the error state is asked before `found` is
    // used.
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
    // A negative count with no error reported is a status and not a number of matches, so it is
    // made into a Python error.
    if (count < 0)
        return wrpPye_tybm_status_error("CountOf", count);
    return PyLong_FromLong(count);
}

PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count) {
    return wrpPye_tybm_repeat(self, wrpPye_bltp_icol_sq_length, count,
                              wrpPye_tybm_enumerate_into, nullptr, true);
}

// A copy is one repetition, so it has the same hold and the same check of the enumeration against
// the length.
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject*) {
    return wrpPye_bltp_icol_sq_repeat(self, 1);
}

PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) {
    return wrpPye_tybm_concat(self, wrpPye_bltp_icol_sq_length, other,
                              wrpPye_tybm_enumerate_into, nullptr, true);
}
