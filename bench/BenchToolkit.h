#pragma once
// The headless toolkit the load and container benchmarks run on: a scratch
// program folder, the headless display on a clock that stands still, one
// toolkit object for the whole run, and the dialogs the shapes are loaded
// into, timed in the loading thread's CPU time.

#include <malloc.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace benchtoolkit {

// The calling thread's CPU time, in seconds.
inline double ThreadSeconds() {
    timespec spent{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

// Bytes of the heap in use, mapped blocks included (large pictures live there).
inline double HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// A scratch program folder with an empty resource index, the headless
// display on a clock that stands still (no timer fires during a load) and
// one toolkit object, for the whole run.
class Toolkit {
public:
    Toolkit() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-loadbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        std::filesystem::create_directories(m_folder / "xml");
        std::filesystem::create_directories(m_folder / "Log");
        std::ofstream(m_folder / "xml" / "resource.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root/>";
        SetAppFolderForTesting(CString(platform::FromUtf8(m_folder.string()).c_str()));
        auto display = std::make_unique<platform::HeadlessDisplay>();
        m_display = display.get();
        platform::InstallDisplay(std::move(display));
        m_display->SetScreen(1920, 1080, 96);
        m_display->UseClock(&m_clock, false);
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    ~Toolkit() {
        DuiSystem::ClearDialogsAndHandlers();
        DuiSystem::Release();
        SetAppFolderForTesting(CString());
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    platform::HeadlessDisplay& Display() { return *m_display; }
    // The application's own controls ("ai-zodiac" among them), added once.
    void RegisterApplicationControls() {
        if (!m_applicationControls) {
            DuiRegisterApplicationControls();
            m_applicationControls = true;
        }
    }
    // Writes a layout file into the program's "xml" folder.
    void WriteLayout(const std::string& name, const std::wstring& text) {
        std::ofstream(m_folder / "xml" / name) << platform::ToUtf8(text);
    }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    platform::ManualClock m_clock;
    platform::HeadlessDisplay* m_display = nullptr;
    bool m_applicationControls = false;
    // The shapes measure long lists, many of them lists of controls: the
    // control bound of a load is lifted for the run (controls_at_bound puts
    // it back for its own loads).
    CDuiXmlElementBoundForTesting m_bounds{CDuiXmlLoad::kMaxElements, std::numeric_limits<int>::max()};
};

inline Toolkit& Ui() {
    static Toolkit toolkit;
    return toolkit;
}

inline double Seconds(double start) {
    return ThreadSeconds() - start;
}

// A modeless dialog of the body, its window made but not shown.
inline CDlgBase* OpenDialog(const std::wstring& body) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"load_bench\" "
        L"width=\"800\" height=\"600\"><body>" +
        body + L"</body></dlg>";
    return DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
}

inline void CloseDialog(CDlgBase* dialog) {
    DuiSystem::RemoveDuiDialog(dialog);
    Ui().Display().RunUntilIdle();
}

inline std::wstring Number(int i) {
    return std::to_wstring(i);
}

// "<prefix>0" .. "<prefix>n-1", made before a timed load.
inline std::vector<CString> Names(const wchar_t* prefix, int n) {
    std::vector<CString> names;
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        names.emplace_back((prefix + Number(i)).c_str());
    }
    return names;
}

// Runs a shape at n and at 4n in turn, `reps` times, so that both sizes see
// the machine as it is at the time; the fastest run of each size counts and
// goes to the counters n_ms, 4n_ms and ratio_4n_n (linear: about 4). A run
// answering less than 0 failed: the benchmark is skipped and false returned.
inline bool RunAtNAnd4N(benchmark::State& state, int n, int reps, const std::function<double(int)>& run) {
    double atN = -1.0;
    double at4N = -1.0;
    for (auto _ : state) {
        for (int rep = 0; rep < reps; ++rep) {
            for (const auto& [size, best] : {std::pair<int, double*>{n, &atN}, {4 * n, &at4N}}) {
                const double seconds = run(size);
                if (seconds < 0.0) {
                    state.SkipWithError("the shape failed");
                    return false;
                }
                *best = *best < 0.0 ? seconds : std::min(*best, seconds);
            }
        }
        state.SetIterationTime(atN + at4N);
    }
    state.counters["n"] = n;
    state.counters["n_ms"] = atN * 1000.0;
    state.counters["4n_ms"] = at4N * 1000.0;
    state.counters["ratio_4n_n"] = atN > 0.0 ? at4N / atN : 0.0;
    return true;
}

}  // namespace benchtoolkit
