/*
 * Carries out Python operations for managed code and publishes them as fixed arrays of function
 * pointers. Managed code gets the root array from get_all_py_wrapper_callbacks and picks a
 * function by sub-table and position. The collection callbacks run their Python calls inside
 * PyShClbk_Guard, handing it the failure result of their own return convention, and leave the
 * Python error pending for the caller. The list and sequence searches borrow the item, so the
 * callbacks around them release it once the search ends. Items read by index are handed to the
 * call scope, because the converted variant may still point at them.
 */
#include "callbacks/py_callbacks.h"

#include <cstddef>

#include "base/py_intern_id.h"
#include "callbacks/py_array_clbk.h"
#include "callbacks/py_ilist_clbk.h"
#include "callbacks/py_rawio_clbk.h"
#include "convert/py_args.h"
#include "convert/py_date_convert.h"
#include "convert/py_dec_convert.h"
#include "convert/py_float_convert.h"
#include "convert/py_long_convert.h"
#include "convert/py_str_convert.h"
#include "convert/py_uuid_convert.h"
#include "errors/py_clbk_guard.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"

namespace {

// Converts an item for managed code: 1, or 0 with an error set (never a
// failure without one).
int convert_item(PyObject* item, VariantArg* out) {
    if (fn_conv_py_variant_to_clr_variant(item, out) == 1) {
        return 1;
    }
    if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_RuntimeError, "the item could not be converted");
    }
    return 0;
}

// A length for a 32-bit managed count: the length, or -1 with an error set
// (also when it does not fit).
int64_t int32_length(Py_ssize_t length) {
    // A negative length would pass through unchanged, so callers turn a failed size into -1 first.
    // 2147483647 is returned as it is; 2147483648 gives OverflowError and -1.
    if (length > kInt32Max) {
        PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "length", "Int32");
        return -1;
    }
    return length;
}

// obj.<method>(arg), the result released. 0, or -1 with the error set.
int call_and_release(PyObject* obj, PyObject* method, PyObject* arg) {
    // A NULL `arg` ends the argument list early, so the method is called without arguments;
    // fn_clbk_ucol_clear relies on this.
    PyObject* result = PyObject_CallMethodObjArgs(obj, method, arg, nullptr);
    if (result == nullptr) {
        return -1;
    }
    Py_DECREF(result);
    return 0;
}

// list.<method>(item) of a search, the list's own method (a subclass's
// included): the result, or NULL with *status 0 when it raised ValueError
// (cleared: no such item) or -1 with any other error set.
PyObject* call_list_search(PyObject* list, PyObject* method, PyObject* item, int* status) {
    // *status is written only when the result is NULL, so callers must look at the result first.
    PyObject* result = PyObject_CallMethodObjArgs(list, method, item, nullptr);
    if (result == nullptr) {
        *status = -1;
        if (PyErr_ExceptionMatches(PyExc_ValueError)) {
            PyErr_Clear();
            *status = 0;
        }
    }
    return result;
}

// Converts an item (a new reference, taken over) for the managed call that
// is reading it: 0, or -1 with an error set. The variant may point at the
// item itself (a nested list or sequence, a wrapper's handle), and Python
// code may drop every other reference meanwhile, so the item is kept until
// that call returns.
int convert_lent_item(PyObject* item, VariantArg* out) {
    // After a failed conversion nothing will read the variant, so the reference is dropped at
    // once; after a good one it passes to the call scope.
    if (convert_item(item, out) == 0) {
        Py_DECREF(item);
        return -1;
    }
    PyShCallScope_Hold(item);
    return 0;
}

// The item array of a list of 0 slots: a valid address never written.
PyObject* g_no_items[1] = {nullptr};

