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
// BM_LongLabelFirstPaint/<shape>: the first paint of a 200 x 20 label
// ("DejaVu Sans", 12 pixels) in a 400 x 300 dialog, its text one long word
// of which the label shows a line and a half: n_ms, 4n_ms the paint's CPU
// time; peak_n_mb, peak_4n_mb how far the resident memory rose above where
// it stood before the load, load and paint together.
//   letters    n = 80,000 letters ("abab..."), at the top
//   coloured   n = 40,000 "<#FF0000>ab" segments, at the top
//   middle     n = 80,000 letters, valign="middle"
//   bottom     n = 80,000 letters, valign="bottom"
//   scrolling  n = 80,000 letters with a scroll bar ("img-scroll")
// BM_MenuReopen: a menu of n / 4n items loaded into a new window (the
// window is closed after the timing), the way a context menu is each time
// it opens; the fastest of three openings.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "BenchToolkit.h"
#include "platform/gdi/TextLayout.h"
#include "ui/containers/DuiMenu.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/DlgPopup.h"

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kRepaints = 10;

using benchtoolkit::RunCost;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// The characters laid out since `before`.
double LaidOutSince(std::uint64_t before) {
    return static_cast<double>(platform::gdi::TextCharactersLaidOut() - before);
}

// The place of the i-th control: a grid of 150 x 20 cells over the client.
std::wstring CellPos(int i) {
    const int column = i % 5;
    const int row = (i / 5) % 30;
    return std::to_wstring(column * 160) + L"," + std::to_wstring(row * 20) + L"," +
           std::to_wstring(column * 160 + 150) + L"," + std::to_wstring(row * 20 + 20);
}

// Opens the dialog, paints it once, then repaints it with every picture
// stale; answers the fastest repaint and the characters the last one laid
// out.
RunCost Repaint(const std::wstring& body) {
    CDlgBase* dialog = benchtoolkit::OpenDialog(body);
    if (dialog == nullptr) {
        return {};
    }
    RunCost cost;
    {
        benchtoolkit::Canvas canvas(kClientWidth, kClientHeight);
        canvas.Paint(dialog);
        for (int i = 0; i < kRepaints; ++i) {
            dialog->ResetControlsUpdate();
            const auto laidOut = platform::gdi::TextCharactersLaidOut();
            const double spent = canvas.Paint(dialog);
            cost.measured = LaidOutSince(laidOut);
            cost.seconds = cost.seconds < 0.0 ? spent : std::min(cost.seconds, spent);
        }
    }
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

// The face every control is given (a bare dialog has no default face).
constexpr const wchar_t* kFace = L" fontname=\"微軟正黑體\"";

std::wstring Title(int i) {
    return L"Quote board " + std::to_wstring(i) + L" 台股加權指數";
}

// n controls of the tag, each with a title and the attributes, in the cells.
struct TitleShape {
    const char* name;
    const wchar_t* tag;
    const wchar_t* prefix;
    const wchar_t* attributes;
};

std::wstring TitledControls(const TitleShape& shape, int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<" + std::wstring(shape.tag) + L" name=\"" + shape.prefix + std::to_wstring(i) + L"\"" +
                kFace + L" title=\"" + Title(i) + L"\"" + shape.attributes + L" pos=\"" + CellPos(i) +
                L"\"/>";
    }
    return body;
}

void RunTitleShape(benchmark::State& state, const TitleShape& shape) {
    Ui();
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, 40, 3, [&](int size) { return Repaint(TitledControls(shape, size)); }, "laid_out_n",
        "laid_out_4n");
}

const TitleShape kShapes[] = {
    {"link_buttons", L"linkbtn", L"l", L""},
    {"check_boxes", L"chkbtn", L"c", L""},
    {"mask_labels", L"text", L"m", L" mask=\"board\" crshadow=\"FF808080\""},
    {"adaptive_labels", L"text", L"a", L" adaptive-size=\"true\" fontwidth=\"20\""},
};

// A menu of `items` rows loaded into a new window and closed again: the
// fastest of three openings and the characters the last one laid out.
RunCost MenuOpen(int items) {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu font=\"微軟正黑體\">";
    for (int i = 0; i < items; ++i) {
        xml += L"<item title=\"" + Title(i) + L"\"/>";
    }
    xml += L"</menu>";
    Ui().WriteLayout("bench_menu.xml", xml);
    RunCost cost;
    for (int i = 0; i < 3; ++i) {
        const auto laidOut = platform::gdi::TextCharactersLaidOut();
        const double start = ThreadSeconds();
        auto* menu = new CDuiMenu(L"", 14, 0);
        menu->SetAutoClose(FALSE);
        const BOOL loaded = menu->LoadXmlFile(L"bench_menu.xml", nullptr, 10, 10, MSG_POPUP_MENU);
        const double spent = ThreadSeconds() - start;
        cost.measured = LaidOutSince(laidOut);
        // The window deletes the menu when it goes.
        menu->DestroyWindow();
        Ui().Display().RunUntilIdle();
        if (!loaded) {
            return {};
        }
        cost.seconds = cost.seconds < 0.0 ? spent : std::min(cost.seconds, spent);
    }
    return cost;
}

