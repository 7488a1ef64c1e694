// Start-up time: from the exec of `lumora` to the first paint of its update
// window (headless display), beside the exec of a program that only loads
// liblumora and ends. Both are started the same way (posix_spawn from this
// process) and timed on the monotonic clock; `lumora` runs on a copy of the
// program folder with LUMORA_FIRST_PAINT_EXIT set, which makes it print the
// clock at that first paint and end at once. Medians are printed at the end.
//
// Run: build/bench/StartupBench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A scratch copy of the program folder and a private runtime folder (the
// instance lock), removed at the end.
class ScratchProgram {
public:
    ScratchProgram() {
        char pattern[] = "/tmp/lumora-startup-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        fs::copy(LUMORA_PROGRAM_DIR, m_root / "program", fs::copy_options::recursive);
        fs::create_directories(m_root / "run");
        chmod((m_root / "run").c_str(), 0700);
    }
    ~ScratchProgram() {
        std::error_code ignored;
        if (!m_root.empty())
            fs::remove_all(m_root, ignored);
    }
    bool Ready() const { return !m_root.empty(); }
    std::string Program() const { return (m_root / "program" / "lumora").string(); }
    std::string RuntimeFolder() const { return (m_root / "run").string(); }

private:
    fs::path m_root;
};

// The environment of a headless run: no X display, the given runtime folder.
std::vector<std::string> HeadlessEnvironment(const std::string& runtimeFolder) {
    std::vector<std::string> environment = {"LUMORA_DISPLAY=headless", "LUMORA_FIRST_PAINT_EXIT=1",
                                            "XDG_RUNTIME_DIR=" + runtimeFolder};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("LUMORA_", 0) != 0 &&
            text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            environment.push_back(text);
    }
    return environment;
}

// Starts the program with stdout on a pipe; its output and exit status.
bool RunProgram(const std::string& path, std::vector<std::string> environment, std::string& output,
                int& status) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    output.clear();
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof(chunk))) > 0)
        output.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    return waitpid(pid, &status, 0) == pid;
}

std::vector<double> g_lumoraMs;
std::vector<double> g_loadOnlyMs;

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
