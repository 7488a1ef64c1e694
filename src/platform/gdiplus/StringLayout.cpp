/*
 * Places text once and keeps the result with the text and font, so that it can be placed again in
 * another rectangle. m_placed is always allocated, so the getters work even after a failed
 * construction.
 */
#include "platform/gdiplus/StringLayout.h"

#include <string_view>

#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/TextPlacement.h"

namespace Gdiplus {

StringLayout::StringLayout(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
                           const StringFormat* format)
    : m_placed(std::make_unique<PlacedText>()), m_layoutRect(layoutRect) {
    if (!text || !font || !font->Text()) {
        m_status = InvalidParameter;
        return;
    }
    // A negative length means the text ends at its null character.
    const std::wstring_view content =
        length < 0 ? std::wstring_view(text) : std::wstring_view(text, static_cast<std::size_t>(length));
    *m_placed = PlaceText(*font->Text(), content, layoutRect, format);
    m_text.assign(content);
    m_font = font->m_font;
}

StringLayout::StringLayout(const StringLayout& laidOut, const RectF& layoutRect, const StringFormat* format)
    : m_placed(std::make_unique<PlacedText>()),
      m_text(laidOut.m_text),
      m_font(laidOut.m_font),
      m_layoutRect(layoutRect),
      m_status(laidOut.m_status) {
    // A failed source passes on its status, and the placement stays as default-made.
    if (m_status != Ok || !m_font) {
        return;
    }
    *m_placed = PlaceAgain(*laidOut.m_placed, layoutRect, format);
    // Without a layout from the earlier placement, the kept text is placed from scratch.
    if (!m_placed->layout) {
        *m_placed = PlaceText(*m_font, m_text, layoutRect, format);
    }
}

StringLayout::~StringLayout() = default;

RectF StringLayout::GetBounds() const {
    return m_placed->box;
}

INT StringLayout::GetLineCount() const {
    return m_placed->lines;
}

}  // namespace Gdiplus