void BM_MenuReopen(benchmark::State& state) {
    Ui();
    benchtoolkit::RunAtNAnd4NMeasuring(state, 50, 3, MenuOpen, "laid_out_n", "laid_out_4n");
}

// The scroll bar's image, in the program folder.
std::wstring ScrollImagePath() {
    return benchtoolkit::BandsPng("scroll.png", 48, 36, {{0.2, 0.3, 0.9}});
}

// Opens a dialog of one scrolling label of `lines` lines, paints it at its
// top, scrolls it to its end and paints it again: that paint's time and the
// heap the dialog holds after it, in MB.
RunCost ScrolledLabel(int lines) {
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
    RunCost cost;
    {
        benchtoolkit::Canvas canvas(kClientWidth, kClientHeight);
        canvas.Paint(dialog);
        label->GetScrollBar()->SetScrollCurrentPos(label->GetScrollBar()->GetScrollMaxRange());
        label->SetUpdate(FALSE);
        cost.seconds = canvas.Paint(dialog);
    }
    cost.measured = benchtoolkit::MegaBytes(benchtoolkit::HeapBytes() - heapBefore);
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

void BM_ScrolledLabel(benchmark::State& state) {
    Ui();
    benchtoolkit::RunPaintAtNAnd4N(state, 250, 3, ScrolledLabel, benchtoolkit::Ratio::kReport);
}

// Opens a dialog of one 200 x 20 label of the title (markup escaped for
// the attribute) and the attributes, and paints it once: the paint's time
// and the resident memory's peak above where it stood before the load, in
// MB.
RunCost LongLabelFirstPaint(const std::wstring& title, const std::wstring& attributes) {
    // Peak resident memory starts again from the memory in use now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double residentBefore = benchtoolkit::ResidentKb("VmRSS:");
    CDlgBase* dialog =
        benchtoolkit::OpenDialog(L"<text name=\"word\" fontname=\"DejaVu Sans\" fontwidth=\"12\"" +
                                     attributes + L" title=\"" + title + L"\" pos=\"0,0,200,20\"/>",
                                 400, 300);
    if (dialog == nullptr || dialog->GetControl(L"word") == nullptr) {
        return {};
    }
    RunCost cost;
    {
        benchtoolkit::Canvas canvas(kClientWidth, kClientHeight);
        cost.seconds = canvas.Paint(dialog);
    }
    cost.measured = (benchtoolkit::ResidentKb("VmHWM:") - residentBefore) / 1024.0;
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

std::wstring Letters(int count) {
    std::wstring text(static_cast<std::size_t>(count), L'a');
    for (std::size_t i = 1; i < text.size(); i += 2) {
        text[i] = L'b';
    }
    return text;
}

std::wstring ColouredLetters(int segments) {
    std::wstring title;
    title.reserve(static_cast<std::size_t>(segments) * 19);
    for (int i = 0; i < segments; ++i) {
        title += L"&lt;#FF0000&gt;ab";
    }
    return title;
}

struct LongLabelShape {
    const char* name;
    bool coloured;
    std::wstring (*attributes)();
};

const LongLabelShape kLongLabelShapes[] = {
    {"BM_LongLabelFirstPaint/letters", false, [] { return std::wstring(); }},
    {"BM_LongLabelFirstPaint/coloured", true, [] { return std::wstring(); }},
    {"BM_LongLabelFirstPaint/middle", false, [] { return std::wstring(L" valign=\"middle\""); }},
    {"BM_LongLabelFirstPaint/bottom", false, [] { return std::wstring(L" valign=\"bottom\""); }},
    {"BM_LongLabelFirstPaint/scrolling", false, [] { return L" img-scroll=\"" + ScrollImagePath() + L"\""; }},
};

void BM_LongLabelFirstPaint(benchmark::State& state, const LongLabelShape& shape) {
    Ui();
    const std::wstring attributes = shape.attributes();
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, shape.coloured ? 40000 : 80000, 1,
        [&](int size) {
            return LongLabelFirstPaint(shape.coloured ? ColouredLetters(size) : Letters(size), attributes);
        },
        "peak_n_mb", "peak_4n_mb");
}

}  // namespace

int main(int argc, char** argv) {
    for (const TitleShape& shape : kShapes) {
        benchtoolkit::RegisterOnce(shape.name,
                                   [&shape](benchmark::State& state) { RunTitleShape(state, shape); });
    }
    benchtoolkit::RegisterOnce("BM_ScrolledLabel", BM_ScrolledLabel);
    benchtoolkit::RegisterOnce("BM_MenuReopen", BM_MenuReopen);
    for (const LongLabelShape& shape : kLongLabelShapes) {
        benchtoolkit::RegisterOnce(
            shape.name, [&shape](benchmark::State& state) { BM_LongLabelFirstPaint(state, shape); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
