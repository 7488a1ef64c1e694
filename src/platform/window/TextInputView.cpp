#include "platform/window/TextInputView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/LineWindows.h"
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

// Pixels in Pango units, held within an int: a box held at the largest
// layout size is 2^24 pixels, past an int at 1024 units each.
int InPangoUnits(std::int64_t pixels) {
    return static_cast<int>(std::clamp<std::int64_t>(pixels * PANGO_SCALE, INT_MIN, INT_MAX));
}

thread_local std::uint64_t t_inputLayoutsMade = 0;

// Pango wraps a word longer than a line by looking, at every line it makes,
// over all that is left of the word for a place to break, which grows with
// the square of the word. Past this many characters without a place to
// wrap, a run's lines are found a window of the run at a time, and the
// layout is handed the run cut into items at those lines.
constexpr int kLongRun = 256;
constexpr int kRunWindow = 256;

thread_local std::uint64_t t_runWindowsLaidOut = 0;

bool SeparatesWords(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000 || c == 0x00A0;
}

// Whether some stretch of the text without a space is long enough to be such a run.
bool HasLongStretch(const std::wstring& text) {
    int stretch = 0;
    for (const wchar_t c : text) {
        stretch = SeparatesWords(c) ? 0 : stretch + 1;
        if (stretch > kLongRun) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::uint64_t TextInputLayoutsMade() {
    return t_inputLayoutsMade;
}

std::uint64_t TextInputRunWindowsLaidOut() {
    return t_runWindowsLaidOut;
}

TextInputView::~TextInputView() {
    if (m_layout) {
        g_object_unref(m_layout);
    }
}

void TextInputView::SetRunStyles(TextRunStyles* styles) {
    m_styles = styles;
    m_stale = true;
}

void TextInputView::SetFont(HFONT font) {
    m_font = font;
    m_stale = true;
}

void TextInputView::SetClient(const RECT& client) {
    const int width = TextWidth();
    m_client = client;
    // Where the text sits is read at each query; only wrapped lines hang on the width.
    if (m_wrap && TextWidth() != width) {
        m_stale = true;
    }
}

void TextInputView::SetMultiline(bool multiline, bool wrap) {
    if (multiline != m_multiline || (multiline && wrap) != m_wrap) {
        m_multiline = multiline;
        m_wrap = multiline && wrap;
        m_stale = true;
    }
}

void TextInputView::SetAlign(Align align) {
    if (align != m_align) {
        m_align = align;
        m_stale = true;
    }
}

void TextInputView::SetPasswordChar(wchar_t mask) {
    if (mask != m_passwordChar) {
        m_passwordChar = mask;
        m_stale = true;
    }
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
    ++t_inputLayoutsMade;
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
        pango_layout_set_width(m_layout, InPangoUnits(TextWidth()));
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(m_layout, -1);
    }
    std::vector<FontRun> fontRuns;
    PangoAttrList* attributes = m_styles ? ApplyRunStyles(fontRuns) : nullptr;
    if (m_wrap) {
        BreakLongRuns(utf8, fontRuns, attributes);
    }
    pango_layout_set_attributes(m_layout, attributes);
    if (attributes) {
        pango_attr_list_unref(attributes);
    }
    const PangoAlignment alignment = m_align == Align::Center  ? PANGO_ALIGN_CENTER
                                     : m_align == Align::Right ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(m_layout, alignment);
    MeasureLines();
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, LineCount() - 1));
}

