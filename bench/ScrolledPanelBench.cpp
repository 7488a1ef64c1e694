// The scrolled panel ("div" with "scroll" and a virtual size): what one
// paint of it costs as its content grows, and what its children's repaint
// requests cost as they grow in number. Each shape runs at n and at 4n.
//   scroll_step     a 400 x 300 panel of "virtual-height" n (a 100-pixel
//                   band every 100 pixels), scrolled by one wheel row and
//                   painted, ten steps: the time of a step and the heap the
//                   paint holds at its fullest (heap_n_mb, heap_4n_mb)
//   child_requests  a panel of n overlapping children, each asking once for
//                   its repaint, then one paint serving them all
//   own_invalidations  a panel of n overlapping edits, each disabled by its
//                   own SetDisable (which invalidates its place), then one
//                   paint serving them all

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 300;

std::wstring Pos(int left, int top, int right, int bottom) {
    return L"pos=\"" + std::to_wstring(left) + L"," + std::to_wstring(top) + L"," + std::to_wstring(right) +
           L"," + std::to_wstring(bottom) + L"\"";
}

// Paints the dialog's client area into a memory DC, as its paint does.
double PaintOnce(CDlgBase* dialog) {
    return benchtoolkit::Canvas(800, 600).Paint(dialog);
}

// A step's time and the heap the paint held at its fullest, in MB.
benchtoolkit::RunCost ScrollStep(int virtualHeight) {
    benchtoolkit::RegisterHeapProbe();
    std::wstring body = L"<div name=\"panel\" " + Pos(0, 0, kPanelWidth, kPanelHeight) +
                        L" virtual-height=\"" + std::to_wstring(virtualHeight) + L"\" scroll=\"1\">";
    for (int top = 0; top + 100 <= virtualHeight; top += 200) {
        body += L"<rect " + Pos(0, top, 380, top + 100) + L" color=\"FF3050C0\" transparent-type=\"none\"/>";
    }
    body += L"<heapprobe name=\"probe\" " + Pos(0, 0, 4, 4) + L"/></div>";
    CDlgBase* dialog = benchtoolkit::OpenDialog(body);
    auto* panel = dialog != nullptr ? dynamic_cast<CDuiPanel*>(dialog->GetControl(L"panel")) : nullptr;
    auto* probe =
        panel != nullptr ? dynamic_cast<benchtoolkit::HeapProbe*>(panel->GetControl(L"probe")) : nullptr;
    if (probe == nullptr) {
        return {};
    }
    PaintOnce(dialog);
    constexpr int kSteps = 10;
    benchtoolkit::RunCost cost;
    const double heapBefore = HeapBytes();
    benchtoolkit::HeapProbe::s_peak = heapBefore;
    double seconds = 0.0;
    for (int step = 0; step < kSteps; ++step) {
        const double start = ThreadSeconds();
        panel->OnControlScroll(TRUE, 1, CPoint(10, 10), 1);
        seconds += ThreadSeconds() - start;
        const int offset = panel->GetScrollOffsetY();
        probe->SetRect(0, offset, 4, offset + 4);  // where the panel shows
        seconds += PaintOnce(dialog);
    }
    cost.seconds = seconds / kSteps;
    cost.measured = benchtoolkit::MegaBytes(benchtoolkit::HeapProbe::s_peak - heapBefore);
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

// A panel of n children, each placed as `child` makes it, painted once;
// then `change` on every child and one paint: the time of the changes and
// of that paint.
double ChangeEveryChildThenPaint(int n, const std::function<std::wstring(const std::wstring&)>& child,
                                 const std::function<void(CControlBase*)>& change) {
    std::wstring body = L"<div name=\"panel\" " + Pos(0, 0, kPanelWidth, kPanelHeight) + L">";
    for (int i = 0; i < n; ++i) {
        const int left = (i * 7) % 360;
        const int top = (i * 13) % 260;
        body += child(Pos(left, top, left + 40, top + 40));
    }
    body += L"</div>";
    CDlgBase* dialog = benchtoolkit::OpenDialog(body);
    auto* panel = dialog != nullptr ? dynamic_cast<CDuiPanel*>(dialog->GetControl(L"panel")) : nullptr;
    if (panel == nullptr) {
        return -1.0;
    }
    PaintOnce(dialog);
    const std::vector<CControlBase*> children = panel->GetControls();
    const double start = ThreadSeconds();
    for (CControlBase* child : children) {
        change(child);
    }
    const double seconds = ThreadSeconds() - start + PaintOnce(dialog);
    benchtoolkit::CloseDialog(dialog);
    return seconds;
}

double ChildRequests(int n) {
    return ChangeEveryChildThenPaint(
        n,
        [](const std::wstring& pos) {
            return L"<rect " + pos + L" color=\"FF30A050\" transparent-type=\"none\"/>";
        },
        [](CControlBase* child) { child->UpdateControl(TRUE, FALSE); });
}

double OwnInvalidations(int n) {
    return ChangeEveryChildThenPaint(
        n, [](const std::wstring& pos) { return L"<edit " + pos + L" title=\"x\" crback=\"FFF0F0F0\"/>"; },
        [](CControlBase* child) { child->SetDisable(TRUE); });
}

void RunScrollStep(benchmark::State& state) {
    Ui();
    benchtoolkit::RunPaintAtNAnd4N(state, 8000, 1, ScrollStep, benchtoolkit::Ratio::kReport);
}

void RunChildRequests(benchmark::State& state) {
    Ui();
    benchtoolkit::RunAtNAnd4N(state, 2000, 1, ChildRequests);
}

void RunOwnInvalidations(benchmark::State& state) {
    Ui();
    benchtoolkit::RunAtNAnd4N(state, 1000, 3, OwnInvalidations);
}

}  // namespace

int main(int argc, char** argv) {
    benchtoolkit::RegisterOnce("BM_ScrolledPanel/scroll_step", RunScrollStep);
    benchtoolkit::RegisterOnce("BM_ScrolledPanel/child_requests", RunChildRequests);
    benchtoolkit::RegisterOnce("BM_ScrolledPanel/own_invalidations", RunOwnInvalidations);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
