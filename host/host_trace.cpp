/*
 * Prints trace lines through pal::out_vprintf while g_enabled is set; info and verbose both hand
 * their arguments to vtrace, which drops them otherwise.
 */
#include "host_trace.h"

#include <cstdarg>
#include <string>

#include "pal.h"

namespace trace {

bool g_enabled = false;

void initialize() {
    // Once tracing is on, later calls neither read the variable again nor repeat the announcement
    // below.
    if (g_enabled)
        return;
    std::string value;
    if (pal::getenv("COREHOST_TRACE", value)) {
        // "1" turns tracing on; "0" and a text without a leading number such as "abc" both give 0
        // and leave it off.
        g_enabled = pal::to_int(value) > 0;
        if (g_enabled)
            info("%s", "CLR host tracing enabled");
    }
}

namespace {

void vtrace(const char* format, va_list args) {
    if (g_enabled)
        pal::out_vprintf(format, args);
}

}  // namespace

void info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vtrace(format, args);
    va_end(args);
}

// Both levels print alike; verbose marks the detail lines.
void verbose(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vtrace(format, args);
    va_end(args);
}

}  // namespace trace
