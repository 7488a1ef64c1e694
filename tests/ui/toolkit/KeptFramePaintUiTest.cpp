// A control's kept frame and a sliding tab control's pictures against a
// full repaint of the same state: a translucent line drawn again over its
// own frame, a picture set on a page while it slides out, and a slide
// painted a part at a time (by the window system, or by a control over it
// asking for its place). After each call the window, painted only where the
// calls asked, shows what a full repaint shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "platform/display/Surface.h"
#include "support/MadeUpImages.h"
#include "support/PaintAgreement.h"
#include "ui/containers/DuiTabCtrl.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/widgets/SliderPane.h"

namespace {

using testsupport::PaintCall;
using Kind = PaintCall::Kind;

class KeptFramePaintUiTest : public testsupport::PaintAgreementTest {
protected:
    void SetUp() override {
        PaintAgreementTest::SetUp();
        // A 64 x 48 picture whose left quarter is the transparent colour
        // (alpha 0): it shows nothing there.
        m_folder.Write("keyed.png", test::AsString(test::MakePng(64, 48, [](int x, int y) -> std::uint32_t {
                           return x < 16 ? 0x00000000u : 0xFFC03030u + static_cast<std::uint32_t>(y);
                       })));
    }
};

// Three empty tabs, of which the third is clicked, sliding its page in from
// the left one tick in: a paint of a part of the window where the page
// comes in showed black there (its picture was copied from where the paint
// drew nothing). The same tabs at the same place in the window inside a
// panel at (200, 280).
const std::wstring kThreeTabsIn =
    LR"(<tabctrl name="t" pos="29,21,193,252" tab-height="20" item-width="58" animate="1">)"
    LR"(<tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/></tabctrl>)";
const std::wstring kThreeTabs =
    LR"(<tabctrl name="t" pos="229,301,393,532" tab-height="20" item-width="58" animate="1">)"
    LR"(<tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/></tabctrl>)";

// Two rectangles one above the other in a stacking panel.
const std::wstring kStackedRects =
    LR"(<rect name="a" height="20" color="FF3060C0"/>)"
    LR"(<rect name="b" height="30" color="FFC03030"/>)";

TEST_F(KeptFramePaintUiTest, EachStepShowsWhatAFullRepaintShows) {
    const std::vector<testsupport::PaintCase> cases = {
        // A line's frame is not cleared to a background: translucent, its
        // pen added up at every draw (601818, then 902424, then A82A2A).
        {"a translucent vertical line painted again",
         LR"(<line name="l" pos="205,202,294,260" color="80C03030"/>)",
         {{Kind::Expose, L""}, {Kind::Invalidate, L"l"}},
         400,
         300},
        {"a translucent horizontal line painted again",
         LR"(<line name="l" pos="205,202,294,260" color="80C03030" direction="horizontal"/>)",
         {{Kind::Expose, L""}, {Kind::Invalidate, L"l"}},
         400,
         300},
        {"a translucent thick line painted again",
         LR"(<line name="l" pos="205,202,294,260" color="80C03030" line-width="3"/>)",
         {{Kind::Expose, L""}, {Kind::Invalidate, L"l"}},
         400,
         300},
        {"a translucent line moved",
         LR"(<line name="l" pos="205,202,294,260" color="80C03030" direction="horizontal"/>)",
         {{Kind::SetRect, L"l", 100, 50, 189, 108}, {Kind::SetRect, L"l", 205, 202, 294, 260}},
         400,
         300},
        // An opaque pen shows the same however often it is drawn.
        {"an opaque line painted again",
         LR"(<line name="l" pos="205,202,294,260" color="FFC03030" line-width="3"/>)",
         {{Kind::Expose, L""}, {Kind::Invalidate, L"l"}},
         400,
         300},
        // A page sliding out is hidden between the slide's steps: a change
        // on it asked for no repaint, and showed only once the slide ended.
        {"a picture set on the page sliding out",
         LR"(<tabctrl name="c17" pos="38,168,231,461" tab-height="20" item-width="53" animate="1">)"
         LR"(<tab pos="0,21,-0,-0"><img name="c18" pos="42,46,170,142"/></tab><tab pos="0,21,-0,-0"/></tabctrl>)",
         {{Kind::Click, L"", 117, 178}, {Kind::Attribute, L"c18", 0, 0, 0, 0, L"image=keyed.png"}},
         464,
         326},
        {"a picture set on the page sliding in",
         LR"(<tabctrl name="c17" pos="38,168,231,461" tab-height="20" item-width="53" animate="1">)"
         LR"(<tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"><img name="c18" pos="42,46,170,142"/></tab></tabctrl>)",
         {{Kind::Click, L"", 117, 178},
          {Kind::Tick, L"", 180},
          {Kind::Attribute, L"c18", 0, 0, 0, 0, L"image=keyed.png"}},
         464,
         326},
        {"a slide painted in part by the window system",
         kThreeTabs,
         {{Kind::Click, L"", 360, 311}, {Kind::Tick, L"", 30}, {Kind::Expose, L"", 219, 292, 283, 340}},
         508,
         382},
        {"a slide painted in part for an empty picture over it shown",
         kThreeTabs + LR"(<img name="i" pos="219,292,283,340"/>)",
         {{Kind::Click, L"", 360, 311}, {Kind::Tick, L"", 30}, {Kind::Show, L"i", 1}},
         508,
         382},
        {"a slide painted in part for a soft picture set over it",
         kThreeTabs + LR"(<img name="i" pos="219,292,283,340"/>)",
         {{Kind::Click, L"", 360, 311},
          {Kind::Tick, L"", 30},
          {Kind::Attribute, L"i", 0, 0, 0, 0, L"image=soft.png"}},
         508,
         382},
        // Inside a panel, plain or scrolled, the slide is drawn as the panel
        // draws its children: a paint that meets it draws the whole panel.
        {"a slide inside a panel painted in part by the window system",
         LR"(<div name="d" pos="200,280,420,382">)" + kThreeTabsIn + LR"(</div>)",
         {{Kind::Click, L"", 360, 311}, {Kind::Tick, L"", 30}, {Kind::Expose, L"", 219, 292, 283, 340}},
         508,
         382},
        {"a slide inside a scrolled panel painted in part by the window system",
         LR"(<div name="d" pos="200,280,420,382" virtual-height="400">)" + kThreeTabsIn + LR"(</div>)",
         {{Kind::Click, L"", 360, 311}, {Kind::Tick, L"", 30}, {Kind::Expose, L"", 219, 292, 283, 340}},
         508,
         382},
        // Vertical tabs, the second page's slide turned back at once: the
        // first page comes in from below.
        {"a vertical slide painted in part by the window system",
         LR"(<tabctrl name="t" pos="100,40,300,280" tab-type="vertical" tab-width="40" item-height="30")"
         LR"( animate="1"><tab pos="41,0,-0,-0"><rect name="r" pos="10,10,150,200" color="FF3060C0"/></tab>)"
         LR"(<tab pos="41,0,-0,-0"/></tabctrl>)",
         {{Kind::Click, L"", 120, 85},
          {Kind::Click, L"", 120, 55},
          {Kind::Tick, L"", 30},
          {Kind::Expose, L"", 90, 230, 320, 300}},
         400,
         300},
        // A stacking panel shown or hidden places its content again. The
        // slide showed and hid its two pages at every step's paint, so a
        // stacking panel on either asked for a repaint from inside the paint
        // (passed on while the slide runs): every paint asked for the next,
        // and the slide never went idle.
        {"a stacking panel on the page sliding out",
         LR"(<tabctrl name="t" pos="100,100,260,220" tab-height="20" item-width="44" animate="1">)"
         LR"(<tab pos="0,20,-0,-0"><stack_panel name="s" pos="10,10,90,90">)" +
             kStackedRects + LR"(</stack_panel></tab><tab pos="0,20,-0,-0"/></tabctrl>)",
         {{Kind::SelectTab, L"t", 1, 0, 0, 0}, {Kind::Tick, L"", 30}, {Kind::Expose, L"", 90, 90, 150, 150}}},
        {"a stacking panel on the page sliding in",
         LR"(<tabctrl name="t" pos="100,100,260,220" tab-height="20" item-width="44" animate="1">)"
         LR"(<tab pos="0,20,-0,-0"/><tab pos="0,20,-0,-0"><stack_panel name="s" pos="10,10,90,90">)" +
             kStackedRects + LR"(</stack_panel></tab></tabctrl>)",
         {{Kind::SelectTab, L"t", 1, 0, 0, 0}, {Kind::Tick, L"", 30}, {Kind::Tick, L"", 30}}},
        {"a stacked item panel on the page sliding in",
         LR"(<tabctrl name="t" pos="100,100,260,220" tab-height="20" item-width="44" animate="1">)"
         LR"(<tab pos="0,20,-0,-0"/><tab pos="0,20,-0,-0"><stackitem_panel name="s" pos="6,68,66,79"/></tab>)"
         LR"(</tabctrl>)",
         {{Kind::SelectTab, L"t", 1, 0, 0, 0}}},
        // Found so: a tab pressed and the pointer dragged away, the empty
        // stacking panel on the first page.
        {"a tab dragged from, a stacking panel on the page sliding out",
         LR"(<tabctrl name="c13" pos="91,157,253,259" tab-height="20" item-width="48" animate="1")"
         LR"( animate-count="6"><tab title="x" pos="0,20,-0,-0"><stack_panel name="c14" pos="-40,-50,-10,-10")"
         LR"( pen-width="2" crhover="10FFFFFF" image="soft.png"></stack_panel></tab><tab title="確定")"
         LR"( pos="0,20,-0,-0"><arrow_button name="c15" pos="2,10,49,58" btn-type="UpArrow" title="台積電 2330"/>)"
         LR"(</tab></tabctrl>)",
         {{Kind::Drag, L"", 180, 162, 22, 86}}},
    };
    ExpectEveryCaseAgrees(cases);
}

