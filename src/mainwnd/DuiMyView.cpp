/*
 * Fills a layout control with a native window obtained from registered source functions. OnInit
 * asks the sources in order, using the type and parameter that SetAttribute stored before, and
 * hosts the first window given. The host and its window then go into two process-wide lists, and
 * the destructor takes both out again. The lists are kept in step by position, so code that adds
 * or removes an entry in one must do the same in the other.
 */
#include "mainwnd/DuiMyView.h"

#include <algorithm>

#include "platform/mfc/Wnd.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiMyView> g_myViewSlot(DuiControlTable::Application);

// Process-wide, UI thread only.
std::vector<CDuiMyView::ViewSource>& ViewSources() {
    static std::vector<CDuiMyView::ViewSource> sources;
    return sources;
}

std::vector<CWnd*>& HostedWindows() {
    static std::vector<CWnd*> windows;
    return windows;
}

std::vector<CDuiMyView*>& ViewHosts() {
    static std::vector<CDuiMyView*> hosts;
    return hosts;
}

}  // namespace

void CDuiMyView::AddViewSource(ViewSource source) {
    // An empty function is dropped here, because OnInit calls the stored sources without testing
    // them.
    if (source) {
        ViewSources().push_back(std::move(source));
    }
}

void CDuiMyView::ClearViewSources() {
    ViewSources().clear();
}

const std::vector<CWnd*>& CDuiMyView::GetHostedWindows() {
    return HostedWindows();
}

const std::vector<CDuiMyView*>& CDuiMyView::GetViewHosts() {
    return ViewHosts();
}

CDuiMyView* CDuiMyView::FindHostOfWindow(HWND hwnd) {
    // A hosted object without a window also reports a null handle, so a null argument could match
    // the wrong host.
    if (hwnd == nullptr) {
        return nullptr;
    }
    const std::vector<CWnd*>& windows = HostedWindows();
    for (std::size_t i = 0; i < windows.size() && i < ViewHosts().size(); ++i) {
        if (windows[i] != nullptr && windows[i]->GetSafeHwnd() == hwnd) {
            return ViewHosts()[i];
        }
    }
    return nullptr;
}

CDuiMyView::CDuiMyView(HWND hWnd, CDuiObject* parent) : CDuiNativeWnd(hWnd, parent) {}

CDuiMyView::~CDuiMyView() {
    std::vector<CDuiMyView*>& hosts = ViewHosts();
    const auto found = std::find(hosts.begin(), hosts.end(), this);
    // A control whose OnInit never ran is in neither list.
    if (found != hosts.end()) {
        // The position must be taken before the erase, which invalidates the iterator.
        const auto index = found - hosts.begin();
        hosts.erase(found);
        std::vector<CWnd*>& windows = HostedWindows();
        if (index < static_cast<std::ptrdiff_t>(windows.size())) {
            windows.erase(windows.begin() + index);
        }
    }
}

BOOL CDuiMyView::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"myview") {
        return TRUE;
    }
    return CDuiNativeWnd::IsClassName(className);
}

HRESULT CDuiMyView::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiNativeWnd::SetAttribute(name, value, loading);
    // The base class has first call: a name it accepts never reaches the three below.
    if (hr >= 0) {
        return hr;
    }
    CString* target = name == L"type"          ? &m_strType
                      : name == L"param"       ? &m_strParam
                      : name == L"user_delete" ? &m_strUserDelete
                                               : nullptr;
    if (target == nullptr) {
        return E_FAIL;
    }
    CString text = value;
    ParseDuiString(text);
    *target = text;
    return 1;
}

int CDuiMyView::OnInit() {
    if (m_strUserDelete == L"1") {
        SetClosesItself(true);
    }
    CWnd* parent = GetParentDialogWnd();
    CWnd* view = nullptr;
    // A source may change the list: walk a copy.
    const std::vector<ViewSource> sources = ViewSources();
    for (const ViewSource& source : sources) {
        view = source(parent, m_strType, m_strParam);
        if (view != nullptr) {
            break;
        }
    }
    SetNativeWnd(view);
    ViewHosts().push_back(this);
    // This entry is added even when no source answered, possibly as null, so that the positions
    // still match.
    HostedWindows().push_back(GetNativeWnd());
    // A view in a hidden panel (the order bar) shows when its panel does;
    // shown at once it would cover what lies under the panel.
    SetWindowVisible(IsControlVisible());
    return 1;
}

void CDuiMyView::OnDragStart() {
    SetWindowVisible(FALSE);
}

void CDuiMyView::OnDragEnd() {
    SetWindowVisible(IsControlVisible());
}