// The slots start out NULL and must all be filled before Python code may see the list. A count of
// 3 returns the address of three NULL slots.
PyObject** create_fast_list(Py_ssize_t count, PyObject** list) {
    *list = nullptr;
    PyObject* created = PyList_New(count);
    if (created == nullptr) {
        return nullptr;
    }
    *list = created;
    // An empty list has no item array, and returning that NULL would read as a failure, so a count
    // of 0 gives the address of `g_no_items` instead.
    PyObject** items = reinterpret_cast<PyListObject*>(created)->ob_item;
    return items != nullptr ? items : g_no_items;
}

}  // namespace

int fn_clbk_fetch_error() {
    // Needs a pending error, so call it straight after the failed fetch. Subclasses of IndexError
    // also give -2.
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

PyObject* fn_clbk_fetch_sequence_item(PyObject* seq, Py_ssize_t index) {
    // PySequence_GetItem adds the length to a negative index: -1 on a sequence of 3 fetches item
    // 2.
    PyObject* item = PySequence_GetItem(seq, index);
    if (item == nullptr && !PyErr_Occurred()) {
        PyErr_SetString(PyExc_IndexError, "item is null");
    }
    return item;
}

// ---------------------------------------------------------------------------
// Searches and list changes shared with the generic callbacks

int fn_clbk_list_index(PyObject* list, PyObject* item, int64_t* position) {
    int absent = 0;
    PyObject* result = call_list_search(list, PyWrpIdList_Index, item, &absent);
    if (result == nullptr) {
        return absent;
    }
    // Without `position` the answer of index() is not converted at all: that it returned is enough
    // to know the item is there.
    const int converted = position != nullptr ? fn_conv_py_obj_to_ssize_t(result, position) : 1;
    Py_DECREF(result);
    return converted == 1 ? 1 : -1;
}

int32_t fn_clbk_list_index_of(PyObject* list, PyObject* item) {
    int64_t position = -1;
    const int found = fn_clbk_list_index(list, item, &position);
    // The codes shift by one here, since 0 is a real position: absent goes from 0 to -1, and an
    // error from -1 to -2.
    if (found <= 0) {
        return found == 0 ? -1 : -2;
    }
    // Both 32-bit bounds are tested before the sign, so the cast to int in the message for a
    // negative position cannot change its value.
    if (position < kInt32Min) {
        PyErr_Format(PyExc_IndexError, "%s too small to convert to '%s'", "index", "Int32");
        return -2;
    }
    if (position > kInt32Max) {
        PyErr_Format(PyExc_IndexError, "%s too big to convert to '%s'", "index", "Int32");
        return -2;
    }
    // A list subclass's own index() may answer anything: a negative number
    // is no position, and passed on it would read as a result code.
    if (position < 0) {
        PyErr_Format(PyExc_ValueError, "index() returned %d, a negative position",
                     static_cast<int>(position));
        return -2;
    }
    return static_cast<int32_t>(position);
}

int fn_clbk_list_append(PyObject* list, PyObject* item) {
    // This goes to the list's storage directly: an append() defined by a list subclass is not run,
    // unlike its index() or remove().
    const int status = PyList_Append(list, item);
    // PyList_Append takes a reference of its own, so the one passed in is dropped whether or not
    // the append worked.
    Py_XDECREF(item);
    return status == 0 ? 0 : -1;
}

int fn_clbk_list_remove(PyObject* list, PyObject* item) {
    int absent = 0;
    PyObject* result = call_list_search(list, PyWrpIdList_Remove, item, &absent);
    if (result == nullptr) {
        return absent;
    }
    Py_DECREF(result);
    return 1;
}

int fn_clbk_sequence_contains(PyObject* seq, PyObject* item) {
    // The length is read anew before every item: a comparison may run
    // Python code that changes the sequence.
    for (Py_ssize_t i = 0;; ++i) {
        const Py_ssize_t length = PySequence_Size(seq);
        if (length < 0) {
            return -1;
        }
        // With a length of 0 this ends the search at once. A sequence that grows as fast as it is
        // walked keeps the loop going.
        if (i >= length) {
            return 0;
        }
        // The new reference keeps the candidate alive through the comparison, even if Python code
        // run by it takes the candidate out of the sequence.
        PyObject* candidate = fn_clbk_fetch_sequence_item(seq, i);
        if (candidate == nullptr) {
            return -1;
        }
        // An object counts as equal to itself without its `__eq__` being asked, so the very same
        // NaN object is found.
        const int equal = PyObject_RichCompareBool(candidate, item, Py_EQ);
        Py_DECREF(candidate);
        // Both a match (1) and a failed comparison (-1) end the search; only 0 moves on to the
        // next item.
        if (equal != 0) {
            return equal > 0 ? 1 : -1;
        }
    }
}

int32_t fn_clbk_sequence_index_of(PyObject* seq, PyObject* item) {
    // The length is read once: a sequence that shrinks meanwhile ends the
    // search with its own IndexError.
    const Py_ssize_t length = PySequence_Size(seq);
    if (length < 0) {
        return -2;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyObject* candidate = fn_clbk_fetch_sequence_item(seq, i);
        if (candidate == nullptr) {
            return -2;
        }
        const int equal = PyObject_RichCompareBool(candidate, item, Py_EQ);
        Py_DECREF(candidate);
        if (equal < 0) {
            return -2;
        }
        // The first match wins: looking for 7 in [5, 7, 7] gives 1. The range is checked only for
        // a match, so a sequence longer than 32 bits can still be searched.
        if (equal > 0) {
            if (i > kInt32Max) {
                PyErr_Format(PyExc_IndexError, "%s too big to convert to '%s'", "index", "Int32");
                return -2;
            }
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Iterator

int fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* out) {
    return PyShClbk_Guard(2, [&] {
        // PyIter_Next calls the type's next slot without checking that there is one, so any other
        // object has to be turned away first.
        if (!PyIter_Check(iterator)) {
            PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator",
                         Py_TYPE(iterator)->tp_name);
            return 2;
        }
        PyObject* next = PyIter_Next(iterator);
        if (next == nullptr) {
            // PyIter_Next returns NULL for the end as well as for an error, and only a pending
            // error tells them apart. An error left over from before the call would therefore turn
            // a normal end into 2.
            return PyErr_Occurred() ? 2 : 1;
        }
        // *item is set only after the conversion worked. The caller then owns that reference and
        // must keep it while it uses the variant, which may point at the item.
        if (convert_item(next, out) == 0) {
            Py_DECREF(next);
            return 2;
        }
        *item = next;
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Untyped collection

int64_t fn_clbk_ucol_list_length(PyObject* list) {
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t {
        // PyList_Size reads the list's stored size, so a `__len__` defined by a subclass has no
        // say here.
        const Py_ssize_t length = PyList_Size(list);
        return length < 0 ? -1 : int32_length(length);
    });
}

int64_t fn_clbk_ucol_list_longlength(PyObject* list) {
    // No range check is needed for 64 bits, and the -1 of a failed PyList_Size is already this
    // callback's error code.
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t { return PyList_Size(list); });
}

int fn_clbk_ucol_remove_at(PyObject* obj, int32_t index) {
    return PyShClbk_Guard(-1, [&] {
        PyObject* position = PyLong_FromLong(index);
        if (position == nullptr) {
            return -1;
        }
        // Removal is a call of pop(index), so the object needs that method, and a list counts a
        // negative index from its end. The popped item is released with the result.
        const int status = call_and_release(obj, PyWrpIdList_Pop, position);
        Py_DECREF(position);
        // An index outside the list makes pop() raise IndexError, which becomes -2; other errors
        // give -1.
        return status == 0 ? 0 : fn_clbk_fetch_error();
    });
}

int fn_clbk_ucol_clear(PyObject* obj) {
    return PyShClbk_Guard(-1, [&] { return call_and_release(obj, PyWrpIdList_Clear, nullptr); });
}

int64_t fn_clbk_ucol_sequence_length(PyObject* seq) {
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t {
        // This asks the sequence protocol, so a `__len__` defined in Python is run and may raise.
        const Py_ssize_t length = PySequence_Size(seq);
        return length < 0 ? -1 : int32_length(length);
    });
}

int64_t fn_clbk_ucol_sequence_longlength(PyObject* seq) {
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t { return PySequence_Size(seq); });
}

PyObject* fn_clbk_ucol_get_enumerator(PyObject* obj) {
    return PyShClbk_Guard<PyObject*>(nullptr, [&]() -> PyObject* {
        PyObject* iterator = PyObject_GetIter(obj);
        // An object that cannot be stepped is dropped here, since fn_clbk_iter_next would refuse
        // it later.
        if (iterator != nullptr && !PyIter_Check(iterator)) {
            Py_CLEAR(iterator);
        }
        // An error raised by the object's own `__iter__` stays pending; the TypeError is set only
        // when there is none.
        if (iterator == nullptr && !PyErr_Occurred()) {
            PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(obj)->tp_name);
        }
        return iterator;
    });
}

