#pragma once
// Ellipse formats: 0 none, 1 border, 2 filled (the rectangle's words, coded
// the other way round).

#include "ui/widgets/StyledComponent.h"

class CStyledComponentEllipse : public CStyledComponent {
public:
    CStyledComponentEllipse(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

private:
    int m_format[4] = {0, 0, 0, 0};
};
