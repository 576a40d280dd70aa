#include "placeholders/py_ilist_host.h"

#include "placeholders/py_icol_host.h"
#include "placeholders/py_iterable_host.h"

namespace {

const char* const k_ilist_names[] = {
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
    : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType, k_ilist_names) {}

const PyHost_ph_IList& PyHost_ph_IList::get_instance() {
    static const PyHost_ph_IList instance;
    return instance;
}

PyShPhListApi PyHost_ph_IList::list_api(lenfunc length) const {
    PyShPhListApi api{};
    api.length = length;
    api.sq_getitem = entry<decltype(api.sq_getitem)>(0);
    api.sq_getitem_nocheck = entry<decltype(api.sq_getitem_nocheck)>(1);
    api.sq_setitem = entry<decltype(api.sq_setitem)>(2);
    api.sq_setitem_nocheck = entry<decltype(api.sq_setitem_nocheck)>(3);
    api.add = entry<decltype(api.add)>(4);
    api.insert = entry<decltype(api.insert)>(5);
    api.remove = entry<decltype(api.remove)>(6);
    api.remove_at = entry<decltype(api.remove_at)>(7);
    api.pop = entry<decltype(api.pop)>(8);
    api.clear = entry<decltype(api.clear)>(9);
    api.sq_inplaceconcat = entry<decltype(api.sq_inplaceconcat)>(10);
    api.sq_inplacerepeat = entry<decltype(api.sq_inplacerepeat)>(11);
    api.mp_set_items = entry<decltype(api.mp_set_items)>(12);
    api.mp_remove_items = entry<decltype(api.mp_remove_items)>(13);
    api.reverse = entry<decltype(api.reverse)>(14);
    api.sort = entry<decltype(api.sort)>(15);
    api.index_by = entry<decltype(api.index_by)>(16);
    api.sq_contains = entry<decltype(api.sq_contains)>(17);
    api.count_of = entry<decltype(api.count_of)>(18);
    return api;
}

bool wrpPye_is_not_valid_ilist(std::string& message) {
    return wrpPye_tybm_host_is_not_valid<PyHost_ph_IList>(message);
}

const PyHostState& wrpPye_ilist_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<wrpPye_is_not_valid_ilist,
                                                wrpPye_is_not_valid_icollection,
                                                wrpPye_is_not_valid_iterable>();
}
