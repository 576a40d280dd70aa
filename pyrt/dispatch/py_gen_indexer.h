// Item access of generated classes through their `btp_SqGetItem`,
// `btp_SqGetItemNoCheck` and `btp_SqSetItem` entry points: the sequence item
// slot, the item assignment slot of a writable indexer and the mapping
// subscript of a collection (an index, or a slice giving a new list).
#pragma once

#include <Python.h>

#include <cstdint>

#include "dispatch/py_gen_dispatch.h"

struct PyShIndexer {
    PyShHostSlots slots;
    uint16_t item;          // slot of btp_SqGetItem: (handle, index, out element) -> code
    uint16_t item_nocheck;  // slot of btp_SqGetItemNoCheck: (handle, index) -> element;
                            // unused where the class binds btp_SqGetItem alone
    // The element class's managed-to-Python converter: the entry points
    // answer element handles (a null handle is None). NULL: they answer ready
    // Python objects (a null object is a failure).
    PyObject* (*to_py)(void* handle);
    // A writable indexer of numbers: the elements cross as doubles, the item
    // entry point answering one through its out-value (to_py unused), and
    // set_item is the slot of btp_SqSetItem: (handle, index, element) -> code.
    bool doubles;
    uint16_t set_item;  // unused where the class binds no setter
};

// The element at `index` (where the type has a length, already added once to a
// negative index): code 0 the element, 2 IndexError "list index out of range", any
// other code the managed side's error (RuntimeError when none is set). An
// index outside 32 bits raises the IndexError without a managed call.
PyObject* PyShIndexer_Item(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index);
// `self[index] = value` (`value` NULL: `del self[index]`, refused with ValueError
// "elements removing not supported" and no managed call). The value is
// converted first (its converter's error stands), then the index is checked
// and the setter called; the codes are the item's. 0, or -1 with an error set.
int PyShIndexer_SetItem(const PyShIndexer& indexer, PyObject* self, Py_ssize_t index,
                        PyObject* value);
// `self[key]`: an index (negative ones count from the end, after a read of
// the length) or a slice (a new list); any other key raises TypeError "list
// indices must be integers or slices, not %.200s".
PyObject* PyShIndexer_Subscript(const PyShIndexer& indexer, PyObject* self, PyObject* key);
