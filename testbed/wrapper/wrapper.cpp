// The native wrapper library: opens the runtime file it is given and
// forwards the host's requests to it. Its state is process-wide: a module
// that joins an already-open wrapper uses the runtime loaded by the first.
//
// Built once as the real library and, for tests, once per entry point with
// TB_WRAP_OMIT_<entry point> defined, which leaves that export out.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "testbed/runtime_api.h"

namespace {

struct Runtime {
    void* library = nullptr;
    tbrt_initialize_fn initialize = nullptr;
    tbrt_create_delegate_fn create_delegate = nullptr;
    tbrt_is_domain_initialized_fn is_domain_initialized = nullptr;
    tbrt_shutdown_fn shutdown = nullptr;
};

Runtime g_runtime;

template <typename F>
bool take(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(library, name));
    return out != nullptr;
}

bool loaded() { return g_runtime.library != nullptr; }

}  // namespace

extern "C" {

#ifndef TB_WRAP_OMIT_coreclr_wrap_load
TB_API int32_t coreclr_wrap_load(const char* runtime_path) {
    const char* refuse = std::getenv("KORVEX_TESTBED_REFUSE_LOAD");
    if ((refuse && *refuse) || !runtime_path) return 0;
    void* library = ::dlopen(runtime_path, RTLD_NOW | RTLD_GLOBAL);
    if (!library) return 0;
    Runtime rt;
    rt.library = library;
    tbrt_note_load_fn note_load = nullptr;
    if (!take(library, "tbrt_note_load", note_load) ||
        !take(library, "tbrt_initialize", rt.initialize) ||
        !take(library, "tbrt_create_delegate", rt.create_delegate) ||
        !take(library, "tbrt_is_domain_initialized", rt.is_domain_initialized) ||
        !take(library, "tbrt_shutdown", rt.shutdown)) {
        ::dlclose(library);
        return 0;
    }
    g_runtime = rt;
    note_load();
    return 1;
}
#endif

TB_API int32_t coreclr_wrap_initialize(const char* exe_path, const char* domain_name,
                                       int32_t property_count, const char** keys,
                                       const char** values) {
    if (!loaded()) return TB_E_FAIL;
    return g_runtime.initialize(exe_path, domain_name, property_count, keys, values);
}

#ifndef TB_WRAP_OMIT_coreclr_wrap_create_delegate
TB_API int32_t coreclr_wrap_create_delegate(const char* assembly, const char* type,
                                            const char* method, void** slot) {
    if (!loaded()) {
        if (slot) *slot = nullptr;
        return TB_E_FAIL;
    }
    return g_runtime.create_delegate(assembly, type, method, slot);
}
#endif

#ifndef TB_WRAP_OMIT_coreclr_wrap_is_domain_initialized
TB_API int32_t coreclr_wrap_is_domain_initialized(void) {
    return loaded() ? g_runtime.is_domain_initialized() : 0;
}
#endif

TB_API int32_t coreclr_wrap_shutdown(void) {
    return loaded() ? g_runtime.shutdown() : 0;
}

}  // extern "C"
