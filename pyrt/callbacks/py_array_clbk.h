// List callbacks of the Array and ArrayList placeholders, handed to managed
// code in the static callback table.
#pragma once

#include <Python.h>

// Entries 10 and 11 of the Python-list sub-table: a new `_ArrListWrapper`
// respectively `_ArrayWrapper` owning the managed handle, or NULL with an
// error set (the handle given back).
PyObject* fn_clbk_olist_write_clr_arrlist(void* handle);
PyObject* fn_clbk_olist_write_clr_array(void* handle);
