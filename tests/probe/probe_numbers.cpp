// Probe functions of the numbers conversions.
#include "probe.h"

int probe_register_numbers(PyObject*) {
    return 0;
}
