#pragma once
// Text through Pango for both GDI and GDI+: a resolved font (family list,
// pixel size, weight, style, decorations) and one laid-out run of text that
// can be measured, drawn or turned into a path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace platform::gdi {

struct LineWindowsMemo;

struct FontSpec {
    std::string families;   // Pango family list (see ResolveFontFamily)
    double pixelSize = 12;  // em size in pixels
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double height = 0;  // ascent + descent: the line spacing
    double averageCharWidth = 0;
    double maxCharWidth = 0;
};

// A font ready for layout; immutable once made.
class TextFont {
public:
    explicit TextFont(FontSpec desc);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    const FontSpec& Spec() const { return m_spec; }
    PangoFontDescription* Description() const { return m_description; }
    const FontMetrics& Metrics() const;

    // Line spacing divided by em size for a family list (for cell heights).
    static double LineSpacingRatio(const std::string& families);

private:
    FontSpec m_spec;
    PangoFontDescription* m_description;
    mutable bool m_haveMetrics = false;
    mutable FontMetrics m_metrics;
};

struct TextRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

enum class TextAlign { Near, Center, Far };
enum class TextEllipsis { None, End, Middle };

class TextLayout {
public:
    TextLayout(const TextFont& font, std::wstring_view text);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // A width below 0 means no limit. Lines break at words (or inside a word
    // too long for a line) when wrapping is on and a width is set.
    void SetWidth(double width);
    void SetWrap(bool wrap);
    // A height limit for wrapped text with an ellipsis: the last line that
    // fits ends in the ellipsis.
    void SetHeight(double height);
    void SetEllipsis(TextEllipsis ellipsis);
    void SetAlign(TextAlign align);
    // Line breaks are drawn as spaces instead of starting new lines.
    void SetSingleParagraph(bool single);
    // Underlines the character at this index of the text (mnemonics).
    void UnderlineCharacter(std::size_t index);

    TextRect LogicalRect() const;
    TextRect InkRect() const;
    double Baseline() const;
    int LineCount() const;

    // Draws with the source already set on cr; (x, y) is the layout's top-left.
    void Show(cairo_t* cr, double x, double y) const;
    void AppendPath(cairo_t* cr, double x, double y) const;
    // Appends, of the figures AppendPath appends, those that can hold the
    // topmost or the bottommost point of the whole outline, with the very
    // same points, so that the path's top and bottom (and so its height)
    // are AppendPath's while a long text is outlined in a line or two: the
    // glyphs of the lines that can reach the top or the bottom, and the
    // underlines and strike-outs of every line. A line's glyphs are left
    // out only when its ink box (Pango's, which holds its glyphs' control
    // boxes), widened by a slack, lies below the top and above the bottom
    // already outlined. Of a line of more than a few hundred characters
    // (one not wrapped, or a paragraph past the widths Pango wraps), each
    // different glyph is weighed alone and only those that reach the line's
    // top or bottom are outlined. Where such a line shows a character no font has
    // (Pango draws a box with its code, placed by arithmetic a line alone
    // does not repeat bit for bit), the whole outline is appended. cr must
    // hold no path yet.
    void AppendTopAndBottomPath(cairo_t* cr, double x, double y) const;

    PangoLayout* Raw() const;

private:
    void ApplyAttributes() const;
    // Before Pango lays the text out: a long paragraph that wraps is cut
    // into items at the lines it breaks into, found a window of it at a
    // time, so that Pango wraps it in time linear in its length (each line
    // one item of its own, which it takes whole). The lines the cut text
    // comes out in are checked against the cuts; where they differ the
    // text is laid out whole, as Pango alone lays it out.
    void Settle() const;
    std::vector<int> PlanCuts() const;
    struct Stretch;
    struct BrokenParagraph;
    // A stretch's lines found a window at a time, appended to `cuts`; the
    // stretch noted as cut when they were found.
    void CutAtLines(const Stretch& stretch, PangoLayout*& window, LineWindowsMemo& seen, int span,
                    std::vector<int>& cuts) const;
    // The stretches of a paragraph of more than a few hundred characters
    // with no place to break a line between them, by its breaks.
    std::vector<Stretch> UnbrokenStretches(const Stretch& paragraph,
                                           const std::vector<unsigned char>& breaks) const;
    bool LinesFollowCuts() const;
    // Whether the laid-out text breaks each paragraph holding words broken
    // by dictionary where the paragraph's own pass breaks it.
    bool BreaksFollowParagraphs() const;
    void CountLookahead() const;
    // Whether the lines wrap at a width, with nothing fitted to a height.
    bool WrapsFreely() const;

    PangoLayout* m_layout;
    std::string m_utf8;
    bool m_underline;
    bool m_strikeout;
    std::size_t m_mnemonicByte = std::string::npos;
    std::size_t m_mnemonicLength = 0;
    double m_averageCharWidth = 0;  // of the font, for a text long enough to be cut
    double m_width = -1;
    bool m_wrap = true;
    bool m_heightLimited = false;
    bool m_ellipsized = false;
    bool m_singleParagraph = false;
    mutable bool m_settled = false;
    // Byte offsets of the lines the long paragraphs break into after their
    // first (each a new item), and the stretches so cut: whole paragraphs,
    // or the long unbroken stretches of those holding words broken by
    // dictionary.
    mutable std::vector<int> m_cuts;
    struct Stretch {
        int from = 0;  // bytes
        int to = 0;
        std::size_t firstCut = 0;  // its cuts in m_cuts
        std::size_t endCut = 0;
    };
    mutable std::vector<Stretch> m_cutParagraphs;
    // A paragraph holding words broken by dictionary with stretches cut:
    // the character it starts at, and where its own pass breaks it (a
    // byte of flags for each of its characters).
    struct BrokenParagraph {
        int firstCharacter = 0;
        std::vector<unsigned char> breaks;
    };
    mutable std::vector<BrokenParagraph> m_brokenParagraphs;
    // Every paragraph, up to its delimiter, when the text wraps.
    mutable std::vector<Stretch> m_paragraphs;
};

// While one is alive, layouts made on this thread lay every paragraph out
// whole, as Pango alone does (what cut layouts are checked against).
class WholeParagraphLayouts {
public:
    WholeParagraphLayouts();
    ~WholeParagraphLayouts();
    WholeParagraphLayouts(const WholeParagraphLayouts&) = delete;
    WholeParagraphLayouts& operator=(const WholeParagraphLayouts&) = delete;
};

// Counts for tests that show a text's cost follows what changed and what
// shows, per thread: characters given to layouts made, and lines of laid-out
// text handed to the renderer.
std::uint64_t TextCharactersLaidOut();
std::uint64_t TextLinesDrawn();
// Characters of laid-out text turned into outline paths, per thread.
std::uint64_t TextCharactersOutlined();
// What wrapping looked over, per thread: for each line of a layout that
// wraps at a width, the UTF-8 bytes from the line's start to the end of the
// item it starts in (the end of its paragraph, or of the piece a long
// paragraph was cut into), which Pango looks over to end the line. It
// grows with the square of a paragraph laid out whole, and with its length
// once the paragraph is cut at its lines.
std::uint64_t TextWrapLookahead();

// The calling thread's Pango context (fonts resolved at 96 DPI, greyscale
// anti-aliasing).
PangoContext* ThreadTextContext();

}  // namespace platform::gdi
