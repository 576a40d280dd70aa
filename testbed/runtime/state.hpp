// Process-wide state of the stand-in runtime: the application domain, the
// loaded interop assemblies, the logs and knobs, the managed heap and the
// type table. One instance, created on first use and never destroyed, so
// that calls made while the process exits still find it.
#ifndef KORVEX_TESTBED_RUNTIME_STATE_HPP
#define KORVEX_TESTBED_RUNTIME_STATE_HPP

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "testbed/runtime_api.h"

namespace tbrt {

struct Object;

struct Value {
    int kind = TB_VAL_ABSENT;
    int64_t i = 0;
    double d = 0;
    std::u16string s;
    std::shared_ptr<Object> obj;  // TB_VAL_OBJECT
};

// The state of one managed object or boxed/unboxed value.
struct Object {
    std::string type_name;
    uint64_t type_key = 0;
    int kind = TB_KIND_OBJECT;
    int64_t id = 0;  // identity, never reused
    bool disposed = false;
    // An object the library shares with every caller (a predefined pen):
    // a dispose leaves it alive, and `refusal`, when not empty, is the
    // message of the ArgumentException a change or a dispose of it raises.
    bool shared = false;
    std::string refusal;
    std::map<std::string, Value> props;
    int64_t elements_version = 0;  // tb_elements_version
    std::shared_ptr<void> native;  // an assembly's own state, destroyed with the object
    std::map<std::string, std::shared_ptr<void>> named;  // the same, under names

    Object() = default;
    Object(const Object&) = default;
    Object(Object&&) = default;
    Object& operator=(const Object&) = default;
    Object& operator=(Object&&) = default;
    // Frees the objects only this one refers to one after another, so a long
    // chain of them (a deep scene graph) needs no deep stack.
    ~Object();
};

// What a handle points to. A released record drops its object but keeps its
// address for the next kRetiredKept releases (so a stale handle is not
// mistaken for a new one, and its free counts as a double free of a known
// handle); only then is it deleted, so a long run's memory stays bounded.
constexpr size_t kRetiredKept = 1 << 14;

struct HandleRecord {
    std::string type_name;
    uint64_t type_key = 0;
    int kind = TB_KIND_OBJECT;
    std::shared_ptr<Object> obj;
    int64_t tag = 0;
};

struct TypeInfo {
    std::string name;
    std::string base;
    std::vector<std::string> interfaces;
    int kind = TB_KIND_OBJECT;
    uint64_t key = 0;
};

struct Removal {
    std::string assembly;  // empty: every assembly
    std::string type;
    std::string method;  // empty: the whole type
    std::string offered_as;  // not empty: the method's function under this name
};

struct PendingThrow {
    std::string type, method;
    bool has_exception_type = false, has_message = false;
    std::string exception_type, message;
};

struct LoadedAssembly {
    std::string name;
    std::string path;
    void* library = nullptr;
    const TbAsmOps* ops = nullptr;
    tbasm_resolve_fn resolve = nullptr;
};

struct State {
    State();

    std::recursive_mutex mu;

    // Knobs read when the state is created.
    std::string bind_log_path;
    // Whether managed calls are logged (read without the lock: every call
    // asks).
    std::atomic<bool> call_logging{true};

    // Counters.
    int count_load = 0, count_initialize = 0, count_shutdown = 0;

    // Application domain.
    bool domain_alive = false;
    bool shut_down = false;
    std::string domain_name, exe_path;
    std::vector<std::pair<std::string, std::string>> properties;

    std::map<std::string, LoadedAssembly> assemblies;
    std::vector<Removal> removals;

    std::deque<std::string> bind_log, call_log;
    int64_t call_log_first_id = 0;  // the id of call_log.front()
    std::vector<PendingThrow> throws;

    std::map<std::string, std::string> script_to_string;
    std::map<std::string, int32_t> script_hash;
    std::map<std::string, int> script_equals;
    std::map<std::pair<std::string, std::string>, std::string> script_results;
    std::map<std::pair<std::string, std::string>, int64_t> enum_values;

    // Managed heap.
    std::unordered_set<HandleRecord*> live, retired;
    std::deque<HandleRecord*> retired_order;  // oldest first
    int64_t double_frees = 0, unknown_frees = 0;
    int64_t unzeroed_outs = 0;
    int64_t next_object_id = 1;
    std::map<std::string, std::shared_ptr<Object>> type_objects;
    std::map<std::string, std::shared_ptr<Object>> static_objects;  // by "<type>::<field>"

    // Type table.
    std::map<std::string, TypeInfo> types;
    std::unordered_map<uint64_t, std::string> type_by_key;
};

State& state();

// Heap helpers, called with the lock held.
HandleRecord* live_record(State& st, void* handle);
void* new_handle(State& st, const std::shared_ptr<Object>& obj);
std::shared_ptr<Object> new_object(State& st, const std::string& type, int kind);
uint64_t type_key_of(const std::string& name);
void register_type(State& st, const std::string& name, const std::string& base,
                   const std::vector<std::string>& interfaces, int kind);

}  // namespace tbrt

#endif
