#pragma once
// CDuiFlashOrderQuoteDetailItem ("flashorder_quotedetail_item"): one row of
// a flash-order price ladder: five equal zones (buy orders, buy quantity,
// price, sell quantity, sell orders), each with its text and colours, two
// marks in the corners of the price zone and an optional line along the
// bottom. A click, double click or right click on a zone is reported to the
// parent with the zone id. The owning view writes the texts and the mark
// colours. UI thread only.

#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/ControlBaseFont.h"

namespace Gdiplus {
class Graphics;
class Font;
class StringFormat;
}  // namespace Gdiplus

// One zone of the last paint, in the coordinates of the control's rectangle.
struct FlashOrderZone {
    int nZone = 0;  // 0 buy orders, 1 buy quantity, 2 price, 3 sell quantity, 4 sell orders
    RECT rc{};
};

class CDuiFlashOrderQuoteDetailItem : public CControlBaseFont {
public:
    CDuiFlashOrderQuoteDetailItem(HWND hWnd, CDuiObject* parent);
    ~CDuiFlashOrderQuoteDetailItem() override = default;

    static LPCTSTR GetClassNameStatic() { return L"flashorder_quotedetail_item"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"flashorder_quotedetail_item"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;

    // ---- What the owner writes, then asks for a rebuild ----------------------
    CString m_strBuyOrder;
    CString m_strBuyQuantity;
    CString m_strPrice;
    CColor m_clrPriceText;
    CString m_strSellQuantity;
    CString m_strSellOrder;
    CString m_strUpperMark;
    CColor m_clrUpperMark;
    CString m_strLowerMark;
    CColor m_clrLowerMark;

    const std::vector<FlashOrderZone>& GetZones() const { return m_vecZone; }
    int GetBackgroundPercent() const { return m_nBkTransparent; }

protected:
    // The right edges of zones 0 to 3 for a row of the width.
    static void ZoneEdges(int width, int edges[4]);
    // The zone under a point, or -1.
    int ZoneAt(CPoint point) const;
    // The common start of both button presses; false when not taken.
    bool Press(CPoint point);
    // The common end of both button releases with the message it reports.
    BOOL ReleaseWith(CPoint point, UINT message);
    // One zone's text in its colour, with the row's format.
    void DrawZoneText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                      const Gdiplus::StringFormat& format, const CString& text, CColor& colour, int left,
                      int right, int height);
    void DrawMarks(Gdiplus::Graphics& graphics, int left, int right, int height);
    // Rebuilds the zone list from the row's place on screen.
    void RebuildZones();

    int m_nSingleLine = 0;
    bool m_bBackgroundSet = false;
    CColor m_clrBackground;
    int m_nPressed = 0;  // 2 while a button is held
    int m_nBkTransparent = 0;
    CColor m_clrBuyQuantityBk;
    CColor m_clrPriceBk;
    CColor m_clrSellQuantityBk;
    CColor m_clrBuyOrderText;
    CColor m_clrBuyQuantityText;
    CColor m_clrSellQuantityText;
    CColor m_clrSellOrderText;
    CString m_strMarkFont;
    int m_nMarkFontSize = 0;
    int m_nMarkFontStyle = 0;
    int m_nLineHeight = 0;
    CColor m_clrLine;
    std::vector<FlashOrderZone> m_vecZone;
    int m_nPressedZone = -1;
};
