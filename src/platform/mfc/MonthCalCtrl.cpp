/*
 * Drives the month calendar window class through messages sent to m_hWnd, so Create must succeed
 * before the selection and colour calls can work; OCM_NOTIFY messages go to OnChildNotify.
 */
#include "platform/mfc/MonthCalCtrl.h"

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    // CreateEx takes a width and height, so they are derived from the edges; for a child window
    // the menu argument carries the control id.
    return CreateEx(0, MONTHCAL_CLASSW, L"", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME& date) const {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&date)));
}

BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME& date) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&date)));
}

COLORREF CMonthCalCtrl::SetColor(int part, COLORREF color) {
    return static_cast<COLORREF>(
        ::SendMessageW(m_hWnd, MCM_SETCOLOR, static_cast<WPARAM>(part), static_cast<LPARAM>(color)));
}

LRESULT CMonthCalCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == OCM_NOTIFY && lParam != 0) {
        // The result of OnChildNotify becomes the message result, and the base class does not see
        // the notification.
        return OnChildNotify(*reinterpret_cast<const NMHDR*>(lParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CMonthCalCtrl::OnChildNotify(const NMHDR&) {
    return FALSE;
}
