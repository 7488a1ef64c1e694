/*
 * Combines a coloured title with one capsule component, and lets a preset decide how both change
 * between states. SetAttribute offers a name to the base class, then handles the type word, then
 * tries the title colours. ApplyBtnType writes the chosen preset into m_textColors and the
 * capsule, and GetStateTextColor reads the title colour back from m_textColors, passing m_clrText
 * along.
 */
#include "ui/widgets/DuiStyledTagButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/DuiStyledRoundButton.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentRectangle.h"
#include "ui/widgets/StyledComponentTagRectangle.h"

namespace {

DuiControlRegistration<CDuiStyledTagButton> g_tagButtonSlot(DuiControlTable::Application);

// Positions match BtnType: "calendar" stands at 2, the value of Calendar, so reordering one list
// means reordering the other.
const wchar_t* const kTagButtonTypeWords[] = {L"blue", L"yellow", L"calendar", L"custom"};

}  // namespace

CDuiStyledTagButton::CDuiStyledTagButton(HWND hWnd, CDuiObject* parent) : CDuiStyledButton(hWnd, parent) {
    AddComponent(L"tag_rectangle",
                 new CStyledComponentTagRectangle(L"tag_rectangle", StyledLayout::Inset1()));
}

BOOL CDuiStyledTagButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledTagButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiStyledButton::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"btn-type") {
        return SetStyledTypeWord(m_nStyledType, value, kTagButtonTypeWords);
    }
    return m_textColors.SetAttribute(name, value);
}

Gdiplus::ARGB CDuiStyledTagButton::GetStateTextColor(int state) {
    return m_textColors.GetStateTextColor(state, m_clrText);
}

void CDuiStyledTagButton::ApplyBtnType() {
    // Looked up when a case needs it, by the constructor's name but as the plain rectangle class;
    // a missing shape still leaves the title colours set.
    auto shape = [this] { return GetComponentAs<CStyledComponentRectangle>(L"tag_rectangle"); };
    switch (m_nStyledType) {
        case Blue:
            m_textColors.Set(L"按鈕 Button/TextButton/Default", L"按鈕 Button/TextButton/Hover",
                             L"按鈕 Button/TextButton/Default", L"按鈕 Button/TextButton/Disabled");
            // Only hover and pressed get a colour and a fill here; the default and disabled states
            // of the capsule are left as they were.
            if (CStyledComponentRectangle* tag = shape()) {
                tag->SetAttribute(L"hover-clr", L"key:按鈕 Button/TextButton/Hover_Background", TRUE);
                tag->SetAttribute(L"focus-clr", L"key:按鈕 Button/TextButton/Actived_Background", TRUE);
                tag->SetAttribute(L"hover-format", L"filled", TRUE);
                tag->SetAttribute(L"focus-format", L"filled", TRUE);
            }
            break;
        case Yellow:
            m_textColors.Set(L"文字 Text/Yellow", L"文字 Text/Default_reverse", L"文字 Text/Default_reverse",
                             L"按鈕 Button/Tag/Disabled");
            if (CStyledComponentRectangle* tag = shape()) {
                tag->SetStateColorAttributes(L"key:按鈕 Button/Tag/Default", L"key:按鈕 Button/Tag/Hover",
                                             L"key:按鈕 Button/Tag/Actived", L"key:按鈕 Button/Tag/Disabled");
                // At rest and disabled the capsule is an outline; hover and pressed fill it, and
                // the title changes from yellow to the reverse colour in those same two states.
                tag->SetAttribute(L"default-format", L"border", TRUE);
                tag->SetAttribute(L"disable-format", L"border", TRUE);
                tag->SetAttribute(L"hover-format", L"filled", TRUE);
                tag->SetAttribute(L"focus-format", L"filled", TRUE);
            }
            break;
        case Calendar:
            m_textColors.Set(L"文字 Text/Default", L"文字 Text/Default", L"文字 Text/Default",
                             L"文字 Text/Gray");
            if (CStyledComponentRectangle* tag = shape()) {
                tag->SetAttribute(L"hover-clr", L"key:按鈕 Button/TextButton/Hover_Background", TRUE);
                tag->SetAttribute(L"focus-clr", L"key:按鈕 Button/TextButton/Default", TRUE);
                tag->SetAttribute(L"hover-format", L"filled", TRUE);
                tag->SetAttribute(L"focus-format", L"filled", TRUE);
            }
            break;
        // Custom ends here and keeps the colours and formats already set.
        default:
            break;
    }
}
