#pragma once
// CDuiScrollHorizontal ("scrollh"): the horizontal scroll bar. Its bar image
// is a grid of 3 columns (left cap, middle, right cap) by 4 rows (track,
// thumb normal, hover, dragged). UI thread only.

#include "ui/controls/DuiScroll.h"

class CDuiScrollHorizontal : public CDuiScroll {
public:
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* parent);
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible = TRUE);

    static LPCTSTR GetClassNameStatic() { return L"scrollh"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scrollh"; }
    LPCTSTR GetBaseClassName() override { return L"scroll"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL SetImage(const CString& file) override;
    BOOL SetImageResource(UINT resourceId, const CString& resourceType) override;
};
