/*
 * Turns a LOGFONT into a font ready for layout by resolving its face name to families, working out
 * the em size from its height, and passing both on with the style flags.
 */
#include "platform/gdi/GdiFont.h"

#include <cmath>
#include <string_view>

#include "platform/gdi/FontFaces.h"

namespace platform::gdi {
namespace {

constexpr double kDefaultEmPixels = 12;

std::wstring_view FaceOf(const LOGFONTW& logFont) {
    std::size_t length = 0;
    while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0)
        ++length;
    return std::wstring_view(logFont.lfFaceName, length);
}

}  // namespace

double GdiFont::EmPixels(const LOGFONTW& logFont, const std::string& families) {
    if (logFont.lfHeight < 0)
        return -static_cast<double>(logFont.lfHeight);
    if (logFont.lfHeight == 0)
        return kDefaultEmPixels;
    // With a line spacing ratio of 1.25, a cell height of 20 gives an em of 16.
    return std::max(1.0, std::round(logFont.lfHeight / TextFont::LineSpacingRatio(families)));
}

GdiFont::GdiFont(const LOGFONTW& logFont) : HandleObject(ObjectKind::Font), m_logFont(logFont) {
    m_logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    FontSpec desc;
    desc.families = ResolveFontFamily(FaceOf(m_logFont));
    // Needs the resolved families, because a positive height is divided by their line spacing.
    desc.pixelSize = EmPixels(m_logFont, desc.families);
    desc.weight = m_logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : m_logFont.lfWeight;
    desc.italic = m_logFont.lfItalic != 0;
    desc.underline = m_logFont.lfUnderline != 0;
    desc.strikeout = m_logFont.lfStrikeOut != 0;
    m_font = std::make_unique<TextFont>(std::move(desc));
}

}  // namespace platform::gdi
