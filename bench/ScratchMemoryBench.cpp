// What the UI thread's scratch memory (pictures that live for one draw)
// costs as the layout nests and grows, in a 1920 x 1080 dialog shown through
// its own paint. Each shape runs at n and at 4n.
//   nested_panels/<step>  n nested <div scroll="1"> each as large as the
//                   window and overflowing (virtual height 2000 (k + 1)),
//                   the innermost holding a <text>: the first show (show),
//                   a resize after it (resize), and the show with a
//                   <listctrl> beside the panel at each level (lists);
//                   the time of the step, the heap the paint held at its
//                   fullest (peak_mb_n, peak_mb_4n, seen from the innermost
//                   control while every level's drawing is under way) and
//                   the scratch memory held after it (scratch_mb_n,
//                   scratch_mb_4n)
//   tab_strips/<kind>  n <tabctrl> as large as the window, "tab-height"
//                   1060, one tab 1900 wide, plain or "custom-type"
//                   "TopRound": a repaint of the unchanged window, with the
//                   pictures drawn over scratch memory meanwhile
//                   (scratch_n, scratch_4n) and the scratch held after it
//   scratch_full/<kind>  the thread's scratch filled with pictures in use
//                   at once: n nested scrolled panels each cut by the plain
//                   <div> holding it, 40 x 40 cut to 20 x 40 (small) or
//                   window-sized cut to 1000 x 1080 (large): a repaint, the
//                   heap it held at its fullest and the scratch held after

#include <algorithm>
#include <cstdint>
#include <string>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/ScratchPicture.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

enum class NestedStep { kShow, kResize, kLists };

std::wstring NestedPanels(int n, bool lists) {
    std::wstring body;
    for (int k = 0; k < n; ++k) {
        if (lists) {
            body += L"<listctrl pos=\"0,0,-0,-0\"/>";
        }
        body += L"<div pos=\"0,0,-0,-0\" scroll=\"1\" virtual-height=\"" + std::to_wstring(2000 * (k + 1)) +
                L"\">";
    }
    body += L"<text pos=\"0,0,-0,1000\" title=\"inner\" crtext=\"FF2050C0\" crback=\"80C0A030\"/>";
    body += L"<heapprobe pos=\"0,0,4,4\"/>";
    for (int k = 0; k < n; ++k) {
        body += L"</div>";
    }
    return body;
}

struct StepCost {
    double seconds = -1.0;
    double peakMb = 0.0;
    double scratchMb = 0.0;
    double scratch = 0.0;
};

double ScratchHeldMb() {
    return benchtoolkit::MegaBytes(4.0 * static_cast<double>(CScratchPicture::GetHeldPixelsForTesting()));
}

// The heap in use but for the scratch the thread held already (what an
// earlier run left): the step's own figures are counted from there.
double HeapBaseline() {
    return benchtoolkit::HeapBytes() - 4.0 * static_cast<double>(CScratchPicture::GetHeldPixelsForTesting());
}

StepCost RunNested(int n, NestedStep step) {
    benchtoolkit::RegisterHeapProbe();
    StepCost cost;
    CDlgBase* dialog = benchtoolkit::OpenDialog(NestedPanels(n, step == NestedStep::kLists), kWidth, kHeight);
    if (dialog == nullptr) {
        return cost;
    }
    auto& display = benchtoolkit::Ui().Display();
    const double heapBefore = HeapBaseline();
    benchtoolkit::HeapProbe::s_peak = heapBefore;
    double start = benchtoolkit::ThreadSeconds();
    dialog->ShowWindow(SW_SHOW);
    display.RunUntilIdle();
    if (step == NestedStep::kResize) {
        benchtoolkit::HeapProbe::s_peak = benchtoolkit::HeapBytes();
        start = benchtoolkit::ThreadSeconds();
        dialog->SetWindowPos(nullptr, 0, 0, kWidth - 40, kHeight - 30,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        display.RunUntilIdle();
    }
    cost.seconds = benchtoolkit::Seconds(start);
    cost.peakMb = benchtoolkit::MegaBytes(
        std::max(benchtoolkit::HeapProbe::s_peak, benchtoolkit::HeapBytes()) - heapBefore);
    cost.scratchMb = ScratchHeldMb();
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

std::wstring TabStrips(int n, bool custom) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body +=
            L"<tabctrl pos=\"0,0,-0,-0\" tab-height=\"1060\" item-width=\"1900\"><tab title=\"one\" "
            L"pos=\"0,0,-0,-0\"";
        if (custom) {
            body += L" custom-type=\"TopRound\" custom-width=\"1900\"";
        }
        body += L"/></tabctrl>";
    }
    return body;
}

