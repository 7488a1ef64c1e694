#include "platform/gdiplus/StringLayout.h"

#include <limits>
#include <string_view>

#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/TextPlacement.h"

namespace Gdiplus {

StringLayout::StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                           const StringFormat* format)
    : StringLayout(text, length, font, layoutRect, format, std::numeric_limits<REAL>::infinity()) {}

StringLayout::StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                           const StringFormat* format, REAL rows)
    : m_placed(std::make_unique<PlacedText>()), m_layoutRect(layoutRect), m_rows(rows) {
    if (!text || !font || !font->Text()) {
        m_status = InvalidParameter;
        return;
    }
    const std::wstring_view content =
        length < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<std::size_t>(length));
    *m_placed = PlaceTextInRows(*font->Text(), content, layoutRect, format, rows);
    m_text.assign(content);
    m_font = font->m_font;
}

StringLayout::StringLayout(const StringLayout& laidOut, const RectF& layoutRect, const StringFormat* format)
    : m_placed(std::make_unique<PlacedText>()),
      m_text(laidOut.m_text),
      m_font(laidOut.m_font),
      m_layoutRect(layoutRect),
      m_rows(laidOut.m_rows),
      m_status(laidOut.m_status) {
    if (m_status != Ok || !m_font) {
        return;
    }
    *m_placed = PlaceAgain(*laidOut.m_placed, layoutRect, format);
    if (!m_placed->layout) {
        *m_placed = PlaceTextInRows(*m_font, m_text, layoutRect, format, m_rows);
    }
}

StringLayout::~StringLayout() = default;

RectF StringLayout::GetBounds() const {
    return m_placed->box;
}

INT StringLayout::GetLineCount() const {
    return m_placed->lines;
}

bool StringLayout::IsWhole() const {
    return m_placed->whole;
}

REAL StringLayout::GetRowsLaidOut() const {
    return m_placed->whole ? std::numeric_limits<REAL>::infinity() : m_rows;
}

}  // namespace Gdiplus
