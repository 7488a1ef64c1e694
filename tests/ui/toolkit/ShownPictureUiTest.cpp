// The memory pictures of the controls hold only what their window can show:
// a control cut by the window's edges shows the pixels a whole one shows
// there, state after state, and a control far larger than its window (past
// what one bitmap may be) draws what shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;
using testsupport::kWhite;

namespace {

constexpr int kShownWidth = 400;
constexpr int kShownHeight = 300;

// A picture whose every pixel differs from its neighbours' (so a picture
// drawn a pixel off shows), opaque.
std::uint32_t Ramp(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 37 % 256) << 16) |
           (static_cast<std::uint32_t>(y * 53 % 256) << 8) | static_cast<std::uint32_t>((x + y) * 11 % 256);
}

// One kind of control: its layout with "%POS%" for its place, its size,
// and the steps that change what it shows (each given a point inside what
// shows, relative to the control).
struct PictureKind {
    const char* name;
    const wchar_t* layout;
    int width;
    int height;
    std::vector<std::function<void(CControlBase*, CPoint)>> steps;
};

void HoverAt(CControlBase* control, CPoint point) {
    control->OnControlMouseMove(0, point);
}
void ClickAt(CControlBase* control, CPoint point) {
    control->OnControlLButtonDown(0, point);
    control->OnControlLButtonUp(0, point);
}
void PressAt(CControlBase* control, CPoint point) {
    control->OnControlLButtonDown(0, point);
}
void TickOnce(CControlBase* control, CPoint) {
    control->OnControlTimer();
}
void Disable(CControlBase* control, CPoint) {
    control->SetControlDisable(TRUE);
}

std::vector<PictureKind> PictureKinds() {
    return {
        {"area vertical",
         LR"(<area name="c" color="FF3070C0" transparent-type="vertical" begin-transparent="10"
             end-transparent="90" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"area horizontal",
         LR"(<area name="c" color="FFC03070" begin-transparent="80" end-transparent="5" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"rect normal",
         LR"(<rect name="c" color="FF20A040" crframe="FF000080" frame-width="0" begin-transparent="0"
             end-transparent="70" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"rect vertical",
         LR"(<rect name="c" color="FF20A040" transparent-type="vertical" frame-width="0" begin-transparent="60"
             end-transparent="0" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"rect round",
         LR"(<rect name="c" color="FFE08020" crframe="FF202020" draw-type="round" round-radius="14"
             frame-width="3" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"circle", LR"(<circle name="c" color="FFE05050" crframe="FF600000" pos="%POS%"/>)", 150, 90, {}},
        {"star", LR"(<star name="c" color="FF3060C0" pos="%POS%"/>)", 150, 90, {}},
        {"line",
         LR"(<line name="c" color="FFC02020" line-width="5" direction="horizontal" pos="%POS%"/>)",
         150,
         6,
         {}},
        {"progress",
         LR"(<progress name="c" img-back="ramp.png" img-fore="strip.png" head-len="3" value="6" max-value="10"
             show-text="1" crtext="FF000000" fontname="DejaVu Sans" pos="%POS%"/>)",
         180,
         40,
         {}},
        {"picture extruded", LR"(<img name="c" image="ramp.png" mode="extrude" pos="%POS%"/>)", 150, 90, {}},
        {"picture framed",
         LR"(<img name="c" image="ramp.png" mode="frame" framesize="6" pos="%POS%"/>)",
         150,
         90,
         {}},
        {"image string",
         LR"(<imgstr name="c" image="ramp.png" mask="0123" title="3102230" pos="%POS%"/>)",
         150,
         40,
         {}},
        {"scroll bar",
         LR"(<scrollv name="c" maxrange="1000" rowrange="20" image="bar.png" upimg="arrow.png"
             downimg="arrow.png" pos="%POS%"/>)",
         16,
         200,
         {HoverAt}},
        {"text button",
         LR"(<textbtn name="c" title="Sell all" fontname="DejaVu Sans" crtext="FF000000" crhover="FF00A000"
             crpush="FF0000FF" pos="%POS%"/>)",
         150,
         40,
         {HoverAt, PressAt}},
        {"text button with back",
         LR"(<txtbkbtn name="c" title="Buy" fontname="DejaVu Sans" crborder="FF000000" crfill="FF80C0FF"
             crhoverfill="FFFFC080" crbtndnfill="FF80FF80" arc="4" pos="%POS%"/>)",
         150,
         40,
         {HoverAt, PressAt}},
        {"tag button",
         LR"(<tagbtn name="c" title="AI picks" fontname="DejaVu Sans" pos="%POS%"/>)",
         150,
         34,
         {HoverAt, PressAt}},
        {"link button",
         LR"(<linkbtn name="c" title="Open the report" fontname="DejaVu Sans" crhover="FFFF0000" pos="%POS%"/>)",
         180,
         30,
         {HoverAt, PressAt}},
        {"hide button",
         LR"(<hidebtn name="c" text="Password" title="Show" fontname="DejaVu Sans" pos="%POS%"/>)",
         160,
         30,
         {HoverAt}},
        {"check button",
         LR"(<chkbtn name="c" title="Remember me" image="looks.png" fontname="DejaVu Sans" pos="%POS%"/>)",
         170,
         40,
         {HoverAt, ClickAt, Disable}},
        {"radio button",
         LR"(<radiobtn name="c" group="g" title="Market order" image="looks.png" fontname="DejaVu Sans"
             pos="%POS%"/>)",
         170,
         40,
         {HoverAt, ClickAt}},
        {"slider",
         LR"(<slider name="c" img-back="ramp.png" img-fore="strip.png" img-thumb="thumb.png" thumb-top="4"
             slider-height="8" head-len="2" value="40" max-value="100" pos="%POS%"/>)",
         200,
         30,
         {HoverAt, PressAt}},
        {"animated image",
         LR"(<animateimg name="c" image="frames.png" maxindex="4" timer-count="1" run="1" pos="%POS%"/>)",
         60,
         40,
         {TickOnce, TickOnce}},
    };
}

