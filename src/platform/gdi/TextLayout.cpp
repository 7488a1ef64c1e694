#include "platform/gdi/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GlyphClip.h"
#include "platform/gdi/LineWindows.h"
#include "platform/gdi/LongClusters.h"
#include "platform/string/Encoding.h"

namespace platform::gdi {
namespace {

thread_local std::uint64_t t_charactersLaidOut = 0;
thread_local std::uint64_t t_linesDrawn = 0;
thread_local std::uint64_t t_charactersOutlined = 0;
thread_local std::uint64_t t_wrapLookahead = 0;
thread_local int t_wholeParagraphs = 0;

// A paragraph of more characters than this that wraps is cut at its lines
// (Pango alone wraps a shorter one in little time).
constexpr std::size_t kLongParagraph = 1024;
// Pango wraps a word longer than its line by looking, at every line it
// makes, over all that is left of the word: a stretch of more characters
// than this with no place to break between them is cut at its lines
// wherever it stands.
constexpr int kLongUnbroken = 256;
// Lines a first window holds.
constexpr double kLinesInAWindow = 12;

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

// A Pango renderer that appends to a cairo path exactly the figures
// pango_cairo_layout_path appends for the lines it is given, with the same
// arithmetic: the line's place comes in Pango units (as the whole layout's
// renderer passes it), each glyph's place in doubles from the layout's
// origin, and cairo rounds each glyph's place once. Placing a line by the
// current point instead would round its origin to cairo's 1/256 pixel
// first.
struct GlyphPicks;

struct OutlineRenderer {
    PangoRenderer parent;
    cairo_t* cr;
    // The layout's origin (cairo's current point when the outline began).
    double xOffset;
    double yOffset;
    // False: only the lines' underlines and strike-outs.
    bool glyphs;
    // Set when a figure came up that Pango places by other arithmetic (a
    // box for a character no font has, a squiggle, a shape): the figures
    // appended are then not the whole outline's.
    bool inexact;
    // When set, the glyphs are weighed instead of outlined (see GlyphPicks).
    GlyphPicks* picks;
};

struct OutlineRendererClass {
    PangoRendererClass parent;
};

// Whether a run holds a box for a character no font has.
bool HoldsAMissingCharacter(const PangoGlyphString* glyphs) {
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyph glyph = glyphs->glyphs[i].glyph;
        if (glyph != PANGO_GLYPH_EMPTY && (glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
            return true;
        }
    }
    return false;
}

// A run Pango draws by figures of its own (a box with a character's code,
// or every glyph as one when the font cannot be used): drawn by Pango's own
// renderer, which starts from cairo's current point. The current point
// keeps 256ths of a pixel only, so the run's place below that step rides
// in each glyph's offset: every figure is then placed with the very sums
// the whole layout's renderer makes (each term a multiple of 1/1024 pixel,
// held exactly). False when the current point cannot stand there exactly.
bool OutlineThroughPango(OutlineRenderer* self, PangoFont* font, PangoGlyphString* glyphs, int x, int y) {
    constexpr int kPointStep = PANGO_SCALE / 256;
    const int restX = ((x % kPointStep) + kPointStep) % kPointStep;
    const int restY = ((y % kPointStep) + kPointStep) % kPointStep;
    const double originX = self->xOffset + static_cast<double>(x - restX) / PANGO_SCALE;
    const double originY = self->yOffset + static_cast<double>(y - restY) / PANGO_SCALE;
    cairo_move_to(self->cr, originX, originY);
    double atX = 0;
    double atY = 0;
    cairo_get_current_point(self->cr, &atX, &atY);
    if (atX != originX || atY != originY) {
        return false;
    }
    PangoGlyphString* placed = pango_glyph_string_copy(glyphs);
    for (int i = 0; i < placed->num_glyphs; ++i) {
        placed->glyphs[i].geometry.x_offset += restX;
        placed->glyphs[i].geometry.y_offset += restY;
    }
    pango_cairo_glyph_string_path(self->cr, font, placed);
    pango_glyph_string_free(placed);
    return true;
}

void WeighGlyphs(OutlineRenderer* self, PangoFont* font, const PangoGlyphString* glyphs, int x, int y);

void OutlineGlyphs(PangoRenderer* renderer, PangoFont* font, PangoGlyphString* glyphs, int x, int y) {
    auto* self = reinterpret_cast<OutlineRenderer*>(renderer);
    if (!self->glyphs) {
        return;
    }
    if (self->picks != nullptr) {
        WeighGlyphs(self, font, glyphs, x, y);
        return;
    }
    cairo_scaled_font_t* scaled = font != nullptr && PANGO_IS_CAIRO_FONT(font)
                                      ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font))
                                      : nullptr;
    const bool usable = scaled != nullptr && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
    if (!usable || HoldsAMissingCharacter(glyphs)) {
        if (!OutlineThroughPango(self, font, glyphs, x, y)) {
            self->inexact = true;
        }
        return;
    }
    const double baseX = self->xOffset + static_cast<double>(x) / PANGO_SCALE;
    const double baseY = self->yOffset + static_cast<double>(y) / PANGO_SCALE;
    std::vector<cairo_glyph_t> placed;
    placed.reserve(static_cast<std::size_t>(glyphs->num_glyphs));
    int advance = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& glyph = glyphs->glyphs[i];
        if (glyph.glyph == PANGO_GLYPH_EMPTY) {
            advance += glyph.geometry.width;
            continue;
        }
        const double glyphX = baseX + static_cast<double>(advance + glyph.geometry.x_offset) / PANGO_SCALE;
        const double glyphY = glyph.geometry.y_offset == 0
                                  ? baseY
                                  : baseY + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE;
        placed.push_back(cairo_glyph_t{glyph.glyph, glyphX, glyphY});
        advance += glyph.geometry.width;
    }
    cairo_save(self->cr);
    cairo_set_scaled_font(self->cr, scaled);
    cairo_glyph_path(self->cr, placed.data(), static_cast<int>(placed.size()));
    cairo_restore(self->cr);
}

