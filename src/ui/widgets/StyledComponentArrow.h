#pragma once
// CStyledComponentArrow: a chevron scaled to the width of its rectangle; per
// state a direction (1 left, 2 right, 3 up, 4 down) and a fill flag (0 an
// open chevron two pixels wide, 1 a filled triangle). UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentArrow : public CStyledComponent {
public:
    CStyledComponentArrow(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentArrow>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetDirection(int state) const { return (state >= 0 && state < 4) ? m_direction[state] : 0; }
    int GetFill(int state) const { return (state >= 0 && state < 4) ? m_fill[state] : 0; }

private:
    int m_direction[4] = {0, 0, 0, 0};
    int m_fill[4] = {0, 0, 0, 0};
};