// While the pages slide, each shows its content moved (the stacked one
// too), and the slide leaves the pages as the selection settled them: the
// page slid out hidden, the one slid in shown.
TEST_F(KeptFramePaintUiTest, ASlideShowsBothPagesMovedAndLeavesThemAsSelected) {
    // 160 wide, four steps of 40; the pages' content from y = 130.
    CDlgBase* dialog = OpenBody(
        LR"(<tabctrl name="t" pos="100,100,260,220" tab-height="20" item-width="44" animate="1")"
        LR"( animate-count="4"><tab name="p0" pos="0,20,-0,-0"><stack_panel name="s" pos="10,10,90,90">)" +
            kStackedRects +
            LR"(</stack_panel></tab><tab name="p1" pos="0,20,-0,-0">)"
            LR"(<rect name="r" pos="-50,10,-10,60" color="FF30A050"/></tab></tabctrl>)",
        400, 300);
    const HWND hwnd = dialog->GetSafeHwnd();
    const auto colourAt = [&](int x, int y) { return Display().Capture(hwnd).Pixel(x, y) | 0xFF000000u; };
    ASSERT_EQ(colourAt(150, 140), 0xFF3060C0u);  // the stacked blue rectangle, 110..190
    ApplyAndPaint(dialog, PaintCall{Kind::SelectTab, L"t", 1, 0, 0, 0});
    ApplyAndPaint(dialog, PaintCall{Kind::Tick, L"", 30});
    // One step in: the first page moved 40 to the right, the second coming
    // in from the left, its green rectangle (210..250) at 90..130, cut by
    // the control at 100.
    EXPECT_EQ(colourAt(225, 140), 0xFF3060C0u);
    EXPECT_EQ(colourAt(225, 165), 0xFFC03030u);
    EXPECT_EQ(colourAt(110, 140), 0xFF30A050u);
    EXPECT_FALSE(dialog->GetControl(L"p0")->GetVisible());
    EXPECT_TRUE(dialog->GetControl(L"p1")->GetVisible());
    for (int step = 0; step < 4; ++step) {
        ApplyAndPaint(dialog, PaintCall{Kind::Tick, L"", 30});
    }
    EXPECT_EQ(colourAt(230, 140), 0xFF30A050u);
    EXPECT_NE(colourAt(150, 140), 0xFF3060C0u);
    EXPECT_FALSE(dialog->GetControl(L"p0")->GetVisible());
    EXPECT_TRUE(dialog->GetControl(L"p1")->GetVisible());
    CloseDialog(dialog);
}

