// Drawing memory against a window's size: controls whose layout numbers make
// them far larger than their 400 x 300 dialog, painted once into the
// dialog's client area. Each shape is painted at n and at 4n and reports
// the heap the painted dialog holds (heap_n_mb, heap_4n_mb: what the
// controls keep between paints) and the paint's time (n_ms, 4n_ms).
//   fading_buttons  n buttons of 256 x 256 with "maxindex" 255, one over
//                   the other
//   custom_tabs     a tab control of n custom-shaped tabs, each 1,000 wide,
//                   with "tab-height" 4,000
//   select_box      a colour select box of 16 x 16 cells, n x 250 pixels
//                   square (the side grows with n, the area with n^2)

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gdi/DC.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// A four-frame strip for the buttons, 4 x 20 by 10, in the program folder.
std::wstring StripPath() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = Ui().Folder() / "strip.png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 10);
        cairo_t* cr = cairo_create(surface);
        const double colours[4][3] = {{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}};
        for (int i = 0; i < 4; ++i) {
            cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
            cairo_rectangle(cr, i * 20, 0, 20, 10);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.string().c_str());
        cairo_surface_destroy(surface);
        return file;
    }();
    return platform::FromUtf8(path.string());
}

struct PaintCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};

// Opens a 400 x 300 dialog of the body, paints its client area once into a
// memory DC as the dialog's paint does, and measures what that paint took
// and what the dialog holds after it.
PaintCost PaintDialog(const std::wstring& body) {
    const std::wstring layout = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"draw_bench\" width=\"" +
                                std::to_wstring(kClientWidth) + L"\" height=\"" + std::to_wstring(kClientHeight) +
                                L"\"><body>" + body + L"</body></dlg>";
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
    if (dialog == nullptr) {
        return {};
    }
    PaintCost cost;
    {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, kClientWidth, kClientHeight);
        CBitmap* previous = memory.SelectObject(&bitmap);
        const CRect client(0, 0, kClientWidth, kClientHeight);
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        const double start = ThreadSeconds();
        dialog->DrawControl(memory, client);
        cost.seconds = ThreadSeconds() - start;
        memory.SelectObject(previous);
    }
    cost.heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    DuiSystem::RemoveDuiDialog(dialog);
    Ui().Display().RunUntilIdle();
    return cost;
}

std::wstring FadingButtons(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<button name=\"b" + std::to_wstring(i) + L"\" animate=\"1\" maxindex=\"255\" image=\"" +
                StripPath() + L"\" title=\"Fade\" pos=\"0,0,256,256\"/>";
    }
    return body;
}

std::wstring CustomTabs(int n) {
    std::wstring body = L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"4000\">";
    for (int i = 0; i < n; ++i) {
        body += L"<tab name=\"t" + std::to_wstring(i) + L"\" title=\"Tab\" custom-type=\"TopRound\" "
                L"custom-width=\"1000\" custom-color=\"1\"/>";
    }
    return body + L"</tabctrl>";
}

std::wstring SelectBox(int n) {
    const int side = 250 * n;
    std::wstring body = L"<selectbox name=\"box\" row=\"16\" col=\"16\" pos=\"0,0," + std::to_wstring(side) + L"," +
                        std::to_wstring(side) + L"\">";
    for (int i = 0; i < 256; ++i) {
        body += L"<item color=\"" + std::to_wstring(100000 + i * 37) + L"\"/>";
    }
    return body + L"</selectbox>";
}

struct DrawShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
};

void RunDrawShape(benchmark::State& state, const DrawShape& shape) {
    Ui();
    PaintCost atN;
    PaintCost at4N;
    for (auto _ : state) {
        atN = PaintDialog(shape.body(shape.n));
        at4N = PaintDialog(shape.body(4 * shape.n));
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
    static const std::vector<DrawShape> shapes = {
        {"fading_buttons", 4, FadingButtons},
        {"custom_tabs", 1, CustomTabs},
        {"select_box", 4, SelectBox},
    };
    for (const DrawShape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_DrawMemory/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { RunDrawShape(state, shape); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
