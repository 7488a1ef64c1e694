#include "ui/widgets/StyledComponent.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiDrawShape.h"

namespace {

constexpr HRESULT kTaken = 1;

const wchar_t* const kStatePrefixes[4] = {L"default-", L"hover-", L"focus-", L"disable-"};

// Index of the word in the list plus one, or 0 when it is not there.
template <std::size_t N>
int WordCode(const CString& value, const wchar_t* const (&words)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (value == words[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

const wchar_t* const kDirections[] = {L"left", L"right", L"up", L"down"};
const wchar_t* const kSymbols[] = {L"plus", L"minus", L"multiply", L"divided"};

void SetAll(int (&values)[4], int value) {
    for (int& v : values) {
        v = value;
    }
}

}  // namespace

// ---- Layout functions ---------------------------------------------------------

namespace StyledLayout {

StyledLayoutFunction Whole() {
    return [](Gdiplus::Graphics&, Gdiplus::RectF&, enumButtonState) {};
}

StyledLayoutFunction Inset1() {
    return [](Gdiplus::Graphics&, Gdiplus::RectF& rect, enumButtonState) {
        rect = Gdiplus::RectF(rect.X + 1, rect.Y + 1, rect.Width - 2, rect.Height - 2);
    };
}

StyledLayoutFunction Fixed(float dx, float dy, float width, float height) {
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
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAllColors(ParseColor(value, 0));
        return kTaken;
    }
    return E_FAIL;
}

// ---- Rectangle family -------------------------------------------------------

CStyledComponentRectangle::CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    static const wchar_t* const kFormats[] = {L"filled", L"border"};
    const int state = PerStateKey(name, L"format");
    if (state >= 0) {
        const int code = WordCode(value, kFormats);
        if (code == 0) {
            return E_FAIL;
        }
        m_format[state] = code;
        return kTaken;
    }
    if (name == L"format") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_format, WordCode(value, kFormats));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                     enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_format[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    if (m_format[index] == 2) {
        const Gdiplus::Pen pen(argb, 1.0f);
        graphics.DrawRectangle(&pen, frame);
    } else if (m_format[index] == 1) {
        const Gdiplus::SolidBrush brush(argb);
        graphics.FillRectangle(&brush, frame);
    }
}

CStyledComponentRoundRectangle::CStyledComponentRoundRectangle(const CString& name,
                                                               StyledLayoutFunction layout)
    : CStyledComponentRectangle(name, std::move(layout)) {}

HRESULT CStyledComponentRoundRectangle::SetAttribute(const CString& name, const CString& value,
                                                     BOOL loading) {
    const HRESULT hr = CStyledComponentRectangle::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    if (name == L"radius") {
        m_nRadius = _wtoi(value.GetString());
        return kTaken;
    }
    if (name == L"round_corner") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        m_nCornerMask = ParseCornerFlags(value);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentRoundRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                          enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_format[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    const Gdiplus::SolidBrush brush(argb);
    const Gdiplus::Pen pen(argb, m_fPenWidth);
    if (m_nRadius <= 0) {
        // Corners of no radius would leave the outline path empty: square ones.
        if (m_format[index] != 2) {
            graphics.FillRectangle(&brush, frame);
        }
        graphics.DrawRectangle(&pen, frame);
        return;
    }
    // "filled" fills and outlines in the same colour; "border" only outlines.
    DrawRoundRect(graphics, frame, static_cast<Gdiplus::REAL>(m_nRadius),
                  m_format[index] != 2 ? &brush : nullptr, &pen,
                  m_nCornerMask != 0 ? m_nCornerMask : DefaultRoundCorners());
}

CStyledComponentTagRectangle::CStyledComponentTagRectangle(const CString& name, StyledLayoutFunction layout)
    : CStyledComponentRectangle(name, std::move(layout)) {}

void CStyledComponentTagRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                        enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_format[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    if (m_format[index] == 1) {
        const Gdiplus::SolidBrush brush(argb);
        DrawCapsule(graphics, frame, &brush, nullptr);
    } else if (m_format[index] == 2) {
        const Gdiplus::Pen pen(argb, 1.0f);
        DrawCapsule(graphics, frame, nullptr, &pen);
    }
}

// ---- Ellipse --------------------------------------------------------------------

CStyledComponentEllipse::CStyledComponentEllipse(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentEllipse::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    static const wchar_t* const kFormats[] = {L"border", L"filled"};
    const int state = PerStateKey(name, L"format");
    if (state >= 0) {
        const int code = WordCode(value, kFormats);
        if (code == 0) {
            return E_FAIL;
        }
        m_format[state] = code;
        return kTaken;
    }
    if (name == L"format") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_format, WordCode(value, kFormats));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentEllipse::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_format[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    if (m_format[index] == 1) {
        const Gdiplus::Pen pen(argb, m_fPenWidth);
        graphics.DrawEllipse(&pen, frame);
    } else if (m_format[index] == 2) {
        const Gdiplus::SolidBrush brush(argb);
        graphics.FillEllipse(&brush, frame);
    }
}

// ---- Arrow ----------------------------------------------------------------------

CStyledComponentArrow::CStyledComponentArrow(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentArrow::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    int state = PerStateKey(name, L"arrow");
    if (state >= 0) {
        const int code = WordCode(value, kDirections);
        if (code == 0) {
            return E_FAIL;
        }
        m_direction[state] = code;
        return kTaken;
    }
    if (name == L"arrow") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_direction, WordCode(value, kDirections));
        return kTaken;
    }
    state = PerStateKey(name, L"format");
    if (state >= 0) {
        if (value != L"filled" && value != L"border") {
            return E_FAIL;
        }
        m_fill[state] = value == L"filled" ? 1 : 0;
        return kTaken;
    }
    if (name == L"format") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_fill, value == L"filled" ? 1 : 0);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentArrow::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_direction[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    const Gdiplus::SolidBrush brush(argb);
    const Gdiplus::Pen pen(argb, 2.0f);
    if (m_fill[index] == 1) {
        DrawArrowGlyph(graphics, frame, &brush, nullptr, m_direction[index]);
    } else {
        DrawArrowGlyph(graphics, frame, nullptr, &pen, m_direction[index]);
    }
}

// ---- Split ----------------------------------------------------------------------

CStyledComponentSplit::CStyledComponentSplit(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentSplit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const int state = PerStateKey(name, L"split");
    if (state >= 0) {
        if (value == L"setting") {
            m_split[state] = kSettingGlyph;
            return kTaken;
        }
        for (int layout = 1; layout <= 10; ++layout) {
            CString text;
            text.Format(L"%d", layout);
            if (value == text) {
                m_split[state] = layout;
                return kTaken;
            }
        }
        return E_FAIL;
    }
    if (name == L"split") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_split, value == L"setting" ? kSettingGlyph : _wtoi(value.GetString()));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentSplit::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_split[index] == 0 || m_split[index] > kSettingGlyph) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    const Gdiplus::Color argb(color.GetColor());
    const Gdiplus::Pen pen(argb, 1.0f);
    if (m_split[index] != kSettingGlyph) {
        DrawSplitGlyph(graphics, frame, nullptr, &pen, m_split[index]);
        return;
    }
    // The settings glyph: a window with a filled title bar and three lines.
    const Gdiplus::SolidBrush brush(argb);
    DrawRoundRect(graphics, frame, 1.0f, nullptr, &pen);
    DrawRoundRect(graphics, Gdiplus::RectF(frame.X, frame.Y, frame.Width, 2.0f), 1.0f, &brush, &pen,
                  kCornerTopLeft | kCornerTopRight);
    for (float dy : {6.0f, 8.0f, 10.0f}) {
        graphics.DrawLine(&pen, frame.X + 4, frame.Y + dy, frame.X + 14, frame.Y + dy);
    }
}

// ---- Math symbol ----------------------------------------------------------------

CStyledComponentMathSymbol::CStyledComponentMathSymbol(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentMathSymbol::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const int state = PerStateKey(name, L"math-symbol");
    if (state >= 0) {
        const int code = WordCode(value, kSymbols);
        if (code == 0) {
            return E_FAIL;
        }
        m_symbol[state] = code;
        return kTaken;
    }
    if (name == L"math-symbol") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetAll(m_symbol, WordCode(value, kSymbols));
        return kTaken;
    }
    if (name == L"pen-width") {
        m_nSignPenWidth = _wtoi(value.GetString());
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentMathSymbol::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                      enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    if (index < 0 || m_symbol[index] == 0) {
        return;
    }
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    CColor color = GetStateColor(index);
    Gdiplus::Pen pen(Gdiplus::Color(color.GetColor()), static_cast<Gdiplus::REAL>(m_nSignPenWidth));
    // The glyph helper knows plus, minus and cross; "divided" has no glyph.
    if (m_symbol[index] <= kSignCross) {
        DrawMathGlyph(graphics, frame, &pen, m_symbol[index]);
    }
}
