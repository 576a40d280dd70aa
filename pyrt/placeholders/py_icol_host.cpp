/*
 * Creates the one host object of the ICol helper class on first use, and joins that class's
 * validity check with the iterable placeholder's, which the wrapper's iteration relies on, into
 * one host state.
 */
#include "placeholders/py_icol_host.h"

#include "placeholders/py_iterable_host.h"

PyHost_ph_ICol::PyHost_ph_ICol() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_ICol& PyHost_ph_ICol::get_instance() {
    static const PyHost_ph_ICol instance;
    return instance;
}

bool wrpPye_is_not_valid_icollection(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_ICol>(message);
}

const PyHostState& wrpPye_icol_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_icollection,
                                                wrpPye_is_not_valid_iterable>();
}
