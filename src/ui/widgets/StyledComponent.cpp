/*
 * Gives the vector shapes their common state handling: attribute keys are matched to one of four
 * state indexes, and the same index later picks the colour and shape value to draw with.
 * Attributes fill the colours through PerStateKey. At drawing time BeginShape runs the layout
 * function, checks the state and hands back its colour. The two paths agree only while the prefix
 * table, the colour array in SetAttribute and the button state values keep one order.
 */
#include "ui/widgets/StyledComponent.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"

namespace {

// The position here is the state index, so "hover-clr" yields 1 and writes the second colour.
const wchar_t* const kStatePrefixes[4] = {L"default-", L"hover-", L"focus-", L"disable-"};

}  // namespace

// ---- Layout functions ---------------------------------------------------------

namespace StyledLayout {

StyledLayoutFunction Whole() {
    return [](Gdiplus::Graphics&, Gdiplus::RectF&, enumButtonState) {};
}

StyledLayoutFunction Inset1() {
    // A 20 by 10 frame at (40, 0) becomes 18 by 8 at (41, 1); the size drops by two because both
    // edges move in.
    return [](Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
        rect = Gdiplus::RectF(rect.X + 1, rect.Y + 1, rect.Width - 2, rect.Height - 2);
    };
}

StyledLayoutFunction Fixed(float dx, float dy, float width, float height) {
    // The numbers are captured by value because the function outlives this call. The frame's own
    // size is ignored, so the rectangle doesn't scale with it and can reach past its edges.
    return [=](Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
        rect = Gdiplus::RectF(rect.X + dx, rect.Y + dy, width, height);
    };
}

}  // namespace StyledLayout

// ---- Base ---------------------------------------------------------------------

CStyledComponent::CStyledComponent(const CString& name, StyledLayoutFunction layout)
    : m_strName(name),
      m_clrDefault(L"標誌 Icon/Default"),
      m_clrHover(L"標誌 Icon/Hover"),
      m_clrFocus(L"標誌 Icon/Focused"),
      m_clrDisable(L"標誌 Icon/Disabled"),
      m_layout(std::move(layout)) {}

void CStyledComponent::ApplyLayout(Gdiplus::Graphics& graphics, Gdiplus::RectF& rect,
                                   enumButtonState state) const {
    // Without a layout function the shape takes its whole frame.
    if (m_layout) {
        m_layout(graphics, rect, state);
    }
}

int CStyledComponent::StateIndex(enumButtonState state) {
    const int index = static_cast<int>(state);
    return (index >= 0 && index < 4) ? index : -1;
}

int CStyledComponent::PerStateKey(const CString& name, const wchar_t* suffix) {
    for (int i = 0; i < 4; ++i) {
        if (name == CString(kStatePrefixes[i]) + suffix) {
            return i;
        }
    }
    return -1;
}

CColor CStyledComponent::GetStateColor(int state) const {
    switch (state) {
        case enBSNormal:
            return m_clrDefault;
        case enBSHover:
            return m_clrHover;
        // The pressed state takes the colour set by "focus-clr".
        case enBSDown:
            return m_clrFocus;
        case enBSDisable:
            return m_clrDisable;
        default:
            return CColor();
    }
}

void CStyledComponent::SetAllColors(const CColor& color) {
    m_clrDefault = color;
    m_clrHover = color;
    m_clrFocus = color;
    m_clrDisable = color;
}

HRESULT CStyledComponent::SetAttribute(const CString& name, const CString& value, BOOL) {
    CColor* const colors[4] = {&m_clrDefault, &m_clrHover, &m_clrFocus, &m_clrDisable};
    const int state = PerStateKey(name, L"clr");
    if (state >= 0) {
        *colors[state] = ParseColor(value, 0);  // empty: fully transparent
        return kTaken;
    }
    if (name == L"all-clr") {
        // Refused before any colour changes, unlike an empty per-state key, which is accepted.
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAllColors(ParseColor(value, 0));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponent::SetAllStates(int (&values)[4], int value) {
    for (int& v : values) {
        v = value;
    }
}

int CStyledComponent::BeginShape(Gdiplus::Graphics& graphics, Gdiplus::RectF& frame, enumButtonState state,
                                 const int (&values)[4], Gdiplus::Color& argb,
                                 Gdiplus::SmoothingMode smoothing) const {
    // The layout runs first, so the caller's frame may be changed even when -1 comes back; argb is
    // left untouched then.
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    // The range test must come first, since -1 can't index the values.
    if (index < 0 || values[index] == 0) {
        return -1;
    }
    graphics.SetSmoothingMode(smoothing);
    argb = Gdiplus::Color(GetStateColor(index).GetColor());
    return index;
}

void CStyledComponent::SetStateColorAttributes(const CString& normal, const CString& hover,
                                               const CString& focus, const CString& disable) {
    // These calls are virtual, so a derived override sees them too, and their results are dropped.
    // An empty string makes that state transparent instead of keeping its earlier colour.
    SetAttribute(L"default-clr", normal, TRUE);
    SetAttribute(L"hover-clr", hover, TRUE);
    SetAttribute(L"focus-clr", focus, TRUE);
    SetAttribute(L"disable-clr", disable, TRUE);
}
