// What a window keeps between paints against the number of controls that
// cover it: n and 4n controls, each as large as the 800 x 600 dialog,
// painted once into its client area. Reports the first paint's CPU time
// (n_ms, 4n_ms), the heap the painted dialog holds (heap_n_mb, heap_4n_mb)
// and the pixels its controls keep between paints, in MB of 32-bit pixels
// (kept_n_mb, kept_4n_mb).
//   check_boxes  <chkbtn pos="0,0,-0,-0" title="x"/>, one over the other
//   rects        <rect pos="0,0,-0,-0"/> with a gradient, one over the other
//   buttons      <button pos="0,0,-0,-0"/> with a four-frame strip
// And n and 4n check boxes as large as a 1920 x 1080 dialog, shown through
// the window's own paint: the first show's CPU time, a repaint of the
// unchanged window, and the first show with the window's budget taken
// beforehand so that no picture is kept (the baseline); with the pictures
// the controls made in the first show and in the repaint
// (made_first_n/4n, made_repaint_n/4n).

#include <cstdint>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/toolkit/DrawingBudget.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct KeptShape {
    const char* name;
    int n;
    const wchar_t* control;
};

std::wstring Body(const KeptShape& shape, int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += shape.control;
    }
    return body;
}

struct KeptCost {
    benchtoolkit::RunCost cost;
    double keptMb = 0.0;
};

KeptCost PaintOnce(const std::wstring& body) {
    KeptCost result;
    const double heapBefore = benchtoolkit::HeapBytes();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kWidth, kHeight);
    if (dialog == nullptr) {
        return result;
    }
    {
        benchtoolkit::Canvas canvas(kWidth, kHeight);
        result.cost.seconds = canvas.Paint(dialog);
    }
    result.cost.measured = benchtoolkit::MegaBytes(benchtoolkit::HeapBytes() - heapBefore);
    result.keptMb = benchtoolkit::MegaBytes(
        4.0 * static_cast<double>(CDrawingBudget::GetKeptPixels(dialog->GetDialogHWND())));
    benchtoolkit::CloseDialog(dialog);
    return result;
}

constexpr int kWideWidth = 1920;
constexpr int kWideHeight = 1080;

struct WideShow {
    double firstSeconds = -1.0;
    double repaintSeconds = -1.0;
    double madeFirst = 0.0;
    double madeRepaint = 0.0;
    double keptMb = 0.0;
};

WideShow ShowAndRepaint(int n, bool budgetTaken) {
    WideShow result;
    CDlgBase* dialog = benchtoolkit::OpenDialog(Body({"", n, L"<chkbtn pos=\"0,0,-0,-0\" title=\"x\"/>"}, n),
                                                kWideWidth, kWideHeight);
    if (dialog == nullptr) {
        return result;
    }
    const HWND hwnd = dialog->GetDialogHWND();
    CDrawingBudget::Grant taken;
    if (budgetTaken) {
        const std::int64_t shown = std::int64_t{kWideWidth} * kWideHeight;
        taken = CDrawingBudget::Take(CDrawingBudget::ForWindow(hwnd), CDrawingBudget::GetLimit(shown), shown);
    }
    dialog->ShowWindow(SW_SHOW);
    double start = benchtoolkit::ThreadSeconds();
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.firstSeconds = benchtoolkit::Seconds(start);
    const std::uint64_t made = CDrawingBudget::GetPicturesMade(hwnd);
    ::InvalidateRect(hwnd, nullptr, FALSE);
    start = benchtoolkit::ThreadSeconds();
    benchtoolkit::Ui().Display().RunUntilIdle();
    result.repaintSeconds = benchtoolkit::Seconds(start);
    result.madeFirst = static_cast<double>(made);
    result.madeRepaint = static_cast<double>(CDrawingBudget::GetPicturesMade(hwnd) - made);
    result.keptMb = benchtoolkit::MegaBytes(
        4.0 * static_cast<double>(CDrawingBudget::GetKeptPixels(hwnd) - taken.GetPixels()));
    taken.Release();
    benchtoolkit::CloseDialog(dialog);
    return result;
}

void RegisterWide(const char* name, bool repaint, bool budgetTaken) {
    benchtoolkit::RegisterOnce(std::string("BM_KeptPicture/wide_check_boxes/") + name,
                               [repaint, budgetTaken](benchmark::State& state) {
                                   benchtoolkit::Ui();
                                   constexpr int kN = 16;
                                   WideShow atN;
                                   WideShow at4N;
                                   const bool ran = benchtoolkit::RunAtNAnd4N(state, kN, 1, [&](int size) {
                                       WideShow& show = size == kN ? atN : at4N;
                                       show = ShowAndRepaint(size, budgetTaken);
                                       return repaint ? show.repaintSeconds : show.firstSeconds;
                                   });
                                   if (ran) {
                                       state.counters["made_first_n"] = atN.madeFirst;
                                       state.counters["made_first_4n"] = at4N.madeFirst;
                                       state.counters["made_repaint_n"] = atN.madeRepaint;
                                       state.counters["made_repaint_4n"] = at4N.madeRepaint;
                                       state.counters["kept_n_mb"] = atN.keptMb;
                                       state.counters["kept_4n_mb"] = at4N.keptMb;
                                   }
                               });
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<KeptShape> shapes = {
        {"check_boxes", 16, L"<chkbtn pos=\"0,0,-0,-0\" title=\"x\"/>"},
        {"rects", 64,
         L"<rect pos=\"0,0,-0,-0\" color=\"3060C0\" begin-transparent=\"20\" end-transparent=\"80\"/>"},
        {"buttons", 16, L"<button pos=\"0,0,-0,-0\" title=\"x\"/>"},
    };
    for (const KeptShape& shape : shapes) {
        benchtoolkit::RegisterOnce("BM_KeptPicture/" + std::string(shape.name),
                                   [&shape](benchmark::State& state) {
                                       benchtoolkit::Ui();
                                       double keptN = 0.0;
                                       double kept4N = 0.0;
                                       const bool ran = benchtoolkit::RunPaintAtNAnd4N(
                                           state, shape.n, 1,
                                           [&](int size) {
                                               const KeptCost run = PaintOnce(Body(shape, size));
                                               (size == shape.n ? keptN : kept4N) = run.keptMb;
                                               return run.cost;
                                           },
                                           benchtoolkit::Ratio::kReport);
                                       if (ran) {
                                           state.counters["kept_n_mb"] = keptN;
                                           state.counters["kept_4n_mb"] = kept4N;
                                       }
                                   });
    }
    RegisterWide("first_show", false, false);
    RegisterWide("repaint", true, false);
    RegisterWide("no_picture_kept", false, true);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
