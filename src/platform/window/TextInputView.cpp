#include "platform/window/TextInputView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DirectionContext.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/GlyphClip.h"
#include "platform/gdi/LineWindows.h"
#include "platform/gdi/LongClusters.h"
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
// Characters a first window holds: at least this many, and about this many
// lines' worth (fewer lines would lay most of each window out twice, as
// each begins one line before the last two of the one before).
constexpr int kRunWindow = 256;
constexpr double kLinesInAWindow = 16;
constexpr double kMostInAWindow = 4096;

thread_local std::uint64_t t_runWindowsLaidOut = 0;
thread_local std::uint64_t t_charactersLaidOut = 0;
thread_local int t_wholeTexts = 0;

// A wrapped text of more characters than this is laid out near the view
// only: its lines are found a window at a time (windows alike laid out
// once), and the lines near the view and the caret are laid out in slices.
constexpr std::size_t kWholeTextMost = 1024;
// Lines a slice holds before and after those asked for, and lines laid out
// past those so that the last one held is followed as in the text.
constexpr int kSliceMargin = 8;
constexpr int kSliceContext = 2;
// Earlier lines a slice of right-to-left text tries to start at, each
// further back, before the text is laid out whole.
constexpr int kSliceStartTries = 4;
// Texts whose long runs, and whose levels and scripts, the views of a
// thread keep.
constexpr std::size_t kKeptRunTexts = 4;
// The longest text whose pass is kept (a copy of it is the key); views of
// a longer one each make their own pass.
constexpr std::size_t kKeptTextBytes = std::size_t{1} << 20;

// What the text views of every thread keep between layouts (the passes
// over the last texts, the windows laid out), in what the process holds in
// all: each thread's keeps go when the thread ends.
HeldMemoryShare& KeptTextShare() {
    static HeldMemoryShare share;
    return share;
}

// What a pass over a whole text found, for the last texts the views of a
// thread passed over: views showing one text (a file many rich edits name)
// make the pass once. Each is kept while it has room in what the process
// holds, `bytes` (what it holds besides the text) told by its maker.
template <typename Found>
class KeptPerText {
public:
    KeptPerText() = default;
    ~KeptPerText() {
        for (const Entry& entry : m_entries) {
            KeptTextShare().Give(entry.bytes);
        }
    }
    KeptPerText(const KeptPerText&) = delete;
    KeptPerText& operator=(const KeptPerText&) = delete;

    const Found* Find(const std::string& utf8) const {
        for (const Entry& entry : m_entries) {
            if (entry.utf8 == utf8) {
                return &entry.found;
            }
        }
        return nullptr;
    }
    void Keep(const std::string& utf8, Found found, std::size_t bytes) {
        if (utf8.size() > kKeptTextBytes) {
            return;
        }
        if (m_entries.size() >= kKeptRunTexts) {
            KeptTextShare().Give(m_entries.front().bytes);
            m_entries.erase(m_entries.begin());
        }
        bytes += utf8.size() + sizeof(Entry);
        if (!KeptTextShare().Take(bytes)) {
            return;
        }
        m_entries.push_back(Entry{utf8, std::move(found), bytes});
    }

private:
    struct Entry {
        std::string utf8;
        Found found;
        std::size_t bytes = 0;  // charged to what the process holds
    };
    std::vector<Entry> m_entries;
};
// The longest text whose whole layout the views of a thread keep for one
// another (a layout holds far more than its text).
constexpr std::size_t kKeptWholeTextBytes = std::size_t{256} << 10;
// About what a whole layout holds for each character of its text (its
// glyphs, their positions and clusters, its lines), as charged for a kept one.
constexpr std::size_t kWholeLayoutBytesPerCharacter = 48;
// Bytes of the windows' keys and lines the views of a thread keep.
constexpr std::size_t kKeptWindowBytes = std::size_t{8} << 20;
// Slices kept: the view's, the caret's and one more.
constexpr std::size_t kMostSlices = 3;

PangoAlignment PangoAlignmentOf(TextInputView::Align align) {
    return align == TextInputView::Align::Center  ? PANGO_ALIGN_CENTER
           : align == TextInputView::Align::Right ? PANGO_ALIGN_RIGHT
                                                  : PANGO_ALIGN_LEFT;
}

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

// What shapes every window of a layout: its font, width and wrapping.
std::string ShapingOf(PangoLayout* layout) {
    char* font = pango_font_description_to_string(pango_layout_get_font_description(layout));
    std::string shaping = font;
    g_free(font);
    shaping += '/' + std::to_string(pango_layout_get_width(layout)) + '/' +
               std::to_string(static_cast<int>(pango_layout_get_wrap(layout)));
    return shaping;
}

// Adds to a key what each attribute of a list sets, and where; null sets nothing.
void AppendAttributes(std::string& key, PangoAttrList* attributes) {
    if (!attributes) {
        return;
    }
    GSList* list = pango_attr_list_get_attributes(attributes);
    for (GSList* item = list; item != nullptr; item = item->next) {
        const auto* attribute = static_cast<const PangoAttribute*>(item->data);
        const int range[3] = {static_cast<int>(attribute->klass->type),
                              static_cast<int>(attribute->start_index),
                              static_cast<int>(attribute->end_index)};
        key.append(reinterpret_cast<const char*>(range), sizeof(range));
        if (attribute->klass->type == PANGO_ATTR_FONT_DESC) {
            // By what the font is, so that what is kept across layouts
            // never takes another font made where one was.
            char* font =
                pango_font_description_to_string(reinterpret_cast<const PangoAttrFontDesc*>(attribute)->desc);
            key += font;
            key += '\0';
            g_free(font);
        }
    }
    g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
}

// A whole layout one view made, which others showing the same text alike
// share: they only read it.
class KeptLayout {
public:
    explicit KeptLayout(PangoLayout* layout) : m_layout(static_cast<PangoLayout*>(g_object_ref(layout))) {}
    KeptLayout(KeptLayout&& other) noexcept : m_layout(std::exchange(other.m_layout, nullptr)) {}
    KeptLayout& operator=(KeptLayout&& other) noexcept {
        std::swap(m_layout, other.m_layout);
        return *this;
    }
    KeptLayout(const KeptLayout&) = delete;
    KeptLayout& operator=(const KeptLayout&) = delete;
    ~KeptLayout() {
        if (m_layout) {
            g_object_unref(m_layout);
        }
    }
    PangoLayout* Layout() const { return m_layout; }

private:
    PangoLayout* m_layout;
};

// The whole layouts of the last long texts the views of a thread laid out
// whole, by all that shapes them: views showing one text (a file many rich
// edits name) lay it out once between them, whatever decides that it is
// laid out whole.
KeptPerText<KeptLayout>& KeptWholeLayouts() {
    thread_local KeptPerText<KeptLayout> kept;
    return kept;
}

// What shapes a whole layout set up with all but its text and attributes:
// those, its font, width, wrapping, paragraphs and alignment, and its text.
std::string WholeLayoutKey(PangoLayout* layout, PangoAttrList* attributes, const std::string& utf8) {
    std::string key = ShapingOf(layout);
    key += '/' + std::to_string(static_cast<int>(pango_layout_get_single_paragraph_mode(layout))) + '/' +
           std::to_string(static_cast<int>(pango_layout_get_alignment(layout))) + '/';
    AppendAttributes(key, attributes);
    key += gdi::ShapingClustersWhole() ? 'w' : 's';
    key += '\0';
    key += utf8;
    return key;
}

