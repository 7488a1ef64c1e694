#pragma once
// A fixture for the styled buttons and calendar controls: the control window
// of ControlWindowTest with the application's controls registered, a colour
// table that gives every design token the styled widgets use a colour of its
// own in each theme, and a parameter table with the opacities and the
// calendar colours. Tests look the expected colours up by token.

#include <cstdint>
#include <string>

#include "support/ControlWindowTest.h"

namespace testsupport {

// The design tokens the styled widgets use, in table order.
const std::vector<std::wstring>& StyledTokens();
// The opaque ARGB colour the table gives the token in a theme (1 standard,
// 2 light); 0 for a token the table does not hold.
std::uint32_t TokenColor(const std::wstring& token, int theme = 1);

// Default parameters: 5 hover opacity, 6 disabled opacity 0.4, 9 to 13 the
// calendar's colours (kMark, kBand, kHover, kEnabledText, kDisabledText).
inline constexpr std::uint32_t kMark = 0xFF1E88E5u;
inline constexpr std::uint32_t kBand = 0xFFF0C040u;
inline constexpr std::uint32_t kHover = 0xFF60D090u;
inline constexpr std::uint32_t kEnabledText = 0xFF202020u;
inline constexpr std::uint32_t kDisabledText = 0xFFB4B4B4u;
std::string DefaultStyledParams();

class StyledWidgetTest : public ControlWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the parameter table ("id|value" lines).
    void WriteParams(const std::string& lines);
    // Switches the colour centre's theme (1 standard, 2 light).
    static void SetTheme(int theme);
    // The control holding a button strip, the strip of a styled button drawn
    // first if it is due; null for a control without one.
    static CControlBaseFont* WithStrip(CControlBase* button);
    // The pixel of the button strip's frame of the state (unpremultiplied ARGB).
    static std::uint32_t StripPixel(CControlBase* button, int state, int x, int y);
    // Paints the control over a white canvas and returns the canvas pixel.
    std::uint32_t Painted(CControlBase* control, int x, int y);

    test::PixelCanvas m_canvas{400, 300, 0xFFFFFFFFu};
};

// Whether two ARGB pixels differ by at most `tolerance` in every channel.
bool NearColor(std::uint32_t pixel, std::uint32_t expected, int tolerance = 3);

}  // namespace testsupport
