/*
 * Stores a layout number per state and draws it through DrawSplitGlyph, except for the settings
 * glyph, which is built here. Draw does not use BeginShape: it applies the layout, checks the
 * index and code, and sets smoothing and colour itself.
 */
#include "ui/widgets/StyledComponentSplit.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiDrawShape.h"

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
        // Compares whole text, so "3" matches but "03" and "11" do not; on this key the settings
        // glyph is reached by its word alone.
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
        // The shared key converts instead of comparing: "03" gives 3, "11" gives the settings
        // glyph, and text with no leading number gives 0.
        SetAllStates(m_split, value == L"setting" ? kSettingGlyph : _wtoi(value.GetString()));
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentSplit::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    ApplyLayout(graphics, frame, state);
    const int index = StateIndex(state);
    // The index test must stay first, as it keeps a negative index out of m_split. Codes of 0 or
    // above 11 draw nothing.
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
    // The bar is 2 units high and rounds only its top corners, to follow the window's outline.
    DrawRoundRect(graphics, Gdiplus::RectF(frame.X, frame.Y, frame.Width, 2.0f), 1.0f, &brush, &pen,
                  kCornerTopLeft | kCornerTopRight);
    // These offsets do not scale, so the lines fit only in a frame more than 14 wide and 10 high.
    for (float dy : {6.0f, 8.0f, 10.0f}) {
        graphics.DrawLine(&pen, frame.X + 4, frame.Y + dy, frame.X + 14, frame.Y + dy);
    }
}
