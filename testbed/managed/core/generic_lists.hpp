// Part of the managed core, linked into every interop assembly.
// Managed generic Lists of the interop assembly and their helper classes
// Korvex.Marlux.Generic.SiApiList_<M8>, one per list row of the catalogue.
//
// A List is a heap object of its list type holding its elements in its
// property bag exactly as a generic array does (generic_arrays.hpp: "#count",
// then "#<i>"), so the array helpers' element model, the enumerators and the
// control calls of the arrays serve lists too. Statuses are those of the
// product's list wrappers: "SqGetItem", "SqSetItem" and "RemoveAt" answer 0
// or 2 (index out of range), "Pop" 0, 1 (empty) or 2; a null or dead handle
// raises NullReferenceException. A status scripted with tb_script_result for
// "SqLength", "SqGetItem", "SqSetItem", "RemoveAt" or "Pop" is answered
// instead; a ready element scripted "#unbuilt" comes back as a null object
// (generic_arrays.hpp). "Insert", "IndexBy" and "Pop" read negative
// indexes as Python does. "MpSetItems" and "SqInplaceConcat" take a source
// List of the same type whole (answering 1) and decline anything else, or
// every source while a status is scripted for them. "EnsureCapacity" is
// logged and refuses a negative count.
#ifndef KORVEX_TESTBED_MANAGED_GENERIC_LISTS_HPP
#define KORVEX_TESTBED_MANAGED_GENERIC_LISTS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "generic_arrays.hpp"
#include "stubs.hpp"

namespace tbg {

// Written by managed code for a List result (layout fixed by the product).
struct PyCollectionArg {
    int32_t kind;
    void* value;
    int64_t key;
};

// A list row, for the producers of the control API.
struct ListInfo {
    const char* m8;
    const char* list_type;
    std::string (*text)(const Val& v);
};

// A row's List, or its IList or ICol collection (generic_ilists.hpp).
struct ListRegistration {
    explicit ListRegistration(const ListInfo* row, tbs::ListModel model = tbs::kList);
};

const ListInfo* find_list_row(const char* m8, tbs::ListModel model = tbs::kList);
// The row of a List or collection type, whichever model.
const ListInfo* find_list_type(const char* type);

// An element added at the end of a list (its room already checked).
void append(void* list, const Val& v);
// All the elements of a list replaced.
void store_all(void* list, const std::vector<Val>& items);

template <const char* Helper, const char* ListType, typename T>
struct ListHelper : ArrayHelper<Helper, ListType, T> {
    using Base = ArrayHelper<Helper, ListType, T>;
    using Arg = typename T::Arg;
    using Out = typename T::Out;

