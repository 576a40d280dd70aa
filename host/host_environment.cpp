/*
 * Starts the .NET runtime inside the process through a wrapper library and hands out managed
 * methods as native function pointers. The first successful instance call settles the directories,
 * opens the wrapper, takes its entry points and, if this process had not loaded the wrapper
 * before, loads the runtime and creates the application domain. try_create_delegate then works
 * through the entry point taken there. One static object holds all this state and shuts the
 * runtime down when it is destroyed, provided it was the one that loaded the wrapper.
 */
#include "host_environment.h"

#include <stdexcept>

#include "exceptions.h"
#include "host_trace.h"
#include "pal.h"

namespace {

const char kWrapperName[] = "libkorvex.embed.lumenhost.so";
const char kWrapperDebugName[] = "libkorvex.embed.lumenhost.debug.so";
const char kRuntimeName[] = "libcoreclr.so";
const char kDomainName[] = "KorvexCLRHostDomain";
// An underscore and the maker are appended to both variable names: maker "X" reads
// NETCORE_WRAPPER_NETCORE_DIR_X.
const char kNetcoreDirVariable[] = "NETCORE_WRAPPER_NETCORE_DIR";
const char kAssemblyDirVariable[] = "NETCORE_WRAPPER_ASSEMBLY_DIR";

}  // namespace

// The arguments count only until the wrapper library is open; later calls ignore them and return
// the same host, or rethrow the failure that was kept.
HostEnvironment* HostEnvironment::instance(const char* version, bool debug, const char* maker,
                                           const char* product, const char* runtime_directory,
                                           const char* assembly_directory) {
    static HostEnvironment host;
    if (host.m_library.handle() != nullptr) {
        if (host.m_failure)
            std::rethrow_exception(host.m_failure);
        return &host;
    }
    trace::initialize();
    try {
        host.initialize(version, debug, maker, product, runtime_directory, assembly_directory);
        // If the wrapper was already in the process, no second domain is created; its own answer
        // says whether one is ready.
        if (host.m_library.is_first_load())
            host.create_default_app_domain();
        else
            host.m_domain_ready = host.m_is_domain_initialized() != 0;
    } catch (...) {
        // Once the library is open nothing is retried: keep the first failure.
        if (host.m_library.handle() != nullptr)
            host.m_failure = std::current_exception();
        throw;
    }
    return &host;
}

// Looks up a wrapper function by name and throws if it is missing, so a pointer returned from here
// is never null. Fn must match the exported signature, which the cast cannot check.
template <typename Fn>
Fn HostEnvironment::take_entry_point(const char* name) const {
    if (m_library.handle() == nullptr)
        throw std::logic_error("Library was not opened!");
    void* symbol = pal::get_symbol(m_library.handle(), name);
    if (symbol == nullptr)
        throw std::runtime_error(std::string("No such symbol: ") + name);
    return reinterpret_cast<Fn>(symbol);
}

void HostEnvironment::initialize(const char* /*version*/, bool debug, const char* maker,
                                 const char* /*product*/, const char* runtime_directory,
                                 const char* assembly_directory) {
    // The maker is needed for the variable names below. This check also stops a call that only
    // wanted to fetch a host which was never opened.
    if (maker == nullptr)
        throw std::logic_error("Library was not opened!");
    trace::info("Initializing .NET Core host...");
    m_executable_path = pal::get_entry_point_exe();
    m_debug = debug;
    const std::string library_name = get_libcoreclr_wrap_name();
    const std::string executable_directory = pal::path_get_directory(m_executable_path);

    std::string value;
    // An explicit directory wins, then the maker's variable, then the executable's directory. The
    // last also serves when the variable is set but no matching runtime directory is found under
    // it.
    if (runtime_directory != nullptr) {
        m_runtime_directory = runtime_directory;
    } else if (pal::getenv((std::string(kNetcoreDirVariable) + "_" + maker).c_str(), value)) {
        std::string found;
        m_runtime_directory = pal::get_major_netcore_path(value, kWrapperName, found)
                                  ? found
                                  : executable_directory;
    } else {
        m_runtime_directory = executable_directory;
    }
    trace::info("NETCORE_DIR: '%s'", m_runtime_directory.c_str());

    std::vector<std::string> folders;
    if (assembly_directory != nullptr)
        folders.push_back(assembly_directory);
    else if (pal::getenv((std::string(kAssemblyDirVariable) + "_" + maker).c_str(), value))
        pal::get_app_folders(value, m_debug, folders);
    else
        folders.push_back(executable_directory);
    // The runtime directory must be among the assembly folders too, because the joined list is all
    // the domain gets as its search paths.
    complete_app_folders(folders, m_runtime_directory);
    m_assembly_paths = pal::join(folders, ':', false);
    trace::info("PRODUCT_ASSEMBLY_DIR: '%s'", m_assembly_paths.c_str());

    const std::string library_path = pal::build_path(m_runtime_directory, library_name);
    trace::verbose("Loading: '%s'", library_path.c_str());
    m_library = DynamicLibrary::load(library_path, library_name);
    trace::info("wrap dll loaded");
    // Set after the assignment, because a move does not carry this flag. From here on the library
    // stays open, which keeps the entry points valid and lets instance use the handle as its sign
    // of an earlier attempt.
    m_library.set_can_free(false);

    m_initialize = take_entry_point<coreclr_wrap_initialize_fn>("coreclr_wrap_initialize");
    m_create_delegate =
        take_entry_point<coreclr_wrap_create_delegate_fn>("coreclr_wrap_create_delegate");
    m_shutdown = take_entry_point<coreclr_wrap_shutdown_fn>("coreclr_wrap_shutdown");
    m_is_domain_initialized = take_entry_point<coreclr_wrap_is_domain_initialized_fn>(
        "coreclr_wrap_is_domain_initialized");

    // Only the first loader of the wrapper has it load the runtime. Here 0 means failure, the
    // reverse of the status from m_initialize.
    if (m_library.is_first_load()) {
        const auto load = take_entry_point<coreclr_wrap_load_fn>("coreclr_wrap_load");
        const std::string runtime_path = pal::build_path(m_runtime_directory, kRuntimeName);
        trace::verbose("Loading2: '%s'", runtime_path.c_str());
        if (load(runtime_path.c_str()) == 0)
            throw std::runtime_error("init coreclr wap");
    }
    trace::info(".NET Core host ready.");
}

