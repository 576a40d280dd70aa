// Part of the managed core, linked into every interop assembly.
// Managed generic ILists and ICollections of the interop assembly and their
// helper classes Korvex.Marlux.Generic.SiApiCntList_<M8> (list operations
// and type helpers) and SiApiCntCollection_<M8> (collection operations and
// type helpers), one pair per IList row of the catalogue, the collection
// helper alone per ICol row.
//
// Both helpers of a row work on the same in-memory collection: a heap object
// of the row's collection type ("System.Collections.ObjectModel.Collection`1
// [<element>]", a type the product has no Python type for) holding its
// elements as a List does (generic_lists.hpp), so the row's enumerable and
// enumerator walk it as well. Each helper is the List model instantiated
// under its own name, so the call log names the helper called and a status
// scripted with tb_script_result(helper, entry, status) is answered by that
// helper only: "SqLength" then answers the scripted count while the
// enumeration still yields the real elements; "SqInplaceConcat" and
// "MpSetItems" decline when "0" is scripted (unscripted they take a source
// collection of the same type whole). "SqContains", "CountOf" and "IndexBy"
// answer a scripted status after the search, "Remove" instead of it.
// "MpRemoveItems" removes the elements at start, start + step, ... (the
// product passes the highest first), or raises without removing any when one
// lies outside the list. The type helpers take their value as a VariantArg;
// the list helper also offers "SqSetItemNoCheck" and every collection helper
// the five type helpers, names the product must not bind.
#ifndef KORVEX_TESTBED_MANAGED_GENERIC_ILISTS_HPP
#define KORVEX_TESTBED_MANAGED_GENERIC_ILISTS_HPP

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generic_lists.hpp"

namespace tbg {

template <const char* Helper, const char* Type, typename T>
struct CntHelper : ListHelper<Helper, Type, T> {
    using Base = ListHelper<Helper, Type, T>;
    using Arg = typename T::Arg;

    // The status scripted for `entry`, else what the entry found.
    static int32_t answered(const char* entry, int32_t found) {
        int32_t status = 0;
        return scripted(Helper, entry, &status) ? status : found;
    }
    static int32_t SqContains(void* l, Arg e) {
        return answered("SqContains", Base::SqContains(l, e));
    }
    static int32_t CountOf(void* l, Arg e) { return answered("CountOf", Base::CountOf(l, e)); }
    static int32_t IndexBy(void* l, int32_t has_start, int32_t start, int32_t has_stop,
                           int32_t stop, Arg e) {
        return answered("IndexBy", Base::IndexBy(l, has_start, start, has_stop, stop, e));
    }
    static int32_t Remove(void* l, Arg e) {
        int32_t status = 0;
        if (!scripted(Helper, "Remove", &status)) return Base::Remove(l, e);
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "Remove", [&] { return tbm::args(l) + ", " + T::text(v); });
        return status;
    }
    static void MpRemoveItems(void* l, int32_t start, int32_t count, int32_t step) {
        tbm::Call call(Helper, "MpRemoveItems", l, start, count, step);
        const Changes changes(l);
        if (!enter(call, l)) return;
        std::vector<Val> items = Base::all(l);
        std::vector<int64_t> at;
        for (int64_t j = 0; j < count; ++j) at.push_back(static_cast<int64_t>(start) + j * step);
        std::sort(at.rbegin(), at.rend());
        for (std::size_t k = 0; k < at.size(); ++k) {
            if (at[k] < 0 || at[k] >= static_cast<int64_t>(items.size()) ||
                (k > 0 && at[k] == at[k - 1])) {
                tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
                return;
            }
        }
        for (int64_t index : at) items.erase(items.begin() + index);
        store_all(l, items);
    }
};

}  // namespace tbg