    static int32_t SqLength(void* l) {
        tbm::Call call(Helper, "SqLength", l);
        if (!enter(call, l)) return -1;
        int32_t status = 0;
        if (scripted(Helper, "SqLength", &status)) return status;
        return static_cast<int32_t>(count_of(l));
    }
    static int32_t SqSetItem(void* l, int32_t i, Arg e) {
        int32_t status = 0;
        if (scripted(Helper, "SqSetItem", &status)) {
            tbm::Call call(Helper, "SqSetItem", l, i);
            return call.threw() ? 1 : status;
        }
        return Base::SqSetItem(l, i, e);
    }
    static void Add(void* l, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "Add", [&] { return tbm::args(l) + ", " + T::text(v); });
        const Changes changes(l);
        if (!enter(call, l)) return;
        if (tbm::require_room(count_of(l) + 1)) append(l, v);
    }
    static int32_t Remove(void* l, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "Remove", [&] { return tbm::args(l) + ", " + T::text(v); });
        const Changes changes(l);
        if (!enter(call, l)) return 0;
        const int64_t at = Base::find(l, v, 0, count_of(l));
        if (at < 0) return 0;
        std::vector<Val> items = Base::all(l);
        items.erase(items.begin() + at);
        store_all(l, items);
        return 1;
    }
    static void Clear(void* l) {
        tbm::Call call(Helper, "Clear", l);
        const Changes changes(l);
        if (enter(call, l)) store_all(l, {});
    }
    static void Insert(void* l, int32_t i, Arg e) {
        const Val v = T::from_arg(e);
        tbm::Call call(Helper, "Insert", [&] { return tbm::args(l, i) + ", " + T::text(v); });
        const Changes changes(l);
        if (!enter(call, l)) return;
        std::vector<Val> items = Base::all(l);
        if (!tbm::require_room(static_cast<int64_t>(items.size()) + 1)) return;
        items.insert(items.begin() + Base::clamp(i, static_cast<int64_t>(items.size())), v);
        store_all(l, items);
    }
    static int32_t RemoveAt(void* l, int32_t i) {
        tbm::Call call(Helper, "RemoveAt", l, i);
        const Changes changes(l);
        if (!enter(call, l)) return 1;
        int32_t status = 0;
        if (scripted(Helper, "RemoveAt", &status)) return status;
        std::vector<Val> items = Base::all(l);
        if (i < 0 || i >= static_cast<int64_t>(items.size())) return 2;
        items.erase(items.begin() + i);
        store_all(l, items);
        return 0;
    }
    static int32_t Pop(void* l, int32_t has_index, int32_t i, Out* out) {
        tbm::Call call(Helper, "Pop", l, has_index, i, tbm::Ptr{out});
        const Changes changes(l);
        if (!enter(call, l)) return 3;
        int32_t status = 0;
        if (scripted(Helper, "Pop", &status)) return status;
        std::vector<Val> items = Base::all(l);
        const int64_t n = static_cast<int64_t>(items.size());
        if (n == 0) return 1;
        int64_t at = has_index ? i : n - 1;
        if (at < 0) at += n;
        if (at < 0 || at >= n) return 2;
        T::write(items[at], out);
        unbuilt<T>(Helper, out);
        items.erase(items.begin() + at);
        store_all(l, items);
        return 0;
    }
    // A source List of this type, or NULL.
    static void* same_list(const VariantArg* source) {
        if (!source || source->kind != 0 || !tb_handle_is_live(source->value) ||
            !tb_type_is_assignable(ListType, tb_handle_type_name(source->value)))
            return nullptr;
        return source->value;
    }
    static int32_t SqInplaceConcat(void* l, VariantArg* source) {
        tbm::Call call(Helper, "SqInplaceConcat",
                       [&] { return tbm::args(l) + ", " + variant_text(source); });
        const Changes changes(l);
        if (!enter(call, l)) return 0;
        int32_t status = 0;
        if (scripted(Helper, "SqInplaceConcat", &status)) return status;
        void* from = same_list(source);
        if (!from ||
            !tbm::require_memory(count_of(l) + count_of(from), bytes_of(l) + bytes_of(from)))
            return 0;
        std::vector<Val> items = Base::all(l);
        const std::vector<Val> added = Base::all(from);
        items.insert(items.end(), added.begin(), added.end());
        store_all(l, items);
        return 1;
    }
    static void SqInplaceRepeat(void* l, int32_t times) {
        tbm::Call call(Helper, "SqInplaceRepeat", l, times);
        const Changes changes(l);
        if (!enter(call, l)) return;
        if (times > 0 && !tbm::require_memory(count_of(l) * times, bytes_of(l), times)) return;
        const std::vector<Val> items = Base::all(l);
        tbm::grown([&] {
            std::vector<Val> repeated;
            for (int32_t k = 0; k < times && !items.empty(); ++k)
                repeated.insert(repeated.end(), items.begin(), items.end());
            store_all(l, repeated);
        });
    }
    static int32_t MpSetItems(void* l, VariantArg* source, int32_t start, int32_t count,
                              int32_t step) {
        tbm::Call call(Helper, "MpSetItems", [&] {
            return tbm::args(l) + ", " + variant_text(source) + ", " +
                   tbm::args(start, count, step);
        });
        const Changes changes(l);
        if (!enter(call, l)) return 0;
        int32_t status = 0;
        if (scripted(Helper, "MpSetItems", &status)) return status;
        void* from = same_list(source);
        if (!from || count_of(from) != count) return 0;
        const std::vector<Val> values = Base::all(from);
        for (int64_t j = 0; j < count; ++j) store(l, start + j * step, values[j]);
        return 1;
    }
    // List.RemoveRange for a step of -1 (`start` the lowest index);
    // otherwise the elements at start, start + step, ... from the highest.
    static void MpRemoveItems(void* l, int32_t start, int32_t count, int32_t step) {
        tbm::Call call(Helper, "MpRemoveItems", l, start, count, step);
        const Changes changes(l);
        if (!enter(call, l)) return;
        std::vector<Val> items = Base::all(l);
        const int64_t first = step == -1 ? static_cast<int64_t>(start) + count - 1 : start;
        for (int64_t j = 0; j < count; ++j) {
            const int64_t at = first + j * step;
            if (at < 0 || at >= static_cast<int64_t>(items.size()) || step >= 0) {
                tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
                return;
            }
            items.erase(items.begin() + at);
        }
        store_all(l, items);
    }
    static void EnsureCapacity(void* l, int32_t count) {
        tbm::Call call(Helper, "EnsureCapacity", l, count);
        if (!enter(call, l)) return;
        if (count < 0)
            tbm::raise("System.ArgumentOutOfRangeException", "Non-negative number required.");
    }
};

}  // namespace tbg

