#include "platform/window/TextInputView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

// The gap between the client edge and the text, as the system edit leaves it.
constexpr int kTextMargin = 1;

void SetSource(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

const gdi::GdiFont* FontObject(HFONT font) {
    if (auto* object = gdi::Lookup<gdi::GdiFont>(font, gdi::ObjectKind::Font)) {
        return object;
    }
    return gdi::Lookup<gdi::GdiFont>(GetStockObject(DEFAULT_GUI_FONT), gdi::ObjectKind::Font);
}

}  // namespace

TextInputView::~TextInputView() {
    if (m_layout) {
        g_object_unref(m_layout);
    }
}

void TextInputView::SetFont(HFONT font) {
    m_font = font;
    m_stale = true;
}

void TextInputView::SetClient(const RECT& client) {
    m_client = client;
    m_stale = true;
}

void TextInputView::SetMultiline(bool multiline, bool wrap) {
    m_multiline = multiline;
    m_wrap = multiline && wrap;
    m_stale = true;
}

void TextInputView::SetAlign(Align align) {
    m_align = align;
    m_stale = true;
}

void TextInputView::SetPasswordChar(wchar_t mask) {
    m_passwordChar = mask;
    m_stale = true;
}

void TextInputView::SetComposition(std::wstring composition) {
    m_composition = std::move(composition);
    m_stale = true;
}

int TextInputView::TextWidth() {
    return std::max(1, static_cast<int>(m_client.right - m_client.left) - 2 * kTextMargin);
}

void TextInputView::EnsureLayout() {
    if (!m_stale && m_layout) {
        return;
    }
    m_stale = false;
    const std::wstring& text = m_engine.Text();
    m_compositionAt = m_engine.Caret();
    // A masked field shows no composition: nothing of what is typed there is shown.
    const std::wstring composition = m_passwordChar ? std::wstring() : m_composition;
    m_display.assign(text, 0, static_cast<std::size_t>(m_compositionAt));
    m_display += composition;
    m_display.append(text, static_cast<std::size_t>(m_compositionAt), std::wstring::npos);
    if (m_passwordChar) {
        std::fill(m_display.begin(), m_display.end(), m_passwordChar);
    }
    std::string utf8;
    m_byteOffsets.assign(m_display.size() + 1, 0);
    for (std::size_t i = 0; i < m_display.size(); ++i) {
        m_byteOffsets[i] = static_cast<int>(utf8.size());
        utf8 += ToUtf8(std::wstring_view(&m_display[i], 1));
    }
    m_byteOffsets[m_display.size()] = static_cast<int>(utf8.size());

    if (!m_layout) {
        m_layout = pango_layout_new(gdi::ThreadTextContext());
    }
    const gdi::GdiFont* font = FontObject(m_font);
    if (font) {
        pango_layout_set_font_description(m_layout, font->Font().Description());
        m_lineHeight = std::max(1, static_cast<int>(std::ceil(font->Font().Metrics().height)));
    }
    pango_layout_set_text(m_layout, utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_single_paragraph_mode(m_layout, m_multiline ? FALSE : TRUE);
    if (m_wrap) {
        pango_layout_set_width(m_layout, TextWidth() * PANGO_SCALE);
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(m_layout, -1);
    }
    const PangoAlignment alignment = m_align == Align::Center  ? PANGO_ALIGN_CENTER
                                     : m_align == Align::Right ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(m_layout, alignment);
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, LineCount() - 1));
}

int TextInputView::ToDisplay(int index) const {
    const int composition = m_passwordChar ? 0 : static_cast<int>(m_composition.size());
    return index <= m_compositionAt ? index : index + composition;
}

int TextInputView::ToText(int displayIndex) const {
    const int composition = m_passwordChar ? 0 : static_cast<int>(m_composition.size());
    if (displayIndex <= m_compositionAt) {
        return displayIndex;
    }
    return std::max(m_compositionAt, displayIndex - composition);
}

int TextInputView::ByteOf(int displayIndex) const {
    const int last = static_cast<int>(m_byteOffsets.size()) - 1;
    return m_byteOffsets[static_cast<std::size_t>(std::clamp(displayIndex, 0, last))];
}

