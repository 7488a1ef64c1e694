/*
 * Builds a styled button from an ellipse and a math symbol, the symbol drawn second and so on top.
 * The constructor fixes their layouts; ApplyBtnType, run from OnInit, sets the outline and the
 * plus, which XML child elements can then override.
 */
#include "ui/widgets/DuiStyledAddButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponentEllipse.h"
#include "ui/widgets/StyledComponentMathSymbol.h"
#include "ui/widgets/StyledIconLayouts.h"

namespace {

DuiControlRegistration<CDuiStyledAddButton> g_addButtonSlot(DuiControlTable::Application);

}  // namespace

CDuiStyledAddButton::CDuiStyledAddButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"ellipse", new CStyledComponentEllipse(L"ellipse", StyledIconLayout::CentredCircle(0)));
    AddComponent(L"add", new CStyledComponentMathSymbol(L"add", StyledIconLayout::CentredCircle(3)));
}

BOOL CDuiStyledAddButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

void CDuiStyledAddButton::ApplyBtnType() {
    // Null when the component was removed or is of another class; its share of the preset is then
    // skipped.
    if (auto* ellipse = GetComponentAs<CStyledComponentEllipse>(L"ellipse")) {
        ellipse->SetPenWidth(1.6f);
        ellipse->SetAttribute(L"format", L"border", TRUE);
    }
    if (auto* add = GetComponentAs<CStyledComponentMathSymbol>(L"add")) {
        add->SetAttribute(L"math-symbol", L"plus", TRUE);
    }
}
