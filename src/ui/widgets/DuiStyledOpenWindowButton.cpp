/*
 * Builds a styled button from one ready-made shape, picked by the preset and laid out over the
 * whole frame.
 */
#include "ui/widgets/DuiStyledOpenWindowButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentCommon.h"

namespace {

DuiControlRegistration<CDuiStyledOpenWindowButton> g_openWindowSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledOpenWindowButton::CDuiStyledOpenWindowButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"OpenWindow", new CStyledComponentCommon(L"OpenWindow", StyledLayout::Whole()));
}

BOOL CDuiStyledOpenWindowButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledOpenWindowButton::ApplyBtnType() {
    if (auto* component = GetComponentAs<CStyledComponentCommon>(L"OpenWindow")) {
        // The same text has two roles: the component's name, used for lookup and XML child
        // elements, and here the word that selects the shape.
        component->SetAttribute(L"common", L"OpenWindow", TRUE);
    }
}