int TextInputView::DisplayIndexOfByte(int byte) const {
    const auto it = std::lower_bound(m_byteOffsets.begin(), m_byteOffsets.end(), byte);
    return static_cast<int>(it - m_byteOffsets.begin());
}

POINT TextInputView::LayoutOrigin() {
    int x = m_client.left + kTextMargin;
    if (!m_wrap) {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
        const int room = TextWidth() - logical.width;
        if (room > 0 && m_align != Align::Left) {
            x += m_align == Align::Right ? room : room / 2;
        }
    }
    return POINT{x - m_scrollX, m_client.top - m_firstLine * m_lineHeight};
}

int TextInputView::LineHeight() {
    EnsureLayout();
    return m_lineHeight;
}

int TextInputView::LineCount() {
    if (m_stale || !m_layout) {
        EnsureLayout();
    }
    return std::max(1, pango_layout_get_line_count(m_layout));
}

int TextInputView::VisibleLines() {
    return std::max(1, static_cast<int>(m_client.bottom - m_client.top) / LineHeight());
}

int TextInputView::LineFromIndex(int index) {
    EnsureLayout();
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(m_layout, ByteOf(ToDisplay(index)), FALSE, &line, &x);
    return std::max(0, line);
}

int TextInputView::LineIndex(int line) {
    EnsureLayout();
    PangoLayoutLine* layoutLine =
        pango_layout_get_line_readonly(m_layout, std::clamp(line, 0, LineCount() - 1));
    return layoutLine ? ToText(DisplayIndexOfByte(layoutLine->start_index)) : 0;
}

POINT TextInputView::PositionOf(int index) {
    EnsureLayout();
    int display = ToDisplay(index);
    if (index == m_engine.Caret()) {
        display += m_passwordChar ? 0 : static_cast<int>(m_composition.size());
    }
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(m_layout, ByteOf(display), FALSE, &line, &x);
    PangoRectangle lineRect;
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, std::max(0, line));
    int lineLeft = 0;
    if (layoutLine) {
        pango_layout_line_get_pixel_extents(layoutLine, nullptr, &lineRect);
        // Lines of a wrapped layout are placed by its alignment.
        lineLeft = m_wrap ? lineRect.x : 0;
    }
    const POINT origin = LayoutOrigin();
    return POINT{origin.x + lineLeft + x / PANGO_SCALE, origin.y + std::max(0, line) * m_lineHeight};
}

int TextInputView::IndexAt(POINT point) {
    EnsureLayout();
    const POINT origin = LayoutOrigin();
    const int line = std::clamp(static_cast<int>((point.y - origin.y) / m_lineHeight), 0, LineCount() - 1);
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
    if (!layoutLine) {
        return 0;
    }
    int byte = 0;
    int trailing = 0;
    pango_layout_line_x_to_index(layoutLine, (point.x - origin.x) * PANGO_SCALE, &byte, &trailing);
    int display = DisplayIndexOfByte(byte) + trailing;
    // The end of a wrapped line that is not the last one stands before its break.
    const int lineEnd = DisplayIndexOfByte(layoutLine->start_index + layoutLine->length);
    if (line < LineCount() - 1 && display > lineEnd) {
        display = lineEnd;
    }
    return TextInputEngine::SnapToBoundary(m_engine.Text(), ToText(display));
}

bool TextInputView::ScrollToCaret() {
    EnsureLayout();
    if (!m_multiline) {
        const int before = m_scrollX;
        PangoRectangle logical;
        pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
        int line = 0;
        int x = 0;
        int display =
            ToDisplay(m_engine.Caret()) + (m_passwordChar ? 0 : static_cast<int>(m_composition.size()));
        pango_layout_index_to_line_x(m_layout, ByteOf(display), FALSE, &line, &x);
        x /= PANGO_SCALE;
        const int width = TextWidth();
        if (logical.width < width) {
            m_scrollX = 0;
        } else if (x - m_scrollX > width - 1) {
            // Jump a quarter of the width ahead, so typing does not scroll at every key.
            m_scrollX = std::min(x - width + 1 + width / 4, logical.width - width + 1);
        } else if (x < m_scrollX) {
            m_scrollX = std::max(0, x - width / 4);
        }
        return before != m_scrollX;
    }
    const int before = m_firstLine;
    const int line = LineFromIndex(m_engine.Caret());
    const int visible = VisibleLines();
    if (line < m_firstLine) {
        m_firstLine = line;
    } else if (line >= m_firstLine + visible) {
        m_firstLine = line - visible + 1;
    }
    return before != m_firstLine;
}

