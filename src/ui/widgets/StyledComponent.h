#pragma once
// Styled components: the small vector shapes that a styled button paints
// into its image strip, one frame per button state. Each component has a
// name (how the button's presets and XML child elements find it), four state
// colours bound to the "標誌 Icon" design tokens until told otherwise, a
// layout function that turns a frame into the shape's rectangle, and per-state
// shape values. A value of 0 draws nothing. Components are made in code by
// the styled buttons, configured by attributes, and draw only when the button
// renders its strip. The shapes have a class each (StyledComponentRectangle.h
// and its neighbours; the icon glyphs in StyledComponentOther.h and
// StyledComponentCommon.h). UI thread only.

#include <cstddef>
#include <functional>
#include <memory>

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
    CStyledComponent& operator=(const CStyledComponent&) = delete;

    // A copy that changes of this component leave as it is.
    virtual std::unique_ptr<CStyledComponent> Clone() const = 0;

    // Draws the state's shape; frame is that state's frame of the strip.
    virtual void Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) = 0;
    // A non-negative result when the key was recognised and the value taken;
    // E_FAIL otherwise, leaving the component as it was.
    virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);

    // A copy of the state's colour; a default colour for other states.
    CColor GetStateColor(int state) const;
    void SetAllColors(const CColor& color);
    // The four state colours, each taken as its "default-clr", "hover-clr",
    // "focus-clr" or "disable-clr" attribute while loading.
    void SetStateColorAttributes(const CString& normal, const CString& hover, const CString& focus,
                                 const CString& disable);
    const CString& GetName() const { return m_strName; }
    float GetPenWidth() const { return m_fPenWidth; }
    void SetPenWidth(float width) { m_fPenWidth = width; }

protected:
    CStyledComponent(const CStyledComponent&) = default;
    // The layout step every Draw starts with.
    void ApplyLayout(Gdiplus::Graphics& graphics, Gdiplus::RectF& rect, enumButtonState state) const;
    // The state as an index 0..3, or -1.
    static int StateIndex(enumButtonState state);
    // Reads one per-state word: "default-", "hover-", "focus-", "disable-" +
    // suffix. Returns the state index, or -1 when the key is not one of them.
    static int PerStateKey(const CString& name, const wchar_t* suffix);
    static void SetAllStates(int (&values)[4], int value);
    // The word's place in the list plus one, or 0 when it is not there.
    template <std::size_t N>
    static int WordCode(const CString& value, const wchar_t* const (&words)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            if (value == words[i]) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
    // What SetAttribute answers for a key it took.
    static constexpr HRESULT kTaken = 1;
    // "format" for every state or "<state>-format" for one: a word of
    // `words`, coded by WordCode. E_FAIL for other keys, an empty "format"
    // or an unknown per-state word.
    template <std::size_t N>
    static HRESULT SetFormatAttribute(const CString& name, const CString& value, int (&format)[4],
                                      const wchar_t* const (&words)[N]) {
        const int state = PerStateKey(name, L"format");
        if (state >= 0) {
            const int code = WordCode(value, words);
            if (code == 0) {
                return E_FAIL;
            }
            format[state] = code;
            return kTaken;
        }
        if (name == L"format") {
            if (value.IsEmpty()) {
                return E_FAIL;
            }
            SetAllStates(format, WordCode(value, words));
            return kTaken;
        }
        return E_FAIL;
    }
    // How a shape's Draw starts: the layout step; then, when the state has a
    // shape (a non-zero value in `values`), the smoothing mode is set and
    // the state's colour is put in `argb`. Answers the state's index, or -1
    // when there is nothing to draw.
    int BeginShape(Gdiplus::Graphics& graphics, Gdiplus::RectF& frame, enumButtonState state,
                   const int (&values)[4], Gdiplus::Color& argb,
                   Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeAntiAlias) const;

    CString m_strName;
    CColor m_clrDefault;
    CColor m_clrHover;
    CColor m_clrFocus;
    CColor m_clrDisable;
    StyledLayoutFunction m_layout;
    float m_fPenWidth = 1.0f;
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
