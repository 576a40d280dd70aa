// The managed generic Lists (generic_lists.hpp): part of the managed core,
// linked into every interop assembly.
#include "generic_lists.hpp"

#include <map>
#include <vector>

#include "generic_control.h"
#include "stubs.hpp"

namespace tbg {

namespace {

// Keeps a registry of list rows for each list model, found by row code or by type name, and
// builds, edits and hands out lists whose elements live in an object's property bag. Registrations
// fill the registry; new_list reads it to turn a row code and values into a list handle, and the
// property helpers below store or fetch such handles on an owning object. Registrations must run
// before lookups, since an unknown row gives null rather than an error.
std::map<std::string, const ListInfo*>& list_rows(tbs::ListModel model) {
    // Made on first use and not freed, so a registration running during static initialization
    // finds it ready.
    static auto* tables = new std::map<std::string, const ListInfo*>[2]();
    return tables[model];
}

std::string item_name(int64_t index) { return "#" + std::to_string(index); }

}  // namespace

ListRegistration::ListRegistration(const ListInfo* row, tbs::ListModel model) {
    // The map keeps the pointer, not a copy, so the row must outlive it; a second row with the
    // same code replaces the first.
    list_rows(model)[row->m8] = row;
}

const ListInfo* find_list_row(const char* m8, tbs::ListModel model) {
    auto found = list_rows(model).find(m8);
    return found == list_rows(model).end() ? nullptr : found->second;
}

const ListInfo* find_list_type(const char* type) {
    // kList is searched first, so its row wins when both models hold the same type name.
    for (tbs::ListModel model : {tbs::kList, tbs::kIList})
        for (const auto& entry : list_rows(model))
            if (type && std::string(entry.second->list_type) == type) return entry.second;
    return nullptr;
}

void append(void* list, const Val& v) {
    // With 3 elements the new one goes to index 3 and "#count" becomes 4.
    const int64_t n = count_of(list);
    store(list, n, v);
    tb_prop_set_int(list, "#count", n + 1);
}

void* enumerated(void* object) {
    void* store = tbs::element_store(object);
    return store ? store : tb_handle_dup(object);
}

void store_all(void* list, const std::vector<Val>& items) {
    const int64_t old = count_of(list);
    const int64_t n = static_cast<int64_t>(items.size());
    for (int64_t i = 0; i < n; ++i) store(list, i, items[i]);
    // When 5 elements shrink to 3, items "#3" and "#4" are removed here, or they would stay in the
    // bag beyond the new count.
    for (int64_t i = n; i < old; ++i) tb_prop_remove(list, item_name(i).c_str());
    tb_prop_set_int(list, "#count", n);
}

}  // namespace tbg

// ---------------------------------------------------------------------------
// Members taking and returning lists

namespace tbs {

void* new_list(const char* m8, const std::vector<tbg::Val>& items, ListModel model) {
    const tbg::ListInfo* row = tbg::find_list_row(m8, model);
    return row ? tbg::new_array(row->list_type, items) : nullptr;
}

void put_list(void* self, const char* name, const char* m8, const void* variant,
              ListModel model) {
    std::vector<tbg::Val> items;
    bool is_null = false;
    const auto* arg = static_cast<const VariantArg*>(variant);
    // A value that cannot be read leaves the property as it was.
    if (!tbg::read_variant(m8, variant, &items, &is_null)) return;
    if (is_null) {
        tb_prop_set_object(self, name, nullptr);
    } else if (arg->kind <= 1) {
        // Kinds 0 and 1 store the caller's own object, so identity is kept; other kinds are copied
        // into a new list.
        tb_prop_set_object(self, name, arg->value);
    } else {
        void* list = new_list(m8, items, model);
        tb_prop_set_object(self, name, list);
        tb_handle_free(list);
    }
}

void return_list(void* list, void* out) {
    auto* record = static_cast<tbg::PyCollectionArg*>(out);
    record->kind = 0;
    record->value = list;
    record->key = list ? static_cast<int64_t>(tb_handle_type_key(list)) : 0;
}

void* kept_collection(void* self, const char* name, const char* m8, ListModel model) {
    const int kind = tb_prop_kind(self, name);
    // An explicit null stays null; only a property without an object gets a new empty list, stored
    // so that later calls find the same one.
    if (kind == TB_VAL_NULL) return nullptr;
    void* list = kind == TB_VAL_OBJECT ? tb_prop_object(self, name) : nullptr;
    if (!list) {
        list = new_list(m8, {}, model);
        tb_prop_set_object(self, name, list);
    }
    return list;
}

void kept_list(const char* type, const char* method, void* self, const char* name,
               const char* m8, void* out, ListModel model) {
    // With a scripted null, or a null property, `out` is left untouched.
    if (scripted_null(type, method)) return;
    if (void* list = kept_collection(self, name, m8, model)) return_list(list, out);
}

namespace {

std::vector<const ElementStore*>& element_stores() {
    static auto* stores = new std::vector<const ElementStore*>();
    return *stores;
}

}  // namespace

ElementStore::ElementStore(const char* type, const char* name, const char* m8)
    : type(type), name(name), m8(m8) {
    element_stores().push_back(this);
}

void* ElementStore::of(void* self) const { return kept_collection(self, name, m8, kIList); }

void* element_store(void* self) {
    const char* type = self && tb_handle_is_live(self) ? tb_handle_type_name(self) : nullptr;
    // The first registered type that matches wins, so registration order decides between a base
    // and a derived type.
    for (const ElementStore* store : element_stores())
        if (type && tb_type_is_assignable(store->type, type)) return store->of(self);
    return nullptr;
}

void result_list(const char* type, const char* method, const char* m8, void* out,
                 ListModel model) {
    if (!scripted_null(type, method)) return_list(new_list(m8, {}, model), out);
}

}  // namespace tbs

// ---------------------------------------------------------------------------
// Control

TB_API void* tbg_list_new(const char* m8, int64_t count) {
    // Checked before the cast, which would turn -1 into a huge size.
    if (count < 0) return nullptr;
    return tbs::new_list(m8, std::vector<tbg::Val>(static_cast<std::size_t>(count)));
}

TB_API void* tbg_ilist_new(const char* m8, int64_t count) {
    if (count < 0) return nullptr;
    return tbs::new_list(m8, std::vector<tbg::Val>(static_cast<std::size_t>(count)), tbs::kIList);
}
