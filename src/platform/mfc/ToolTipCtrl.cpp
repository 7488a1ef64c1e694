/*
 * Wraps the tooltip control's TTM_ messages. A tool is known by its window handle and id together,
 * which MakeToolInfo packs, so deleting, retitling or moving a tool must pass the pair it was
 * added with. Create has to succeed first, since the other methods send to the window it makes.
 */
#include "platform/mfc/ToolTipCtrl.h"

namespace {

TOOLINFOW MakeToolInfo(CWnd* window, UINT_PTR id) {
    TOOLINFOW info;
    info.hwnd = window ? window->m_hWnd : nullptr;
    info.uId = id;
    return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                    parent ? parent->m_hWnd : nullptr, nullptr);
}

void CToolTipCtrl::Activate(BOOL activate) {
    SendMessage(TTM_ACTIVATE, activate, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT rect, UINT_PTR id) {
    TOOLINFOW info = MakeToolInfo(window, id);
    info.lpszText = const_cast<LPWSTR>(text);
    if (rect) {
        info.rect = *rect;
    } else if (window) {
        // The client rectangle is taken once, here: after the window is resized, the tool needs
        // SetToolRect to follow it.
        window->GetClientRect(&info.rect);
    }
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
    TOOLINFOW info = MakeToolInfo(window, id);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id) {
    TOOLINFOW info = MakeToolInfo(window, id);
    info.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect) {
    TOOLINFOW info = MakeToolInfo(window, id);
    // Unlike in AddTool, the rectangle is required: it is read without a test for null.
    info.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::RelayEvent(LPMSG msg) {
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

int CToolTipCtrl::GetMaxTipWidth() const {
    return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH, 0, 0));
}

void CToolTipCtrl::SetDelayTime(UINT delay) {
    // From this one value the control derives its initial, reshow and display times together; the
    // other overload sets one of them.
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay));
}

void CToolTipCtrl::SetDelayTime(DWORD which, int delay) {
    SendMessage(TTM_SETDELAYTIME, which, delay);
}

int CToolTipCtrl::GetToolCount() const {
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT, 0, 0));
}

void CToolTipCtrl::Pop() {
    SendMessage(TTM_POP, 0, 0);
}