PangoAttrList* TextInputView::ApplyRunStyles(std::vector<FontRun>& fontRuns) {
    // Fonts go into the layout; colours and underlines are drawn line by
    // line (as layout attributes they would cost each run a walk over all
    // the others).
    PangoAttrList* fonts = pango_attr_list_new();
    m_decorations.clear();
    const int composition = m_passwordChar ? 0 : static_cast<int>(m_composition.size());
    // One run's look over display indexes [from, to).
    auto add = [&](int from, int to, int format) {
        if (from >= to) {
            return;
        }
        const TextRunStyles::Style style = m_styles->StyleOf(format);
        if (style.font && style.font != m_font) {
            if (const auto* font = gdi::Lookup<gdi::GdiFont>(style.font, gdi::ObjectKind::Font)) {
                PangoAttribute* attribute = pango_attr_font_desc_new(font->Font().Description());
                attribute->start_index = static_cast<guint>(ByteOf(from));
                attribute->end_index = static_cast<guint>(ByteOf(to));
                pango_attr_list_insert(fonts, attribute);
                fontRuns.push_back(FontRun{ByteOf(from), ByteOf(to), font->Font().Description()});
            }
        }
        if (style.colored || style.underline) {
            m_decorations.push_back(Decoration{from, to, style.colored, style.color, style.underline});
        }
    };
    m_engine.Formats().ForEach(0, m_engine.Length(), [&](int start, int end, int format) {
        add(start, std::min(end, m_compositionAt), format);
        add(std::max(start, m_compositionAt) + composition, end + composition, format);
    });
    // Text being composed looks as it will once typed.
    add(m_compositionAt, m_compositionAt + composition, m_engine.InsertionFormat());
    std::sort(m_decorations.begin(), m_decorations.end(),
              [](const Decoration& a, const Decoration& b) { return a.from < b.from; });
    std::sort(fontRuns.begin(), fontRuns.end(),
              [](const FontRun& a, const FontRun& b) { return a.from < b.from; });
    return fonts;
}

