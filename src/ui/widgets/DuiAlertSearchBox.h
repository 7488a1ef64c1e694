#pragma once
// CDuiAlertSearchBox ("alert_searchbox"): the search box with an alert look
// kept ready (outline colour and cancel-button skin) and a cancel button
// that also reports the pointer entering and leaving it. While the cancel
// button shows any skin other than its normal one, a click on it keeps the
// text. UI thread only.

#include "ui/widgets/DuiSearchBox.h"

class CDuiAlertSearchBox : public CDuiSearchBox {
public:
    CDuiAlertSearchBox(HWND hWnd, CDuiObject* parent);
    ~CDuiAlertSearchBox() override = default;

    static LPCTSTR GetClassNameStatic() { return L"alert_searchbox"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"alert_searchbox"; }
    LPCTSTR GetBaseClassName() override { return L"search_box"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCancelMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL IsAlert() const { return m_bAlert; }
    Gdiplus::ARGB GetAlertFrameColor() const { return m_clrAlertFrame; }
    const CString& GetAlertSkin() const { return m_strAlertSkin; }

private:
    BOOL m_bAlert = FALSE;
    Gdiplus::ARGB m_clrAlertFrame = 0xFF000000;
    CString m_strAlertSkin;
    CString m_strNormalCancelSkin;
};
