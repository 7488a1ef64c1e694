#pragma once
// Styled components: the small vector shapes that a styled button paints
// into its image strip, one frame per button state. Each component has a
// name (how the button's presets and XML child elements find it), four state
// colours bound to the "標誌 Icon" design tokens until told otherwise, a
// layout function that turns a frame into the shape's rectangle, and per-state
// shape values. A value of 0 draws nothing. Components are made in code by
// the styled buttons, configured by attributes, and draw only when the button
// renders its strip. UI thread only.

#include <functional>

#include "core/color/Color.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/string/String.h"
#include "ui/controls/DuiButton.h"

namespace Gdiplus {
class Graphics;
}

using StyledLayoutFunction = std::function<void(Gdiplus::Graphics&, Gdiplus::RectF&, enumButtonState)>;

class CStyledComponent {
public:
    CStyledComponent(const CString& name, StyledLayoutFunction layout);
    virtual ~CStyledComponent() = default;
    CStyledComponent(const CStyledComponent&) = delete;
    CStyledComponent& operator=(const CStyledComponent&) = delete;

    // Draws the state's shape; frame is that state's frame of the strip.
    virtual void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) = 0;
    // A non-negative result when the key was recognised and the value taken;
    // E_FAIL otherwise, leaving the component as it was.
    virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);

    // A copy of the state's colour; a default colour for other states.
    CColor GetStateColor(int state) const;
    void SetAllColors(const CColor& color);
    const CString& GetName() const { return m_strName; }
    float GetPenWidth() const { return m_fPenWidth; }
    void SetPenWidth(float width) { m_fPenWidth = width; }

protected:
    // The layout step every Draw starts with.
    void ApplyLayout(Gdiplus::Graphics& graphics, Gdiplus::RectF& rect, enumButtonState state) const;
    // The state as an index 0..3, or -1.
    static int StateIndex(enumButtonState state);
    // Reads one per-state word: "default-", "hover-", "focus-", "disable-" +
    // suffix. Returns the state index, or -1 when the key is not one of them.
    static int PerStateKey(const CString& name, const wchar_t* suffix);

    CString m_strName;
    CColor m_clrDefault;
    CColor m_clrHover;
    CColor m_clrFocus;
    CColor m_clrDisable;
    StyledLayoutFunction m_layout;
    float m_fPenWidth = 1.0f;
};

// Rectangle family formats: 0 none, 1 filled, 2 border.
class CStyledComponentRectangle : public CStyledComponent {
public:
    CStyledComponentRectangle(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

protected:
    int m_format[4] = {0, 0, 0, 0};
};

class CStyledComponentRoundRectangle : public CStyledComponentRectangle {
public:
    CStyledComponentRoundRectangle(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetRadius(int radius) { m_nRadius = radius; }
    int GetRadius() const { return m_nRadius; }
    int GetCornerMask() const { return m_nCornerMask; }

private:
    int m_nRadius = 0;
    int m_nCornerMask = 0;  // 0: all four corners
};

class CStyledComponentTagRectangle : public CStyledComponentRectangle {
public:
    CStyledComponentTagRectangle(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
};

// Ellipse formats: 0 none, 1 border, 2 filled (the rectangle's words, coded
// the other way round).
class CStyledComponentEllipse : public CStyledComponent {
public:
    CStyledComponentEllipse(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetFormat(int state) const { return (state >= 0 && state < 4) ? m_format[state] : 0; }

private:
    int m_format[4] = {0, 0, 0, 0};
};

// Directions 0 none, 1 left, 2 right, 3 up, 4 down; fill flag 0 stroked, 1 filled.
class CStyledComponentArrow : public CStyledComponent {
public:
    CStyledComponentArrow(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetDirection(int state) const { return (state >= 0 && state < 4) ? m_direction[state] : 0; }
    int GetFill(int state) const { return (state >= 0 && state < 4) ? m_fill[state] : 0; }

private:
    int m_direction[4] = {0, 0, 0, 0};
    int m_fill[4] = {0, 0, 0, 0};
};

// Split values 0 none, 1..10 layouts, 11 the settings glyph.
class CStyledComponentSplit : public CStyledComponent {
public:
    static constexpr int kSettingGlyph = 11;
    CStyledComponentSplit(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSplit(int state) const { return (state >= 0 && state < 4) ? m_split[state] : 0; }

private:
    int m_split[4] = {0, 0, 0, 0};
};

// Symbols 0 none, 1 plus, 2 minus, 3 multiply, 4 divided (drawn as nothing).
class CStyledComponentMathSymbol : public CStyledComponent {
public:
    CStyledComponentMathSymbol(const CString& name, StyledLayoutFunction layout);
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int GetSymbol(int state) const { return (state >= 0 && state < 4) ? m_symbol[state] : 0; }
    int GetSignPenWidth() const { return m_nSignPenWidth; }

private:
    int m_symbol[4] = {0, 0, 0, 0};
    int m_nSignPenWidth = 2;
};

// Layout functions shared by the styled buttons.
namespace StyledLayout {
// The frame itself.
StyledLayoutFunction Whole();
// The frame inset by one pixel on every side.
StyledLayoutFunction Inset1();
// A fixed rectangle at an offset from the frame's top-left corner.
StyledLayoutFunction Fixed(float dx, float dy, float width, float height);
}  // namespace StyledLayout
