// Injected faults: the Nth managed call from the moment the fault is armed
// fails, either with a managed exception (before its work, or once its work
// is done) or with the entry point's failure result and no exception. The
// count runs over every entry point of every interop assembly (those that
// release handles or arguments excepted), so a test or the fuzzer can make
// any call of a product operation fail.
//
// KORVEX_TESTBED_FAULT=<nth>[,status] arms the fault when the runtime is
// loaded, for faults during start-up; tb_fault_arm arms it at run time.
// tb_call_hook_arm counts the calls the same way to the one that runs a
// test's hook while it is under way.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "testbed/runtime_api.h"

namespace {

struct Faults {
    std::mutex mu;
    int64_t countdown = 0;  // calls until the fault; 0: disarmed
    int mode = 0;
    int64_t fired = 0;
    int64_t hook_countdown = 0;  // calls until the hook runs; 0: disarmed
    void* hook = nullptr;

    Faults() {
        const char* knob = std::getenv("KORVEX_TESTBED_FAULT");
        if (!knob || !*knob) return;
        char* end = nullptr;
        const long long nth = std::strtoll(knob, &end, 10);
        if (nth <= 0) return;
        countdown = nth;
        mode = end && std::strcmp(end, ",status") == 0 ? TB_FAULT_STATUS : TB_FAULT_THROW;
    }
};

// Never destroyed: managed calls may still come while the process exits.
Faults& faults() {
    static Faults* instance = new Faults();
    return *instance;
}

}  // namespace

extern "C" {

TB_API void tb_fault_arm(int64_t nth, int mode) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    const bool valid = nth > 0 && (mode == TB_FAULT_THROW || mode == TB_FAULT_STATUS ||
                                    mode == TB_FAULT_ALLOC || mode == TB_FAULT_THROW_AFTER);
    f.countdown = valid ? nth : 0;
    f.mode = valid ? mode : 0;
}

TB_API int64_t tb_fault_pending(void) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    return f.countdown;
}

TB_API int64_t tb_fault_fired(void) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    return f.fired;
}

TB_API int tbrt_take_fault(void) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    if (f.countdown == 0 || --f.countdown > 0) return 0;
    ++f.fired;
    return f.mode;
}

TB_API void tb_call_hook_arm(int64_t nth, void* hook) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    const bool valid = nth > 0 && hook != nullptr;
    f.hook_countdown = valid ? nth : 0;
    f.hook = valid ? hook : nullptr;
}

TB_API void* tbrt_take_call_hook(void) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mu);
    if (f.hook_countdown == 0 || --f.hook_countdown > 0) return nullptr;
    void* hook = f.hook;
    f.hook = nullptr;
    return hook;
}

}  // extern "C"