// A rectangle beneath a tab control sliding to its second page, and over
// the control where the slide shows it moved, an area in a slider pane or
// a translucent circle: changed after a few steps of the slide, the slide
// shows the change moved, under what lies over the control elsewhere. The
// area and the circle kept pictures of what the slide showed there before
// (36 pixels, 80 and 160 levels, for the rectangle moved).
TEST_F(KeptFramePaintUiTest, AChangeBeneathASlideShowsUnderWhatLiesOverIt) {
    const std::wstring beneath = LR"(<rect name="c0" pos="199,385,423,393" color="FFC03030"/>)";
    const std::wstring tabs =
        LR"(<tabctrl name="c11" pos="79,355,262,721" tab-height="20" item-width="57" animate="1">)"
        LR"(<tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/></tabctrl>)";
    const struct {
        const char* name;
        std::wstring xml;
    } overs[] = {
        {"an area in a slider pane",
         LR"(<slider_pane name="c4" pos="13,225,143,555" virtual-height="1320" scroll="1")"
         LR"( img-scroll="skins\scroll_v.png"><area name="c6" pos="51,105,84,262"/></slider_pane>)"},
        {"a translucent circle", LR"(<circle name="c4" pos="13,225,143,555" color="80E0E0E0"/>)"},
    };
    const struct {
        const char* name;
        PaintCall call;
    } changes[] = {
        {"moved", {Kind::SetRect, L"c0", 197, 386, 439, 394}},
        {"recoloured", {Kind::Attribute, L"c0", 0, 0, 0, 0, L"color=FF30A050"}},
        {"hidden", {Kind::Show, L"c0", 0}},
        {"grown", {Kind::SetRect, L"c0", 150, 380, 440, 396}},
    };
    std::vector<std::string> names;
    names.reserve(std::size(overs) * std::size(changes) * 3);
    std::vector<testsupport::PaintCase> cases;
    for (const auto& over : overs) {
        for (const auto& change : changes) {
            for (const int ms : {30, 60, 100}) {
                names.push_back(std::string(over.name) + ", the rectangle " + change.name + " after " +
                                std::to_string(ms) + " ms");
                cases.push_back({names.back().c_str(),
                                 beneath + tabs + over.xml,
                                 {{Kind::Click, L"", 160, 365}, {Kind::Tick, L"", ms}, change.call},
                                 375,
                                 396});
            }
        }
    }
    ExpectEveryCaseAgrees(cases);
}