// Whether a line may break before each character of a text, and at its
// end, as a pass over all of it finds.
std::vector<unsigned char> LineBreaksOfAll(const std::string& utf8, int from, int to,
                                           PangoLanguage* language) {
    const int chars = static_cast<int>(g_utf8_strlen(utf8.data() + from, to - from));
    std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(utf8.data() + from, to - from, -1, language, attributes.data(), chars + 1);
    std::vector<unsigned char> breaks(attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        breaks[i] = attributes[i].is_line_break || attributes[i].is_mandatory_break ? 1 : 0;
    }
    return breaks;
}

// A pass over a changed piece of a text lays out this many characters on
// each side of the change three times over: next to the change they may
// break otherwise than before; the piece's own ends read otherwise than
// the text does; between the two they must break as before.
constexpr int kBreakMargin = gdi::kDictionaryReach;

// LineBreaksOfAll, for a text that may be the last one asked with a piece
// changed (a character typed): a dictionary reads a word by what is near
// it, so only the changed piece is passed over again, with a margin on
// each side, which must read as before where the text did not change.
std::vector<unsigned char> LineBreaksOf(const std::string& utf8, PangoLanguage* language) {
    // Charged to what the process holds, as the other keeps of the views
    // are, and given back when the thread ends.
    struct Last {
        std::string utf8;
        PangoLanguage* language = nullptr;
        std::vector<unsigned char> breaks;
        std::size_t bytes = 0;
        Last() = default;
        Last(const Last&) = delete;
        Last& operator=(const Last&) = delete;
        ~Last() { Forget(); }
        void Forget() {
            KeptTextShare().Give(std::exchange(bytes, 0));
            utf8.clear();
            breaks.clear();
        }
        void Keep(const std::string& text, PangoLanguage* textLanguage,
                  const std::vector<unsigned char>& found) {
            Forget();
            if (!KeptTextShare().Take(text.size() + found.size())) {
                return;
            }
            bytes = text.size() + found.size();
            utf8 = text;
            language = textLanguage;
            breaks = found;
        }
    };
    thread_local Last last;
    if (utf8.size() > kKeptTextBytes) {
        last.Forget();
        return LineBreaksOfAll(utf8, 0, static_cast<int>(utf8.size()), language);
    }
    const auto whole = [&] {
        std::vector<unsigned char> breaks = LineBreaksOfAll(utf8, 0, static_cast<int>(utf8.size()), language);
        last.Keep(utf8, language, breaks);
        return breaks;
    };
    if (last.utf8.empty() || utf8.empty() || language != last.language) {
        return whole();
    }
    // The bytes alike at the start and at the end, each cut at a character.
    const std::string& before = last.utf8;
    const std::size_t most = std::min(before.size(), utf8.size());
    std::size_t same =
        std::mismatch(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(most), before.begin()).first -
        utf8.begin();
    while (same > 0 && (static_cast<unsigned char>(utf8[same]) & 0xC0) == 0x80) {
        --same;
    }
    std::size_t tail = 0;
    while (tail < most - same && utf8[utf8.size() - 1 - tail] == before[before.size() - 1 - tail]) {
        ++tail;
    }
    while (tail > 0 && (static_cast<unsigned char>(utf8[utf8.size() - tail]) & 0xC0) == 0x80) {
        --tail;
    }
    // In characters: the text's first `head` alike, then `changed` new
    // (`gone` before), then the rest alike.
    const int head = static_cast<int>(g_utf8_strlen(utf8.data(), static_cast<gssize>(same)));
    const int changed =
        static_cast<int>(g_utf8_strlen(utf8.data() + same, static_cast<gssize>(utf8.size() - tail - same)));
    const int chars =
        head + changed +
        static_cast<int>(g_utf8_strlen(utf8.data() + utf8.size() - tail, static_cast<gssize>(tail)));
    const int gone = static_cast<int>(last.breaks.size()) - 1 - (chars - changed);
    const int from = std::max(0, head - 3 * kBreakMargin);
    const int to = std::min(chars, head + changed + 3 * kBreakMargin);
    if (to - from > chars / 2) {
        return whole();
    }
    const char* start = g_utf8_offset_to_pointer(utf8.data() + same, from - head);
    const char* end = g_utf8_offset_to_pointer(utf8.data() + same, to - head);
    const std::vector<unsigned char> piece = LineBreaksOfAll(utf8, static_cast<int>(start - utf8.data()),
                                                             static_cast<int>(end - utf8.data()), language);
    // The piece's breaks are the text's from a margin past its ends (or
    // from its ends where they are the text's); a margin away from the
    // change, those must be as before.
    const int trustedFrom = from == 0 ? 0 : from + kBreakMargin;
    const int trustedTo = to == chars ? chars : to - kBreakMargin;
    const int shift = changed - gone;
    for (int i = trustedFrom; i <= trustedTo; ++i) {
        const bool untouched = i < head - kBreakMargin || i > head + changed + kBreakMargin;
        if (untouched && piece[static_cast<std::size_t>(i - from)] !=
                             last.breaks[static_cast<std::size_t>(i < head ? i : i - shift)]) {
            return whole();
        }
    }
    std::vector<unsigned char> breaks(static_cast<std::size_t>(chars) + 1);
    for (int i = 0; i <= chars; ++i) {
        breaks[static_cast<std::size_t>(i)] =
            i >= trustedFrom && i <= trustedTo ? piece[static_cast<std::size_t>(i - from)]
            : i < trustedFrom                  ? last.breaks[static_cast<std::size_t>(i)]
                                               : last.breaks[static_cast<std::size_t>(i - shift)];
    }
    last.Keep(utf8, language, breaks);
    return breaks;
}

}  // namespace

std::uint64_t TextInputLayoutsMade() {
    return t_inputLayoutsMade;
}

std::uint64_t TextInputRunWindowsLaidOut() {
    return t_runWindowsLaidOut;
}

std::uint64_t TextInputCharactersLaidOut() {
    return t_charactersLaidOut;
}

WholeTextInputLayouts::WholeTextInputLayouts() {
    ++t_wholeTexts;
}

WholeTextInputLayouts::~WholeTextInputLayouts() {
    --t_wholeTexts;
}

int TextInputView::Held::Left(int line) const {
    const int last = static_cast<int>(lefts->size()) - 1;
    return last < 0 ? 0 : (*lefts)[static_cast<std::size_t>(std::clamp(line - first, 0, last))];
}

TextInputView::~TextInputView() {
    DropSlices();
    if (m_layout) {
        g_object_unref(m_layout);
    }
}