int64_t fn_clbk_ucol_object_length(PyObject* obj) {
    // PyObject_Size falls back to the mapping protocol, so a dict has a length here, while
    // PySequence_Size refuses it.
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t { return PyObject_Size(obj); });
}

PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list) {
    return PyShClbk_Guard<PyObject**>(nullptr, [&] { return create_fast_list(count, list); });
}

PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list) {
    return PyShClbk_Guard<PyObject**>(nullptr, [&] {
        return create_fast_list(static_cast<Py_ssize_t>(count), list);
    });
}

// ---------------------------------------------------------------------------
// Python list

int fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out) {
    return PyShClbk_Guard(-1, [&] {
        // Negative indexes are not counted from the end here: -1 raises IndexError and gives -2.
        PyObject* item = PyList_GetItem(list, index);
        if (item == nullptr) {
            return fn_clbk_fetch_error();
        }
        // PyList_GetItem lends its reference, but convert_lent_item takes one over, so one is
        // added first.
        Py_INCREF(item);
        return convert_lent_item(item, out);
    });
}

int fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item) {
    // Only an existing slot can be replaced: on a list of 3, index 3 gives IndexError and so -2.
    return PyShClbk_Guard(-1, [&] {
        // The list takes the item, or releases it when the store fails.
        return PyList_SetItem(list, index, item) == 0 ? 0 : fn_clbk_fetch_error();
    });
}

