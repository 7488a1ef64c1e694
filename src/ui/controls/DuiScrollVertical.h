#pragma once
// CDuiScrollVertical ("scrollv"): the vertical scroll bar. Its bar image is a
// grid of 4 columns (track, thumb normal, hover, dragged) by 3 rows (top cap,
// middle, bottom cap). UI thread only.

#include "ui/controls/DuiScroll.h"

class CDuiScrollVertical : public CDuiScroll {
public:
    CDuiScrollVertical(HWND hWnd, CDuiObject* parent);
    CDuiScrollVertical(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible = TRUE);

    static LPCTSTR GetClassNameStatic() { return L"scrollv"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scrollv"; }
    LPCTSTR GetBaseClassName() override { return L"scroll"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL SetImage(const CString& file) override;
    BOOL SetImageResource(UINT resourceId, const CString& resourceType) override;

    // Pixels left free on both sides of the thumb across the bar.
    void SetTrackInset(int inset) { m_nTrackInset = inset; }
    void SetMinThumbLength(int length) { m_nMinThumbLength = length; }
    // The position when the left button went down on the bar, -1 otherwise;
    // the scroll edit follows and advances it while the bar is dragged.
    int GetPressPosition() const { return m_nPressPosition; }
    void SetPressPosition(int position) { m_nPressPosition = position; }

protected:
    int MinThumbLength() const override { return m_nMinThumbLength; }
    int TrackInset() const override { return m_nTrackInset; }

private:
    int m_nTrackInset = 0;
    int m_nMinThumbLength = 100;
    int m_nPressPosition = -1;
};
