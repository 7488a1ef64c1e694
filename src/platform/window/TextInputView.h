#pragma once
// How a text-input engine's text looks in a window: laid out with Pango in
// the window's font (single line scrolled sideways to keep the caret in view,
// or multiline wrapped at the client width and scrolled by whole lines), the
// password mask, the input method's composition shown inline at the caret,
// and the caret's place. The edit faces measure, hit-test and paint through
// it; nothing here changes the text.
//
// With run styles (the rich edits), each run of the engine's formats is laid
// out in its own font, underline and colour, and each line is as tall as
// what it holds; caret, hit testing and selection follow.
//
// A long wrapped text is laid out near the view only: its lines are found a
// window at a time, and the lines near the view and the caret are laid out
// on their own; what every query answers and a paint draws is what the
// whole text laid out at once gives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/DirectionContext.h"
#include "platform/gdi/LineWindows.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/WinUser.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

// How each format number of an engine's text looks.
class TextRunStyles {
public:
    struct Style {
        HFONT font = nullptr;  // null: the view's font
        bool underline = false;
        bool colored = false;  // false: the painter's text colour
        COLORREF color = 0;
    };
    virtual Style StyleOf(int format) = 0;

protected:
    ~TextRunStyles() = default;
};

// Text layouts the views of the calling thread made: a count for tests that
// show a view lays its text out once per change.
std::uint64_t TextInputLayoutsMade();
// Windows of text the views of the calling thread laid out alone to find
// its lines (a long unbroken run's, or a long wrapped text's): a count for
// tests that show a text repeating itself is laid out once per different
// window.
std::uint64_t TextInputRunWindowsLaidOut();
// Characters the views of the calling thread handed to Pango to lay out
// (whole texts, windows and the lines near the view): a count for tests
// that show a long text costs what shows.
std::uint64_t TextInputCharactersLaidOut();

// While one lives, the views of the calling thread lay every text out
// whole: what tests compare the lines laid out near the view with.
class WholeTextInputLayouts {
public:
    WholeTextInputLayouts();
    ~WholeTextInputLayouts();
    WholeTextInputLayouts(const WholeTextInputLayouts&) = delete;
    WholeTextInputLayouts& operator=(const WholeTextInputLayouts&) = delete;
};

// What an edit face shows for each character of a password when it is given
// no mask of its own: a black circle.
inline constexpr wchar_t kPasswordMask = 0x25CF;

class TextInputView {
public:
    enum class Align { Left, Center, Right };

    struct Colors {
        COLORREF text = RGB(0, 0, 0);
        COLORREF selectionBack = RGB(0, 120, 215);
        COLORREF selectionText = RGB(255, 255, 255);
    };

    explicit TextInputView(const TextInputEngine& engine) : m_engine(engine) {}
    ~TextInputView();
    TextInputView(const TextInputView&) = delete;
    TextInputView& operator=(const TextInputView&) = delete;

    // ---- Settings (each that changes the layout makes the next query lay the text out again) ----
    void SetFont(HFONT font);
    HFONT Font() const { return m_font; }
    // Places the text; only a new width of wrapped text lays it out again.
    void SetClient(const RECT& client);
    void SetMultiline(bool multiline, bool wrap);
    void SetAlign(Align align);
    // 0 shows the text; another character masks each character of it.
    void SetPasswordChar(wchar_t mask);
    wchar_t PasswordChar() const { return m_passwordChar; }
    // The input method's text being composed, drawn at the caret.
    void SetComposition(std::wstring composition);
    const std::wstring& Composition() const { return m_composition; }
    // Styles for the engine's format runs (not owned); null lays out the
    // whole text in the view's font.
    void SetRunStyles(TextRunStyles* styles);
    // The text or its formats changed: lay out again.
    void Invalidate() { m_stale = true; }

