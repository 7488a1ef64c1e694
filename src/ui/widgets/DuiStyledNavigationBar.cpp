/*
 * Builds a styled button from a rectangle with an arrow drawn over it. SetAttribute keeps the
 * "btn-type" text after string substitution, and ApplyBtnType uses it both as the switch for the
 * whole preset and as the arrow's direction.
 */
#include "ui/widgets/DuiStyledNavigationBar.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentArrow.h"
#include "ui/widgets/StyledComponentRectangle.h"

namespace {

DuiControlRegistration<CDuiStyledNavigationBar> g_navigationBarSlot(DuiControlTable::Application);

// A square of the width, centred vertically, when the bar is taller than
// wide; otherwise the whole frame.
void NavigationArrowLayout(Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
    // A 20 x 60 frame gives a 20 x 20 square 20 down from the top; without this the arrow would be
    // laid out in the full height.
    if (rect.Width < rect.Height) {
        rect = Gdiplus::RectF(rect.X, rect.Y + (rect.Height - rect.Width) / 2, rect.Width, rect.Width);
    }
}

}  // namespace

CDuiStyledNavigationBar::CDuiStyledNavigationBar(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"rectangle", new CStyledComponentRectangle(L"rectangle", StyledLayout::Inset1()));
    AddComponent(L"arrow", new CStyledComponentArrow(L"arrow", NavigationArrowLayout));
}

BOOL CDuiStyledNavigationBar::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledNavigationBar::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return SetAttributeWithTypeText(name, value, loading, m_strStyledType);
}

void CDuiStyledNavigationBar::ApplyBtnType() {
    // Without a type nothing is preset, colours and fill included; both components keep their own
    // defaults.
    if (m_strStyledType.IsEmpty()) {
        return;
    }
    auto* rectangle = GetComponentAs<CStyledComponentRectangle>(L"rectangle");
    auto* arrow = GetComponentAs<CStyledComponentArrow>(L"arrow");
    if (rectangle == nullptr || arrow == nullptr) {
        return;
    }
    rectangle->SetStateColorAttributes(L"key:外框 Outline/Outline_1", L"key:標誌 Icon/Hover",
                                       L"key:標誌 Icon/Focused", L"key:標誌 Icon/Disabled_reverse");
    rectangle->SetAttribute(L"format", L"filled", TRUE);
    arrow->SetStateColorAttributes(L"key:標誌 Icon/Default", L"key:標誌 Icon/On_Primary",
                                   L"key:標誌 Icon/On_Primary", L"key:標誌 Icon/On_Primary");
    // The text goes to the arrow as it stands: SetAttribute accepts any "btn-type", so an unknown
    // word is not caught before this call.
    arrow->SetAttribute(L"arrow", m_strStyledType, TRUE);
}
