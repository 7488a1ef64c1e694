// Settings written through the profile calls into large ini files, at n and
// 4n of the file's size:
//   funcbtn_badge_click  a <dlg width="400" height="300"> shown at 800 x 600
//                        holding <funcbtn pos="0,0,100,40" title="f"
//                        div="dnew"/>, with a USER\UPDATE\User_Instructions.Ini
//                        of [Toolbar] and n = 1.25 M lines "keyNNNNNNN=1"
//                        ending in LF (16 MB; 4n: 5 M lines, 62 MB, within the
//                        64 MiB read bound): one click on the button, which
//                        writes its badge. bytes_n / bytes_4n: the file's size
//                        after the click; readable_n / readable_4n: 1 when a
//                        read after the click finds the badge and the file's
//                        last key
//   new_keys_20          20 writes of new keys "newNN=1" into [Toolbar] of an
//                        ini of n = 1.25 M such lines (16 MB; 4n: 62 MB), all
//                        20 timed together; failed_writes_n / _4n: the
//                        writes that answered FALSE
//   new_key_read_back    one new key "dnew=1" written into [Toolbar] of an ini
//                        of n = 1.25 M such lines (16 MB; 4n: 62 MB), then
//                        read back through the profile read: both timed
//   new_keys_20_read_back  20 new keys "newNN=1" written into the same
//                        file, each read back after its write: all timed
//                        together
//   small_writes         n = 100 writes (4n: 400) of a value into an ini of a
//                        few lines, each a new value of one of 8 keys
// The file is written anew before each run, outside the time. n_ms and 4n_ms
// are the wall time of what the shape names (a write waits for its file to
// reach the disk, and the UI thread waits with it); cpu_n_ms and cpu_4n_ms
// the calling thread's CPU time of it. The fastest of --write_reps runs per
// size counts (default 3), n and 4n taken in turn.
// e.g. taskset -c 4,5 SettingsWriteBench --write_reps=2

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

int g_reps = 3;

using benchtoolkit::CloseDialog;
using benchtoolkit::OpenDialog;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

constexpr int kLinesAtN = 1'250'000;

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What one run took, wall and CPU, and one more figure it measured.
struct WriteCost {
    double wall = -1.0;
    double cpu = 0.0;
    double measured = 0.0;
    double readable = 0.0;
    double failed = 0.0;  // writes that answered FALSE
};

// `lines` entries "keyNNNNNNN=1" under [Toolbar], one line feed each.
void WriteKeyLines(const std::string& path, int lines) {
    std::string text = "[Toolbar]\n";
    text.reserve(static_cast<std::size_t>(lines) * 13 + 16);
    char line[32];
    for (int i = 0; i < lines; ++i) {
        text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof(line), "key%07d=1\n", i)));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::wstring LastKey(int lines) {
    return L"key" + std::to_wstring(10000000 + lines - 1).substr(1);
}

std::wstring ReadValue(const std::wstring& key, const std::wstring& file) {
    wchar_t value[16] = {};
    GetPrivateProfileStringW(L"Toolbar", key.c_str(), L"", value, 16, file.c_str());
    return value;
}

std::string BadgeFile() {
    const std::filesystem::path folder = Ui().Folder() / "USER" / "UPDATE";
    std::filesystem::create_directories(folder);
    return (folder / "User_Instructions.Ini").string();
}

// The dialog shown at 800 x 600, one click on its button, the badge read
// back.
WriteCost ClickBadge(int lines) {
    const std::string path = BadgeFile();
    WriteKeyLines(path, lines);
    const std::wstring file = platform::FromUtf8(path);
    CDlgBase* dialog = OpenDialog(L"<funcbtn pos=\"0,0,100,40\" title=\"f\" div=\"dnew\"/>", 400, 300);
    if (dialog == nullptr) {
        return {};
    }
    const HWND window = dialog->GetSafeHwnd();
    ::SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    dialog->ShowWindow(SW_SHOW);
    ::UpdateWindow(window);
    Ui().Display().RunUntilIdle();
    POINT inside{50, 20};
    ::ClientToScreen(window, &inside);
    WriteCost cost;
    const double wall = WallSeconds();
    const double cpu = ThreadSeconds();
    Ui().Display().Click(inside);
    Ui().Display().RunUntilIdle();
    cost.cpu = ThreadSeconds() - cpu;
    cost.wall = WallSeconds() - wall;
    CloseDialog(dialog);
    std::error_code error;
    cost.measured = static_cast<double>(std::filesystem::file_size(path, error));
    cost.readable = ReadValue(L"dnew", file) == L"1" && ReadValue(LastKey(lines), file) == L"1" ? 1.0 : 0.0;
    return cost;
}

