// Application domain, assembly loading and entry-point binding.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state.hpp"

namespace tbrt {

namespace {

// Runs the application domain and binds entry points in assemblies, which are shared libraries
// found on the APP_PATHS property. The domain has to be initialized first; a bind request then
// loads its assembly on first use, applies the list of removals, asks the library for the function
// and logs the outcome. Removals come from the environment when the State is built, or later from
// a test. Domain, properties, removals, logs and loaded assemblies all sit in that single State
// under its recursive mutex. Once shut down, the domain cannot be started again.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    // Text of blanks only has no first character to keep, and the length below would be computed
    // from npos.
    if (b == std::string::npos) return "";
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// "Type::Method", "Assembly!Type::Method", or either without "::Method" for
// a whole type; "Type::Method=Other" removes Method and offers its function
// under the name Other instead.
bool parse_removal(const std::string& text, Removal& out) {
    // "A!T::M=O" is cut from the outside in: assembly "A", type "T", method "M", offered as "O".
    // Parts that are not given stay empty, and an empty assembly later matches every assembly
    // while an empty method stands for the whole type.
    std::string rest = trim(text);
    if (rest.empty()) return false;
    size_t bang = rest.find('!');
    if (bang != std::string::npos) {
        out.assembly = rest.substr(0, bang);
        rest = rest.substr(bang + 1);
    }
    // The last "::" separates the method, so an earlier one would remain part of the type name.
    size_t sep = rest.rfind("::");
    if (sep != std::string::npos) {
        out.type = rest.substr(0, sep);
        out.method = rest.substr(sep + 2);
        size_t eq = out.method.find('=');
        if (eq != std::string::npos) {
            // The new name has to be read before the method is cut at the equals sign.
            out.offered_as = out.method.substr(eq + 1);
            out.method = out.method.substr(0, eq);
        }
    } else {
        out.type = rest;
    }
    // A removal without a type could not be matched to anything useful, so the caller drops it.
    return !out.type.empty();
}

const char* null_text(const char* text) { return text ? text : ""; }

bool is_regular_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> split_paths(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the size, so the last piece is handled in the loop; setting start one
    // past the end then stops it. "a::b" gives "a" and "b".
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        // Empty pieces are skipped, and find_assembly relies on that when it looks at the last
        // character of a directory.
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool matches(const Removal& r, const std::string& assembly, const std::string& type,
             const std::string& method) {
    // The method is compared exactly, so a removal of the whole type, with its empty method, does
    // not match a named method here. That is why resolve asks twice.
    return (r.assembly.empty() || r.assembly == assembly) && r.type == type && r.method == method;
}

bool removed(const State& st, const std::string& assembly, const std::string& type,
             const std::string& method) {
    for (const auto& r : st.removals)
        if (matches(r, assembly, type, method)) return true;
    return false;
}

// Finds the assembly on APP_PATHS and loads it once.
int find_assembly(State& st, const std::string& name, LoadedAssembly** out) {
    auto it = st.assemblies.find(name);
    if (it != st.assemblies.end()) {
        *out = &it->second;
        return 0;
    }
    std::string paths;
    // The first property of that name counts, as in tb_domain_property.
    for (const auto& p : st.properties)
        if (p.first == "APP_PATHS") {
            paths = p.second;
            break;
        }
    std::string file;
    // Directories are tried in their listed order, and the first that has the file wins.
    for (const auto& dir : split_paths(paths)) {
        std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name + ".dll";
        if (is_regular_file(candidate)) {
            file = candidate;
            break;
        }
    }
    // An empty name is refused even when a file called just ".dll" exists.
    if (name.empty() || file.empty()) return TB_E_FILE_NOT_FOUND;

    // RTLD_NOW makes unresolved symbols fail here rather than at a later call. RTLD_LOCAL keeps
    // the libraries' symbols apart, as they all export the same attach and resolve names.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return TB_E_BAD_IMAGE;
    auto attach = reinterpret_cast<tbasm_attach_fn>(::dlsym(library, TBASM_ATTACH_SYMBOL));
    auto resolve = reinterpret_cast<tbasm_resolve_fn>(::dlsym(library, TBASM_RESOLVE_SYMBOL));
    if (!attach || !resolve) {
        ::dlclose(library);
        return TB_E_BAD_IMAGE;
    }
    const TbAsmOps* ops = attach(name.c_str());
    if (!ops) return TB_E_FILE_LOAD;  // stays loaded: its static state may be referenced
    // The entry is made only after every check has passed, so a failed load leaves no record and
    // the next request tries again.
    LoadedAssembly& loaded = st.assemblies[name];
    loaded.name = name;
    loaded.path = file;
    loaded.library = library;
    loaded.ops = ops;
    loaded.resolve = resolve;
    *out = &loaded;
    return 0;
}

int resolve(State& st, const std::string& assembly, const std::string& type,
            const std::string& method, void** slot) {
    // Without a slot there is nowhere to put the result. Otherwise the slot is nulled before the
    // first check that can fail, so a failure does not leave an old function in it.
    if (!slot) return TB_E_POINTER;
    *slot = nullptr;
    if (!st.domain_alive) return TB_E_FAIL;
    LoadedAssembly* loaded = nullptr;
    int status = find_assembly(st, assembly, &loaded);
    if (status != 0) return status;
    // The assembly is loaded before removals are looked at, so a missing file is reported as such
    // even for a removed type.
    if (removed(st, assembly, type, "")) return TB_E_TYPE_LOAD;
    // With "T::M=O", a request for "O" looks up "M" in the library, while a request for "M" still
    // looks up "M" and is turned down below.
    std::string found = method;
    for (const auto& r : st.removals)
        if (!r.offered_as.empty() && r.offered_as == method &&
            (r.assembly.empty() || r.assembly == assembly) && r.type == type)
            found = r.method;
    void* fn = nullptr;
    status = loaded->resolve(type.c_str(), found.c_str(), &fn);
    if (status != 0) return status;
    // The removal is checked against the requested name, not the one looked up; otherwise the
    // function offered under its new name would be refused too.
    if (removed(st, assembly, type, method) || !fn) return TB_E_MISSING_METHOD;
    *slot = fn;
    return 0;
}

void append_bind_log(State& st, const std::string& line) {
    // The entry is kept in memory even when the file cannot be opened.
    st.bind_log.push_back(line);
    if (st.bind_log_path.empty()) return;
    // Opening and closing the file for one line gets the line out at once, so it is there even if
    // the process ends abruptly.
    if (FILE* f = std::fopen(st.bind_log_path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

LoadedAssembly* loaded_assembly(State& st, const char* name) {
    if (!name) return nullptr;
    auto it = st.assemblies.find(name);
    return it == st.assemblies.end() ? nullptr : &it->second;
}

}  // namespace

State::State() {
    bind_log_path = env_text("KORVEX_TESTBED_BIND_LOG");
    // Logging is on by default: an unset variable reads as empty text, and only "0" turns it off.
    call_logging = env_text("KORVEX_TESTBED_CALL_LOG") != "0";
    std::string list = env_text("KORVEX_TESTBED_REMOVE");
    size_t start = 0;
    // Pieces are separated by commas and may have blanks around them, which parse_removal trims.
    // It also rejects the empty piece an unset variable yields.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        Removal r;
        if (parse_removal(list.substr(start, end - start), r)) removals.push_back(r);
        start = end + 1;
    }
    // These types are there before any assembly registers its own. The State is passed in because
    // state() must not be entered again while its static instance is still being built.
    register_type(*this, "System.Object", "", {}, TB_KIND_OBJECT);
    register_type(*this, "System.ValueType", "System.Object", {}, TB_KIND_OBJECT);
    register_type(*this, "System.Enum", "System.ValueType", {}, TB_KIND_OBJECT);
    register_type(*this, "System.String", "System.Object", {}, TB_KIND_OBJECT);
    register_type(*this, "System.IDisposable", "", {}, TB_KIND_INTERFACE);
    register_type(*this, "System.Reflection.MemberInfo", "System.Object", {}, TB_KIND_OBJECT);
    register_type(*this, "System.Type", "System.Reflection.MemberInfo", {}, TB_KIND_OBJECT);
    register_type(*this, "System.RuntimeType", "System.Type", {}, TB_KIND_OBJECT);
}

State& state() {
    // The instance is never deleted, so calls that arrive while the process exits still find it.
    // The language makes its first construction happen once, even with several threads.
    static State* instance = new State();
    return *instance;
}

}  // namespace tbrt

using namespace tbrt;

extern "C" {

TB_API void tbrt_note_load(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    ++st.count_load;
}

TB_API int tbrt_initialize(const char* exe_path, const char* domain_name, int property_count,
                           const char** keys, const char** values) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    // Counted before the checks, so refused attempts are included.
    ++st.count_initialize;
    std::string refuse = env_text("KORVEX_TESTBED_REFUSE_DOMAIN");
    if (!refuse.empty()) {
        // "0x80004005" or a decimal status, taken as a signed 32-bit value;
        // a value of 0 refuses nothing.
        long long status = std::strtoll(refuse.c_str(), nullptr, 0);
        // The cast goes through 32 unsigned bits: 0x80004005 is read as 2147500037 and returned as
        // -2147467259. The variable is read on each call, so a test can change it between
        // attempts.
        if (status != 0) return static_cast<int>(static_cast<uint32_t>(status));
    }
    // A second start is refused while the domain runs, and also after a shutdown.
    if (st.domain_alive || st.shut_down) return TB_E_INVALID_OPERATION;
    // The two arrays may be null only when there are no properties.
    if (property_count < 0 || (property_count > 0 && (!keys || !values))) return TB_E_FAIL;
    st.exe_path = null_text(exe_path);
    st.domain_name = null_text(domain_name);
    // Properties are copied into the State, so the caller's arrays are not needed after the call.
    st.properties.clear();
    for (int i = 0; i < property_count; ++i)
        st.properties.emplace_back(null_text(keys[i]), null_text(values[i]));
    st.domain_alive = true;
    return 0;
}

TB_API int tbrt_create_delegate(const char* assembly, const char* type, const char* method,
                                void** slot) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    std::string a = null_text(assembly), t = null_text(type), m = null_text(method);
    int status = resolve(st, a, t, m, slot);
    // Failures are logged as well, with their status as the fourth field. Null names appear as
    // empty fields.
    append_bind_log(st, a + "\t" + t + "\t" + m + "\t" + std::to_string(status));
    return status;
}

TB_API int tbrt_is_domain_initialized(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.domain_alive ? 1 : 0;
}

TB_API int tbrt_shutdown(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    ++st.count_shutdown;
    // Without a running domain the call only counts, and a later start is still possible. Names
    // and properties stay readable after a shutdown.
    if (st.domain_alive) {
        st.domain_alive = false;
        st.shut_down = true;
    }
    return 0;
}

// Domain and counters.
TB_API int tb_domain_exists(void) { return tbrt_is_domain_initialized(); }

TB_API const char* tb_domain_name(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.domain_name.c_str();
}

TB_API const char* tb_domain_exe_path(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.exe_path.c_str();
}

TB_API int tb_domain_property_count(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return static_cast<int>(st.properties.size());
}

TB_API const char* tb_domain_property_key(int index) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    if (index < 0 || static_cast<size_t>(index) >= st.properties.size()) return nullptr;
    return st.properties[index].first.c_str();
}

TB_API const char* tb_domain_property_value(int index) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    if (index < 0 || static_cast<size_t>(index) >= st.properties.size()) return nullptr;
    return st.properties[index].second.c_str();
}