// The glyphs of a long line weighed one by one instead of outlined: each
// different glyph (by font, glyph, height and place within a pixel, which
// is all that its outline's top and bottom hang on) is outlined alone on a
// scratch context and its path's extent kept; then only those that can
// hold the line's top or bottom are outlined. A line of a whole paragraph
// that Pango could not wrap holds the paragraph, and its outline would
// hold a figure for every character.
struct GlyphPicks {
    struct Key {
        PangoFont* font;
        PangoGlyph glyph;
        int y;
        int xInPixel;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t hash = std::hash<const void*>()(key.font);
            for (const std::size_t part :
                 {static_cast<std::size_t>(key.glyph), static_cast<std::size_t>(key.y),
                  static_cast<std::size_t>(key.xInPixel)}) {
                hash = hash * 1000003u ^ part;
            }
            return hash;
        }
    };
    // The first glyph of a kind, where it stands (Pango units), and its
    // outline's extent; none when it outlines to nothing.
    struct Weighed {
        PangoFont* font = nullptr;
        PangoGlyphInfo info{};
        int x = 0;
        int y = 0;
        bool inked = false;
        double top = 0;
        double bottom = 0;
    };

    explicit GlyphPicks(cairo_t* cr) {
        // Unbounded, as cairo leaves out glyphs outside a bounded target.
        surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
        scratch = cairo_create(surface);
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        cairo_set_matrix(scratch, &matrix);
        cairo_set_tolerance(scratch, cairo_get_tolerance(cr));
    }
    ~GlyphPicks() {
        cairo_destroy(scratch);
        cairo_surface_destroy(surface);
    }
    GlyphPicks(const GlyphPicks&) = delete;
    GlyphPicks& operator=(const GlyphPicks&) = delete;

    cairo_surface_t* surface = nullptr;
    cairo_t* scratch = nullptr;
    std::unordered_map<Key, std::size_t, KeyHash> kinds;
    std::vector<Weighed> weighed;
};

// Outlines one glyph standing at (x, y) in Pango units on the renderer's
// context, as it would be outlined in its run.
void OutlineOneGlyph(OutlineRenderer* self, PangoFont* font, const PangoGlyphInfo& info, int x, int y) {
    PangoGlyphInfo glyph = info;
    int cluster = 0;
    PangoGlyphString one{};
    one.num_glyphs = 1;
    one.glyphs = &glyph;
    one.log_clusters = &cluster;
    one.space = 1;
    GlyphPicks* picks = self->picks;
    self->picks = nullptr;
    OutlineGlyphs(&self->parent, font, &one, x, y);
    self->picks = picks;
}

