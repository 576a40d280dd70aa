// List callbacks of the IList placeholder, handed to managed code in the
// static callback table.
#pragma once

#include <Python.h>

// Entry 9 of the Python-list sub-table: a new `_IListWrapper` owning the
// managed IList handle, or NULL with an error set (the handle given back).
PyObject* fn_clbk_olist_write_clr_ilist(void* handle);
