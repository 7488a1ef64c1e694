// Drawing memory against a window's size: controls whose layout numbers make
// them far larger than their 400 x 300 dialog, painted once into the
// dialog's client area. Each shape is painted at n and at 4n and reports
// the heap the painted dialog holds (heap_n_mb, heap_4n_mb: what the
// controls keep between paints) and the paint's time (n_ms, 4n_ms).
//   fading_buttons  n buttons of 256 x 256 with "maxindex" 255, one over
//                   the other
//   custom_tabs     a tab control of n custom-shaped tabs, each 1,000 wide,
//                   with "tab-height" 4,000
//   select_box      a colour select box of 16 x 16 cells, n x 250 pixels
//                   square (the side grows with n, the area with n^2)

#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"

namespace {

// A four-frame strip for the buttons, 4 x 20 by 10, in the program folder.
std::wstring StripPath() {
    return benchtoolkit::BandsPng("strip.png", 20, 10, {{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}});
}

std::wstring FadingButtons(int n) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += L"<button name=\"b" + std::to_wstring(i) + L"\" animate=\"1\" maxindex=\"255\" image=\"" +
                StripPath() + L"\" title=\"Fade\" pos=\"0,0,256,256\"/>";
    }
    return body;
}

std::wstring CustomTabs(int n) {
    std::wstring body = L"<tabctrl name=\"tabs\" pos=\"0,0,-0,-0\" tab-height=\"4000\">";
    for (int i = 0; i < n; ++i) {
        body += L"<tab name=\"t" + std::to_wstring(i) +
                L"\" title=\"Tab\" custom-type=\"TopRound\" "
                L"custom-width=\"1000\" custom-color=\"1\"/>";
    }
    return body + L"</tabctrl>";
}

std::wstring SelectBox(int n) {
    const int side = 250 * n;
    std::wstring body = L"<selectbox name=\"box\" row=\"16\" col=\"16\" pos=\"0,0," + std::to_wstring(side) +
                        L"," + std::to_wstring(side) + L"\">";
    for (int i = 0; i < 256; ++i) {
        body += L"<item color=\"" + std::to_wstring(100000 + i * 37) + L"\"/>";
    }
    return body + L"</selectbox>";
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<benchtoolkit::PaintShape> shapes = {
        {"fading_buttons", 4, FadingButtons},
        {"custom_tabs", 1, CustomTabs},
        {"select_box", 4, SelectBox},
    };
    benchtoolkit::RegisterPaintShapes("BM_DrawMemory", shapes, 1, benchtoolkit::Ratio::kLeaveOut);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