void WeighGlyph(OutlineRenderer* self, GlyphPicks::Weighed& kind) {
    cairo_t* cr = self->cr;
    self->cr = self->picks->scratch;
    cairo_new_path(self->cr);
    OutlineOneGlyph(self, kind.font, kind.info, kind.x, kind.y);
    self->cr = cr;
    cairo_path_t* path = cairo_copy_path(self->picks->scratch);
    for (int i = 0; i < path->num_data && !kind.inked; i += path->data[i].header.length) {
        kind.inked = path->data[i].header.type != CAIRO_PATH_MOVE_TO;
    }
    cairo_path_destroy(path);
    if (kind.inked) {
        double x1 = 0;
        double x2 = 0;
        cairo_path_extents(self->picks->scratch, &x1, &kind.top, &x2, &kind.bottom);
    }
}

void WeighGlyphs(OutlineRenderer* self, PangoFont* font, const PangoGlyphString* glyphs, int x, int y) {
    GlyphPicks& picks = *self->picks;
    int advance = 0;
    for (int i = 0; i < glyphs->num_glyphs && !self->inexact; ++i) {
        const PangoGlyphInfo& glyph = glyphs->glyphs[i];
        const int at = x + advance;
        advance += glyph.geometry.width;
        if (glyph.glyph == PANGO_GLYPH_EMPTY) {
            continue;
        }
        const int xInPixel = ((at + glyph.geometry.x_offset) % PANGO_SCALE + PANGO_SCALE) % PANGO_SCALE;
        const GlyphPicks::Key key{font, glyph.glyph, y + glyph.geometry.y_offset, xInPixel};
        if (picks.kinds.contains(key)) {
            continue;
        }
        picks.kinds.emplace(key, picks.weighed.size());
        GlyphPicks::Weighed kind;
        kind.font = font;
        kind.info = glyph;
        kind.x = at;
        kind.y = y;
        WeighGlyph(self, kind);
        picks.weighed.push_back(kind);
    }
}

// Outlines, of the glyphs weighed, those whose outline reaches the top or
// the bottom of them all, or so near it that the path's own bound (taken
// in single precision) might see it there; returns how many.
int OutlineHighestAndLowest(OutlineRenderer* self) {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const GlyphPicks::Weighed& kind : self->picks->weighed) {
        if (kind.inked) {
            top = std::min(top, kind.top);
            bottom = std::max(bottom, kind.bottom);
        }
    }
    auto near = [](double end) { return 1.0 / 64 + std::abs(end) / (1 << 20); };
    // One glyph for each end near enough: glyphs that end at the very same
    // place (boxes of any code, say) put the same figure there.
    std::vector<double> tops;
    std::vector<double> bottoms;
    int outlined = 0;
    for (const GlyphPicks::Weighed& kind : self->picks->weighed) {
        const bool newTop = kind.inked && kind.top <= top + near(top) &&
                            std::find(tops.begin(), tops.end(), kind.top) == tops.end();
        const bool newBottom = kind.inked && kind.bottom >= bottom - near(bottom) &&
                               std::find(bottoms.begin(), bottoms.end(), kind.bottom) == bottoms.end();
        if (newTop || newBottom) {
            tops.push_back(kind.top);
            bottoms.push_back(kind.bottom);
            OutlineOneGlyph(self, kind.font, kind.info, kind.x, kind.y);
            ++outlined;
        }
    }
    return outlined;
}

void OutlineGlyphItem(PangoRenderer* renderer, const char*, PangoGlyphItem* item, int x, int y) {
    OutlineGlyphs(renderer, item->item->analysis.font, item->glyphs, x, y);
}

void OutlineRectangle(PangoRenderer* renderer, PangoRenderPart, int x, int y, int width, int height) {
    auto* self = reinterpret_cast<OutlineRenderer*>(renderer);
    cairo_rectangle(self->cr, self->xOffset + static_cast<double>(x) / PANGO_SCALE,
                    self->yOffset + static_cast<double>(y) / PANGO_SCALE,
                    static_cast<double>(width) / PANGO_SCALE, static_cast<double>(height) / PANGO_SCALE);
}

void OutlineErrorUnderline(PangoRenderer* renderer, int, int, int, int) {
    reinterpret_cast<OutlineRenderer*>(renderer)->inexact = true;
}

void OutlineShape(PangoRenderer* renderer, PangoAttrShape*, int, int) {
    reinterpret_cast<OutlineRenderer*>(renderer)->inexact = true;
}

void OutlineRendererClassInit(gpointer klass, gpointer) {
    auto* renderer = static_cast<PangoRendererClass*>(klass);
    renderer->draw_glyphs = OutlineGlyphs;
    renderer->draw_glyph_item = OutlineGlyphItem;
    renderer->draw_rectangle = OutlineRectangle;
    renderer->draw_error_underline = OutlineErrorUnderline;
    renderer->draw_shape = OutlineShape;
}

