/*
 * Turns a family name, size, unit and style, or a LOGFONTW, into a platform TextFont, and answers
 * size and line metrics for it. The constructors gather those values and hand them to Resolve,
 * which either sets m_font or leaves it null and records why. Methods that need a resolved font
 * test m_font first. Failures are kept in m_lastStatus until GetLastStatus reads them, which also
 * clears them.
 */
#include "platform/gdiplus/Font.h"

#include <cmath>
#include <cwchar>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Graphics.h"

namespace Gdiplus {
namespace {

// The em that the design metrics are given on; a ratio of 1.15 em is reported as 2355 units
// (2355.2 rounded).
constexpr double kDesignEm = 2048;

double UnitToPixels(double value, Unit unit, double dpi) {
    switch (unit) {
        case UnitPoint:
            return value * dpi / 72.0;
        case UnitInch:
            return value * dpi;
        case UnitDocument:
            return value * dpi / 300.0;
        case UnitMillimeter:
            return value * dpi / 25.4;
        default:
            return value;
    }
}

// Reading resets the status to Ok, so a failure is reported once and a second read gives Ok unless
// something failed in between.
template <typename T>
T LastStatus(T& status) {
    T value = status;
    status = Ok;
    return value;
}

}  // namespace

FontFamily::FontFamily() = default;

// A null name counts as an empty one: the family stays unavailable and its status says
// InvalidParameter.
FontFamily::FontFamily(const WCHAR* name, const void*) {
    if (name)
        m_name = name;
    if (m_name.empty())
        m_lastStatus = InvalidParameter;
}

// The generic families are built on first use and shared by every caller for the life of the
// process, so the returned pointer must not be deleted.
const FontFamily* FontFamily::GenericSansSerif() {
    static const FontFamily family(L"Microsoft JhengHei");
    return &family;
}

const FontFamily* FontFamily::GenericSerif() {
    static const FontFamily family(L"Times New Roman");
    return &family;
}

const FontFamily* FontFamily::GenericMonospace() {
    static const FontFamily family(L"Courier New");
    return &family;
}

Status FontFamily::GetFamilyName(WCHAR name[32], LANGID) const {
    if (!name)
        return m_lastStatus = InvalidParameter;
    // At most 31 characters are copied, and a longer name fills them without a terminator, hence
    // the zero written after.
    std::wcsncpy(name, m_name.c_str(), 31);
    name[31] = 0;
    return Ok;
}

std::string FontFamily::Families() const {
    return platform::gdi::ResolveFontFamily(m_name);
}

UINT16 FontFamily::GetEmHeight(INT) const {
    return static_cast<UINT16>(kDesignEm);
}

// A TextFont of 2048 pixels to the em has one pixel per design unit, so its ascent needs rounding
// but no scaling. The style is ignored: bold and regular report the same value.
UINT16 FontFamily::GetCellAscent(INT) const {
    platform::gdi::FontSpec desc;
    desc.families = Families();
    desc.pixelSize = kDesignEm;
    platform::gdi::TextFont font(desc);
    return static_cast<UINT16>(std::lround(font.Metrics().ascent));
}

UINT16 FontFamily::GetCellDescent(INT) const {
    platform::gdi::FontSpec desc;
    desc.families = Families();
    desc.pixelSize = kDesignEm;
    platform::gdi::TextFont font(desc);
    return static_cast<UINT16>(std::lround(font.Metrics().descent));
}

UINT16 FontFamily::GetLineSpacing(INT) const {
    return static_cast<UINT16>(
        std::lround(kDesignEm * platform::gdi::TextFont::LineSpacingRatio(Families())));
}

Status FontFamily::GetLastStatus() const {
    return LastStatus(m_lastStatus);
}

// A null family leaves m_family empty, which Resolve reports as FontFamilyNotFound.
Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_size(emSize), m_style(style), m_unit(unit) {
    if (family)
        m_family = *family;
    Resolve();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const void*)
    : m_family(familyName), m_size(emSize), m_style(style), m_unit(unit) {
    Resolve();
}

Font::Font(HDC, const LOGFONTW* logFont) {
    InitFromLogFont(logFont);
}

Font::Font(HDC, HFONT font) {
    LOGFONTW log{};
    // Anything but a full LOGFONTW from GetObjectW becomes null, which InitFromLogFont turns into
    // InvalidParameter.
    InitFromLogFont(GetObjectW(font, sizeof(log), &log) == sizeof(log) ? &log : nullptr);
}

Font::Font(HDC hdc) : Font(hdc, static_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT))) {}

