// Repaints of controls whose titles do not change: an 800 x 600 dialog of n
// controls, every control's picture made stale (as a repaint of the whole
// window makes it) and the client area painted again. Each shape runs at n
// and at 4n (n_ms, 4n_ms: the fastest repaint of each, after a first paint;
// laid_out_n, laid_out_4n: the characters one repaint laid out, drawn or
// measured as outline paths, which no load changes).
//   link_buttons     n link buttons
//   check_boxes      n check boxes
//   mask_labels      n text labels with a highlighted substring ("mask")
//   adaptive_labels  n text labels fitting their font size ("adaptive-size")
// BM_ScrolledLabel: a 510 x 300 label of n / 4n lines (250: about 4,800
// rows) scrolled from its top to its end and painted: the paint's time
// (n_ms, 4n_ms) and the heap the dialog holds after it (heap_n_mb,
// heap_4n_mb: the label's picture).
// BM_MenuReopen: a menu of n / 4n items loaded into a new window (the
// window is closed after the timing), the way a context menu is each time
// it opens; the fastest of three openings.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <functional>
#include <string>

#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/TextLayout.h"
#include "platform/string/Encoding.h"
#include "ui/containers/DuiMenu.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DlgPopup.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kRepaints = 10;

// The characters the last timed repaint (or menu opening) laid out.
double g_lastLaidOut = 0;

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
            const auto laidOut = platform::gdi::TextCharactersLaidOut();
            const double start = ThreadSeconds();
            dialog->DrawControl(memory, client);
            const double spent = ThreadSeconds() - start;
            g_lastLaidOut = static_cast<double>(platform::gdi::TextCharactersLaidOut() - laidOut);
            best = best < 0.0 ? spent : std::min(best, spent);
        }
        memory.SelectObject(previous);
    }
    benchtoolkit::CloseDialog(dialog);
    return best;
}

// The face every control is given (a bare dialog has no default face).
constexpr const wchar_t* kFace = L" fontname=\"微軟正黑體\"";

std::wstring Title(int i) {
    return L"Quote board " + std::to_wstring(i) + L" 台股加權指數";
}

std::wstring LinkButtons(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<linkbtn name=\"l" + std::to_wstring(i) + L"\"" + kFace + L" title=\"" + Title(i) +
                L"\" pos=\"" + CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring CheckBoxes(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<chkbtn name=\"c" + std::to_wstring(i) + L"\"" + kFace + L" title=\"" + Title(i) +
                L"\" pos=\"" + CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring MaskLabels(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<text name=\"m" + std::to_wstring(i) + L"\"" + kFace + L" title=\"" + Title(i) +
                L"\" mask=\"board\" crshadow=\"FF808080\" pos=\"" + CellPos(i) + L"\"/>";
    }
    return body;
}

std::wstring AdaptiveLabels(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<text name=\"a" + std::to_wstring(i) + L"\"" + kFace + L" title=\"" + Title(i) +
                L"\" adaptive-size=\"true\" fontwidth=\"20\" pos=\"" + CellPos(i) + L"\"/>";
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
    double atN = 0;
    double at4N = 0;
    benchtoolkit::RunAtNAnd4N(state, shape.n, 3, [&](int size) {
        const double seconds = RepaintSeconds(shape.body(size));
        (size == shape.n ? atN : at4N) = g_lastLaidOut;
        return seconds;
    });
    state.counters["laid_out_n"] = atN;
    state.counters["laid_out_4n"] = at4N;
}

const TitleShape kShapes[] = {
    {"link_buttons", 40, LinkButtons},
    {"check_boxes", 40, CheckBoxes},
    {"mask_labels", 40, MaskLabels},
    {"adaptive_labels", 40, AdaptiveLabels},
};

// A menu of `items` rows loaded into a new window and closed again.
double MenuOpenSeconds(int items) {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu font=\"微軟正黑體\">";
    for (int i = 0; i < items; ++i) {
        xml += L"<item title=\"" + Title(i) + L"\"/>";
    }
    xml += L"</menu>";
    Ui().WriteLayout("bench_menu.xml", xml);
    double best = -1.0;
    for (int i = 0; i < 3; ++i) {
        const auto laidOut = platform::gdi::TextCharactersLaidOut();
        const double start = ThreadSeconds();
        auto* menu = new CDuiMenu(L"", 14, 0);
        menu->SetAutoClose(FALSE);
        const BOOL loaded = menu->LoadXmlFile(L"bench_menu.xml", nullptr, 10, 10, MSG_POPUP_MENU);
        const double spent = ThreadSeconds() - start;
        g_lastLaidOut = static_cast<double>(platform::gdi::TextCharactersLaidOut() - laidOut);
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
    double atN = 0;
    double at4N = 0;
    benchtoolkit::RunAtNAnd4N(state, 50, 3, [&](int items) {
        const double seconds = MenuOpenSeconds(items);
        (items == 50 ? atN : at4N) = g_lastLaidOut;
        return seconds;
    });
    state.counters["laid_out_n"] = atN;
    state.counters["laid_out_4n"] = at4N;
}

}  // namespace

// The scroll bar's image, in the program folder.
std::wstring ScrollImagePath() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = Ui().Folder() / "scroll.png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 36);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.9);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.string().c_str());
        cairo_surface_destroy(surface);
        return file;
    }();
    return platform::FromUtf8(path.string());
}

// Opens a dialog of one scrolling label of `lines` lines, paints it at its
// top, scrolls it to its end and paints it again (timed).
struct ScrollCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};
ScrollCost ScrolledLabel(int lines) {
    std::wstring text;
    for (int i = 0; i < lines; ++i) {
        text += L"第 " + std::to_wstring(i) + L" 條 投資人應審慎評估風險 Tape&#10;";
    }
    const double heapBefore = benchtoolkit::HeapBytes();
    CDlgBase* dialog = benchtoolkit::OpenDialog(L"<text name=\"note\"" + std::wstring(kFace) +
                                                L" fontwidth=\"16\" img-scroll=\"" + ScrollImagePath() +
                                                L"\" title=\"" + text + L"\" pos=\"0,0,510,300\"/>");
    auto* label = dialog == nullptr ? nullptr : dynamic_cast<CDuiText*>(dialog->GetControl(L"note"));
    if (label == nullptr) {
        return {};
    }
    ScrollCost cost;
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
        label->GetScrollBar()->SetScrollCurrentPos(label->GetScrollBar()->GetScrollMaxRange());
        label->SetUpdate(FALSE);
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        const double start = ThreadSeconds();
        dialog->DrawControl(memory, client);
        cost.seconds = ThreadSeconds() - start;
        memory.SelectObject(previous);
    }
    cost.heapMb = (benchtoolkit::HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

void BM_ScrolledLabel(benchmark::State& state) {
    Ui();
    double heapN = 0;
    double heap4N = 0;
    benchtoolkit::RunAtNAnd4N(state, 250, 3, [&](int lines) {
        const ScrollCost cost = ScrolledLabel(lines);
        (lines == 250 ? heapN : heap4N) = cost.heapMb;
        return cost.seconds;
    });
    state.counters["heap_n_mb"] = heapN;
    state.counters["heap_4n_mb"] = heap4N;
}

int main(int argc, char** argv) {
    for (const TitleShape& shape : kShapes) {
        benchmark::RegisterBenchmark(shape.name,
                                     [&shape](benchmark::State& state) { RunTitleShape(state, shape); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ScrolledLabel", BM_ScrolledLabel)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MenuReopen", BM_MenuReopen)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
