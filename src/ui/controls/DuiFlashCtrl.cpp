/*
 * Lets the Flash control exist only where its player can be created: allocation asks the
 * installation probe first and hands back null otherwise. An instance that does exist offers each
 * attribute to the ActiveX base before trying its own two names.
 */
#include "ui/controls/DuiFlashCtrl.h"

#include <new>

#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiFlashCtrl> g_flashSlot(DuiControlTable::Builtin);

}  // namespace

bool CDuiFlashCtrl::IsFlashInstalled() {
    // The player would have to be a component of the table; it is not.
    static const bool installed = [] {
        std::unique_ptr<IActiveXObject> player;
        return SUCCEEDED(CoCreateInstance(CLSID_ShockwaveFlash, CString(), player));
    }();
    return installed;
}

// Has to stay noexcept: a new expression skips the constructor and yields null only if a
// non-throwing operator new returns null. Whoever creates this control must therefore check the
// pointer.
void* CDuiFlashCtrl::operator new(std::size_t size) noexcept {
    if (!IsFlashInstalled()) {
        return nullptr;
    }
    return ::operator new(size, std::nothrow);
}

void CDuiFlashCtrl::operator delete(void* block) noexcept {
    ::operator delete(block);
}

BOOL CDuiFlashCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"flash") {
        return TRUE;
    }
    return CDuiActiveX::IsClassName(className);
}

HRESULT CDuiFlashCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiActiveX::SetAttribute(name, value, loading);
    // Any failure code from the base, not just E_FAIL, goes on to the names below.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"transparent") {
        m_bTransparent = StrToIntW(value) > 0 || value == L"true";
        return 1;
    }
    if (name == L"vars") {
        CString vars = value;
        ParseDuiString(vars);
        m_strVars = vars;
        return 1;
    }
    return E_FAIL;
}

int CDuiFlashCtrl::Navigate(const CString&) {
    return 0;  // no player to load a movie into
}
