/*
 * Wraps the system edit control: the methods pack their arguments into edit messages and unpack
 * the answers, and the text, selection and undo state stay in the control. In the other direction,
 * WindowProc receives the notifications and colour requests reflected back to the edit and hands
 * them to OnChildNotify and CtlColor, which a derived class can override. The methods use m_hWnd
 * directly, so the window has to be created first.
 */
#include "platform/mfc/Edit.h"

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return Create(style, rect, parent ? parent->GetSafeHwnd() : nullptr, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    return CreateEx(0, WC_EDITW, L"", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// The control writes both positions through the pointers as full 32-bit values, so this form also
// serves long texts.
void CEdit::GetSel(int& start, int& end) const {
    DWORD first = 0;
    DWORD last = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

DWORD CEdit::GetSel() const {
    // The start is in the low word and the end in the high word. Each has only 16 bits, so
    // positions above 65535 need the other GetSel.
    return static_cast<DWORD>(::SendMessageW(m_hWnd, EM_GETSEL, 0, 0));
}

// A range of 0 to -1 selects the whole text, and a start of -1 removes the selection.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    // Setting the selection does not scroll by itself; the caret is brought into view by this
    // second message.
    if (!noScroll) {
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
    }
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    ::SendMessageW(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

// A limit of 0 stands for the control's largest limit, not for an empty text.
void CEdit::LimitText(int limit) {
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

// A mask of 0 shows the text itself again.
void CEdit::SetPasswordChar(TCHAR mask) {
    ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(mask), 0);
}

TCHAR CEdit::GetPasswordChar() const {
    return static_cast<TCHAR>(::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0));
}

int CEdit::GetLineCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_GETLINECOUNT, 0, 0));
}

int CEdit::GetFirstVisibleLine() const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0));
}

// The message takes the characters first and the lines second, the reverse of this method's
// parameters.
void CEdit::LineScroll(int lines, int characters) {
    ::SendMessageW(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(characters), static_cast<LPARAM>(lines));
}

// A line of -1 means the line with the caret. The result is the position of that line's first
// character in the whole text.
int CEdit::LineIndex(int line) const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

// An index of -1 means the line where the selection starts, or the caret's line without a
// selection.
int CEdit::LineFromChar(int index) const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0));
}

int CEdit::CharFromPos(CPoint point) const {
    return static_cast<int>(::SendMessageW(
        m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y))));
}

CPoint CEdit::PosFromChar(UINT index) const {
    const LRESULT at = ::SendMessageW(m_hWnd, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    // Going through short keeps the sign, as a character scrolled out of view has negative
    // coordinates: 0xFFF6 becomes -10, not 65526.
    return CPoint(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
}

BOOL CEdit::CanUndo() const {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0));
}

BOOL CEdit::Undo() {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, EM_UNDO, 0, 0));
}

void CEdit::EmptyUndoBuffer() {
    ::SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
}

void CEdit::Copy() {
    ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
}

void CEdit::Cut() {
    ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
}

void CEdit::Paste() {
    ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
}

void CEdit::Clear() {
    ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The high word of wParam is the EN_* code.
    if (message == OCM_COMMAND) {
        return OnChildNotify(HIWORD(wParam));
    }
    // A read-only or disabled edit asks for its colours with the static message, so both kinds
    // arrive here and CtlColor is told which. The brush is the message's result.
    if (message == OCM_CTLCOLOREDIT || message == OCM_CTLCOLORSTATIC) {
        return reinterpret_cast<LRESULT>(CtlColor(
            reinterpret_cast<HDC>(wParam), message == OCM_CTLCOLOREDIT ? CTLCOLOR_EDIT : CTLCOLOR_STATIC));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CEdit::OnChildNotify(UINT) {
    return FALSE;
}

HBRUSH CEdit::CtlColor(HDC, UINT) {
    return nullptr;
}
