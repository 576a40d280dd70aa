// A stand-in deliverable for the host tests: carries its own copy of the host
// layer (hidden symbols, like a real module) and exports one entry point that
// runs a command against it and prints the outcome on standard output.
//
// Commands:
//   start                      start the host as a module start-up does
//   start-debug                the same in debug mode
//   delegate:ASM:TYPE:METHOD   bind one managed method, print the status
//   exchange:ASM               bind the exchange service in ASM
//   object                     bind the object service
#include <stdio.h>

#include <list>
#include <stdexcept>
#include <string>

#include "exceptions.h"
#include "exchange_host.h"
#include "host_environment.h"
#include "object_host.h"

namespace {

const char* g_tag = "";

void say(const std::string& what, const std::string& text) {
    ::printf("%s %s: %s\n", g_tag, what.c_str(), text.c_str());
    ::fflush(stdout);
}

// Runs `body`; an exception is printed with its kind and text.
template <typename Body>
void guarded(const std::string& what, Body body) {
    try {
        body();
    } catch (const HostException& error) {
        say(what, std::string("HostException: ") + error.what());
    } catch (const std::logic_error& error) {
        say(what, std::string("logic_error: ") + error.what());
    } catch (const std::runtime_error& error) {
        say(what, std::string("runtime_error: ") + error.what());
    } catch (const std::exception& error) {
        say(what, std::string("exception: ") + error.what());
    }
}

void start(bool debug) {
    guarded("start", [debug] {
        const HostEnvironment* host =
            HostEnvironment::instance(nullptr, debug, "korvex", nullptr, nullptr, nullptr);
        say("start", "ok");
        say("runtime_dir", host->runtime_directory());
        say("assembly_paths", host->assembly_paths());
        say("domain_ready", host->is_domain_ready() ? "1" : "0");
        say("wrapper", host->get_libcoreclr_wrap_name());
    });
}

void delegate(const std::string& spec) {
    const auto first = spec.find(':');
    const auto second = spec.find(':', first + 1);
    const std::string assembly = spec.substr(0, first);
    const std::string type = spec.substr(first + 1, second - first - 1);
    const std::string method = spec.substr(second + 1);
    guarded("delegate " + method, [&] {
        const HostEnvironment* host =
            HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
        void* slot = nullptr;
        const int status =
            host->try_create_delegate(assembly.c_str(), type.c_str(), method.c_str(), &slot);
        say("delegate " + method, std::to_string(status) + (slot ? " bound" : " unbound"));
    });
}

void exchange(const std::string& assembly) {
    // The service keeps the name by pointer: give it one that lives on (a
    // list never moves its strings).
    static std::list<std::string> names;
    const char* kept = names.emplace_back(assembly).c_str();
    guarded("exchange", [kept] {
        ExchangeHost* service = ExchangeHost::get_instance();
        say("exchange", service->initialize(kept) ? "ok" : "error: " + service->error_msg());
        if (!service->error_msg().empty())
            say("exchange last error", service->error_msg());
    });
}

void object() {
    guarded("object", [] {
        const ObjectHost* service = ObjectHost::get_instance();
        say("object", service->is_not_valid() ? "invalid: " + service->error_msg() : "ok");
    });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void korvex_probe_run(const char* tag,
                                                                       const char* command) {
    g_tag = tag;
    const std::string text = command;
    const auto colon = text.find(':');
    const std::string verb = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (verb == "start")
        start(false);
    else if (verb == "start-debug")
        start(true);
    else if (verb == "delegate")
        delegate(rest);
    else if (verb == "exchange")
        exchange(rest);
    else if (verb == "object")
        object();
    else
        say("unknown command", text);
}
