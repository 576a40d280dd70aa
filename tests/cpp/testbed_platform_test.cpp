// Tests of the platform stand-ins: wrapper library, runtime and interop
// assemblies. There is one application domain per process, so every
// scenario that touches the runtime runs in a fresh (forked) process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testbed/control.h"
#include "testbed/utf.hpp"

namespace {

// Both folders come from macros that the build has to define, and they are joined with "/" below,
// so they need no trailing slash.
const std::string kRuntimeDir = TESTBED_RUNTIME_DIR;
const std::string kVariantsDir = TESTBED_VARIANTS_DIR;
// Two interop assemblies that offer the same service types. Tests bind the same method in one or
// the other to show which state is kept per assembly.
const char kTessaline[] = "WrpInterop.Korvex.Tessaline";
const char kKubrix[] = "WrpInterop.Korvex.Kubrix";
const char kExchange[] = "Korvex.Marlux.Interop.ExchangeHost";
const char kObject[] = "Korvex.Marlux.Interop.ObjectHost";

// Runs body in a child process; a failure there fails the row.
void in_fresh_process(const std::string& row, const std::function<void()>& body) {
    // Text still buffered at the fork would exist in both processes and be printed twice, so both
    // streams are emptied first.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // An ASSERT inside the body returns from the body alone. Control still reaches the exit
        // below, which turns recorded failures into exit code 1.
        body();
        // _exit skips stdio clean-up, so failure messages would be lost without these flushes. It
        // also keeps the child from running the parent's exit handlers and the remaining tests.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so WIFEXITED is tested first. A crash in the
    // body therefore fails the row just as a failed expectation does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "row '" << row << "' failed in its process (wait status " << status << ")";
}

// The wrapper library's entry points, as the host takes them.
struct Wrapper {
    // The library is not closed again, so copies of a Wrapper can share the handle and the
    // function pointers.
    void* library = nullptr;
    int (*load)(const char*) = nullptr;
    int (*initialize)(const char*, const char*, int, const char**, const char**) = nullptr;
    int (*create_delegate)(const char*, const char*, const char*, void**) = nullptr;
    int (*is_domain_initialized)() = nullptr;
    int (*shutdown)() = nullptr;

    // When the library cannot be opened, the constructor returns with null pointers in place.
    // Callers check `load` before they use the rest.
    explicit Wrapper(const std::string& path) {
        library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!library) return;
        take("coreclr_wrap_load", load);
        take("coreclr_wrap_initialize", initialize);
        take("coreclr_wrap_create_delegate", create_delegate);
        take("coreclr_wrap_is_domain_initialized", is_domain_initialized);
        take("coreclr_wrap_shutdown", shutdown);
    }
    template <typename F>
    void take(const char* name, F& out) {
        // The pointer type is deduced from the member passed in, so the member declarations above
        // are the one place where the signatures are written. A missing export leaves null.
        out = reinterpret_cast<F>(::dlsym(library, name));
    }
};

// The order matters: start() pairs these keys with its values by index, and the domain test reads
// them back in the same order.
const char* const kPropertyKeys[] = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                                     "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"};

// Opens the wrapper, loads the runtime and creates the domain as the host
// does, with the given assembly paths.
Wrapper start(const std::string& app_paths = kRuntimeDir) {
    Wrapper w(kRuntimeDir + "/libkorvex.embed.lumenhost.so");
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // Wrapper. The check is therefore an EXPECT, followed by an early return that avoids a call
    // through null.
    EXPECT_NE(w.load, nullptr);
    if (!w.load) return w;
    // The two calls report success in opposite ways: load gives non-zero, while initialize below
    // gives status 0.
    EXPECT_NE(w.load((kRuntimeDir + "/libcoreclr.so").c_str()), 0);
    // One value per key of kPropertyKeys. The first is empty, and the same path list serves as
    // application, native image and native library search path.
    const char* values[] = {"", app_paths.c_str(), app_paths.c_str(), app_paths.c_str(),
                            "UseLatestBehaviorWhenTFMNotSpecified"};
    // initialize takes a plain `const char**`, and the elements of kPropertyKeys are themselves
    // const, so the pointers are copied into a local array.
    const char* keys[5];
    for (int i = 0; i < 5; ++i) keys[i] = kPropertyKeys[i];
    EXPECT_EQ(w.initialize("/usr/bin/python3", "KorvexCLRHostDomain", 5, keys, values), 0);
    return w;
}

template <typename F>
F bind(Wrapper& w, const char* assembly, const char* type, const char* method) {
    void* slot = nullptr;
    // A failed binding is reported with the type and method, but the null slot is still returned.
    // A caller that goes on to call it crashes its child process, which fails the row too.
    EXPECT_EQ(w.create_delegate(assembly, type, method, &slot), 0) << type << "::" << method;
    return reinterpret_cast<F>(slot);
}

// A fake native side: "Python str" objects are heap strings.
struct FakeStr {
    // Made by fake_str_builder and released by fake_text.
    std::u16string text;
};
// Bodies run in forked children, so each one works on its own copy of this list, and reports of
// one row do not reach another.
std::vector<std::string> g_reports;  // "type|message", "<null>" for an absent text

// Takes ownership: the string is deleted after its text is copied, so a pointer may be passed here
// once. Null is accepted and gives "<null>".
std::string fake_text(void* obj) {
    if (!obj) return "<null>";
    auto* s = static_cast<FakeStr*>(obj);
    std::string text = testbed::utf16_to_utf8(s->text);
    delete s;
    return text;
}
void* fake_str_builder(const char16_t* units, int32_t count) {
    // The length comes from `count`, so the units need no terminator and may contain zeros.
    return new FakeStr{std::u16string(units, count)};
}
// Returns a bare std::u16string and not a FakeStr. The receiver has to delete it as that type and
// must not give it to fake_text.
void* fake_u16_buffer(const char16_t* units, int32_t count) {
    return new std::u16string(units, count);
}
void fake_on_exception(void* type, void* message) {
    // Both arguments were built by the string callback and now belong to this side. fake_text
    // frees them, so the reporting call leaks nothing.
    std::string t = fake_text(type);
    g_reports.push_back(t + "|" + fake_text(message));
}