GType OutlineRendererType() {
    static const GType type = g_type_register_static_simple(
        PANGO_TYPE_RENDERER, "LumoraTextOutlineRenderer", sizeof(OutlineRendererClass),
        OutlineRendererClassInit, sizeof(OutlineRenderer), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// How far a glyph's outline may reach past its line's ink box as Pango
// gives it: the box is the union of the glyphs' control boxes (FreeType's,
// grid-fitted outward) in 1/1024 pixel, while the outline places each glyph
// rounded to 1/256 pixel, and a box for a missing character is truncated
// to 1/1024 pixel. Two pixels is far more than those roundings.
constexpr double kInkSlack = 2.0;
// A line of more characters than this has its glyphs weighed, and only
// those that reach its top or bottom outlined.
constexpr std::uint64_t kWholeOutlinedLine = 256;

struct OutlineLine {
    PangoLayoutLine* line = nullptr;
    int left = 0;      // where the whole layout's renderer puts the line
    int baseline = 0;  // from the layout's origin, in Pango units
    PangoRectangle ink{};
    bool outlined = false;

    bool Inked() const { return ink.width > 0 && ink.height > 0; }
};

// The topmost and bottommost ends of the path's segments (points every
// bound of the path holds).
struct SegmentEnds {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
};

SegmentEnds EndsOfPath(cairo_t* cr) {
    SegmentEnds ends;
    cairo_path_t* path = cairo_copy_path(cr);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        if (data->header.type == CAIRO_PATH_LINE_TO || data->header.type == CAIRO_PATH_CURVE_TO) {
            const double y = data[data->header.length - 1].point.y;
            ends.top = std::min(ends.top, y);
            ends.bottom = std::max(ends.bottom, y);
        }
    }
    cairo_path_destroy(path);
    return ends;
}

// Where a line may break before each character of bytes [from, to) of a
// text, and where a word too long for its line may be split, as one pass
// of Pango over those bytes finds them (by dictionary where the script has
// one).
constexpr unsigned char kLineBreakBefore = 1;
constexpr unsigned char kCharacterBreakBefore = 2;

std::vector<unsigned char> BreaksOf(const std::string& utf8, int from, int to, PangoLanguage* language) {
    const int characters = static_cast<int>(g_utf8_strlen(utf8.data() + from, to - from));
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(utf8.data() + from, to - from, -1, language, attributes.data(), characters + 1);
    std::vector<unsigned char> breaks(static_cast<std::size_t>(characters));
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        breaks[i] = static_cast<unsigned char>((attributes[i].is_line_break ? kLineBreakBefore : 0) |
                                               (attributes[i].is_char_break ? kCharacterBreakBefore : 0));
    }
    return breaks;
}

// Characters of a run of one script that Pango's dictionary is asked about
// to learn whether it has one for the script.
constexpr int kDictionarySample = 1024;

