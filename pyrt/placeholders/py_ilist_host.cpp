/*
 * Connects the shared list operations to the managed IList helper class. A single host object,
 * built on first use, gives typed access to the entry points by index. list_api copies the element
 * ones into a function table, while the state function checks this host together with the
 * ICollection and IEnumerable ones.
 */
#include "placeholders/py_ilist_host.h"

#include "placeholders/py_icol_host.h"
#include "placeholders/py_iterable_host.h"

PyHost_ph_IList::PyHost_ph_IList() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_IList& PyHost_ph_IList::get_instance() {
    static const PyHost_ph_IList instance;
    return instance;
}

// Slots not assigned here stay empty, so the shared operations convert elements as variants, read
// them through the untyped entry points and skip the capacity call. remove_range_from_lowest stays
// false as well: deleting [2:5] passes start 4, count 3, step -1 to MpRemoveItems.
PyShPhListApi PyHost_ph_IList::list_api(lenfunc length) const {
    PyShPhListApi api{};
    api.length = length;
    api.sq_getitem = entry<decltype(api.sq_getitem)>(At::SqGetItem);
    api.sq_getitem_nocheck = entry<decltype(api.sq_getitem_nocheck)>(At::SqGetItemNoCheck);
    api.sq_setitem = entry<decltype(api.sq_setitem)>(At::SqSetItem);
    api.sq_setitem_nocheck = entry<decltype(api.sq_setitem_nocheck)>(At::SqSetItemNoCheck);
    api.add = entry<decltype(api.add)>(At::Add);
    api.insert = entry<decltype(api.insert)>(At::Insert);
    api.remove = entry<decltype(api.remove)>(At::Remove);
    // A null remove_at would mark the list as fixed-size, and deletions would raise ValueError.
    api.remove_at = entry<decltype(api.remove_at)>(At::RemoveAt);
    api.pop = entry<decltype(api.pop)>(At::Pop);
    api.clear = entry<decltype(api.clear)>(At::Clear);
    api.sq_inplaceconcat = entry<decltype(api.sq_inplaceconcat)>(At::SqInplaceConcat);
    api.sq_inplacerepeat = entry<decltype(api.sq_inplacerepeat)>(At::SqInplaceRepeat);
    api.mp_set_items = entry<decltype(api.mp_set_items)>(At::MpSetItems);
    api.mp_remove_items = entry<decltype(api.mp_remove_items)>(At::MpRemoveItems);
    api.reverse = entry<decltype(api.reverse)>(At::Reverse);
    api.sort = entry<decltype(api.sort)>(At::Sort);
    api.index_by = entry<decltype(api.index_by)>(At::IndexBy);
    api.sq_contains = entry<decltype(api.sq_contains)>(At::SqContains);
    api.count_of = entry<decltype(api.count_of)>(At::CountOf);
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
