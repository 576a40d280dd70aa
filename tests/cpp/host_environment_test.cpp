// Host start-up, joining and binding, each scenario in a fresh process.
//
// The host is a process-wide singleton that reads /proc/self/exe, so every
// row copies the probe driver and its stand-in deliverable into a scratch
// tree, lays out runtime folders around it, runs it with a controlled
// environment and compares its standard output: the probe prints what the
// host reported and, at the end, what the stand-in runtime recorded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testbed/control.h"

namespace fs = std::filesystem;

namespace {

const char kWrapper[] = "libkorvex.embed.lumenhost.so";
const char kWrapperDebug[] = "libkorvex.embed.lumenhost.debug.so";
const char kTessaline[] = "WrpInterop.Korvex.Tessaline";
const char kKubrix[] = "WrpInterop.Korvex.Kubrix";
const char kExchange[] = "Korvex.Marlux.Interop.ExchangeHost";
const char kObject[] = "Korvex.Marlux.Interop.ObjectHost";

// The order of this list is what the rows compare the bind log with, and a row names its stopping
// point as an index into it: 4 is SetPyUnraisableStrBuilderCallback, 11 the first FreeInstance, 14
// BoxStcTarget, and 15 the whole list. FreeInstance stands twice because a complete bind logs it
// twice in a row. Adding or moving an entry shifts the numbers passed to binds().
const std::vector<std::string> kExchangeBindingOrder = {
    "GetTypeName",          "SetExceptionCallback",
    "SetCatchAndClearErrorCallback",
    "SetU16StrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback",
    "SetPyStrBuilderCallback",
    "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks", "SetPyStaticCallbacks",
    "SetPyGenericCallbacks", "FreePendingArgs",
    "FreeInstance",         "FreeInstance",
    "InitServices",         "BoxStcTarget",
};
// Eleven entries, indexed the same way: 8 is GetObjType, the method that one binding row removes,
// and 11 means a complete bind.
const std::vector<std::string> kObjectBindingOrder = {
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc",
    "IsEqualsOfObj", "IsEqualsOfStc", "IsTypeOf",     "GetTypeName",
    "GetObjType",    "GetStcType",    "Dispose",
};

// The scratch tree of one scenario: "$T/app" holds the probe (the
// executable directory); the rest is laid out by the row.
class Tree {
public:
    Tree() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "korvex-host-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        fs::create_directory(path("app"));
        // A real copy and not a symbolic link: /proc/self/exe resolves links, so a linked probe
        // would report its build folder as the executable directory and every "$T/app" expectation
        // would fail.
        fs::copy_file(HOST_PROBE, path("app/host_probe"));
        // The same module is copied under two names because the dynamic loader recognises a file
        // it has already mapped. Two separate files are loaded as two libraries, which lets
        // commands "1:" and "2:" address different deliverables in one process.
        fs::copy_file(HOST_PROBE_MODULE, path("app/korvex_a.so"));
        fs::copy_file(HOST_PROBE_MODULE, path("app/korvex_b.so"));
    }
    ~Tree() {
        // The error_code overload keeps the destructor from throwing; a failed removal just leaves
        // the directory behind.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    // The wrapper library, the runtime and the interop assemblies.
    void platform(const std::string& relative) const {
        // copy_file without options throws when the target exists, so call this once per folder,
        // and before touch() or wrapper_without() put a file of the same name there. Only regular
        // files directly in the source folder are copied, not its subdirectories.
        fs::create_directories(path(relative));
        for (const auto& entry : fs::directory_iterator(KORVEX_RUNTIME_DIR))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), path(relative) / entry.path().filename());
    }
    // Moves the files named "*.dll" of one folder into another.
    void move_assemblies(const std::string& from, const std::string& to) const {
        // A rename leaves nothing behind in the source folder, so afterwards the assemblies can be
        // found only through the new one, while the wrapper and the runtime library stay where
        // they were.
        fs::create_directories(path(to));
        for (const auto& entry : fs::directory_iterator(path(from)))
            if (entry.path().extension() == ".dll")
                fs::rename(entry.path(), path(to) / entry.path().filename());
    }
    // Removing a file that does not exist is not an error here, so a misspelled name would go
    // unnoticed.
    void remove(const std::string& relative) const { fs::remove(path(relative)); }
    void directory(const std::string& relative) const { fs::create_directories(path(relative)); }
    void touch(const std::string& relative) const {
        // Parent folders are created on the way, and an existing file is truncated. The content is
        // plain text, so a row that makes the host load such a file by mistake fails at the load
        // instead of passing.
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative)) << "not a library";
    }
    // A wrapper library lacking one export.
    void wrapper_without(const std::string& relative, const std::string& entry_point) const {
        // Each variant lives in a folder named after the export it lacks. The overwrite option is
        // needed because platform() has already put the complete wrapper at the target.
        fs::copy_file(std::string(KORVEX_VARIANTS_DIR) + "/" + entry_point + "/" + kWrapper,
                      path(relative) + "/" + kWrapper, fs::copy_options::overwrite_existing);
    }