// Appends the directory unless it is already listed: {"/app"} with "/rt" becomes {"/app", "/rt"},
// while {"/rt"} stays as it is. The comparison is by exact text, so "/rt/" counts as another
// folder.
void HostEnvironment::complete_app_folders(std::vector<std::string>& folders,
                                           const std::string& directory) {
    for (const auto& folder : folders)
        if (folder == directory)
            return;
    folders.push_back(directory);
}

void HostEnvironment::create_default_app_domain() {
    if (m_domain_ready)
        return;
    if (m_initialize == nullptr)
        throw std::logic_error("Library was not opened!");
    trace::info("Creating default AppDomain...");
    trace::verbose("APP_PATH: '%s'", m_assembly_paths.c_str());
    trace::verbose("APP_NI_PATHS: '%s'", m_assembly_paths.c_str());
    trace::verbose("NATIVE_DLL_SEARCH_DIRECTORIES: '%s'", m_assembly_paths.c_str());
    // Keys and values pair up by position, and the 5 passed below must equal the length of both
    // arrays.
    const char* keys[] = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                          "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"};
    const char* values[] = {"", m_assembly_paths.c_str(), m_assembly_paths.c_str(),
                            m_assembly_paths.c_str(), "UseLatestBehaviorWhenTFMNotSpecified"};
    const int status = m_initialize(m_executable_path.c_str(), kDomainName, 5, keys, values);
    if (status != 0)
        throw HostException(static_cast<unsigned>(status),
                            pal::to_error_string_with_status_code(
                                "coreclr_initialize failed - status:", status, ""));
    m_domain_ready = true;
    trace::info("Default AppDomain ready.");
}

// Calls the runtime's shutdown only if this object loaded the wrapper first; a runtime it found in
// the process is left running and the result is -1. A result of 0 means shutdown was called,
// whatever status it gave, as that is only traced.
int HostEnvironment::try_shutdown_default_app_domain() {
    if (m_shutdown == nullptr || !m_domain_ready)
        return -1;
    if (m_library.handle() != nullptr && m_library.is_first_load()) {
        trace::info("Shutdowning .NET Core host...");
        const int status = m_shutdown();
        trace::info(".NET Core host is down: %d", status);
        m_domain_ready = false;
        return 0;
    }
    m_domain_ready = false;
    return -1;
}

// Runs when the static object in instance is destroyed at normal process exit.
HostEnvironment::~HostEnvironment() {
    try_shutdown_default_app_domain();
}

// Before the entry points are taken this returns kNotBound and leaves the slot untouched;
// otherwise the wrapper's status is passed on, with 0 read as success by the exchange service.
int HostEnvironment::try_create_delegate(const char* assembly, const char* type,
                                         const char* method, void** slot) const {
    if (m_create_delegate == nullptr)
        return kNotBound;
    return m_create_delegate(assembly, type, method, slot);
}

const char* HostEnvironment::get_libcoreclr_wrap_name() const {
    return m_debug ? kWrapperDebugName : kWrapperName;
}

std::string missing_method_error_message(const char* assembly, const char* type,
                                         const char* method, int code) {
    // The object service takes the assembly from the exchange service, which
    // leaves it null until bound: a missing name shows as empty.
    auto text = [](const char* name) { return name != nullptr ? name : ""; };
    // Type "T", no assembly, method "M" and code 5 give "While initializing the host for the 'T
    // (Assembly=)' type, an error occurred - Method 'M' not found (error=5)". The wording is the
    // same for every status, so only the number tells causes apart.
    return std::string("While initializing the host for the '") + text(type) +
           " (Assembly=" + text(assembly) + ")' type, an error occurred - Method '" +
           text(method) + "' not found (error=" + std::to_string(code) + ")";
}
