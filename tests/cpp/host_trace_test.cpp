// Host tracing: switched on by COREHOST_TRACE, one CR LF line per event on
// standard output, nothing on standard error.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "host_trace.h"

namespace {

struct Output {
    std::string out;
    std::string err;
};

// The descriptor behind `file` shares its offset with the redirected descriptor 1 or 2, so it
// stands at the end of what was written and has to be rewound first. Closes `file`, so it can be
// read once.
std::string read_all(FILE* file) {
    std::string text;
    ::rewind(file);
    char buffer[4096];
    size_t n;
    while ((n = ::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    ::fclose(file);
    return text;
}

// Runs `body` with file descriptors 1 and 2 redirected to scratch files.
template <typename Body>
Output capture(Body body) {
    ::fflush(stdout);
    ::fflush(stderr);
    FILE* out = ::tmpfile();
    FILE* err = ::tmpfile();
    // Copies of the real descriptors, the only way back to them once dup2 has put the scratch
    // files in their place.
    const int saved_out = ::dup(1);
    const int saved_err = ::dup(2);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    // The flushes after this call must come before the descriptors are put back, or text still in
    // the stdio buffers would go to the real output.
    body();
    ::fflush(stdout);
    ::fflush(stderr);
    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    ::close(saved_out);
    ::close(saved_err);
    return {read_all(out), read_all(err)};
}

// The flag and the environment variable belong to the whole process, so both are reset to keep one
// test from switching tracing on for the next.
class Trace : public ::testing::Test {
protected:
    void SetUp() override { trace::g_enabled = false; }
    void TearDown() override {
        trace::g_enabled = false;
        ::unsetenv("COREHOST_TRACE");
    }
};

}  // namespace

TEST_F(Trace, CorehostTraceValues) {
    struct Row {
        const char* value;  // nullptr: unset
        // Tracing goes on when the leading number is above zero: "2abc" counts as 2, " 3" as 3,
        // while "-1", "00" and text without a number leave it off.
        bool enabled;
    } rows[] = {
        {"1", true},    {"2abc", true}, {" 3", true},  {"+1", true},
        {"0", false},   {"-1", false},  {"abc", false}, {"", false},
        {"00", false},  {nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? std::string("COREHOST_TRACE='") + row.value + "'" : "unset");
        // An enabled flag survives initialize(), so without this reset a row after an enabled one
        // would inherit its state.
        trace::g_enabled = false;
        if (row.value)
            ::setenv("COREHOST_TRACE", row.value, 1);
        else
            ::unsetenv("COREHOST_TRACE");
        const Output output = capture([] { trace::initialize(); });
        EXPECT_EQ(trace::g_enabled, row.enabled);
        EXPECT_EQ(output.out, row.enabled ? "CLR host tracing enabled\r\n" : "");
        EXPECT_EQ(output.err, "");
    }
}

TEST_F(Trace, AlreadyOnStaysOnSilently) {
    trace::g_enabled = true;
    ::setenv("COREHOST_TRACE", "0", 1);
    // With the flag already set, initialize() neither prints the announcement nor lets the value
    // "0" turn tracing off.
    const Output output = capture([] { trace::initialize(); });
    EXPECT_TRUE(trace::g_enabled);
    EXPECT_EQ(output.out, "");
}

TEST_F(Trace, LinesEndWithCrLfOnStandardOutput) {
    trace::g_enabled = true;
    const Output on = capture([] {
        trace::info("Loading: '%s'", "/rt/lib.so");
        trace::verbose(".NET Core host is down: %d", -1);
        // An empty message still yields its line end, hence the second CR LF at the end of the
        // expected text.
        trace::info("%s", "");
    });
    EXPECT_EQ(on.out, "Loading: '/rt/lib.so'\r\n.NET Core host is down: -1\r\n\r\n");
    EXPECT_EQ(on.err, "");

    trace::g_enabled = false;
    const Output off = capture([] {
        trace::info("info %d", 1);
        trace::verbose("verbose %d", 2);
    });
    EXPECT_EQ(off.out, "");
    EXPECT_EQ(off.err, "");
}
