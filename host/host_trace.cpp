#include "host_trace.h"

#include <cstdarg>
#include <string>

#include "pal.h"

namespace trace {

bool g_enabled = false;

void initialize() {
    if (g_enabled)
        return;
    std::string value;
    if (pal::getenv("COREHOST_TRACE", value)) {
        g_enabled = pal::to_int(value) > 0;
        if (g_enabled)
            info("%s", "CLR host tracing enabled");
    }
}

void info(const char* format, ...) {
    if (!g_enabled)
        return;
    va_list args;
    va_start(args, format);
    pal::out_vprintf(format, args);
    va_end(args);
}

void verbose(const char* format, ...) {
    if (!g_enabled)
        return;
    va_list args;
    va_start(args, format);
    pal::out_vprintf(format, args);
    va_end(args);
}

}  // namespace trace
