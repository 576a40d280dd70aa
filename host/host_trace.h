// Host tracing: one line per event on standard output, ended by CR LF.
#pragma once

namespace trace {

extern bool g_enabled;

// Reads COREHOST_TRACE while tracing is off; a decimal value above 0 turns it on.
void initialize();
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trace
