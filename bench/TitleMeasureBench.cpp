// Repaints of controls whose titles do not change: an 800 x 600 dialog of n
// controls, every control's picture made stale (as a repaint of the whole
// window makes it) and the client area painted again. Each shape runs at n
// and at 4n (n_ms, 4n_ms: the fastest repaint of each, after a first paint).
//   link_buttons     n link buttons
//   check_boxes      n check boxes
//   mask_labels      n text labels with a highlighted substring ("mask")
//   adaptive_labels  n text labels fitting their font size ("adaptive-size")
// BM_MenuReopen: a menu of n / 4n items loaded into a new window (the
// window is closed after the timing), the way a context menu is each time
// it opens; the fastest of three openings.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "ui/containers/DuiMenu.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kRepaints = 5;

using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// The place of the i-th control: a grid of 150 x 20 cells over the client.
std::wstring CellPos(int i) {
    const int column = i % 5;
    const int row = (i / 5) % 30;
    return std::to_wstring(column * 160) + L"," + std::to_wstring(row * 20) + L"," +
           std::to_wstring(column * 160 + 150) + L"," + std::to_wstring(row * 20 + 20);
}

// Opens the dialog, paints it once, then repaints it with every picture
// stale; answers the fastest repaint.
double RepaintSeconds(const std::wstring& body) {
    CDlgBase* dialog = benchtoolkit::OpenDialog(body);
    if (dialog == nullptr) {
        return -1.0;
    }
    double best = -1.0;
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
        dialog->DrawControl(memory, client);
        for (int i = 0; i < kRepaints; ++i) {
            dialog->ResetControlsUpdate();
            memory.FillSolidRect(&client, RGB(255, 255, 255));
            const double start = ThreadSeconds();
            dialog->DrawControl(memory, client);
            const double spent = ThreadSeconds() - start;
            best = best < 0.0 ? spent : std::min(best, spent);
        }
        memory.SelectObject(previous);
    }
    benchtoolkit::CloseDialog(dialog);
    return best;
}

std::wstring Title(int i) {
    return L"Quote board " + std::to_wstring(i) + L" 台股加權指數";
}

std::wstring LinkButtons(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<linkbtn name=\"l" + std::to_wstring(i) + L"\" title=\"" + Title(i) + L"\" pos=\"" +
                CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring CheckBoxes(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<chkbtn name=\"c" + std::to_wstring(i) + L"\" title=\"" + Title(i) + L"\" pos=\"" +
                CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring MaskLabels(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<text name=\"m" + std::to_wstring(i) + L"\" title=\"" + Title(i) +
                L"\" mask=\"board\" crshadow=\"FF808080\" pos=\"" + CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring AdaptiveLabels(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<text name=\"a" + std::to_wstring(i) + L"\" title=\"" + Title(i) +
                L"\" adaptive-size=\"true\" font=\"Arial\" fontwidth=\"20\" pos=\"" + CellPos(i) + L"\"/>";
    }
    return body;
}

struct TitleShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
};

void RunTitleShape(benchmark::State& state, const TitleShape& shape) {
    Ui();
    benchtoolkit::RunAtNAnd4N(state, shape.n, 3, [&](int size) { return RepaintSeconds(shape.body(size)); });
}

const TitleShape kShapes[] = {
    {"link_buttons", 40, LinkButtons},
    {"check_boxes", 40, CheckBoxes},
    {"mask_labels", 40, MaskLabels},
    {"adaptive_labels", 40, AdaptiveLabels},
};

// A menu of `items` rows loaded into a new window and closed again.
double MenuOpenSeconds(int items) {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu>";
    for (int i = 0; i < items; ++i) {
        xml += L"<item title=\"" + Title(i) + L"\"/>";
    }
    xml += L"</menu>";
    Ui().WriteLayout("bench_menu.xml", xml);
    double best = -1.0;
    for (int i = 0; i < 3; ++i) {
        const double start = ThreadSeconds();
        auto* menu = new CDuiMenu(L"", 14, 0);
        menu->SetAutoClose(FALSE);
        const BOOL loaded = menu->LoadXmlFile(L"bench_menu.xml", nullptr, 10, 10, MSG_POPUP_MENU);
        const double spent = ThreadSeconds() - start;
        // The window deletes the menu when it goes.
        menu->DestroyWindow();
        Ui().Display().RunUntilIdle();
        if (!loaded) {
            return -1.0;
        }
        best = best < 0.0 ? spent : std::min(best, spent);
    }
    return best;
}

void BM_MenuReopen(benchmark::State& state) {
    Ui();
    benchtoolkit::RunAtNAnd4N(state, 50, 3, MenuOpenSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    for (const TitleShape& shape : kShapes) {
        benchmark::RegisterBenchmark(shape.name,
                                     [&shape](benchmark::State& state) { RunTitleShape(state, shape); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_MenuReopen", BM_MenuReopen)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
