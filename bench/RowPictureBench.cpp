// Pictures of rows and content against a window's size: a list, a grid and
// a sliding tab control far wider (or larger) than their 400 x 300 dialog,
// painted once into the dialog's client area. Each shape is painted at n and
// at 4n and reports the heap the painted dialog holds afterwards (heap_n_mb,
// heap_4n_mb: what the controls keep between paints) and the paint's time
// (n_ms, 4n_ms).
//   list_wide   a list of 200 rows, n x 2,000 pixels wide
//   grid_wide   a grid of 200 rows of n x 20 columns, each 100 wide
//   tab_slide   one step of the slide between two tabs of a tab control
//               n x 500 pixels square, each tab a panel with a small
//               square (the slide's pictures are made for the step and
//               let go after it: the time is what counts)

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/containers/DuiTabCtrl.h"

namespace {

std::wstring WideList(int n) {
    std::wstring body = L"<listctrl name=\"list\" pos=\"0,0," + std::to_wstring(2000 * n) +
                        L",-0\" row-height=\"24\" bk-transparent=\"100\">";
    for (int i = 0; i < 200; ++i) {
        body += L"<row title=\"Row " + std::to_wstring(i) + L"\" content=\"content\" time=\"09:30\"/>";
    }
    return body + L"</listctrl>";
}

std::wstring WideGrid(int n) {
    const int columns = 20 * n;
    std::wstring body = L"<gridctrl name=\"grid\" pos=\"0,0,-0,-0\" bk-transparent=\"100\">";
    for (int c = 0; c < columns; ++c) {
        body += L"<column title=\"C" + std::to_wstring(c) + L"\" width=\"100\"/>";
    }
    for (int r = 0; r < 200; ++r) {
        body += L"<row><item title=\"" + std::to_wstring(r) + L"\"/><item title=\"x\"/></row>";
    }
    return body + L"</gridctrl>";
}

std::wstring SlidingTabs(int n) {
    const std::wstring side = std::to_wstring(500 * n);
    return L"<tabctrl name=\"tabs\" pos=\"0,0," + side + L"," + side +
           L"\" tab-height=\"20\" item-width=\"50\" animate=\"1\" animate-count=\"10\">"
           L"<tab name=\"a\" pos=\"0,20,-0,-0\"><rect pos=\"10,10,110,110\" color=\"FF3070C0\"/></tab>"
           L"<tab name=\"b\" pos=\"0,20,-0,-0\"><rect pos=\"10,10,110,110\" color=\"FF40A040\"/></tab>"
           L"</tabctrl>";
}

// Paints once, starts the slide to the second tab and moves it three steps:
// the measured paint draws the fourth.
bool StartSlide(CDlgBase* dialog, int) {
    benchtoolkit::Canvas(benchtoolkit::kPaintWidth, benchtoolkit::kPaintHeight).Paint(dialog);
    auto* tabs = dynamic_cast<CDuiTabCtrl*>(dialog->GetControl(L"tabs"));
    if (tabs == nullptr) {
        return true;
    }
    tabs->SelectItem(1);
    for (int i = 0; i < 3; ++i) {
        tabs->OnControlTimer();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<benchtoolkit::PaintShape> shapes = {
        {"list_wide", 4, WideList},
        {"grid_wide", 4, WideGrid},
        {"tab_slide", 2, SlidingTabs, StartSlide},
    };
    benchtoolkit::RegisterPaintShapes("BM_RowPicture", shapes, 1, benchtoolkit::Ratio::kLeaveOut);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
