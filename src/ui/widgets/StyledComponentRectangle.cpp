/*
 * Keeps a format code per state and draws the frame filled or outlined. Derived classes reuse both
 * the parsing and the m_format array, so a change to the codes reaches their Draw methods too.
 */
#include "ui/widgets/StyledComponentRectangle.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"

CStyledComponentRectangle::CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentRectangle::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // Filled is 1 and border 2 by position, the reverse of the ellipse.
    static const wchar_t* const kFormats[] = {L"filled", L"border"};
    return SetFormatAttribute(name, value, m_format, kFormats);
}

void CStyledComponentRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                     enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_format, argb);
    if (index < 0) {
        return;
    }
    if (m_format[index] == 2) {
        // The width is fixed here; m_fPenWidth is not consulted.
        const Gdiplus::Pen pen(argb, 1.0f);
        graphics.DrawRectangle(&pen, frame);
    } else if (m_format[index] == 1) {
        const Gdiplus::SolidBrush brush(argb);
        graphics.FillRectangle(&brush, frame);
    }
}
