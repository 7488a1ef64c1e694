#pragma once
// CStyledComponentRectangle: a rectangle, filled ("filled", format 1) or
// outlined one pixel wide ("border", format 2). The round and tag rectangles
// derive from it and share its format keys. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentRectangle : public CStyledComponent {
public:
    CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentRectangle>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

protected:
    int m_format[4] = {0, 0, 0, 0};
};