// Hands the fake callbacks over, as the host start does.
void hand_over(Wrapper& w, const char* assembly) {
    using Setter = void (*)(void*);
    // The setters act on the assembly they are bound in, so a test that uses the other assembly
    // has to hand the callbacks over there as well.
    bind<Setter>(w, assembly, kExchange, "SetExceptionCallback")(
        reinterpret_cast<void*>(&fake_on_exception));
    bind<Setter>(w, assembly, kExchange, "SetU16StrBuilderCallback")(
        reinterpret_cast<void*>(&fake_u16_buffer));
    bind<Setter>(w, assembly, kExchange, "SetPyStrBuilderCallback")(
        reinterpret_cast<void*>(&fake_str_builder));
}

// Line ends are dropped. A file that cannot be opened gives an empty list, which then fails the
// comparison in the caller.
std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string make_temp_dir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/testbed-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    // An empty string signals failure. Callers assert on it before they build paths, since
    // otherwise the files would land in the root folder.
    return dir ? dir : "";
}

// Domain -------------------------------------------------------------------

TEST(TestbedDomain, RecordsNameExePathAndProperties) {
    in_fresh_process("domain", [] {
        Wrapper w = start("/a:/b");
        EXPECT_EQ(tb_domain_exists(), 1);
        EXPECT_EQ(w.is_domain_initialized(), 1);
        EXPECT_STREQ(tb_domain_name(), "KorvexCLRHostDomain");
        EXPECT_STREQ(tb_domain_exe_path(), "/usr/bin/python3");
        // start() received a temporary string that is gone by now, so these checks also show that
        // the runtime holds its own copies of the values.
        const char* const values[] = {"", "/a:/b", "/a:/b", "/a:/b",
                                      "UseLatestBehaviorWhenTFMNotSpecified"};
        // An ASSERT, so that a wrong count ends the body before the loop asks for entries that do
        // not exist.
        ASSERT_EQ(tb_domain_property_count(), 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(tb_domain_property_key(i), kPropertyKeys[i]);
            EXPECT_STREQ(tb_domain_property_value(i), values[i]);
        }
        EXPECT_STREQ(tb_domain_property("APP_PATHS"), "/a:/b");
        EXPECT_EQ(tb_count_load(), 1);
        EXPECT_EQ(tb_count_initialize(), 1);
    });
}

TEST(TestbedDomain, KnobsRepeatsAndShutdown) {
    struct Row {
        const char* name;
        const char* env;
        const char* value;
        // Serves twice: as the expected outcome of the load call and as the expected load count. A
        // refused load is thus expected to leave the counter at 0.
        int load_ok;
        int init_status;
    };
    // The refusal knob takes the status in hex or in signed decimal. 0x80004005 is -2147467259 as
    // a signed 32-bit number, and -2147024894 is 0x80070002.
    const Row rows[] = {
        {"plain", nullptr, nullptr, 1, 0},
        {"refused domain, hex", "KORVEX_TESTBED_REFUSE_DOMAIN", "0x80004005", 1, TB_E_FAIL},
        {"refused domain, decimal", "KORVEX_TESTBED_REFUSE_DOMAIN", "-2147024894", 1,
         TB_E_FILE_NOT_FOUND},
        {"refused load", "KORVEX_TESTBED_REFUSE_LOAD", "1", 0, TB_E_FAIL},
    };
    for (const Row& row : rows) {
        in_fresh_process(row.name, [&row] {
            // Set in the child before the libraries are opened, so the runtime sees the value from
            // its start and the parent's environment stays as it was.
            if (row.env) ::setenv(row.env, row.value, 1);
            Wrapper w(kRuntimeDir + "/libkorvex.embed.lumenhost.so");
            ASSERT_NE(w.load, nullptr);
            // Both sides are reduced to a truth value because load promises just non-zero on
            // success, not 1.
            EXPECT_EQ(w.load((kRuntimeDir + "/libcoreclr.so").c_str()) != 0, row.load_ok != 0);
            const char* keys[] = {"APP_PATHS"};
            const char* values[] = {kRuntimeDir.c_str()};
            // In the refused-load row this call still goes through the wrapper, which has no
            // runtime to ask and is expected to answer TB_E_FAIL.
            EXPECT_EQ(w.initialize("/x/python", "KorvexCLRHostDomain", 1, keys, values),
                      row.init_status);
            EXPECT_EQ(w.is_domain_initialized() != 0, row.init_status == 0);
            EXPECT_EQ(tb_count_load(), row.load_ok);
            // What follows needs a live domain, so the refused rows end here.
            if (row.init_status != 0) return;
            // One domain per process: a second one is refused, also after shutdown.
            EXPECT_EQ(w.initialize("/x/python", "Other", 1, keys, values), TB_E_INVALID_OPERATION);
            EXPECT_EQ(w.shutdown(), 0);
            EXPECT_EQ(w.is_domain_initialized(), 0);
            EXPECT_EQ(w.initialize("/x/python", "Other", 1, keys, values), TB_E_INVALID_OPERATION);
            // The counter counts calls, not successes: one domain created plus two refused
            // attempts make 3.
            EXPECT_EQ(tb_count_initialize(), 3);
            EXPECT_EQ(tb_count_shutdown(), 1);
            // The refused attempts passed the name "Other", which must not replace the recorded
            // one, even after shutdown.
            EXPECT_STREQ(tb_domain_name(), "KorvexCLRHostDomain");
        });
    }
}

