/*
 * Keeps one host instance, built on first use, and combines its state with the ICollection and
 * iterable ones; the validity check passes that combined state on together with the caller's
 * message.
 */
#include "placeholders/py_rocolbase_host.h"

#include "placeholders/py_icol_host.h"
#include "placeholders/py_iterable_host.h"
#include "placeholders/py_ph_classes.h"

const PyHost_ph_RoColBase& PyHost_ph_RoColBase::get_instance() {
    static const PyHost_ph_RoColBase instance;
    return instance;
}

const PyHostState& wrpPye_rocolbase_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_RoColBase>, wrpPye_is_not_valid_icollection,
        wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_rocolbase(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_rocolbase_host_state(), message);
}
