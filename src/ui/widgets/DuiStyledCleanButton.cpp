/*
 * Builds a styled button from an ellipse and a cross laid over it, the components being drawn in
 * the order they are added. The constructor creates them with their layouts, and ApplyBtnType then
 * fills the ellipse and gives the cross its shape, pen width and state colours.
 */
#include "ui/widgets/DuiStyledCleanButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponentEllipse.h"
#include "ui/widgets/StyledComponentMathSymbol.h"
#include "ui/widgets/StyledIconLayouts.h"

namespace {

DuiControlRegistration<CDuiStyledCleanButton> g_cleanButtonSlot(DuiControlTable::Application);

// Used for adding and for lookup alike, and matched against XML child element names by
// LoadComponentNode: changing one stops layouts that configure the component by its old name.
constexpr const wchar_t* kEllipseName = L"ellipse";
constexpr const wchar_t* kMultiplyName = L"multiply";

}  // namespace

CDuiStyledCleanButton::CDuiStyledCleanButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(kEllipseName, new CStyledComponentEllipse(kEllipseName, StyledIconLayout::CentredCircle(0)));
    AddComponent(kMultiplyName,
                 new CStyledComponentMathSymbol(kMultiplyName, StyledIconLayout::WidthCross()));
}

BOOL CDuiStyledCleanButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledCleanButton::ApplyBtnType() {
    if (auto* ellipse = GetComponentAs<CStyledComponentEllipse>(kEllipseName)) {
        ellipse->SetAttribute(L"format", L"filled", TRUE);
    }
    if (auto* cross = GetComponentAs<CStyledComponentMathSymbol>(kMultiplyName)) {
        // Colours are given as keys, not fixed values, so a strip made again on a skin refresh
        // follows the theme.
        cross->SetAttribute(L"default-clr", L"key:背景 Background/Background_1", TRUE);
        cross->SetAttribute(L"hover-clr", L"key:標誌 Icon/On_Primary", TRUE);
        cross->SetAttribute(L"focus-clr", L"key:標誌 Icon/On_Primary", TRUE);
        cross->SetAttribute(L"disable-clr", L"key:背景 Background/Background_1", TRUE);
        cross->SetAttribute(L"pen-width", L"3.5", TRUE);
        cross->SetAttribute(L"math-symbol", L"multiply", TRUE);
    }
}