// One new key written, or 20 one after another; with `readEach`, each read
// back after its write through the profile read.
WriteCost NewKeys(int lines, int keys, bool readEach) {
    const std::string path = (Ui().Folder() / "keys.ini").string();
    WriteKeyLines(path, lines);
    const std::wstring file = platform::FromUtf8(path);
    WriteCost cost;
    const double wall = WallSeconds();
    const double cpu = ThreadSeconds();
    int failed = 0;
    bool readBack = true;
    std::wstring key;
    for (int i = 0; i < keys; ++i) {
        key = keys == 1 ? std::wstring(L"dnew") : L"new" + std::to_wstring(10 + i);
        failed += WritePrivateProfileStringW(L"Toolbar", key.c_str(), L"1", file.c_str()) ? 0 : 1;
        if (readEach) {
            readBack = ReadValue(key, file) == L"1" && readBack;
        }
    }
    cost.cpu = ThreadSeconds() - cpu;
    cost.wall = WallSeconds() - wall;
    cost.failed = failed;
    std::error_code error;
    cost.measured = static_cast<double>(std::filesystem::file_size(path, error));
    readBack = readBack && ReadValue(key, file) == L"1";
    cost.readable = readBack && ReadValue(LastKey(lines), file) == L"1" ? 1.0 : 0.0;
    return cost;
}

// `writes` values into a file of a few lines.
WriteCost SmallWrites(int writes) {
    const std::string path = (Ui().Folder() / "small.ini").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "; small\r\n[SYS]\r\nA=1\r\n[UseTime]\r\nB=2\r\n";
    const std::wstring file = platform::FromUtf8(path);
    WriteCost cost;
    const double wall = WallSeconds();
    const double cpu = ThreadSeconds();
    bool written = true;
    for (int i = 0; i < writes; ++i) {
        const std::wstring key = L"k" + std::to_wstring(i % 8);
        const std::wstring value = std::to_wstring(i);
        written = WritePrivateProfileStringW(i % 2 ? L"SYS" : L"UseTime", key.c_str(), value.c_str(),
                                             file.c_str()) &&
                  written;
    }
    cost.cpu = ThreadSeconds() - cpu;
    cost.wall = WallSeconds() - wall;
    if (!written) {
        return {};
    }
    std::error_code error;
    cost.measured = static_cast<double>(std::filesystem::file_size(path, error));
    cost.readable = 1.0;
    return cost;
}

// Runs the shape at n and 4n in turn, g_reps times; the fastest run of each
// size counts.
void RunWriteShape(benchmark::State& state, int n, const char* figure,
                   const std::function<WriteCost(int)>& run) {
    WriteCost best[2];
    for (auto _ : state) {
        for (int rep = 0; rep < g_reps; ++rep) {
            for (int at = 0; at < 2; ++at) {
                const WriteCost cost = run(at == 0 ? n : 4 * n);
                if (cost.wall < 0.0) {
                    state.SkipWithError("the shape failed");
                    return;
                }
                if (best[at].wall < 0.0 || cost.wall < best[at].wall) {
                    best[at] = cost;
                }
            }
        }
        state.SetIterationTime(best[0].wall + best[1].wall);
    }
    state.counters["n"] = n;
    state.counters["n_ms"] = best[0].wall * 1000.0;
    state.counters["4n_ms"] = best[1].wall * 1000.0;
    state.counters["ratio_4n_n"] = best[0].wall > 0.0 ? best[1].wall / best[0].wall : 0.0;
    state.counters["cpu_n_ms"] = best[0].cpu * 1000.0;
    state.counters["cpu_4n_ms"] = best[1].cpu * 1000.0;
    state.counters[std::string(figure) + "_n"] = best[0].measured;
    state.counters[std::string(figure) + "_4n"] = best[1].measured;
    state.counters["readable_n"] = best[0].readable;
    state.counters["readable_4n"] = best[1].readable;
    state.counters["failed_writes_n"] = best[0].failed;
    state.counters["failed_writes_4n"] = best[1].failed;
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write_reps=", 13) == 0) {
            g_reps = std::max(1, std::atoi(argv[i] + 13));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    Ui().RegisterApplicationControls();
    benchtoolkit::RegisterOnce("BM_SettingsWrite/funcbtn_badge_click", [](benchmark::State& state) {
        RunWriteShape(state, kLinesAtN, "bytes", ClickBadge);
    });
    benchtoolkit::RegisterOnce("BM_SettingsWrite/new_keys_20", [](benchmark::State& state) {
        RunWriteShape(state, kLinesAtN, "bytes", [](int lines) { return NewKeys(lines, 20, false); });
    });
    benchtoolkit::RegisterOnce("BM_SettingsWrite/new_key_read_back", [](benchmark::State& state) {
        RunWriteShape(state, kLinesAtN, "bytes", [](int lines) { return NewKeys(lines, 1, true); });
    });
    benchtoolkit::RegisterOnce("BM_SettingsWrite/new_keys_20_read_back", [](benchmark::State& state) {
        RunWriteShape(state, kLinesAtN, "bytes", [](int lines) { return NewKeys(lines, 20, true); });
    });
    benchtoolkit::RegisterOnce("BM_SettingsWrite/small_writes", [](benchmark::State& state) {
        RunWriteShape(state, 100, "bytes", SmallWrites);
    });
    return bench::RunRegisteredBenchmarks(argc, argv);
}
