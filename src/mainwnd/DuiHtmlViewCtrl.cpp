/*
 * Creates a web page window for a layout control, gives it a font and hands it to the base class,
 * which then hosts it.
 */
#include "mainwnd/DuiHtmlViewCtrl.h"

#include <memory>

#include "mainwnd/HtmlWebView.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiHtmlViewCtrl> g_htmlViewSlot(DuiControlTable::Application);

}  // namespace

CDuiHtmlViewCtrl::CDuiHtmlViewCtrl(HWND hWnd, CDuiObject* parent)
    : CDuiNativeWnd(hWnd, parent), m_pParentObject(parent) {}

CDuiHtmlViewCtrl::~CDuiHtmlViewCtrl() {
    // The view goes first: it still has the font.
    DestroyNativeWnd();
}

BOOL CDuiHtmlViewCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"htmlviewctrl") {
        return TRUE;
    }
    return CDuiNativeWnd::IsClassName(className);
}

CHtmlWebView* CDuiHtmlViewCtrl::GetHtmlView() const {
    return dynamic_cast<CHtmlWebView*>(GetNativeWnd());
}

int CDuiHtmlViewCtrl::OnInit() {
    CWnd* dialog = GetParentDialogWnd();
    if (dialog == nullptr) {
        return 1;  // nowhere to show a window yet
    }
    auto view = std::make_unique<CHtmlWebView>();
    // The unique_ptr still owns the view here, so a failed Create frees it. OnInit answers 1 on
    // every path, so success shows only in GetHtmlView.
    if (!view->Create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, dialog, GetID(), nullptr)) {
        return 1;
    }
    m_font.CreateFont(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                      CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微軟正黑體");
    // WM_SETFONT passes only the handle; m_font keeps owning the font and has to outlive the
    // window.
    view->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), TRUE);
    view->SetParentObject(m_pParentObject);
    CHtmlWebView* raw = view.release();
    // A refused window stays this method's to clean up: the native window is destroyed first, then
    // the object.
    if (!SetNativeWnd(raw)) {
        raw->DestroyWindow();
        delete raw;
        return 1;
    }
    // Attaching hides the window; nothing shows it later, so it follows the
    // control's visibility now.
    SetWindowVisible(IsControlVisible());
    return 1;
}
