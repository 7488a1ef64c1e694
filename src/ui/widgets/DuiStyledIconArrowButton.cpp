/*
 * Builds a styled button from one arrow whose direction comes from the "btn-type" text.
 * SetAttribute stores the text, and ApplyBtnType later translates it into the arrow's own word, so
 * the attribute must be read before the preset runs.
 */
#include "ui/widgets/DuiStyledIconArrowButton.h"

#include <algorithm>

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponentArrow.h"

namespace {

DuiControlRegistration<CDuiStyledIconArrowButton> g_iconArrowSlot(DuiControlTable::Application);

// A square of half the smaller side, centred in the left-hand square.
void IconArrowLayout(Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
    const Gdiplus::REAL m = std::min(rect.Width, rect.Height);
    // In a 40 x 24 frame m is 24 and side 12, giving a square at (6, 6): a wide button keeps its
    // arrow at the left.
    const Gdiplus::REAL side = m / 2;
    rect = Gdiplus::RectF(rect.X + (m - side) / 2, rect.Y + (rect.Height - side) / 2, side, side);
}

}  // namespace

CDuiStyledIconArrowButton::CDuiStyledIconArrowButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"arrow", new CStyledComponentArrow(L"arrow", IconArrowLayout));
}

BOOL CDuiStyledIconArrowButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledIconArrowButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return SetAttributeWithTypeText(name, value, loading, m_strStyledType);
}

void CDuiStyledIconArrowButton::ApplyBtnType() {
    auto* arrow = GetComponentAs<CStyledComponentArrow>(L"arrow");
    if (arrow == nullptr) {
        return;
    }
    const struct {
        const wchar_t* type;
        const wchar_t* direction;
    } kTypes[] = {
        {L"UpArrow", L"up"}, {L"DownArrow", L"down"}, {L"RightArrow", L"right"}, {L"LeftArrow", L"left"}};
    // The match is exact, case included; an empty or unknown type sets nothing, and the arrow
    // keeps the direction it had.
    for (const auto& entry : kTypes) {
        if (m_strStyledType == entry.type) {
            arrow->SetAttribute(L"arrow", entry.direction, TRUE);
            return;
        }
    }
}