    // ---- Geometry (client coordinates) ------------------------------------------
    // The height of a line in the view's font; LineHeightAt the height of
    // the line holding an index.
    int LineHeight();
    int LineHeightAt(int index);
    // The height of all lines together.
    int TextHeight();
    int LineCount();
    int LineFromIndex(int index);
    int LineIndex(int line);
    int FirstVisibleLine() const { return m_firstLine; }
    int VisibleLines();
    // The top-left of the character at an index (the caret place there).
    POINT PositionOf(int index);
    // The character index nearest to a point.
    int IndexAt(POINT point);
    // The character index on a line (clamped to the lines) nearest to an x.
    int IndexAtLine(int line, int x);
    // Scrolls so that the caret shows; true when the view moved.
    bool ScrollToCaret();
    // Scrolls a multiline view by lines; true when it moved.
    bool ScrollLines(int lines);

    // ---- Painting ----------------------------------------------------------------
    // Text, selection (when `showSelection`) and composition; the caret when
    // `showCaret`. The background is the caller's.
    void Paint(HDC dc, const Colors& colors, bool showSelection, bool showCaret);

private:
    struct FontRun {
        int from = 0;  // bytes of the display text
        int to = 0;
        const PangoFontDescription* font = nullptr;  // owned by the run's font object
        // What the font is, so that a run compares with one of a layout
        // made before, whose font object may have gone since.
        unsigned hash = 0;
    };
    // Bytes [from, to) of the display text.
    struct Stretch {
        int from = 0;
        int to = 0;
    };
    // Whole lines of a long wrapped text laid out on their own: those near
    // the view or the caret.
    struct Slice {
        PangoLayout* layout = nullptr;
        int first = 0;  // the text's line that is its layout's first
        int end = 0;    // past the last line it holds as the text has it
        int base = 0;   // the byte of the display text its layout starts at
        // Bytes laid before its text (what decides its directions in its
        // paragraph, without width; a joiner to the letter before): its
        // first line then holds bytes the text does not, and is left to the
        // slice before.
        int joiner = 0;
        std::vector<int> lefts;  // x of each line it holds, in the layout
        std::uint64_t used = 0;  // when it last served
        int FirstHeld() const { return joiner > 0 ? first + 1 : first; }
    };
    // Where a line is laid out: the layout holding it, the byte that layout
    // starts at, the text's line that is its first, and the lines' x.
    struct Held {
        PangoLayout* layout = nullptr;
        int base = 0;
        int first = 0;
        const std::vector<int>* lefts = nullptr;
        int Left(int line) const;
    };

    void EnsureLayout();
    void LayOutWhole(PangoAttrList* attributes);
    // Lets go of a layout shared with other views (see m_sharedLayout).
    void ReleaseSharedLayout();
    void FallBackToWhole();
    std::vector<Stretch> LongRuns() const;
    // Each display character's level and script in the whole text, and
    // its paragraphs' directions.
    void ResolveDirections();
    PangoAttrList* LineWindowAttributes(int base, int limit) const;
    // What a search for a long wrapped text's lines found, which serves the
    // text's next search where a change of one piece of it left them as
    // they were: before the change, and from where the lines after it
    // start where they did.
    struct FoundLines {
        std::string utf8;
        std::vector<int> starts;
        std::vector<gdi::LineWindowsExtent> extents;
        bool styled = false;  // whether the lines were placed with run styles (their ascents known)
        std::vector<Stretch> longRuns;
        std::vector<FontRun> fontRuns;
        std::string shaping;  // the font, width and wrapping the lines were found in
        bool rightToLeft = false;
    };
    // Finds the lines of a long wrapped text; what was found before, when
    // given, serves where it still holds. `rightToLeft`: whether the text
    // holds right-to-left letters.
    bool FindAllLines(const FoundLines* before, bool rightToLeft);
    // Lays out lines [first, end) near the view when the text is laid out
    // in slices; false when that found the slices disagree with the text's
    // lines and laid the text out whole instead (the caller asks again).
    // `tries`: slices that began later and disagreed.
    bool HoldLines(int first, int end, int tries = 0);
    // The line a slice holding lines up to `end` and laid out up to byte
    // `limit` starts at, at or before `wanted`; -1 when none lays its
    // characters out in the directions the whole text gives them.
    int SliceStart(int wanted, int end, int limit) const;
    // What a slice of bytes [base, limit) lays before them: what decides
    // their directions in their paragraph, a joiner to the letter before.
    gdi::LinePrefix SlicePrefix(int base, int limit) const;
    // The layout holding lines [line, end) (only `line` when `end` is 0).
    Held HeldFor(int line, int end = 0);
    void DropSlices();
    int LineOfByte(int byte);
    int ToDisplay(int index) const;
    int ToText(int displayIndex) const;
    int ByteOf(int displayIndex) const;
    int DisplayIndexOfByte(int byte) const;
    POINT LayoutOrigin();
    int TextWidth();
    PangoAttrList* ApplyRunStyles(std::vector<FontRun>& fontRuns);
    void BreakLongRuns(PangoAttrList*& attributes);
    void MeasureLines();
    int LineAtY(int y);
    int LineHeightOf(int line) const;
    int IndexOnLine(int line, int xInLayout);

