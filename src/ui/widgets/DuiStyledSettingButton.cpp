/*
 * Shows a single "setting" component laid over the whole button, created in the constructor and
 * given its glyph by ApplyBtnType, which finds it again by the same name.
 */
#include "ui/widgets/DuiStyledSettingButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentCommon.h"

namespace {

DuiControlRegistration<CDuiStyledSettingButton> g_settingSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledSettingButton::CDuiStyledSettingButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"setting", new CStyledComponentCommon(L"setting", StyledLayout::Whole()));
}

BOOL CDuiStyledSettingButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledSettingButton::ApplyBtnType() {
    // Name and class must match the constructor's, or the glyph is not set.
    if (auto* component = GetComponentAs<CStyledComponentCommon>(L"setting")) {
        component->SetAttribute(L"common", L"setting", TRUE);
    }
}