private:
    std::string m_root;
};

struct Run {
    // Stays -1 when the probe could not be spawned, which problems() then reports as a bad exit
    // status.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a probe that was not started yields
// empty output and not an exception.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string substitute(std::string text, const std::string& root) {
    // The search restarts at the front after each replacement, so the root must not contain "$T"
    // itself or the loop would not end. Several placeholders in one text are handled, as in
    // "$T/asm/x:$T/rt/netcore6.0".
    for (size_t at; (at = text.find("$T")) != std::string::npos;)
        text.replace(at, 2, root);
    return text;
}

// Runs the probe of `tree` with exactly the environment `env`.
Run run_probe(const Tree& tree, const std::vector<std::string>& env,
              const std::vector<std::string>& commands) {
    // The probe gets its own path, the two modules in the order that the "1:" and "2:" prefixes
    // refer to, a "--" separator and then the commands. Commands are passed as written; "$T" is
    // replaced in the environment but not in them.
    std::vector<std::string> args = {tree.path("app/host_probe"), tree.path("app/korvex_a.so"),
                                     tree.path("app/korvex_b.so"), "--"};
    args.insert(args.end(), commands.begin(), commands.end());
    std::vector<std::string> environment;
    for (const auto& item : env)
        environment.push_back(substitute(item, tree.root()));

    // These arrays point into the strings of `args` and `environment`. Both vectors must be
    // complete by now, since a later push_back could move the strings and leave the pointers
    // dangling.
    std::vector<char*> argv, envp;
    for (auto& arg : args)
        argv.push_back(arg.data());
    // Both arrays need a closing null pointer, which is how the new process finds their end.
    argv.push_back(nullptr);
    for (auto& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    // Output goes to files in the tree's root, outside the app and runtime folders the host looks
    // at. With files the probe cannot block on a full pipe while this process is still waiting for
    // it to exit.
    const std::string out = tree.path("stdout"), err = tree.path("stderr");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run run;
    pid_t pid;
    // posix_spawn returns an error number, with 0 for success. argv[0] is a full path, so PATH
    // plays no part, and the child sees only `envp`, not the variables of the test run.
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int wait_status = 0;
        ::waitpid(pid, &wait_status, 0);
        // Death by a signal is folded into the exit status as a shell does it: signal 11 becomes
        // 139. A crash can therefore not be mistaken for a clean exit with 0.
        run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, because the last lines are written while the process is exiting,
    // the "exit count" line among them.
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}

// getline removes the LF only, so a CR stays at the end of the line and takes part in comparisons.
// Empty text gives no lines, and a last line without a newline still counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A traced line: the host ends each with CR LF.
std::string traced(const std::string& text) {
    // Needed because lines are compared whole: without the CR a traced line would not match, and a
    // count of 0 for it would pass without proving anything.
    return text + "\r";
}

// The bind log lines of a service: the first `bound` methods with status 0,
// then, when not all were bound, the next one with `failing_status`.
std::vector<std::string> binds(const char* assembly, const char* type,
                               const std::vector<std::string>& methods, size_t bound,
                               int failing_status = 0) {
    // With `bound` 11 for the exchange service this gives eleven lines ending in 0 and a twelfth
    // for FreeInstance ending in `failing_status`. With `bound` 0 only the failing line is left,
    // and with the full size `failing_status` is not used. `bound` must not exceed the number of
    // methods.
    std::vector<std::string> lines;
    for (size_t i = 0; i < bound; ++i)
        lines.push_back(std::string("bind ") + assembly + " " + type + " " + methods[i] + " 0");
    if (bound < methods.size())
        lines.push_back(std::string("bind ") + assembly + " " + type + " " + methods[bound] + " " +
                        std::to_string(failing_status));
    return lines;
}

// Lets a row join its own lines with the output of binds(). A braced list cannot be an operand of
// +, which is why the rows spell out std::vector<std::string>{...} at the start of such a chain.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fixed to the Tessaline assembly; a row about another assembly has to write out its text. The
// status appears in signed decimal here, unlike the hexadecimal form used for a refused domain.
std::string binding_text(const char* type, const char* method, int status) {
    return std::string("While initializing the host for the '") + type + " (Assembly=" +
           kTessaline + ")' type, an error occurred - Method '" + method +
           "' not found (error=" + std::to_string(status) + ")";
}

struct Scenario {
    const char* name;
    // Runs after the Tree constructor has filled "app" with the probe and modules, and before the
    // probe starts. Until it calls platform() the tree holds no wrapper and no runtime.
    std::function<void(const Tree&)> layout;
    std::vector<std::string> env;       // "NAME=value", "$T" = the tree's root
    std::vector<std::string> commands;  // "N:command" for the N-th module
    // Lines that must appear, in this order (others may come between).
    // When any of them is a bind log line, the bind log must be exactly those.
    std::vector<std::string> expected;
    // Lines and how often each must appear (0: never).
    std::vector<std::pair<std::string, int>> counts;
};

// The differences between what a row expects and what the probe printed.
std::vector<std::string> problems(const Scenario& row, const Run& run, const std::string& root) {
    std::vector<std::string> found;
    if (run.status != 0)
        found.push_back("exit status " + std::to_string(run.status));
    // This holds for failure rows too: the probe reports exceptions on standard output, so
    // anything on standard error is unexpected.
    if (!run.err.empty())
        found.push_back("standard error is not empty");
    const std::vector<std::string> lines = lines_of(run.out);

    // `at` only moves forward and steps past each match, so the expected lines form an ordered
    // subsequence of the output. A line listed twice, such as "1 start: ..." after two starts,
    // needs two separate occurrences.
    size_t at = 0;
    for (const auto& wanted : row.expected) {
        const std::string line = substitute(wanted, root);
        while (at < lines.size() && lines[at] != line)
            ++at;
        if (at == lines.size()) {
            found.push_back("missing (in this order): " + line);
            // The output is used up at this point, so each later line would be reported as missing
            // as well and hide the first real difference.
            break;
        }
        ++at;
    }

    // The ordered search above tolerates extra lines, which is too weak for binding: a method
    // bound once too often would slip through. Comparing the two complete lists catches extra,
    // absent and reordered binds. A row without bind lines leaves the log unchecked.
    std::vector<std::string> wanted_binds, seen_binds;
    for (const auto& line : row.expected)
        if (line.compare(0, 5, "bind ") == 0)
            wanted_binds.push_back(substitute(line, root));
    for (const auto& line : lines)
        if (line.compare(0, 5, "bind ") == 0)
            seen_binds.push_back(line);
    if (!wanted_binds.empty() && seen_binds != wanted_binds)
        found.push_back("the bind log differs");

    // The count must match exactly and applies to whole lines, so it also catches a second load or
    // shutdown that the ordered search would skip over.
    for (const auto& [wanted, times] : row.counts) {
        const std::string line = substitute(wanted, root);
        int seen = 0;
        for (const auto& l : lines)
            seen += l == line;
        if (seen != times)
            found.push_back(std::to_string(seen) + " times instead of " + std::to_string(times) +
                            ": " + line);
    }
    return found;
}

void run_table(const std::vector<Scenario>& rows) {
    for (const Scenario& row : rows) {
        // A new tree per row, destroyed at the end of the iteration, so no files pass from one
        // scenario to the next.
        Tree tree;
        row.layout(tree);
        const Run run = run_probe(tree, row.env, row.commands);
        const std::vector<std::string> found = problems(row, run, tree.root());
        if (found.empty())
            continue;
        std::string report;
        for (const auto& problem : found)
            report += "  " + problem + "\n";
        // Non-fatal on purpose: the remaining rows still run, and the full probe output is
        // included because the tree holding it is about to be deleted.
        ADD_FAILURE() << "scenario '" << row.name << "':\n"
                      << report << "probe output:\n" << run.out << "standard error:\n" << run.err;
    }
}

const std::string kTrace = "COREHOST_TRACE=1";
// Both directory constants end in "=", so a row appends a value to them. Used bare, as in the row
// on empty variables, they define the variable with an empty value, which is different from
// leaving it out.
const std::string kNetcoreDir = "NETCORE_WRAPPER_NETCORE_DIR_korvex=";
const std::string kAssemblyDir = "NETCORE_WRAPPER_ASSEMBLY_DIR_korvex=";

// The cast to unsigned makes a negative status print as eight hex digits, -1 as 0xffffffff. The
// longest result is ten characters and the terminator, so 16 bytes are enough.
std::string hex_status(int status) {
    char text[16];
    ::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(status));
    return text;
}

}  // namespace

