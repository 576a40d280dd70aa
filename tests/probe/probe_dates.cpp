// Probe functions of the dates conversions.
#include "probe.h"

int probe_register_dates(PyObject*) {
    return 0;
}
