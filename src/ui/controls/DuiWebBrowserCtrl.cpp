/*
 * Hosts a web browser ActiveX control as a toolkit control and routes its events. The class id set
 * in InitClsid selects the object, and AdviseEvents hands the browser its host flags and the site
 * that receives its events. Those events arrive in the site's Invoke, which either forwards them
 * to the owning control as messages or answers them itself. Navigation and attribute changes go
 * straight to the browser and need it to exist.
 */
#include "ui/controls/DuiWebBrowserCtrl.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiWebBrowserCtrl> g_webBrowserSlot(DuiControlTable::Builtin);

}  // namespace

HRESULT CWebBrowserCtrl::Invoke(int dispatchId, WebBrowserEventArgs* args) {
    // With "invoke" enabled the owner decides everything: the dispatch id becomes the message
    // number, the arguments travel in wParam, and the message's result is returned as the event's
    // result.
    auto* owner = dynamic_cast<CDuiWebBrowserCtrl*>(GetOwner());
    if (owner != nullptr && owner->IsInvoke()) {
        return static_cast<HRESULT>(
            owner->SendMessage(static_cast<UINT>(dispatchId), reinterpret_cast<WPARAM>(args), 0));
    }
    switch (dispatchId) {
        case DISPID_FILEDOWNLOAD:
            // Clearing cancel lets the download go ahead.
            if (args != nullptr && args->cancel != nullptr) {
                *args->cancel = FALSE;
            }
            return S_OK;
        case DISPID_STATUSTEXTCHANGE:
        case DISPID_DOWNLOADCOMPLETE:
        case DISPID_COMMANDSTATECHANGE:
        case DISPID_DOWNLOADBEGIN:
        case DISPID_PROGRESSCHANGE:
        case DISPID_PROPERTYCHANGE:
        case DISPID_TITLECHANGE:
        case DISPID_BEFORENAVIGATE2:
        case DISPID_NEWWINDOW2:
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_ONQUIT:
        case DISPID_DOCUMENTCOMPLETE:
        case DISPID_NEWWINDOW3:
            return S_OK;
        default:
            return E_NOTIMPL;
    }
}

BOOL CDuiWebBrowserCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"webbrowser") {
        return TRUE;
    }
    return CDuiActiveX::IsClassName(className);
}

BOOL CDuiWebBrowserCtrl::EnableEvent(const CString& name) {
    if (CDuiActiveX::EnableEvent(name)) {
        return TRUE;
    }
    if (name == L"invoke") {
        m_bInvoke = true;
        return TRUE;
    }
    return FALSE;
}

HRESULT CDuiWebBrowserCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiActiveX::SetAttribute(name, value, loading);
    IWebBrowser2* browser = GetBrowser();
    // Without a browser nothing is pushed here; AdviseEvents passes the flags later.
    if (hr >= 0 && browser != nullptr && (name == L"show-contextmenu" || name == L"show-scroll")) {
        browser->SetHostFlags(IsShowContextMenu(), IsShowScroll());
    }
    return hr;
}

void CDuiWebBrowserCtrl::InitClsid() {
    CLSID clsid{};
    CLSIDFromString(L"{8856F961-340A-11D0-A96B-00C04FD705A2}", &clsid);
    SetClsid(clsid);
}

void CDuiWebBrowserCtrl::AdviseEvents() {
    IWebBrowser2* browser = GetBrowser();
    if (browser != nullptr) {
        browser->SetHostFlags(IsShowContextMenu(), IsShowScroll());
        browser->Advise(dynamic_cast<CWebBrowserCtrl*>(GetSite()));
    }
}

// Returns -1 when there is no browser, otherwise the browser's own result.
int CDuiWebBrowserCtrl::Navigate(const CString& url) {
    IWebBrowser2* browser = GetBrowser();
    if (browser == nullptr) {
        return -1;
    }
    CString address = url;
    if (address.Left(7) == L"file://") {
        address = address.Mid(7);
        // A path without a drive or root is one of the program folder.
        if (address.Find(L':') < 0 && address.Left(1) != L"/") {
            address = DuiSystem::GetExePath() + address;
        }
    }
    return browser->Navigate(address);
}
