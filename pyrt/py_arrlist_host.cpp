/*
 * Binds the managed list helper by an explicit table of entry names and turns the bound entries
 * into the function table that list code calls. The host is built once, on first use; list_api()
 * then picks entries by their position in the name table, so the two must stay in step. The
 * reported host state also takes in the iterable host's check.
 */
#include "py_arrlist_host.h"

#include "py_iterable_host.h"
#include "py_ph_classes.h"

namespace {

// "SqSetItemNoChek" is the managed name.
const char* const k_arrlist_names[] = {
    "SqLength",        "Add",             "Remove",
    "Clear",           "SqContains",      "SqGetItem",
    "SqGetItemNoCheck", "SqSetItem",      "SqSetItemNoChek",
    "Insert",          "RemoveAt",        "Pop",
    "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems",   "Reverse",         "Sort",
    "IndexBy",         "CountOf",         "EnsureCapacity",
    "CreateInstanceFromPyList",           "CreateInstanceFromPySequence",
    "btp_IsAssignable", "btp_TypeOf",     "btp_CastTo",
    "btp_ReInterpretObj", "btp_CastAs",   "btp_AreSameProtoType",
};

}  // namespace

PyHost_ph_ArrList::PyHost_ph_ArrList()
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType, k_arrlist_names) {}

const PyHost_ph_ArrList& PyHost_ph_ArrList::get_instance() {
    static const PyHost_ph_ArrList instance;
    return instance;
}

// The length function comes from the caller, so entry 0 ("SqLength") is not read here. The table
// starts zeroed, which leaves a field that is not assigned below null or false.
PyShPhListApi PyHost_ph_ArrList::list_api(lenfunc length) const {
    PyShPhListApi api{};
    api.length = length;
    // The number is the position in k_arrlist_names, counted from 0: 1 is "Add", 9 is "Insert", 20
    // is "EnsureCapacity". A name inserted in the middle shifts every later number. The cast takes
    // the field's own type, so the compiler can't notice a wrong number.
    api.add = entry<decltype(api.add)>(1);
    api.remove = entry<decltype(api.remove)>(2);
    api.clear = entry<decltype(api.clear)>(3);
    api.sq_contains = entry<decltype(api.sq_contains)>(4);
    api.sq_getitem = entry<decltype(api.sq_getitem)>(5);
    api.sq_getitem_nocheck = entry<decltype(api.sq_getitem_nocheck)>(6);
    api.sq_setitem = entry<decltype(api.sq_setitem)>(7);
    api.sq_setitem_nocheck = entry<decltype(api.sq_setitem_nocheck)>(8);
    api.insert = entry<decltype(api.insert)>(9);
    api.remove_at = entry<decltype(api.remove_at)>(10);
    api.pop = entry<decltype(api.pop)>(11);
    api.sq_inplaceconcat = entry<decltype(api.sq_inplaceconcat)>(12);
    api.sq_inplacerepeat = entry<decltype(api.sq_inplacerepeat)>(13);
    api.mp_set_items = entry<decltype(api.mp_set_items)>(14);
    api.mp_remove_items = entry<decltype(api.mp_remove_items)>(15);
    api.reverse = entry<decltype(api.reverse)>(16);
    api.sort = entry<decltype(api.sort)>(17);
    api.index_by = entry<decltype(api.index_by)>(18);
    api.count_of = entry<decltype(api.count_of)>(19);
    api.ensure_capacity = entry<decltype(api.ensure_capacity)>(20);
    api.remove_range_from_lowest = true;
    return api;
}

// Both checks are template arguments, so a host that lists come to depend on has to be added here
// to count.
const PyHostState& wrpPye_arrlist_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_ArrList>, wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_arrlist(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_arrlist_host_state(), message);
}
