#pragma once
// The object behind an HFONT: the LOGFONT it was made from and the resolved
// font for layout. A negative lfHeight is the em size in pixels, a positive
// one the cell height (em size plus internal leading), 0 the default size.

#include <memory>

#include "platform/gdi/HandleObject.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {

class GdiFont : public HandleObject {
public:
    explicit GdiFont(const LOGFONTW& logFont);

    const LOGFONTW& LogFont() const { return m_logFont; }
    const TextFont& Font() const { return *m_font; }

    // The em size a LOGFONT asks for, in pixels.
    static double EmPixels(const LOGFONTW& logFont, const std::string& families);

private:
    LOGFONTW m_logFont;
    std::unique_ptr<TextFont> m_font;
};

}  // namespace platform::gdi
