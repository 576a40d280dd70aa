/*
 * Creates the one host object of the disposable helper class on first use, and builds the host
 * state from that class's validity check alone.
 */
#include "placeholders/py_idisposable_host.h"

PyHost_ph_Disposable::PyHost_ph_Disposable()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_Disposable& PyHost_ph_Disposable::get_instance() {
    static const PyHost_ph_Disposable instance;
    return instance;
}

bool wrpPye_is_not_valid_idisposable(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_Disposable>(message);
}

const PyHostState& wrpPye_idisposable_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_idisposable>();
}
