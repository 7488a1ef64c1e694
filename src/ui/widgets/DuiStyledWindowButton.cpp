/*
 * Rebuilds the button's components from a numeric type code. Codes 1 to 11 get a tag rectangle
 * with a layout glyph and a small down arrow; codes from 12 get an ellipse with one caption icon.
 * SetAttribute stores the code, and ApplyBtnType clears the old components, adds the background
 * shape, then the icon. m_strIconColor is shared: it colours the caption icon directly and,
 * through ApplyIconColor, gives the background its faint hover and pressed colours, which
 * RefreshSkin works out again.
 */
#include "ui/widgets/DuiStyledWindowButton.h"

#include "ui/toolkit/DuiControlFactory.h"
#include "ui/widgets/StyledComponent.h"
#include "ui/widgets/StyledComponentArrow.h"
#include "ui/widgets/StyledComponentCommon.h"
#include "ui/widgets/StyledComponentEllipse.h"
#include "ui/widgets/StyledComponentMathSymbol.h"
#include "ui/widgets/StyledComponentOther.h"
#include "ui/widgets/StyledComponentRoundRectangle.h"
#include "ui/widgets/StyledComponentSplit.h"
#include "ui/widgets/StyledComponentTagRectangle.h"

namespace {

DuiControlRegistration<CDuiStyledWindowButton> g_windowButtonSlot(DuiControlTable::Application);

// The last layout code: up to here a type is built by ApplySplitType, above it by the caption
// switch.
constexpr int kSettingSplit = 11;
constexpr int kFirstPrimary = 20;

// The "btn-type" words in code order, from code 1.
const wchar_t* const kWindowButtonTypeWords[] = {L"split01",
                                                 L"split02",
                                                 L"split03",
                                                 L"split04",
                                                 L"split05",
                                                 L"split06",
                                                 L"split07",
                                                 L"split08",
                                                 L"split09",
                                                 L"split10",
                                                 L"mode-setting",
                                                 L"exit",
                                                 L"minimize",
                                                 L"origin-size",
                                                 L"maximize",
                                                 L"more",
                                                 L"less",
                                                 L"setting",
                                                 L"skin",
                                                 L"exit-primary",
                                                 L"minimize-primary",
                                                 L"origin-size-primary",
                                                 L"maximize-primary"};

// The codes of the caption types, with the primary variants folded onto them.
enum CaptionType { Exit = 12, Minimize, OriginSize, Maximize, More, Less, Setting, Skin };

// A primary code moves down by 20 - 12 = 8: 20 becomes 12 (Exit) and 23 becomes 15 (Maximize).
// Only the first four caption types have primary variants; codes below 20 pass through unchanged.
int BaseCaptionType(int code) {
    return code >= kFirstPrimary ? code - (kFirstPrimary - Exit) : code;
}

}  // namespace

CDuiStyledWindowButton::CDuiStyledWindowButton(HWND hWnd, CDuiObject* parent)
    : CDuiStyledButton(hWnd, parent) {}

BOOL CDuiStyledWindowButton::IsClassName(LPCTSTR className) {
    return IsStyledButtonClassName(className, GetClassNameStatic());
}

HRESULT CDuiStyledWindowButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiStyledButton::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"btn-type") {
        // The 1 makes the first word code 1, which leaves 0 free for a button with no type.
        return SetStyledTypeWord(m_nStyledType, value, kWindowButtonTypeWords, 1);
    }
    return E_FAIL;
}

void CDuiStyledWindowButton::ApplyIconColor(CStyledComponent* component) {
    if (component == nullptr || m_strIconColor.IsEmpty()) {
        return;
    }
    // Drops the four characters of "key:", so the stored text has to carry that prefix: "key:標誌
    // Icon/Default" is looked up as "標誌 Icon/Default".
    CColor icon(m_strIconColor.Mid(4));
    const DWORD argb = icon.GetColor();
    // ARGB holds alpha in the top byte. A quarter of an opaque 255 is 63.75, cut to 63.
    const int alpha = static_cast<int>(static_cast<float>(argb >> 24) * 0.25f);
    // The colour grammar reads four decimals as red, green, blue, alpha.
    CString text;
    text.Format(L"%d, %d, %d, %d", static_cast<int>((argb >> 16) & 0xFF),
                static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF), alpha);
    component->SetAttribute(L"hover-clr", text, TRUE);
    component->SetAttribute(L"focus-clr", text, TRUE);
}