bool TextInputView::ScrollLines(int lines) {
    if (!m_multiline) {
        return false;
    }
    const int before = m_firstLine;
    m_firstLine = std::clamp(m_firstLine + lines, 0, std::max(0, LineCount() - 1));
    return before != m_firstLine;
}

void TextInputView::Paint(HDC dc, const Colors& colors, bool showSelection, bool showCaret) {
    EnsureLayout();
    gdi::DeviceContext* context = gdi::DcFromHandle(dc);
    if (!context) {
        return;
    }
    cairo_t* cr = context->BeginDraw();
    if (!cr) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, m_client.left, m_client.top, m_client.right - m_client.left,
                    m_client.bottom - m_client.top);
    cairo_clip(cr);
    const POINT origin = LayoutOrigin();

    // Rectangles of a display range, line by line.
    auto rangeRects = [&](int fromDisplay, int toDisplay, auto&& each) {
        const int from = ByteOf(fromDisplay);
        const int to = ByteOf(toDisplay);
        const int count = LineCount();
        for (int line = 0; line < count; ++line) {
            PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
            if (!layoutLine || layoutLine->start_index > to ||
                layoutLine->start_index + layoutLine->length < from) {
                continue;
            }
            PangoRectangle lineRect;
            pango_layout_line_get_pixel_extents(layoutLine, nullptr, &lineRect);
            const int lineLeft = m_wrap ? lineRect.x : 0;
            int* ranges = nullptr;
            int rangeCount = 0;
            pango_layout_line_get_x_ranges(layoutLine, from, to, &ranges, &rangeCount);
            for (int i = 0; i < rangeCount; ++i) {
                const double left = origin.x + lineLeft + static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
                const double right =
                    origin.x + lineLeft + static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
                if (right > left) {
                    each(left, static_cast<double>(origin.y + line * m_lineHeight), right - left);
                }
            }
            g_free(ranges);
        }
    };

    const bool selection = showSelection && m_engine.HasSelection();
    if (selection) {
        SetSource(cr, colors.selectionBack);
        rangeRects(ToDisplay(m_engine.SelectionStart()), ToDisplay(m_engine.SelectionEnd()),
                   [&](double x, double y, double w) { cairo_rectangle(cr, x, y, w, m_lineHeight); });
        cairo_fill(cr);
    }
    SetSource(cr, colors.text);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, m_layout);
    if (selection) {
        cairo_save(cr);
        rangeRects(ToDisplay(m_engine.SelectionStart()), ToDisplay(m_engine.SelectionEnd()),
                   [&](double x, double y, double w) { cairo_rectangle(cr, x, y, w, m_lineHeight); });
        cairo_clip(cr);
        SetSource(cr, colors.selectionText);
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, m_layout);
        cairo_restore(cr);
    }
    if (!m_composition.empty() && !m_passwordChar) {
        // The text being composed is underlined, as input methods show it.
        SetSource(cr, colors.text);
        rangeRects(m_compositionAt, m_compositionAt + static_cast<int>(m_composition.size()),
                   [&](double x, double y, double w) { cairo_rectangle(cr, x, y + m_lineHeight - 1, w, 1); });
        cairo_fill(cr);
    }
    if (showCaret) {
        const POINT caret = PositionOf(m_engine.Caret());
        SetSource(cr, colors.text);
        cairo_rectangle(cr, caret.x, caret.y, 1, m_lineHeight);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    context->EndDraw();
}

}  // namespace platform