// Whether Pango may leave more than kLongUnbroken characters of bytes
// [from, to) of a text without a place to break: its rules alone leave
// such a stretch (letters of scripts broken by dictionary), and in it more
// than that many follow one another in scripts Pango has no dictionary
// for. A dictionary's pass costs (it is most of what Pango's whole layout
// of Thai costs): whether Pango has one for a script is learnt from the
// first characters of the first long run of that script.
bool MayLeaveUnbroken(const std::string& utf8, int from, int to, PangoLanguage* language) {
    const int characters = static_cast<int>(g_utf8_strlen(utf8.data() + from, to - from));
    std::vector<PangoLogAttr> rules(static_cast<std::size_t>(characters) + 1);
    pango_default_break(utf8.data() + from, to - from, nullptr, rules.data(), characters + 1);
    std::map<int, bool> dictionaries;  // by script
    // Whether Pango's dictionary breaks a run of `count` characters of one script from `run`.
    auto brokenByDictionary = [&](const char* run, int count, int script) {
        if (count <= kLongUnbroken) {
            return false;
        }
        if (const auto known = dictionaries.find(script); known != dictionaries.end()) {
            return known->second;
        }
        const int sampled = std::min(count, kDictionarySample);
        const int bytes = static_cast<int>(g_utf8_offset_to_pointer(run, sampled) - run);
        std::vector<PangoLogAttr> sample(static_cast<std::size_t>(sampled) + 1);
        pango_get_log_attrs(run, bytes, -1, language, sample.data(), sampled + 1);
        bool broken = false;
        for (int i = 1; i < sampled && !broken; ++i) {
            broken = sample[static_cast<std::size_t>(i)].is_line_break;
        }
        dictionaries.emplace(script, broken);
        return broken;
    };
    const char* place = utf8.data() + from;
    const char* start = place;
    int startCharacter = 0;
    for (int i = 0; i <= characters; ++i) {
        if (i == characters || (i > 0 && rules[static_cast<std::size_t>(i)].is_line_break)) {
            if (i - startCharacter > kLongUnbroken) {
                // The stretch's runs of one script, and how many characters
                // in a row are of scripts without a dictionary.
                int undictionaried = 0;
                PangoScriptIter* runs = pango_script_iter_new(start, static_cast<int>(place - start));
                do {
                    const char* runStart = nullptr;
                    const char* runEnd = nullptr;
                    PangoScript script = PANGO_SCRIPT_COMMON;
                    pango_script_iter_get_range(runs, &runStart, &runEnd, &script);
                    const int count = static_cast<int>(g_utf8_strlen(runStart, runEnd - runStart));
                    undictionaried = brokenByDictionary(runStart, count, static_cast<int>(script))
                                         ? 0
                                         : undictionaried + count;
                } while (undictionaried <= kLongUnbroken && pango_script_iter_next(runs));
                pango_script_iter_free(runs);
                if (undictionaried > kLongUnbroken) {
                    return true;
                }
            }
            start = place;
            startCharacter = i;
        }
        if (i < characters) {
            place = g_utf8_next_char(place);
        }
    }
    return false;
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
    SetLayoutText(m_layout, m_utf8.data(), static_cast<int>(m_utf8.size()));
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    if (text.size() > kLongParagraph) {
        m_averageCharWidth = font.Metrics().averageCharWidth;
    }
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
    m_width = width;
    m_settled = false;
    pango_layout_set_width(m_layout, width < 0 ? -1 : PangoExtent(width));
}

void TextLayout::SetWrap(bool wrap) {
    // Pango wraps whenever a width is set; without wrapping the caller
    // leaves the width unset or asks for an ellipsis, which keeps one line.
    m_wrap = wrap;
    m_settled = false;
    pango_layout_set_wrap(m_layout, wrap ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
}

void TextLayout::SetHeight(double height) {
    m_heightLimited = height >= 0;
    m_settled = false;
    pango_layout_set_height(m_layout, height < 0 ? -1 : PangoExtent(height));
}

void TextLayout::SetEllipsis(TextEllipsis ellipsis) {
    PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
    if (ellipsis == TextEllipsis::End)
        mode = PANGO_ELLIPSIZE_END;
    if (ellipsis == TextEllipsis::Middle)
        mode = PANGO_ELLIPSIZE_MIDDLE;
    m_ellipsized = mode != PANGO_ELLIPSIZE_NONE;
    m_settled = false;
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
    m_singleParagraph = single;
    m_settled = false;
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
    m_settled = false;
    ApplyAttributes();
}

void TextLayout::ApplyAttributes() const {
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
    // Each piece a long stretch is cut into is an item of its own: every
    // other piece is marked (with the default value, which changes no font),
    // and an attribute's edge ends an item. The stretch's first and last
    // lines stay in the items of what precedes and follows it, as in the
    // whole paragraph: an item's edge at the stretch's end would take away
    // a break a dictionary finds across it.
    for (const Stretch& stretch : m_cutParagraphs) {
        for (std::size_t cut = stretch.firstCut; cut + 1 < stretch.endCut; cut += 2) {
            PangoAttribute* mark = pango_attr_fallback_new(TRUE);
            mark->start_index = static_cast<guint>(m_cuts[cut]);
            mark->end_index = static_cast<guint>(m_cuts[cut + 1]);
            pango_attr_list_insert(list, mark);
        }
    }
    SetLayoutAttributes(m_layout, list);
    pango_attr_list_unref(list);
}

TextRect TextLayout::LogicalRect() const {
    Settle();
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return ToRect(logical);
}

TextRect TextLayout::InkRect() const {
    Settle();
    PangoRectangle ink;
    pango_layout_get_extents(m_layout, &ink, nullptr);
    return ToRect(ink);
}

double TextLayout::Baseline() const {
    Settle();
    return FromPango(pango_layout_get_baseline(m_layout));
}

int TextLayout::LineCount() const {
    Settle();
    return pango_layout_get_line_count(m_layout);
}

void TextLayout::Show(cairo_t* cr, double x, double y) const {
    Settle();
    cairo_move_to(cr, x, y);
    ShowWithinClip(
        cr,
        [&] {
            const TextRect ink = InkRect();
            return InkBox{x + ink.x, y + ink.y, ink.width, ink.height};
        },
        [&](cairo_t* on) { pango_cairo_show_layout(on, m_layout); });
    t_linesDrawn += static_cast<std::uint64_t>(LineCount());
}

void TextLayout::AppendPath(cairo_t* cr, double x, double y) const {
    Settle();
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, m_layout);
    t_charactersOutlined += static_cast<std::uint64_t>(pango_layout_get_character_count(m_layout));
}