void TextInputView::DropSlices() {
    for (Slice& slice : m_slices) {
        g_object_unref(slice.layout);
    }
    m_slices.clear();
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
    DropSlices();
    // The lines found for the text before, which serve the text now where
    // they still hold.
    std::optional<FoundLines> before;
    if (m_partial && !m_lineStarts.empty()) {
        before.emplace();
        before->utf8 = std::move(m_utf8);
        before->starts = std::move(m_lineStarts);
        // Each line's height as found, and its ascent as far as it placed
        // the line (in whole pixels, with run styles).
        before->extents.reserve(m_lineStarts.size());
        for (std::size_t line = 0; line + 1 < m_pangoTops.size(); ++line) {
            const int ascent =
                line < m_lineBaselines.size() ? (m_lineBaselines[line] - m_lineTops[line]) * PANGO_SCALE : 0;
            before->extents.push_back(
                gdi::LineWindowsExtent{ascent, static_cast<int>(m_pangoTops[line + 1] - m_pangoTops[line])});
        }
        before->styled = !m_lineBaselines.empty();
        before->longRuns = std::move(m_longRuns);
        before->fontRuns = std::move(m_fontRuns);
        before->shaping = std::move(m_lineShaping);
        before->rightToLeft = !m_levels.empty();
    }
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
    m_utf8.clear();
    m_byteOffsets.assign(m_display.size() + 1, 0);
    for (std::size_t i = 0; i < m_display.size(); ++i) {
        m_byteOffsets[i] = static_cast<int>(m_utf8.size());
        m_utf8 += ToUtf8(std::wstring_view(&m_display[i], 1));
    }
    m_byteOffsets[m_display.size()] = static_cast<int>(m_utf8.size());

    ReleaseSharedLayout();
    if (!m_layout) {
        m_layout = pango_layout_new(gdi::ThreadTextContext());
    }
    const gdi::GdiFont* font = FontObject(m_font);
    if (font) {
        pango_layout_set_font_description(m_layout, font->Font().Description());
        m_lineHeight = std::max(1, static_cast<int>(std::ceil(font->Font().Metrics().height)));
    }
    const double average = font ? font->Font().Metrics().averageCharWidth : 0.0;
    m_windowSpan = average > 0.0
                       ? static_cast<int>(std::clamp(kLinesInAWindow * TextWidth() / average,
                                                     static_cast<double>(kRunWindow), kMostInAWindow))
                       : kRunWindow;
    m_fontRuns.clear();
    PangoAttrList* attributes = m_styles ? ApplyRunStyles(m_fontRuns) : nullptr;
    m_longRuns = m_wrap ? LongRuns() : std::vector<Stretch>();
    m_partial = m_wrap && t_wholeTexts == 0 && m_display.size() > kWholeTextMost;
    const bool rightToLeft = m_partial && gdi::HoldsRightToLeft(m_utf8);
    m_partial = m_partial && FindAllLines(before ? &*before : nullptr, rightToLeft);
    m_levels.clear();
    m_scripts.clear();
    m_directionContext.reset();
    if (m_partial && rightToLeft) {
        ResolveDirections();
        m_directionContext.emplace(m_utf8, m_directions);
        m_partial = m_levels.size() == m_display.size() && m_scripts.size() == m_display.size();
    }
    if (m_partial) {
        if (attributes) {
            pango_attr_list_unref(attributes);
        }
        // The slices hold the text's lines; the view's own layout keeps none.
        gdi::SetLayoutText(m_layout, "", 0);
        gdi::SetLayoutAttributes(m_layout, nullptr);
        m_firstLine = std::clamp(m_firstLine, 0, std::max(0, LineCount() - 1));
        return;
    }
    LayOutWhole(attributes);
}

void TextInputView::LayOutWhole(PangoAttrList* attributes) {
    m_partial = false;
    m_lineStarts.clear();
    m_lineShaping.clear();
    m_pangoTops.clear();
    if (m_sharedLayout) {
        // Another view's layout is read, never set up again: start one afresh.
        PangoFontDescription* font = pango_font_description_copy(pango_layout_get_font_description(m_layout));
        ReleaseSharedLayout();
        m_layout = pango_layout_new(gdi::ThreadTextContext());
        pango_layout_set_font_description(m_layout, font);
        pango_font_description_free(font);
    }
    pango_layout_set_single_paragraph_mode(m_layout, m_multiline ? FALSE : TRUE);
    if (m_wrap) {
        pango_layout_set_width(m_layout, InPangoUnits(TextWidth()));
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(m_layout, -1);
    }
    if (m_wrap) {
        BreakLongRuns(attributes);
    }
    pango_layout_set_alignment(m_layout, PangoAlignmentOf(m_align));
    // A long text laid out whole in the same font, width and look as
    // another view of it laid it out shares that view's layout.
    const bool keep = m_display.size() > kWholeTextMost && m_utf8.size() <= kKeptWholeTextBytes;
    const std::string key = keep ? WholeLayoutKey(m_layout, attributes, m_utf8) : std::string();
    if (const KeptLayout* kept = keep ? KeptWholeLayouts().Find(key) : nullptr) {
        g_object_unref(m_layout);
        m_layout = static_cast<PangoLayout*>(g_object_ref(kept->Layout()));
        m_sharedLayout = true;
        if (attributes) {
            pango_attr_list_unref(attributes);
        }
    } else {
        t_charactersLaidOut += m_display.size();
        gdi::SetLayoutText(m_layout, m_utf8.c_str(), static_cast<int>(m_utf8.size()));
        gdi::SetLayoutAttributes(m_layout, attributes);
        if (attributes) {
            pango_attr_list_unref(attributes);
        }
        if (keep) {
            KeptWholeLayouts().Keep(key, KeptLayout(m_layout),
                                    m_display.size() * kWholeLayoutBytesPerCharacter);
            m_sharedLayout = true;
        }
    }
    MeasureLines();
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, LineCount() - 1));
}

void TextInputView::ReleaseSharedLayout() {
    if (m_sharedLayout) {
        g_object_unref(m_layout);
        m_layout = nullptr;
        m_sharedLayout = false;
    }
}

