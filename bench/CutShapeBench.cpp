// Shapes far wider than the 1,920 x 1,080 dialog that shows them (each cut
// by the window's side), at n and 4n, in the thread's CPU time:
//   hd_circles   n <circle pos="0,0,32000,1040" color="FF30A050"
//                crframe="FF3060C0"/> (n = 8, 4n = 32): the first show (open,
//                show and first paint: n_ms, 4n_ms) and a resize to
//                1,900 x 1,060 with its paint (resize_n_ms, resize_4n_ms)
//   hd_circles64 the same at n = 64, 4n = 256
//   hd_stars     n <star pos="0,0,32000,32000" color="FFC03050"/> (n = 64,
//                4n = 256): the first show and a resize, as above
//   hd_arrows    n <arrow pos="0,0,32000,1040" color="FF3060C0"
//                direction="right" filled="1"/> (n = 64, 4n = 256): the first
//                show and a resize, as above
//   hd_panel_wheel  a <div pos="100,100,1100,900" scroll="1"
//                virtual-height="4000"> of n circles <circle pos="0,{i%32*100},
//                32000,{i%32*100+1000}" color="FF30A050" crframe="FF3060C0"/>
//                (n = 64, 4n = 256): one wheel step and its paint, the mean
//                of ten
//   hd_zodiac    n <ai-zodiac pos="0,0,32000,1040" halo-size="32000"> wheels
//                (n = 1, 4n = 4), the first clicked: one 30 ms step of its
//                turn and the paint it asks
//   hd_circle_width  one such circle n wide (n = 8,000, 4n = 32,000): the
//                first show; what shows is the same at both widths
//   hd_zodiac_width  one such wheel and halo n wide (n = 1,900: about what
//                shows, 4n = 7,600): a step of its turn

#include <benchmark/benchmark.h>

#include <string>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"

namespace {

using benchtoolkit::RunCost;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;

std::wstring Circle(int left, int top, int right, int bottom) {
    return L"<circle pos=\"" + std::to_wstring(left) + L"," + std::to_wstring(top) + L"," +
           std::to_wstring(right) + L"," + std::to_wstring(bottom) +
           L"\" color=\"FF30A050\" crframe=\"FF3060C0\"/>";
}

// Opens the dialog of the body at the HD size and shows it, its first paint
// done; null when it could not be made.
CDlgBase* ShowHd(const std::wstring& body) {
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kHdWidth, kHdHeight);
    if (dialog != nullptr) {
        dialog->ShowWindow(SW_SHOW);
        ::UpdateWindow(dialog->GetSafeHwnd());
        Ui().Display().RunUntilIdle();
    }
    return dialog;
}

// The first show of the body; the resize that follows, in `measured`.
RunCost ShowAndResize(const std::wstring& body) {
    RunCost cost;
    double start = ThreadSeconds();
    CDlgBase* dialog = ShowHd(body);
    if (dialog == nullptr) {
        return cost;
    }
    cost.seconds = ThreadSeconds() - start;
    start = ThreadSeconds();
    ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, 1900, 1060, SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(dialog->GetSafeHwnd());
    Ui().Display().RunUntilIdle();
    cost.measured = (ThreadSeconds() - start) * 1000.0;
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

RunCost HdCircles(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += Circle(0, 0, 32000, 1040);
    }
    return ShowAndResize(body);
}

RunCost HdStars(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<star pos=\"0,0,32000,32000\" color=\"FFC03050\"/>";
    }
    return ShowAndResize(body);
}

RunCost HdArrows(int n) {
    Ui().RegisterApplicationControls();
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<arrow pos=\"0,0,32000,1040\" color=\"FF3060C0\" direction=\"right\" filled=\"1\"/>";
    }
    return ShowAndResize(body);
}

RunCost HdCircleWidth(int width) {
    return ShowAndResize(Circle(0, 0, width, 1040));
}

