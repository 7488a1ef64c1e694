#include "platform/gdi/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

#include "platform/string/Encoding.h"

namespace platform::gdi {
namespace {

thread_local std::uint64_t t_charactersLaidOut = 0;
thread_local std::uint64_t t_linesDrawn = 0;
thread_local std::uint64_t t_charactersOutlined = 0;

struct ThreadContext {
    PangoContext* context = nullptr;
    ThreadContext() {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, 96.0);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(context, pango_language_from_string("zh-tw"));
    }
    ~ThreadContext() { g_object_unref(context); }
};

constexpr double FromPango(int value) {
    return static_cast<double>(value) / PANGO_SCALE;
}

TextRect ToRect(const PangoRectangle& r) {
    return TextRect{FromPango(r.x), FromPango(r.y), FromPango(r.width), FromPango(r.height)};
}

}  // namespace

PangoContext* ThreadTextContext() {
    thread_local ThreadContext context;
    return context.context;
}

TextFont::TextFont(FontSpec desc) : m_spec(std::move(desc)) {
    m_description = pango_font_description_new();
    pango_font_description_set_family(m_description, m_spec.families.c_str());
    // Pango keeps the size in an int of 1/1024 pixels and FreeType sizes
    // glyphs in 16 bits: a font asked for past the largest surface side is
    // drawn at that side.
    constexpr double kLargestFontPixels = 16384;
    const double size = m_spec.pixelSize > 0 ? std::min(m_spec.pixelSize, kLargestFontPixels) : 1;
    pango_font_description_set_absolute_size(m_description, size * PANGO_SCALE);
    int weight = m_spec.weight <= 0 ? 400 : std::min(1000, m_spec.weight);
    pango_font_description_set_weight(m_description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(m_description, m_spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

TextFont::~TextFont() {
    pango_font_description_free(m_description);
}

const FontMetrics& TextFont::Metrics() const {
    if (!m_haveMetrics) {
        PangoFontMetrics* metrics = pango_context_get_metrics(ThreadTextContext(), m_description, nullptr);
        m_metrics.ascent = FromPango(pango_font_metrics_get_ascent(metrics));
        m_metrics.descent = FromPango(pango_font_metrics_get_descent(metrics));
        m_metrics.height = m_metrics.ascent + m_metrics.descent;
        m_metrics.averageCharWidth = FromPango(pango_font_metrics_get_approximate_char_width(metrics));
        m_metrics.maxCharWidth = std::max(m_metrics.averageCharWidth * 2, m_spec.pixelSize);
        pango_font_metrics_unref(metrics);
        m_haveMetrics = true;
    }
    return m_metrics;
}

double TextFont::LineSpacingRatio(const std::string& families) {
    static std::mutex lock;
    static std::map<std::string, double> ratios;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = ratios.find(families);
        if (it != ratios.end())
            return it->second;
    }
    FontSpec desc;
    desc.families = families;
    desc.pixelSize = 100;
    TextFont probe(desc);
    double ratio = probe.Metrics().height / 100.0;
    if (ratio <= 0)
        ratio = 1;
    std::lock_guard<std::mutex> guard(lock);
    ratios[families] = ratio;
    return ratio;
}

TextLayout::TextLayout(const TextFont& font, std::wstring_view text)
    : m_layout(pango_layout_new(ThreadTextContext())),
      m_utf8(ToUtf8(text)),
      m_underline(font.Spec().underline),
      m_strikeout(font.Spec().strikeout) {
    pango_layout_set_font_description(m_layout, font.Description());
    pango_layout_set_text(m_layout, m_utf8.data(), static_cast<int>(m_utf8.size()));
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    ApplyAttributes();
    t_charactersLaidOut += text.size();
}

// A width or height in Pango units, held within an int (past 2^21 pixels
// the product no longer fits one).
static int PangoExtent(double pixels) {
    return static_cast<int>(std::min(pixels * PANGO_SCALE, static_cast<double>(INT_MAX)));
}

TextLayout::~TextLayout() {
    g_object_unref(m_layout);
}

void TextLayout::SetWidth(double width) {
    pango_layout_set_width(m_layout, width < 0 ? -1 : PangoExtent(width));
}

void TextLayout::SetWrap(bool wrap) {
    // Pango wraps whenever a width is set; without wrapping the caller
    // leaves the width unset or asks for an ellipsis, which keeps one line.
    pango_layout_set_wrap(m_layout, wrap ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
}

void TextLayout::SetHeight(double height) {
    pango_layout_set_height(m_layout, height < 0 ? -1 : PangoExtent(height));
}

void TextLayout::SetEllipsis(TextEllipsis ellipsis) {
    PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
    if (ellipsis == TextEllipsis::End)
        mode = PANGO_ELLIPSIZE_END;
    if (ellipsis == TextEllipsis::Middle)
        mode = PANGO_ELLIPSIZE_MIDDLE;
    pango_layout_set_ellipsize(m_layout, mode);
}

void TextLayout::SetAlign(TextAlign align) {
    PangoAlignment value = PANGO_ALIGN_LEFT;
    if (align == TextAlign::Center)
        value = PANGO_ALIGN_CENTER;
    if (align == TextAlign::Far)
        value = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(m_layout, value);
}

void TextLayout::SetSingleParagraph(bool single) {
    pango_layout_set_single_paragraph_mode(m_layout, single);
}

void TextLayout::UnderlineCharacter(std::size_t index) {
    // Map the character index to its UTF-8 byte range.
    std::size_t byte = 0;
    std::size_t character = 0;
    while (byte < m_utf8.size() && character < index) {
        unsigned char lead = static_cast<unsigned char>(m_utf8[byte]);
        byte += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++character;
    }
    if (byte >= m_utf8.size())
        return;
    unsigned char lead = static_cast<unsigned char>(m_utf8[byte]);
    m_mnemonicByte = byte;
    m_mnemonicLength = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ApplyAttributes();
}

void TextLayout::ApplyAttributes() {
    PangoAttrList* list = pango_attr_list_new();
    if (m_underline)
        pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (m_strikeout)
        pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    if (m_mnemonicByte != std::string::npos) {
        PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        attribute->start_index = static_cast<guint>(m_mnemonicByte);
        attribute->end_index = static_cast<guint>(m_mnemonicByte + m_mnemonicLength);
        pango_attr_list_insert(list, attribute);
    }
    pango_layout_set_attributes(m_layout, list);
    pango_attr_list_unref(list);
}

TextRect TextLayout::LogicalRect() const {
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return ToRect(logical);
}

TextRect TextLayout::InkRect() const {
    PangoRectangle ink;
    pango_layout_get_extents(m_layout, &ink, nullptr);
    return ToRect(ink);
}

double TextLayout::Baseline() const {
    return FromPango(pango_layout_get_baseline(m_layout));
}

int TextLayout::LineCount() const {
    return pango_layout_get_line_count(m_layout);
}

void TextLayout::Show(cairo_t* cr, double x, double y) const {
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, m_layout);
    t_linesDrawn += static_cast<std::uint64_t>(LineCount());
}

void TextLayout::AppendPath(cairo_t* cr, double x, double y) const {
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, m_layout);
    t_charactersOutlined += static_cast<std::uint64_t>(pango_layout_get_character_count(m_layout));
}

std::uint64_t TextCharactersLaidOut() {
    return t_charactersLaidOut;
}

std::uint64_t TextLinesDrawn() {
    return t_linesDrawn;
}

std::uint64_t TextCharactersOutlined() {
    return t_charactersOutlined;
}

}  // namespace platform::gdi