TEST(TestbedWrapper, VariantsLackExactlyOneExport) {
    const char* const exports[] = {"coreclr_wrap_load", "coreclr_wrap_initialize",
                                   "coreclr_wrap_create_delegate",
                                   "coreclr_wrap_is_domain_initialized", "coreclr_wrap_shutdown"};
    // Each of these names is also the name of the folder that holds the variant without that
    // export.
    const char* const missing[] = {"coreclr_wrap_load", "coreclr_wrap_is_domain_initialized",
                                   "coreclr_wrap_create_delegate"};
    for (const char* gone : missing) {
        in_fresh_process(gone, [gone, &exports] {
            std::string path = kVariantsDir + "/" + gone + "/libkorvex.embed.lumenhost.so";
            // Opened directly and not through Wrapper, because the loop needs to look up all five
            // names and find exactly the one in `gone` null.
            void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(library, nullptr) << ::dlerror();
            for (const char* name : exports)
                EXPECT_EQ(::dlsym(library, name) == nullptr, std::string(name) == gone) << name;
        });
    }
}

// Entry-point binding --------------------------------------------------------

TEST(TestbedDelegate, Statuses) {
    struct Row {
        const char* name;
        bool domain;
        // Entries are separated by commas and may have spaces around them. "TYPE::METHOD" removes
        // one method, "TYPE" alone the whole type, and a leading "ASSEMBLY!" limits the entry to
        // that assembly.
        const char* remove;  // KORVEX_TESTBED_REMOVE
        const char* assembly;
        const char* type;
        const char* method;
        int status;
    };
    // The same missing method gives different statuses by cause: a removed type answers
    // TB_E_TYPE_LOAD before the method matters, while a removed method answers
    // TB_E_MISSING_METHOD.
    const Row rows[] = {
        {"bound", true, nullptr, kTessaline, kExchange, "FreeInstance", 0},
        {"other assembly", true, nullptr, kKubrix, kObject, "Dispose", 0},
        {"no domain", false, nullptr, kTessaline, kExchange, "FreeInstance", TB_E_FAIL},
        {"missing assembly", true, nullptr, "WrpInterop.Korvex.Absent", kExchange, "FreeInstance",
         TB_E_FILE_NOT_FOUND},
        {"missing type", true, nullptr, kTessaline, "Korvex.Marlux.Interop.Absent", "FreeInstance",
         TB_E_TYPE_LOAD},
        {"missing method", true, nullptr, kTessaline, kExchange, "Absent", TB_E_MISSING_METHOD},
        {"removed method", true, "Korvex.Marlux.Interop.ExchangeHost::FreeInstance", kKubrix,
         kExchange, "FreeInstance", TB_E_MISSING_METHOD},
        {"removed in this assembly", true,
         " X::Y , WrpInterop.Korvex.Kubrix!Korvex.Marlux.Interop.ObjectHost::Dispose", kKubrix,
         kObject, "Dispose", TB_E_MISSING_METHOD},
        {"removed in the other assembly", true,
         "WrpInterop.Korvex.Kubrix!Korvex.Marlux.Interop.ObjectHost::Dispose", kTessaline, kObject,
         "Dispose", 0},
        {"removed type", true, "Korvex.Marlux.Interop.ObjectHost", kTessaline, kObject, "Dispose",
         TB_E_TYPE_LOAD},
    };
    for (const Row& row : rows) {
        in_fresh_process(row.name, [&row] {
            if (row.remove) ::setenv("KORVEX_TESTBED_REMOVE", row.remove, 1);
            Wrapper w = row.domain ? start() : Wrapper(kRuntimeDir + "/libkorvex.embed.lumenhost.so");
            if (!row.domain) {
                // The runtime is loaded even in this row, so the missing domain is what makes the
                // binding fail, not a missing library.
                ASSERT_NE(w.load((kRuntimeDir + "/libcoreclr.so").c_str()), 0);
            }
            // Starts as a non-null value on purpose: a failed call has to write null for the check
            // below to hold, and leaving the slot untouched would be noticed.
            void* slot = &slot;
            EXPECT_EQ(w.create_delegate(row.assembly, row.type, row.method, &slot), row.status);
            EXPECT_EQ(slot != nullptr, row.status == 0);
        });
    }
}