int64_t fn_clbk_olist_add(PyObject* list, PyObject* item) {
    return PyShClbk_Guard<int64_t>(-1, [&]() -> int64_t {
        // Success returns the new length, not 0: appending to a list of 2 gives 3, and the item
        // sits at index 2.
        return fn_clbk_list_append(list, item) == 0 ? PyList_GET_SIZE(list) : -1;
    });
}

int fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item) {
    return PyShClbk_Guard(-1, [&] {
        // PyList_Insert moves an index outside the list to the nearest end: 10 on a list of 3
        // appends at position 3.
        const int status = PyList_Insert(list, index, item);
        Py_XDECREF(item);
        return status == 0 ? 0 : fn_clbk_fetch_error();
    });
}

int fn_clbk_olist_remove(PyObject* list, PyObject* item) {
    return PyShClbk_Guard(-1, [&] {
        // Unlike fn_clbk_list_remove, an absent item is a failure here: the ValueError stays
        // pending and the result is -1.
        const int status = call_and_release(list, PyWrpIdList_Remove, item);
        Py_XDECREF(item);
        return status;
    });
}

int fn_clbk_olist_contains(PyObject* list, PyObject* item) {
    return PyShClbk_Guard(-1, [&] {
        // Membership is decided by the list's index() method, so a subclass that overrides it also
        // decides this answer.
        const int found = fn_clbk_list_index(list, item, nullptr);
        Py_XDECREF(item);
        return found;
    });
}

