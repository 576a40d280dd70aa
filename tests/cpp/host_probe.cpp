// Driver of the host scenarios: loads one or more copies of the probe
// deliverable (each copy has its own host, as two modules in one process do),
// runs the commands given on its command line, then prints what the stand-in
// runtime recorded.
//
//   host_probe MODULE... -- N:COMMAND... [restore:TYPE::METHOD]...
//
// N is the 1-based index of the module that runs COMMAND. "restore:" puts
// back a managed method the runtime was told to remove.
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using run_fn = void (*)(const char* tag, const char* command);

// The stand-in runtime, when some module of the process loaded it.
std::string loaded_runtime_path() {
    std::string found;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const std::string suffix = "/libcoreclr.so";
            if (name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                *static_cast<std::string*>(data) = name;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}

void* runtime_handle() {
    const std::string path = loaded_runtime_path();
    return path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOLOAD | RTLD_NOW);
}

template <typename Fn>
Fn control(void* runtime, const char* name) {
    void* symbol = ::dlsym(runtime, name);
    if (symbol == nullptr)
        ::printf("control missing: %s\n", name);
    return reinterpret_cast<Fn>(symbol);
}

void restore(const std::string& spec) {
    void* runtime = runtime_handle();
    const auto sep = spec.find("::");
    auto fn = runtime ? control<void (*)(const char*, const char*, const char*)>(
                            runtime, "tb_restore_entry_point")
                      : nullptr;
    if (fn == nullptr || sep == std::string::npos) {
        ::printf("restore failed: %s\n", spec.c_str());
        return;
    }
    fn(nullptr, spec.substr(0, sep).c_str(), spec.substr(sep + 2).c_str());
}

// What the runtime recorded: domain, properties, service counts, bind log.
void report_runtime() {
    const std::string path = loaded_runtime_path();
    void* runtime = runtime_handle();
    if (runtime == nullptr) {
        ::printf("runtime: none\n");
        return;
    }
    ::printf("runtime: %s\n", path.c_str());
    using int_fn = int (*)();
    using text_fn = const char* (*)();
    using indexed_fn = const char* (*)(int);
    auto exists = control<int_fn>(runtime, "tb_domain_exists");
    auto name = control<text_fn>(runtime, "tb_domain_name");
    auto exe = control<text_fn>(runtime, "tb_domain_exe_path");
    auto count = control<int_fn>(runtime, "tb_domain_property_count");
    auto key = control<indexed_fn>(runtime, "tb_domain_property_key");
    auto value = control<indexed_fn>(runtime, "tb_domain_property_value");
    auto loads = control<int_fn>(runtime, "tb_count_load");
    auto initializes = control<int_fn>(runtime, "tb_count_initialize");
    auto shutdowns = control<int_fn>(runtime, "tb_count_shutdown");
    auto binds = control<int_fn>(runtime, "tb_bind_log_count");
    auto bind = control<indexed_fn>(runtime, "tb_bind_log_entry");
    if (!exists || !name || !exe || !count || !key || !value || !loads || !initializes ||
        !shutdowns || !binds || !bind)
        return;

    if (exists()) {
        ::printf("domain: %s exe=%s\n", name(), exe());
        const int properties = count();
        ::printf("properties: %d\n", properties);
        for (int i = 0; i < properties; ++i)
            ::printf("property %s=%s\n", key(i), value(i));
    } else {
        ::printf("domain: none\n");
    }
    ::printf("count load=%d initialize=%d shutdown=%d\n", loads(), initializes(), shutdowns());
    for (int i = 0, n = binds(); i < n; ++i) {
        std::string line = bind(i);
        for (char& c : line)
            if (c == '\t')
                c = ' ';
        ::printf("bind %s\n", line.c_str());
    }
}

// Registered before any module is loaded, so it runs after every host has
// shut down at exit.
void report_exit() {
    void* runtime = runtime_handle();
    auto shutdowns = runtime ? reinterpret_cast<int (*)()>(::dlsym(runtime, "tb_count_shutdown"))
                             : nullptr;
    if (shutdowns != nullptr)
        ::printf("exit count shutdown=%d\n", shutdowns());
    ::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    ::atexit(report_exit);
    std::vector<run_fn> modules;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        void* module = ::dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        void* run = module ? ::dlsym(module, "korvex_probe_run") : nullptr;
        if (run == nullptr) {
            ::fprintf(stderr, "cannot use %s: %s\n", argv[i], ::dlerror());
            return 2;
        }
        modules.push_back(reinterpret_cast<run_fn>(run));
    }
    for (++i; i < argc; ++i) {
        const std::string command = argv[i];
        if (command.compare(0, 8, "restore:") == 0) {
            restore(command.substr(8));
            continue;
        }
        const size_t index = command[0] - '1';
        if (command.size() < 3 || command[1] != ':' || index >= modules.size()) {
            ::fprintf(stderr, "bad command %s\n", command.c_str());
            return 2;
        }
        const std::string tag = command.substr(0, 1);
        modules[index](tag.c_str(), command.c_str() + 2);
    }
    report_runtime();
    ::fflush(stdout);
    return 0;  // the hosts shut down while the process exits
}
