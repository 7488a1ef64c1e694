#pragma once
// CPopupScrollBar: the vertical scroll bar that menus and drop-down lists keep
// as the first entry of their controls list. It holds a maximum range, a
// current position (0 up to the range) and a page range (0: the bar's own
// length), paints a track with a thumb (from its image as a nine-part picture
// when it has one) and moves the position when the thumb is dragged or the
// track is clicked. The popup reads the position when it paints its rows.
// UI thread only.

#include "ui/toolkit/ControlBaseFont.h"

class CPopupScrollBar : public CControlBaseFont {
public:
    CPopupScrollBar(HWND hWnd, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE);

    static LPCTSTR GetClassNameStatic() { return L"scroll"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scroll"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }

    // Sets the position as given (no clamping) and repaints the bar.
    int SetScrollCurrentPos(int position);
    int SetScrollMaxRange(int maximum);
    // 0 keeps the page automatic (the bar's length).
    int SetScrollPageRange(int page);
    int GetScrollCurrentPos() const { return m_nCurrentPos; }
    int GetScrollMaxRange() const { return m_nMaxRange; }
    int GetScrollPageRange() const;
    CRect GetThumbRect() const;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    int TrackLength() const;
    int ThumbLength() const;

    int m_nMaxRange = 0;
    int m_nCurrentPos = 0;
    int m_nPageRange = 0;
    BOOL m_bDragging = FALSE;
    int m_nDragStartY = 0;
    int m_nDragStartPos = 0;
};
