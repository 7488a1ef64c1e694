/*
 * Turns the shared scroll bar base into one that runs from left to right. It fixes the direction,
 * the arrows and the image grid, and hands painting and the mouse on to the base's bar routines.
 * Both constructors do the same set-up, so a change to one belongs in the other too.
 */
#include "ui/controls/DuiScrollHorizontal.h"

#include "ui/toolkit/DuiControlFactory.h"

namespace {
DuiControlRegistration<CDuiScrollHorizontal> g_scrollHorizontalSlot(DuiControlTable::Builtin);
}  // namespace

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* parent) : CDuiScroll(hWnd, parent) {
    // The direction goes in first, so that creating the arrows and the refresh already find a
    // horizontal bar.
    m_bHorizontal = TRUE;
    CreateArrows(SCROLL_ARROW_LEFT, SCROLL_ARROW_RIGHT);
    RefreshScrollBar(FALSE);
}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible)
    : CDuiScroll(hWnd, parent, id, rc, visible) {
    m_bHorizontal = TRUE;
    CreateArrows(SCROLL_ARROW_LEFT, SCROLL_ARROW_RIGHT);
    RefreshScrollBar(FALSE);
}

BOOL CDuiScrollHorizontal::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"scrollh") {
        return TRUE;
    }
    return CDuiScroll::IsClassName(className);
}

HRESULT CDuiScrollHorizontal::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiScroll::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    // The base names its arrow images up and down; here left takes the up place and right the down
    // place.
    if (name == L"leftimg") {
        return SetArrowUpImage(value, loading);
    }
    if (name == L"rightimg") {
        return SetArrowDownImage(value, loading);
    }
    return E_FAIL;
}

void CDuiScrollHorizontal::DrawControl(CDC& dc, CRect) {
    DrawBar(dc);
}

BOOL CDuiScrollHorizontal::OnControlMouseMove(UINT, CPoint point) {
    return MoveOverBar(point);
}

BOOL CDuiScrollHorizontal::OnControlLButtonDown(UINT, CPoint point) {
    return PressBar(point);
}

// The horizontal bar reports no end on release.
BOOL CDuiScrollHorizontal::OnControlLButtonUp(UINT, CPoint point) {
    return ReleaseBar(point);
}

BOOL CDuiScrollHorizontal::SetImage(const CString& file) {
    if (!CDuiScroll::SetImage(file)) {
        return FALSE;
    }
    // Done only after a load that worked: an image of 30 by 40 pixels gives cells of 10 by 10.
    SetCellGrid(3, 4);
    return TRUE;
}

BOOL CDuiScrollHorizontal::SetImageResource(UINT resourceId, const CString& resourceType) {
    if (!CDuiScroll::SetImageResource(resourceId, resourceType)) {
        return FALSE;
    }
    SetCellGrid(3, 4);
    return TRUE;
}
