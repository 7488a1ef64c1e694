#include "ui/widgets/StyledComponentTagRectangle.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiDrawShape.h"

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
