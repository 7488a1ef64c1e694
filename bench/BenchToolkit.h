#pragma once
// The headless toolkit the load, container and paint benchmarks run on: a
// scratch program folder, the headless display on a clock that stands
// still, one toolkit object for the whole run, the dialogs the shapes are
// loaded into and painted, timed in the thread's CPU time, and the runs at
// n and 4n that report them.

#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/file/BoundedFile.h"
#include "platform/gdi/DC.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace benchtoolkit {

// The resident memory (VmRSS) or its peak (VmHWM) of this process, in kB.
inline double ResidentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string(field).size()));
        }
    }
    return 0.0;
}

// Every control below the controls, at any depth, the controls included.
inline int ControlsBelow(const std::vector<CControlBase*>& top) {
    int count = 0;
    std::vector<CControlBase*> pending(top.begin(), top.end());
    while (!pending.empty()) {
        CControlBase* control = pending.back();
        pending.pop_back();
        ++count;
        pending.insert(pending.end(), control->GetControls().begin(), control->GetControls().end());
    }
    return count;
}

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

// `<heapprobe>`: notes the heap in use each time it is drawn, so that put
// where a paint reaches it (innermost, or where a scrolled panel shows) it
// sees the heap while the drawing around it holds what it holds.
class HeapProbe : public CControlBase {
public:
    HeapProbe(HWND hwnd, CDuiObject* parent) : CControlBase(hwnd, parent) {}
    static LPCTSTR GetClassNameStatic() { return L"heapprobe"; }
    LPCTSTR GetClassName() override { return L"heapprobe"; }
    void DrawControl(CDC&, CRect) override { s_peak = std::max(s_peak, HeapBytes()); }
    static inline double s_peak = 0.0;
};

