/*
 * Binds the stream helper class on the first get_instance() call and keeps that single host for
 * later calls; its validity check feeds the aggregate state from which the error message is drawn.
 */
#include "placeholders/py_stream_host.h"

#include "placeholders/py_ph_classes.h"

PyHost_ph_Stream::PyHost_ph_Stream()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_Stream& PyHost_ph_Stream::get_instance() {
    static const PyHost_ph_Stream instance;
    return instance;
}

const PyHostState& wrpPye_stream_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_tybm_host_is_not_valid<PyHost_ph_Stream>>();
}

bool wrpPye_is_not_valid_stream(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_stream_host_state(), message);
}
