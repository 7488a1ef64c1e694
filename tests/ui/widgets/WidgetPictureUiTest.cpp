// Widgets, the menu item, the split layout and the assistant's controls draw
// only what their window can show: one cut by the window's edges shows the
// pixels a whole one shows there, state after state, and one far larger
// than its window (larger than any one bitmap may be) draws what shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainwnd/AIBotRichEditCtrl.h"
#include "mainwnd/AIFortuneZodiac.h"
#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "support/MadeUpImages.h"
#include "ui/containers/MenuItem.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/DuiFlashOrderQuoteDetailItem.h"
#include "ui/widgets/DuiPieChart.h"
#include "ui/widgets/MainForceInvestPreferWinRate.h"

using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kRed;
using testsupport::kWhite;

namespace {

constexpr int kTargetWidth = 400;
constexpr int kTargetHeight = 300;
constexpr std::uint32_t kPictureInk = 0xFF2050C0u;
constexpr std::uint32_t kPictureHover = 0xFFC02020u;
constexpr std::uint32_t kPictureSplit = 0xFF30A030u;
constexpr std::uint32_t kPicturePrice = 0xFF404040u;

using PictureStep = std::function<void(CControlBase*, CPoint)>;

// One control: its layout with "%POS%" for its place, what its owner sets
// after loading, and the steps that change what it shows (each given a
// point inside what shows).
struct PictureKind {
    const char* name;
    std::wstring layout;
    int width;
    int height;
    PictureStep prepare;
    std::vector<PictureStep> steps;
};

void PictureHover(CControlBase* control, CPoint point) {
    control->OnControlMouseMove(0, point);
}
void PicturePress(CControlBase* control, CPoint point) {
    control->OnControlLButtonDown(0, point);
}
// One tick of the wheel's timer: the halo pulses, a turn goes on.
void PictureTick(CControlBase* control, CPoint) {
    static_cast<CAIFortuneZodiac*>(control)->OnTimer(0);
}

void PieSlices(CControlBase* control, CPoint) {
    auto* chart = static_cast<CDuiPieChart*>(control);
    chart->Slices() = {{0xFFD02020u, 50.0f, L"Red", L"Half red"},
                       {0xFF20A040u, 30.0f, L"Green", L"Some green"},
                       {0xFF2050C0u, 20.0f, L"Blue", L"A little blue"}};
    chart->LayoutSlices();
    chart->SetSelectIndex(1);
    chart->SetUpdate(FALSE);
}

void WinRates(CControlBase* control, CPoint) {
    auto* chart = static_cast<CMainForceInvestPreferWinRate*>(control);
    chart->m_vecRecords = {{L"甲", 70, 3, 10}, {L"乙", 40, 9, 30}, {L"丙", 50, 6, 20}};
    for (SWinRateRecord& record : chart->m_vecRecords) {
        chart->m_vecPlotted.push_back(&record);
    }
    chart->m_nWinCountMin = 3;
    chart->m_nWinCountSpan = 6;
    chart->m_nWeightMin = 10;
    chart->m_nWeightMax = 30;
    chart->m_nWinRateLower = 30;
    chart->m_nWinRateUpper = 40;
    chart->m_mapTicks = {{30, 0}, {50, 0}, {70, 0}};
    chart->SetUpdate(FALSE);
}

void QuoteTexts(CControlBase* control, CPoint) {
    auto* item = static_cast<CDuiFlashOrderQuoteDetailItem*>(control);
    item->m_strBuyOrder = L"12";
    item->m_strBuyQuantity = L"340";
    item->m_strPrice = L"101.5";
    item->m_strSellQuantity = L"78";
    item->m_strSellOrder = L"9";
    item->SetUpdate(FALSE);
}

void BoxText(CControlBase* control, CPoint) {
    static_cast<CAIBotRichEditCtrl*>(control)->SetText(L"Hello 你好");
}

std::vector<PictureKind> PictureKinds() {
    return {
        {"arrow",
         LR"(<layout><arrow name="c" pos="%POS%" size="big" filled="1" color="FF2050C0" crhover="FFC02020"
             crdown="FF20A020"/></layout>)",
         80,
         60,
         nullptr,
         {PictureHover, PicturePress}},
        {"open arrow",
         LR"(<layout><arrow name="c" pos="%POS%" direction="left" color="FF2050C0" crhover="FFC02020"/></layout>)",
         50,
         70,
         nullptr,
         {PictureHover}},
        {"triangle",
         LR"(<layout><triangle name="c" pos="%POS%" type="left-top" color="FF2050C0"/></layout>)",
         90,
         70,
         nullptr,
         {}},
        {"pie chart",
         LR"(<layout><pie_chart name="c" pos="%POS%" inner-width="%50" inner-clr="FF000000"
             select-frame-width="2" select-clr="FFFFB600" hover-other-alpha="40" hint-height="20"
             hint-bk-color="FFFFFFFF" hint-border-color="FF808080" hint-border-width="1"
             hint-text-color="FF000000"/></layout>)",
         140,
         140,
         PieSlices,
         {PictureHover}},
        {"win rate",
         LR"(<layout><main_force_invest_prefer_win_rate name="c" pos="%POS%"/></layout>)",
         300,
         200,
         WinRates,
         {}},
        {"quote row",
         LR"(<layout><flashorder_quotedetail_item name="c" pos="%POS%" line_height="2" line_color="FFC02020"
             bq_bkcolor="FF3060A0" price_bkcolor="FF404040" sq_bkcolor="FF30A060" bo_textcolor="FF000000"
             bq_textcolor="FFFFFFFF" sq_textcolor="FFFFFFFF" so_textcolor="FF000000" align="center"
             valign="middle" single-line="1"/></layout>)",
         301,
         30,
         QuoteTexts,
         {}},
        {"zodiac",
         LR"(<layout><ai-zodiac name="c" pos="%POS%" image="halves.png" halo-size="60"
             halo-alpha-change-unit="40"/></layout>)",
         200,
         200,
         nullptr,
         {PictureTick, PicturePress, PictureTick, PictureTick}},
        {"assistant box",
         LR"(<layout><richeditctrl name="c" pos="%POS%" width="200"/></layout>)",
         200,
         40,
         BoxText,
         {}},
        {"menu item",
         LR"(<layout><menuitem name="c" pos="%POS%" title="Open the book"/></layout>)",
         150,
         28,
         nullptr,
         {PictureHover}},
        {"check menu item",
         LR"(<layout><menuitem name="c" pos="%POS%" title="Keep on top" select="1" check="true" image="checks.png"/></layout>)",
         150,
         28,
         nullptr,
         {PictureHover, PicturePress}},
        {"separator",
         LR"(<layout><menuitem name="c" pos="%POS%" separator="1" image="checks.png"/></layout>)",
         250,
         28,
         nullptr,
         {}},
        {"split layout",
         LR"(<layout><layout name="c" pos="%POS%" layout-type="vertical" img-split="split.png" split-width="6"
             img-thumb="thumb.png">
             <layout-div name="l" div-pos="%40"/><layout-div name="r"/></layout></layout>)",
         200,
         150,
         nullptr,
         {PictureHover}},
    };
}