// The layout with the control's size at the origin; it is moved to its
// place after loading, since a negative "pos" counts from the right.
std::wstring PlacedLayout(const wchar_t* control, int width, int height) {
    std::wstring layout = std::wstring(L"<layout>") + control + L"</layout>";
    wchar_t pos[64];
    std::swprintf(pos, 64, L"0,0,%d,%d", width, height);
    layout.replace(layout.find(L"%POS%"), 5, pos);
    return layout;
}

class ShownPictureUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        m_folder.Write("ramp.png", test::AsString(test::MakePng(40, 24, Ramp)));
        m_folder.Write("strip.png", test::AsString(test::MakePng(80, 10, [](int x, int) -> std::uint32_t {
                           const std::uint32_t colors[4] = {kRed, kGreen, kBlue, 0xFF808080u};
                           return colors[x / 20];
                       })));
        m_folder.Write("frames.png",
                       test::AsString(test::MakePng(4 * 30, 20, [](int x, int y) -> std::uint32_t {
                           return x % 30 < 3 ? kRed : Ramp(x, y + x / 30);
                       })));
        m_folder.Write("looks.png",
                       test::AsString(test::MakePng(6 * 16, 16, [](int x, int y) -> std::uint32_t {
                           return Ramp(x, y) | (x % 16 == 0 ? 0xFFFFFFFFu : 0u);
                       })));
        m_folder.Write("thumb.png", test::AsString(test::MakePng(4 * 12, 20, Ramp)));
        m_folder.Write("bar.png", test::AsString(test::MakePng(48, 36, Ramp)));
        m_folder.Write("arrow.png", test::AsString(test::MakeSolidPng(64, 16, 0xFF3060C0u)));
    }
    // A fresh background under every paint, as a window's paint gives: a
    // pattern of 8 x 8 squares repeating every 120 pixels (so the whole
    // control, moved by a multiple of that, lies on the same background),
    // which shows a background copied from the wrong place.
    static void PaintOver(CControlBase* control, PixelCanvas& canvas) {
        static const std::unique_ptr<PixelCanvas> pattern = [] {
            auto made = std::make_unique<PixelCanvas>(3 * kShownWidth, 3 * kShownHeight, kWhite);
            for (int y = 0; y < made->Height(); y += 8) {
                for (int x = 0; x < made->Width(); x += 8) {
                    HBRUSH brush = CreateSolidBrush(Ramp(x / 8 % 15, y / 8 % 15) & 0xFFFFFFu);
                    const RECT square{x, y, x + 8, y + 8};
                    FillRect(made->Dc(), &square, brush);
                    DeleteObject(brush);
                }
            }
            return made;
        }();
        BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), pattern->Dc(), 0, 0, SRCCOPY);
        Paint(control, canvas);
    }
    void CompareCutWithWhole(CSize size);
    // Runs the kind's steps on a control placed at `rc`, painting into
    // `canvas` after each; `check` looks at each paint.
    void RunSteps(const PictureKind& kind, const CRect& rc, CPoint inside, PixelCanvas& canvas,
                  const std::function<void(int)>& check) {
        CControlBase* control = Load(PlacedLayout(kind.layout, rc.Width(), rc.Height()).c_str(), L"c");
        ASSERT_NE(control, nullptr) << kind.name;
        control->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        PaintOver(control, canvas);
        check(0);
        for (std::size_t step = 0; step < kind.steps.size(); ++step) {
            kind.steps[step](control, inside + rc.TopLeft());
            PaintOver(control, canvas);
            check(static_cast<int>(step) + 1);
        }
        ClearLayout();
    }
};

