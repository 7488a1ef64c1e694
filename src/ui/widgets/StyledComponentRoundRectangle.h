#pragma once
// CStyledComponentRoundRectangle: a rectangle with corners rounded to
// "radius" (all four, or those of "round_corner"; square ones when the radius
// is 0); "filled" fills and outlines, "border" only outlines, both with the
// component's pen width. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponentRectangle.h"

class CStyledComponentRoundRectangle : public CStyledComponentRectangle {
public:
    CStyledComponentRoundRectangle(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentRoundRectangle>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetRadius(int radius) { m_nRadius = radius; }
    int GetRadius() const { return m_nRadius; }
    int GetCornerMask() const { return m_nCornerMask; }

private:
    int m_nRadius = 0;
    int m_nCornerMask = 0;  // 0: all four corners
};