std::wstring PictureLayout(std::wstring layout, const CRect& rc) {
    wchar_t pos[64];
    std::swprintf(pos, 64, L"0,0,%d,%d", static_cast<int>(rc.Width()), static_cast<int>(rc.Height()));
    layout.replace(layout.find(L"%POS%"), 5, pos);
    return layout;
}

class WidgetPictureUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        DuiRegisterApplicationControls();
        m_folder.Write("halves.png", test::AsString(test::MakePng(200, 200, [](int x, int y) {
                           return y < 100 ? (x < 100 ? kRed : 0xFFFFA000u) : kBlue;
                       })));
        m_folder.Write("split.png", test::AsString(test::MakeSolidPng(6, 6, kPictureSplit)));
        m_folder.Write("thumb.png", test::AsString(test::MakeSolidPng(6, 20, 0xFF202020u)));
        // Six 16 x 16 check marks, one colour each.
        m_folder.Write("checks.png", test::AsString(test::MakePng(96, 16, [](int x, int) -> std::uint32_t {
                           const std::uint32_t colours[6] = {kRed,        0xFF00A000u, kBlue,
                                                             0xFFA000A0u, 0xFF00A0A0u, 0xFF808080u};
                           return colours[x / 16];
                       })));
    }
    CControlBase* LoadAt(const PictureKind& kind, const CRect& rc) {
        CControlBase* control = Load(PictureLayout(kind.layout, rc).c_str(), L"c");
        if (control != nullptr) {
            control->SetRect(rc.left, rc.top, rc.right, rc.bottom);
            if (kind.prepare) {
                kind.prepare(control, rc.CenterPoint());
            }
        }
        return control;
    }
    // A fresh background under every paint, as a window's paint gives.
    static void PaintOnWhite(CControlBase* control, PixelCanvas& canvas) {
        canvas.Fill(kWhite);
        Paint(control, canvas);
    }
    // Runs the kind's steps on a control placed at `rc`, painting into
    // `canvas` after each; `check` looks at each paint.
    void RunPictureSteps(const PictureKind& kind, const CRect& rc, CPoint inside, PixelCanvas& canvas,
                         const std::function<void(int)>& check) {
        CControlBase* control = LoadAt(kind, rc);
        ASSERT_NE(control, nullptr) << kind.name;
        PaintOnWhite(control, canvas);
        check(0);
        for (std::size_t step = 0; step < kind.steps.size(); ++step) {
            kind.steps[step](control, inside + rc.TopLeft());
            PaintOnWhite(control, canvas);
            check(static_cast<int>(step) + 1);
        }
        ClearLayout();
    }
    void CompareCutWithWhole(CSize size);
};

