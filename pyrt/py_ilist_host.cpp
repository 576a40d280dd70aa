/*
 * Binds the managed helper class behind the IList wrapper by handing its member names to the
 * placeholder base class, and reports whether the helpers that the wrapper depends on are usable.
 */
#include "py_ilist_host.h"

#include "py_icol_host.h"
#include "py_iterable_host.h"

namespace {

const char* const k_names[] = {
    "SqGetItem",       "SqGetItemNoCheck",
    "SqSetItem",       "SqSetItemNoCheck",
    "Add",             "Insert",
    "Remove",          "RemoveAt",
    "Pop",             "Clear",
    "SqInplaceConcat", "SqInplaceRepeat",
    "MpSetItems",      "MpRemoveItems",
    "Reverse",         "Sort",
    "IndexBy",         "SqContains",
    "CountOf",         "CreateInstanceFromPyList",
    "CreateInstanceFromPySequence", "btp_IsAssignable",
    "btp_TypeOf",      "btp_CastTo",
    "btp_CastAs",      "btp_AreSameProtoType",
};

}  // namespace

PyHost_ph_IList::PyHost_ph_IList()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType, k_names) {}

const PyHost_ph_IList& PyHost_ph_IList::get_instance() {
    // Constructed on the first request and shared by all later ones.
    static const PyHost_ph_IList instance;
    return instance;
}

bool wrpPye_is_not_valid_ilist(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_IList>(message);
}

// Combines three checks because the IList wrapper takes its length from the ICollection code and
// its iteration from the iterable code.
const PyHostState& wrpPye_ilist_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_ilist,
                                                wrpPye_is_not_valid_icollection,
                                                wrpPye_is_not_valid_iterable>();
}
