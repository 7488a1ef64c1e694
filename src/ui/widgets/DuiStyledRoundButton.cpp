/*
 * Maps a button type to a look: SetAttribute turns the "btn-type" word into an index, and
 * ApplyBtnType uses that index to pick a row of a preset table. The row supplies the four title
 * colours, kept in m_textColors, and the colours and format of the one rounded rectangle made in
 * the constructor. The radius is only stored by SetAttribute and reaches the shape when
 * ApplyBtnType runs.
 */
#include "ui/widgets/DuiStyledRoundButton.h"

#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentRoundRectangle.h"

namespace {

DuiControlRegistration<CDuiStyledRoundButton> g_roundButtonSlot(DuiControlTable::Application);

const wchar_t* const kRoundButtonTypeWords[] = {L"solid-blue",  L"border-blue", L"solid-gray",
                                                L"border-gray", L"solid-red",   L"custom"};

struct RoundPreset {
    const wchar_t* text[4];
    const wchar_t* shapeGroup;  // "按鈕 Button/<group>/..."
    const wchar_t* format;
};

// Rows follow BtnType, so the enumerator is the index: BorderGray is 3, and row 3 gives group
// "Gray" with format "border". Custom, 5, has no row; a new preset needs its enumerator, word and
// row at the same position before Custom.
const RoundPreset kPresets[] = {
    {{L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
     L"Blue",
     L"filled"},
    {{L"文字 Text/Default", L"文字 Text/Blue", L"文字 Text/Blue", L"文字 Text/Default"}, L"Blue", L"border"},
    {{L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
     L"Gray",
     L"filled"},
    {{L"文字 Text/Default", L"文字 Text/Blue", L"文字 Text/Blue", L"文字 Text/Default"}, L"Gray", L"border"},
    {{L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary", L"文字 Text/On_primary"},
     L"Delete",
     L"filled"},
};

}  // namespace

CDuiStyledRoundButton::CDuiStyledRoundButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"round_rectangle",
                 new CStyledComponentRoundRectangle(L"round_rectangle", StyledLayout::Inset1()));
}

BOOL CDuiStyledRoundButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledRoundButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiStyledButton::SetAttribute(name, value, loading);
    // The base class goes first; only a failure code, which is negative, lets the names below be
    // tried.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"btn-type") {
        return SetStyledTypeWord(m_nStyledType, value, kRoundButtonTypeWords);
    }
    if (name == L"radius") {
        m_nRadius = ParseLayoutNumber(value);
        return 1;
    }
    return m_textColors.SetAttribute(name, value);
}

Gdiplus::ARGB CDuiStyledRoundButton::GetStateTextColor(int state) {
    return m_textColors.GetStateTextColor(state, m_clrText);
}

void CDuiStyledRoundButton::ApplyBtnType() {
    // Keeps the index within the five rows, 0 to 4; Custom leaves the colours and shape as they
    // already are.
    if (m_nStyledType < SolidBlue || m_nStyledType >= Custom) {
        return;
    }
    const RoundPreset& preset = kPresets[m_nStyledType];
    m_textColors.Set(preset.text[0], preset.text[1], preset.text[2], preset.text[3]);
    auto* shape = GetComponentAs<CStyledComponentRoundRectangle>(L"round_rectangle");
    if (shape == nullptr) {
        return;
    }
    const CString group = CString(L"key:按鈕 Button/") + preset.shapeGroup;
    shape->SetStateColorAttributes(group + L"/Default", group + L"/Hover", group + L"/Actived",
                                   group + L"/Disabled");
    shape->SetAttribute(L"format", preset.format, TRUE);
    shape->SetRadius(m_nRadius);
}