// A tab control made smaller than its slide has travelled (its pages stay
// where they were): the slide took the new page's picture from beyond the
// control's left edge, which a paint of the control alone leaves black
// (36 pixels; 216 with three steps a slide; 60 in a vertical strip).
TEST_F(KeptFramePaintUiTest, ASlideMadeSmallerThanItsTravelShowsWhatAFullRepaintShows) {
    ExpectEveryCaseAgrees({
        {"two empty pages",
         LR"(<tabctrl name="c4" pos="132,123,296,221" tab-height="20" animate="1">)"
         LR"(<tab pos="0,20,-0,-0"/><tab pos="0,20,-0,-0"/></tabctrl>)",
         {{Kind::SelectTab, L"c4", 1}, {Kind::Tick, L"", 36}, {Kind::SetRect, L"c4", 38, 130, 52, 161}}},
        {"three steps a slide",
         LR"(<tabctrl name="c4" pos="132,123,296,221" tab-height="20" item-width="42" animate="1")"
         LR"( animate-count="3"><tab pos="0,20,-0,-0"/><tab pos="0,20,-0,-0">)"
         LR"(<radiobtn name="c8" pos="70,20,82,33" title="x"/></tab></tabctrl>)",
         {{Kind::SelectTab, L"c4", 1}, {Kind::Tick, L"", 36}, {Kind::SetRect, L"c4", 38, 130, 52, 161}}},
        {"a vertical strip",
         LR"(<tabctrl name="c4" pos="100,40,300,280" tab-type="vertical" tab-width="40" item-height="30")"
         LR"( animate="1"><tab pos="41,0,-0,-0"/><tab pos="41,0,-0,-0"/></tabctrl>)",
         {{Kind::SelectTab, L"c4", 1}, {Kind::Tick, L"", 36}, {Kind::SetRect, L"c4", 100, 10, 200, 25}}},
    });
}

