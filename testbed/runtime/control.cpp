// Call log, scripted exceptions and scripted answers.
#include "state.hpp"

using namespace tbrt;

// Holds what a test scripts and what it can read back: a bounded log of calls, exceptions waiting
// to be thrown, and prepared answers for string, hash, equality, method results and enum values.
// The tb_ functions fill, read or clear these stores; the tbrt_ functions write the log and pick
// up what was prepared. All of it lives in the one shared State, whose recursive mutex this macro
// holds until the end of the enclosing block. Only the logging flag is read and set without it,
// being atomic.
#define TB_LOCK                  \
    State& st = state();         \
    std::lock_guard<std::recursive_mutex> lock(st.mu)

namespace {
// Building a std::string from a null pointer is undefined, so null reads as empty text.
const char* text(const char* value) { return value ? value : ""; }

// The call log keeps the latest entries only, so that it stays bounded
// however long a process runs with it on.
constexpr size_t kCallLogKept = 10000;
}  // namespace

extern "C" {

TB_API int64_t tbrt_call_log_append(const char* assembly, const char* type, const char* method,
                                    const char* arguments) {
    TB_LOCK;
    st.call_log.push_back(std::string(text(assembly)) + "\t" + text(type) + "\t" + text(method) +
                          "\t" + text(arguments));
    // One entry comes in per call, so dropping one is enough to hold the limit. The first id moves
    // up with it, which leaves the ids of the remaining entries unchanged.
    if (st.call_log.size() > kCallLogKept) {
        st.call_log.pop_front();
        ++st.call_log_first_id;
    }
    // With first id 5 and three entries, the newest has id 7.
    return st.call_log_first_id + static_cast<int64_t>(st.call_log.size()) - 1;
}

TB_API void tbrt_call_log_amend(int64_t id, const char* arguments) {
    TB_LOCK;
    // An entry that was dropped or cleared gives a negative index, and the late amendment is
    // ignored.
    const int64_t index = id - st.call_log_first_id;
    if (index < 0 || index >= static_cast<int64_t>(st.call_log.size())) return;
    std::string& entry = st.call_log[static_cast<size_t>(index)];
    // The arguments follow the third tab.
    size_t at = 0;
    // Each round steps just past the next tab. For "a\tb\tc\tx" the position goes 2, 4, 6, so the
    // first six characters stay and the rest is replaced.
    for (int tabs = 0; tabs < 3 && at != std::string::npos; ++tabs) {
        at = entry.find('\t', at);
        if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos) entry = entry.substr(0, at) + text(arguments);
}

TB_API void tb_set_call_logging(int on) { state().call_logging.store(on != 0); }

TB_API int tb_call_logging(void) {
    // Relaxed order is enough because the flag guards no other data. The append does not consult
    // it; that is left to its caller.
    return state().call_logging.load(std::memory_order_relaxed) ? 1 : 0;
}

TB_API int tb_call_log_count(void) {
    TB_LOCK;
    return static_cast<int>(st.call_log.size());
}

// The pointer is into the log itself and ends when the entry is amended, dropped or cleared.
TB_API const char* tb_call_log_entry(int index) {
    TB_LOCK;
    if (index < 0 || static_cast<size_t>(index) >= st.call_log.size()) return nullptr;
    return st.call_log[index].c_str();
}

TB_API void tb_call_log_clear(void) {
    TB_LOCK;
    // Ids are not reused after a clear: first id 5 with three entries becomes 8, so a late
    // amendment of 7 finds nothing.
    st.call_log_first_id += static_cast<int64_t>(st.call_log.size());
    st.call_log.clear();
}

TB_API void tb_throw_next(const char* type, const char* method, const char* exception_type,
                          const char* message) {
    if (!type || !method) return;
    TB_LOCK;
    PendingThrow t;
    t.type = type;
    t.method = method;
    // The flags keep a null argument apart from an empty one, so that the taker gets null back.
    t.has_exception_type = exception_type != nullptr;
    t.exception_type = text(exception_type);
    t.has_message = message != nullptr;
    t.message = text(message);
    st.throws.push_back(t);
}

TB_API int tb_throw_pending_count(void) {
    TB_LOCK;
    return static_cast<int>(st.throws.size());
}

TB_API void tb_throw_clear(void) {
    TB_LOCK;
    st.throws.clear();
}

TB_API int tbrt_take_throw(const char* type, const char* method, const char** exception_type,
                           const char** message) {
    // The strings handed out point into this copy, as the queued entry is erased. They last until
    // the same thread takes another exception.
    thread_local PendingThrow taken;
    TB_LOCK;
    // The oldest match goes first, and one entry serves one call.
    for (auto it = st.throws.begin(); it != st.throws.end(); ++it) {
        if (it->type == text(type) && it->method == text(method)) {
            taken = *it;
            st.throws.erase(it);
            if (exception_type)
                *exception_type = taken.has_exception_type ? taken.exception_type.c_str() : nullptr;
            if (message) *message = taken.has_message ? taken.message.c_str() : nullptr;
            return 1;
        }
    }
    return 0;
}

// Scripted answers of the object services.
TB_API void tb_script_to_string(const char* type, const char* value) {
    if (!type) return;
    TB_LOCK;
    if (value)
        st.script_to_string[type] = value;
    else
        st.script_to_string.erase(type);
}

TB_API void tb_script_hash(const char* type, int32_t value) {
    if (!type) return;
    TB_LOCK;
    st.script_hash[type] = value;
}

TB_API void tb_script_equals(const char* type, int answer) {
    if (!type) return;
    TB_LOCK;
    // A negative answer withdraws the script; others are stored as 0 or 1.
    if (answer < 0)
        st.script_equals.erase(type);
    else
        st.script_equals[type] = answer ? 1 : 0;
}

TB_API void tb_script_clear(const char* type) {
    TB_LOCK;
    // Enum values are kept apart and survive this clear.
    if (!type) {
        st.script_to_string.clear();
        st.script_hash.clear();
        st.script_equals.clear();
        st.script_results.clear();
        return;
    }
    st.script_to_string.erase(type);
    st.script_hash.erase(type);
    st.script_equals.erase(type);
    for (auto it = st.script_results.begin(); it != st.script_results.end();)
        it = it->first.first == type ? st.script_results.erase(it) : std::next(it);
}

TB_API const char* tbrt_scripted_to_string(const char* type) {
    TB_LOCK;
    auto it = st.script_to_string.find(text(type));
    return it == st.script_to_string.end() ? nullptr : it->second.c_str();
}

// The return value says whether a hash was scripted, since 0 is itself a possible hash.
TB_API int tbrt_scripted_hash(const char* type, int32_t* value) {
    TB_LOCK;
    auto it = st.script_hash.find(text(type));
    if (it == st.script_hash.end()) return 0;
    if (value) *value = it->second;
    return 1;
}

TB_API int tbrt_scripted_equals(const char* type, int* answer) {
    TB_LOCK;
    auto it = st.script_equals.find(text(type));
    if (it == st.script_equals.end()) return 0;
    if (answer) *answer = it->second;
    return 1;
}

TB_API void tb_script_result(const char* type, const char* method, const char* value) {
    if (!type || !method) return;
    TB_LOCK;
    auto key = std::make_pair(std::string(type), std::string(method));
    if (value)
        st.script_results[key] = value;
    else
        st.script_results.erase(key);
}

TB_API const char* tb_scripted_result(const char* type, const char* method) {
    if (!type || !method) return nullptr;
    TB_LOCK;
    auto it = st.script_results.find(std::make_pair(std::string(type), std::string(method)));
    return it == st.script_results.end() ? nullptr : it->second.c_str();
}

TB_API void tb_enum_set_value(const char* type, const char* member, int64_t value) {
    if (!type || !member) return;
    TB_LOCK;
    st.enum_values[std::make_pair(std::string(type), std::string(member))] = value;
}

TB_API int tb_enum_value(const char* type, const char* member, int64_t* value) {
    if (!type || !member) return 0;
    TB_LOCK;
    auto it = st.enum_values.find(std::make_pair(std::string(type), std::string(member)));
    if (it == st.enum_values.end()) return 0;
    if (value) *value = it->second;
    return 1;
}

}  // extern "C"
