/*
 * Adds a radius and a choice of corners to the rectangle's format handling. SetAttribute passes a
 * key through the rectangle class, and through it the base, before testing its own two. Draw then
 * chooses between plain GDI+ rectangles and DrawRoundRect, depending on the radius.
 */
#include "ui/widgets/StyledComponentRoundRectangle.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiDrawShape.h"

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
        m_nRadius = ParseLayoutNumber(value);
        return kTaken;
    }
    if (name == L"round_corner") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // A mask of 0 is read by Draw as the default corners, not as no rounding.
        m_nCornerMask = ParseCornerFlags(value);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentRoundRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                          enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_format, argb, Gdiplus::SmoothingModeHighQuality);
    if (index < 0) {
        return;
    }
    const Gdiplus::SolidBrush brush(argb);
    const Gdiplus::Pen pen(argb, m_fPenWidth);
    if (m_nRadius <= 0) {
        // Corners of no radius would leave the outline path empty: square ones.
        if (m_format[index] != 2) {
            // Any code other than 2 counts as filled, the same test as for rounded corners.
            graphics.FillRectangle(&brush, frame);
        }
        // Reached by both formats. The pen is centred on the edge, so with a width of 2 a frame 10
        // wide covers 12.
        graphics.DrawRectangle(&pen, frame);
        return;
    }
    // "filled" fills and outlines in the same colour; "border" only outlines.
    DrawRoundRect(graphics, frame, static_cast<Gdiplus::REAL>(m_nRadius),
                  m_format[index] != 2 ? &brush : nullptr, &pen,
                  m_nCornerMask != 0 ? m_nCornerMask : DefaultRoundCorners());
}
