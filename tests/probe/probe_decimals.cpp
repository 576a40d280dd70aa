// Probe functions of the decimals conversions.
#include "probe.h"

int probe_register_decimals(PyObject*) {
    return 0;
}