// Each kind, cut by each edge and corner of the 400 x 300 target, state
// after state, against the same control whole in a target that holds it.
void ShownPictureUiTest::CompareCutWithWhole(CSize size) {
    for (const PictureKind& kind : PictureKinds()) {
        const int w = size.cx > 0 ? size.cx : kind.width;
        const int h = size.cy > 0 ? size.cy : kind.height;
        const CRect cuts[] = {
            {-w / 2, 100, w - w / 2, 100 + h},                               // left edge
            {kShownWidth - w / 3, 100, kShownWidth - w / 3 + w, 100 + h},    // right edge
            {100, -h / 2, 100 + w, h - h / 2},                               // top edge
            {100, kShownHeight - h / 3, 100 + w, kShownHeight - h / 3 + h},  // bottom edge
            {-w / 3, -h / 3, w - w / 3, h - h / 3},                          // top left corner
            {kShownWidth - w / 2, kShownHeight - h / 2, kShownWidth - w / 2 + w,
             kShownHeight - h / 2 + h},  // bottom right corner
        };
        for (const CRect& cut : cuts) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(cut.left) + "," +
                         std::to_string(cut.top) + " of " + std::to_string(w) + " x " + std::to_string(h));
            // The same control whole, in a target that holds it all, at a
            // place whose background is the same pattern.
            const CPoint shift(4 * 120, 3 * 120);
            const test::CutPlace place = test::PlaceCut(cut, shift, CRect(0, 0, kShownWidth, kShownHeight));
            const CRect& whole = place.whole;
            const CRect& shown = place.shown;
            const CPoint& inside = place.inside;

            std::vector<std::unique_ptr<PixelCanvas>> wholeLooks;
            PixelCanvas large(3 * kShownWidth, 3 * kShownHeight, kWhite);
            RunSteps(kind, whole, inside, large, [&](int) { wholeLooks.push_back(test::CopyOf(large)); });
            PixelCanvas small(kShownWidth, kShownHeight, kWhite);
            RunSteps(kind, cut, inside, small, [&](int step) {
                ASSERT_LT(static_cast<std::size_t>(step), wholeLooks.size());
                const PixelCanvas& look = *wholeLooks[static_cast<std::size_t>(step)];
                std::string first;
                EXPECT_EQ(test::DifferingFromShifted(small, look, shown, shift, first), 0)
                    << "step " << step << " " << first;
            });
        }
    }
}

