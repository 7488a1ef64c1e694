// Drawing memory and time of widgets whose content is wider than their 400 x
// 300 dialog, painted once into the dialog's client area, at n and at 4n
// (n = 4,000 pixels of content: at 4n the old whole pictures, up to twice
// the content wide, were still within what one bitmap may be).
// Each shape reports the heap the painted dialog holds (heap_n_mb,
// heap_4n_mb: what the widget keeps between paints) and the paint's time
// (n_ms, 4n_ms).
//   five_day_title  a title strip n wide, slid to its end
//   slider_pane     a horizontal slider pane n wide
//   stack_items     a row of n / 160 items 150 wide, scrolling by items
//   option_search   an option search panel n wide with badges
//   trade_history   a trade history of n / 2 records (2 pixels each), slid
//                   to its end
//   cycle_panel     a cycle panel placed n wide (its picture followed its
//                   place)

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/widgets/DuiOptionCallPutSearch.h"
#include "ui/widgets/DuiTradeStrategyBuySellHistory.h"

namespace {

std::wstring WideNumber(int value) {
    return std::to_wstring(value);
}

// Slides a panel's horizontal bar to its end.
void SlideToEnd(CControlBase* widget) {
    auto* panel = dynamic_cast<CDuiPanel*>(widget);
    if (panel != nullptr && panel->GetHScrollBar() != nullptr) {
        panel->GetHScrollBar()->SetScrollCurrentPos(panel->GetHScrollBar()->GetScrollMaxRange());
    }
}

// A widget named "w" of the body, n = 4,000 pixels of content: placed
// again before the paint, as a resize of the dialog does, so that every
// widget has taken its content's size, then filled by `fill`.
benchtoolkit::PaintShape WideShape(const char* name, std::function<std::wstring(int)> body,
                                   std::function<void(CControlBase*, int)> fill) {
    return {name, 4000, std::move(body), [fill = std::move(fill)](CDlgBase* dialog, int width) {
                CControlBase* widget = dialog->GetControl(L"w");
                if (widget == nullptr) {
                    return false;
                }
                widget->OnPositionChange();
                fill(widget, width);
                return true;
            }};
}

// A few coloured bars along the content.
std::wstring WideBarsOf(int width) {
    std::wstring bars;
    for (int x = 0; x + 140 <= width; x += width / 8) {
        bars +=
            L"<rect pos=\"" + WideNumber(x) + L",10," + WideNumber(x + 140) + L",-10\" color=\"FF3070C0\"/>";
    }
    return bars;
}

std::vector<benchtoolkit::PaintShape> WideShapes() {
    const auto slide = [](CControlBase* widget, int) { SlideToEnd(widget); };
    return {
        WideShape(
            "five_day_title",
            [](int width) {
                return L"<main_force_5_days_title name=\"w\" pos=\"0,0,-0,-0\" virtual-width=\"" +
                       WideNumber(width) + L"\">" + WideBarsOf(width) + L"</main_force_5_days_title>";
            },
            slide),
        WideShape(
            "slider_pane",
            [](int width) {
                return L"<slider_pane name=\"w\" pos=\"0,0,-0,-0\" scroll=\"1\" direction=\"horizontal\" "
                       L"virtual-width=\"" +
                       WideNumber(width) + L"\"/>";
            },
            slide),
        WideShape(
            "stack_items",
            [](int width) {
                std::wstring items;
                for (int x = 0; x < width; x += 160) {
                    items += L"<rect width=\"150\" color=\"FF3070C0\"/>";
                }
                return L"<stackitem_panel name=\"w\" pos=\"0,0,-0,-0\" direction=\"horizontal\" "
                       L"leftright=\"true\">" +
                       items + L"</stackitem_panel>";
            },
            [](CControlBase*, int) {}),
        WideShape(
            "option_search",
            [](int width) {
                return L"<option_search_panel name=\"w\" pos=\"0,0,-0,-0\" virtual-width=\"" +
                       WideNumber(width) + L"\">" + WideBarsOf(width) + L"</option_search_panel>";
            },
            [](CControlBase* widget, int width) {
                auto* panel = static_cast<CDuiOptionCallPutSearch*>(widget);
                panel->SetLineCount(2);
                for (int x = 0; x + 24 <= width; x += 100) {
                    OptionBadge badge;
                    badge.nImage = (x / 100) % 2;
                    badge.rc = RECT{x, 20, x + 24, 44};
                    badge.bDrawn = true;
                    panel->Badges().push_back(badge);
                }
                SlideToEnd(widget);
            }),
        WideShape(
            "trade_history",
            [](int) {
                return std::wstring(L"<tradestrategy_buysell_history name=\"w\" pos=\"0,0,-0,-0\"/>");
            },
            [](CControlBase* widget, int width) {
                auto* chart = static_cast<CDuiTradeStrategyBuySellHistory*>(widget);
                for (int i = 0; i < width / 2; ++i) {
                    chart->m_vecRecords.push_back(TradeHistoryRecord{0, "", 15.0 + 4.0 * std::sin(i / 9.0)});
                }
                chart->m_dMinPrice = 10.0;
                chart->m_dMaxPrice = 20.0;
                chart->OnPositionChange();
                SlideToEnd(widget);
            }),
        WideShape(
            "cycle_panel",
            [](int width) {
                return L"<cycle_panel name=\"w\" pos=\"0,0," + WideNumber(width) +
                       L",-0\" item-size=\"30\"/>";
            },
            [](CControlBase*, int) {}),
    };
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<benchtoolkit::PaintShape> shapes = WideShapes();
    benchtoolkit::RegisterPaintShapes("BM_VirtualWidth", shapes, 1, benchtoolkit::Ratio::kLeaveOut,
                                      benchtoolkit::Controls::kApplication);
    return bench::RunRegisteredBenchmarks(argc, argv);
}
