#include "placeholders/py_iterable_host.h"

namespace {

const char* const k_iterable_names[] = {
    "GetEnumerator", "CreateInstanceFromPyIterable", "btp_IsAssignable", "btp_TypeOf",
    "btp_CastTo",    "btp_CastAs",                   "btp_AreSameProtoType",
};

}  // namespace

PyHost_ph_Iterable::PyHost_ph_Iterable()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType, k_iterable_names) {}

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
