#pragma once
// Gdiplus::StringLayout: a string laid out once in a layout rectangle with a
// format, exactly as DrawString lays it out, and kept so that it can be
// drawn again and again (Graphics::DrawStringLayout) without being laid out
// anew. A long text pays for its layout when it changes, not on every paint;
// a draw may be limited to the lines that reach into a band of rows. Used
// on the thread that made it (its fonts belong to that thread's context).

#include <memory>
#include <string>

#include "platform/gdiplus/GdiplusTypes.h"

namespace platform::gdi {
class TextFont;
}  // namespace platform::gdi

namespace Gdiplus {

class Font;
class StringFormat;
struct PlacedText;

class StringLayout {
public:
    StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                 const StringFormat* format);
    ~StringLayout();
    // The same text placed in another rectangle (or format): it keeps the
    // lines already laid out when they depend on nothing that differs (the
    // width, wrapping, trimming, alignment and prefix handling), and lays
    // the text out anew otherwise. Either way it draws and measures as a
    // layout made from the text in that rectangle.
    StringLayout(const StringLayout& laidOut, const RectF& layoutRect, const StringFormat* format);
    StringLayout(const StringLayout&) = delete;
    StringLayout& operator=(const StringLayout&) = delete;

    // Ok, or InvalidParameter when the text or the font was missing.
    Status GetLastStatus() const { return m_status; }
    // The box MeasureString gives for the same text, rectangle and format.
    RectF GetBounds() const;
    INT GetLineCount() const;

private:
    friend class Graphics;
    friend class GraphicsPath;

    const PlacedText& Placed() const { return *m_placed; }

    std::unique_ptr<PlacedText> m_placed;
    // For laying the text out anew in another rectangle.
    std::wstring m_text;
    std::shared_ptr<const platform::gdi::TextFont> m_font;
    RectF m_layoutRect;
    Status m_status = Ok;
};

}  // namespace Gdiplus
