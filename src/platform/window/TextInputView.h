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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
// Windows of long unbroken runs the views of the calling thread laid out
// alone to find their lines: a count for tests that show a run repeating
// itself is laid out once per different window.
std::uint64_t TextInputRunWindowsLaidOut();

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
    };

    void EnsureLayout();
    int ToDisplay(int index) const;
    int ToText(int displayIndex) const;
    int ByteOf(int displayIndex) const;
    int DisplayIndexOfByte(int byte) const;
    POINT LayoutOrigin();
    int TextWidth();
    PangoAttrList* ApplyRunStyles(std::vector<FontRun>& fontRuns);
    void BreakLongRuns(const std::string& utf8, const std::vector<FontRun>& fontRuns,
                       PangoAttrList*& attributes);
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
    std::wstring m_display;          // what is laid out
    std::vector<int> m_byteOffsets;  // UTF-8 byte of each display index, and the end
    int m_compositionAt = 0;         // the text index the composition sits at
    int m_lineHeight = 16;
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
