/*
 * Builds a styled button from a single math symbol at a fixed place, which the preset turns into a
 * cross.
 */
#include "ui/widgets/DuiStyledIconDeleteButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentMathSymbol.h"

namespace {

DuiControlRegistration<CDuiStyledIconDeleteButton> g_iconDeleteSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledIconDeleteButton::CDuiStyledIconDeleteButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    // The square ends at 7 + 11 = 18 both ways; it does not scale, so a smaller button shows only
    // the part inside its frame.
    AddComponent(L"delete", new CStyledComponentMathSymbol(L"delete", StyledLayout::Fixed(7, 7, 11, 11)));
}

BOOL CDuiStyledIconDeleteButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledIconDeleteButton::ApplyBtnType() {
    if (auto* component = GetComponentAs<CStyledComponentMathSymbol>(L"delete")) {
        component->SetAttribute(L"math-symbol", L"multiply", TRUE);
    }
}
