/*
 * Drives the rich edit window class by sending messages to m_hWnd, so Create must succeed first.
 * Results come straight from the control, narrowed to the return type. OCM_NOTIFY messages go to
 * OnChildNotify, which a derived class can override.
 */
#include "platform/mfc/RichEditCtrl.h"

#include "platform/window/Message.h"

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, MSFTEDIT_CLASS, L"", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != nullptr ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Positions count characters and end is exclusive; 0 and -1 select the whole text.
void CRichEditCtrl::SetSel(long start, long end) {
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

// With nothing selected the text is inserted at the caret.
void CRichEditCtrl::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    ::SendMessageW(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

// The structure goes to the control as it is, so the caller must fill in cbSize and set dwMask for
// the fields that count.
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2W& format) {
    return static_cast<BOOL>(
        ::SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2W& format) {
    return static_cast<BOOL>(
        ::SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

// A nonzero systemColour makes the control ignore colour. The previous background colour is
// returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL systemColour, COLORREF colour) {
    return static_cast<COLORREF>(::SendMessageW(m_hWnd, EM_SETBKGNDCOLOR, static_cast<WPARAM>(systemColour),
                                                static_cast<LPARAM>(colour)));
}

DWORD CRichEditCtrl::GetEventMask() const {
    return static_cast<DWORD>(::SendMessageW(m_hWnd, EM_GETEVENTMASK, 0, 0));
}

// Replaces the whole mask and returns the old one. To add an event, combine its bit with
// GetEventMask() first.
DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
    return static_cast<DWORD>(::SendMessageW(m_hWnd, EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
}

int CRichEditCtrl::GetLineCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0));
}

void CRichEditCtrl::HideSelection(BOOL hide, BOOL permanent) {
    ::SendMessageW(m_hWnd, EM_HIDESELECTION, static_cast<WPARAM>(hide), static_cast<LPARAM>(permanent));
}

long CRichEditCtrl::GetTextLength() const {
    return static_cast<long>(::SendMessageW(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// The control answers with an EN_REQUESTRESIZE notification, which it sends only if the event mask
// includes ENM_REQUESTRESIZE.
void CRichEditCtrl::RequestResize() {
    ::SendMessageW(m_hWnd, EM_REQUESTRESIZE, 0, 0);
}

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A zero lParam has no header to read, so that message takes the base path.
    if (message == OCM_NOTIFY && lParam != 0) {
        return OnChildNotify(*reinterpret_cast<const NMHDR*>(lParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CRichEditCtrl::OnChildNotify(const NMHDR&) {
    return FALSE;
}
