#pragma once
// Gdiplus::StringLayout: a string laid out once in a layout rectangle with a
// format, exactly as DrawString lays it out, and kept so that it can be
// drawn again and again (Graphics::DrawStringLayout) without being laid out
// anew. A long text pays for its layout when it changes, not on every paint;
// a draw may be limited to the lines that reach into a band of rows. Used
// on the thread that made it (its fonts belong to that thread's context).

#include <memory>

#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Font;
class StringFormat;
struct PlacedText;

class StringLayout {
public:
    StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                 const StringFormat* format);
    ~StringLayout();
    StringLayout(const StringLayout&) = delete;
    StringLayout& operator=(const StringLayout&) = delete;

    // Ok, or InvalidParameter when the text or the font was missing.
    Status GetLastStatus() const { return m_status; }
    // The box MeasureString gives for the same text, rectangle and format.
    RectF GetBounds() const;
    INT GetLineCount() const;

private:
    friend class Graphics;

    const PlacedText& Placed() const { return *m_placed; }

    std::unique_ptr<PlacedText> m_placed;
    RectF m_layoutRect;
    Status m_status = Ok;
};

}  // namespace Gdiplus