void TextInputView::BreakLongRuns(const std::string& utf8, const std::vector<FontRun>& fontRuns,
                                  PangoAttrList*& attributes) {
    if (!HasLongStretch(m_display)) {
        return;
    }
    const int bytes = static_cast<int>(utf8.size());
    const int chars = static_cast<int>(g_utf8_strlen(utf8.data(), bytes));
    std::vector<PangoLogAttr> breaks(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(utf8.data(), bytes, -1,
                        pango_context_get_language(pango_layout_get_context(m_layout)), breaks.data(),
                        chars + 1);
    std::vector<int> charBytes(static_cast<std::size_t>(chars) + 1, bytes);
    for (int i = 0, byte = 0; i < chars; ++i) {
        charBytes[static_cast<std::size_t>(i)] = byte;
        byte = static_cast<int>(g_utf8_next_char(utf8.data() + byte) - utf8.data());
    }
    auto add = [&](PangoAttribute* attribute, int from, int to) {
        attribute->start_index = static_cast<guint>(from);
        attribute->end_index = static_cast<guint>(to);
        if (!attributes) {
            attributes = pango_attr_list_new();
        }
        pango_attr_list_insert(attributes, attribute);
    };

    PangoLayout* window = nullptr;
    // A window's lines hang only on its bytes and fonts, so a window seen
    // before in this text (a run that repeats itself) is not laid out again.
    gdi::LineWindowsMemo seen;
    // The font runs over bytes [base, limit), from the first that reaches past base.
    auto runsFrom = [&fontRuns](int base) {
        return std::partition_point(fontRuns.begin(), fontRuns.end(),
                                    [base](const FontRun& r) { return r.to <= base; });
    };
    // One run: its lines found in windows of it laid out alone, in the run's
    // fonts; each line an item of its own.
    auto breakRun = [&](int from, int to) {
        const int first = charBytes[static_cast<std::size_t>(from)];
        const int last = charBytes[static_cast<std::size_t>(to)];
        // Hyphens would be weighed at each break of a window and of the run
        // apart: the run wraps without them.
        add(pango_attr_insert_hyphens_new(FALSE), first, last);
        if (!window) {
            window = pango_layout_new(pango_layout_get_context(m_layout));
            pango_layout_set_font_description(window, pango_layout_get_font_description(m_layout));
            pango_layout_set_width(window, pango_layout_get_width(m_layout));
            pango_layout_set_wrap(window, PANGO_WRAP_WORD_CHAR);
        }
        gdi::LineWindowsRequest request;
        request.window = window;
        request.utf8 = &utf8;
        request.from = first;
        request.to = last;
        request.span = kRunWindow;
        request.memo = &seen;
        request.describe = [&runsFrom, &fontRuns](std::string& key, int base, int limit) {
            for (auto run = runsFrom(base); run != fontRuns.end() && run->from < limit; ++run) {
                const int range[2] = {std::max(run->from, base) - base, std::min(run->to, limit) - base};
                key.append(reinterpret_cast<const char*>(range), sizeof(range));
                key.append(reinterpret_cast<const char*>(&run->font), sizeof(run->font));
            }
        };
        request.prepare = [&runsFrom, &fontRuns](PangoLayout* laidOut, int base, int limit) {
            ++t_runWindowsLaidOut;
            PangoAttrList* own = pango_attr_list_new();
            PangoAttribute* hyphens = pango_attr_insert_hyphens_new(FALSE);
            hyphens->end_index = static_cast<guint>(limit - base);
            pango_attr_list_insert(own, hyphens);
            for (auto run = runsFrom(base); run != fontRuns.end() && run->from < limit; ++run) {
                PangoAttribute* font = pango_attr_font_desc_new(run->font);
                font->start_index = static_cast<guint>(std::max(run->from, base) - base);
                font->end_index = static_cast<guint>(std::min(run->to, limit) - base);
                pango_attr_list_insert(own, font);
            }
            pango_layout_set_attributes(laidOut, own);
            pango_attr_list_unref(own);
        };
        const std::optional<std::vector<int>> starts = gdi::LineStartsInWindows(request);
        if (!starts) {
            return;  // windows that disagree: Pango wraps the run whole
        }
        // Every other line marked, so that each line is an item of its own.
        int start = first;
        bool marked = false;
        for (std::size_t line = 0; line <= starts->size(); ++line) {
            const int next = line < starts->size() ? (*starts)[line] : last;
            marked = !marked;
            if (marked) {
                add(pango_attr_fallback_new(TRUE), start, next);
            }
            start = next;
        }
    };
    for (int start = 0, i = 1; i <= chars; ++i) {
        if (i == chars || breaks[static_cast<std::size_t>(i)].is_line_break ||
            breaks[static_cast<std::size_t>(i)].is_mandatory_break) {
            if (i - start > kLongRun) {
                breakRun(start, i);
            }
            start = i;
        }
    }
    if (window) {
        g_object_unref(window);
    }
}

void TextInputView::MeasureLines() {
    m_lineTops.assign(1, 0);
    m_lineBaselines.clear();
    m_lineLefts.clear();
    if (!m_styles) {
        // One font: every line is as tall as it.
        const int count = std::max(1, pango_layout_get_line_count(m_layout));
        for (int line = 0; line < count; ++line) {
            m_lineTops.push_back((line + 1) * m_lineHeight);
            int left = 0;
            PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
            if (m_wrap && layoutLine) {
                PangoRectangle lineRect;
                pango_layout_line_get_pixel_extents(layoutLine, nullptr, &lineRect);
                left = lineRect.x;
            }
            m_lineLefts.push_back(left);
        }
        return;
    }
    // Each line as tall as the tallest of what it holds, stacked in whole pixels.
    PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
    int top = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int ascent = pango_layout_iter_get_baseline(iter) - logical.y;
        m_lineBaselines.push_back(top + PANGO_PIXELS(ascent));
        m_lineLefts.push_back(PANGO_PIXELS(logical.x));
        top += std::max(1, PANGO_PIXELS_CEIL(logical.height));
        m_lineTops.push_back(top);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

int TextInputView::LineHeightOf(int line) const {
    const int last = static_cast<int>(m_lineTops.size()) - 2;
    if (last < 0) {
        return m_lineHeight;
    }
    line = std::clamp(line, 0, last);
    return m_lineTops[static_cast<std::size_t>(line) + 1] - m_lineTops[static_cast<std::size_t>(line)];
}

int TextInputView::LineAtY(int y) {
    const auto it = std::upper_bound(m_lineTops.begin() + 1, m_lineTops.end(), y);
    const int line = static_cast<int>(it - (m_lineTops.begin() + 1));
    return std::clamp(line, 0, LineCount() - 1);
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
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(0, m_firstLine)), m_lineTops.size() - 1);
    return POINT{x - m_scrollX, m_client.top - m_lineTops[first]};
}

int TextInputView::LineHeight() {
    EnsureLayout();
    return m_lineHeight;
}

int TextInputView::LineHeightAt(int index) {
    return LineHeightOf(LineFromIndex(index));
}