    const TextInputEngine& m_engine;
    HFONT m_font = nullptr;
    RECT m_client{0, 0, 0, 0};
    bool m_multiline = false;
    bool m_wrap = false;
    Align m_align = Align::Left;
    wchar_t m_passwordChar = 0;
    std::wstring m_composition;
    TextRunStyles* m_styles = nullptr;

    bool m_stale = true;
    PangoLayout* m_layout = nullptr;
    // m_layout is a long text's whole layout kept for every view of the
    // thread showing it alike: read only, never set up again.
    bool m_sharedLayout = false;
    std::wstring m_display;  // what is laid out
    std::string m_utf8;      // the same in UTF-8
    std::vector<FontRun> m_fontRuns;
    std::vector<Stretch> m_longRuns;  // runs too long to wrap whole, when wrapped
    // A long wrapped text is laid out near the view only: its lines were
    // found a window at a time (m_lineStarts, by display byte), and the
    // lines near the view and the caret are laid out in slices.
    bool m_partial = false;
    std::vector<int> m_lineStarts;
    std::string m_lineShaping;              // what shapes the windows they were found in
    std::vector<std::int64_t> m_pangoTops;  // in Pango units, without run styles
    std::vector<Slice> m_slices;
    // With right-to-left text: each display character's embedding level in
    // the whole text, which a slice's must match.
    std::vector<unsigned char> m_levels;
    // And the script Pango itemizes it in, which shapes it.
    std::vector<unsigned char> m_scripts;
    gdi::ParagraphDirections m_directions;
    // What decides the directions before a slice, found by a pass over its
    // paragraph that slices asked for in order share.
    mutable std::optional<gdi::DirectionContext> m_directionContext;
    std::uint64_t m_sliceUses = 0;
    std::vector<int> m_byteOffsets;  // UTF-8 byte of each display index, and the end
    int m_compositionAt = 0;         // the text index the composition sits at
    int m_lineHeight = 16;
    int m_windowSpan = 256;  // characters a first window of the text holds
    // With run styles: the runs in a colour of their own or underlined, by
    // display index, in order.
    struct Decoration {
        int from = 0;
        int to = 0;
        bool colored = false;
        COLORREF color = 0;
        bool underline = false;
    };
    std::vector<Decoration> m_decorations;
    std::vector<int> m_lineTops;       // top of each line from the first, and the bottom
    std::vector<int> m_lineBaselines;  // with run styles: each line's baseline
    std::vector<int> m_lineLefts;      // x of each line in the layout
    int m_scrollX = 0;
    int m_firstLine = 0;
};

}  // namespace platform
