#pragma once
// CDuiImageString ("imgstr"): the title drawn with glyphs cut from the
// control image, one frame per character of the "mask" (digits and signs in
// a picture font). Passive; UI thread only.

#include "ui/toolkit/ControlBaseFont.h"

class CDuiImageString : public CControlBaseFont {
public:
    CDuiImageString(HWND hWnd, CDuiObject* parent);
    ~CDuiImageString() override = default;

    static LPCTSTR GetClassNameStatic() { return L"imgstr"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"imgstr"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

    const CString& GetMask() const { return m_strMask; }

private:
    CString m_strMask;  // the glyph characters in frame order
};
