// Cost of the hosting layer's per-class work: binding a managed method by
// name (every wrapped class does this for each entry point on first use)
// and building the binding text of a missing method.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "exchange_host.h"
#include "host_environment.h"

namespace {

HostEnvironment* started_host() {
    static HostEnvironment* host = [] {
        setenv("NETCORE_WRAPPER_NETCORE_DIR_korvex", KORVEX_RUNTIME_ROOT, 1);
        return HostEnvironment::instance("3.1", false, "korvex", "bench", nullptr, nullptr);
    }();
    return host;
}

void BindManagedMethod(benchmark::State& state) {
    HostEnvironment* host = started_host();
    void* slot = nullptr;
    for (auto _ : state) {
        const int status = host->try_create_delegate(
            "WrpInterop.Korvex.Tessaline", ExchangeHost::kManagedType, "FreeInstance", &slot);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(slot);
    }
}
BENCHMARK(BindManagedMethod);

void MissingMethodText(benchmark::State& state) {
    for (auto _ : state) {
        auto text = missing_method_error_message("WrpInterop.Korvex.Tessaline",
                                                 ExchangeHost::kManagedType, "FreeInstance",
                                                 -2146233069);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(MissingMethodText);

}  // namespace

BENCHMARK_MAIN();
