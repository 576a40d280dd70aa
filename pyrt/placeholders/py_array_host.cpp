/*
 * Binds the array host class to its managed helper class and hands out its entry points as a list
 * operations table. The host state combines the helper's own check with that of the iterable
 * helper, whose slot the wrapper type uses for iteration.
 */
#include "placeholders/py_array_host.h"

#include "placeholders/py_iterable_host.h"
#include "placeholders/py_ph_classes.h"

PyHost_ph_Array::PyHost_ph_Array() : PyHostPlaceholder(wrpPye_tybm_assembly_name(), kManagedType) {}

const PyHost_ph_Array& PyHost_ph_Array::get_instance() {
    static const PyHost_ph_Array instance;
    return instance;
}

// The table starts value-initialized, so a member that is not assigned below holds no stray
// pointer. Casting through decltype keeps each assigned entry in step with the signature that the
// table declares.
PyShPhListApi PyHost_ph_Array::list_api(lenfunc length) const {
    PyShPhListApi api{};
    api.length = length;
    api.sq_contains = entry<decltype(api.sq_contains)>(At::SqContains);
    api.sq_getitem = entry<decltype(api.sq_getitem)>(At::SqGetItem);
    api.sq_getitem_nocheck = entry<decltype(api.sq_getitem_nocheck)>(At::SqGetItemNoCheck);
    api.sq_setitem = entry<decltype(api.sq_setitem)>(At::SqSetItem);
    api.sq_setitem_nocheck = entry<decltype(api.sq_setitem_nocheck)>(At::SqSetItemNoChek);
    api.mp_set_items = entry<decltype(api.mp_set_items)>(At::MpSetItems);
    api.reverse = entry<decltype(api.reverse)>(At::Reverse);
    api.sort = entry<decltype(api.sort)>(At::Sort);
    api.index_by = entry<decltype(api.index_by)>(At::IndexBy);
    api.count_of = entry<decltype(api.count_of)>(At::CountOf);
    return api;
}

const PyHostState& wrpPye_array_host_state() {
    return wrpPye_tybm_get_aggregate_host_state<
        wrpPye_tybm_host_is_not_valid<PyHost_ph_Array>, wrpPye_is_not_valid_iterable>();
}

bool wrpPye_is_not_valid_array(std::string& message) {
    return wrpPye_tybm_state_is_not_valid(wrpPye_array_host_state(), message);
}