// What lies beneath a control that shows it moved (a tab control sliding,
// a slider pane's dragged item) changed by a program's call: a paint shows
// what a full repaint shows. A label over a slide kept the fill where the
// slide now shows a scrolled panel's rectangle (406 pixels); a circle over
// a dragged item, what lay under the item's slot before (1,200 pixels).
TEST_F(KeptFramePaintUiTest, WhatAMovedPictureShowsBeneathIsCurrentUnderWhatLiesOverIt) {
    const struct {
        const char* name;
        std::wstring body;
        int width;
        int height;
        std::function<void(CDlgBase&)> before;
        std::function<void(CDlgBase&)> change;
    } cases[] = {
        {"a panel scrolled across beneath a slide",
         LR"(<div name="c5" pos="155,83,363,321" virtual-height="714" virtual-width="624" scroll="1")"
         LR"( img-scroll="skins\scroll_v.png"><rect name="c9" pos="591,27,870,299" color="C030A050"/></div>)"
         LR"(<tabctrl name="c13" pos="287,149,546,314" tab-height="20" item-width="53" animate="1")"
         LR"( animate-count="3"><tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/><tab pos="0,21,-0,-0"/>)"
         LR"(</tabctrl><text name="c3" pos="427,113,564,199" img-scroll="skins\scroll_v.png"/>)",
         470, 308,
         [this](CDlgBase& dialog) {
             ApplyAndPaint(&dialog, {Kind::Click, L"", 419, 159});
             ApplyAndPaint(&dialog, {Kind::Tick, L"", 30});
         },
         [](CDlgBase& dialog) {
             auto* panel = dynamic_cast<CDuiPanel*>(dialog.GetControl(L"c5"));
             ASSERT_NE(panel, nullptr);
             ASSERT_NE(panel->GetHScrollBar(), nullptr);
             panel->GetHScrollBar()->SetScrollCurrentPos(837);
             panel->UpdateControl(TRUE);
         }},
        {"a rectangle recoloured beneath a dragged item's slot",
         LR"(<rect name="b" pos="40,185,200,205" color="FFC03030"/>)"
         LR"(<slider_pane name="s" pos="20,20,220,300" scroll="1" virtual-height="480">)"
         LR"(<div name="template" pos="0,0,-0,50"/></slider_pane>)"
         LR"(<circle name="o" pos="30,30,210,90" color="80E0E0E0"/>)",
         400, 320,
         [this](CDlgBase& dialog) {
             auto* pane = dynamic_cast<CSliderPane*>(dialog.GetControl(L"s"));
             ASSERT_NE(pane, nullptr);
             pane->CreateItemFunc = [](CControlBase* panel) { return std::make_unique<SSliderItem>(panel); };
             for (int i = 0; i < 4; ++i) {
                 CControlBase* panel = pane->AcquireItem();
                 ASSERT_NE(panel, nullptr);
                 CString pos;
                 pos.Format(L"0,%d,-0,%d", i * 60, i * 60 + 50);
                 panel->SetPosText(pos);
                 panel->OnPositionChange();
             }
             pane->UpdateControl(TRUE);
             Display().RunUntilIdle();
             // The last item dragged up: its slot is 180..230, and it
             // shows at 35..85, around the pointer.
             pane->BeginDrag(3);
             POINT pointer{120, 60};
             ::ClientToScreen(dialog.GetSafeHwnd(), &pointer);
             Display().MoveMouse(pointer);
             Display().RunUntilIdle();
         },
         [this](CDlgBase& dialog) {
             Apply(&dialog, {Kind::Attribute, L"b", 0, 0, 0, 0, L"color=FF30A050"});
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CDlgBase* dialog = OpenBody(row.body, row.width, row.height);
        const HWND hwnd = dialog->GetSafeHwnd();
        row.before(*dialog);
        row.change(*dialog);
        Display().RunUntilIdle();
        const platform::Surface shown = Display().Capture(hwnd);
        dialog->ResetControlsUpdate();
        Display().RunUntilIdle();
        const testsupport::PixelDifference difference =
            testsupport::CompareSurfaces(shown, Display().Capture(hwnd));
        EXPECT_EQ(difference.count, 0)
            << "within (" << difference.bounds.left << ", " << difference.bounds.top << ")-("
            << difference.bounds.right << ", " << difference.bounds.bottom << ")";
        CloseDialog(dialog);
    }
}

// Counts the draws that reach its place.
class DrawCounter : public CControlBase {
public:
    using CControlBase::CControlBase;
    void Draw(CDC& dc, CRect rcUpdate) override {
        CRect met;
        if (met.IntersectRect(&rcUpdate, CRect(GetRect()))) {
            ++draws;
        }
        CControlBase::Draw(dc, rcUpdate);
    }
    int draws = 0;
};

// Once a slide has ended, a paint of a part of the tab control draws that
// part alone, however the slide began: one begun by a program, by a click
// left where it was or by restored state kept the control noted until the
// pointer hovered another tab, and every paint that met it drew all of it.
TEST_F(KeptFramePaintUiTest, ASlideDrawsMoreThanAPaintAsksOnlyWhileItRuns) {
    const struct {
        const char* name;
        std::function<void(CDlgBase&, CDuiTabCtrl&)> begin;
    } cases[] = {
        {"selected by a program", [](CDlgBase&, CDuiTabCtrl& tabs) { tabs.SelectItem(1); }},
        {"clicked, the pointer left on the tab",
         [this](CDlgBase& dialog, CDuiTabCtrl&) {
             Apply(&dialog, {Kind::Click, L"", 166, 110});
         }},
        {"restored from saved state",
         [](CDlgBase&, CDuiTabCtrl& tabs) {
             rapidjson::Document state;
             state.Parse(R"({"t": {"select": 1}})");
             tabs.LoadState(state);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CDlgBase* dialog = OpenBody(
            LR"(<tabctrl name="t" pos="100,100,260,220" tab-height="20" item-width="44" animate="1">)"
            LR"(<tab pos="0,20,-0,-0"/><tab name="p1" pos="0,20,-0,-0"/></tabctrl>)");
        auto* tabs = dynamic_cast<CDuiTabCtrl*>(dialog->GetControl(L"t"));
        ASSERT_NE(tabs, nullptr);
        CControlBase* page = dialog->GetControl(L"p1");
        ASSERT_NE(page, nullptr);
        auto* counter = new DrawCounter(dialog->GetSafeHwnd(), page);
        page->AddControl(counter);
        counter->SetRect(200, 170, 250, 210);
        row.begin(*dialog, *tabs);
        Display().RunUntilIdle();
        ASSERT_TRUE(tabs->IsAnimating());
        for (int step = 0; step < 20 && tabs->IsAnimating(); ++step) {
            ApplyAndPaint(dialog, {Kind::Tick, L"", 30});
        }
        ASSERT_FALSE(tabs->IsAnimating());
        counter->draws = 0;
        ApplyAndPaint(dialog, {Kind::Expose, L"", 105, 125, 125, 145});
        EXPECT_EQ(counter->draws, 0);
        CloseDialog(dialog);
    }
}

// A slider pane's dragged item is drawn over what lies under its slot and
// shown where the pointer holds it: a paint of a part of the window where
// it shows, away from its slot, showed black around the item's own drawing.
TEST_F(KeptFramePaintUiTest, ADraggedItemPaintedInPartShowsWhatAFullRepaintShows) {
    CDlgBase* dialog = OpenBody(
        LR"(<slider_pane name="s" pos="20,20,220,300" scroll="1" virtual-height="480">)"
        LR"(<div name="template" pos="0,0,-0,50"><rect name="r" pos="10,10,60,40" color="FF2060C0"/></div>)"
        LR"(</slider_pane>)",
        400, 320);
    auto* pane = dynamic_cast<CSliderPane*>(dialog->GetControl(L"s"));
    ASSERT_NE(pane, nullptr);
    // Four items made and placed by their owner, one under the other.
    pane->CreateItemFunc = [](CControlBase* panel) { return std::make_unique<SSliderItem>(panel); };
    for (int i = 0; i < 4; ++i) {
        CControlBase* panel = pane->AcquireItem();
        ASSERT_NE(panel, nullptr);
        CString pos;
        pos.Format(L"0,%d,-0,%d", i * 60, i * 60 + 50);
        panel->SetPosText(pos);
        panel->OnPositionChange();
    }
    ASSERT_EQ(pane->GetItemCount(), 4);
    pane->UpdateControl(TRUE);
    const HWND hwnd = dialog->GetSafeHwnd();
    Display().RunUntilIdle();
    // The last item dragged up one place: its slot is 160..210, and it
    // shows at 35..85, around the pointer.
    pane->BeginDrag(3);
    POINT pointer{120, 60};
    ::ClientToScreen(hwnd, &pointer);
    Display().MoveMouse(pointer);
    Display().RunUntilIdle();
    const RECT part{20, 30, 220, 90};
    ::InvalidateRect(hwnd, &part, TRUE);
    Display().RunUntilIdle();
    const platform::Surface shown = Display().Capture(hwnd);
    dialog->ResetControlsUpdate();
    Display().RunUntilIdle();
    const testsupport::PixelDifference difference =
        testsupport::CompareSurfaces(shown, Display().Capture(hwnd));
    EXPECT_EQ(difference.count, 0) << "within (" << difference.bounds.left << ", " << difference.bounds.top
                                   << ")-(" << difference.bounds.right << ", " << difference.bounds.bottom
                                   << ")";
    CloseDialog(dialog);
}

}  // namespace