// Where a key was passed more than once, the first value is returned.
TB_API const char* tb_domain_property(const char* key) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    if (!key) return nullptr;
    for (const auto& p : st.properties)
        if (p.first == key) return p.second.c_str();
    return nullptr;
}

TB_API int tb_count_load(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.count_load;
}

TB_API int tb_count_initialize(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.count_initialize;
}

TB_API int tb_count_shutdown(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return st.count_shutdown;
}

// Bind log.
TB_API int tb_bind_log_count(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return static_cast<int>(st.bind_log.size());
}

TB_API const char* tb_bind_log_entry(int index) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    if (index < 0 || static_cast<size_t>(index) >= st.bind_log.size()) return nullptr;
    return st.bind_log[index].c_str();
}

TB_API void tb_bind_log_clear(void) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    st.bind_log.clear();
}

// Entry-point removal.
TB_API void tb_remove_entry_point(const char* assembly, const char* type, const char* method) {
    if (!type) return;
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    Removal r{null_text(assembly), type, null_text(method), ""};
    // The offered name is not compared, so an existing removal that also renames its method stays
    // as it is. Functions bound earlier are not affected; a removal acts on later requests.
    for (const auto& e : st.removals)
        if (e.assembly == r.assembly && e.type == r.type && e.method == r.method) return;
    st.removals.push_back(r);
}

