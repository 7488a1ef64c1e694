// Sliding and scrolled widgets draw only the part of their content that
// shows: a widget cut by its window's edges, slid to several offsets, shows
// the pixels the same widget shows whole in a larger target, and a widget
// whose content is far wider than a bitmap may be draws what shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ColourProbes.h"
#include "support/ControlWindowTest.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/DuiOptionCallPutSearch.h"
#include "ui/widgets/DuiStackItemPanel.h"
#include "ui/widgets/DuiTradeStrategyBuySellHistory.h"
#include "ui/widgets/MainForce5DaysTitle.h"
#include "ui/widgets/SliderCyclePanel.h"
#include "ui/widgets/SliderPane.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

constexpr int kWideWindowWidth = 400;
constexpr int kWideWindowHeight = 300;
constexpr int kWideWidth = 300;
constexpr int kWideHeight = 200;
constexpr std::uint32_t kWideMark = 0xFF2060C0u;  // what lies at the end of the content
constexpr std::uint32_t kWideGrid = 0xFF1A2125u;  // the trade history's grid
constexpr int kWideSlides = 4;
// Pixels of the mark that show what lies at the end of the content: more
// than a stray pixel (a picture that could not be made left one).
constexpr int kWideMarkSeen = 100;

const wchar_t* const kWideColours[] = {L"FFC03020", L"FF30A050", L"FFE0B040", L"FF8040C0"};

std::wstring WideText(int value) {
    return std::to_wstring(value);
}

// Rectangles every 160 pixels of the content, in four colours, with a gap
// between them; the last one is the mark.
std::wstring WideBars(int contentWidth) {
    std::wstring bars;
    for (int x = 0, i = 0; x + 140 <= contentWidth; x += 160, ++i) {
        const bool last = x + 160 + 140 > contentWidth;
        bars += L"<rect pos=\"" + WideText(x) + L"," + WideText(10 + i % 3 * 7) + L"," + WideText(x + 140) +
                L",-" + WideText(12 + i % 5 * 3) + L"\" color=\"" +
                (last ? L"FF2060C0" : kWideColours[i % 4]) + L"\"/>";
    }
    return bars;
}

void WideSlideBar(CDuiScroll* bar, int step) {
    const int range = bar->GetScrollMaxRange();
    bar->SetScrollCurrentPos(static_cast<int>(static_cast<long long>(range) * step / (kWideSlides - 1)));
}

// One widget: its layout ("%POS%" for its place, "%W%" for the content
// width), what its owner fills in, how it is slid to step 0..3 of its
// content (step 3: the end), and a colour that shows at the end.
struct WideKind {
    const char* name;
    std::uint32_t mark;
    std::wstring layout;
    std::function<void(CControlBase*, int contentWidth)> fill;
    std::function<void(CControlBase*, int step)> slide;
};

