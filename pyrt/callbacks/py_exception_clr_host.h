// The bridge for errors between Python and managed code; both functions are
// handed to the managed side at start-up and called only by it.
#pragma once

#include <Python.h>

#include "base/py_records.h"

// Raises RuntimeError "Proxy error(<type>): <message>", replacing any pending
// error. Takes over both references; NULL reads as "<unknown>".
void on_clr_exception(PyObject* type_name, PyObject* message);

// Takes the pending Python error as the text `traceback` formats and clears
// it; an error that the runtime raised over the error that made it gives its
// own line, then that error's text, which the whole so ends in. 0 with a new
// str in *text_out (the caller releases it) and *arg_out pointing at its
// characters; -1 when there was no error or no text could be made. Always
// returns with no Python error pending.
int fn_catch_and_clear_py_error(PyObject** text_out, PyStringArg* arg_out);