int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item) {
    // The guard gets -2 because -1 already means that the item was not found.
    return PyShClbk_Guard<int32_t>(-2, [&]() -> int32_t {
        const int32_t position = fn_clbk_list_index_of(list, item);
        Py_XDECREF(item);
        return position;
    });
}

void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* item) {
    // The slot takes over the reference without a bounds check and without releasing an earlier
    // value. Write each slot once, with an index below the count given at creation.
    items[index] = item;
}

// ---------------------------------------------------------------------------
// Python sequence

int fn_clbk_oseq_get_item(PyObject* seq, int32_t index, VariantArg* out) {
    return PyShClbk_Guard(-1, [&] {
        PyObject* item = fn_clbk_fetch_sequence_item(seq, index);
        if (item == nullptr) {
            return fn_clbk_fetch_error();
        }
        // The fetch already returned a new reference, so none is added as the list reader does.
        return convert_lent_item(item, out);
    });
}

int fn_clbk_oseq_contains(PyObject* seq, PyObject* item) {
    return PyShClbk_Guard(-1, [&] {
        // The items are compared by position; a `__contains__` of the sequence's class is not
        // consulted.
        const int found = fn_clbk_sequence_contains(seq, item);
        Py_XDECREF(item);
        return found;
    });
}

int32_t fn_clbk_oseq_index_of(PyObject* seq, PyObject* item) {
    return PyShClbk_Guard<int32_t>(-2, [&]() -> int32_t {
        const int32_t position = fn_clbk_sequence_index_of(seq, item);
        Py_XDECREF(item);
        return position;
    });
}

// ---------------------------------------------------------------------------
// The tables. Their order is the contract with the managed side.