void CDuiStyledWindowButton::ApplyBtnType() {
    if (m_nStyledType == 0) {
        return;
    }
    // Applying a type again must start empty, or the new shape and icon would join the old ones.
    RemoveAllComponents();
    if (m_nStyledType <= kSettingSplit) {
        auto* tag = new CStyledComponentTagRectangle(L"tagrectangle", StyledLayout::Inset1());
        AddComponent(L"tagrectangle", tag);
        tag->SetAttribute(L"hover-format", L"filled", TRUE);
        tag->SetAttribute(L"focus-format", L"filled", TRUE);
        ApplyIconColor(tag);
        ApplySplitType();
        return;
    }
    auto* ellipse = new CStyledComponentEllipse(L"ellipse", StyledLayout::Inset1());
    AddComponent(L"ellipse", ellipse);
    ellipse->SetAttribute(L"hover-format", L"filled", TRUE);
    ellipse->SetAttribute(L"focus-format", L"filled", TRUE);
    if (m_nStyledType >= kFirstPrimary) {
        // Has to come before ApplyIconColor, so that the background and the icon below use the
        // same colour.
        m_strIconColor = L"key:標誌 Icon/On_Primary";
    }
    ApplyIconColor(ellipse);

    CStyledComponent* icon = nullptr;
    // The fold lets a primary type share the case of its plain twin; the colour set above is the
    // only difference.
    switch (BaseCaptionType(m_nStyledType)) {
        case Exit:
        case Minimize: {
            auto* sign = new CStyledComponentMathSymbol(L"mathsymbol", StyledLayout::Fixed(8, 8, 9, 9));
            sign->SetAttribute(L"math-symbol",
                               BaseCaptionType(m_nStyledType) == Exit ? L"multiply" : L"minus", TRUE);
            icon = sign;
            AddComponent(L"mathsymbol", sign);
            break;
        }
        case OriginSize:
        case Skin: {
            auto* other = new CStyledComponentOther(L"other", StyledLayout::Inset1());
            // Tests the unfolded code, which works because Skin has no primary variant: 19 gives
            // "skin", while 14 and 22 both give "origin_size".
            other->SetAttribute(L"ohter", m_nStyledType == Skin ? L"skin" : L"origin_size", TRUE);
            icon = other;
            AddComponent(L"other", other);
            break;
        }
        case Maximize: {
            auto* window = new CStyledComponentRoundRectangle(L"roundrectangle",
                                                              StyledLayout::Fixed(6.5f, 7.5f, 12.5f, 10.0f));
            window->SetRadius(1);
            window->SetPenWidth(1.6f);
            window->SetAttribute(L"format", L"border", TRUE);
            icon = window;
            AddComponent(L"roundrectangle", window);
            break;
        }
        case More:
        case Less: {
            auto* arrow = new CStyledComponentArrow(L"arrow", StyledLayout::Inset1());
            arrow->SetAttribute(L"arrow", m_nStyledType == More ? L"down" : L"up", TRUE);
            icon = arrow;
            AddComponent(L"arrow", arrow);
            break;
        }
        case Setting: {
            auto* gear = new CStyledComponentCommon(L"common", StyledLayout::Inset1());
            gear->SetAttribute(L"common", L"setting", TRUE);
            icon = gear;
            AddComponent(L"common", gear);
            break;
        }
        default:
            break;
    }
    if (icon != nullptr) {
        // The icon takes the key text, not a computed number, and one colour for all its states.
        icon->SetAttribute(L"all-clr", m_strIconColor, TRUE);
    }
}

void CDuiStyledWindowButton::ApplySplitType() {
    auto* split = new CStyledComponentSplit(L"split", StyledLayout::Fixed(4, 5, 18, 14));
    AddComponent(L"split", split);
    auto* arrow = new CStyledComponentArrow(L"arrow", StyledLayout::Fixed(23, 9, 6, 6));
    AddComponent(L"arrow", arrow);
    CString layout;
    // The setting code has a word of its own; the others are their own layout number, so code 7
    // becomes "7".
    if (m_nStyledType == kSettingSplit) {
        layout = L"setting";
    } else {
        layout.Format(L"%d", m_nStyledType);
    }
    split->SetAttribute(L"split", layout, TRUE);
    split->SetAttribute(L"all-clr", L"key:標誌 Icon/Default", TRUE);
    arrow->SetAttribute(L"format", L"filled", TRUE);
    arrow->SetAttribute(L"arrow", L"down", TRUE);
    arrow->SetAttribute(L"all-clr", L"key:標誌 Icon/Default", TRUE);
}

void CDuiStyledWindowButton::RefreshSkin() {
    CDuiStyledButton::RefreshSkin();
    if (!m_strIconColor.IsEmpty()) {
        // ApplyBtnType adds either an ellipse or a tag rectangle, so the second lookup covers the
        // layout types. If neither is there, ApplyIconColor returns on null. The hover and pressed
        // colours were stored as plain decimals and would otherwise keep the old skin's values.
        CStyledComponent* shape = GetComponent(L"ellipse");
        if (shape == nullptr) {
            shape = GetComponent(L"tagrectangle");
        }
        ApplyIconColor(shape);
    }
    InvalidateStrip();
}
