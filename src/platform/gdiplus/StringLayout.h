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
    // Laid out as far as the lines that reach above `rows` below the
    // rectangle's top: a long text that wraps, aligned to the top, in part
    // (it draws those lines as the whole text's layout draws them, and a few
    // more below them; GraphicsPath::AddStringLayoutTopAndBottom outlines
    // those lines only), any other text whole.
    StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                 const StringFormat* format, REAL rows);
    ~StringLayout();
    // The same text placed in another rectangle (or format): it keeps the
    // lines already laid out when they depend on nothing that differs (the
    // width, wrapping, trimming, alignment and prefix handling), and lays
    // the text out anew otherwise (as far as the same rows when it was laid
    // out in part). Either way it draws and measures as a layout made from
    // the text in that rectangle.
    StringLayout(const StringLayout& laidOut, const RectF& layoutRect, const StringFormat* format);
    StringLayout(const StringLayout&) = delete;
    StringLayout& operator=(const StringLayout&) = delete;

    // Ok, or InvalidParameter when the text or the font was missing.
    Status GetLastStatus() const { return m_status; }
    // The box MeasureString gives for the same text, rectangle and format.
    RectF GetBounds() const;
    INT GetLineCount() const;
    // Whether the whole text was laid out; when not, the box and the line
    // count are those of the part laid out.
    bool IsWhole() const;
    // The rows below the rectangle's top whose lines are the whole text's
    // (unbounded when it is whole).
    REAL GetRowsLaidOut() const;

private:
    friend class Graphics;
    friend class GraphicsPath;

    const PlacedText& Placed() const { return *m_placed; }

    std::unique_ptr<PlacedText> m_placed;
    // For laying the text out anew in another rectangle.
    std::wstring m_text;
    std::shared_ptr<const platform::gdi::TextFont> m_font;
    RectF m_layoutRect;
    REAL m_rows;
    Status m_status = Ok;
};

}  // namespace Gdiplus