int TextInputView::TextHeight() {
    EnsureLayout();
    return m_lineTops.back();
}

int TextInputView::LineCount() {
    if (m_stale || !m_layout) {
        EnsureLayout();
    }
    return std::max(1, pango_layout_get_line_count(m_layout));
}

int TextInputView::VisibleLines() {
    EnsureLayout();
    // Whole lines from the first shown; past the text, lines of the view's font.
    const int room = static_cast<int>(m_client.bottom - m_client.top);
    const int count = LineCount();
    int lines = 0;
    for (int used = 0, line = m_firstLine;; ++line, ++lines) {
        used += line < count ? LineHeightOf(line) : m_lineHeight;
        if (used > room) {
            break;
        }
    }
    return std::max(1, lines);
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
    line = std::clamp(line, 0, static_cast<int>(m_lineLefts.size()) - 1);
    const POINT origin = LayoutOrigin();
    // Lines are placed by the layout's alignment.
    const auto at = static_cast<std::size_t>(line);
    return POINT{origin.x + m_lineLefts[at] + x / PANGO_SCALE, origin.y + m_lineTops[at]};
}

int TextInputView::IndexAt(POINT point) {
    EnsureLayout();
    const POINT origin = LayoutOrigin();
    return IndexOnLine(LineAtY(point.y - origin.y), point.x - origin.x);
}

int TextInputView::IndexAtLine(int line, int x) {
    EnsureLayout();
    return IndexOnLine(std::clamp(line, 0, LineCount() - 1), x - LayoutOrigin().x);
}