TEST(TestbedDelegate, AssemblyFilesOnAppPaths) {
    // A scratch folder with a copy of the Kubrix assembly under its own name,
    // a Tessaline file under another assembly's name and a file that is not
    // a library.
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string kubrix = dir + "/WrpInterop.Korvex.Kubrix.dll";
    ASSERT_EQ(::symlink((kRuntimeDir + "/WrpInterop.Korvex.Kubrix.dll").c_str(), kubrix.c_str()), 0);
    // The file opens as a library but holds another assembly than its name says, which is expected
    // to give TB_E_FILE_LOAD and not TB_E_BAD_IMAGE.
    ASSERT_EQ(::symlink((kRuntimeDir + "/WrpInterop.Korvex.Tessaline.dll").c_str(),
                        (dir + "/WrpInterop.Korvex.Other.dll").c_str()),
              0);
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // child process looks at the file.
    std::ofstream(dir + "/WrpInterop.Korvex.Broken.dll") << "not a library";
    ::mkdir((dir + "/WrpInterop.Korvex.Folder.dll").c_str(), 0700);

    struct Row {
        const char* assembly;
        int status;
        // Compared just for rows with status 0; the failing rows leave it empty.
        std::string path;  // file loaded
    };
    // Kubrix exists in both folders and must come from the scratch one, which is listed first.
    // Tessaline is absent there under its own name, so the search goes on to the runtime folder.
    const Row rows[] = {
        {kKubrix, 0, kubrix},  // the first folder that holds it wins
        {kTessaline, 0, kRuntimeDir + "/WrpInterop.Korvex.Tessaline.dll"},
        {"WrpInterop.Korvex.Other", TB_E_FILE_LOAD, ""},
        {"WrpInterop.Korvex.Broken", TB_E_BAD_IMAGE, ""},
        {"WrpInterop.Korvex.Folder", TB_E_FILE_NOT_FOUND, ""},
    };
    for (const Row& row : rows) {
        in_fresh_process(row.assembly, [&row, &dir] {
            // The list begins with a folder that does not exist and, between the two colons, an
            // empty entry. The search has to pass over both and reach the scratch folder.
            Wrapper w = start("/nonexistent::" + dir + ":" + kRuntimeDir);
            void* slot = nullptr;
            EXPECT_EQ(w.create_delegate(row.assembly, kExchange, "InitServices", &slot), row.status);
            if (row.status == 0) {
                // The expected Kubrix path is the link in the scratch folder, so the recorded path
                // is the one the search put together, not the target of the link.
                EXPECT_EQ(tb_asm_path(row.assembly), row.path);
            }
            // An assembly whose binding failed must not be left marked as loaded.
            EXPECT_EQ(tb_asm_loaded(row.assembly), row.status == 0 ? 1 : 0);
        });
    }
    // Runs in the parent after the last child has been waited for, so no child can still need the
    // files.
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(TestbedDelegate, RemoveAndRestoreThroughControl) {
    in_fresh_process("control", [] {
        Wrapper w = start();
        void* slot = nullptr;
        // A null assembly makes the removal hold whatever assembly is asked, and a null method, as
        // in the next line, takes away the whole type.
        tb_remove_entry_point(nullptr, kExchange, "BoxStcTarget");
        tb_remove_entry_point(kKubrix, kObject, nullptr);
        EXPECT_EQ(w.create_delegate(kTessaline, kExchange, "BoxStcTarget", &slot),
                  TB_E_MISSING_METHOD);
        EXPECT_EQ(w.create_delegate(kKubrix, kObject, "Dispose", &slot), TB_E_TYPE_LOAD);
        // The type was removed in Kubrix alone, so the same method still binds in Tessaline.
        EXPECT_EQ(w.create_delegate(kTessaline, kObject, "Dispose", &slot), 0);
        EXPECT_EQ(tb_entry_point_removed(kTessaline, kExchange, "BoxStcTarget"), 1);
        // The restoring calls repeat the arguments of the removals. The same bindings then
        // succeed, which shows that an earlier failure is not remembered.
        tb_restore_entry_point(nullptr, kExchange, "BoxStcTarget");
        tb_restore_entry_point(kKubrix, kObject, nullptr);
        EXPECT_EQ(w.create_delegate(kTessaline, kExchange, "BoxStcTarget", &slot), 0);
        EXPECT_EQ(w.create_delegate(kKubrix, kObject, "Dispose", &slot), 0);
    });
}

TEST(TestbedBindLog, FileAndMemoryLines) {
    const std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/bind.log";
    in_fresh_process("bind log", [&file] {
        ::setenv("KORVEX_TESTBED_BIND_LOG", file.c_str(), 1);
        Wrapper w(kRuntimeDir + "/libkorvex.embed.lumenhost.so");
        ASSERT_NE(w.load((kRuntimeDir + "/libcoreclr.so").c_str()), 0);
        void* slot = nullptr;
        // No domain exists yet, so this attempt fails, but it is logged all the same and gives the
        // first expected line.
        w.create_delegate(kTessaline, kExchange, "GetTypeName", &slot);  // before the domain
        w = start();
        w.create_delegate(kTessaline, kExchange, "GetTypeName", &slot);
        w.create_delegate(kKubrix, kObject, "Nope", &slot);
        w.create_delegate("Absent", "T", "M", &slot);
        // Fields are assembly, type, method and status, joined by tabs. The status is signed
        // decimal: -2147467259 is 0x80004005 (no domain), -2146233069 is 0x80131513 (missing
        // method) and -2147024894 is 0x80070002 (missing assembly).
        const std::vector<std::string> expected = {
            "WrpInterop.Korvex.Tessaline\tKorvex.Marlux.Interop.ExchangeHost\tGetTypeName\t-2147467259",
            "WrpInterop.Korvex.Tessaline\tKorvex.Marlux.Interop.ExchangeHost\tGetTypeName\t0",
            "WrpInterop.Korvex.Kubrix\tKorvex.Marlux.Interop.ObjectHost\tNope\t-2146233069",
            "Absent\tT\tM\t-2147024894",
        };
        // The file is read while the process that writes it is still running, so each line has to
        // be written out at the time of its binding.
        EXPECT_EQ(read_lines(file), expected);
        ASSERT_EQ(tb_bind_log_count(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tb_bind_log_entry(i), expected[i]);
        tb_bind_log_clear();
        EXPECT_EQ(tb_bind_log_count(), 0);
        // Clearing empties the log in memory alone; the four lines in the file stay.
        EXPECT_EQ(read_lines(file).size(), 4u);
    });
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Managed heap -------------------------------------------------------------

TEST(TestbedHandles, LiveCountAndBadFrees) {
    struct Row {
        const char* name;
        // Run inside the child, where the handle counters start from zero, so the numbers beside
        // it are totals and not differences.
        std::function<void()> steps;
        // In the first row two objects are made and one is freed, which leaves 1 live handle. In
        // the last row the original, its duplicate and its box are all left open, which makes 3.
        int64_t live, double_frees, unknown_frees;
    };
    const Row rows[] = {
        {"new and free",
         [] {
             tb_object_new("A", 0);
             EXPECT_EQ(tb_handle_free(tb_object_new("A", 0)), 1);
         },
         1, 0, 0},
        {"double free",
         [] {
             void* h = tb_object_new("A", 0);
             tb_handle_free(h);
             EXPECT_EQ(tb_handle_free(h), 0);
             // A freed handle is still recognised as dead, so asking for its type gives null.
             EXPECT_EQ(tb_handle_type_name(h), nullptr);
         },
         0, 1, 0},
        {"unknown handle",
         [] {
             int local = 0;
             // A foreign address and null are both refused with 0. Together the two calls raise
             // each of the two error counters by one.
             EXPECT_EQ(tb_handle_free(&local), 0);
             EXPECT_EQ(tb_handle_free(nullptr), 0);
         },
         0, 1, 1},
        {"duplicates and boxes are new handles",
         [] {
             void* h = tb_object_new("S", TB_KIND_STRUCT);
             tb_prop_set_int(h, "X", 3);
             void* d = tb_handle_dup(h);
             void* b = tb_handle_box(h);
             EXPECT_TRUE(d != h && b != h && b != d);
             // A duplicate is a second handle to the same object. A box is a separate object with
             // equal values, so it keeps X at 3 but changes the kind from struct to object.
             EXPECT_EQ(tb_handle_same_object(h, d), 1);
             EXPECT_EQ(tb_handle_same_object(h, b), 0);
             EXPECT_EQ(tb_handle_values_equal(h, b), 1);
             EXPECT_EQ(tb_handle_kind(b), TB_KIND_OBJECT);
             EXPECT_EQ(tb_prop_int(b, "X"), 3);
         },
         3, 0, 0},
    };
    for (const Row& row : rows) {
        in_fresh_process(row.name, [&row] {
            row.steps();
            EXPECT_EQ(tb_live_handles(), row.live);
            EXPECT_EQ(tb_double_frees(), row.double_frees);
            EXPECT_EQ(tb_unknown_frees(), row.unknown_frees);
        });
    }
}

TEST(TestbedHandles, FreeInstanceReleasesBothKinds) {
    in_fresh_process("FreeInstance", [] {
        Wrapper w = start();
        // Bound in Kubrix although the objects come from the control API: handles belong to the
        // runtime as a whole, not to an assembly.
        auto free_instance = bind<void (*)(void*)>(w, kKubrix, kExchange, "FreeInstance");
        void* obj = tb_object_new("Korvex.Obj", TB_KIND_OBJECT);
        void* stc = tb_object_new("Korvex.Stc", TB_KIND_STRUCT);
        EXPECT_EQ(tb_live_handles(), 2);
        free_instance(obj);
        free_instance(stc);
        // The second release of the same handle is deliberate. The live count must stay at 0 and
        // the call must show up as one double free.
        free_instance(stc);
        EXPECT_EQ(tb_live_handles(), 0);
        EXPECT_EQ(tb_double_frees(), 1);
    });
}

// The generated stubs count every out record and by-reference output that
// reaches them holding anything but zero bytes.
TEST(TestbedHandles, UnzeroedOutsAreCounted) {
    in_fresh_process("unzeroed outs", [] {
        Wrapper w = start();
        hand_over(w, kTessaline);
        const char graphics[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_8D427901";
        auto clip_bounds = bind<void (*)(void*, void*)>(w, kTessaline, graphics, "get_ClipBounds");
        // The signature has to match the generated stub argument for argument, since the cast from
        // void* lets the compiler check nothing. The outs are the two int32_t pointers and the
        // last argument.
        auto measure = bind<void (*)(void*, const void*, void*, const void*, void*, int32_t,
                                     int32_t*, int32_t, int32_t*, void*)>(
            w, kTessaline, graphics, "call_000_MeasureString");
        void* g = tb_object_new("System.Drawing.Graphics", TB_KIND_OBJECT);
        // Passes length -1 with a null data pointer, so the stub gets a string argument with no
        // characters behind it.
        const struct { int32_t length, width; const void* data; } no_text{-1, 1, nullptr};
        const unsigned char layout[16] = {};
        struct Row {
            const char* name;
            // Index of the byte set to 1 in the 32-byte record, or -1 for none. The 16-byte record
            // uses the index modulo 16, so 31 marks byte 15 there: the last byte of both records.
            int record_byte, fitted, filled;
            int64_t counted;
        };
        // The first call has one out and the second has three. Both records give 2, `filled` alone
        // gives 1, and both records with both integers give 4.
        const Row rows[] = {{"all zero", -1, 0, 0, 0},
                            {"the two records", 31, 0, 0, 2},
                            {"second by-reference output", -1, 0, 3, 1},
                            {"every out", 0, 1, 1, 4}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The counter runs on across the rows of this one process, so each row is judged by
            // the difference.
            const int64_t before = tb_unzeroed_outs();
            // Declared inside the loop so that each row starts from zero bytes again, whatever the
            // calls wrote in the row before.
            alignas(8) unsigned char record[32] = {};
            if (row.record_byte >= 0) record[row.record_byte] = 1;
            clip_bounds(g, record);
            int32_t fitted = row.fitted, filled = row.filled;
            alignas(8) unsigned char size[16] = {};
            if (row.record_byte >= 0) size[row.record_byte % 16] = 1;
            measure(g, &no_text, nullptr, layout, nullptr, 5, &fitted, 6, &filled, size);
            EXPECT_EQ(tb_unzeroed_outs() - before, row.counted);
        }
        tb_handle_free(g);
    });
}

// A walk over an object's properties in name order, one look-up a step,
// that holds while properties are removed between its steps.
TEST(TestbedHandles, PropertyWalk) {
    in_fresh_process("property walk", [] {
        void* h = tb_object_new("A", 0);
        // Added out of order, so the walk has to sort. "#" comes before the letters in ASCII,
        // which puts "#0" and "#1" first.
        for (const char* name : {"b", "#1", "a", "#0", "c"}) tb_prop_set_int(h, name, 1);
        std::vector<std::string> names;
        // Null asks for the first name. Later steps pass the copy kept in `names`, not the pointer
        // that the previous look-up returned.
        for (const char* at = tb_prop_name_after(h, nullptr); at;
             at = tb_prop_name_after(h, names.back().c_str()))
            names.emplace_back(at);
        EXPECT_EQ(names, (std::vector<std::string>{"#0", "#1", "a", "b", "c"}));
        // The name passed in is just a position in the order: "#2" would stand behind "#1", so the
        // next one held is "a".
        EXPECT_STREQ(tb_prop_name_after(h, "#2"), "a");  // after a name it does not hold
        EXPECT_EQ(tb_prop_name_after(h, "c"), nullptr);
        // removing each name reached leaves none, each step finding the next
        std::string at;
        int removed = 0;
        for (const char* next = tb_prop_name_after(h, nullptr); next;
             next = tb_prop_name_after(h, at.c_str())) {
            // Copied before the property is removed, because the next step needs the name and the
            // returned pointer may not outlive the property.
            at = next;
            // The removal returns 1 when it took something away, so the sum of 5 shows that the
            // walk reached each property once.
            removed += tb_prop_remove(h, at.c_str());
        }
        EXPECT_EQ(removed, 5);
        EXPECT_EQ(tb_prop_count(h), 0);
        EXPECT_EQ(tb_prop_name_after(h, nullptr), nullptr);
        tb_handle_free(h);
        EXPECT_EQ(tb_prop_name_after(h, nullptr), nullptr);  // a handle no longer alive
        int local = 0;
        EXPECT_EQ(tb_prop_name_after(&local, nullptr), nullptr);
    });
}

TEST(TestbedTypes, AssignabilityAndKeys) {
    in_fresh_process("types", [] {
        // The arguments are name, base type, interfaces and kind. Several interfaces are joined by
        // ";", and an interface names its own parents in that same list.
        tb_type_register("N.IBase", nullptr, nullptr, TB_KIND_INTERFACE);
        tb_type_register("N.IDerived", nullptr, "N.IBase", TB_KIND_INTERFACE);
        tb_type_register("N.Animal", "System.Object", "System.IDisposable", TB_KIND_OBJECT);
        // "N.Other" is not registered anywhere in this test; a type may list an interface the
        // registry does not know.
        tb_type_register("N.Dog", "N.Animal", "N.IDerived;N.Other", TB_KIND_OBJECT);
        tb_type_register("N.Point", "System.ValueType", nullptr, TB_KIND_STRUCT);
        struct Row {
            const char* target;
            const char* source;
            int expected;
        };
        // Assignability follows base types and interfaces over several steps: N.Dog reaches
        // N.IBase through N.IDerived, and System.IDisposable through N.Animal. An unregistered
        // source is refused even for System.Object.
        const Row rows[] = {
            {"N.Dog", "N.Dog", 1},          {"N.Animal", "N.Dog", 1},
            {"System.Object", "N.Dog", 1},  {"N.IDerived", "N.Dog", 1},
            {"N.IBase", "N.Dog", 1},        {"System.IDisposable", "N.Dog", 1},
            {"N.Dog", "N.Animal", 0},       {"N.IBase", "N.Animal", 0},
            {"System.ValueType", "N.Point", 1}, {"System.Object", "N.Unknown", 0},
        };
        for (const Row& r : rows)
            EXPECT_EQ(tb_type_is_assignable(r.target, r.source), r.expected)
                << r.target << " <- " << r.source;
        EXPECT_EQ(tb_type_key("N.Dog"), 0xce103ff5987ad671ull);  // FNV-1a 64 of the name
        // The key can be turned back into the name, which a hash alone does not allow, so the
        // registry has to remember the names.
        EXPECT_STREQ(tb_type_name_of_key(tb_type_key("N.Dog")), "N.Dog");
        EXPECT_STREQ(tb_type_base("N.Dog"), "N.Animal");

        void* dog = tb_object_new("N.Dog", 0);
        // Kind 0 leaves the choice to the registry, which is why the next check expects the struct
        // kind given at registration.
        void* point = tb_object_new("N.Point", 0);
        EXPECT_EQ(tb_handle_kind(point), TB_KIND_STRUCT);
        EXPECT_EQ(tb_handle_type_key(dog), tb_type_key("N.Dog"));
        // A cast gives a handle that still reports the object's real type, N.Dog, and not the type
        // asked for. A cast to an unrelated type gives null.
        void* as_base = tb_handle_cast(dog, "N.IBase");
        ASSERT_NE(as_base, nullptr);
        EXPECT_STREQ(tb_handle_type_name(as_base), "N.Dog");
        EXPECT_EQ(tb_handle_cast(dog, "N.Point"), nullptr);
    });
}

// Interop services -----------------------------------------------------------

TEST(TestbedServices, CallbacksAreKeptPerAssembly) {
    in_fresh_process("callbacks", [] {
        Wrapper w = start();
        hand_over(w, kTessaline);
        // The function serves here as a recognisable address and is not called. Slot 0 is read
        // back below as "PyObjApi.GetNone".
        void* obj_api[3] = {reinterpret_cast<void*>(&fake_u16_buffer), nullptr, nullptr};
        bind<void (*)(void**)>(w, kTessaline, kExchange, "SetPyObjApiCallbacks")(obj_api);
        bind<void (*)()>(w, kTessaline, kExchange, "InitServices")();
        // Binding is enough to load the assembly; the method itself is not called.
        bind<void (*)()>(w, kKubrix, kExchange, "FreePendingArgs");  // loads Kubrix

        EXPECT_EQ(tb_asm_callback(kTessaline, "PyStrBuilderCallback"),
                  reinterpret_cast<void*>(&fake_str_builder));
        EXPECT_EQ(tb_asm_callback(kTessaline, "SetExceptionCallback"),
                  reinterpret_cast<void*>(&fake_on_exception));
        EXPECT_EQ(tb_asm_callback(kTessaline, "PyObjApi.GetNone"), obj_api[0]);
        // Kubrix is loaded but got no callbacks, so it must show null although Tessaline has its
        // own set.
        EXPECT_EQ(tb_asm_callback(kKubrix, "PyStrBuilderCallback"), nullptr);
        EXPECT_EQ(tb_asm_services_initialized(kTessaline), 1);
        EXPECT_EQ(tb_asm_services_initialized(kKubrix), 0);
        // The call log records calls and not bindings. The later binding of FreePendingArgs
        // therefore does not appear, and InitServices, with an empty argument field, is still the
        // last entry.
        const std::string last = tb_call_log_entry(tb_call_log_count() - 1);
        EXPECT_EQ(last, "WrpInterop.Korvex.Tessaline\tKorvex.Marlux.Interop.ExchangeHost\t"
                        "InitServices\t");

        EXPECT_EQ(tb_asm_raise(kTessaline, "System.Exception", "now"), 1);
        // Without an exception callback the raise returns 0 and reports nothing, which leaves the
        // single report from Tessaline in the list.
        EXPECT_EQ(tb_asm_raise(kKubrix, "System.Exception", "now"), 0);
        EXPECT_EQ(g_reports, std::vector<std::string>{"System.Exception|now"});
    });
}

TEST(TestbedServices, ObjectDefaultsAndScriptedAnswers) {
    in_fresh_process("object services", [] {
        Wrapper w = start();
        hand_over(w, kKubrix);
        // Returns 1 on success and gives the text through the second argument. That text comes
        // from the string callback, so it is a FakeStr for fake_text to free.
        auto to_string = bind<int32_t (*)(void*, void**)>(w, kKubrix, kObject, "ToStringOfObj");
        auto hash = bind<int32_t (*)(void*)>(w, kKubrix, kObject, "GetHashOfObj");
        auto equals = bind<bool (*)(void*, void*)>(w, kKubrix, kObject, "IsEqualsOfObj");
        auto equals_stc = bind<bool (*)(void*, void*)>(w, kKubrix, kObject, "IsEqualsOfStc");
        auto get_type = bind<int32_t (*)(void*, void**)>(w, kKubrix, kObject, "GetObjType");
        // Unlike ToStringOfObj, this one returns its text through the UTF-16 buffer callback, so
        // the result is a std::u16string that the test deletes itself.
        auto type_name = bind<void* (*)(void*)>(w, kKubrix, kExchange, "GetTypeName");

        auto text_of = [&](void* h) {
            void* out = nullptr;
            EXPECT_EQ(to_string(h, &out), 1);
            return fake_text(out);
        };
        void* a = tb_object_new("Korvex.Scene.Node", TB_KIND_OBJECT);
        // Refers to the same object as `a`, while `b` is another object of the same type. By
        // default `a` therefore equals `a2` but not `b`.
        void* a2 = tb_handle_dup(a);
        void* b = tb_object_new("Korvex.Scene.Node", TB_KIND_OBJECT);
        void* p = tb_object_new("Korvex.Vec", TB_KIND_STRUCT);
        void* q = tb_object_new("Korvex.Vec", TB_KIND_STRUCT);
        tb_prop_set_double(p, "X", 1.5);
        tb_prop_set_double(q, "X", 1.5);

        EXPECT_EQ(text_of(a), "Korvex.Scene.Node");
        EXPECT_EQ(hash(a), hash(a2));
        EXPECT_TRUE(equals(a, a2));
        EXPECT_FALSE(equals(a, b));
        // Structs are compared by value: two separate objects with X at 1.5 count as equal.
        EXPECT_TRUE(equals_stc(p, q));
        void* t = nullptr;
        ASSERT_EQ(get_type(a, &t), 1);
        EXPECT_STREQ(tb_handle_type_name(t), "System.RuntimeType");
        EXPECT_STREQ(tb_prop_string(t, "FullName"), "Korvex.Scene.Node");
        // The type object's text is the name of the type it describes, not "System.RuntimeType".
        EXPECT_EQ(text_of(t), "Korvex.Scene.Node");
        auto* name = static_cast<std::u16string*>(type_name(a));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, u"Korvex.Scene.Node");
        delete name;

        // Answers are scripted per type name, so they hold for `a` and `b` alike. The two bytes
        // after the space are one accented letter in UTF-8, which must survive the way through
        // UTF-16 and back.
        tb_script_to_string("Korvex.Scene.Node", "node \xc3\xa9");
        tb_script_hash("Korvex.Scene.Node", -7);
        tb_script_equals("Korvex.Scene.Node", 1);
        EXPECT_EQ(text_of(b), "node \xc3\xa9");
        EXPECT_EQ(hash(b), -7);
        // These two differed before; the scripted answer replaces the comparison.
        EXPECT_TRUE(equals(a, b));
        // One call drops the scripted answers of the type, and the default text returns.
        tb_script_clear("Korvex.Scene.Node");
        EXPECT_EQ(text_of(b), "Korvex.Scene.Node");
        EXPECT_TRUE(g_reports.empty());
    });
}

TEST(TestbedServices, ManagedExceptions) {
    struct Row {
        const char* name;
        bool handed_over;
        const char* exception_type;  // scripted; the row with "null handle" passes NULL instead
        const char* message;
        bool null_handle;
        std::vector<std::string> reports;
    };
    const Row rows[] = {
        {"both texts", true, "System.InvalidOperationException", "bad state", false,
         {"System.InvalidOperationException|bad state"}},
        {"no type text", true, nullptr, "bad state", false, {"<null>|bad state"}},
        {"no message", true, "System.Exception", nullptr, false, {"System.Exception|<null>"}},
        {"null handle", true, nullptr, nullptr, true,
         {"System.NullReferenceException|Object reference not set to an instance of an object."}},
        {"before the hand-over", false, "System.Exception", "x", false, {}},
    };
    for (const Row& row : rows) {
        in_fresh_process(row.name, [&row] {
            Wrapper w = start();
            // In the row without the hand-over, the assembly has neither an exception callback nor
            // a string builder, so the throw is expected to leave no report.
            if (row.handed_over) hand_over(w, kTessaline);
            auto to_string =
                bind<int32_t (*)(void*, void**)>(w, kTessaline, kObject, "ToStringOfObj");
            void* h = tb_object_new("Korvex.Drawing.Pen", TB_KIND_OBJECT);
            // The null handle needs no script: the stub itself raises the null reference
            // exception.
            if (!row.null_handle)
                tb_throw_next(kObject, "ToStringOfObj", row.exception_type, row.message);
            void* out = nullptr;
            // A managed exception does not cross into native code. The call returns 0, leaves the
            // out pointer null and reports through the callback.
            EXPECT_EQ(to_string(row.null_handle ? nullptr : h, &out), 0);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(g_reports, row.reports);
            EXPECT_EQ(tb_throw_pending_count(), 0);
            // The throw was for one call only.
            g_reports.clear();
            // Even without an exception the call needs the string builder to return its text, so
            // it gives 0 again when nothing was handed over.
            EXPECT_EQ(to_string(h, &out), row.handed_over ? 1 : 0);
            if (out) {
                EXPECT_EQ(fake_text(out), "Korvex.Drawing.Pen");
            }
            EXPECT_TRUE(g_reports.empty());
            // The entry belongs to the second call, which passed `h` in all rows. "#1" is the
            // object's number, as it is the first object of this process, and the out pointer is
            // logged as "ptr".
            const std::string logged = tb_call_log_entry(tb_call_log_count() - 1);
            EXPECT_EQ(logged, "WrpInterop.Korvex.Tessaline\tKorvex.Marlux.Interop.ObjectHost\t"
                              "ToStringOfObj\tKorvex.Drawing.Pen#1, ptr");
        });
    }
}


TEST(TestbedServices, CallLogKnob) {
    // Off, a call neither logs nor decodes its arguments, but still keeps
    // its values and reports its scripted exception.
    struct Row {
        const char* name;
        const char* env;  // KORVEX_TESTBED_CALL_LOG
        // Takes precedence over the environment: the last row sets "0" there and 1 here and
        // expects logging to be on.
        int set;          // through the control API; < 0: not set
        bool logged;
    };
    const Row rows[] = {
        {"on by default", nullptr, -1, true},
        {"off by the environment", "0", -1, false},
        {"another value keeps it on", "1", -1, true},
        {"off through the control API", nullptr, 0, false},
        {"on again through the control API", "0", 1, true},
    };
    const char kPen[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_337548DB";
    for (const Row& row : rows) {
        in_fresh_process(row.name, [&row, &kPen] {
            if (row.env) ::setenv("KORVEX_TESTBED_CALL_LOG", row.env, 1);
            Wrapper w = start();
            hand_over(w, kTessaline);
            if (row.set >= 0) tb_set_call_logging(row.set);
            EXPECT_EQ(tb_call_logging(), row.logged ? 1 : 0);
            auto set_width = bind<void (*)(void*, float)>(w, kTessaline, kPen, "set_Width");
            auto get_width = bind<float (*)(void*)>(w, kTessaline, kPen, "get_Width");
            void* pen = tb_object_new("System.Drawing.Pen", TB_KIND_OBJECT);
            // Drops the entries that the hand-over has made, so that the comparison below covers
            // the three calls on the pen alone.
            tb_call_log_clear();
            set_width(pen, 2.5f);
            // 2.5 has an exact float representation, so comparing for equality is sound here.
            EXPECT_EQ(get_width(pen), 2.5f);
            tb_throw_next(kPen, "get_Width", "System.Exception", "scripted");
            // The scripted exception replaces the stored width with zero in the return value, also
            // when logging is off.
            EXPECT_EQ(get_width(pen), 0.0f);
            EXPECT_EQ(g_reports, std::vector<std::string>{"System.Exception|scripted"});
            EXPECT_EQ(tb_throw_pending_count(), 0);
            std::vector<std::string> logged;
            for (int i = 0; i < tb_call_log_count(); ++i) logged.push_back(tb_call_log_entry(i));
            const std::string pen_text =
                "System.Drawing.Pen#" + std::to_string(tb_handle_object_id(pen));
            const std::string get = std::string(kTessaline) + "\t" + kPen + "\tget_Width\t";
            std::vector<std::string> expected;
            // One write and two reads. The read that throws is logged like the other one, so a
            // call is recorded whether or not it succeeds.
            if (row.logged)
                expected = {std::string(kTessaline) + "\t" + kPen + "\tset_Width\t" + pen_text +
                                ", 2.5",
                            get + pen_text, get + pen_text};
            EXPECT_EQ(logged, expected);
            tb_handle_free(pen);
        });
    }
}

TEST(TestbedServices, InjectedFaults) {
    in_fresh_process("faults", [] {
        Wrapper w = start();
        hand_over(w, kTessaline);
        auto to_string = bind<int32_t (*)(void*, void**)>(w, kTessaline, kObject, "ToStringOfObj");
        auto free_instance = bind<void (*)(void*)>(w, kTessaline, kExchange, "FreeInstance");
        void* h = tb_object_new("Korvex.Drawing.Pen", TB_KIND_OBJECT);
        const std::vector<std::string> injected = {
            "Korvex.Testbed.InjectedFault|injected into ToStringOfObj"};
        const std::vector<std::string> none;
        // Both modes make the call fail, but TB_FAULT_THROW also reports an exception while
        // TB_FAULT_STATUS fails without a report.
        for (const int mode : {TB_FAULT_THROW, TB_FAULT_STATUS}) {
            g_reports.clear();
            // The count includes the failing call itself: with 2, one call still succeeds and the
            // next one fails.
            tb_fault_arm(2, mode);
            EXPECT_EQ(tb_fault_pending(), 2);
            void* out = nullptr;
            EXPECT_EQ(to_string(h, &out), 1);  // the first call runs
            EXPECT_EQ(fake_text(out), "Korvex.Drawing.Pen");
            // Frees a duplicate, so that `h` stays usable. The pending count is 1 before and after
            // this call.
            free_instance(tb_handle_dup(h));  // releases are not counted
            EXPECT_EQ(tb_fault_pending(), 1);
            // fake_text has already deleted the previous text, so the old pointer must be dropped
            // before the null check below can mean anything.
            out = nullptr;
            EXPECT_EQ(to_string(h, &out), 0);  // the second one fails
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(g_reports, mode == TB_FAULT_THROW ? injected : none);
            EXPECT_EQ(tb_fault_pending(), 0);
            EXPECT_EQ(to_string(h, &out), 1);  // once only
            EXPECT_EQ(fake_text(out), "Korvex.Drawing.Pen");
        }
        // One fault fired in each of the two modes. This is a running total that arming again does
        // not reset.
        EXPECT_EQ(tb_fault_fired(), 2);
        tb_fault_arm(3, TB_FAULT_THROW);
        // Replaces the fault armed a line earlier, so a pending fault can be cancelled before it
        // reaches its call.
        tb_fault_arm(0, TB_FAULT_THROW);  // disarms
        EXPECT_EQ(tb_fault_pending(), 0);
        tb_fault_arm(1, 7);  // an unknown mode disarms too
        EXPECT_EQ(tb_fault_pending(), 0);
        EXPECT_EQ(tb_handle_free(h), 1);
        // Holds only if the duplicates made in the loop were released too, and if the failed calls
        // left no handle behind.
        EXPECT_EQ(tb_live_handles(), 0);
    });
}

}  // namespace