double HdPanelWheel(int n) {
    std::wstring body = L"<div name=\"panel\" pos=\"100,100,1100,900\" scroll=\"1\" virtual-height=\"4000\">";
    for (int i = 0; i < n; ++i) {
        body += Circle(0, i % 32 * 100, 32000, i % 32 * 100 + 1000);
    }
    body += L"</div>";
    CDlgBase* dialog = ShowHd(body);
    auto* panel = dialog != nullptr ? dynamic_cast<CDuiPanel*>(dialog->GetControl(L"panel")) : nullptr;
    if (panel == nullptr) {
        return -1.0;
    }
    constexpr int kSteps = 10;
    const double start = ThreadSeconds();
    for (int step = 0; step < kSteps; ++step) {
        panel->OnControlScroll(TRUE, 1, CPoint(110, 110), 1);
        ::UpdateWindow(dialog->GetSafeHwnd());
        Ui().Display().RunUntilIdle();
    }
    const double seconds = (ThreadSeconds() - start) / kSteps;
    benchtoolkit::CloseDialog(dialog);
    return seconds;
}

// n wheels `width` wide, their halos as wide, the first clicked: one 30 ms
// step of its turn and its paint.
double ZodiacSteps(int n, int width) {
    Ui().RegisterApplicationControls();
    const std::wstring image = benchtoolkit::BandsPng("cut_wheel.png", 200, 200, {{0.8, 0.1, 0.1}});
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<ai-zodiac name=\"z" + std::to_wstring(i) + L"\" pos=\"0,0," + std::to_wstring(width) +
                L",1040\" image=\"" + image + L"\" halo-size=\"" + std::to_wstring(width) + L"\"/>";
    }
    CDlgBase* dialog = ShowHd(body);
    if (dialog == nullptr) {
        return -1.0;
    }
    // On the wheel, left of its middle: the click starts a turn.
    POINT point{1000, 520};
    ::ClientToScreen(dialog->GetSafeHwnd(), &point);
    Ui().Display().Click(point);
    Ui().Display().RunUntilIdle();
    constexpr int kSteps = 4;
    const double start = ThreadSeconds();
    for (int step = 0; step < kSteps; ++step) {
        Ui().Display().AdvanceTime(30);
        Ui().Display().RunUntilIdle();
    }
    const double seconds = (ThreadSeconds() - start) / kSteps;
    benchtoolkit::CloseDialog(dialog);
    return seconds;
}

double HdZodiac(int n) {
    return ZodiacSteps(n, 32000);
}

double HdZodiacWidth(int width) {
    return ZodiacSteps(1, width);
}

void RegisterShowAndResize(const char* name, int n, RunCost (*run)(int)) {
    benchtoolkit::RegisterOnce(std::string("BM_CutShape/") + name, [n, run](benchmark::State& state) {
        Ui();
        benchtoolkit::RunAtNAnd4NMeasuring(state, n, 1, run, "resize_n_ms", "resize_4n_ms");
    });
}

void RegisterSteps(const char* name, int n, double (*run)(int)) {
    benchtoolkit::RegisterOnce(std::string("BM_CutShape/") + name, [n, run](benchmark::State& state) {
        Ui();
        benchtoolkit::RunAtNAnd4N(state, n, 1, run);
    });
}

}  // namespace

int main(int argc, char** argv) {
    RegisterShowAndResize("hd_circles", 8, HdCircles);
    RegisterShowAndResize("hd_circles64", 64, HdCircles);
    RegisterShowAndResize("hd_stars", 64, HdStars);
    RegisterShowAndResize("hd_arrows", 64, HdArrows);
    RegisterSteps("hd_panel_wheel", 64, HdPanelWheel);
    RegisterSteps("hd_zodiac", 1, HdZodiac);
    RegisterShowAndResize("hd_circle_width", 8000, HdCircleWidth);
    RegisterSteps("hd_zodiac_width", 1900, HdZodiacWidth);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
