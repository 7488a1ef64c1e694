// Start-up time: from the exec of `lumora` to the first paint of its update
// window (headless display), beside the exec of a program that only loads
// liblumora and ends. Both are started the same way (posix_spawn from this
// process) and timed on the monotonic clock; `lumora` runs on a copy of the
// program folder with LUMORA_FIRST_PAINT_EXIT set, which makes it print the
// clock at that first paint and end at once. Medians are printed at the end.
//
// Run: build/bench/StartupBench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchProcess.h"

namespace {

using bench::Median;
using bench::MonotonicNanoseconds;
using bench::RunProgram;

// A scratch copy of the program folder and a private runtime folder (the
// instance lock), removed at the end.
class ScratchProgram : public bench::ScratchProgram {
public:
    ScratchProgram() : bench::ScratchProgram("/tmp/lumora-startup-bench-XXXXXX") {
        if (Ready())
            MakeRuntimeFolder();
    }
};

// The environment of a headless run: no X display, the given runtime folder.
std::vector<std::string> HeadlessEnvironment(const std::string& runtimeFolder) {
    std::vector<std::string> environment = {"LUMORA_DISPLAY=headless", "LUMORA_FIRST_PAINT_EXIT=1",
                                            "XDG_RUNTIME_DIR=" + runtimeFolder};
    bench::AddOwnEnvironment(environment);
    return environment;
}

std::vector<double> g_lumoraMs;
std::vector<double> g_loadOnlyMs;

void BM_ExecToUpdateWindowFirstPaint(benchmark::State& state) {
    ScratchProgram scratch;
    if (!scratch.Ready()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::vector<std::string> environment = HeadlessEnvironment(scratch.RuntimeFolder());
    for (auto _ : state) {
        std::string output;
        int status = 0;
        const long long start = MonotonicNanoseconds();
        if (!RunProgram(scratch.Program(), environment, output, status)) {
            state.SkipWithError("lumora did not start");
            return;
        }
        long long painted = 0;
        if (std::sscanf(output.c_str(), "first paint %lld", &painted) != 1 || painted < start) {
            state.SkipWithError(("no first paint reported: " + output).c_str());
            return;
        }
        const double seconds = static_cast<double>(painted - start) / 1e9;
        state.SetIterationTime(seconds);
        g_lumoraMs.push_back(seconds * 1000);
    }
}
BENCHMARK(BM_ExecToUpdateWindowFirstPaint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ExecOfProgramThatOnlyLoadsTheLibrary(benchmark::State& state) {
    const std::vector<std::string> environment = HeadlessEnvironment("/tmp");
    for (auto _ : state) {
        std::string output;
        int status = 0;
        const long long start = MonotonicNanoseconds();
        if (!RunProgram(LUMORA_LOAD_ONLY_PROGRAM, environment, output, status) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the load-only program failed");
            return;
        }
        const double seconds = static_cast<double>(MonotonicNanoseconds() - start) / 1e9;
        state.SetIterationTime(seconds);
        g_loadOnlyMs.push_back(seconds * 1000);
    }
}
BENCHMARK(BM_ExecOfProgramThatOnlyLoadsTheLibrary)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_lumoraMs.empty() && !g_loadOnlyMs.empty()) {
        const double lumora = Median(g_lumoraMs);
        const double loadOnly = Median(g_loadOnlyMs);
        std::printf(
            "exec to update window's first paint: median %.1f ms; exec of a load-only program: %.1f ms "
            "(%.1fx)\n",
            lumora, loadOnly, lumora / loadOnly);
    }
    return 0;
}