// The list helper of an IList row.
#define TBG_CNT_LIST_HELPER(HelperName, Type, Traits)                                         \
    using TbgCL = ::tbg::CntHelper<HelperName, Type, Traits>;                                 \
    using TbgCLH = TypeHelpers<HelperName, Type>;                                             \
    TB_BINDING_CLASS(HelperName,                                                              \
                     {                                                                        \
                         {"SqGetItem", tbm::entry<&TbgCL::SqGetItem>()},                        \
                         {"SqGetItemNoCheck", Traits::kFills                                  \
                                                  ? tbm::entry<&TbgCL::SqGetItemNoCheckInto>()  \
                                                  : tbm::entry<&TbgCL::SqGetItemNoCheck>()},    \
                         {"SqSetItem", tbm::entry<&TbgCL::SqSetItem>()},                        \
                         {"SqSetItemNoChek", tbm::entry<&TbgCL::SqSetItemNoChek>()},            \
                         {"SqSetItemNoCheck", tbm::entry<&TbgCL::SqSetItemNoChek>()},           \
                         {"Insert", tbm::entry<&TbgCL::Insert>()},                              \
                         {"RemoveAt", tbm::entry<&TbgCL::RemoveAt>()},                          \
                         {"Pop", tbm::entry<&TbgCL::Pop>()},                                    \
                         {"SqInplaceConcat", tbm::entry<&TbgCL::SqInplaceConcat>()},            \
                         {"SqInplaceRepeat", tbm::entry<&TbgCL::SqInplaceRepeat>()},            \
                         {"MpSetItems", tbm::entry<&TbgCL::MpSetItems>()},                      \
                         {"MpRemoveItems", tbm::entry<&TbgCL::MpRemoveItems>()},                \
                         {"Reverse", tbm::entry<&TbgCL::Reverse>()},                            \
                         {"Sort", tbm::entry<&TbgCL::Sort>()},                                  \
                         {"IndexBy", tbm::entry<&TbgCL::IndexBy>()},                            \
                         {"CountOf", tbm::entry<&TbgCL::CountOf>()},                            \
                         TB_TYPE_HELPERS(TbgCLH),                                             \
                     })

// The collection helper of an IList or ICol row.
#define TBG_CNT_COLLECTION_HELPER(HelperName, Type, Traits)                                   \
    using TbgCC = ::tbg::CntHelper<HelperName, Type, Traits>;                                 \
    using TbgCCH = TypeHelpers<HelperName, Type>;                                             \
    TB_BINDING_CLASS(HelperName,                                                              \
                     {                                                                        \
                         {"SqLength", tbm::entry<&TbgCC::SqLength>()},                          \
                         {"Add", tbm::entry<&TbgCC::Add>()},                                    \
                         {"Remove", tbm::entry<&TbgCC::Remove>()},                              \
                         {"Clear", tbm::entry<&TbgCC::Clear>()},                                \
                         {"SqInplaceConcat", tbm::entry<&TbgCC::SqInplaceConcat>()},            \
                         {"SqInplaceRepeat", tbm::entry<&TbgCC::SqInplaceRepeat>()},            \
                         {"SqContains", tbm::entry<&TbgCC::SqContains>()},                      \
                         {"CountOf", tbm::entry<&TbgCC::CountOf>()},                            \
                         TB_TYPE_HELPERS(TbgCCH),                                             \
                     })

#define TBG_CNT_COLLECTION_TYPE(Type)                                                         \
    TB_MANAGED_TYPE(Type, "System.Object",                                                    \
                    "System.Collections.IList;System.Collections.ICollection;"               \
                    "System.Collections.IEnumerable",                                         \
                    TB_KIND_OBJECT)

// The helper classes and the collection type of an IList row, of an ICol row.
#define TBG_ILIST_ROW(ListHelperName, CollectionHelperName, Type, Traits)                     \
    TBG_CNT_LIST_HELPER(ListHelperName, Type, Traits);                                        \
    TBG_CNT_COLLECTION_HELPER(CollectionHelperName, Type, Traits);                            \
    TBG_CNT_COLLECTION_TYPE(Type)

#define TBG_ICOL_ROW(CollectionHelperName, Type, Traits)                                      \
    TBG_CNT_COLLECTION_HELPER(CollectionHelperName, Type, Traits);                            \
    TBG_CNT_COLLECTION_TYPE(Type)

#endif