// A repaint of the unchanged window once shown.
StepCost RepaintShown(const std::wstring& body) {
    benchtoolkit::RegisterHeapProbe();
    StepCost cost;
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kWidth, kHeight);
    if (dialog == nullptr) {
        return cost;
    }
    const HWND hwnd = dialog->GetDialogHWND();
    auto& display = benchtoolkit::Ui().Display();
    dialog->ShowWindow(SW_SHOW);
    display.RunUntilIdle();
    const std::uint64_t taken = CScratchPicture::GetTakenForTesting();
    const double heapBefore = HeapBaseline();
    benchtoolkit::HeapProbe::s_peak = heapBefore;
    const double start = benchtoolkit::ThreadSeconds();
    ::InvalidateRect(hwnd, nullptr, FALSE);
    display.RunUntilIdle();
    cost.seconds = benchtoolkit::Seconds(start);
    cost.peakMb = benchtoolkit::MegaBytes(
        std::max(benchtoolkit::HeapProbe::s_peak, benchtoolkit::HeapBytes()) - heapBefore);
    cost.scratch = static_cast<double>(CScratchPicture::GetTakenForTesting() - taken);
    cost.scratchMb = ScratchHeldMb();
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

// n scrolled panels nested, each wider than the plain <div> that holds it,
// which cuts it: its content is drawn over a picture for the draw. Small:
// 40 x 40 cut to 20 x 40 (many small pictures in use at once); large: as
// large as the window cut to 1000 x 1080 (a few large ones).
std::wstring NestedCutPanels(int n, bool large) {
    const std::wstring outer = large ? L"0,0,1000,1080" : L"0,0,20,40";
    const std::wstring inner = large ? L"0,0,1920,1080" : L"0,0,40,40";
    const int virtualHeight = large ? 4000 : 80;
    std::wstring body;
    for (int k = 0; k < n; ++k) {
        body += L"<div pos=\"" + outer + L"\"><div pos=\"" + inner + L"\" scroll=\"1\" virtual-height=\"" +
                std::to_wstring(virtualHeight) + L"\">";
    }
    body += L"<text pos=\"0,0,-0,-0\" title=\"inner\" crtext=\"FF2050C0\" crback=\"80C0A030\"/>";
    body += L"<heapprobe pos=\"0,0,4,4\"/>";
    for (int k = 0; k < n; ++k) {
        body += L"</div></div>";
    }
    return body;
}

void RegisterStep(const std::string& name, int n, const std::function<StepCost(int)>& run) {
    benchtoolkit::RegisterOnce(name, [n, run](benchmark::State& state) {
        benchtoolkit::Ui();
        StepCost atN;
        StepCost at4N;
        const bool ran = benchtoolkit::RunAtNAnd4N(state, n, 1, [&](int size) {
            StepCost& cost = size == n ? atN : at4N;
            cost = run(size);
            return cost.seconds;
        });
        if (ran) {
            state.counters["peak_mb_n"] = atN.peakMb;
            state.counters["peak_mb_4n"] = at4N.peakMb;
            state.counters["scratch_mb_n"] = atN.scratchMb;
            state.counters["scratch_mb_4n"] = at4N.scratchMb;
            state.counters["scratch_n"] = atN.scratch;
            state.counters["scratch_4n"] = at4N.scratch;
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    RegisterStep("BM_ScratchMemory/nested_panels/show", 30,
                 [](int n) { return RunNested(n, NestedStep::kShow); });
    RegisterStep("BM_ScratchMemory/nested_panels/resize", 30,
                 [](int n) { return RunNested(n, NestedStep::kResize); });
    RegisterStep("BM_ScratchMemory/nested_panels/lists", 30,
                 [](int n) { return RunNested(n, NestedStep::kLists); });
    RegisterStep("BM_ScratchMemory/tab_strips/plain", 16,
                 [](int n) { return RepaintShown(TabStrips(n, false)); });
    RegisterStep("BM_ScratchMemory/tab_strips/custom", 16,
                 [](int n) { return RepaintShown(TabStrips(n, true)); });
    RegisterStep("BM_ScratchMemory/scratch_full/small", 15,
                 [](int n) { return RepaintShown(NestedCutPanels(n, false)); });
    RegisterStep("BM_ScratchMemory/scratch_full/large", 4,
                 [](int n) { return RepaintShown(NestedCutPanels(n, true)); });
    return bench::RunRegisteredBenchmarks(argc, argv);
}
