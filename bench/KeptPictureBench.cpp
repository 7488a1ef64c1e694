// What a window keeps between paints against the number of controls that
// cover it: n and 4n controls, each as large as the 800 x 600 dialog,
// painted once into its client area. Reports the first paint's CPU time
// (n_ms, 4n_ms), the heap the painted dialog holds (heap_n_mb, heap_4n_mb)
// and the pixels its controls keep between paints, in MB of 32-bit pixels
// (kept_n_mb, kept_4n_mb).
//   check_boxes  <chkbtn pos="0,0,-0,-0" title="x"/>, one over the other
//   rects        <rect pos="0,0,-0,-0"/> with a gradient, one over the other
//   buttons      <button pos="0,0,-0,-0"/> with a four-frame strip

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
    return bench::RunRegisteredBenchmarks(argc, argv);
}
