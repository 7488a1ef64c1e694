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

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kPictureClientWidth = 400;
constexpr int kPictureClientHeight = 300;

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// A solid PNG in the program folder, made once per name.
std::wstring SolidPng(const char* name, int width, int height, double r, double g, double b) {
    const std::filesystem::path file = Ui().Folder() / name;
    if (!std::filesystem::exists(file)) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.string().c_str());
        cairo_surface_destroy(surface);
    }
    return platform::FromUtf8(file.string());
}

struct PictureCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};

// Opens a 400 x 300 dialog of the body, paints its client area once into a
// memory DC as the dialog's paint does, and measures what that paint took
// and what the dialog holds after it.
PictureCost PaintPictureDialog(const std::wstring& body) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"picture_bench\" width=\"" +
        std::to_wstring(kPictureClientWidth) + L"\" height=\"" + std::to_wstring(kPictureClientHeight) +
        L"\"><body>" + body + L"</body></dlg>";
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
    if (dialog == nullptr) {
        return {};
    }
    PictureCost cost;
    {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, kPictureClientWidth, kPictureClientHeight);
        CBitmap* previous = memory.SelectObject(&bitmap);
        const CRect client(0, 0, kPictureClientWidth, kPictureClientHeight);
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        const double start = ThreadSeconds();
        dialog->DrawControl(memory, client);
        cost.seconds = ThreadSeconds() - start;
        memory.SelectObject(previous);
    }
    cost.heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    benchtoolkit::CloseDialog(dialog);
    return cost;
}

std::wstring Square(int side) {
    return L"pos=\"0,0," + std::to_wstring(side) + L"," + std::to_wstring(side) + L"\"";
}

std::wstring Row(int width) {
    return L"pos=\"0,0," + std::to_wstring(width) + L",30\"";
}

struct PictureShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
};

std::vector<PictureShape> PictureShapes() {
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

void RunPictureShape(benchmark::State& state, const PictureShape& shape) {
    Ui().RegisterApplicationControls();
    std::map<int, double> heapMb;
    const bool ran = benchtoolkit::RunAtNAnd4N(state, shape.n, 2, [&](int size) {
        const PictureCost cost = PaintPictureDialog(shape.body(size));
        heapMb[size] = cost.heapMb;
        return cost.seconds;
    });
    if (ran) {
        state.counters["heap_n_mb"] = heapMb[shape.n];
        state.counters["heap_4n_mb"] = heapMb[4 * shape.n];
    }
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<PictureShape> shapes = PictureShapes();
    for (const PictureShape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_WidgetPicture/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { RunPictureShape(state, shape); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