void TextLayout::AppendTopAndBottomPath(cairo_t* cr, double x, double y) const {
    Settle();
    cairo_move_to(cr, x, y);
    auto* renderer = static_cast<OutlineRenderer*>(g_object_new(OutlineRendererType(), nullptr));
    renderer->cr = cr;
    cairo_get_current_point(cr, &renderer->xOffset, &renderer->yOffset);

    std::vector<OutlineLine> lines;
    lines.reserve(static_cast<std::size_t>(LineCount()));
    PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
    do {
        OutlineLine line;
        line.line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, &line.ink, &logical);
        line.left = logical.x;
        line.baseline = pango_layout_iter_get_baseline(iter);
        lines.push_back(line);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    auto outline = [&](OutlineLine& line) {
        renderer->glyphs = true;
        line.outlined = true;
        const auto characters = static_cast<std::uint64_t>(
            g_utf8_strlen(pango_layout_get_text(m_layout) + line.line->start_index, line.line->length));
        if (characters <= kWholeOutlinedLine) {
            pango_renderer_draw_layout_line(&renderer->parent, line.line, line.left, line.baseline);
            t_charactersOutlined += characters;
            return;
        }
        GlyphPicks picks(cr);
        renderer->picks = &picks;
        pango_renderer_draw_layout_line(&renderer->parent, line.line, line.left, line.baseline);
        if (!renderer->inexact) {
            t_charactersOutlined += static_cast<std::uint64_t>(OutlineHighestAndLowest(renderer));
        }
        renderer->picks = nullptr;
    };
    // A line without ink has no glyph outline to bound; it is outlined (it
    // costs nothing but its decorations).
    for (OutlineLine& line : lines) {
        if (!line.Inked()) {
            outline(line);
        }
    }
    SegmentEnds ends = EndsOfPath(cr);
    // The lines in the order their glyphs may reach up (then down): a line
    // whose reach is not above the top of what is outlined cannot hold the
    // whole outline's top, nor can any line after it; outlining more only
    // moves that top up, so a line found out of reach stays so.
    std::vector<OutlineLine*> order;
    order.reserve(lines.size());
    for (OutlineLine& line : lines) {
        if (line.Inked()) {
            order.push_back(&line);
        }
    }
    const double originY = renderer->yOffset;
    auto highest = [originY](const OutlineLine& line) {
        return originY + static_cast<double>(line.ink.y) / PANGO_SCALE - kInkSlack;
    };
    auto lowest = [originY](const OutlineLine& line) {
        return originY + static_cast<double>(line.ink.y + line.ink.height) / PANGO_SCALE + kInkSlack;
    };
    std::sort(order.begin(), order.end(),
              [&](const OutlineLine* a, const OutlineLine* b) { return highest(*a) < highest(*b); });
    for (OutlineLine* line : order) {
        if (renderer->inexact || highest(*line) >= ends.top) {
            break;
        }
        if (!line->outlined) {
            outline(*line);
            ends = EndsOfPath(cr);
        }
    }
    std::sort(order.begin(), order.end(),
              [&](const OutlineLine* a, const OutlineLine* b) { return lowest(*a) > lowest(*b); });
    for (OutlineLine* line : order) {
        if (renderer->inexact || lowest(*line) <= ends.bottom) {
            break;
        }
        if (!line->outlined) {
            outline(*line);
            ends = EndsOfPath(cr);
        }
    }
    if (!renderer->inexact && (m_underline || m_strikeout || m_mnemonicByte != std::string::npos)) {
        // The decorations of the lines left out, which their ink box need
        // not hold.
        renderer->glyphs = false;
        for (OutlineLine& line : lines) {
            if (!line.outlined) {
                pango_renderer_draw_layout_line(&renderer->parent, line.line, line.left, line.baseline);
            }
        }
    }
    const bool inexact = renderer->inexact;
    const double originX = renderer->xOffset;
    g_object_unref(renderer);
    if (inexact) {
        cairo_new_path(cr);
        AppendPath(cr, x, y);
        return;
    }
    // As Pango leaves it after an outline.
    cairo_move_to(cr, originX, originY);
}

