/*
 * Stores a format code per state and draws the frame's ellipse as an outline or a solid shape.
 * Keys the base class refuses go on to SetFormatAttribute.
 */
#include "ui/widgets/StyledComponentEllipse.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"

CStyledComponentEllipse::CStyledComponentEllipse(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentEllipse::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // Order sets the codes Draw tests, border 1 and filled 2, so the two must change together.
    static const wchar_t* const kFormats[] = {L"border", L"filled"};
    return SetFormatAttribute(name, value, m_format, kFormats);
}

void CStyledComponentEllipse::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_format, argb);
    if (index < 0) {
        return;
    }
    // A state whose code is 0 matches neither branch and stays blank.
    if (m_format[index] == 1) {
        const Gdiplus::Pen pen(argb, m_fPenWidth);
        graphics.DrawEllipse(&pen, frame);
    } else if (m_format[index] == 2) {
        const Gdiplus::SolidBrush brush(argb);
        graphics.FillEllipse(&brush, frame);
    }
}
