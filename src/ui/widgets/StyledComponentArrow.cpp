/*
 * Turns the "arrow" and "format" keys into per-state codes and paints the chevron from them.
 * SetAttribute offers a key to the base class first and looks at it here only when the base
 * returns a failure code. Draw takes the state index and colour from BeginShape, then reads
 * direction and fill at that index.
 */
#include "ui/widgets/StyledComponentArrow.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiDrawShape.h"

namespace {

// Order matters: WordCode's result is stored as the direction, which runs from 1 for left to 4 for
// down.
const wchar_t* const kDirections[] = {L"left", L"right", L"up", L"down"};

}  // namespace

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
        // Unlike the per-state key, an unlisted word is accepted here and stores 0.
        SetAllStates(m_direction, WordCode(value, kDirections));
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
        SetAllStates(m_fill, value == L"filled" ? 1 : 0);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentArrow::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_direction, argb);
    if (index < 0) {
        return;
    }
    const Gdiplus::SolidBrush brush(argb);
    const Gdiplus::Pen pen(argb, 2.0f);
    // One of brush and pen is null: a brush alone gives the solid triangle, a pen alone the open
    // chevron.
    if (m_fill[index] == 1) {
        DrawArrowGlyph(graphics, frame, &brush, nullptr, m_direction[index]);
    } else {
        DrawArrowGlyph(graphics, frame, nullptr, &pen, m_direction[index]);
    }
}