std::vector<WideKind> WideKinds() {
    const auto noFill = [](CControlBase*, int) {};
    const auto slideAcross = [](CControlBase* widget, int step) {
        WideSlideBar(static_cast<CDuiPanel*>(widget)->GetHScrollBar(), step);
        widget->UpdateControl(TRUE, FALSE);
    };
    return {
        {"five-day title", kWideMark,
         LR"(<layout><main_force_5_days_title name="w" pos="%POS%" virtual-width="%W%">%BARS%)"
         LR"(<text pos="20,60,400,90" title="Main force, five days" crtext="FF101010"/>)"
         LR"(</main_force_5_days_title></layout>)",
         noFill, slideAcross},
        {"slider pane", kWideMark,
         LR"(<layout><slider_pane name="w" pos="%POS%" scroll="1" direction="horizontal" virtual-width="%W%")"
         LR"( item-bk-name="bk">)"
         LR"(<div name="template" pos="0,0,140,-0"><rect name="body" pos="0,0,-0,-0" color="FFD0D0D0"/>)"
         LR"(<rect name="bk" pos="4,20,-4,-20" color="FF2060C0" show="0"/></div></slider_pane></layout>)",
         [](CControlBase* widget, int contentWidth) {
             auto* pane = static_cast<CSliderPane*>(widget);
             pane->CreateItemFunc = [](CControlBase* panel) { return std::make_unique<SSliderItem>(panel); };
             // Items every 160 pixels near both ends of the content.
             for (int x = 0; x + 140 <= contentWidth; x += 160) {
                 if (x > 1000 && x + 1200 < contentWidth) {
                     continue;
                 }
                 CControlBase* panel = pane->AcquireItem();
                 ASSERT_NE(panel, nullptr);
                 panel->SetPosText((WideText(x) + L",0," + WideText(x + 140) + L",-0").c_str());
                 panel->OnPositionChange();
             }
             // The last item is the current one: its mark shows.
             pane->SetCurrentItem(pane->GetItem(pane->GetItemCount() - 1)->pPanel);
         },
         slideAcross},
        {"stack item panel", kWideMark,
         LR"(<layout><stackitem_panel name="w" pos="%POS%" direction="horizontal" leftright="true">%ITEMS%)"
         LR"(</stackitem_panel></layout>)",
         noFill,
         [](CControlBase* widget, int step) {
             auto* row = static_cast<CDuiStackItemPanel*>(widget);
             while (row->GetScrollOffset() > 0) {
                 row->MoveItems(false);
             }
             const int items = (row->GetVirtualWidth() / 150 - 2) * step / (kWideSlides - 1);
             for (int i = 0; i < items; ++i) {
                 row->MoveItems(true);
             }
         }},
        {"option search panel", kWideMark,
         LR"(<layout><option_search_panel name="w" pos="%POS%" virtual-width="%W%">%BARS%)"
         LR"(</option_search_panel></layout>)",
         [](CControlBase* widget, int contentWidth) {
             auto* panel = static_cast<CDuiOptionCallPutSearch*>(widget);
             panel->SetLineCount(3);
             std::vector<OptionBadge>& badges = panel->Badges();
             for (int x = 0; x + 48 <= contentWidth; x += 150) {
                 if (x > 1000 && x + 1200 < contentWidth) {
                     continue;
                 }
                 for (int side = 0; side < 2; ++side) {
                     OptionBadge badge;
                     badge.nImage = side;
                     badge.nState = (x / 150 + side) % 4;
                     badge.rc = RECT{x + 24 * side, 40, x + 24 * side + 24, 64};
                     badge.bDrawn = true;
                     badges.push_back(badge);
                 }
             }
             panel->UpdateControl(TRUE, FALSE);
         },
         [](CControlBase* widget, int step) {
             auto* panel = static_cast<CDuiOptionCallPutSearch*>(widget);
             WideSlideBar(panel->GetHScrollBar(), step);
             panel->SetStoredOffsetY(step % 2 == 0 ? 0 : 7);
             panel->UpdateControl(TRUE, FALSE);
         }},
        {"trade history", kWideGrid,
         LR"(<layout><tradestrategy_buysell_history name="w" pos="%POS%"/></layout>)",
         [](CControlBase* widget, int contentWidth) {
             auto* chart = static_cast<CDuiTradeStrategyBuySellHistory*>(widget);
             const int count = contentWidth / 2;
             for (int i = 0; i < count; ++i) {
                 chart->m_vecRecords.push_back(TradeHistoryRecord{0, "", 15.0 + 4.0 * std::sin(i / 9.0)});
             }
             chart->m_dMinPrice = 10.0;
             chart->m_dMaxPrice = 20.0;
             chart->m_vecPriceLabels = {L"20", L"17.5", L"15", L"12.5", L"10"};
             for (int i = 0; i < count; i += 60) {
                 chart->m_vecAxisLabels.push_back(
                     TradeHistoryAxisLabel{0, L"", L"12/" + CString(WideText(i % 31).c_str()), i});
             }
             for (int i = 5; i < count; i += 37) {
                 chart->m_mapMarkers["m" + std::to_string(i)] = TradeHistoryMarker{i, i % 2};
             }
             chart->m_strSelectedMarker = "m42";
             chart->OnPositionChange();
             chart->UpdateControl(TRUE, FALSE);
         },
         slideAcross},
        {"cycle panel", kWideMark,
         LR"(<layout><cycle_panel name="w" pos="%POS%" item-size="30" space="4">)"
         LR"(<template><rect name="bar" pos="6,4,220,-4" color="FF2060C0"/>)"
         LR"(<text name="label" pos="30,6,200,24" title="Entry" crtext="FFF0F0F0"/></template>)"
         LR"(<select><rect pos="0,0,-0,-0" color="FFE0B040"/></select></cycle_panel></layout>)",
         [](CControlBase* widget, int) {
             auto* panel = static_cast<CSliderCyclePanel*>(widget);
             const int count = 200;
             for (int i = 0; i < count; ++i) {
                 panel->m_vecData.push_back(std::make_shared<int>(i));
             }
             panel->m_nDataCount = count;
             panel->CreateSlotFunc = [](CControlBase*) { return new SCycleSlot; };
             panel->ItemUpdateFunc = [](int index, SCycleSlot* slot, const CSliderCyclePanel::CycleData&) {
                 if (CControlBase* label = slot->pPanel->GetControl(L"label")) {
                     label->SetAttribute(L"title", CString((L"Entry " + WideText(index)).c_str()), FALSE);
                 }
             };
             panel->SetAttribute(L"virtual-height", WideText(count * panel->GetPitch()).c_str(), FALSE);
             panel->OnPositionChange();
         },
         [](CControlBase* widget, int step) {
             auto* panel = static_cast<CSliderCyclePanel*>(widget);
             WideSlideBar(panel->GetVScrollBar(), step);
             panel->OnMessage(1, MSG_SCROLL_CHANGE, 0, 0);
         }},
    };
}