void TextInputView::FallBackToWhole() {
    DropSlices();
    m_fontRuns.clear();
    LayOutWhole(m_styles ? ApplyRunStyles(m_fontRuns) : nullptr);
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
                fontRuns.push_back(FontRun{ByteOf(from), ByteOf(to), font->Font().Description(),
                                           pango_font_description_hash(font->Font().Description())});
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

std::vector<TextInputView::Stretch> TextInputView::LongRuns() const {
    std::vector<Stretch> runs;
    if (!HasLongStretch(m_display)) {
        return runs;
    }
    // The breaks of a text without spaces come from a pass over all of it
    // (by dictionary for Thai and the like, which costs): the runs of the
    // last texts are kept, so that views showing one text (a file many
    // rich edits name) make that pass once.
    thread_local KeptPerText<std::vector<Stretch>> kept;
    if (const std::vector<Stretch>* found = kept.Find(m_utf8)) {
        return *found;
    }
    const int bytes = static_cast<int>(m_utf8.size());
    const std::vector<unsigned char> breaks =
        LineBreaksOf(m_utf8, pango_context_get_language(pango_layout_get_context(m_layout)));
    const int chars = static_cast<int>(breaks.size()) - 1;
    for (int start = 0, startByte = 0, i = 1, byte = 0; i <= chars; ++i) {
        byte = static_cast<int>(g_utf8_next_char(m_utf8.data() + byte) - m_utf8.data());
        if (i == chars || breaks[static_cast<std::size_t>(i)] != 0) {
            if (i - start > kLongRun) {
                runs.push_back(Stretch{startByte, std::min(byte, bytes)});
            }
            start = i;
            startByte = byte;
        }
    }
    kept.Keep(m_utf8, runs, runs.size() * sizeof(Stretch));
    return runs;
}

void TextInputView::ResolveDirections() {
    // The levels and scripts of the last texts are kept, so that views
    // showing one text (a file many rich edits name) resolve them once.
    struct Directions {
        std::vector<unsigned char> levels;
        std::vector<unsigned char> scripts;
        gdi::ParagraphDirections directions;
    };
    thread_local KeptPerText<Directions> kept;
    if (const Directions* found = kept.Find(m_utf8)) {
        m_levels = found->levels;
        m_scripts = found->scripts;
        m_directions = found->directions;
        return;
    }
    const int bytes = static_cast<int>(m_utf8.size());
    m_levels = gdi::EmbeddingLevels(m_utf8, 0, bytes);
    m_scripts = gdi::Scripts(m_utf8, 0, bytes);
    m_directions = gdi::ParagraphDirections(m_utf8, 0, bytes);
    kept.Keep(m_utf8, Directions{m_levels, m_scripts, m_directions},
              m_levels.size() + m_scripts.size() + m_directions.Bytes());
}

PangoAttrList* TextInputView::LineWindowAttributes(int base, int limit) const {
    // What shapes the lines of bytes [base, limit) of the display text, as
    // from the start of a layout: the fonts, and long runs wrapped without
    // hyphens (which would be weighed at each break of a window and of the
    // run apart).
    PangoAttrList* own = pango_attr_list_new();
    auto add = [&](PangoAttribute* attribute, int from, int to) {
        attribute->start_index = static_cast<guint>(std::max(from, base) - base);
        attribute->end_index = static_cast<guint>(std::min(to, limit) - base);
        pango_attr_list_insert(own, attribute);
    };
    const auto firstRun = std::partition_point(m_longRuns.begin(), m_longRuns.end(),
                                               [base](const Stretch& r) { return r.to <= base; });
    for (auto run = firstRun; run != m_longRuns.end() && run->from < limit; ++run) {
        add(pango_attr_insert_hyphens_new(FALSE), run->from, run->to);
    }
    const auto firstFont = std::partition_point(m_fontRuns.begin(), m_fontRuns.end(),
                                                [base](const FontRun& r) { return r.to <= base; });
    for (auto run = firstFont; run != m_fontRuns.end() && run->from < limit; ++run) {
        add(pango_attr_font_desc_new(run->font), run->from, run->to);
    }
    return own;
}

namespace {

// A line windows request over the display text in a view's fonts and long
// runs: `describe` keys what `attributes` sets in a window.
// The windows laid out to find the lines of the views' texts on this
// thread, kept by their bytes, fonts and width: a text laid out again
// after an edit lays out again only the windows the edit changed, and
// views showing one text (a file many rich edits name) lay each window out
// once between them.
gdi::LineWindowsMemo& KeptWindows() {
    // What it keeps is charged to what the process holds, and given back
    // when the thread ends.
    struct Kept {
        gdi::LineWindowsMemo memo;
        Kept() {
            memo.mostBytes = kKeptWindowBytes;
            memo.share = &KeptTextShare();
        }
        ~Kept() { KeptTextShare().Give(memo.keptBytes); }
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
    };
    thread_local Kept kept;
    return kept.memo;
}

gdi::LineWindowsRequest WindowsRequest(PangoLayout* window, const std::string& utf8, int span,
                                       const std::function<PangoAttrList*(int, int)>& attributes) {
    gdi::LineWindowsRequest request;
    request.window = window;
    request.utf8 = &utf8;
    request.span = span;
    request.memo = &KeptWindows();
    request.describe = [attributes, shaping = ShapingOf(window)](std::string& key, int base, int limit) {
        const auto length = static_cast<int>(shaping.size());
        key.append(reinterpret_cast<const char*>(&length), sizeof(length));
        key += shaping;
        PangoAttrList* own = attributes(base, limit);
        AppendAttributes(key, own);
        pango_attr_list_unref(own);
    };
    request.prepare = [attributes, &utf8](PangoLayout* laidOut, int base, int limit) {
        ++t_runWindowsLaidOut;
        t_charactersLaidOut += static_cast<std::uint64_t>(g_utf8_strlen(utf8.data() + base, limit - base));
        PangoAttrList* own = attributes(base, limit);
        gdi::SetLayoutAttributes(laidOut, own);
        pango_attr_list_unref(own);
    };
    return request;
}

}  // namespace

void TextInputView::BreakLongRuns(PangoAttrList*& attributes) {
    if (m_longRuns.empty()) {
        return;
    }
    auto add = [&](PangoAttribute* attribute, int from, int to) {
        attribute->start_index = static_cast<guint>(from);
        attribute->end_index = static_cast<guint>(to);
        if (!attributes) {
            attributes = pango_attr_list_new();
        }
        pango_attr_list_insert(attributes, attribute);
    };
    PangoLayout* window = pango_layout_new(pango_layout_get_context(m_layout));
    pango_layout_set_font_description(window, pango_layout_get_font_description(m_layout));
    pango_layout_set_width(window, pango_layout_get_width(m_layout));
    pango_layout_set_wrap(window, PANGO_WRAP_WORD_CHAR);
    // A window's lines hang only on its bytes, fonts and width, so a window
    // seen before (a run that repeats itself) is not laid out again.
    // One run: its lines found in windows of it laid out alone, in the run's
    // fonts; each line an item of its own.
    for (const Stretch& run : m_longRuns) {
        add(pango_attr_insert_hyphens_new(FALSE), run.from, run.to);
        gdi::LineWindowsRequest request =
            WindowsRequest(window, m_utf8, m_windowSpan,
                           [this](int base, int limit) { return LineWindowAttributes(base, limit); });
        request.from = run.from;
        request.to = run.to;
        const std::optional<std::vector<int>> starts = gdi::LineStartsInWindows(request);
        if (!starts) {
            continue;  // windows that disagree: Pango wraps the run whole
        }
        // Every other line marked, so that each line is an item of its own.
        int start = run.from;
        bool marked = false;
        for (std::size_t line = 0; line <= starts->size(); ++line) {
            const int next = line < starts->size() ? (*starts)[line] : run.to;
            marked = !marked;
            if (marked) {
                add(pango_attr_fallback_new(TRUE), start, next);
            }
            start = next;
        }
    }
    g_object_unref(window);
}

namespace {

// The byte `count` characters after `at` of a text, at most its end.
int ByteCharactersAfter(const std::string& utf8, int at, int count) {
    const char* place = utf8.data() + at;
    const char* end = utf8.data() + utf8.size();
    for (int i = 0; i < count && place < end; ++i) {
        place = g_utf8_next_char(place);
    }
    return static_cast<int>(std::min(place, end) - utf8.data());
}

// The byte `count` characters before `at` of a text, at least its start.
int ByteCharactersBefore(const std::string& utf8, int at, int count) {
    const char* place = utf8.data() + at;
    for (int i = 0; i < count && place > utf8.data(); ++i) {
        place = g_utf8_prev_char(place);
    }
    return static_cast<int>(std::max(place, utf8.data()) - utf8.data());
}

// Whether a character may pair with another (a bracket, a quote), which
// then takes the script of what it opened after.
bool MayPair(gunichar character) {
    const GUnicodeType type = g_unichar_type(character);
    gunichar mirrored = 0;
    return type == G_UNICODE_OPEN_PUNCTUATION || type == G_UNICODE_CLOSE_PUNCTUATION ||
           type == G_UNICODE_INITIAL_PUNCTUATION || type == G_UNICODE_FINAL_PUNCTUATION ||
           g_unichar_get_mirror_char(character, &mirrored);
}

// Whether a character may close a pair opened before it.
bool MayClose(gunichar character) {
    return MayPair(character) && g_unichar_type(character) != G_UNICODE_OPEN_PUNCTUATION;
}

// Whether some character of bytes [from, to) of a text is such.
bool AnyCharacterOf(const std::string& utf8, int from, int to, bool (*such)(gunichar)) {
    for (const char* place = utf8.data() + from; place < utf8.data() + to; place = g_utf8_next_char(place)) {
        if (such(g_utf8_get_char(place))) {
            return true;
        }
    }
    return false;
}

// Whether the runs of `now` cut to bytes [from, to) are those of `before`
// cut to [from - shift, to - shift), moved by `shift`, and `alike` says
// each pair is alike. Runs are in order and apart.
template <typename Run, typename Alike>
bool RunsAlikeWithin(const std::vector<Run>& now, const std::vector<Run>& before, int from, int to, int shift,
                     Alike alike) {
    const auto firstOf = [](const std::vector<Run>& runs, int at) {
        return std::partition_point(runs.begin(), runs.end(), [at](const Run& run) { return run.to <= at; });
    };
    for (auto a = firstOf(now, from), b = firstOf(before, from - shift);; ++a, ++b) {
        const bool moreNow = a != now.end() && a->from < to;
        const bool moreBefore = b != before.end() && b->from < to - shift;
        if (moreNow != moreBefore) {
            return false;
        }
        if (!moreNow) {
            return true;
        }
        if (std::max(a->from, from) != std::max(b->from + shift, from) ||
            std::min(a->to, to) != std::min(b->to + shift, to) || !alike(*a, *b)) {
            return false;
        }
    }
}

}  // namespace

bool TextInputView::FindAllLines(const FoundLines* before, bool rightToLeft) {
    PangoLayout* window = pango_layout_new(pango_layout_get_context(m_layout));
    pango_layout_set_font_description(window, pango_layout_get_font_description(m_layout));
    pango_layout_set_width(window, InPangoUnits(TextWidth()));
    pango_layout_set_wrap(window, PANGO_WRAP_WORD_CHAR);
    // The windows laid out before (for this text or another, in this font
    // and width) are kept: an edit lays out again only the windows it
    // changed, those before it at least.
    std::vector<gdi::LineWindowsExtent> extents;
    gdi::LineWindowsRequest request =
        WindowsRequest(window, m_utf8, m_windowSpan,
                       [this](int base, int limit) { return LineWindowAttributes(base, limit); });
    request.from = 0;
    request.to = static_cast<int>(m_utf8.size());
    request.extents = &extents;
    request.rightToLeft = rightToLeft;
    std::string shaping = ShapingOf(window);
    // Where the text before was changed in one piece, its lines serve
    // before the change and from where the lines after it start where they
    // did (shifted by what the change added): only the lines between are
    // looked for.
    std::vector<int> settled;
    int keptBefore = 0;  // lines of the text before that serve at the start
    int heldFrom = -1;   // the line of the text before from which its lines serve to the end
    int shift = 0;
    std::optional<std::vector<int>> starts;
    if (before && before->shaping == shaping && before->styled == (m_styles != nullptr) &&
        before->extents.size() == before->starts.size()) {
        const std::string& was = before->utf8;
        const int size = static_cast<int>(m_utf8.size());
        const int most = static_cast<int>(std::min(was.size(), m_utf8.size()));
        // The bytes alike at the start and at the end, each cut at a character.
        int same = static_cast<int>(std::mismatch(m_utf8.begin(), m_utf8.begin() + most, was.begin()).first -
                                    m_utf8.begin());
        while (same > 0 && same < size &&
               (static_cast<unsigned char>(m_utf8[static_cast<std::size_t>(same)]) & 0xC0) == 0x80) {
            --same;
        }
        int tail = 0;
        while (tail < most - same && m_utf8[static_cast<std::size_t>(size - 1 - tail)] ==
                                         was[was.size() - 1 - static_cast<std::size_t>(tail)]) {
            ++tail;
        }
        while (tail > 0 &&
               (static_cast<unsigned char>(m_utf8[static_cast<std::size_t>(size - tail)]) & 0xC0) == 0x80) {
            --tail;
        }
        shift = size - static_cast<int>(was.size());
        const int changedTo = size - tail;  // the changed piece is bytes [same, changedTo)
        const auto fontsAlike = [](const FontRun& a, const FontRun& b) {
            return a.font == b.font && a.hash == b.hash;
        };
        const auto stretchesAlike = [](const Stretch&, const Stretch&) { return true; };
        // After the change: a line serves, and all after it, where it and
        // the line before start where they did, after the change and what
        // a dictionary reads by it, where the same runs of fonts and long
        // runs follow, the same joiner lies before it, its characters take
        // the scripts they took (after a letter of a script after the
        // change, or the change holding none), its brackets pair as they
        // did (the change holding none, or a paragraph beginning after
        // it), and its directions are what they were (a paragraph
        // beginning after the change with a letter of its own direction).
        const std::vector<int>& lines = before->starts;
        const int tailFrom = ByteCharactersAfter(m_utf8, changedTo, gdi::kDictionaryReach);
        const int wasTo = static_cast<int>(was.size()) - tail;
        const bool pieceScripts = AnyCharacterOf(m_utf8, same, changedTo, gdi::HasAScript) ||
                                  AnyCharacterOf(was, same, wasTo, gdi::HasAScript);
        // Brackets the change opened, closed or took pair otherwise only
        // where one closes after it in its paragraph.
        bool piecePairs =
            AnyCharacterOf(m_utf8, same, changedTo, MayPair) || AnyCharacterOf(was, same, wasTo, MayPair);
        if (piecePairs) {
            int delimiter = 0;
            int next = 0;
            pango_find_paragraph_boundary(m_utf8.data() + changedTo, size - changedTo, &delimiter, &next);
            piecePairs = AnyCharacterOf(m_utf8, changedTo, changedTo + delimiter, MayClose);
        }
        const bool directions = rightToLeft || before->rightToLeft;
        // What a pass from the change on found, up to `scanned`.
        struct Scan {
            int scanned = 0;
            int ownScript = -1;         // the first letter of a script of its own
            int paragraph = -1;         // where the last paragraph that began began
            bool ownDirection = false;  // whether that one has a letter of a direction
        } scan;
        scan.scanned = changedTo;
        // Where paragraphs decide, none beginning after the change: nothing
        // after it serves.
        const bool paragraphs = piecePairs || directions;
        bool never = false;
        if (paragraphs) {
            const char* place = m_utf8.data() + changedTo;
            const char* end = m_utf8.data() + size;
            while (place < end && *place != '\n' && *place != '\r' &&
                   !(end - place >= 3 && std::string_view(place, 3) == "\u2029")) {
                ++place;
            }
            never = place == end;
            if (!pieceScripts) {
                scan.scanned = static_cast<int>(place - m_utf8.data());
            }
        }
        // Before the change: the lines a window ending where it begins
        // settles (all but the last two, and those ending well before
        // it), found in the same runs of fonts and of long runs. Where
        // directions matter, not into the paragraph of the change, whose
        // brackets may pair across it.
        int reach = ByteCharactersBefore(m_utf8, same, gdi::kDictionaryReach);
        if (directions && !never) {
            while (reach > 0 &&
                   !gdi::EndsAParagraph(g_utf8_get_char(g_utf8_prev_char(m_utf8.data() + reach)))) {
                reach = static_cast<int>(g_utf8_prev_char(m_utf8.data() + reach) - m_utf8.data());
            }
        }
        if (!never && RunsAlikeWithin(m_longRuns, before->longRuns, 0, same, 0, stretchesAlike) &&
            RunsAlikeWithin(m_fontRuns, before->fontRuns, 0, same, 0, fontsAlike)) {
            int last =
                static_cast<int>(std::lower_bound(lines.begin(), lines.end(), same) - lines.begin()) - 2;
            while (last >= 1 && lines[static_cast<std::size_t>(last)] > reach) {
                --last;
            }
            if (last >= 1) {
                settled.assign(lines.begin() + 1, lines.begin() + last + 1);
                keptBefore = last;
            }
        }
        request.settled = &settled;
        request.holds = [&, fontsAlike, stretchesAlike](int line, int at) {
            if (never || line < changedTo || at < tailFrom) {
                return false;
            }
            const auto found = std::lower_bound(lines.begin(), lines.end(), at - shift);
            if (found == lines.end() || *found != at - shift || found == lines.begin() ||
                *(found - 1) != line - shift) {
                return false;
            }
            for (const char* place = m_utf8.data() + scan.scanned;
                 place < m_utf8.data() + line && (paragraphs || (pieceScripts && scan.ownScript < 0));
                 place = g_utf8_next_char(place)) {
                const gunichar character = g_utf8_get_char(place);
                if (scan.ownScript < 0 && gdi::HasAScript(character)) {
                    scan.ownScript = static_cast<int>(place - m_utf8.data());
                }
                if (gdi::EndsAParagraph(character)) {
                    scan.paragraph = static_cast<int>(g_utf8_next_char(place) - m_utf8.data());
                    scan.ownDirection = false;
                    if (directions) {
                        int delimiter = 0;
                        int next = 0;
                        pango_find_paragraph_boundary(m_utf8.data() + scan.paragraph, size - scan.paragraph,
                                                      &delimiter, &next);
                        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                        scan.ownDirection = pango_find_base_dir(m_utf8.data() + scan.paragraph, delimiter) !=
                                            PANGO_DIRECTION_NEUTRAL;
                        G_GNUC_END_IGNORE_DEPRECATIONS
                    }
                }
                scan.scanned = static_cast<int>(g_utf8_next_char(place) - m_utf8.data());
            }
            const bool paragraphAfter = scan.paragraph >= 0;
            if ((pieceScripts && (scan.ownScript < 0 || scan.ownScript >= line)) ||
                (piecePairs && !paragraphAfter) || (directions && !(paragraphAfter && scan.ownDirection))) {
                return false;
            }
            if (gdi::PrefixBefore(m_utf8, at, size, nullptr).text !=
                    gdi::PrefixBefore(was, at - shift, static_cast<int>(was.size()), nullptr).text ||
                !RunsAlikeWithin(m_longRuns, before->longRuns, line, size, shift, stretchesAlike) ||
                !RunsAlikeWithin(m_fontRuns, before->fontRuns, line, size, shift, fontsAlike)) {
                return false;
            }
            heldFrom = static_cast<int>(found - lines.begin());
            return true;
        };
        // While what `holds` reads lives.
        starts = gdi::LineStartsInWindows(request);
        request.holds = nullptr;
    } else {
        starts = gdi::LineStartsInWindows(request);
    }
    g_object_unref(window);
    if (!starts) {
        return false;
    }
    std::vector<gdi::LineWindowsExtent> all;
    if (keptBefore > 0) {
        all.assign(before->extents.begin(), before->extents.begin() + keptBefore);
    }
    all.insert(all.end(), extents.begin(), extents.end());
    m_lineStarts.assign(1, 0);
    m_lineStarts.insert(m_lineStarts.end(), starts->begin(), starts->end());
    if (heldFrom >= 0) {
        for (auto line = before->starts.begin() + heldFrom + 1; line != before->starts.end(); ++line) {
            m_lineStarts.push_back(*line + shift);
        }
        all.insert(all.end(), before->extents.begin() + heldFrom, before->extents.end());
    }
    if (all.size() != m_lineStarts.size()) {
        m_lineStarts.clear();
        return false;
    }
    m_lineShaping = std::move(shaping);
    m_lineTops.assign(1, 0);
    m_lineBaselines.clear();
    m_lineLefts.clear();
    m_pangoTops.assign(1, 0);
    int top = 0;
    for (const gdi::LineWindowsExtent& extent : all) {
        m_pangoTops.push_back(m_pangoTops.back() + extent.height);
        if (!m_styles) {
            // One font: each line where the layout stacks it, its top rounded.
            top = std::max(top + 1, static_cast<int>((m_pangoTops.back() + PANGO_SCALE / 2) / PANGO_SCALE));
        } else {
            // Each line as tall as the tallest of what it holds, stacked in whole pixels.
            m_lineBaselines.push_back(top + PANGO_PIXELS(extent.ascent));
            top += std::max(1, PANGO_PIXELS_CEIL(extent.height));
        }
        m_lineTops.push_back(top);
    }
    return true;
}

bool TextInputView::HoldLines(int first, int end, int tries) {
    if (!m_partial) {
        return true;
    }
    const int count = LineCount();
    first = std::clamp(first, 0, count - 1);
    end = std::clamp(end, first + 1, count);
    for (Slice& slice : m_slices) {
        if (slice.FirstHeld() <= first && end <= slice.end) {
            slice.used = ++m_sliceUses;
            return true;
        }
    }
    Slice slice;
    slice.end = std::min(count, end + kSliceMargin);
    // Lines laid out past the last one held: two, and at least what may
    // decide how a dictionary reads the words before.
    int past = std::min(count, slice.end + kSliceContext);
    while (past < count &&
           g_utf8_strlen(m_utf8.data() + m_lineStarts[static_cast<std::size_t>(slice.end)],
                         m_lineStarts[static_cast<std::size_t>(past)] -
                             m_lineStarts[static_cast<std::size_t>(slice.end)]) < gdi::kDictionaryReach) {
        ++past;
    }
    const int limit =
        past < count ? m_lineStarts[static_cast<std::size_t>(past)] : static_cast<int>(m_utf8.size());
    slice.first = SliceStart(std::max(0, first - kSliceMargin), slice.end, limit);
    if (slice.first < 0) {
        FallBackToWhole();
        return false;
    }
    slice.base = m_lineStarts[static_cast<std::size_t>(slice.first)];
    slice.layout = pango_layout_new(pango_layout_get_context(m_layout));
    pango_layout_set_font_description(slice.layout, pango_layout_get_font_description(m_layout));
    pango_layout_set_width(slice.layout, InPangoUnits(TextWidth()));
    pango_layout_set_wrap(slice.layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(slice.layout, PangoAlignmentOf(m_align));
    const gdi::LinePrefix prefix = SlicePrefix(slice.base, limit);
    slice.joiner = static_cast<int>(prefix.text.size());
    const std::string text = prefix.text + m_utf8.substr(static_cast<std::size_t>(slice.base),
                                                         static_cast<std::size_t>(limit - slice.base));
    gdi::SetLayoutText(slice.layout, text.data(), static_cast<int>(text.size()));
    t_charactersLaidOut +=
        static_cast<std::uint64_t>(g_utf8_strlen(m_utf8.data() + slice.base, limit - slice.base));
    PangoAttrList* attributes = LineWindowAttributes(slice.base, limit);
    // The long runs' lines, each an item of its own as when the text is
    // laid out whole: every other piece of a run between its lines marked.
    const auto firstRun = std::partition_point(m_longRuns.begin(), m_longRuns.end(),
                                               [&slice](const Stretch& r) { return r.to <= slice.base; });
    for (auto run = firstRun; run != m_longRuns.end() && run->from < limit; ++run) {
        const int from = std::max(run->from, slice.base);
        const int to = std::min(run->to, limit);
        const auto inside = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), run->from);
        auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), from);
        auto piece = next - inside;
        for (int start = from;; ++next, ++piece) {
            const int stop = next != m_lineStarts.end() && *next < to ? *next : to;
            if (piece % 2 == 0) {
                PangoAttribute* mark = pango_attr_fallback_new(TRUE);
                mark->start_index = static_cast<guint>(start - slice.base);
                mark->end_index = static_cast<guint>(stop - slice.base);
                pango_attr_list_insert(attributes, mark);
            }
            if (stop == to) {
                break;
            }
            start = stop;
        }
    }
    pango_attr_list_update(attributes, 0, 0, slice.joiner);
    gdi::HidePrefix(attributes, prefix.hidden);
    gdi::SetLayoutAttributes(slice.layout, attributes);
    pango_attr_list_unref(attributes);

    // The slice's lines must be the text's: each held line starts, and the
    // line after the last held one begins, where the windows found, and
    // each is as tall; the end of the text ends the slice's lines.
    const int laid = pango_layout_get_line_count(slice.layout);
    bool agrees = past == count ? laid == count - slice.first : laid > slice.end - slice.first;
    PangoLayoutIter* iter = pango_layout_get_iter(slice.layout);
    for (int line = slice.first; agrees && line <= slice.end && line < count; ++line) {
        PangoLayoutLine* layoutLine = pango_layout_iter_get_line_readonly(iter);
        const auto at = static_cast<std::size_t>(line);
        agrees = std::max(0, layoutLine->start_index - slice.joiner) == m_lineStarts[at] - slice.base;
        if (!agrees || line == slice.end) {
            break;
        }
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int ascent = pango_layout_iter_get_baseline(iter) - logical.y;
        agrees = logical.height == m_pangoTops[at + 1] - m_pangoTops[at] &&
                 (!m_styles || m_lineBaselines[at] - m_lineTops[at] == PANGO_PIXELS(ascent));
        if (m_styles) {
            slice.lefts.push_back(PANGO_PIXELS(logical.x));
        } else {
            PangoRectangle lineRect;
            pango_layout_line_get_pixel_extents(layoutLine, nullptr, &lineRect);
            slice.lefts.push_back(lineRect.x);
        }
        pango_layout_iter_next_line(iter);
    }
    pango_layout_iter_free(iter);
    if (!agrees) {
        g_object_unref(slice.layout);
        // A slice that began at a line that began inside a word (one longer
        // than a line, wrapped at a character) may break what is left of
        // the word otherwise (by dictionary, for Thai and the like): it
        // begins further back, a few times, before the text is laid out whole.
        if (slice.first > 0 && tries + 1 < kSliceStartTries) {
            return HoldLines(std::max(0, slice.first - kSliceMargin * (1 << tries)), end, tries + 1);
        }
        FallBackToWhole();
        return false;
    }
    if (m_slices.size() >= kMostSlices) {
        const auto oldest = std::min_element(m_slices.begin(), m_slices.end(),
                                             [](const Slice& a, const Slice& b) { return a.used < b.used; });
        g_object_unref(oldest->layout);
        m_slices.erase(oldest);
    }
    slice.used = ++m_sliceUses;
    m_slices.push_back(std::move(slice));
    return true;
}