// Each kind (at `size`, or its own when empty), cut by each edge and corner
// of the 400 x 300 target, state after state, against the same control
// whole in a target that holds it: every pixel that shows is the same.
void WidgetPictureUiTest::CompareCutWithWhole(CSize size) {
    for (const PictureKind& kind : PictureKinds()) {
        const int w = size.cx > 0 ? size.cx : kind.width;
        const int h = size.cy > 0 ? size.cy : kind.height;
        const CRect cuts[] = {
            {-w / 2, 100, w - w / 2, 100 + h},                                 // left edge
            {kTargetWidth - w / 2, 100, kTargetWidth - w / 2 + w, 100 + h},    // right edge
            {100, -h / 2, 100 + w, h - h / 2},                                 // top edge
            {100, kTargetHeight - h / 3, 100 + w, kTargetHeight - h / 3 + h},  // bottom edge
            {-w / 3, -h / 3, w - w / 3, h - h / 3},                            // top-left corner
            {kTargetWidth - w / 3, kTargetHeight - h / 4, kTargetWidth - w / 3 + w,
             kTargetHeight - h / 4 + h},  // bottom-right corner
        };
        for (const CRect& cut : cuts) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(cut.left) + "," +
                         std::to_string(cut.top) + " of " + std::to_string(w) + " x " + std::to_string(h));
            // The same control whole, in a target that holds it all.
            const CPoint shift(kTargetWidth, kTargetHeight);
            const test::CutPlace place = test::PlaceCut(cut, shift, CRect(0, 0, kTargetWidth, kTargetHeight));
            const CRect& whole = place.whole;
            const CRect& shown = place.shown;
            const CPoint& inside = place.inside;

            std::vector<std::unique_ptr<PixelCanvas>> wholeLooks;
            PixelCanvas large(3 * kTargetWidth, 3 * kTargetHeight, kWhite);
            RunPictureSteps(kind, whole, inside, large,
                            [&](int) { wholeLooks.push_back(test::CopyOf(large)); });
            PixelCanvas small(kTargetWidth, kTargetHeight, kWhite);
            RunPictureSteps(kind, cut, inside, small, [&](int step) {
                ASSERT_LT(static_cast<std::size_t>(step), wholeLooks.size());
                std::string first;
                EXPECT_EQ(test::DifferingFromShifted(small, *wholeLooks[static_cast<std::size_t>(step)],
                                                     shown, shift, first),
                          0)
                    << "step " << step << " " << first;
            });
        }
    }
}

