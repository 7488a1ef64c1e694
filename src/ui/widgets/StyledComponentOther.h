#pragma once
// CStyledComponentOther: icon artwork at fixed offsets from the top-left
// corner of its rectangle: a paint brush ("skin", glyph 1) and two
// overlapping windows ("origin_size", glyph 2). Layouts spell its key
// "ohter". UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentOther : public CStyledComponent {
public:
    CStyledComponentOther(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentOther>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetGlyph(int state) const { return (state >= 0 && state < 4) ? m_glyph[state] : 0; }

private:
    void DrawSkin(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);
    void DrawOriginSize(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);

    int m_glyph[4] = {0, 0, 0, 0};
};