void Font::InitFromLogFont(const LOGFONTW* logFont) {
    if (!logFont) {
        m_lastStatus = InvalidParameter;
        return;
    }
    LOGFONTW copy = *logFont;
    // The face name may fill its whole array with no terminator; ending it here keeps FontFamily
    // from reading past it.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    m_family = FontFamily(copy.lfFaceName);
    // EmPixels already gives pixels, so the unit is set to UnitPixel; with a physical unit
    // PixelSize would scale by the DPI again.
    m_size = static_cast<REAL>(platform::gdi::GdiFont::EmPixels(copy, m_family.Families()));
    m_unit = UnitPixel;
    // Weights collapse to two: 600 and above count as bold, 500 as regular.
    m_style = (copy.lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (copy.lfItalic ? FontStyleItalic : 0) |
              (copy.lfUnderline ? FontStyleUnderline : 0) | (copy.lfStrikeOut ? FontStyleStrikeout : 0);
    Resolve();
}

Font::~Font() = default;

// The copy shares the resolved TextFont, which is const, instead of resolving again. Its status
// starts at Ok; IsAvailable still tells whether there is a font.
Font::Font(const Font& other)
    : m_family(other.m_family),
      m_size(other.m_size),
      m_style(other.m_style),
      m_unit(other.m_unit),
      m_font(other.m_font) {}

void Font::Resolve() {
    // A missing family is reported ahead of a bad size or unit: an empty name with size 0 gives
    // FontFamilyNotFound.
    if (m_size <= 0 || !m_family.IsAvailable() || m_unit == UnitDisplay) {
        m_lastStatus = m_family.IsAvailable() ? InvalidParameter : FontFamilyNotFound;
        return;
    }
    platform::gdi::FontSpec desc;
    desc.families = m_family.Families();
    desc.pixelSize = PixelSize();
    desc.weight = (m_style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    desc.italic = (m_style & FontStyleItalic) != 0;
    desc.underline = (m_style & FontStyleUnderline) != 0;
    desc.strikeout = (m_style & FontStyleStrikeout) != 0;
    m_font = std::make_shared<const platform::gdi::TextFont>(std::move(desc));
}

REAL Font::PixelSize() const {
    return static_cast<REAL>(UnitToPixels(m_size, m_unit, platform::gdi::ScreenDpiY()));
}

Status Font::GetFamily(FontFamily* family) const {
    if (!family)
        return m_lastStatus = InvalidParameter;
    if (!m_font)
        return m_lastStatus = InvalidParameter;
    *family = m_family;
    return Ok;
}

REAL Font::GetHeight(REAL dpi) const {
    if (!m_font) {
        m_lastStatus = InvalidParameter;
        return 0;
    }
    // The line height is worked out in the font's own unit and then converted: 10 points at a
    // ratio of 1.2 are 12 points, 16 pixels at 96 DPI.
    double ratio = platform::gdi::TextFont::LineSpacingRatio(m_family.Families());
    return static_cast<REAL>(UnitToPixels(m_size * ratio, m_unit, dpi));
}

REAL Font::GetHeight(const Graphics* graphics) const {
    return GetHeight(graphics ? graphics->GetDpiY() : static_cast<REAL>(platform::gdi::ScreenDpiY()));
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* logFont) const {
    if (!logFont || !m_font)
        return m_lastStatus = InvalidParameter;
    *logFont = LOGFONTW{};
    // A negative height asks for the em size rather than the cell height: 12 points at 96 DPI give
    // -16.
    logFont->lfHeight = -static_cast<LONG>(std::lround(PixelSize()));
    logFont->lfWeight = (m_style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    logFont->lfItalic = (m_style & FontStyleItalic) ? 1 : 0;
    logFont->lfUnderline = (m_style & FontStyleUnderline) ? 1 : 0;
    logFont->lfStrikeOut = (m_style & FontStyleStrikeout) ? 1 : 0;
    logFont->lfCharSet = DEFAULT_CHARSET;
    // The structure was zeroed above, so a name cut to LF_FACESIZE - 1 characters still ends in a
    // zero.
    std::wcsncpy(logFont->lfFaceName, m_family.Name().c_str(), LF_FACESIZE - 1);
    return Ok;
}

Status Font::GetLastStatus() const {
    return LastStatus(m_lastStatus);
}

}  // namespace Gdiplus