// No larger than its window, a control keeps its whole picture.
TEST_F(WidgetPictureUiTest, AControlCutByItsWindowShowsThePixelsOfAWholeOne) {
    CompareCutWithWhole(CSize(0, 0));
}

// Larger, it keeps only what shows, with the whole control's pixels there:
// the anti-aliased edges of the arrow, triangle and pie chart, the wheel's
// turned picture and halo.
TEST_F(WidgetPictureUiTest, AControlLargerThanItsWindowShowsThePixelsOfAWholeOne) {
    CompareCutWithWhole(CSize(520, 260));
}

// Each of these made one memory picture of its whole size (or of several
// frames of it) and drew nothing once that passed what a bitmap may be
// (a side of 32,767, 2^27 pixels).
TEST_F(WidgetPictureUiTest, AControlFarLargerThanItsWindowDrawsWhatShows) {
    const auto kinds = PictureKinds();
    const auto kindNamed = [&kinds](const char* name) -> const PictureKind& {
        for (const PictureKind& kind : kinds) {
            if (std::string(kind.name) == name) {
                return kind;
            }
        }
        ADD_FAILURE() << name;
        return kinds.front();
    };
    struct Huge {
        const char* kind;
        CRect rc;
        CPoint probe;
        std::uint32_t before;  // at the probe, painted at once
        std::uint32_t after;   // after the pointer moved there
    };
    const Huge cases[] = {
        // The arrow's tip band lies across the middle of the box.
        {"arrow", {-19800, -19850, 20200, 20150}, {200, 151}, kPictureInk, kPictureHover},
        {"triangle", {-10000, -10000, 30000, 30000}, {200, 150}, kPictureInk, kPictureInk},
        // 3 o'clock of the pie, inside the red half, the hole 10,000 away.
        {"pie chart", {-30000, -20000, 10000, 20000}, {200, 150}, 0xFFD02020u, 0xFFD02020u},
        // The price zone: the second fifth to the third of 40,000.
        {"quote row", {-16100, -1000, 23900, 39000}, {200, 150}, kPicturePrice, kPicturePrice},
        // The upper left quarter of the stretched picture.
        {"zodiac", {-10000, -10000, 30000, 30000}, {200, 150}, kRed, kRed},
        {"menu item", {-10000, 100, 30000, 200}, {200, 150}, kWhite, 0xFF479CEBu},
        // The band's copy from 10,176 on, 24 pixels in: its second colour.
        {"separator", {-10000, 100, 30000, 128}, {200, 110}, 0xFF00A000u, 0xFF00A000u},
        // 40 % of 40,000: the splitter starts at 16,000.
        {"split layout", {-15798, -20000, 24202, 20000}, {204, 150}, kPictureSplit, kPictureSplit},
    };
    PixelCanvas canvas(kTargetWidth, kTargetHeight, kWhite);
    for (const Huge& huge : cases) {
        SCOPED_TRACE(huge.kind);
        CControlBase* control = LoadAt(kindNamed(huge.kind), huge.rc);
        ASSERT_NE(control, nullptr);
        PaintOnWhite(control, canvas);
        testsupport::ExpectNear(testsupport::Opaque(canvas.At(huge.probe.x, huge.probe.y)), huge.before, 2);
        PictureHover(control, huge.probe);
        PaintOnWhite(control, canvas);
        testsupport::ExpectNear(testsupport::Opaque(canvas.At(huge.probe.x, huge.probe.y)), huge.after, 2);
        ClearLayout();
    }
}

}  // namespace
