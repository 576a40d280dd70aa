/*
 * Keeps the one host object for the managed IEnumerator helper class, built on first use, and
 * reports its state from that host's check alone.
 */
#include "placeholders/py_iter_host.h"

PyHost_ph_Iter::PyHost_ph_Iter() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_Iter& PyHost_ph_Iter::get_instance() {
    static const PyHost_ph_Iter instance;
    return instance;
}

bool wrpPye_is_not_valid_iter(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_Iter>(message);
}

const PyHostState& wrpPye_iter_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_iter>();
}
