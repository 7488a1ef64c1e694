/*
 * Draws one window-layout glyph whose choice is kept as text, not as a number. SetAttribute hands
 * each attribute to SetAttributeWithTypeText along with m_strStyledType, and ApplyBtnType passes
 * that text unchanged to the "split" component created in the constructor, together with fixed
 * grey state colours.
 */
#include "ui/widgets/DuiStyledSplitButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentSplit.h"

namespace {

DuiControlRegistration<CDuiStyledSplitButton> g_splitButtonSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledSplitButton::CDuiStyledSplitButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"split", new CStyledComponentSplit(L"split", StyledLayout::Inset1()));
}

BOOL CDuiStyledSplitButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledSplitButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return SetAttributeWithTypeText(name, value, loading, m_strStyledType);
}

void CDuiStyledSplitButton::ApplyBtnType() {
    // No type text means no preset: the component keeps the colours and layout it already has.
    if (m_strStyledType.IsEmpty()) {
        return;
    }
    auto* split = GetComponentAs<CStyledComponentSplit>(L"split");
    if (split == nullptr) {
        return;
    }
    split->SetStateColorAttributes(L"key:按鈕 Button/Gray/Default", L"key:按鈕 Button/Gray/Hover",
                                   L"key:按鈕 Button/Gray/Actived", L"key:按鈕 Button/Gray/Disabled");
    split->SetAttribute(L"split", m_strStyledType, TRUE);
}