namespace tbs {

// A new List (or IList or ICol collection) of row `m8` holding `items`;
// NULL for a row without one.
void* new_list(const char* m8, const std::vector<tbg::Val>& items, ListModel model = kList);

}  // namespace tbs

// The binding class of a list row, and its managed list type.
#define TBG_LIST_ROW(ListHelperName, ListType, Traits)                                          \
    using TbgL = ::tbg::ListHelper<ListHelperName, ListType, Traits>;                           \
    using TbgLH = ClassHelpers<ListHelperName, ListType>;                                        \
    TB_BINDING_CLASS(ListHelperName,                                                             \
                     {                                                                           \
                         {"SqLength", tbm::entry<&TbgL::SqLength>()},                              \
                         {"Add", tbm::entry<&TbgL::Add>()},                                        \
                         {"Remove", tbm::entry<&TbgL::Remove>()},                                  \
                         {"Clear", tbm::entry<&TbgL::Clear>()},                                    \
                         {"SqContains", tbm::entry<&TbgL::SqContains>()},                          \
                         {"SqGetItem", tbm::entry<&TbgL::SqGetItem>()},                            \
                         {"SqGetItemNoCheck", tbm::entry<&TbgL::SqGetItemNoCheck>()},              \
                         {"SqSetItem", tbm::entry<&TbgL::SqSetItem>()},                            \
                         {"SqSetItemNoChek", tbm::entry<&TbgL::SqSetItemNoChek>()},                \
                         {"Insert", tbm::entry<&TbgL::Insert>()},                                  \
                         {"RemoveAt", tbm::entry<&TbgL::RemoveAt>()},                              \
                         {"Pop", tbm::entry<&TbgL::Pop>()},                                        \
                         {"SqInplaceConcat", tbm::entry<&TbgL::SqInplaceConcat>()},                \
                         {"SqInplaceRepeat", tbm::entry<&TbgL::SqInplaceRepeat>()},                \
                         {"MpSetItems", tbm::entry<&TbgL::MpSetItems>()},                          \
                         {"MpRemoveItems", tbm::entry<&TbgL::MpRemoveItems>()},                    \
                         {"Reverse", tbm::entry<&TbgL::Reverse>()},                                \
                         {"Sort", tbm::entry<&TbgL::Sort>()},                                      \
                         {"IndexBy", tbm::entry<&TbgL::IndexBy>()},                                \
                         {"CountOf", tbm::entry<&TbgL::CountOf>()},                                \
                         {"EnsureCapacity", tbm::entry<&TbgL::EnsureCapacity>()},                  \
                         {"btp_TypeOf", tbm::entry<&TbgLH::TypeOf>()},                             \
                         {"btp_CastTo", tbm::entry<&TbgLH::CastTo>()},                             \
                         {"btp_ReInterpretObj", tbm::entry<&TbgLH::ReInterpretObj>()},             \
                         {"btp_CastAs", tbm::entry<&TbgL::CastAs>()},                              \
                         {"btp_IsAssignable", tbm::entry<&TbgLH::IsAssignable>()},                 \
                         {"btp_AreSameProtoType", tbm::entry<&TbgLH::AreSameProtoType>()},         \
                     });                                                                         \
    TB_MANAGED_TYPE(ListType, "System.Object",                                                   \
                    "System.Collections.IList;System.Collections.ICollection;"                  \
                    "System.Collections.IEnumerable",                                            \
                    TB_KIND_OBJECT)

#endif
