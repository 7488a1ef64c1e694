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

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"

namespace {

// A 60 x 20 picture of three colours in the program folder.
std::wstring PicturePath() {
    return benchtoolkit::BandsPng("shown_picture.png", 20, 20,
                                  {{0.8, 0.2, 0.2}, {0.2, 0.7, 0.2}, {0.2, 0.2, 0.8}});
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

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<benchtoolkit::PaintShape> shapes = {
        {"single_pictures", 1, SinglePictures},
        {"frame_strips", 1, FrameStrips},
    };
    benchtoolkit::RegisterPaintShapes("BM_ShownPicture", shapes, 1, benchtoolkit::Ratio::kLeaveOut);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