int TextInputView::IndexOnLine(int line, int xInLayout) {
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
    if (!layoutLine) {
        return 0;
    }
    int byte = 0;
    int trailing = 0;
    const int left =
        m_lineLefts[static_cast<std::size_t>(std::clamp(line, 0, static_cast<int>(m_lineLefts.size()) - 1))];
    pango_layout_line_x_to_index(layoutLine, InPangoUnits(std::int64_t{xInLayout} - left), &byte, &trailing);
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
    const int room = static_cast<int>(m_client.bottom - m_client.top);
    if (line < m_firstLine) {
        m_firstLine = line;
    } else {
        // The caret's line wholly in view, unless it alone is taller than the view.
        const auto bottom = m_lineTops[static_cast<std::size_t>(line) + 1];
        while (m_firstLine < line && bottom - m_lineTops[static_cast<std::size_t>(m_firstLine)] > room) {
            ++m_firstLine;
        }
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
            // X ranges are from the layout's left, which a line of one font
            // shares (its alignment offset is 0).
            const int lineLeft = m_styles ? 0 : m_lineLefts[static_cast<std::size_t>(line)];
            const int lineTop = m_lineTops[static_cast<std::size_t>(line)];
            const int lineHeight = LineHeightOf(line);
            int* ranges = nullptr;
            int rangeCount = 0;
            pango_layout_line_get_x_ranges(layoutLine, from, to, &ranges, &rangeCount);
            for (int i = 0; i < rangeCount; ++i) {
                const double left = origin.x + lineLeft + static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
                const double right =
                    origin.x + lineLeft + static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
                if (right > left) {
                    each(left, static_cast<double>(origin.y + lineTop), right - left, lineHeight);
                }
            }
            g_free(ranges);
        }
    };

    // The text; with run styles line by line, each on its own baseline, in
    // the colours of its runs unless `oneColour`.
    auto showText = [&](bool oneColour) {
        if (!m_styles) {
            cairo_move_to(cr, origin.x, origin.y);
            pango_cairo_show_layout(cr, m_layout);
            return;
        }
        const int count = std::min(LineCount(), static_cast<int>(m_lineBaselines.size()));
        for (int line = 0; line < count; ++line) {
            const auto at = static_cast<std::size_t>(line);
            const int top = origin.y + m_lineTops[at];
            const int height = LineHeightOf(line);
            if (top + height <= m_client.top || top >= m_client.bottom) {
                continue;
            }
            PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
            if (!layoutLine) {
                continue;
            }
            const double x = origin.x + m_lineLefts[at];
            const double baseline = origin.y + m_lineBaselines[at];
            auto show = [&] {
                cairo_move_to(cr, x, baseline);
                pango_cairo_show_layout_line(cr, layoutLine);
            };
            if (oneColour || m_decorations.empty()) {
                show();
                continue;
            }
            // The decorated runs of this line, as x ranges.
            struct Piece {
                double left;
                double right;
                const Decoration* decoration;
            };
            std::vector<Piece> pieces;
            const int lineFrom = DisplayIndexOfByte(layoutLine->start_index);
            const int lineTo = DisplayIndexOfByte(layoutLine->start_index + layoutLine->length);
            auto it = std::upper_bound(m_decorations.begin(), m_decorations.end(), lineFrom,
                                       [](int index, const Decoration& d) { return index < d.to; });
            for (; it != m_decorations.end() && it->from < lineTo; ++it) {
                int* ranges = nullptr;
                int rangeCount = 0;
                pango_layout_line_get_x_ranges(layoutLine, ByteOf(std::max(it->from, lineFrom)),
                                               ByteOf(std::min(it->to, lineTo)), &ranges, &rangeCount);
                for (int i = 0; i < rangeCount; ++i) {
                    const double left = origin.x + static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
                    const double right = origin.x + static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
                    if (right > left) {
                        pieces.push_back(Piece{left, right, &*it});
                    }
                }
                g_free(ranges);
            }
            // The painter's colour everywhere but the coloured pieces, then each of those.
            cairo_save(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, m_client.left, top, m_client.right - m_client.left, height);
            for (const Piece& piece : pieces) {
                if (piece.decoration->colored) {
                    cairo_rectangle(cr, piece.left, top, piece.right - piece.left, height);
                }
            }
            cairo_clip(cr);
            SetSource(cr, colors.text);
            show();
            cairo_restore(cr);
            for (const Piece& piece : pieces) {
                if (piece.decoration->colored) {
                    cairo_save(cr);
                    cairo_rectangle(cr, piece.left, top, piece.right - piece.left, height);
                    cairo_clip(cr);
                    SetSource(cr, piece.decoration->color);
                    show();
                    cairo_restore(cr);
                }
            }
            const double descent = top + height - baseline;
            const double thickness = std::max(1.0, std::round(height / 16.0));
            for (const Piece& piece : pieces) {
                if (piece.decoration->underline) {
                    SetSource(cr, piece.decoration->colored ? piece.decoration->color : colors.text);
                    cairo_rectangle(cr, piece.left, baseline + std::max(1.0, std::round(descent / 3)),
                                    piece.right - piece.left, thickness);
                    cairo_fill(cr);
                }
            }
        }
    };
    auto selectionRect = [&](double x, double y, double w, int h) { cairo_rectangle(cr, x, y, w, h); };

    const bool selection = showSelection && m_engine.HasSelection();
    if (selection) {
        SetSource(cr, colors.selectionBack);
        rangeRects(ToDisplay(m_engine.SelectionStart()), ToDisplay(m_engine.SelectionEnd()), selectionRect);
        cairo_fill(cr);
    }
    SetSource(cr, colors.text);
    showText(false);
    if (selection) {
        // Selected text is all in the selection colour, whatever its own.
        cairo_save(cr);
        rangeRects(ToDisplay(m_engine.SelectionStart()), ToDisplay(m_engine.SelectionEnd()), selectionRect);
        cairo_clip(cr);
        SetSource(cr, colors.selectionText);
        showText(true);
        cairo_restore(cr);
    }
    if (!m_composition.empty() && !m_passwordChar) {
        // The text being composed is underlined, as input methods show it.
        SetSource(cr, colors.text);
        rangeRects(m_compositionAt, m_compositionAt + static_cast<int>(m_composition.size()),
                   [&](double x, double y, double w, int h) { cairo_rectangle(cr, x, y + h - 1, w, 1); });
        cairo_fill(cr);
    }
    if (showCaret) {
        const POINT caret = PositionOf(m_engine.Caret());
        SetSource(cr, colors.text);
        cairo_rectangle(cr, caret.x, caret.y, 1, LineHeightAt(m_engine.Caret()));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    context->EndDraw();
}

}  // namespace platform
