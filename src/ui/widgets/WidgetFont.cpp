/*
 * Makes a GDI+ font sized in pixels from the named face, or from the generic sans-serif family
 * when the name is empty; the caller owns it.
 */
#include "ui/widgets/WidgetFont.h"

#include "platform/gdiplus/Gdiplus.h"

std::unique_ptr<Gdiplus::Font> MakeWidgetFont(const CString& face, int size, int style) {
    const auto pixels = static_cast<Gdiplus::REAL>(size);
    if (face.IsEmpty()) {
        return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), pixels, style,
                                               Gdiplus::UnitPixel);
    }
    return std::make_unique<Gdiplus::Font>(face.GetString(), pixels, style, Gdiplus::UnitPixel);
}
