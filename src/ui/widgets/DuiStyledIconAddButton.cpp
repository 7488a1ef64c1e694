/*
 * Builds a styled button from a single math symbol, which the preset turns into a plus once
 * attributes are read.
 */
#include "ui/widgets/DuiStyledIconAddButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentMathSymbol.h"

namespace {

DuiControlRegistration<CDuiStyledIconAddButton> g_iconAddSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledIconAddButton::CDuiStyledIconAddButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    // The square ends at 4 + 11 = 15 whatever the button's size; in a smaller button the frame's
    // clip cuts it off.
    AddComponent(L"add", new CStyledComponentMathSymbol(L"add", StyledLayout::Fixed(4, 4, 11, 11)));
}

BOOL CDuiStyledIconAddButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledIconAddButton::ApplyBtnType() {
    if (auto* component = GetComponentAs<CStyledComponentMathSymbol>(L"add")) {
        component->SetAttribute(L"math-symbol", L"plus", TRUE);
    }
}
