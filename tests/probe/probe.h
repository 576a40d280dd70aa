// Test-only extension module built from the runtime sources, so that tests
// reach runtime functions that no generated class exposes yet. It is never
// put into the korvex package.
#pragma once

#include <Python.h>

// Each probe unit adds its functions and types to the module; 0 or -1.
int probe_register_objects(PyObject* module);
int probe_register_descr(PyObject* module);
int probe_register_errors(PyObject* module);
int probe_register_strings(PyObject* module);
int probe_register_numbers(PyObject* module);
int probe_register_dates(PyObject* module);
int probe_register_decimals(PyObject* module);
int probe_register_placeholders(PyObject* module);
int probe_register_bench(PyObject* module);
int probe_register_bench_root(PyObject* module);
int probe_register_bench_graphics(PyObject* module);
int probe_register_bench_fair(PyObject* module);

// The entry point `method` of a binding class, bound by name through the
// host for a benchmark floor; NULL with an error set.
void* probe_bench_entry(const char* assembly, const char* binding_class, const char* method);
int probe_register_values(PyObject* module);
