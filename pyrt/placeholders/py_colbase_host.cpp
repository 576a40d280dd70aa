/*
 * Sets up the CollectionBase host, whose own helper class binds creation and type entry points but
 * no element access.
 */
#include "placeholders/py_colbase_host.h"

#include "placeholders/py_icol_host.h"
#include "placeholders/py_ilist_host.h"
#include "placeholders/py_iterable_host.h"
#include "placeholders/py_ph_classes.h"

PyHostPhBaseCollection::PyHostPhBaseCollection(const char* managed_type)
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), managed_type) {}

const PyHost_ph_ColBase& PyHost_ph_ColBase::get_instance() {
    static const PyHost_ph_ColBase instance;
    return instance;
}

// Element access goes through the list and collection helpers, so their checks count here along
// with the iterable one.
const PyHostState& wrpPye_colbase_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_ColBase>, wrpPye_is_not_valid_ilist,
        wrpPye_is_not_valid_icollection, wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_colbase(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_colbase_host_state(), message);
}
