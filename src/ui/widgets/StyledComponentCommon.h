#pragma once
// CStyledComponentCommon: icon artwork: an open-window icon ("OpenWindow",
// glyph 1) and a lock ("LockClose", glyph 2) at fixed offsets from the
// top-left corner of its rectangle, and a settings gear ("setting", glyph 3)
// scaled to it. The pressed lock is closed, drawn in the icon and yellow text
// tokens whatever the state colours. UI thread only.

#include <memory>

#include "ui/widgets/StyledComponent.h"

class CStyledComponentCommon : public CStyledComponent {
public:
    CStyledComponentCommon(const CString& name, StyledLayoutFunction layout);
    std::unique_ptr<CStyledComponent> Clone() const override {
        return std::make_unique<CStyledComponentCommon>(*this);
    }
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetGlyph(int state) const { return (state >= 0 && state < 4) ? m_glyph[state] : 0; }

private:
    void DrawOpenWindow(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);
    void DrawLock(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color,
                  bool pressed);
    void DrawGear(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);

    int m_glyph[4] = {0, 0, 0, 0};
};