int TextInputView::SliceStart(int wanted, int end, int limit) const {
    // A line a slice may start at: without run styles a slice is drawn from
    // where its first line is in the text, in Pango's units, through
    // cairo's current point, which keeps 256ths of a pixel: from a line at
    // a whole number of those, every glyph lands where the whole layout
    // puts it.
    auto drawnAlike = [this](int line) {
        if (m_styles) {
            return line;
        }
        constexpr int kUnitsInAPointStep = PANGO_SCALE / 256;
        for (int earlier = line; earlier >= 0 && earlier > line - kSliceMargin; --earlier) {
            if (m_pangoTops[static_cast<std::size_t>(earlier)] % kUnitsInAPointStep == 0) {
                return earlier;
            }
        }
        return line;
    };
    if (m_levels.empty()) {
        return drawnAlike(wanted);
    }
    // With right-to-left text the slice's characters must take the
    // directions and scripts the whole text gives them (which hang on what
    // comes before: the paragraph's first strong letter, bracket pairs),
    // so that they are ordered and shaped alike. What the slice lays
    // before its text stands for all that; where it falls short, a slice
    // starts earlier, a few times, until they do.
    const int held =
        end < static_cast<int>(m_lineStarts.size()) ? m_lineStarts[static_cast<std::size_t>(end)] : limit;
    for (int tries = 0, line = wanted; tries < kSliceStartTries; ++tries) {
        const int start = drawnAlike(line);
        const int base = m_lineStarts[static_cast<std::size_t>(start)];
        // As the slice lays them out: after what it lays before them.
        const std::string prefix = SlicePrefix(base, limit).text;
        const std::string text =
            prefix + m_utf8.substr(static_cast<std::size_t>(base), static_cast<std::size_t>(limit - base));
        const std::vector<unsigned char> levels =
            gdi::EmbeddingLevels(text, 0, static_cast<int>(text.size()));
        const std::vector<unsigned char> scripts = gdi::Scripts(text, 0, static_cast<int>(text.size()));
        const auto skipped = g_utf8_strlen(prefix.data(), static_cast<gssize>(prefix.size()));
        const auto from = DisplayIndexOfByte(base);
        const auto count = DisplayIndexOfByte(held) - from;
        // Scripts from the slice's second line when something is laid
        // before its text: its first is then left to the slice before, and
        // what begins it takes the script of what precedes. With nothing
        // laid before (the text's start, or what follows explicit
        // embeddings, for which nothing laid before can stand), the slice
        // holds its first line and that line's scripts must agree too.
        const auto second =
            prefix.empty()
                ? 0
                : DisplayIndexOfByte(m_lineStarts[static_cast<std::size_t>(std::min(start + 1, end))]) - from;
        if (static_cast<long>(levels.size()) - skipped >= count &&
            static_cast<long>(scripts.size()) - skipped >= count &&
            std::equal(m_levels.begin() + from, m_levels.begin() + from + count, levels.begin() + skipped) &&
            std::equal(m_scripts.begin() + from + second, m_scripts.begin() + from + count,
                       scripts.begin() + skipped + second)) {
            return start;
        }
        if (start == 0) {
            break;
        }
        line = std::max(0, start - kSliceMargin * (2 << tries));
    }
    return -1;
}