inline void RegisterHeapProbe() {
    static const bool registered = [] {
        DuiSystem::Instance()->AddControlFactory(
            new DuiControlFactory{&HeapProbe::GetClassNameStatic, &DuiCreateByName<HeapProbe>, nullptr});
        return true;
    }();
    (void)registered;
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

// Waits until the version of the file is settled (platform::IsSettledVersion),
// so that the toolkit may know it by its identity (as a file installed
// before the program started).
inline void WaitUntilStamped(const std::string& path) {
    platform::FileIdentity identity;
    if (platform::StatBoundedFile(path, SIZE_MAX, identity) != platform::FileReadResult::Read) {
        return;
    }
    while (!platform::IsSettledVersion(identity, platform::FileStampClockNs())) {
        const timespec tick{0, 1'000'000};
        ::nanosleep(&tick, nullptr);
    }
}

// A modeless dialog of the body, its window made but not shown.
inline CDlgBase* OpenDialog(const std::wstring& body, int width = 800, int height = 600) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"load_bench\" width=\"" +
        std::to_wstring(width) + L"\" height=\"" + std::to_wstring(height) + L"\"><body>" + body +
        L"</body></dlg>";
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

// Whether RunAtNAnd4N reports ratio_4n_n: some shapes have always been
// reported without it.
enum class Ratio { kReport, kLeaveOut };

// Runs a shape at n and at 4n in turn, `reps` times, so that both sizes see
// the machine as it is at the time; the fastest run of each size counts and
// goes to the counters n_ms, 4n_ms and ratio_4n_n (linear: about 4). A run
// answering less than 0 failed: the benchmark is skipped and false returned.
inline bool RunAtNAnd4N(benchmark::State& state, int n, int reps, const std::function<double(int)>& run,
                        Ratio ratio = Ratio::kReport) {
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
    if (ratio == Ratio::kReport) {
        state.counters["ratio_4n_n"] = atN > 0.0 ? at4N / atN : 0.0;
    }
    return true;
}

// What one run of a shape took, and one more quantity it measured (the heap
// it held, the characters it laid out...).
struct RunCost {
    double seconds = -1.0;
    double measured = 0.0;
};

// RunAtNAnd4N for a shape that measures one more quantity: the last run of
// each size reports it to the counters named counterN and counter4N.
inline bool RunAtNAnd4NMeasuring(benchmark::State& state, int n, int reps,
                                 const std::function<RunCost(int)>& run, const char* counterN,
                                 const char* counter4N, Ratio ratio = Ratio::kReport) {
    double measuredN = 0.0;
    double measured4N = 0.0;
    const bool ran = RunAtNAnd4N(
        state, n, reps,
        [&](int size) {
            const RunCost cost = run(size);
            (size == n ? measuredN : measured4N) = cost.measured;
            return cost.seconds;
        },
        ratio);
    if (ran) {
        state.counters[counterN] = measuredN;
        state.counters[counter4N] = measured4N;
    }
    return ran;
}

// RunAtNAnd4NMeasuring for a shape that measures the heap its dialog holds,
// in MB: heap_n_mb and heap_4n_mb.
inline bool RunPaintAtNAnd4N(benchmark::State& state, int n, int reps, const std::function<RunCost(int)>& run,
                             Ratio ratio) {
    return RunAtNAnd4NMeasuring(state, n, reps, run, "heap_n_mb", "heap_4n_mb", ratio);
}

inline double MegaBytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// A memory DC of a dialog's client area, the way the dialog's paint draws.
class Canvas {
public:
    Canvas(int width, int height) : m_client(0, 0, width, height) {
        m_screen.CreateCompatibleDC(nullptr);
        m_memory.CreateCompatibleDC(&m_screen);
        m_bitmap.CreateCompatibleBitmap(&m_screen, width, height);
        m_previous = m_memory.SelectObject(&m_bitmap);
    }
    ~Canvas() { m_memory.SelectObject(m_previous); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Clears the client area to white and paints the dialog into it;
    // answers the paint's CPU time.
    double Paint(CDlgBase* dialog) {
        m_memory.FillSolidRect(&m_client, RGB(255, 255, 255));
        const double start = ThreadSeconds();
        dialog->DrawControl(m_memory, m_client);
        return ThreadSeconds() - start;
    }

private:
    CDC m_screen;
    CDC m_memory;
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
    const CRect m_client;
};

// The client area the paint shapes paint: far smaller than their controls.
constexpr int kPaintWidth = 400;
constexpr int kPaintHeight = 300;

// Opens a 400 x 300 dialog of the body, lets `prepare` set it up (false: it
// could not), paints the client area once and measures that paint and the
// heap the dialog holds after it (measured, in MB).
inline RunCost PaintInDialog(const std::wstring& body,
                             const std::function<bool(CDlgBase*)>& prepare = nullptr) {
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = OpenDialog(body, kPaintWidth, kPaintHeight);
    if (dialog == nullptr) {
        return {};
    }
    if (prepare && !prepare(dialog)) {
        CloseDialog(dialog);
        return {};
    }
    RunCost cost;
    {
        Canvas canvas(kPaintWidth, kPaintHeight);
        cost.seconds = canvas.Paint(dialog);
    }
    cost.measured = MegaBytes(HeapBytes() - heapBefore);
    CloseDialog(dialog);
    return cost;
}

// Registers a benchmark run once, timed by the shape itself, in milliseconds.
inline void RegisterOnce(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// A shape painted in a 400 x 300 dialog: its body at a size, and what sets
// the dialog up at that size before the paint (false: it could not).
struct PaintShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
    std::function<bool(CDlgBase*, int)> prepare = nullptr;
};

// Which controls the paint shapes need besides the toolkit's own.
enum class Controls { kToolkit, kApplication };

// Registers each shape as "<family>/<name>", painted at n and 4n `reps`
// times by PaintInDialog. The shapes must outlive the run.
inline void RegisterPaintShapes(const std::string& family, const std::vector<PaintShape>& shapes, int reps,
                                Ratio ratio, Controls controls = Controls::kToolkit) {
    for (const PaintShape& shape : shapes) {
        RegisterOnce(family + "/" + shape.name, [&shape, reps, ratio, controls](benchmark::State& state) {
            Toolkit& ui = Ui();
            if (controls == Controls::kApplication) {
                ui.RegisterApplicationControls();
            }
            RunPaintAtNAnd4N(
                state, shape.n, reps,
                [&shape](int size) {
                    if (!shape.prepare) {
                        return PaintInDialog(shape.body(size));
                    }
                    return PaintInDialog(shape.body(size), [&shape, size](CDlgBase* dialog) {
                        return shape.prepare(dialog, size);
                    });
                },
                ratio);
        });
    }
}

// A PNG of vertical bands of the colours, each bandWidth x height, in the
// program folder; made once per name.
struct Rgb {
    double r;
    double g;
    double b;
};
inline std::wstring BandsPng(const char* name, int bandWidth, int height, const std::vector<Rgb>& colours) {
    const std::filesystem::path file = Ui().Folder() / name;
    if (!std::filesystem::exists(file)) {
        cairo_surface_t* surface = cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, bandWidth * static_cast<int>(colours.size()), height);
        cairo_t* cr = cairo_create(surface);
        double left = 0.0;
        for (const Rgb& colour : colours) {
            cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
            cairo_rectangle(cr, left, 0, bandWidth, height);
            cairo_fill(cr);
            left += bandWidth;
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.string().c_str());
        cairo_surface_destroy(surface);
    }
    return platform::FromUtf8(file.string());
}

}  // namespace benchtoolkit