TB_API void tb_restore_entry_point(const char* assembly, const char* type, const char* method) {
    if (!type) return;
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    std::string a = null_text(assembly), m = null_text(method);
    std::vector<Removal> kept;
    for (const auto& r : st.removals) {
        // A null assembly restores the entry whatever assembly its removal names, while an empty
        // string matches only removals that name none. A null method restores the removal of the
        // whole type and leaves those of single methods.
        bool hit = r.type == type && r.method == m && (assembly == nullptr || r.assembly == a);
        if (!hit) kept.push_back(r);
    }
    st.removals.swap(kept);
}

TB_API int tb_entry_point_removed(const char* assembly, const char* type, const char* method) {
    if (!type) return 0;
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    // This answers for the exact pair. To learn whether a whole type was removed, pass a null
    // method.
    return removed(st, null_text(assembly), type, null_text(method)) ? 1 : 0;
}

// Assemblies.
TB_API int tb_asm_loaded(const char* assembly) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    return loaded_assembly(st, assembly) ? 1 : 0;
}

TB_API const char* tb_asm_path(const char* assembly) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    LoadedAssembly* loaded = loaded_assembly(st, assembly);
    return loaded ? loaded->path.c_str() : nullptr;
}

TB_API void* tb_asm_callback(const char* assembly, const char* name) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    LoadedAssembly* loaded = loaded_assembly(st, assembly);
    // The callback lookup runs under the lock, which is recursive, so it may call back into the
    // runtime on the same thread.
    return loaded && name ? loaded->ops->callback(name) : nullptr;
}

TB_API void* tb_asm_static_callback(const char* assembly, int table, int entry) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    LoadedAssembly* loaded = loaded_assembly(st, assembly);
    return loaded ? loaded->ops->static_callback(table, entry) : nullptr;
}

TB_API int tb_asm_services_initialized(const char* assembly) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    LoadedAssembly* loaded = loaded_assembly(st, assembly);
    return loaded ? loaded->ops->services_initialized() : 0;
}

TB_API int tb_asm_raise(const char* assembly, const char* exception_type, const char* message) {
    // Only the table pointer is carried out of the locked block.
    const TbAsmOps* ops = nullptr;
    {
        State& st = state();
        std::lock_guard<std::recursive_mutex> lock(st.mu);
        LoadedAssembly* loaded = loaded_assembly(st, assembly);
        if (loaded) ops = loaded->ops;
    }
    // Called without the lock: the callbacks run Python code.
    return ops ? ops->raise(exception_type, message) : 0;
}

}  // extern "C"
