/*
 * Extends the search box with alert settings and changes two of its message paths. The constructor
 * remembers the cancel button's first skin; OnCancelMessage later compares the current skin with
 * it to decide whether a click takes the base class's path or goes to the button's handler alone.
 */
#include "ui/widgets/DuiAlertSearchBox.h"

#include "platform/window/Input.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiAlertSearchBox> g_alertSearchBoxSlot(DuiControlTable::Application);

}  // namespace

CDuiAlertSearchBox::CDuiAlertSearchBox(HWND hWnd, CDuiObject* parent) : CDuiSearchBox(hWnd, parent) {
    if (auto* cancel = dynamic_cast<CControlBaseFont*>(m_pCancelButton)) {
        m_strNormalCancelSkin = cancel->GetSkinName();
        cancel->SetAttribute(L"duimsg", L"mousemove", TRUE);
    }
}

BOOL CDuiAlertSearchBox::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"alert_searchbox") {
        return TRUE;
    }
    return CDuiSearchBox::IsClassName(className);
}

HRESULT CDuiAlertSearchBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base class goes first, so a name it accepts never reaches the alert settings below.
    const HRESULT result = CDuiSearchBox::SetAttribute(name, value, loading);
    if (result != E_FAIL) {
        return result;
    }
    if (name == L"cralertframe") {
        m_clrAlertFrame = ParseColor(value, 0xFF000000).GetColor();
    } else if (name == L"alertskin") {
        m_strAlertSkin = value;
        ParseDuiString(m_strAlertSkin);
    } else {
        return E_FAIL;
    }
    return 1;
}

void CDuiAlertSearchBox::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_KEY_DOWN && wParam == VK_RETURN) {
        // The alert box submits as it stands, without the default text.
        SubmitSearch();
        // The edit's own handler still gets the key, after the submit; the base class's handling
        // is skipped.
        CallHandlerOf(m_pEdit, message, wParam, lParam);
        return;
    }
    CDuiSearchBox::OnEditMessage(message, wParam, lParam);
}

void CDuiAlertSearchBox::OnCancelMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* cancel = dynamic_cast<CControlBaseFont*>(m_pCancelButton);
    // When the cast fails, cancel is null and the click takes the base class's path.
    if (message == MSG_BUTTON_UP && cancel != nullptr && cancel->GetSkinName() != m_strNormalCancelSkin) {
        // Another look is on the button: a click keeps the text.
        CallHandlerOf(m_pCancelButton, message, wParam, lParam);
        return;
    }
    CDuiSearchBox::OnCancelMessage(message, wParam, lParam);
}
