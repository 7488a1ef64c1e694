/*
 * Wraps the date-time picker window: each call becomes one picker message, and notifications
 * reflected back to the control go to OnChildNotify.
 */
#include "platform/mfc/DateTimeCtrl.h"

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // For a child window the menu argument carries the control's id.
    return CreateEx(0, DATETIMEPICK_CLASSW, L"", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME& date) const {
    // Without a window the caller's date is left untouched.
    if (m_hWnd == nullptr) {
        return GDT_ERROR;
    }
    return static_cast<DWORD>(::SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)));
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME& date) {
    // GDT_VALID is fixed here, so this call sets a date but cannot put the picker into its "no
    // date" state.
    return static_cast<BOOL>(
        ::SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date)));
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR format) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format)));
}

HWND CDateTimeCtrl::GetMonthCalCtrl() const {
    return reinterpret_cast<HWND>(::SendMessageW(m_hWnd, DTM_GETMONTHCAL, 0, 0));
}

LRESULT CDateTimeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The answer of OnChildNotify is the message's result, and the base class does not see the
    // notification.
    if (message == OCM_NOTIFY && lParam != 0) {
        return OnChildNotify(*reinterpret_cast<const NMHDR*>(lParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDateTimeCtrl::OnChildNotify(const NMHDR&) {
    return FALSE;
}
