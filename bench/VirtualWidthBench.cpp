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

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "platform/gdi/DC.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiOptionCallPutSearch.h"
#include "ui/widgets/DuiTradeStrategyBuySellHistory.h"

namespace {

constexpr int kWideClientWidth = 400;
constexpr int kWideClientHeight = 300;

using benchtoolkit::HeapBytes;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

struct WidePaintCost {
    double seconds = -1.0;
    double heapMb = 0.0;
};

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

// Opens a 400 x 300 dialog of the body, lets the owner fill the widget
// named "w", paints the client area once into a memory DC as the dialog's
// paint does, and measures the paint and what the dialog holds after it.
WidePaintCost PaintWideDialog(const std::wstring& body, const std::function<void(CControlBase*)>& fill) {
    const std::wstring layout =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"wide_bench\" width=\"" +
        WideNumber(kWideClientWidth) + L"\" height=\"" + WideNumber(kWideClientHeight) + L"\"><body>" + body +
        L"</body></dlg>";
    const double heapBefore = HeapBytes();
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
    if (dialog == nullptr) {
        return {};
    }
    CControlBase* widget = dialog->GetControl(L"w");
    if (widget == nullptr) {
        DuiSystem::RemoveDuiDialog(dialog);
        return {};
    }
    // Placed again, as a resize of the dialog does, so that every widget has
    // taken its content's size.
    widget->OnPositionChange();
    fill(widget);
    WidePaintCost cost;
    {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, kWideClientWidth, kWideClientHeight);
        CBitmap* previous = memory.SelectObject(&bitmap);
        const CRect client(0, 0, kWideClientWidth, kWideClientHeight);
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

// A few coloured bars along the content.
std::wstring WideBarsOf(int width) {
    std::wstring bars;
    for (int x = 0; x + 140 <= width; x += width / 8) {
        bars +=
            L"<rect pos=\"" + WideNumber(x) + L",10," + WideNumber(x + 140) + L",-10\" color=\"FF3070C0\"/>";
    }
    return bars;
}

struct WideShape {
    const char* name;
    std::function<std::wstring(int)> body;
    std::function<void(CControlBase*, int)> fill;
};

std::vector<WideShape> WideShapes() {
    const auto slide = [](CControlBase* widget, int) { SlideToEnd(widget); };
    return {
        {"five_day_title",
         [](int width) {
             return L"<main_force_5_days_title name=\"w\" pos=\"0,0,-0,-0\" virtual-width=\"" +
                    WideNumber(width) + L"\">" + WideBarsOf(width) + L"</main_force_5_days_title>";
         },
         slide},
        {"slider_pane",
         [](int width) {
             return L"<slider_pane name=\"w\" pos=\"0,0,-0,-0\" scroll=\"1\" direction=\"horizontal\" "
                    L"virtual-width=\"" +
                    WideNumber(width) + L"\"/>";
         },
         slide},
        {"stack_items",
         [](int width) {
             std::wstring items;
             for (int x = 0; x < width; x += 160) {
                 items += L"<rect width=\"150\" color=\"FF3070C0\"/>";
             }
             return L"<stackitem_panel name=\"w\" pos=\"0,0,-0,-0\" direction=\"horizontal\" "
                    L"leftright=\"true\">" +
                    items + L"</stackitem_panel>";
         },
         [](CControlBase*, int) {}},
        {"option_search",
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
         }},
        {"trade_history",
         [](int) { return std::wstring(L"<tradestrategy_buysell_history name=\"w\" pos=\"0,0,-0,-0\"/>"); },
         [](CControlBase* widget, int width) {
             auto* chart = static_cast<CDuiTradeStrategyBuySellHistory*>(widget);
             for (int i = 0; i < width / 2; ++i) {
                 chart->m_vecRecords.push_back(TradeHistoryRecord{0, "", 15.0 + 4.0 * std::sin(i / 9.0)});
             }
             chart->m_dMinPrice = 10.0;
             chart->m_dMaxPrice = 20.0;
             chart->OnPositionChange();
             SlideToEnd(widget);
         }},
        {"cycle_panel",
         [](int width) {
             return L"<cycle_panel name=\"w\" pos=\"0,0," + WideNumber(width) + L",-0\" item-size=\"30\"/>";
         },
         [](CControlBase*, int) {}},
    };
}

void RunWideShape(benchmark::State& state, const WideShape& shape, int n) {
    Ui().RegisterApplicationControls();
    WidePaintCost atN;
    WidePaintCost at4N;
    for (auto _ : state) {
        atN = PaintWideDialog(shape.body(n), [&](CControlBase* widget) { shape.fill(widget, n); });
        at4N = PaintWideDialog(shape.body(4 * n), [&](CControlBase* widget) { shape.fill(widget, 4 * n); });
        if (atN.seconds < 0.0 || at4N.seconds < 0.0) {
            state.SkipWithError("the dialog was not made");
            return;
        }
        state.SetIterationTime(atN.seconds + at4N.seconds);
    }
    state.counters["n"] = n;
    state.counters["n_ms"] = atN.seconds * 1000.0;
    state.counters["4n_ms"] = at4N.seconds * 1000.0;
    state.counters["heap_n_mb"] = atN.heapMb;
    state.counters["heap_4n_mb"] = at4N.heapMb;
}

}  // namespace

int main(int argc, char** argv) {
    static const std::vector<WideShape> shapes = WideShapes();
    for (const WideShape& shape : shapes) {
        benchmark::RegisterBenchmark((std::string("BM_VirtualWidth/") + shape.name).c_str(),
                                     [&shape](benchmark::State& state) { RunWideShape(state, shape, 4000); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