PangoLayout* TextLayout::Raw() const {
    Settle();
    return m_layout;
}

bool TextLayout::WrapsFreely() const {
    return m_width >= 0 && !m_heightLimited && !m_ellipsized && !m_singleParagraph;
}

void TextLayout::Settle() const {
    if (m_settled) {
        return;
    }
    m_settled = true;
    std::vector<int> cuts = PlanCuts();
    if (cuts != m_cuts) {
        m_cuts = std::move(cuts);
        ApplyAttributes();
    }
    if (!WrapsFreely()) {
        return;
    }
    if (!m_cuts.empty() && (!LinesFollowCuts() || !BreaksFollowParagraphs())) {
        m_cuts.clear();
        m_cutParagraphs.clear();
        m_brokenParagraphs.clear();
        ApplyAttributes();
    }
    CountLookahead();
}

std::vector<int> TextLayout::PlanCuts() const {
    m_cutParagraphs.clear();
    m_brokenParagraphs.clear();
    m_paragraphs.clear();
    std::vector<int> cuts;
    if (!WrapsFreely()) {
        return cuts;
    }
    const int length = static_cast<int>(m_utf8.size());
    for (int start = 0;;) {
        int delimiter = 0;
        int next = 0;
        pango_find_paragraph_boundary(m_utf8.data() + start, length - start, &delimiter, &next);
        m_paragraphs.push_back(Stretch{start, start + delimiter});
        if (start + next >= length || next <= 0) {
            break;
        }
        start += next;
    }
    const bool cutting = t_wholeParagraphs == 0 && m_utf8.size() > kLongParagraph && m_averageCharWidth > 0 &&
                         m_mnemonicByte == std::string::npos;
    if (!cutting) {
        return cuts;
    }
    PangoLayout* window = nullptr;
    // The window's lines hang only on its bytes here (one font, one width):
    // a paragraph that repeats itself lays each different window out once.
    LineWindowsMemo seen;
    const double perLine = m_width / m_averageCharWidth;
    const int span = static_cast<int>(std::clamp(kLinesInAWindow * perLine, 64.0, 4096.0));
    int paragraphCharacter = 0;  // the character the paragraph starts at
    int paragraphByte = 0;
    for (const Stretch& paragraph : m_paragraphs) {
        paragraphCharacter +=
            static_cast<int>(g_utf8_strlen(m_utf8.data() + paragraphByte, paragraph.from - paragraphByte));
        paragraphByte = paragraph.from;
        if (static_cast<std::size_t>(g_utf8_strlen(m_utf8.data() + paragraph.from,
                                                   paragraph.to - paragraph.from)) <= kLongParagraph) {
            continue;
        }
        std::vector<Stretch> stretches{paragraph};
        // Pango breaks words by dictionary item by item, so a paragraph of
        // them cut into items would break otherwise: it is laid out whole
        // where Pango finds places to break it (which it then does in time
        // linear in it). Where it finds none for long (a script it has no
        // dictionary for, letters its dictionary does not know), wrapping
        // grows with the square of the stretch: those stretches alone are
        // cut at their lines, and the layout must then break the paragraph
        // where the paragraph's own pass does (Settle checks). The pass is
        // made only where Pango may leave such a stretch.
        BrokenParagraph broken;
        if (BreaksByDictionary(m_utf8, paragraph.from, paragraph.to)) {
            PangoLanguage* language = pango_context_get_language(ThreadTextContext());
            if (!MayLeaveUnbroken(m_utf8, paragraph.from, paragraph.to, language)) {
                continue;
            }
            broken.firstCharacter = paragraphCharacter;
            broken.breaks = BreaksOf(m_utf8, paragraph.from, paragraph.to, language);
            stretches = UnbrokenStretches(paragraph, broken.breaks);
            if (stretches.empty()) {
                continue;
            }
        }
        const std::size_t cutBefore = m_cutParagraphs.size();
        for (const Stretch& stretch : stretches) {
            CutAtLines(stretch, window, seen, span, cuts);
        }
        if (!broken.breaks.empty() && m_cutParagraphs.size() > cutBefore) {
            m_brokenParagraphs.push_back(std::move(broken));
        }
    }
    if (window != nullptr) {
        g_object_unref(window);
    }
    return cuts;
}

