// Memory pictures of controls against their window's size: controls whose
// layout numbers make them far larger than their 400 x 300 dialog, painted
// once into the dialog's client area, at n and 4n. Each shape reports the
// heap the painted dialog holds (heap_n_mb, heap_4n_mb: what the controls
// keep between paints) and the paint's time (n_ms, 4n_ms).
//   single_pictures  a rect, an area, a circle, a progress bar and a
//                    picture, each n x 1,000 pixels square
//   frame_strips     a text button, a link button, a hide button, a check
//                    box and a slider (strips of 4 to 6 frames), each
//                    n x 1,000 pixels wide and 200 high

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

constexpr int kShownWidth = 400;
constexpr int kShownHeight = 300;

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

// A 60 x 20 picture of three colours in the program folder.
std::wstring PicturePath() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = Ui().Folder() / "shown_picture.png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 20);
        cairo_t* cr = cairo_create(surface);
        const double colours[3][3] = {{0.8, 0.2, 0.2}, {0.2, 0.7, 0.2}, {0.2, 0.2, 0.8}};
        for (int i = 0; i < 3; ++i) {
            cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
            cairo_rectangle(cr, i * 20, 0, 20, 20);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.string().c_str());
        cairo_surface_destroy(surface);
        return file;
    }();
    return platform::FromUtf8(path.string());
}

struct ShownPaintCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};

// Opens a 400 x 300 dialog of the body, paints its client area once into a
// memory DC as the dialog's paint does, and measures that paint and what
// the dialog holds after it.
ShownPaintCost PaintShownDialog(const std::wstring& body) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"shown_bench\" width=\"" +
        std::to_wstring(kShownWidth) + L"\" height=\"" + std::to_wstring(kShownHeight) + L"\"><body>" + body +
        L"</body></dlg>";
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
    if (dialog == nullptr) {
        return {};
    }
    ShownPaintCost cost;
    {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, kShownWidth, kShownHeight);
        CBitmap* previous = memory.SelectObject(&bitmap);
        const CRect client(0, 0, kShownWidth, kShownHeight);
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        const double start = ThreadSeconds();
        dialog->DrawControl(memory, client);
        cost.seconds = ThreadSeconds() - start;
        memory.SelectObject(previous);
    }
    cost.heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    DuiSystem::RemoveDuiDialog(dialog);
    Ui().Display().RunUntilIdle();
    return cost;
}

std::wstring Pos(int width, int height) {
    return L" pos=\"0,0," + std::to_wstring(width) + L"," + std::to_wstring(height) + L"\"";
}

std::wstring SinglePictures(int n) {
    const int side = 1000 * n;
    const std::wstring pos = Pos(side, side);
    return L"<rect name=\"r\" color=\"FF20A040\" begin-transparent=\"0\" end-transparent=\"60\"" + pos +
           L"/>" + L"<area name=\"a\" color=\"FF3070C0\" begin-transparent=\"20\" end-transparent=\"80\"" +
           pos + L"/>" + L"<circle name=\"c\" color=\"FFE05050\" crframe=\"FF600000\"" + pos + L"/>" +
           L"<progress name=\"p\" img-back=\"" + PicturePath() + L"\" img-fore=\"" + PicturePath() +
           L"\" value=\"5\" max-value=\"10\"" + pos + L"/>" + L"<img name=\"i\" image=\"" + PicturePath() +
           L"\" mode=\"extrude\"" + pos + L"/>";
}

std::wstring FrameStrips(int n) {
    const std::wstring pos = Pos(1000 * n, 200);
    return L"<textbtn name=\"t\" title=\"Sell all\"" + pos + L"/>" + L"<linkbtn name=\"l\" title=\"Open\"" +
           pos + L"/>" + L"<hidebtn name=\"h\" text=\"Password\" title=\"Show\"" + pos + L"/>" +
           L"<chkbtn name=\"k\" title=\"Remember\" image=\"" + PicturePath() + L"\"" + pos + L"/>" +
           L"<slider name=\"s\" img-back=\"" + PicturePath() + L"\" img-fore=\"" + PicturePath() +
           L"\" value=\"40\" max-value=\"100\"" + pos + L"/>";
}

struct ShownShape {
    const char* name;
    int n;
    std::function<std::wstring(int)> body;
};

void RunShownShape(benchmark::State& state, const ShownShape& shape) {
    Ui();
    ShownPaintCost atN;
    ShownPaintCost at4N;
    for (auto _ : state) {
        atN = PaintShownDialog(shape.body(shape.n));
        at4N = PaintShownDialog(shape.body(4 * shape.n));
        if (atN.seconds < 0.0 || at4N.seconds < 0.0) {
            state.SkipWithError("the dialog was not made");
            return;
        }
        state.SetIterationTime(atN.seconds + at4N.seconds);
    }
    state.counters["n"] = shape.n;
    state.counters["n_ms"] = atN.seconds * 1000.0;
    state.counters["4n_ms"] = at4N.seconds * 1000.0;
    state.counters["heap_n_mb"] = atN.heapMb;
    state.counters["heap_4n_mb"] = at4N.heapMb;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<ShownShape> shapes = {
        {"single_pictures", 1, SinglePictures},
        {"frame_strips", 1, FrameStrips},
    };
    for (const ShownShape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_ShownPicture/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { RunShownShape(state, shape); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
