#pragma once
// The two styled components that draw fixed icon artwork instead of a
// parametrised shape. CStyledComponentOther: a paint brush ("skin") and two
// overlapping windows ("origin_size"). CStyledComponentCommon: an open-window
// icon ("OpenWindow"), a lock ("LockClose") and a settings gear ("setting").
// Except for the gear, the glyphs sit at fixed pixel offsets from the top-left
// corner of the component's rectangle. UI thread only.

#include "ui/widgets/StyledComponent.h"

// Glyphs 0 none, 1 skin, 2 origin size; the key is spelt "ohter".
class CStyledComponentOther : public CStyledComponent {
public:
    CStyledComponentOther(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetGlyph(int state) const { return (state >= 0 && state < 4) ? m_glyph[state] : 0; }

private:
    void DrawSkin(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);
    void DrawOriginSize(Gdiplus::Graphics& graphics, const Gdiplus::RectF& rect, const Gdiplus::Color& color);

    int m_glyph[4] = {0, 0, 0, 0};
};

// Glyphs 0 none, 1 open window, 2 lock, 3 settings gear.
class CStyledComponentCommon : public CStyledComponent {
public:
    CStyledComponentCommon(const CString& name, StyledLayoutFunction layout);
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
