/*
 * Hosts an ActiveX object in a layout control and ties its life to a site object. Attributes
 * choose the class and address; CreateControl then makes the object, attaches a site, activates
 * it, connects events and navigates, in that order. Creation starts from the class attribute, from
 * switching delay off, or from the first rectangle the control receives. ReleaseControl undoes it
 * all and also runs before each new creation and on destruction.
 */
#include "ui/controls/DuiActiveX.h"

#include "platform/string/Numeric.h"
#include "platform/window/Window.h"
#include "ui/controls/ActiveXCtrl.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiActiveX> g_activeXSlot(DuiControlTable::Builtin);

constexpr int kMaxClsidLength = 99;

// "1" and "true" switch on; "0", "-1" and an empty value switch off.
bool Flag(const CString& value) {
    return StrToIntW(value) > 0 || value == L"true";
}

}  // namespace

CDuiActiveX::CDuiActiveX(HWND hWnd, CDuiObject* parent) : CControlBase(hWnd, parent) {}

CDuiActiveX::~CDuiActiveX() {
    ReleaseControl();
}

BOOL CDuiActiveX::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"activex") {
        return TRUE;
    }
    return CControlBase::IsClassName(className);
}

HRESULT CDuiActiveX::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base gets each attribute first; the names below are reached only when it reports
    // failure.
    const HRESULT hr = CControlBase::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"clsid") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        const CString text = value.Left(kMaxClsidLength);
        CLSID clsid{};
        // A leading brace marks a CLSID in text form; anything else is looked up as a ProgID.
        if (text[0] == L'{') {
            CLSIDFromString(text, &clsid);
        } else {
            CLSIDFromProgID(text, &clsid);
        }
        // Text that yields no class leaves the previous class and its object untouched.
        if (clsid != GUID_NULL) {
            m_clsid = clsid;
            // With delay on, clearing this lets the next SetControlRect build the new class.
            m_bCreated = false;
            if (!m_bDelayCreate) {
                CreateControl();
            }
        }
        return loading ? 1 : 0;
    }
    if (name == L"modulename") {
        CString module = value;
        ParseDuiString(module);
        m_strModuleName = module;
        return 1;
    }
    if (name == L"url") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_strUrl = value;
        // Without a site the address is only stored, and CreateControl navigates to it later.
        if (m_pSite != nullptr) {
            Navigate(m_strUrl);
        }
        return loading ? 1 : 0;
    }
    if (name == L"delaycreate") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        const bool delay = value == L"true";
        // Only a change from on to off creates here, and only when a class is set and no creation
        // has been tried.
        const bool switchedOff = m_bDelayCreate && !delay;
        m_bDelayCreate = delay;
        if (switchedOff && !m_bCreated && m_clsid != GUID_NULL) {
            CreateControl();
        }
        return loading ? 1 : 0;
    }
    if (name == L"show-contextmenu") {
        m_bShowContextMenu = Flag(value);
        return 1;
    }
    if (name == L"show-scroll") {
        m_bShowScroll = Flag(value);
        return 1;
    }
    return E_FAIL;
}

CActiveXCtrl* CDuiActiveX::CreateActiveXCtrl() {
    return new CActiveXCtrl();
}

int CDuiActiveX::Navigate(const CString&) {
    return 1;
}

bool CDuiActiveX::CreateControl() {
    ReleaseControl();
    // Set before the attempt, so a failed creation is not repeated at each SetControlRect; a new
    // class attribute clears it.
    m_bCreated = true;
    InitClsid();
    if (!m_strModuleName.IsEmpty()) {
        // Modules named by layouts are never loaded: the class comes from
        // the component table or not at all.
        DuiSystem::LogEvent(DuiLogger::LevelInfo, L"CDuiActiveX: module %s is not loaded",
                            static_cast<LPCWSTR>(m_strModuleName));
    }
    std::unique_ptr<IActiveXObject> object;
    if (FAILED(CoCreateInstance(m_clsid, DuiSystem::GetExePath(), object))) {
        const CString text = StringFromCLSID(m_clsid);
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CoCreateInstance %s failed", static_cast<LPCWSTR>(text));
        return false;
    }
    // The hook gets the object before it becomes a member, so GetObject() still returns null
    // during the call.
    OnControlCreated(object.get());
    m_pObject = std::move(object);
    m_pSite = CreateActiveXCtrl();
    m_pSite->SetOwner(this);
    // An object marked invisible at run time is not activated, placed or shown, and counts as
    // activated for the result.
    const bool invisible = (m_pObject->GetMiscStatus() & OLEMISC_INVISIBLEATRUNTIME) != 0;
    bool activated = invisible;
    if (!invisible) {
        activated = SUCCEEDED(m_pSite->OnInPlaceActivate(m_pObject.get()));
        PlaceObject();
        SetWindowVisible(IsControlVisible());
    }
    // Receivers are connected before the navigation below, so they are in place when loading
    // starts.
    AdviseEvents();
    if (!m_strUrl.IsEmpty()) {
        Navigate(m_strUrl);
    }
    return activated;
}

void CDuiActiveX::ReleaseControl() {
    // Forgotten first, so PlaceObject and SetWindowVisible do nothing if they are called while the
    // object closes.
    m_hwndHosted = nullptr;
    if (m_pObject != nullptr) {
        m_pObject->Close();
        m_pObject.reset();
    }
    if (m_pSite != nullptr) {
        // The site loses its owner before deactivation and before this control gives up its
        // reference, since the site may outlive the control if others hold it.
        m_pSite->SetOwner(nullptr);
        m_pSite->OnInPlaceDeactivate();
        m_pSite->Release();
        m_pSite = nullptr;
    }
}

void CDuiActiveX::SetControlRect(int left, int top, int right, int bottom) {
    // Stored before creation because CreateControl places the new object from m_rc.
    StoreRect(RECT{left, top, right, bottom});
    if (!m_bCreated) {
        CreateControl();
    }
    PlaceObject();
}

void CDuiActiveX::PlaceObject() {
    if (m_pObject == nullptr || m_pSite == nullptr || m_hwndHosted == nullptr || !::IsWindow(m_hwndHosted)) {
        return;
    }
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    ::MoveWindow(m_hwndHosted, m_rc.left, m_rc.top, width, height, TRUE);
    // The host window takes the position, so the object is given only a size: a rectangle from
    // 10,20 to 110,70 passes 100 and 50.
    m_pObject->SetObjectRects(width, height);
}

void CDuiActiveX::SetWindowVisible(BOOL show) {
    if (m_hwndHosted != nullptr && ::IsWindow(m_hwndHosted)) {
        ::ShowWindow(m_hwndHosted, show ? SW_SHOW : SW_HIDE);
    }
}

void CDuiActiveX::DrawControl(CDC&, CRect) {
    // Objects here are windowed and paint themselves; a control without an
    // object shows nothing.
}

// For example, "skin:intro" looks up "intro", "intro" and "C:\a.swf" come back unchanged, and
// "a.swf" gets the program folder in front.
CString CDuiActiveX::ResolveMediaPath(const CString& value) {
    if (value.Left(5) == L"skin:") {
        return DuiSystem::Instance() != nullptr ? DuiSystem::Instance()->GetSkin(value.Mid(5)) : CString();
    }
    // A drive or a root makes a path absolute.
    if (value.Find(L'.') < 0 || value.Find(L':') >= 0 || value.Left(1) == L"/") {
        return value;
    }
    return DuiSystem::GetExePath() + value;
}