gdi::LinePrefix TextInputView::SlicePrefix(int base, int limit) const {
    return gdi::PrefixBefore(m_utf8, base, limit, m_levels.empty() ? nullptr : &m_directions,
                             m_directionContext ? &*m_directionContext : nullptr);
}

TextInputView::Held TextInputView::HeldFor(int line, int end) {
    if (m_partial) {
        for (const Slice& slice : m_slices) {
            if (slice.FirstHeld() <= line && std::max(end, line + 1) <= slice.end) {
                return Held{slice.layout, slice.base - slice.joiner, slice.first, &slice.lefts};
            }
        }
    }
    return Held{m_layout, 0, 0, &m_lineLefts};
}

int TextInputView::LineOfByte(int byte) {
    if (m_partial) {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), byte);
        return std::max(0, static_cast<int>(it - m_lineStarts.begin()) - 1);
    }
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(m_layout, byte, FALSE, &line, &x);
    return std::max(0, line);
}

void TextInputView::MeasureLines() {
    m_lineTops.assign(1, 0);
    m_lineBaselines.clear();
    m_lineLefts.clear();
    if (!m_styles) {
        // One font: a single line is as tall as it; the lines of a multiline
        // view stand where its layout stacks and draws them, in fractions of
        // a pixel, each top rounded to the nearest.
        PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
        do {
            int bottom = m_lineTops.back() + m_lineHeight;
            if (m_multiline) {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                bottom = std::max(m_lineTops.back() + 1, PANGO_PIXELS(logical.y + logical.height));
            }
            m_lineTops.push_back(bottom);
            int left = 0;
            if (m_wrap) {
                PangoRectangle lineRect;
                pango_layout_line_get_pixel_extents(pango_layout_iter_get_line_readonly(iter), nullptr,
                                                    &lineRect);
                left = lineRect.x;
            }
            m_lineLefts.push_back(left);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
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
    if (m_partial) {
        return static_cast<int>(m_lineStarts.size());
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
    return LineOfByte(ByteOf(ToDisplay(index)));
}

int TextInputView::LineIndex(int line) {
    EnsureLayout();
    line = std::clamp(line, 0, LineCount() - 1);
    if (m_partial) {
        return ToText(DisplayIndexOfByte(m_lineStarts[static_cast<std::size_t>(line)]));
    }
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(m_layout, line);
    return layoutLine ? ToText(DisplayIndexOfByte(layoutLine->start_index)) : 0;
}

POINT TextInputView::PositionOf(int index) {
    EnsureLayout();
    int display = ToDisplay(index);
    if (index == m_engine.Caret()) {
        display += m_passwordChar ? 0 : static_cast<int>(m_composition.size());
    }
    const int byte = ByteOf(display);
    if (const int line = LineOfByte(byte); !HoldLines(line, line + 1)) {
        return PositionOf(index);
    }
    const Held held = HeldFor(LineOfByte(byte));
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(held.layout, gdi::CaretIndex(held.layout, byte - held.base), FALSE, &line,
                                 &x);
    line = std::clamp(held.first + line, 0, static_cast<int>(m_lineTops.size()) - 2);
    const POINT origin = LayoutOrigin();
    // Lines are placed by the layout's alignment.
    return POINT{origin.x + held.Left(line) + x / PANGO_SCALE,
                 origin.y + m_lineTops[static_cast<std::size_t>(line)]};
}

int TextInputView::IndexAt(POINT point) {
    EnsureLayout();
    const POINT origin = LayoutOrigin();
    const int line = LineAtY(point.y - origin.y);
    if (!HoldLines(line, line + 1)) {
        return IndexAt(point);
    }
    return IndexOnLine(line, point.x - origin.x);
}

int TextInputView::IndexAtLine(int line, int x) {
    EnsureLayout();
    line = std::clamp(line, 0, LineCount() - 1);
    if (!HoldLines(line, line + 1)) {
        return IndexAtLine(line, x);
    }
    return IndexOnLine(line, x - LayoutOrigin().x);
}

int TextInputView::IndexOnLine(int line, int xInLayout) {
    const Held held = HeldFor(line);
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(held.layout, line - held.first);
    if (!layoutLine) {
        return 0;
    }
    int byte = 0;
    int trailing = 0;
    const int left = held.Left(line);
    pango_layout_line_x_to_index(layoutLine, InPangoUnits(std::int64_t{xInLayout} - left), &byte, &trailing);
    int display = DisplayIndexOfByte(held.base + byte) + trailing;
    // The end of a wrapped line that is not the last one stands before its break.
    const int lineEnd = DisplayIndexOfByte(held.base + layoutLine->start_index + layoutLine->length);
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
        pango_layout_index_to_line_x(m_layout, gdi::CaretIndex(m_layout, ByteOf(display)), FALSE, &line, &x);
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
    // The lines in view: those from the first shown that begin above the bottom.
    const int count = LineCount();
    const int shownTop = m_lineTops[static_cast<std::size_t>(std::clamp(m_firstLine, 0, count))];
    const int shownFirst = std::clamp(m_firstLine, 0, count - 1);
    const int shownEnd = std::clamp(
        static_cast<int>(std::lower_bound(m_lineTops.begin(), m_lineTops.end() - 1,
                                          shownTop + static_cast<int>(m_client.bottom - m_client.top)) -
                         m_lineTops.begin()),
        shownFirst + 1, count);
    const POINT origin = LayoutOrigin();
    // Without run styles the text is drawn as its layout stacks its lines,
    // in Pango's units: the lines that places in view, and one more on
    // each side whose ink may reach into it.
    int drawnFirst = shownFirst;
    int drawnEnd = shownEnd;
    if (m_partial && !m_styles) {
        const std::int64_t top = std::int64_t{m_client.top - origin.y} * PANGO_SCALE;
        const std::int64_t bottom = std::int64_t{m_client.bottom - origin.y} * PANGO_SCALE;
        const auto firstBelow = std::upper_bound(m_pangoTops.begin(), m_pangoTops.end(), top);
        const auto firstPast = std::lower_bound(m_pangoTops.begin(), m_pangoTops.end() - 1, bottom);
        drawnFirst = std::clamp(static_cast<int>(firstBelow - m_pangoTops.begin()) - 2, 0, count - 1);
        drawnEnd = std::clamp(static_cast<int>(firstPast - m_pangoTops.begin()) + 1, drawnFirst + 1, count);
        if (!HoldLines(drawnFirst, drawnEnd)) {
            Paint(dc, colors, showSelection, showCaret);
            return;
        }
    }
    if (!HoldLines(shownFirst, shownEnd)) {
        Paint(dc, colors, showSelection, showCaret);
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

    // Rectangles of a display range, line by line.
    auto rangeRects = [&](int fromDisplay, int toDisplay, auto&& each) {
        for (int line = shownFirst; line < shownEnd; ++line) {
            const Held held = HeldFor(line);
            const int from = ByteOf(fromDisplay) - held.base;
            const int to = ByteOf(toDisplay) - held.base;
            PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(held.layout, line - held.first);
            if (!layoutLine || layoutLine->start_index > to ||
                layoutLine->start_index + layoutLine->length < from) {
                continue;
            }
            // X ranges are from the layout's left, which a line of one font
            // shares (its alignment offset is 0).
            const int lineLeft = m_styles ? 0 : held.Left(line);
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
            // The layout holding the lines in view, placed where its first
            // line is in the text's.
            const Held held = HeldFor(drawnFirst, drawnEnd);
            const double top =
                m_partial
                    ? static_cast<double>(m_pangoTops[static_cast<std::size_t>(held.first)]) / PANGO_SCALE
                    : 0.0;
            cairo_move_to(cr, origin.x, origin.y + top);
            gdi::ShowWithinClip(
                cr,
                [&] {
                    PangoRectangle ink;
                    pango_layout_get_extents(held.layout, &ink, nullptr);
                    return gdi::InkBox{origin.x + static_cast<double>(ink.x) / PANGO_SCALE,
                                       origin.y + top + static_cast<double>(ink.y) / PANGO_SCALE,
                                       static_cast<double>(ink.width) / PANGO_SCALE,
                                       static_cast<double>(ink.height) / PANGO_SCALE};
                },
                [&](cairo_t* on) { pango_cairo_show_layout(on, held.layout); });
            return;
        }
        const int end = std::min(shownEnd, static_cast<int>(m_lineBaselines.size()));
        for (int line = shownFirst; line < end; ++line) {
            const auto at = static_cast<std::size_t>(line);
            const int top = origin.y + m_lineTops[at];
            const int height = LineHeightOf(line);
            if (top + height <= m_client.top || top >= m_client.bottom) {
                continue;
            }
            const Held held = HeldFor(line);
            PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(held.layout, line - held.first);
            if (!layoutLine) {
                continue;
            }
            const double x = origin.x + held.Left(line);
            const double baseline = origin.y + m_lineBaselines[at];
            auto show = [&] {
                cairo_move_to(cr, x, baseline);
                gdi::ShowWithinClip(
                    cr,
                    [&] {
                        PangoRectangle ink;
                        pango_layout_line_get_extents(layoutLine, &ink, nullptr);
                        return gdi::InkBox{x + static_cast<double>(ink.x) / PANGO_SCALE,
                                           baseline + static_cast<double>(ink.y) / PANGO_SCALE,
                                           static_cast<double>(ink.width) / PANGO_SCALE,
                                           static_cast<double>(ink.height) / PANGO_SCALE};
                    },
                    [&](cairo_t* on) { pango_cairo_show_layout_line(on, layoutLine); });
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
            const int lineFrom = DisplayIndexOfByte(held.base + layoutLine->start_index);
            const int lineTo = DisplayIndexOfByte(held.base + layoutLine->start_index + layoutLine->length);
            auto it = std::upper_bound(m_decorations.begin(), m_decorations.end(), lineFrom,
                                       [](int index, const Decoration& d) { return index < d.to; });
            for (; it != m_decorations.end() && it->from < lineTo; ++it) {
                int* ranges = nullptr;
                int rangeCount = 0;
                pango_layout_line_get_x_ranges(layoutLine, ByteOf(std::max(it->from, lineFrom)) - held.base,
                                               ByteOf(std::min(it->to, lineTo)) - held.base, &ranges,
                                               &rangeCount);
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
