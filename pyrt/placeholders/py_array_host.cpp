#include "placeholders/py_array_host.h"

#include "placeholders/py_iterable_host.h"
#include "placeholders/py_ph_classes.h"

namespace {

// "SqSetItemNoChek" is the managed name.
const char* const k_array_names[] = {
    "SqLength",   "SqContains",     "SqGetItem",        "SqGetItemNoCheck",
    "SqSetItem",  "SqSetItemNoChek", "MpSetItems",      "Reverse",
    "Sort",       "IndexBy",        "CountOf",          "CreateInstanceFromPyList",
    "CreateInstanceFromPySequence",  "btp_IsAssignable", "btp_TypeOf",
    "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",   "btp_AreSameProtoType",
};

}  // namespace

PyHost_ph_Array::PyHost_ph_Array()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType, k_array_names) {}

const PyHost_ph_Array& PyHost_ph_Array::get_instance() {
    static const PyHost_ph_Array instance;
    return instance;
}

PyShPhListApi PyHost_ph_Array::list_api(lenfunc length) const {
    PyShPhListApi api{};
    api.length = length;
    api.sq_contains = entry<decltype(api.sq_contains)>(1);
    api.sq_getitem = entry<decltype(api.sq_getitem)>(2);
    api.sq_getitem_nocheck = entry<decltype(api.sq_getitem_nocheck)>(3);
    api.sq_setitem = entry<decltype(api.sq_setitem)>(4);
    api.sq_setitem_nocheck = entry<decltype(api.sq_setitem_nocheck)>(5);
    api.mp_set_items = entry<decltype(api.mp_set_items)>(6);
    api.reverse = entry<decltype(api.reverse)>(7);
    api.sort = entry<decltype(api.sort)>(8);
    api.index_by = entry<decltype(api.index_by)>(9);
    api.count_of = entry<decltype(api.count_of)>(10);
    return api;
}

const PyHostState& wrpPye_array_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_Array>, wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_array(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_array_host_state(), message);
}
