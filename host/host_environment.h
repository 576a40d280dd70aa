// The process-wide host of one deliverable: finds the runtime and assembly
// directories, opens the wrapper library (or joins the copy another module
// opened), creates the application domain and binds managed methods by name.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "dynamic_library.h"

class HostEnvironment {
public:
    using coreclr_wrap_load_fn = int (*)(const char* runtime_path);
    using coreclr_wrap_initialize_fn = int (*)(const char* exe_path, const char* domain_name,
                                               int property_count, const char** keys,
                                               const char** values);
    using coreclr_wrap_create_delegate_fn = int (*)(const char* assembly, const char* type,
                                                    const char* method, void** slot);
    using coreclr_wrap_shutdown_fn = int (*)();
    using coreclr_wrap_is_domain_initialized_fn = int (*)();

    // Status of try_create_delegate when the wrapper's binder was never taken.
    static constexpr int kNotBound = -1;

    // Starts the host on the first call that finds the wrapper library not yet
    // open; may throw HostException, std::runtime_error or std::logic_error.
    // After a failure past the opening of the library, every later call
    // throws that first failure again.
    static HostEnvironment* instance(const char* version, bool debug, const char* maker,
                                     const char* product, const char* runtime_directory,
                                     const char* assembly_directory);

    int try_create_delegate(const char* assembly, const char* type, const char* method,
                            void** slot) const;
    const char* get_libcoreclr_wrap_name() const;

    const std::string& runtime_directory() const { return m_runtime_directory; }
    const std::string& assembly_paths() const { return m_assembly_paths; }
    bool is_domain_ready() const { return m_domain_ready; }

    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

    void create_default_app_domain();
    int try_shutdown_default_app_domain();
    static void complete_app_folders(std::vector<std::string>& folders,
                                     const std::string& directory);

private:
    HostEnvironment() = default;
    void initialize(const char* version, bool debug, const char* maker, const char* product,
                    const char* runtime_directory, const char* assembly_directory);
    template <typename Fn>
    Fn take_entry_point(const char* name) const;

    std::string m_executable_path;
    std::string m_runtime_directory;
    std::string m_assembly_paths;
    DynamicLibrary m_library;
    coreclr_wrap_initialize_fn m_initialize = nullptr;
    coreclr_wrap_create_delegate_fn m_create_delegate = nullptr;
    coreclr_wrap_shutdown_fn m_shutdown = nullptr;
    coreclr_wrap_is_domain_initialized_fn m_is_domain_initialized = nullptr;
    bool m_domain_ready = false;
    bool m_debug = false;
    std::exception_ptr m_failure;
};

// The binding text every binder stores when a managed method cannot be bound.
std::string missing_method_error_message(const char* assembly, const char* type,
                                         const char* method, int code);
