#pragma once
// CStyledComponentEllipse: the ellipse inscribed in its rectangle, outlined
// with the component's pen width ("border", format 1) or filled ("filled",
// format 2): the rectangle's words, coded the other way round. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentEllipse : public CStyledComponent {
public:
    CStyledComponentEllipse(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentEllipse>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

private:
    int m_format[4] = {0, 0, 0, 0};
};
