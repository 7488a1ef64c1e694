/*
 * Builds a styled button from one ready-made shape laid out over the whole frame and chosen by the
 * preset.
 */
#include "ui/widgets/DuiStyledLockButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentCommon.h"

namespace {

DuiControlRegistration<CDuiStyledLockButton> g_lockSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledLockButton::CDuiStyledLockButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"lock", new CStyledComponentCommon(L"lock", StyledLayout::Whole()));
}

BOOL CDuiStyledLockButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledLockButton::ApplyBtnType() {
    if (auto* component = GetComponentAs<CStyledComponentCommon>(L"lock")) {
        // One word serves all four frames: the component is handed the state at each draw, so the
        // pressed look comes from there.
        component->SetAttribute(L"common", L"LockClose", TRUE);
    }
}
