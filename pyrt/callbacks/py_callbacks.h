// The static callback tables through which managed code reaches Python.
//
// Return codes: status callbacks 0, -1 (error set) or -2 (IndexError set);
// membership callbacks 1 (found), 0 (not found) or -1 (error set); position
// callbacks the index, -1 (not found, no error) or -2 (error set); length
// callbacks the length or -1 (error set); an iterator step 0 (item), 1 (end)
// or 2 (error set). The collection, sequence or iterator argument is
// borrowed; an item argument is a new reference that the callback consumes
// on every path. No callback lets a C++ exception escape.
#pragma once

#include <Python.h>

#include <cstdint>

#include "base/py_records.h"

// The nine sub-tables handed to the managed side at start-up; always the
// same static array.
void*** get_all_py_wrapper_callbacks();

// The item fetch of the readers: the error code of a failed fetch (-2 for
// a pending IndexError, else -1), and item `index` of a sequence as a new
// reference, or NULL with an error set (IndexError "item is null" when the
// sequence set none).
int fn_clbk_fetch_error();
PyObject* fn_clbk_fetch_sequence_item(PyObject* seq, Py_ssize_t index);

// The searches and list changes that the untyped and the element-typed
// callbacks share. `item` is borrowed, except by fn_clbk_list_append, which
// consumes it.
// list.index(item): 1 with *position set (when given), 0 when absent
// (ValueError cleared), -1 with another error set.
int fn_clbk_list_index(PyObject* list, PyObject* item, int64_t* position);
// list.index(item) as a 32-bit position: the position, -1 when absent, -2
// with an error set (IndexError for a position outside 32 bits).
int32_t fn_clbk_list_index_of(PyObject* list, PyObject* item);
// The list's own append: 0, or -1 with the error set.
int fn_clbk_list_append(PyObject* list, PyObject* item);
// list.remove(item), a list subclass's own remove included: 1 removed, 0
// when absent (ValueError cleared), -1 with another error set.
int fn_clbk_list_remove(PyObject* list, PyObject* item);
// Equality search of a sequence by position (the sequence's item on the
// left): contains gives 1, 0 or -1 and reads the length before every item;
// index_of gives the position, -1 or -2 and reads the length once.
int fn_clbk_sequence_contains(PyObject* seq, PyObject* item);
int32_t fn_clbk_sequence_index_of(PyObject* seq, PyObject* item);

// Iterator.
int fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* out);

// Untyped collection.
int64_t fn_clbk_ucol_list_length(PyObject* list);
int64_t fn_clbk_ucol_list_longlength(PyObject* list);
int fn_clbk_ucol_remove_at(PyObject* obj, int32_t index);
int fn_clbk_ucol_clear(PyObject* obj);
int64_t fn_clbk_ucol_sequence_length(PyObject* seq);
int64_t fn_clbk_ucol_sequence_longlength(PyObject* seq);
PyObject* fn_clbk_ucol_get_enumerator(PyObject* obj);
int64_t fn_clbk_ucol_object_length(PyObject* obj);
// A new list of `count` empty slots stored into *list (owned by the caller)
// and the address of its item array, to be filled with
// fn_clbk_olist_set_fast_item; NULL (and *list NULL) with the error set.
// For a count of 0 the address is valid but must not be written.
PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list);
PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list);

// Python list.
int fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out);
int fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item);
int64_t fn_clbk_olist_add(PyObject* list, PyObject* item);
int fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item);
int fn_clbk_olist_remove(PyObject* list, PyObject* item);
int fn_clbk_olist_contains(PyObject* list, PyObject* item);
int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item);
void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* item);

// Python sequence. The item that fn_clbk_oseq_get_item fetched stays alive
// (the variant may point at it) until the next call of that callback.
int fn_clbk_oseq_get_item(PyObject* seq, int32_t index, VariantArg* out);
int fn_clbk_oseq_contains(PyObject* seq, PyObject* item);
int32_t fn_clbk_oseq_index_of(PyObject* seq, PyObject* item);
