// What a layout load holds of the layout files it reads, at n and 4n
// controls naming them, the dialog of 400 x 300 loaded and painted at
// 800 x 600:
//   dense_layouts  a <div> of n = 8 <div xml> each naming a layout of its
//                  own: a <text> and 2^20 empty elements (4 MB a file,
//                  about 17 times that parsed)
//   shared_tip     n = 64 <div xml> naming one layout whose <text> has a
//                  tip of 6 MB (--held_tip_mb)
// The time is the loading thread's CPU time of the load and the first
// paint, the fastest of --held_reps runs per size (default 2), n and 4n in
// turn; peak_n_mb / peak_4n_mb is the resident memory the run added at its
// fullest (the peak reset before it), held_n_mb / held_4n_mb the heap the
// painted dialog holds.
// e.g. HeldLayoutBench --benchmark_filter=shared_tip --held_reps=1

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "BenchMain.h"
#include "BenchToolkit.h"

namespace {

int g_reps = 2;
int g_tipMb = 6;

using benchtoolkit::Canvas;
using benchtoolkit::CloseDialog;
using benchtoolkit::HeapBytes;
using benchtoolkit::MegaBytes;
using benchtoolkit::OpenDialog;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in MB.
double StatusMb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0.0;
    }
    char line[256];
    double kb = 0.0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::atof(line + length);
            break;
        }
    }
    std::fclose(status);
    return kb / 1024.0;
}

// The heap's free pages handed back and the resident peak set to what is
// resident now.
void ResetPeak() {
    ::malloc_trim(0);
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

struct HeldRun {
    double seconds = -1.0;
    double peakMb = 0.0;
    double heldMb = 0.0;
};

HeldRun LoadAndPaint(const std::wstring& body) {
    ResetPeak();
    const double residentBefore = StatusMb("VmRSS:");
    const double heapBefore = HeapBytes();
    HeldRun run;
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body, 400, 300);
    if (dialog == nullptr) {
        return run;
    }
    {
        Canvas canvas(800, 600);
        canvas.Paint(dialog);
    }
    run.seconds = ThreadSeconds() - start;
    run.heldMb = MegaBytes(HeapBytes() - heapBefore);
    run.peakMb = StatusMb("VmHWM:") - residentBefore;
    CloseDialog(dialog);
    return run;
}

// Runs the body at n and 4n in turn, g_reps times; the fastest run of each
// size gives the time, the last one the memory.
void RunHeld(benchmark::State& state, int n, const std::function<std::wstring(int)>& body) {
    HeldRun best[2];
    for (auto _ : state) {
        for (int rep = 0; rep < g_reps; ++rep) {
            for (int k = 0; k < 2; ++k) {
                const HeldRun run = LoadAndPaint(body(k == 0 ? n : 4 * n));
                if (run.seconds < 0.0) {
                    state.SkipWithError("the shape failed");
                    return;
                }
                const double fastest =
                    best[k].seconds < 0.0 ? run.seconds : std::min(best[k].seconds, run.seconds);
                best[k] = run;
                best[k].seconds = fastest;
            }
        }
        state.SetIterationTime(best[0].seconds + best[1].seconds);
    }
    state.counters["n"] = n;
    state.counters["n_ms"] = best[0].seconds * 1000.0;
    state.counters["4n_ms"] = best[1].seconds * 1000.0;
    state.counters["peak_n_mb"] = best[0].peakMb;
    state.counters["peak_4n_mb"] = best[1].peakMb;
    state.counters["held_n_mb"] = best[0].heldMb;
    state.counters["held_4n_mb"] = best[1].heldMb;
}

// A layout file in the program's "xml" folder, written as a file installed
// before the program started.
void WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (Ui().Folder() / "xml" / name).string();
    std::ofstream(path, std::ios::binary) << text;
    benchtoolkit::WaitUntilStamped(path);
}

// dense<i>.xml for i below count: a <text> and 2^20 empty elements.
void WriteDenseLayouts(int count) {
    std::string elements;
    elements.reserve(std::size_t{4} << 20);
    for (int i = 0; i < (1 << 20); ++i) {
        elements += "<a/>";
    }
    for (int i = 0; i < count; ++i) {
        WriteFile("dense" + std::to_string(i) + ".xml",
                  "<div pos=\"0,0,-0,-0\"><text pos=\"0,0,10,10\" title=\"x" + std::to_string(i) +
                      "\"/><zz>" + elements + "</zz></div>");
    }
}

void DenseLayouts(benchmark::State& state) {
    static const bool written = (WriteDenseLayouts(32), true);
    static_cast<void>(written);
    RunHeld(state, 8, [](int size) {
        std::wstring body = L"<div name=\"all\" pos=\"0,0,-0,-0\">";
        for (int i = 0; i < size; ++i) {
            body += L"<div pos=\"0,0,10,10\" xml=\"dense" + std::to_wstring(i) + L".xml\"/>";
        }
        return body + L"</div>";
    });
}

void SharedTip(benchmark::State& state) {
    static const bool written =
        (WriteFile("bigtip.xml", "<div><text pos=\"0,0,10,10\" title=\"x\" tip=\"" +
                                     std::string(std::size_t(g_tipMb) << 20, 't') + "\"/></div>"),
         true);
    static_cast<void>(written);
    RunHeld(state, 64, [](int size) {
        std::wstring body;
        for (int i = 0; i < size; ++i) {
            body += L"<div pos=\"0,0,10,10\" xml=\"bigtip.xml\"/>";
        }
        return body;
    });
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--held_reps=", 12) == 0) {
            g_reps = std::max(1, std::atoi(argv[i] + 12));
        } else if (std::strncmp(argv[i], "--held_tip_mb=", 14) == 0) {
            g_tipMb = std::max(1, std::atoi(argv[i] + 14));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    Ui();
    benchtoolkit::RegisterOnce("BM_Held/dense_layouts", DenseLayouts);
    benchtoolkit::RegisterOnce("BM_Held/shared_tip", SharedTip);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
