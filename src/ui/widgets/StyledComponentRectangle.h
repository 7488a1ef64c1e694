#pragma once
// Rectangle family formats: 0 none, 1 filled, 2 border.

#include "ui/widgets/StyledComponent.h"

class CStyledComponentRectangle : public CStyledComponent {
public:
    CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

protected:
    int m_format[4] = {0, 0, 0, 0};
};
