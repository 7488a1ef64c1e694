// Native windows whatever else the process holds: dialogs of
// <dlg width="800" height="600"> each holding 1,024 <mediaplayer> controls
// on a 6 px grid (each control hosts a real child window) are opened one
// after another and kept open, n = 4 of them and then 4n = 16, and the load
// of each is timed in the thread's CPU time. A window made costs the same
// whatever number of windows the process made before: the last dialog of
// 4n loads in about the time of the second (ratio_last_second, about 1),
// and the 4n run takes about four times the n run (ratio_4n_n).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchToolkit.h"

namespace {

using benchtoolkit::CloseDialog;
using benchtoolkit::Number;
using benchtoolkit::OpenDialog;
using benchtoolkit::ThreadSeconds;

constexpr int kPlayers = 1024;
constexpr int kGrid = 6;
constexpr int kColumns = 128;

std::wstring Players() {
    std::wstring body;
    for (int i = 0; i < kPlayers; ++i) {
        const int x = (i % kColumns) * kGrid;
        const int y = (i / kColumns) * kGrid;
        body += L"<mediaplayer name=\"m" + Number(i) + L"\" pos=\"" + Number(x) + L"," + Number(y) + L"," +
                Number(x + kGrid) + L"," + Number(y + kGrid) + L"\"/>";
    }
    return body;
}

// Opens `dialogs` such dialogs in turn and keeps them open; the load time of
// each, in seconds (empty when one failed). All are closed after.
std::vector<double> OpenHeld(int dialogs) {
    static const std::wstring body = Players();
    std::vector<CDlgBase*> open;
    std::vector<double> loads;
    for (int i = 0; i < dialogs; ++i) {
        const double start = ThreadSeconds();
        CDlgBase* dialog = OpenDialog(body, 800, 600);
        const double load = ThreadSeconds() - start;
        if (dialog == nullptr) {
            loads.clear();
            break;
        }
        open.push_back(dialog);
        loads.push_back(load);
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        CloseDialog(*it);
    }
    return loads;
}

void BM_HeldMediaPlayers(benchmark::State& state) {
    constexpr int n = 4;
    std::vector<double> best[2];
    for (auto _ : state) {
        for (int rep = 0; rep < 2; ++rep) {
            for (int which = 0; which < 2; ++which) {
                const std::vector<double> loads = OpenHeld(which == 0 ? n : 4 * n);
                if (loads.empty()) {
                    state.SkipWithError("a dialog failed to load");
                    return;
                }
                std::vector<double>& kept = best[which];
                if (kept.empty()) {
                    kept = loads;
                } else {
                    for (std::size_t i = 0; i < kept.size(); ++i) {
                        kept[i] = std::min(kept[i], loads[i]);
                    }
                }
            }
        }
        double total = 0.0;
        for (const auto& loads : best) {
            for (const double load : loads) {
                total += load;
            }
        }
        state.SetIterationTime(total);
    }
    auto sum = [](const std::vector<double>& loads) {
        double total = 0.0;
        for (const double load : loads) {
            total += load;
        }
        return total;
    };
    const std::vector<double>& at4N = best[1];
    state.counters["n"] = n;
    state.counters["n_ms"] = sum(best[0]) * 1000.0;
    state.counters["4n_ms"] = sum(at4N) * 1000.0;
    state.counters["ratio_4n_n"] = sum(best[1]) / sum(best[0]);
    state.counters["first_ms"] = at4N.front() * 1000.0;
    state.counters["second_ms"] = at4N[1] * 1000.0;
    state.counters["fourth_ms"] = at4N[3] * 1000.0;
    state.counters["last_ms"] = at4N.back() * 1000.0;
    state.counters["ratio_last_second"] = at4N.back() / at4N[1];
}
BENCHMARK(BM_HeldMediaPlayers)
    ->Name("BM_NativeWindows/held_mediaplayers")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
