/*
 * Keeps the one host object for the managed IEnumerable helper class, built on first use, and
 * derives the reported state from that host's validity check alone.
 */
#include "placeholders/py_iterable_host.h"

PyHost_ph_Iterable::PyHost_ph_Iterable()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_Iterable& PyHost_ph_Iterable::get_instance() {
    static const PyHost_ph_Iterable instance;
    return instance;
}

bool wrpPye_is_not_valid_iterable(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_Iterable>(message);
}

const PyHostState& wrpPye_iterable_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_iterable>();
}