namespace {

template <typename Function>
void* entry(Function* function) {
    // The cast drops the signature, so the managed side must call each entry with exactly the
    // parameter and result types declared for it.
    return reinterpret_cast<void*>(function);
}

// Positions run left to right, row by row, from 0: index 2 is fn_read_py_vers_long.
void* m_py_read_callbacks[] = {
    entry(fn_read_py_string),        entry(fn_read_py_bool),
    entry(fn_read_py_vers_long),     entry(fn_read_py_double),
    entry(fn_read_py_decimal),       entry(fn_read_py_decimal_tuple),
    entry(fn_read_py_vers_datetime), entry(fn_read_py_vers_date),
    entry(fn_read_py_vers_time),     entry(fn_read_py_datetimedelta),
    entry(fn_read_py_guid),
};

void* m_py_write_callbacks[] = {
    entry(fn_write_py_tpo),          entry(fn_write_py_bool),
    entry(fn_write_py_long),         entry(fn_write_py_ulong),
    entry(fn_write_py_longlong),     entry(fn_write_py_ulonglong),
    entry(fn_write_py_double),       entry(fn_write_py_decimal),
    entry(fn_write_py_date_time),    entry(fn_write_py_date_time_offset),
    entry(fn_write_py_datetimedelta), entry(fn_write_py_guid),
    entry(fn_write_py_char),
};

void* m_py_buffer_callbacks[] = {
    entry(fn_get_sizeof_py_byffer),
    entry(fn_create_py_byffer),
    entry(fn_read_py_buffer_view),
    entry(fn_release_py_buffer),
};

void* m_py_tpo_callbacks[] = {
    entry(fn_try_write_py_tpo),
};

void* m_py_iter_callbacks[] = {
    entry(fn_clbk_iter_next),
};

// A new entry belongs at the end. Put in the middle, it would shift the later ones, and managed
// code would call the wrong function.
void* m_py_ucol_callbacks[] = {
    entry(fn_clbk_ucol_list_length),       entry(fn_clbk_ucol_list_longlength),
    entry(fn_clbk_ucol_remove_at),         entry(fn_clbk_ucol_clear),
    entry(fn_clbk_ucol_sequence_length),   entry(fn_clbk_ucol_sequence_longlength),
    entry(fn_clbk_ucol_get_enumerator),    entry(fn_clbk_ucol_object_length),
    entry(fn_clbk_ucol_create_fast_list),  entry(fn_clbk_ucol_create_fast_longlist),
    entry(fn_clbk_ucol_get_unicode_bytes),
};

// Where a comment calls fn_clbk_olist_write_clr_ilist entry 9, it counts from one; its array index
// is 8.
void* m_py_olist_callbacks[] = {
    entry(fn_clbk_olist_get_item),         entry(fn_clbk_olist_set_item),
    entry(fn_clbk_olist_add),              entry(fn_clbk_olist_insert),
    entry(fn_clbk_olist_remove),           entry(fn_clbk_olist_contains),
    entry(fn_clbk_olist_index_of),         entry(fn_clbk_olist_set_fast_item),
    entry(fn_clbk_olist_write_clr_ilist),  entry(fn_clbk_olist_write_clr_arrlist),
    entry(fn_clbk_olist_write_clr_array),
};

void* m_py_oseq_callbacks[] = {
    entry(fn_clbk_oseq_get_item),
    entry(fn_clbk_oseq_contains),
    entry(fn_clbk_oseq_index_of),
};

void* m_py_rawio_callbacks[] = {
    entry(fn_clbk_rawio_write),    entry(fn_clbk_rawio_write_byte),
    entry(fn_clbk_rawio_read),     entry(fn_clbk_rawio_readbyte),
    entry(fn_clbk_rawio_seek),     entry(fn_clbk_rawio_flush),
    entry(fn_clbk_rawio_close),    entry(fn_clbk_rawio_readable),
    entry(fn_clbk_rawio_writable), entry(fn_clbk_rawio_seekable),
    entry(fn_clbk_rawio_tell),     entry(fn_clbk_rawio_length),
};

template <typename T, std::size_t N>
constexpr std::size_t count_of(T (&)[N]) {
    // The array is taken by reference, so passing a plain pointer does not compile instead of
    // giving a wrong count.
    return N;
}

// These checks catch a lost or added entry, but not two that were swapped. The arrays carry no
// length or end mark, so the managed side has to agree on the same counts.
static_assert(count_of(m_py_read_callbacks) == 11, "read sub-table");
static_assert(count_of(m_py_write_callbacks) == 13, "write sub-table");
static_assert(count_of(m_py_buffer_callbacks) == 4, "buffer sub-table");
static_assert(count_of(m_py_tpo_callbacks) == 1, "type-object API sub-table");
static_assert(count_of(m_py_iter_callbacks) == 1, "iterator sub-table");
static_assert(count_of(m_py_ucol_callbacks) == 11, "untyped collection sub-table");
static_assert(count_of(m_py_olist_callbacks) == 11, "Python list sub-table");
static_assert(count_of(m_py_oseq_callbacks) == 3, "Python sequence sub-table");
static_assert(count_of(m_py_rawio_callbacks) == 12, "raw IO sub-table");

// The position of a sub-table is part of the contract too: the untyped collection callbacks are at
// index 5.
void** m_py_all_callbacks[] = {
    m_py_read_callbacks,  m_py_write_callbacks, m_py_buffer_callbacks,
    m_py_tpo_callbacks,   m_py_iter_callbacks,  m_py_ucol_callbacks,
    m_py_olist_callbacks, m_py_oseq_callbacks,  m_py_rawio_callbacks,
};

static_assert(count_of(m_py_all_callbacks) == 9, "nine sub-tables");

}  // namespace

void*** get_all_py_wrapper_callbacks() {
    // The array has static storage, so the pointer stays valid for the life of the module and must
    // not be freed.
    return m_py_all_callbacks;
}