// A control no larger than its window keeps its whole picture, drawn as
// ever: every pixel that shows is the same.
TEST_F(ShownPictureUiTest, AControlCutByItsWindowShowsThePixelsOfAWholeOne) {
    CompareCutWithWhole(CSize(0, 0));
}

// A control larger than its window keeps only what shows, and every pixel
// of it is the whole control's: anti-aliased edges and stretched pictures
// too.
TEST_F(ShownPictureUiTest, AControlLargerThanItsWindowShowsThePixelsOfAWholeOne) {
    CompareCutWithWhole(CSize(520, 260));
}

// Each of these made one memory bitmap of its whole size (a strip of its
// frames) and drew nothing once that passed what a bitmap may be.
TEST_F(ShownPictureUiTest, AControlFarLargerThanItsWindowDrawsWhatShows) {
    struct Huge {
        const char* name;
        const wchar_t* layout;
        CRect place;
        CPoint probe;
    };
    const Huge huge[] = {
        {"rect 40,000 tall", LR"(<rect name="c" color="FFFF0000" pos="%POS%"/>)",
         CRect(0, -20000, 400, 20000), CPoint(200, 150)},
        {"area 40,000 wide",
         LR"(<area name="c" color="FF0000FF" begin-transparent="0" end-transparent="0"
             pos="%POS%"/>)",
         CRect(-20000, 0, 20000, 300), CPoint(200, 150)},
        {"picture 40,000 square", LR"(<img name="c" image="strip.png" mode="extrude" pos="%POS%"/>)",
         CRect(-20000, -20000, 20000, 20000), CPoint(200, 150)},
        {"text button 40,000 wide",
         LR"(<txtbkbtn name="c" title="Buy" crborder="FF000000" crfill="FF00FF00" pos="%POS%"/>)",
         CRect(-20000, 100, 20000, 200), CPoint(200, 150)},
        {"slider 40,000 wide",
         LR"(<slider name="c" img-back="strip.png" img-fore="strip.png" thumb-top="0" slider-height="300"
             value="50" max-value="100" pos="%POS%"/>)",
         CRect(-20000, 0, 20000, 300), CPoint(200, 150)},
        // Fewer pixels than the window, but four frames side by side would
        // pass the widest bitmap.
        {"slider 12,000 wide, 10 high",
         LR"(<slider name="c" img-back="strip.png" img-fore="strip.png" thumb-top="0" slider-height="10"
             value="50" max-value="100" pos="%POS%"/>)",
         CRect(-6000, 100, 6000, 110), CPoint(200, 105)},
        {"check button 40,000 wide", LR"(<chkbtn name="c" image="looks.png" pos="%POS%"/>)",
         CRect(0, 0, 40000, 40), CPoint(8, 20)},
        {"animated image 40,000 wide",
         LR"(<animateimg name="c" image="frames.png" maxindex="4" pos="%POS%"/>)", CRect(0, 0, 40000, 300),
         CPoint(1, 5)},
    };
    for (const Huge& control : huge) {
        SCOPED_TRACE(control.name);
        PixelCanvas canvas(kShownWidth, kShownHeight, kWhite);
        CControlBase* made =
            Load(PlacedLayout(control.layout, control.place.Width(), control.place.Height()).c_str(), L"c");
        ASSERT_NE(made, nullptr);
        made->SetRect(control.place.left, control.place.top, control.place.right, control.place.bottom);
        Paint(made, canvas);
        EXPECT_NE(canvas.At(control.probe.x, control.probe.y), kWhite);
        ClearLayout();
    }
}

}  // namespace
