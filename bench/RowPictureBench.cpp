// Pictures of rows and content against a window's size: a list, a grid and
// a sliding tab control far wider (or larger) than their 400 x 300 dialog,
// painted once into the dialog's client area. Each shape is painted at n and
// at 4n and reports the heap the painted dialog holds afterwards (heap_n_mb,
// heap_4n_mb: what the controls keep between paints) and the paint's time
// (n_ms, 4n_ms).
//   list_wide   a list of 200 rows, n x 2,000 pixels wide
//   grid_wide   a grid of 200 rows of n x 20 columns, each 100 wide
//   tab_slide   one step of the slide between two tabs of a tab control
//               n x 500 pixels square, each tab a panel with a small
//               square (the slide's pictures are made for the step and
//               let go after it: the time is what counts)

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kRowBenchWidth = 400;
constexpr int kRowBenchHeight = 300;

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

struct RowPaintCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};

void PaintClient(CDlgBase* dialog, double* seconds) {
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, kRowBenchWidth, kRowBenchHeight);
    CBitmap* previous = memory.SelectObject(&bitmap);
    const CRect client(0, 0, kRowBenchWidth, kRowBenchHeight);
    memory.FillSolidRect(&client, RGB(255, 255, 255));
    const double start = ThreadSeconds();
    dialog->DrawControl(memory, client);
    if (seconds != nullptr) {
        *seconds = ThreadSeconds() - start;
    }
    memory.SelectObject(previous);
}

// Opens a 400 x 300 dialog of the body, lets `prepare` set it up (it may
// paint), paints the client area once as the dialog's paint does, and
// measures that paint and what the dialog holds after it.
RowPaintCost PaintRowDialog(const std::wstring& body, const std::function<void(CDlgBase*)>& prepare) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"row_bench\" width=\"" +
        std::to_wstring(kRowBenchWidth) + L"\" height=\"" + std::to_wstring(kRowBenchHeight) + L"\"><body>" +
        body + L"</body></dlg>";
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
    if (dialog == nullptr) {
        return {};
    }
    if (prepare) {
        prepare(dialog);
    }
    RowPaintCost cost;
    PaintClient(dialog, &cost.seconds);
    cost.heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    DuiSystem::RemoveDuiDialog(dialog);
    Ui().Display().RunUntilIdle();
    return cost;
}

std::wstring WideList(int n) {
    std::wstring body = L"<listctrl name=\"list\" pos=\"0,0," + std::to_wstring(2000 * n) +
                        L",-0\" row-height=\"24\" bk-transparent=\"100\">";
    for (int i = 0; i < 200; ++i) {
        body += L"<row title=\"Row " + std::to_wstring(i) + L"\" content=\"content\" time=\"09:30\"/>";
    }
    return body + L"</listctrl>";
}

std::wstring WideGrid(int n) {
    const int columns = 20 * n;
    std::wstring body = L"<gridctrl name=\"grid\" pos=\"0,0,-0,-0\" bk-transparent=\"100\">";
    for (int c = 0; c < columns; ++c) {
        body += L"<column title=\"C" + std::to_wstring(c) + L"\" width=\"100\"/>";
    }
    for (int r = 0; r < 200; ++r) {
        body += L"<row><item title=\"" + std::to_wstring(r) + L"\"/><item title=\"x\"/></row>";
    }
    return body + L"</gridctrl>";
}

std::wstring SlidingTabs(int n) {
    const std::wstring side = std::to_wstring(500 * n);
    return L"<tabctrl name=\"tabs\" pos=\"0,0," + side + L"," + side +
           L"\" tab-height=\"20\" item-width=\"50\" animate=\"1\" animate-count=\"10\">"
           L"<tab name=\"a\" pos=\"0,20,-0,-0\"><rect pos=\"10,10,110,110\" color=\"FF3070C0\"/></tab>"
           L"<tab name=\"b\" pos=\"0,20,-0,-0\"><rect pos=\"10,10,110,110\" color=\"FF40A040\"/></tab>"
           L"</tabctrl>";
}

// Paints once, starts the slide to the second tab and moves it three steps:
// the measured paint draws the fourth.
void StartSlide(CDlgBase* dialog) {
    PaintClient(dialog, nullptr);
    auto* tabs = dynamic_cast<CDuiTabCtrl*>(dialog->GetControl(L"tabs"));
    if (tabs == nullptr) {
        return;
    }
    tabs->SelectItem(1);
    for (int i = 0; i < 3; ++i) {
        tabs->OnControlTimer();
    }
}

struct RowShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
    std::function<void(CDlgBase*)> prepare;
};

void RunRowShape(benchmark::State& state, const RowShape& shape) {
    Ui();
    RowPaintCost atN;
    RowPaintCost at4N;
    for (auto _ : state) {
        atN = PaintRowDialog(shape.body(shape.n), shape.prepare);
        at4N = PaintRowDialog(shape.body(4 * shape.n), shape.prepare);
        if (atN.seconds < 0.0 || at4N.seconds < 0.0) {
            state.SkipWithError("the dialog was not made");
            return;
        }
        state.SetIterationTime(atN.seconds + at4N.seconds);
    }
    state.counters["n"] = shape.n;
    state.counters["n_ms"] = atN.seconds * 1000.0;
    state.counters["4n_ms"] = at4N.seconds * 1000.0;
    state.counters["heap_n_mb"] = atN.heapMb;
    state.counters["heap_4n_mb"] = at4N.heapMb;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<RowShape> shapes = {
        {"list_wide", 4, WideList, nullptr},
        {"grid_wide", 4, WideGrid, nullptr},
        {"tab_slide", 2, SlidingTabs, StartSlide},
    };
    for (const RowShape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_RowPicture/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { RunRowShape(state, shape); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
