// Item access of generated read-only collection classes through their
// `btp_SqGetItem` and `btp_SqGetItemNoCheck` entry points: the sequence item
// slot and the mapping subscript (an index, or a slice giving a new list).
#pragma once

#include <Python.h>

#include <cstdint>

#include "py_gen_dispatch.h"

struct PyShIndexer {
    PyShHostSlots slots;
    uint16_t item;          // slot of btp_SqGetItem: (handle, index, out object) -> code
    uint16_t item_nocheck;  // slot of btp_SqGetItemNoCheck: (handle, index) -> object
};

// The element at `index` (the length already added once to a negative
// one): code 0 the element, 2 IndexError "list index out of range", any
// other code the managed side's error (RuntimeError when none is set). An
// index outside 32 bits raises the IndexError without a managed call.
PyObject* PyShIndexer_Item(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index);
// `self[key]`: an index (negative ones count from the end) or a slice (a new
// list); any other key raises TypeError "list indices must be integers or
// slices, not %.200s".
PyObject* PyShIndexer_Subscript(const PyShIndexer& indexer, PyObject* self, PyObject* key);

// Item access of generated classes whose managed indexer yields a wrapped
// object (a handle): only the sequence item slot, no length, so a negative
// index reaches the managed side as it is.
struct PyShHandleIndexer {
    PyShHostSlots slots;
    uint16_t item;                  // slot of btp_SqGetItem: (handle, index, void** out) -> code
    PyObject* (*to_py)(void* item);  // the item type's result converter
};

// The item at `index`: code 0 the item wrapped by `to_py` (a null handle
// gives None), 2 IndexError "list index out of range", any other code the
// managed side's error. An index outside 32 bits raises the IndexError
// without a managed call; an item handle that comes with a pending error, or
// with a failure code, is given back.
PyObject* PyShIndexer_HandleItem(const PyShHandleIndexer& indexer, PyObject* self,
                                 Py_ssize_t index);
