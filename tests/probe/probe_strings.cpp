// Probe functions of the strings conversions.
#include "probe.h"

int probe_register_strings(PyObject*) {
    return 0;
}