TEST(HostEnvironmentStart, DirectoriesAndDomain) {
    // The "count" line is printed while the host is still up and the "exit count" line after it
    // has gone down, hence shutdown=0 in the first and shutdown=1 in the second within a single
    // successful run.
    const std::vector<Scenario> rows = {
        {"highest netcore folder holding the wrapper",
         [](const Tree& t) {
             // Version 3.1 holds a file with the wrapper's name and so qualifies, but must lose to
             // 5.0. Version 6.0 is higher but empty, and "netcore6" is complete but has no minor
             // number. That leaves netcore5.0, and choosing any of the others would change the
             // reported runtime_dir.
             t.touch("rt/netcore3.1/" + std::string(kWrapper));
             t.directory("rt/netcore6.0");
             t.platform("rt/netcore5.0");
             t.platform("rt/netcore6");  // not a version name
         },
         {kNetcoreDir + "$T/rt"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
         {"1 start: ok", "1 runtime_dir: $T/rt/netcore5.0",
          "1 assembly_paths: $T/app:$T/rt/netcore5.0", "1 domain_ready: 1",
          "1 wrapper: libkorvex.embed.lumenhost.so", "1 exchange: ok",
          "runtime: $T/rt/netcore5.0/libcoreclr.so", "count load=1 initialize=1 shutdown=0"},
         {}},
        {"no qualifying folder: the executable directory",
         [](const Tree& t) {
             // Neither folder qualifies: the first lacks the wrapper, the second has no proper
             // version name. The complete platform in "app" then serves as the fallback, and since
             // it is both the executable and the runtime directory it is listed once.
             t.directory("rt/netcore6.0");
             t.platform("rt/netcore6");
             t.platform("app");
         },
         {kNetcoreDir + "$T/rt"},
         {"1:start"},
         {"1 start: ok", "1 runtime_dir: $T/app", "1 assembly_paths: $T/app",
          "runtime: $T/app/libcoreclr.so"},
         {}},
        {"no variables: executable directory and the five domain properties",
         [](const Tree& t) { t.platform("app"); },
         {},
         {"1:start", "1:exchange:WrpInterop.Korvex.Kubrix"},
         {"1 start: ok", "1 runtime_dir: $T/app", "1 assembly_paths: $T/app",
          "1 domain_ready: 1", "1 exchange: ok",
          "domain: KorvexCLRHostDomain exe=$T/app/host_probe", "properties: 5",
          "property TRUSTED_PLATFORM_ASSEMBLIES=", "property APP_PATHS=$T/app",
          "property APP_NI_PATHS=$T/app", "property NATIVE_DLL_SEARCH_DIRECTORIES=$T/app",
          "property AppDomainCompatSwitch=UseLatestBehaviorWhenTFMNotSpecified",
          "count load=1 initialize=1 shutdown=0", "exit count shutdown=1"},
         {}},
        {"empty variables count as unset",
         [](const Tree& t) {
             t.platform("app");
             // A complete runtime and an assembly folder exist in the tree, yet neither may appear
             // in the reported paths, because the variables that could point to them are empty.
             t.platform("rt/netcore6.0");
             t.directory("asm/x");
         },
         {kNetcoreDir, kAssemblyDir},
         {"1:start"},
         {"1 start: ok", "1 runtime_dir: $T/app", "1 assembly_paths: $T/app"},
         {}},
        {"assembly folders: subdirectories, then the runtime directory",
         [](const Tree& t) {
             t.platform("rt/netcore6.0");
             // After the move the runtime folder holds no assemblies, so the asm/x entry in the
             // path list matters for the exchange service.
             t.move_assemblies("rt/netcore6.0", "asm/x");
             // A plain file and a symbolic link to a directory, neither of which may turn into an
             // entry of assembly_paths. If the link were followed, the same assemblies would be
             // listed twice.
             t.touch("asm/notes.txt");
             fs::create_directory_symlink(t.path("asm/x"), t.path("asm/link"));
         },
         {kNetcoreDir + "$T/rt", kAssemblyDir + "$T/asm"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
         {"1 start: ok", "1 runtime_dir: $T/rt/netcore6.0",
          "1 assembly_paths: $T/asm/x:$T/rt/netcore6.0", "1 exchange: ok",
          "property APP_PATHS=$T/asm/x:$T/rt/netcore6.0"},
         {}},
        {"assembly folder equal to the runtime directory is not repeated",
         [](const Tree& t) { t.platform("rt/netcore6.0"); },
         {kNetcoreDir + "$T/rt", kAssemblyDir + "$T/rt"},
         {"1:start"},
         {"1 start: ok", "1 assembly_paths: $T/rt/netcore6.0"},
         {}},
        {"debug mode: debug wrapper and debug assembly folders",
         [](const Tree& t) {
             t.platform("rt/netcore6.0");
             // The real wrapper must be renamed before a text file takes its old name, because
             // touch() truncates whatever it finds. The folder is still selected by the release
             // name, while the library that gets loaded is the debug one.
             fs::rename(t.path("rt/netcore6.0/") + kWrapper,
                        t.path("rt/netcore6.0/") + kWrapperDebug);
             t.touch("rt/netcore6.0/" + std::string(kWrapper));  // chooses the folder
             // Debug mode adds the "debug" folder below each subdirectory, so asm/x contributes
             // asm/x/debug. asm/y has only "release" and contributes nothing.
             t.move_assemblies("rt/netcore6.0", "asm/x/debug");
             t.directory("asm/y/release");
         },
         {kNetcoreDir + "$T/rt", kAssemblyDir + "$T/asm"},
         {"1:start-debug", "1:exchange:WrpInterop.Korvex.Tessaline"},
         {"1 start: ok", "1 runtime_dir: $T/rt/netcore6.0",
          "1 assembly_paths: $T/asm/x/debug:$T/rt/netcore6.0",
          "1 wrapper: libkorvex.embed.lumenhost.debug.so", "1 exchange: ok"},
         {}},
        {"traced start",
         [](const Tree& t) { t.platform("app"); },
         {kTrace},
         {"1:start"},
         {traced("CLR host tracing enabled"), traced("Initializing .NET Core host..."),
          traced("NETCORE_DIR: '$T/app'"), traced("PRODUCT_ASSEMBLY_DIR: '$T/app'"),
          traced("Loading: '$T/app/libkorvex.embed.lumenhost.so'"),
          traced("Try get module..."), traced("No existed module..."),
          traced("wrap dll loaded"), traced("Loading2: '$T/app/libcoreclr.so'"),
          traced(".NET Core host ready."), traced("Creating default AppDomain..."),
          traced("APP_PATH: '$T/app'"), traced("APP_NI_PATHS: '$T/app'"),
          traced("NATIVE_DLL_SEARCH_DIRECTORIES: '$T/app'"), traced("Default AppDomain ready."),
          "1 start: ok", traced("Shutdowning .NET Core host..."),
          traced(".NET Core host is down: 0"), "exit count shutdown=1"},
         {}},
    };
    // Every row here starts module 1, and the traced row lists its messages in the order of a
    // complete run: find the wrapper, load the runtime, create the domain, shut down.
    run_table(rows);
}

TEST(HostEnvironmentStart, Failures) {
    // One string serves both as the status the runtime is told to refuse with and as the text
    // expected in the exception, so the row shows that the status comes through unchanged.
    const std::string refused = hex_status(TB_E_FAIL);
    const std::string domain_failure =
        "HostException: coreclr_initialize failed - status:" + refused;
    // Two kinds of failure are kept apart by counting "Try get module...". A refused domain or
    // load is remembered: later calls repeat the same error and the count stays 1. A wrapper file
    // that cannot be found is looked for again, so two starts give 2. After a refused domain there
    // is also no shutdown.
    std::vector<Scenario> rows = {
        {"domain refused; kept for every later use",
         [](const Tree& t) { t.platform("app"); },
         {kTrace, "KORVEX_TESTBED_REFUSE_DOMAIN=" + refused},
         {"1:start", "1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
         {"1 start: " + domain_failure, "1 start: " + domain_failure,
          "1 exchange: " + domain_failure, "domain: none",
          "count load=1 initialize=1 shutdown=0", "exit count shutdown=0"},
         {{traced("Shutdowning .NET Core host..."), 0}, {traced("Try get module..."), 1}}},
        {"runtime load refused; kept for every later use",
         [](const Tree& t) { t.platform("app"); },
         {kTrace, "KORVEX_TESTBED_REFUSE_LOAD=1"},
         {"1:start", "1:start", "1:delegate:WrpInterop.Korvex.Tessaline:X:Y"},
         {"1 start: runtime_error: init coreclr wap", "1 start: runtime_error: init coreclr wap",
          "1 delegate Y: runtime_error: init coreclr wap", "runtime: none"},
         {{traced("Try get module..."), 1}}},
        {"wrapper library missing; retried on the next start",
         [](const Tree& t) {
             t.platform("app");
             // platform() has to come first, as it would put the wrapper back. What remains is a
             // complete runtime that cannot be reached without it.
             t.remove("app/" + std::string(kWrapper));
         },
         {kTrace},
         {"1:start", "1:start"},
         {traced("No existed module..."), traced("No module..."),
          traced("No: '$T/app/libkorvex.embed.lumenhost.so'"),
          "1 start: runtime_error: DynamicLibrary::load",
          "1 start: runtime_error: DynamicLibrary::load", "runtime: none"},
         {{traced("Try get module..."), 2}, {traced("wrap dll loaded"), 0}}},
    };
    // A wrapper that loads but lacks an export belongs to the remembered failures: two starts and
    // an exchange call report the same symbol, with one search for the module. The domain is not
    // attempted, whichever of the three exports is absent.
    for (const char* entry_point : {"coreclr_wrap_create_delegate",
                                    "coreclr_wrap_is_domain_initialized", "coreclr_wrap_load"}) {
        const std::string failure = std::string("runtime_error: No such symbol: ") + entry_point;
        rows.push_back(
            {entry_point,
             [entry_point](const Tree& t) {
                 // `entry_point` is captured by value because the lambda runs later, inside
                 // run_table, when the loop variable is gone. The string it points to is a literal
                 // and stays valid.
                 t.platform("app");
                 t.wrapper_without("app", entry_point);
             },
             {kTrace},
             {"1:start", "1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
             {"1 start: " + failure, "1 start: " + failure, "1 exchange: " + failure,
              "runtime: none"},
             {{traced("Try get module..."), 1}, {traced("Creating default AppDomain..."), 0}}});
    }
    run_table(rows);
}

TEST(HostEnvironmentStart, SecondDeliverableJoins) {
    // Loading and initializing once for two started modules is what proves the join, along with a
    // single shutdown at exit. The second row starts only module 2, showing that the loading role
    // belongs to whichever module comes first and not to a fixed one.
    run_table({
        {"second module joins the first one's runtime",
         [](const Tree& t) { t.platform("app"); },
         {kTrace},
         {"1:start", "2:start", "1:exchange:WrpInterop.Korvex.Tessaline",
          "2:exchange:WrpInterop.Korvex.Kubrix", "2:object"},
         {"1 start: ok", traced("Using existed module..."), "2 start: ok",
          "2 runtime_dir: $T/app", "2 domain_ready: 1", "1 exchange: ok", "2 exchange: ok",
          "2 object: ok", "count load=1 initialize=1 shutdown=0",
          traced("Shutdowning .NET Core host..."), traced(".NET Core host is down: 0"),
          "exit count shutdown=1"},
         {{traced("Using existed module..."), 1},
          {traced("No existed module..."), 1},
          {traced("Loading2: '$T/app/libcoreclr.so'"), 1},
          {traced("Creating default AppDomain..."), 1},
          {traced("Shutdowning .NET Core host..."), 1},
          {traced(".NET Core host is down: 0"), 1}}},
        {"second module started alone does its own load",
         [](const Tree& t) { t.platform("app"); },
         {kTrace},
         {"2:start"},
         {traced("No existed module..."), "2 start: ok", "count load=1 initialize=1 shutdown=0",
          traced("Shutdowning .NET Core host..."), "exit count shutdown=1"},
         {{traced("Using existed module..."), 0}}},
    });
}

// The entries of KORVEX_TESTBED_REMOVE are separated by commas and written "Type::Method",
// optionally with "Assembly!" in front to limit them to one assembly. "Assembly!Type" without a
// method removes the whole type, which changes the reported status from a missing method to a type
// load error.
TEST(HostEnvironmentBinding, ServicesBindInOrder) {
    // This status appears in both the bind log and the message text, in decimal each time. The
    // three failing delegates of the first row tell apart an absent method, an absent type and an
    // absent assembly.
    const int missing = TB_E_MISSING_METHOD;
    // A failed exchange service may be bound again and starts from its first method, so the rebind
    // row expects 14 successes and a failure followed by 15 successes. A failed object service is
    // not retried: its second call repeats the text but adds no bind lines. When two neighbouring
    // methods are removed, the error names the earlier one, which fixes their order.
    run_table({
        {"exchange and object services bind everything",
         [](const Tree& t) { t.platform("app"); },
         {},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline", "1:object",
          "1:delegate:WrpInterop.Korvex.Tessaline:Korvex.Marlux.Interop.ExchangeHost:Nope",
          "1:delegate:WrpInterop.Korvex.Tessaline:Korvex.Marlux.Interop.Nope:GetTypeName",
          "1:delegate:WrpInterop.Korvex.Absent:Korvex.Marlux.Interop.ExchangeHost:GetTypeName"},
         std::vector<std::string>{"1 exchange: ok", "1 object: ok",
                                  "1 delegate Nope: " + std::to_string(missing) + " unbound",
                                  "1 delegate GetTypeName: " +
                                      std::to_string(TB_E_TYPE_LOAD) + " unbound",
                                  "1 delegate GetTypeName: " +
                                      std::to_string(TB_E_FILE_NOT_FOUND) + " unbound"} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 15) +
             binds(kTessaline, kObject, kObjectBindingOrder, 11) +
             std::vector<std::string>{
                 "bind WrpInterop.Korvex.Tessaline Korvex.Marlux.Interop.ExchangeHost Nope " +
                     std::to_string(missing),
                 "bind WrpInterop.Korvex.Tessaline Korvex.Marlux.Interop.Nope GetTypeName " +
                     std::to_string(TB_E_TYPE_LOAD),
                 "bind WrpInterop.Korvex.Absent Korvex.Marlux.Interop.ExchangeHost GetTypeName " +
                     std::to_string(TB_E_FILE_NOT_FOUND)},
         {{"1 exchange last error: ", 0}}},
        {"exchange stops at a missing FreeInstance",
         [](const Tree& t) { t.platform("app"); },
         {"KORVEX_TESTBED_REMOVE=Korvex.Marlux.Interop.ExchangeHost::FreeInstance"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
         std::vector<std::string>{"1 exchange: error: " +
                                  binding_text(kExchange, "FreeInstance", missing)} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 11, missing),
         {}},
        {"unraisable string builder is bound before the plain one",
         [](const Tree& t) { t.platform("app"); },
         {"KORVEX_TESTBED_REMOVE=Korvex.Marlux.Interop.ExchangeHost::SetPyStrBuilderCallback,"
          "WrpInterop.Korvex.Tessaline!Korvex.Marlux.Interop.ExchangeHost::"
          "SetPyUnraisableStrBuilderCallback"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline"},
         std::vector<std::string>{
             "1 exchange: error: " +
             binding_text(kExchange, "SetPyUnraisableStrBuilderCallback", missing)} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 4, missing),
         {}},
        {"a rebind succeeds once the method is back, keeping the old text",
         [](const Tree& t) { t.platform("app"); },
         {"KORVEX_TESTBED_REMOVE=Korvex.Marlux.Interop.ExchangeHost::BoxStcTarget"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline",
          "restore:Korvex.Marlux.Interop.ExchangeHost::BoxStcTarget",
          "1:exchange:WrpInterop.Korvex.Tessaline"},
         std::vector<std::string>{
             "1 exchange: error: " + binding_text(kExchange, "BoxStcTarget", missing),
             "1 exchange: ok",
             "1 exchange last error: " + binding_text(kExchange, "BoxStcTarget", missing)} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 14, missing) +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 15),
         {}},
        {"object service stops at a missing method and stays invalid",
         [](const Tree& t) { t.platform("app"); },
         {"KORVEX_TESTBED_REMOVE=Korvex.Marlux.Interop.ObjectHost::GetObjType"},
         {"1:start", "1:exchange:WrpInterop.Korvex.Tessaline", "1:object", "1:object"},
         std::vector<std::string>{
             "1 exchange: ok",
             "1 object: invalid: " + binding_text(kObject, "GetObjType", missing),
             "1 object: invalid: " + binding_text(kObject, "GetObjType", missing)} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 15) +
             binds(kTessaline, kObject, kObjectBindingOrder, 8, missing),
         {}},
        {"each deliverable binds in its own assembly",
         [](const Tree& t) { t.platform("app"); },
         {"KORVEX_TESTBED_REMOVE=WrpInterop.Korvex.Kubrix!Korvex.Marlux.Interop.ObjectHost"},
         {"1:start", "2:start", "1:exchange:WrpInterop.Korvex.Tessaline",
          "2:exchange:WrpInterop.Korvex.Kubrix", "1:object", "2:object"},
         std::vector<std::string>{"1 exchange: ok", "2 exchange: ok", "1 object: ok",
                                  "2 object: invalid: While initializing the host for the "
                                  "'Korvex.Marlux.Interop.ObjectHost "
                                  "(Assembly=WrpInterop.Korvex.Kubrix)' type, an error "
                                  "occurred - Method 'ToStringOfObj' not found (error=" +
                                      std::to_string(TB_E_TYPE_LOAD) + ")"} +
             binds(kTessaline, kExchange, kExchangeBindingOrder, 15) +
             binds(kKubrix, kExchange, kExchangeBindingOrder, 15) +
             binds(kTessaline, kObject, kObjectBindingOrder, 11) +
             binds(kKubrix, kObject, kObjectBindingOrder, 0, TB_E_TYPE_LOAD),
         {}},
    });
}
