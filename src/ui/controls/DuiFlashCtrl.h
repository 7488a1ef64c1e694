#pragma once
// CDuiFlashCtrl ("flash"): the Flash player class in a layout. No Flash
// player exists here, so the "flash" tag yields no control at all and the
// layout goes on without it. UI thread only.

#include <cstddef>

#include "ui/controls/DuiActiveX.h"

class CDuiFlashCtrl : public CDuiActiveX {
public:
    CDuiFlashCtrl(HWND hWnd, CDuiObject* parent) : CDuiActiveX(hWnd, parent) {}

    // Null (no control) unless the player is installed.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    // Whether the player is installed, asked once per process.
    static bool IsFlashInstalled();

    static LPCTSTR GetClassNameStatic() { return L"flash"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"flash"; }
    LPCTSTR GetBaseClassName() override { return L"activex"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void InitClsid() override { SetClsid(CLSID_ShockwaveFlash); }
    int Navigate(const CString& url) override;

private:
    bool m_bTransparent = false;
    CString m_strVars;
};
