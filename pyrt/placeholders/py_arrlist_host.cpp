/*
 * Binds the ArrayList host class to its managed helper and joins its validity check with the
 * iterable helper's.
 */
#include "placeholders/py_arrlist_host.h"

#include "placeholders/py_iterable_host.h"
#include "placeholders/py_ph_classes.h"

PyHost_ph_ArrList::PyHost_ph_ArrList()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_ArrList& PyHost_ph_ArrList::get_instance() {
    static const PyHost_ph_ArrList instance;
    return instance;
}

// The slots can be passed on as they are because the entry list begins with the list helper's
// layout, which a static_assert in the header enforces.
PyShPhListApi PyHost_ph_ArrList::list_api(lenfunc length) const {
    return wrpPye_tybm_list_helper_api(slots(), length);
}

const PyHostState& wrpPye_arrlist_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_ArrList>, wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_arrlist(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_arrlist_host_state(), message);
}
