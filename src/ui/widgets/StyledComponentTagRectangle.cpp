/*
 * Draws the frame as a capsule, using the format codes parsed by the inherited SetAttribute.
 */
#include "ui/widgets/StyledComponentTagRectangle.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiDrawShape.h"

CStyledComponentTagRectangle::CStyledComponentTagRectangle(const CString& name, StyledLayoutFunction layout)
    : CStyledComponentRectangle(name, std::move(layout)) {}

void CStyledComponentTagRectangle::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame,
                                        enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_format, argb);
    if (index < 0) {
        return;
    }
    // Codes are the rectangle's, 1 filled and 2 border. The null argument drops the fill or the
    // outline; a code of 0 draws nothing.
    if (m_format[index] == 1) {
        const Gdiplus::SolidBrush brush(argb);
        DrawCapsule(graphics, frame, &brush, nullptr);
    } else if (m_format[index] == 2) {
        const Gdiplus::Pen pen(argb, 1.0f);
        DrawCapsule(graphics, frame, nullptr, &pen);
    }
}
