#pragma once
// CDuiOptionCallPutSearch ("option_search_panel"): the panel of an option
// search view: on black it shows small "買" and "賣" badges that the user
// hovers and clicks to pick the side of an option; names and prices come
// from the layout's children or the owning view. The owner places the
// badges and hears about selection and deselection through two callbacks.
// Each badge look is drawn once per state into two strips. UI thread only.

#include <functional>
#include <memory>
#include <vector>

#include "ui/toolkit/DuiPanel.h"

namespace Gdiplus {
class Bitmap;
}

// One badge, written by the owner.
struct OptionBadge {
    int nLeading = 0;    // not read by the panel
    CString strFirst;    // not read by the panel
    CString strSecond;   // not read by the panel
    int nImage = 0;      // 0 buy ("買"), 1 sell ("賣")
    int nState = 0;      // 0 normal, 1 hover, 2 selected, 3 disabled
    int nBaseState = 0;  // the state after hover or deselection
    RECT rc{};           // content coordinates, before scrolling
    bool bDrawn = false;
    int nTrailing = 0;  // not read by the panel
};

class CDuiOptionCallPutSearch : public CDuiPanel {
public:
    CDuiOptionCallPutSearch(HWND hWnd, CDuiObject* parent);
    ~CDuiOptionCallPutSearch() override;

    static LPCTSTR GetClassNameStatic() { return L"option_search_panel"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"option_search_panel"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    // A bar moved, by whatever route: the columns draw again where it stands.
    void OnScrollBarMoved(CControlBase* bar) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    int GetScrollOffsetY() override { return m_nDrawnOffsetY; }

    // ---- What the owner supplies ----------------------------------------------
    std::vector<OptionBadge>& Badges() { return m_vecBadges; }
    void SetLineCount(int count) {
        m_nLineCount = count;
        UpdateControl(TRUE);
    }
    void SetWheelStep(int step) { m_nWheelStep = step; }
    // The vertical scroll position, kept by the owner.
    void SetStoredOffsetY(int offset) { m_nDrawnOffsetY = offset; }
    std::function<void(std::vector<OptionBadge>*)> m_fnSelect;
    std::function<void()> m_fnDeselect;

    // The strips of the four looks of each badge (buy, sell); null when
    // they could not be made.
    Gdiplus::Bitmap* GetBadgeStrip(int image) const;
    int GetBadgeWidth() const { return m_nBadgeWidth; }
    int GetBadgeHeight() const { return m_nBadgeHeight; }

protected:
    void BuildBadgeImages();
    // A mouse point as a place in the content.
    CPoint HitPosition(CPoint point) const;

    int m_nBadgeWidth = 24;
    int m_nBadgeHeight = 24;
    int m_nLineCount = 0;
    std::vector<OptionBadge> m_vecBadges;
    std::unique_ptr<Gdiplus::Bitmap> m_pBuyStrip;
    std::unique_ptr<Gdiplus::Bitmap> m_pSellStrip;
    int m_nWheelStep = 1;
    CRect m_rcImageHeld;  // the part of the image the kept picture holds
};