std::wstring WideReplaced(std::wstring text, const std::wstring& what, const std::wstring& with) {
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The layout with the widget filling a host panel, which is moved to the
// widget's place after loading (a negative "pos" counts from the right).
std::wstring WideLayout(const WideKind& kind, int contentWidth) {
    // Items 150 wide side by side; the last two are marked.
    std::wstring items;
    const int count = contentWidth / 150;
    for (int i = 0; i < count; ++i) {
        items += L"<rect width=\"150\" color=\"" +
                 std::wstring(i + 2 >= count ? L"FF2060C0" : kWideColours[i % 4]) + L"\"/>";
    }
    std::wstring layout =
        WideReplaced(kind.layout, L"<layout>", L"<layout><div name=\"host\" pos=\"0,0,10,10\">");
    layout = WideReplaced(layout, L"</layout>", L"</div></layout>");
    layout = WideReplaced(layout, L"%POS%", L"0,0,-0,-0");
    layout = WideReplaced(layout, L"%W%", WideText(contentWidth));
    layout = WideReplaced(layout, L"%BARS%", WideBars(contentWidth));
    return WideReplaced(layout, L"%ITEMS%", items);
}

class VirtualWidthUiTest : public testsupport::ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        DuiRegisterApplicationControls();
    }
    CControlBase* Build(const WideKind& kind, int contentWidth) {
        CControlBase* widget = Load(WideLayout(kind, contentWidth).c_str(), L"w");
        if (widget != nullptr) {
            kind.fill(widget, contentWidth);
        }
        return widget;
    }
    static void PlaceAt(CControlBase* widget, const CRect& rc) {
        auto* host = dynamic_cast<CControlBase*>(widget->GetParent());
        ASSERT_NE(host, nullptr);
        host->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        widget->OnPositionChange();
    }
    // A fresh background under every paint, as a window's paint gives.
    static void PaintFresh(CControlBase* widget, PixelCanvas& canvas) {
        canvas.Fill(kWhite);
        Paint(widget, canvas);
    }
};

TEST_F(VirtualWidthUiTest, AWidgetCutByItsWindowShowsThePixelsOfAWholeOneAtEveryOffset) {
    const int w = kWideWidth;
    const int h = kWideHeight;
    const CRect cuts[] = {
        {-w / 2, 50, w - w / 2, 50 + h},                                         // left edge
        {kWideWindowWidth - w / 3, 40, kWideWindowWidth - w / 3 + w, 40 + h},    // right edge
        {50, -h / 2, 50 + w, h - h / 2},                                         // top edge
        {60, kWideWindowHeight - h / 3, 60 + w, kWideWindowHeight - h / 3 + h},  // bottom edge
        {-w / 3, -h / 4, w - w / 3, h - h / 4},                                  // a corner
    };
    const CPoint shift(kWideWindowWidth, kWideWindowHeight);
    PixelCanvas small(kWideWindowWidth, kWideWindowHeight, kWhite);
    PixelCanvas large(3 * kWideWindowWidth, 3 * kWideWindowHeight, kWhite);
    for (const WideKind& kind : WideKinds()) {
        CControlBase* widget = Build(kind, 1600);
        ASSERT_NE(widget, nullptr) << kind.name;
        for (const CRect& cut : cuts) {
            const test::CutPlace place =
                test::PlaceCut(cut, shift, CRect(0, 0, kWideWindowWidth, kWideWindowHeight));
            for (int step = 0; step < kWideSlides; ++step) {
                SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(cut.left) + "," +
                             std::to_string(cut.top) + ", slid to step " + std::to_string(step));
                PlaceAt(widget, place.whole);
                kind.slide(widget, step);
                PaintFresh(widget, large);
                PlaceAt(widget, cut);
                kind.slide(widget, step);
                PaintFresh(widget, small);
                std::string first;
                EXPECT_EQ(test::DifferingFromShifted(small, large, place.shown, shift, first), 0) << first;
            }
        }
        // The slides moved the content: the end of it shows at the last one.
        PlaceAt(widget, CRect(0, 0, w, h));
        kind.slide(widget, kWideSlides - 1);
        PaintFresh(widget, small);
        EXPECT_GT(small.Count(CRect(0, 0, w, h), [&kind](std::uint32_t pixel) { return pixel == kind.mark; }),
                  kWideMarkSeen)
            << kind.name;
        ClearLayout();
    }
}

// Each of these made a bitmap of its whole content (or of its place in the
// window), and drew nothing once that passed what a bitmap may be.
TEST_F(VirtualWidthUiTest, AWidgetFarWiderThanABitmapMayBeDrawsWhatShows) {
    PixelCanvas canvas(kWideWindowWidth, kWideWindowHeight, kWhite);
    for (const WideKind& kind : WideKinds()) {
        SCOPED_TRACE(kind.name);
        const bool cycle = std::string(kind.name) == "cycle panel";
        CControlBase* widget = Build(kind, 100000);
        ASSERT_NE(widget, nullptr);
        // The cycle panel's picture reached the panel's right edge.
        PlaceAt(widget, cycle ? CRect(0, 0, 40000, kWideHeight) : CRect(0, 0, kWideWidth, kWideHeight));
        kind.slide(widget, cycle ? 0 : kWideSlides - 1);
        PaintFresh(widget, canvas);
        EXPECT_GT(canvas.Count(CRect(0, 0, kWideWidth, kWideHeight),
                               [&kind](std::uint32_t pixel) { return pixel == kind.mark; }),
                  kWideMarkSeen)
            << kind.name;
        ClearLayout();
    }
}

}  // namespace
