#pragma once
// CStyledComponentTagRectangle: a capsule, a rectangle whose ends are
// half-circles of its height; "filled" fills it, "border" outlines it one
// pixel wide. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponentRectangle.h"

class CStyledComponentTagRectangle : public CStyledComponentRectangle {
public:
    CStyledComponentTagRectangle(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentTagRectangle>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
};
