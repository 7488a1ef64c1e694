#pragma once
// CDuiTradeStrategyBuySellHistory ("tradestrategy_buysell_history"): the
// price history of a trading strategy as a thin line over a grid, with
// round markers where the strategy traded, labels along the bottom, price
// labels in a 40-pixel strip on the right, and a horizontal scroll bar when
// the history is wider than the control. The owning view writes the data,
// then repositions the control to lay it out. UI thread only.

#include <map>
#include <string>
#include <vector>

#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/DuiPanel.h"

namespace Gdiplus {
class Graphics;
class Font;
class Brush;
}  // namespace Gdiplus

// One price sample, in time order.
struct TradeHistoryRecord {
    long long nLeading = 0;  // not read by the chart
    std::string strText;     // not read by the chart
    double dPrice = 0.0;
};

// One label under the plot.
struct TradeHistoryAxisLabel {
    int nLeading = 0;  // not read by the chart
    CString strFirst;  // shown in front of the second text when asked for
    CString strSecond;
    int nPointIndex = 0;
};

// One trade: where it sits and which side it was.
struct TradeHistoryMarker {
    int nPointIndex = 0;
    int nKind = 0;  // 0 or 1; other kinds are not drawn
};

class CDuiTradeStrategyBuySellHistory : public CDuiPanel {
public:
    CDuiTradeStrategyBuySellHistory(HWND hWnd, CDuiObject* parent);
    ~CDuiTradeStrategyBuySellHistory() override = default;

    static LPCTSTR GetClassNameStatic() { return L"tradestrategy_buysell_history"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"tradestrategy_buysell_history"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    // Drawn at the bars' offsets whether or not the content overflows: a
    // bar that moved draws the content again.
    void OnScrollBarMoved(CControlBase* bar) override {
        CDuiPanel::OnScrollBarMoved(bar);
        UpdateControl(TRUE);
    }
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;
    int GetScrollOffsetX() override;

    // Lays the records out as points of the plot.
    void LayoutPoints();

    // ---- The owner's data ---------------------------------------------------------
    std::vector<TradeHistoryRecord> m_vecRecords;
    std::vector<TradeHistoryAxisLabel> m_vecAxisLabels;
    bool m_bShowFirstText = false;
    double m_dMaxPrice = 0.0;
    double m_dMinPrice = 0.0;
    std::vector<CString> m_vecPriceLabels;
    std::map<std::string, TradeHistoryMarker> m_mapMarkers;
    std::string m_strSelectedMarker;

    float GetXStep() const { return m_fXStep; }
    const std::vector<Gdiplus::PointF>& GetPoints() const { return m_vecPoints; }

protected:
    // The height of the horizontal bar while it shows, else 0.
    int BarHeight() const;
    void DrawGridAndLabels(Gdiplus::Graphics& graphics, const Gdiplus::Font& font);
    void DrawAxisLabel(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::Brush& brush,
                       const TradeHistoryAxisLabel& label, float bottom, Gdiplus::RectF& previous);
    // The line, and the markers that reach the shown part (chart
    // coordinates).
    void DrawPriceLineAndMarkers(Gdiplus::Graphics& graphics, const CRect& shown);

    float m_fXStep = 2.0f;
    std::vector<Gdiplus::PointF> m_vecPoints;
};