std::vector<TextLayout::Stretch> TextLayout::UnbrokenStretches(
    const Stretch& paragraph, const std::vector<unsigned char>& breaks) const {
    std::vector<Stretch> stretches;
    const char* place = m_utf8.data() + paragraph.from;
    int start = paragraph.from;
    int startCharacter = 0;
    const int characters = static_cast<int>(breaks.size());
    for (int i = 0; i <= characters; ++i) {
        if (i == characters || (i > 0 && (breaks[static_cast<std::size_t>(i)] & kLineBreakBefore) != 0)) {
            const int at = static_cast<int>(place - m_utf8.data());
            if (i - startCharacter > kLongUnbroken) {
                stretches.push_back(Stretch{start, at});
            }
            start = at;
            startCharacter = i;
        }
        if (i < characters) {
            place = g_utf8_next_char(place);
        }
    }
    return stretches;
}

void TextLayout::CutAtLines(const Stretch& stretch, PangoLayout*& window, LineWindowsMemo& seen, int span,
                            std::vector<int>& cuts) const {
    if (window == nullptr) {
        window = pango_layout_new(ThreadTextContext());
        pango_layout_set_font_description(window, pango_layout_get_font_description(m_layout));
        pango_layout_set_width(window, pango_layout_get_width(m_layout));
        pango_layout_set_wrap(window, pango_layout_get_wrap(m_layout));
    }
    LineWindowsRequest request;
    request.window = window;
    request.utf8 = &m_utf8;
    request.from = stretch.from;
    request.to = stretch.to;
    request.span = span;
    request.memo = &seen;
    const std::optional<std::vector<int>> starts = LineStartsInWindows(request);
    // Where two windows disagree the stretch is laid out whole.
    if (!starts || starts->empty()) {
        return;
    }
    Stretch cut = stretch;
    cut.firstCut = cuts.size();
    cuts.insert(cuts.end(), starts->begin(), starts->end());
    cut.endCut = cuts.size();
    m_cutParagraphs.push_back(cut);
}

bool TextLayout::BreaksFollowParagraphs() const {
    if (m_brokenParagraphs.empty()) {
        return true;
    }
    int count = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(m_layout, &count);
    for (const BrokenParagraph& paragraph : m_brokenParagraphs) {
        // From its second character: a paragraph's start breaks as the text's start does not.
        for (std::size_t i = 1; i < paragraph.breaks.size(); ++i) {
            const int at = paragraph.firstCharacter + static_cast<int>(i);
            if (at >= count) {
                return false;
            }
            const unsigned char laid =
                static_cast<unsigned char>((attributes[at].is_line_break ? kLineBreakBefore : 0) |
                                           (attributes[at].is_char_break ? kCharacterBreakBefore : 0));
            if (laid != paragraph.breaks[i]) {
                return false;
            }
        }
    }
    return true;
}

bool TextLayout::LinesFollowCuts() const {
    // The line starts inside the cut stretches, after each one's first line.
    std::vector<int> starts;
    starts.reserve(m_cuts.size());
    auto paragraph = m_cutParagraphs.begin();
    for (GSList* item = pango_layout_get_lines_readonly(m_layout); item != nullptr; item = item->next) {
        const int start = static_cast<const PangoLayoutLine*>(item->data)->start_index;
        // A cut stretch may end where the next line begins.
        while (paragraph != m_cutParagraphs.end() && paragraph->to <= start) {
            ++paragraph;
        }
        if (paragraph == m_cutParagraphs.end()) {
            break;
        }
        if (start > paragraph->from) {
            starts.push_back(start);
        }
    }
    return starts == m_cuts;
}

void TextLayout::CountLookahead() const {
    // Each line looks as far as the end of the piece (or paragraph) it starts in.
    auto paragraph = m_paragraphs.begin();
    auto cut = m_cuts.begin();
    for (GSList* item = pango_layout_get_lines_readonly(m_layout); item != nullptr; item = item->next) {
        const int start = static_cast<const PangoLayoutLine*>(item->data)->start_index;
        while (paragraph != m_paragraphs.end() && paragraph->to < start) {
            ++paragraph;
        }
        while (cut != m_cuts.end() && *cut <= start) {
            ++cut;
        }
        int end = paragraph != m_paragraphs.end() ? paragraph->to : static_cast<int>(m_utf8.size());
        if (cut != m_cuts.end() && *cut < end) {
            end = *cut;
        }
        t_wrapLookahead += static_cast<std::uint64_t>(std::max(0, end - start));
    }
}

WholeParagraphLayouts::WholeParagraphLayouts() {
    ++t_wholeParagraphs;
}

WholeParagraphLayouts::~WholeParagraphLayouts() {
    --t_wholeParagraphs;
}

std::uint64_t TextWrapLookahead() {
    return t_wrapLookahead;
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
