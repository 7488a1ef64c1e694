/*
 * Turns wheel turns and WM_VSCROLL into scroll requests to the owner, so the native edit does not
 * act on WM_VSCROLL itself.
 */
#include "ui/controls/ScrollEdit.h"

#include "ui/controls/DuiEdit.h"

void CScrollEdit::OnChar(UINT character, UINT repeat, UINT flags) {
    if (character == VK_RETURN) {
        return;
    }
    CEdit::OnChar(character, repeat, flags);
}

BOOL CScrollEdit::OnMouseWheel(UINT flags, short delta, CPoint point) {
    PostMessage(WM_VSCROLL, delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    return CColorEdit::OnMouseWheel(flags, delta, point);
}

LRESULT CScrollEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        if (m_pOwner != nullptr && m_pOwner->IsClassName(L"scrolledit")) {
            m_pOwner->OnControlScroll(TRUE, LOWORD(wParam), CPoint(0, 0), 0);
        }
        return 0;
    }
    return CColorEdit::WindowProc(message, wParam, lParam);
}

void CScrollEdit::OnLButtonDown(UINT flags, CPoint point) {
    // The handle is kept in a local because the base call can end with the window destroyed; the
    // owner is read only while it still exists.
    const HWND hwnd = m_hWnd;
    CColorEdit::OnLButtonDown(flags, point);
    if (::IsWindow(hwnd) && m_pOwner != nullptr) {
        m_pOwner->SendMessage(MSG_EDIT_MOUSE, 2, 1);
    }
}
