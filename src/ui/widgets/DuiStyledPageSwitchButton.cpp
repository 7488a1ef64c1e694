/*
 * Builds a styled button from an ellipse with an arrow drawn over it. SetAttribute turns the
 * "btn-type" word into a number, its place in a table, and ApplyBtnType works the ellipse's format
 * and the arrow's direction out of that number, so the attribute has to be read before the preset
 * runs.
 */
#include "ui/widgets/DuiStyledPageSwitchButton.h"

#include <algorithm>

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentArrow.h"
#include "ui/widgets/StyledComponentEllipse.h"

namespace {

DuiControlRegistration<CDuiStyledPageSwitchButton> g_pageSwitchSlot(DuiControlTable::Application);

// Order matters: places 0 to 3 are the border words and 4 to 7 the solid ones, each four in the
// order of kDirectionWords. "solid-up" is 6, and 6 % 4 = 2 gives "up".
const wchar_t* const kPageSwitchButtonTypeWords[] = {L"border-left", L"border-right", L"border-up",
                                                     L"border-down", L"solid-left",   L"solid-right",
                                                     L"solid-up",    L"solid-down"};
const wchar_t* const kDirectionWords[] = {L"left", L"right", L"up", L"down"};

// A square of side min(w, h) / 2 - 3 centred in the left-hand square of the frame.
void PageArrowLayout(Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
    const Gdiplus::REAL m = std::min(rect.Width, rect.Height);
    // In a 40 x 30 frame m is 30 and side 12, so the square sits at (9, 9), left of the middle.
    const Gdiplus::REAL side = m / 2 - 3;
    rect = Gdiplus::RectF(rect.X + (m - side) / 2, rect.Y + (rect.Height - side) / 2, side, side);
}

}  // namespace

CDuiStyledPageSwitchButton::CDuiStyledPageSwitchButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"ellipse", new CStyledComponentEllipse(L"ellipse", StyledLayout::Inset1()));
    AddComponent(L"arrow", new CStyledComponentArrow(L"arrow", PageArrowLayout));
}

BOOL CDuiStyledPageSwitchButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledPageSwitchButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base goes first, and a result of 0 or more means it took the attribute; an unknown type
    // word fails and leaves the stored type unchanged.
    const HRESULT hr = CDuiStyledButton::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"btn-type") {
        return SetStyledTypeWord(m_nStyledType, value, kPageSwitchButtonTypeWords);
    }
    return E_FAIL;
}

void CDuiStyledPageSwitchButton::ApplyBtnType() {
    // Keeps the table lookup below in range and leaves a button without a type unset.
    if (m_nStyledType < 0 || m_nStyledType >= kNone) {
        return;
    }
    auto* ellipse = GetComponentAs<CStyledComponentEllipse>(L"ellipse");
    auto* arrow = GetComponentAs<CStyledComponentArrow>(L"arrow");
    if (ellipse == nullptr || arrow == nullptr) {
        return;
    }
    const bool border = m_nStyledType < 4;
    ellipse->SetAttribute(L"format", border ? L"filled" : L"border", TRUE);
    if (border) {
        arrow->SetAttribute(L"all-clr", L"key:背景 Background/Background_1", TRUE);
    }
    arrow->SetAttribute(L"arrow", kDirectionWords[m_nStyledType % 4], TRUE);
}
