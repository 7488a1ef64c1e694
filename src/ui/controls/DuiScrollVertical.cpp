/*
 * Turns the shared scroll bar base into one that runs from top to bottom, and adds two things for
 * its parent. It notes the position at which a press began, and it reports a release that leaves
 * the bar at either end. The drag in between is the base's work.
 */
#include "ui/controls/DuiScrollVertical.h"

#include "ui/toolkit/DuiControlFactory.h"

namespace {
DuiControlRegistration<CDuiScrollVertical> g_scrollVerticalSlot(DuiControlTable::Builtin);
}  // namespace

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* parent) : CDuiScroll(hWnd, parent) {
    CreateArrows(SCROLL_ARROW_UP, SCROLL_ARROW_DOWN);
    // By now virtual calls reach this class's MinThumbLength and TrackInset, which they would not
    // do from the base constructor.
    RefreshScrollBar(FALSE);
}

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* parent, UINT id, CRect rc, BOOL visible)
    : CDuiScroll(hWnd, parent, id, rc, visible) {
    CreateArrows(SCROLL_ARROW_UP, SCROLL_ARROW_DOWN);
    RefreshScrollBar(FALSE);
}

BOOL CDuiScrollVertical::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"scrollv") {
        return TRUE;
    }
    return CDuiScroll::IsClassName(className);
}

HRESULT CDuiScrollVertical::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiScroll::SetAttribute(name, value, loading);
    // Only E_FAIL leads on to the names below; another failure code goes back as it is.
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"upimg") {
        return SetArrowUpImage(value, loading);
    }
    if (name == L"downimg") {
        return SetArrowDownImage(value, loading);
    }
    return E_FAIL;
}

void CDuiScrollVertical::DrawControl(CDC& dc, CRect) {
    DrawBar(dc);
}

BOOL CDuiScrollVertical::OnControlMouseMove(UINT, CPoint point) {
    return MoveOverBar(point);
}

BOOL CDuiScrollVertical::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bActive && !m_bIsDisable) {
        // Taken before PressBar, so that a move made by the press itself is not in it.
        m_nPressPosition = m_nCurrentPos;
    }
    return PressBar(point);
}

BOOL CDuiScrollVertical::OnControlLButtonUp(UINT, CPoint point) {
    // Cleared before ReleaseBar is asked, so the press is over even when that answers FALSE.
    m_nPressPosition = -1;
    if (!ReleaseBar(point)) {
        return FALSE;
    }
    // The last argument tells the end: 1 for position 0, 2 for the maximum. With a range of 0 both
    // tests would hold, and only 1 is sent.
    if (m_nCurrentPos == 0) {
        SendMessage(MSG_SCROLL_END, 0, 1);
    } else if (m_nCurrentPos == m_nMaxRange) {
        SendMessage(MSG_SCROLL_END, 0, 2);
    }
    return TRUE;
}

BOOL CDuiScrollVertical::SetImage(const CString& file) {
    if (!CDuiScroll::SetImage(file)) {
        return FALSE;
    }
    SetCellGrid(4, 3);
    return TRUE;
}

BOOL CDuiScrollVertical::SetImageResource(UINT resourceId, const CString& resourceType) {
    if (!CDuiScroll::SetImageResource(resourceId, resourceType)) {
        return FALSE;
    }
    SetCellGrid(4, 3);
    return TRUE;
}
