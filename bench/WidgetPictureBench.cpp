// Drawing memory of the widgets, the menu item, the split layout and the
// assistant's controls against their window's size: one control of side n
// (and of 4n) in a 400 x 300 dialog, from its top-left corner, painted once
// into the dialog's client area. Each shape reports the heap the painted
// dialog holds (heap_n_mb, heap_4n_mb: what the control keeps between
// paints) and the paint's time (n_ms, 4n_ms, the fastest of two).
//   arrow, triangle, pie_chart, win_rate, zodiac, assistant_box   a control
//                   n x n
//   quote_row, menu_item   a row n wide and 30 high (a check item: six frames)
//   split_layout    a vertical split layout n x n with an image splitter
//   lock_buttons_full_hd  n window-sized <lock_button title="x"> in a
//                   1,920 x 1,080 dialog (n = 16, 4n = 64), the time the
//                   first paint's

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"

namespace {

// A solid PNG in the program folder, made once per name.
std::wstring SolidPng(const char* name, int width, int height, double r, double g, double b) {
    return benchtoolkit::BandsPng(name, width, height, {{r, g, b}});
}

std::wstring Square(int side) {
    return L"pos=\"0,0," + std::to_wstring(side) + L"," + std::to_wstring(side) + L"\"";
}

std::wstring Row(int width) {
    return L"pos=\"0,0," + std::to_wstring(width) + L",30\"";
}

std::vector<benchtoolkit::PaintShape> PictureShapes() {
    return {
        {"arrow", 500,
         [](int side) {
             return L"<arrow name=\"a\" size=\"big\" filled=\"1\" color=\"FF2050C0\" " + Square(side) + L"/>";
         }},
        {"triangle", 500,
         [](int side) {
             return L"<triangle name=\"t\" type=\"left-top\" color=\"FF2050C0\" " + Square(side) + L"/>";
         }},
        {"pie_chart", 500,
         [](int side) { return L"<pie_chart name=\"p\" inner-width=\"%50\" " + Square(side) + L"/>"; }},
        {"win_rate", 500,
         [](int side) { return L"<main_force_invest_prefer_win_rate name=\"w\" " + Square(side) + L"/>"; }},
        {"zodiac", 500,
         [](int side) {
             return L"<ai-zodiac name=\"z\" halo-size=\"60\" image=\"" +
                    SolidPng("wheel.png", 200, 200, 0.8, 0.1, 0.1) + L"\" " + Square(side) + L"/>";
         }},
        {"assistant_box", 500,
         [](int side) {
             return L"<richeditctrl name=\"r\" width=\"" + std::to_wstring(side) + L"\" " + Square(side) +
                    L"/>";
         }},
        {"quote_row", 2000,
         [](int width) {
             return L"<flashorder_quotedetail_item name=\"q\" crback=\"FF101010\" "
                    L"price_bkcolor=\"FF404040\" " +
                    Row(width) + L"/>";
         }},
        {"menu_item", 1000,
         [](int width) { return L"<menuitem name=\"m\" title=\"Open\" select=\"1\" " + Row(width) + L"/>"; }},
        {"split_layout", 500,
         [](int side) {
             return L"<layout name=\"l\" layout-type=\"vertical\" split-width=\"6\" img-split=\"" +
                    SolidPng("split.png", 6, 6, 0.2, 0.6, 0.2) + L"\" " + Square(side) +
                    L"><layout-div name=\"d1\" div-pos=\"100\"/><layout-div name=\"d2\"/></layout>";
         }},
    };
}

// n window-sized lock buttons in a full-HD dialog, painted once: the
// paint's time and the heap the painted dialog holds.
benchtoolkit::RunCost PaintLockButtons(int n) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<lock_button name=\"b" + std::to_wstring(i) + L"\" pos=\"0,0,-0,-0\" title=\"x\"/>";
    }
    const double heapBefore = benchtoolkit::HeapBytes();
    CDlgBase* dialog = benchtoolkit::OpenDialog(body, kWidth, kHeight);
    if (dialog == nullptr) {
        return {};
    }
    benchtoolkit::RunCost cost;
    {
        benchtoolkit::Canvas canvas(kWidth, kHeight);
        cost.seconds = canvas.Paint(dialog);
    }
    cost.measured = benchtoolkit::MegaBytes(benchtoolkit::HeapBytes() - heapBefore);
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<benchtoolkit::PaintShape> shapes = PictureShapes();
    benchtoolkit::RegisterPaintShapes("BM_WidgetPicture", shapes, 2, benchtoolkit::Ratio::kReport,
                                      benchtoolkit::Controls::kApplication);
    benchtoolkit::RegisterOnce("BM_WidgetPicture/lock_buttons_full_hd", [](benchmark::State& state) {
        benchtoolkit::Ui().RegisterApplicationControls();
        benchtoolkit::RunPaintAtNAnd4N(state, 16, 1, PaintLockButtons, benchtoolkit::Ratio::kReport);
    });
    return bench::RunRegisteredBenchmarks(argc, argv);
}
