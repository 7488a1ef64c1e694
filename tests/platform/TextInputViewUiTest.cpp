// Wrapped text of an edit face: a run without a place to wrap, longer than
// the view finds by itself in one go, breaks at the lines Pango's own wrap
// of the whole text gives it (without hyphens in such a run); ordinary text
// breaks exactly where Pango breaks it. A long text laid out only near the
// view answers and paints as when laid out whole, and lays out about what
// shows. A plain multiline edit's caret, selection and hits are on the lines
// as they are drawn.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/string/Encoding.h"
#include "platform/window/TextInputEngine.h"
#include "platform/window/TextInputView.h"
#include "support/PixelCanvas.h"
#include "support/ScriptSamples.h"

namespace {

struct WrapCase {
    const char* name;
    std::wstring text;  // ASCII only: a byte of it is a character
    int width;          // the width lines wrap at
    // The characters Pango is told to break without hyphens.
    int plainFrom = 0;
    int plainTo = 0;
    // The characters in a larger, bold font of their own.
    int boldFrom = 0;
    int boldTo = 0;
};

// Format 1 is a larger bold font; every other format the view's own.
class BoldRuns final : public platform::TextRunStyles {
public:
    BoldRuns() : m_font(CreateFontW(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans")) {}
    ~BoldRuns() { DeleteObject(m_font); }
    BoldRuns(const BoldRuns&) = delete;
    BoldRuns& operator=(const BoldRuns&) = delete;
    Style StyleOf(int format) override {
        Style style;
        style.font = format == 1 ? m_font : nullptr;
        return style;
    }
    HFONT Font() const { return m_font; }

private:
    HFONT m_font;
};

std::wstring Repeat(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The first character of each line of bare Pango's wrap of the whole text.
std::vector<int> PangoLineStarts(const WrapCase& row, HFONT bold) {
    const auto* font = platform::gdi::Lookup<platform::gdi::GdiFont>(GetStockObject(DEFAULT_GUI_FONT),
                                                                     platform::gdi::ObjectKind::Font);
    PangoLayout* layout = pango_layout_new(platform::gdi::ThreadTextContext());
    pango_layout_set_font_description(layout, font->Font().Description());
    const std::string utf8 = platform::ToUtf8(row.text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_width(layout, row.width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoAttrList* attributes = pango_attr_list_new();
    if (row.plainTo > row.plainFrom) {
        PangoAttribute* hyphens = pango_attr_insert_hyphens_new(FALSE);
        hyphens->start_index = static_cast<guint>(row.plainFrom);
        hyphens->end_index = static_cast<guint>(row.plainTo);
        pango_attr_list_insert(attributes, hyphens);
    }
    if (row.boldTo > row.boldFrom) {
        const auto* boldFont =
            platform::gdi::Lookup<platform::gdi::GdiFont>(bold, platform::gdi::ObjectKind::Font);
        PangoAttribute* larger = pango_attr_font_desc_new(boldFont->Font().Description());
        larger->start_index = static_cast<guint>(row.boldFrom);
        larger->end_index = static_cast<guint>(row.boldTo);
        pango_attr_list_insert(attributes, larger);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    std::vector<int> starts;
    for (int line = 0; line < pango_layout_get_line_count(layout); ++line) {
        starts.push_back(pango_layout_get_line_readonly(layout, line)->start_index);
    }
    g_object_unref(layout);
    return starts;
}

std::vector<int> ViewLineStarts(const WrapCase& row, BoldRuns& styles) {
    platform::TextInputEngine engine(true);
    engine.SetText(row.text);
    platform::TextInputView view(engine);
    if (row.boldTo > row.boldFrom) {
        engine.Formats().Change(row.boldFrom, row.boldTo, [](int) { return 1; });
        view.SetRunStyles(&styles);
    }
    view.SetMultiline(true, true);
    // The view keeps a pixel of margin on each side.
    view.SetClient(RECT{0, 0, row.width + 2, 400});
    std::vector<int> starts;
    for (int line = 0; line < view.LineCount(); ++line) {
        starts.push_back(view.LineIndex(line));
    }
    return starts;
}

TEST(TextInputViewUiTest, LongRunsWrapWherePangoWrapsTheWholeText) {
    const std::wstring letters(500, L'A');
    const std::wstring words = Repeat(L"hi there ", 5);
    const std::wstring run(400, L'W');
    const std::wstring prose = Repeat(L"Lorem ipsum dolor sit amet, AVAW ffi. ", 20);
    const std::vector<WrapCase> cases = {
        // A letter fits where a letter and a hyphen do not.
        {"a run, narrow", letters, 28, 0, 500},
        {"a run", letters, 96, 0, 500},
        {"a run of letters of many widths", Repeat(L"AVAWiliWMm", 50), 55, 0, 500},
        // Runs of many windows, repeating themselves line after line or not.
        {"a long run", std::wstring(3000, L'A'), 96, 0, 3000},
        {"a long run of letters of many widths", Repeat(L"AVAWiliWMm", 300), 55, 0, 3000},
        // The run is its letters and the space after them.
        {"words around a run", words + run + Repeat(L" and so on", 5), 96, 45, 446},
        {"runs in two paragraphs", std::wstring(300, L'A') + L"\r\n" + std::wstring(300, L'B'), 70, 0, 602},
        {"a run with a larger bold stretch", letters, 96, 0, 500, 150, 370},
        {"ordinary text", prose, 96},
        {"ordinary text, narrow", prose, 20},
    };
    BoldRuns styles;
    for (const WrapCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ViewLineStarts(row, styles), PangoLineStarts(row, styles.Font()));
    }
}

// A long text and how its view is set: `bold` ranges of characters are in
// the larger bold font.
struct LongTextCase {
    const char* name;
    std::wstring text;
    int width;
    platform::TextInputView::Align align = platform::TextInputView::Align::Left;
    std::vector<std::pair<int, int>> bold = {};
    // Made once the view has laid the text out, when set.
    std::function<void(platform::TextInputEngine&)> edit = nullptr;
};

constexpr int kViewHeight = 90;

// The characters a view of `row`'s text lays out for its edit: the view
// painted with the caret at `caret`, the edit made, the view painted at the
// caret again.
std::uint64_t CharactersLaidOutByTheEdit(const LongTextCase& row, BoldRuns* styles, int caret) {
    platform::TextInputEngine engine(true);
    engine.SetText(row.text);
    platform::TextInputView view(engine);
    for (const auto& [from, to] : row.bold) {
        engine.Formats().Change(from, to, [](int) { return 1; });
    }
    view.SetRunStyles(styles);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, 100, kViewHeight});
    engine.SetSelection(caret, caret);
    view.ScrollToCaret();
    test::PixelCanvas canvas(100, kViewHeight);
    view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, true);
    const std::uint64_t before = platform::TextInputCharactersLaidOut();
    row.edit(engine);
    view.Invalidate();
    view.ScrollToCaret();
    view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, true);
    return platform::TextInputCharactersLaidOut() - before;
}

// What a view answers about its text, and what it paints scrolled far down
// with a selection and the caret there.
struct Answers {
    int lines = 0;
    int height = 0;
    std::vector<int> lineStarts;
    std::vector<int> lineOfIndex;
    std::vector<int> positions;  // x and y of each index asked
    int firstShown = 0;
    int shown = 0;
    std::vector<int> hits;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Answers&) const = default;
};

// Each answer apart, so a failure says which differs; how many lines show
// only where `shown` says so.
void ExpectSameAnswers(const Answers& near, const Answers& whole, bool shown) {
    EXPECT_EQ(near.lines, whole.lines);
    EXPECT_EQ(near.height, whole.height);
    EXPECT_EQ(near.lineStarts, whole.lineStarts);
    EXPECT_EQ(near.lineOfIndex, whole.lineOfIndex);
    EXPECT_EQ(near.positions, whole.positions);
    EXPECT_EQ(near.firstShown, whole.firstShown);
    if (shown) {
        EXPECT_EQ(near.shown, whole.shown);
    }
    EXPECT_EQ(near.hits, whole.hits);
    EXPECT_TRUE(near.pixels == whole.pixels);
}

Answers AskTheView(const LongTextCase& row, BoldRuns& styles, bool whole) {
    std::optional<platform::WholeTextInputLayouts> wholeLayouts;
    if (whole) {
        wholeLayouts.emplace();
    }
    platform::TextInputEngine engine(true);
    engine.SetText(row.text);
    platform::TextInputView view(engine);
    if (!row.bold.empty()) {
        for (const auto& [from, to] : row.bold) {
            engine.Formats().Change(from, to, [](int) { return 1; });
        }
        view.SetRunStyles(&styles);
    }
    view.SetMultiline(true, true);
    view.SetAlign(row.align);
    view.SetClient(RECT{0, 0, row.width + 2, kViewHeight});
    if (row.edit) {
        (void)view.PositionOf(static_cast<int>(row.text.size()) / 2);
        row.edit(engine);
        view.Invalidate();
    }
    const int length = engine.Length();
    Answers answers;
    answers.lines = view.LineCount();
    answers.height = view.TextHeight();
    for (int line = 0; line < answers.lines; ++line) {
        answers.lineStarts.push_back(view.LineIndex(line));
    }
    std::vector<int> asked;
    for (int index = 0; index < length; index += 29) {
        asked.push_back(index);
    }
    asked.push_back(length);
    for (const int index : asked) {
        answers.lineOfIndex.push_back(view.LineFromIndex(index));
        const POINT at = view.PositionOf(index);
        answers.positions.push_back(at.x);
        answers.positions.push_back(at.y);
    }
    // Three quarters down: the caret two lines into the view, the
    // selection from the line above the view across it.
    view.ScrollLines(answers.lines * 3 / 4);
    answers.firstShown = view.FirstVisibleLine();
    answers.shown = view.VisibleLines();
    const int above = view.LineIndex(answers.firstShown - 1) + 1;
    engine.SetSelection(above, view.LineIndex(answers.firstShown + 2) + 1);
    view.ScrollToCaret();
    answers.firstShown = view.FirstVisibleLine();
    for (int y = -3; y < kViewHeight + 4; y += 7) {
        for (int x = -4; x < row.width + 8; x += 9) {
            answers.hits.push_back(view.IndexAt(POINT{x, y}));
        }
    }
    for (int x = -4; x < row.width + 8; x += 13) {
        answers.hits.push_back(view.IndexAtLine(answers.firstShown + 1, x));
        answers.hits.push_back(view.IndexAtLine(answers.lines - 1, x));
    }
    test::PixelCanvas canvas(row.width + 2, kViewHeight);
    HDC dc = canvas.Dc();
    // Painted there and a line further at a time: where the lines in view
    // begin falls on every fraction of a pixel.
    const RECT all{0, 0, row.width + 2, kViewHeight};
    const std::uint32_t* pixels = canvas.Bits();
    for (int step = 0; step < 6; ++step) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        view.Paint(dc, platform::TextInputView::Colors{}, true, true);
        answers.pixels.insert(answers.pixels.end(), pixels,
                              pixels + static_cast<std::size_t>(row.width + 2) * kViewHeight);
        view.ScrollLines(1);
    }
    return answers;
}

// What a view of the text answers on a thread of its own, with nothing the
// views of this thread keep.
Answers AskAViewAlone(const LongTextCase& row, bool whole) {
    Answers alone;
    std::thread worker([&] {
        BoldRuns own;
        alone = AskTheView(row, own, whole);
    });
    worker.join();
    return alone;
}

TEST(TextInputViewUiTest, ALongTextAnswersAndPaintsAsWhenLaidOutWhole) {
    const std::wstring prose =
        Repeat(L"Lorem ipsum dolor sit amet, AVAW ffi.\r\n\r\nSed do eiusmod tempor. ", 40);
    const std::vector<LongTextCase> cases = {
        {"a run of one letter", std::wstring(6000, L'A'), 98},
        {"a run with larger bold stretches near and far",
         std::wstring(6000, L'A'),
         98,
         platform::TextInputView::Align::Left,
         {{100, 400}, {4300, 4420}, {4700, 4701}}},
        {"paragraphs of words, empty ones between, bold far down",
         prose,
         96,
         platform::TextInputView::Align::Left,
         {{2400, 2460}}},
        {"Chinese, numbers and punctuation",
         Repeat(L"\u53f0\u7a4d\u96fb2330 \u6210\u4ea4\u91cf1,234\u5f35\u3002", 150), 100},
        {"centred words", prose, 120, platform::TextInputView::Align::Center},
        {"right-aligned words in two fonts",
         prose,
         120,
         platform::TextInputView::Align::Right,
         {{1500, 2200}}},
        // What was laid out before an edit serves only where it still holds.
        {"a run typed into near and far",
         std::wstring(6000, L'A'),
         98,
         platform::TextInputView::Align::Left,
         {{10, 20}},
         [](platform::TextInputEngine& engine) {
             engine.SetSelection(4500, 4500);
             engine.ReplaceSelection(L"word ");
             engine.SetSelection(100, 103);
             engine.ReplaceSelection(L"");
         }},
        {"words typed and made bold",
         prose,
         96,
         platform::TextInputView::Align::Left,
         {{30, 40}},
         [](platform::TextInputEngine& engine) {
             engine.SetSelection(1200, 1200);
             engine.ReplaceSelection(L"new words\r\n");
             engine.Formats().Change(1300, 1400, [](int) { return 1; });
             engine.Formats().Change(30, 40, [](int) { return 0; });
         }},
    };
    // Every script at every alignment: Thai broken by dictionary, a run of
    // Arabic letters joined across the lines, Arabic words, Arabic among
    // Latin words, digits, brackets and flags.
    using Align = platform::TextInputView::Align;
    const struct {
        const char* name;
        std::wstring text;
    } scripts[] = {
        {"thai syllables", test::ThaiSyllables(3000)},
        {"a run of arabic letters", test::ArabicRun(3000)},
        {"arabic words", test::ArabicWords(3000)},
        {"arabic among latin words, digits, brackets and flags", test::MixedDirections(3000)},
    };
    std::vector<LongTextCase> all = cases;
    for (const auto& script : scripts) {
        for (const Align align : {Align::Left, Align::Center, Align::Right}) {
            all.push_back({script.name, script.text, 98, align});
        }
    }
    all.push_back({"thai typed into, with a bold stretch",
                   test::ThaiSyllables(3000),
                   98,
                   Align::Left,
                   {{2000, 2100}},
                   [](platform::TextInputEngine& engine) {
                       engine.SetSelection(1500, 1500);
                       engine.ReplaceSelection(L"\u0e44\u0e17\u0e22 ");
                   }});
    all.push_back({"arabic run typed into",
                   test::ArabicRun(3000),
                   98,
                   Align::Right,
                   {},
                   [](platform::TextInputEngine& engine) {
                       engine.SetSelection(1700, 1700);
                       engine.ReplaceSelection(L"\u0628\u0645");
                   }});
    BoldRuns styles;
    for (const LongTextCase& row : all) {
        SCOPED_TRACE(::testing::Message() << row.name << ", aligned " << static_cast<int>(row.align));
        const Answers near = AskTheView(row, styles, false);
        const Answers whole = AskTheView(row, styles, true);
        ASSERT_GT(whole.lines, 3 * kViewHeight / 16);
        ExpectSameAnswers(near, whole, true);
    }
}

// What a view of a long text paints scrolled three quarters down and then
// up a line at a time: the first line of each slice laid out near the view
// comes to its top.
std::vector<std::uint32_t> PaintScrollingUp(const std::wstring& text, int width, bool whole) {
    std::optional<platform::WholeTextInputLayouts> wholeLayouts;
    if (whole) {
        wholeLayouts.emplace();
    }
    platform::TextInputEngine engine(true);
    engine.SetText(text);
    platform::TextInputView view(engine);
    const HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
    view.SetFont(font);
    // With run styles (a rich edit's), the lines in view are drawn from
    // the slice holding each.
    BoldRuns styles;
    view.SetRunStyles(&styles);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, width + 2, kViewHeight});
    view.ScrollLines(view.LineCount() * 3 / 4);
    // Selected from the middle of a line on: the selection's rectangles
    // are taken line by line where each line is laid out.
    engine.SetSelection(5, engine.Length());
    test::PixelCanvas canvas(width + 2, kViewHeight);
    const RECT all{0, 0, width + 2, kViewHeight};
    std::vector<std::uint32_t> pixels;
    for (int step = 0; step < 24; ++step) {
        FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, false);
        pixels.insert(pixels.end(), canvas.Bits(),
                      canvas.Bits() + static_cast<std::size_t>(width + 2) * kViewHeight);
        view.ScrollLines(-1);
    }
    DeleteObject(font);
    return pixels;
}

// A slice of a long text after explicit embeddings or isolates, where
// nothing laid before it can stand for what precedes it, holds its first
// line itself: what begins that line (a quote or a hyphen after an Arabic
// word) must take there the script it takes in the whole text (the Arabic
// of what precedes, not the Latin of the word it opens, which would kern
// it with that word), or the slice starts elsewhere.
TEST(TextInputViewUiTest, ASliceAfterExplicitEmbeddingsShapesItsFirstLineAsTheWholeText) {
    const std::wstring quoted = L"\u0639\u0631\u0628\u064A \u201CAVAW\u201D ";
    const std::wstring hyphened = L"\u0639\u0631\u0628\u064A -TYTY ";
    const struct {
        const char* name;
        std::wstring text;
        int width;
    } cases[] = {
        {"quotes after an embedding", L"a\u202B\u05D0\u202C " + Repeat(quoted, 160), 90},
        {"quotes after an isolate", L"a\u2067\u05D0\u2069 " + Repeat(quoted, 160), 118},
        {"hyphens after an override", L"a\u202E\u05D0\u202C " + Repeat(hyphened, 160), 66},
        {"hyphens after an override, wider", L"a\u202E\u05D0\u202C " + Repeat(hyphened, 160), 130},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::Message() << row.name << ", " << row.width << " px");
        const std::vector<std::uint32_t> near = PaintScrollingUp(row.text, row.width, false);
        const std::vector<std::uint32_t> whole = PaintScrollingUp(row.text, row.width, true);
        ASSERT_EQ(near.size(), whole.size());
        int differing = 0;
        for (std::size_t i = 0; i < near.size(); ++i) {
            differing += near[i] != whole[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// The shape: 32,768 letters without a break in a rich edit's 100 px,
// about 2,900 lines of which six show. Its load and first paint lay out the
// windows that differ and the lines near the view, not the whole text.
TEST(TextInputViewUiTest, ALongTextLaysOutAboutWhatShows) {
    BoldRuns styles;
    platform::TextInputEngine engine(true);
    engine.SetText(std::wstring(32768, L'A'));
    platform::TextInputView view(engine);
    view.SetRunStyles(&styles);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, 100, 100});
    const std::uint64_t before = platform::TextInputCharactersLaidOut();
    EXPECT_GT(view.LineCount(), 2000);
    view.ScrollToCaret();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ previous = SelectObject(dc, picture);
    view.Paint(dc, platform::TextInputView::Colors{}, true, true);
    EXPECT_LT(platform::TextInputCharactersLaidOut() - before, 4096u);
    // Far down, the same again.
    const std::uint64_t scrolled = platform::TextInputCharactersLaidOut();
    view.ScrollLines(2500);
    view.Paint(dc, platform::TextInputView::Colors{}, true, true);
    EXPECT_LT(platform::TextInputCharactersLaidOut() - scrolled, 1024u);
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

// A long text of any script, the windows of which repeat, lays out about
// what shows at its load and first paint, and far down; a second view of
// the same text (a file many rich edits name) lays out only the lines near
// its view, whatever the script.
TEST(TextInputViewUiTest, ALongTextOfAnyScriptLaysOutAboutWhatShows) {
    const auto repeated = [](const std::wstring& piece) {
        std::wstring text;
        while (text.size() + piece.size() <= 32768) {
            text += piece;
        }
        return text;
    };
    const struct {
        const char* name;
        std::wstring text;
        bool repeats;
    } cases[] = {
        {"thai syllables", repeated(L"\u0e1b\u0e23\u0e30\u0e40\u0e17\u0e28\u0e44\u0e17\u0e22"), true},
        {"one arabic letter", std::wstring(32768, L'\u0628'), true},
        {"arabic words", repeated(L"\u0633\u0648\u0642 \u062a\u062f\u0627\u0648\u0644 "), true},
        {"arabic among latin words and digits", repeated(L"\u0633\u0648\u0642 price (\u0661\u0662) 42 "),
         true},
        {"latin words", test::LatinWords(32768), false},
        {"thai syllables that do not repeat", test::ThaiSyllables(32768), false},
        {"arabic words that do not repeat", test::ArabicWords(32768), false},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ previous = SelectObject(dc, picture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int view = 0; view < 2; ++view) {
            const bool counted = view == 1 || c.repeats;
            platform::TextInputEngine engine(true);
            engine.SetText(c.text);
            platform::TextInputView shown(engine);
            shown.SetMultiline(true, true);
            shown.SetClient(RECT{0, 0, 100, 100});
            const std::uint64_t before = platform::TextInputCharactersLaidOut();
            EXPECT_GT(shown.LineCount(), 1000);
            shown.ScrollToCaret();
            shown.Paint(dc, platform::TextInputView::Colors{}, true, true);
            const std::uint64_t scrolled = platform::TextInputCharactersLaidOut();
            shown.ScrollLines(shown.LineCount() * 3 / 4);
            shown.Paint(dc, platform::TextInputView::Colors{}, true, true);
            if (counted) {
                EXPECT_LT(scrolled - before, 4096u) << "view " << view;
                EXPECT_LT(platform::TextInputCharactersLaidOut() - scrolled, 1024u) << "view " << view;
            }
        }
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

// Views of one long text that goes to a whole layout (one line that does
// not wrap; wrapped text while the views lay every text out whole) share
// that layout where their font, width and look agree: each view after the
// first lays out nothing of it. Every view, set alike or not, typed into or
// not, answers and paints as the text laid out whole by a view alone on a
// thread of its own.
TEST(TextInputViewUiTest, ViewsOfOneTextLaidOutWholeShareItsLayout) {
    const struct {
        const char* name;
        std::wstring text;
        bool wrapped;
    } shared[] = {
        {"one line of words", test::LatinWords(8192), false},
        {"wrapped thai", test::ThaiSyllablesWithAStray(8192), true},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ previous = SelectObject(dc, picture);
    for (const auto& c : shared) {
        SCOPED_TRACE(c.name);
        const platform::WholeTextInputLayouts whole;
        for (int view = 0; view < 4; ++view) {
            platform::TextInputEngine engine(true);
            engine.SetText(c.text);
            platform::TextInputView shown(engine);
            shown.SetMultiline(c.wrapped, c.wrapped);
            shown.SetClient(RECT{0, 0, 91, 92});
            const std::uint64_t before = platform::TextInputCharactersLaidOut();
            shown.ScrollToCaret();
            shown.Paint(dc, platform::TextInputView::Colors{}, true, true);
            shown.ScrollLines(shown.LineCount() / 2);
            shown.Paint(dc, platform::TextInputView::Colors{}, true, true);
            const std::uint64_t laid = platform::TextInputCharactersLaidOut() - before;
            if (view == 0) {
                EXPECT_GE(laid, c.text.size());
            } else {
                EXPECT_LT(laid, 4096u) << "view " << view;
            }
        }
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);

    using Align = platform::TextInputView::Align;
    const std::wstring text = test::MixedDirections(3000);
    const auto typed = [](platform::TextInputEngine& engine) {
        engine.SetSelection(1500, 1500);
        engine.ReplaceSelection(L"\u0628 x");
    };
    const std::vector<LongTextCase> cases = {
        {"the text", text, 98},
        {"narrower", text, 89},
        {"centred", text, 98, Align::Center},
        {"in two fonts", text, 98, Align::Left, {{1000, 1200}}},
        {"typed into", text, 98, Align::Left, {}, typed},
        {"in two fonts, typed into", text, 98, Align::Left, {{1000, 1200}}, typed},
        {"the text once more", text, 98},
    };
    BoldRuns styles;
    for (const LongTextCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Answers alone = AskAViewAlone(row, true);
        const Answers shown = AskTheView(row, styles, true);
        ASSERT_GT(alone.lines, 3 * kViewHeight / 16);
        ExpectSameAnswers(shown, alone, true);
    }
}

// Thai whose syllables a dictionary does not all know: a run of them may be
// longer than a line, wrapped at a character, and what is left of it after
// such a line reads otherwise laid out alone. Its lines are still found a
// window at a time and laid out near the view: typed into, it lays out
// what follows the character and what shows, not the whole text, and it
// answers and paints as the whole text laid out at once at every alignment.
TEST(TextInputViewUiTest, ThaiWrappedInsideWordsIsLaidOutNearTheView) {
    using Align = platform::TextInputView::Align;
    const std::wstring text = test::ThaiSyllablesWithAStray(16000);
    const int middle = static_cast<int>(text.size()) / 2;
    const auto typed = [middle](platform::TextInputEngine& engine) {
        engine.SetSelection(middle, middle);
        engine.ReplaceSelection(L"\u0e2a\u0e27\u0e31\u0e2a");
    };
    {
        platform::TextInputEngine engine(true);
        engine.SetText(text);
        platform::TextInputView view(engine);
        view.SetMultiline(true, true);
        view.SetClient(RECT{0, 0, 100, kViewHeight});
        engine.SetSelection(middle, middle);
        view.ScrollToCaret();
        test::PixelCanvas canvas(100, kViewHeight);
        view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, true);
        const std::uint64_t before = platform::TextInputCharactersLaidOut();
        typed(engine);
        view.Invalidate();
        view.ScrollToCaret();
        view.Paint(canvas.Dc(), platform::TextInputView::Colors{}, true, true);
        EXPECT_LT(platform::TextInputCharactersLaidOut() - before, text.size() / 4);
    }
    const std::wstring shorter = test::ThaiSyllablesWithAStray(3000);
    const std::vector<LongTextCase> cases = {
        {"left", shorter, 98},
        {"centred", shorter, 98, Align::Center},
        {"right-aligned, narrow", shorter, 60, Align::Right},
        {"in two fonts", shorter, 98, Align::Left, {{700, 900}}},
        {"typed into",
         shorter,
         98,
         Align::Left,
         {},
         [](platform::TextInputEngine& engine) {
             engine.SetSelection(1500, 1500);
             engine.ReplaceSelection(L"\u0e2a\u0e27\u0e31\u0e2a");
         }},
    };
    BoldRuns styles;
    for (const LongTextCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Answers near = AskTheView(row, styles, false);
        const Answers whole = AskTheView(row, styles, true);
        ASSERT_GT(whole.lines, 3 * kViewHeight / 16);
        ExpectSameAnswers(near, whole, true);
    }
}

// A text typed into finds where its lines may break by passing over the
// change only: what it answers and paints is what the same text shows in
// a view alone on a thread of its own, which passes over all of it, where
// the change joins two runs without a break into one, cuts one in two, or
// changes how a dictionary reads the words around it.
TEST(TextInputViewUiTest, ATextTypedIntoBreaksAsTheSameTextAlone) {
    const std::wstring words = Repeat(L"some words ", 40);
    std::wstring thaiWithARun = test::ThaiSyllablesWithAStray(3000);
    thaiWithARun.insert(1000, std::wstring(400, L'A'));
    const auto typing = [](int at, int replaced, std::wstring typed) {
        return [at, replaced, typed](platform::TextInputEngine& engine) {
            engine.SetSelection(at, at + replaced);
            engine.ReplaceSelection(typed);
        };
    };
    const std::vector<LongTextCase> cases = {
        {"thai, a syllable typed",
         test::ThaiSyllablesWithAStray(3000),
         98,
         platform::TextInputView::Align::Left,
         {},
         typing(1500, 0, L"\u0e2a\u0e27\u0e31\u0e2a")},
        {"thai, a syllable taken",
         test::ThaiSyllablesWithAStray(3000),
         98,
         platform::TextInputView::Align::Left,
         {},
         typing(1500, 4, L"")},
        {"two runs joined",
         std::wstring(300, L'A') + L" " + std::wstring(300, L'A') + words,
         98,
         platform::TextInputView::Align::Left,
         {},
         typing(300, 1, L"A")},
        {"a run cut in two",
         std::wstring(601, L'A') + words,
         98,
         platform::TextInputView::Align::Left,
         {},
         typing(300, 1, L" ")},
        {"a run among thai, typed at its end",
         thaiWithARun,
         98,
         platform::TextInputView::Align::Left,
         {},
         typing(1399, 0, L"\u0e01")},
    };
    BoldRuns styles;
    for (const LongTextCase& row : cases) {
        SCOPED_TRACE(row.name);
        platform::TextInputEngine edited(true);
        edited.SetText(row.text);
        row.edit(edited);
        const LongTextCase fresh{row.name, edited.Text(), row.width, row.align};
        const Answers alone = AskAViewAlone(fresh, false);
        const Answers typed = AskTheView(row, styles, false);
        ASSERT_GT(alone.lines, 3 * kViewHeight / 16);
        ExpectSameAnswers(typed, alone, true);
    }
}

// The lines a view of a long text finds on a thread of its own, which then
// ends with the windows and long runs it kept (and its text context) going
// with it, are the lines a view on this thread finds; the next view on a
// new thread starts afresh. Run in the sanitizer build, this shows nothing
// kept per thread is left behind or used after the thread has gone.
TEST(TextInputViewUiTest, ViewsOnThreadsThatEndFindTheSameLines) {
    const std::wstring texts[] = {test::ArabicWords(8000), test::ThaiSyllables(8000), test::LatinWords(8000)};
    const auto linesOf = [](const std::wstring& text) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP picture = CreateCompatibleBitmap(dc, 100, 100);
        HGDIOBJ previous = SelectObject(dc, picture);
        platform::TextInputEngine engine(true);
        engine.SetText(text);
        platform::TextInputView shown(engine);
        shown.SetMultiline(true, true);
        shown.SetClient(RECT{0, 0, 100, 100});
        shown.ScrollLines(shown.LineCount() / 2);
        shown.Paint(dc, platform::TextInputView::Colors{}, true, true);
        const int lines = shown.LineCount();
        SelectObject(dc, previous);
        DeleteObject(picture);
        DeleteDC(dc);
        return lines;
    };
    for (const std::wstring& text : texts) {
        int onThreads[2] = {0, 0};
        for (int& lines : onThreads) {
            std::thread worker([&] { lines = linesOf(text); });
            worker.join();
        }
        const int here = linesOf(text);
        EXPECT_GT(here, 100);
        EXPECT_EQ(onThreads[0], here);
        EXPECT_EQ(onThreads[1], here);
    }
}

// What the text views keep between layouts (the passes over the last
// texts, the windows laid out) counts toward what the process holds in
// all, stays within its bounds however long the text (no whole copy of a
// text past a megabyte, nothing past what the process may hold), and goes
// when the thread that kept it ends.
TEST(TextInputViewUiTest, WhatTextViewsKeepCountsTowardWhatTheProcessHolds) {
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    const struct {
        const char* name;
        std::wstring text;
        std::size_t least;  // what the keeps hold at least, in bytes
        std::size_t most;
        std::size_t room;  // what the process may hold beside what it holds; 0: its bound
    } cases[] = {
        {"a run without a space", std::wstring(65536, L'A'), 65536, 16 * kMegabyte, 0},
        {"arabic words", test::ArabicWords(65536), 2 * 65536, 16 * kMegabyte, 0},
        {"a line of more than a megabyte", std::wstring(1200000, L'A'), 1, kMegabyte, 0},
        {"a run with little room", std::wstring(65536, L'A'), 0, 4096, 4096},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::size_t before = 0;
        std::size_t kept = 0;
        std::thread worker([&] {
            std::optional<platform::ScopedHeldMemoryBound> bound;
            before = platform::HeldMemoryBytes();
            if (row.room > 0) {
                bound.emplace(before + row.room);
            }
            platform::TextInputEngine engine(true);
            engine.SetLimit(platform::TextInputEngine::kLargestLimit);
            engine.SetText(row.text);
            {
                platform::TextInputView view(engine);
                view.SetMultiline(true, true);
                view.SetClient(RECT{0, 0, 100, 100});
                EXPECT_GT(view.LineCount(), 100);
            }
            kept = platform::HeldMemoryBytes() - before;
        });
        worker.join();
        EXPECT_GE(kept, row.least);
        EXPECT_LE(kept, row.most);
        EXPECT_EQ(platform::HeldMemoryBytes(), before);
    }
}

// A character typed far down a long text lays out again the windows from
// its line on and the lines in view, not the text before it.
TEST(TextInputViewUiTest, ACharacterTypedLaysOutWhatFollowsIt) {
    std::wstring text;
    for (int word = 0; text.size() < 20000; ++word) {
        text += L"word" + std::to_wstring(word) + (word % 9 == 8 ? L"\r\n" : L" ");
    }
    BoldRuns styles;
    platform::TextInputEngine engine(true);
    engine.SetText(text);
    engine.Formats().Change(500, 900, [](int) { return 1; });
    platform::TextInputView view(engine);
    view.SetRunStyles(&styles);
    view.SetMultiline(true, true);
    view.SetClient(RECT{0, 0, 200, 100});
    const int length = engine.Length();
    engine.SetSelection(length * 9 / 10, length * 9 / 10);
    view.ScrollToCaret();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 200, 100);
    HGDIOBJ previous = SelectObject(dc, picture);
    view.Paint(dc, platform::TextInputView::Colors{}, true, true);
    const std::uint64_t before = platform::TextInputCharactersLaidOut();
    engine.ReplaceSelection(L"x");
    view.Invalidate();
    view.ScrollToCaret();
    view.Paint(dc, platform::TextInputView::Colors{}, true, true);
    EXPECT_LT(platform::TextInputCharactersLaidOut() - before, static_cast<std::uint64_t>(length / 4));
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

// Mixed directions typed into far from where what decides the directions
// there lies (a bracket opened hundreds of characters back, the last Arabic
// letter before numbers, the paragraph's direction): the view lays out
// what follows the character and what shows, not the whole text, and
// answers and paints as the whole text laid out at once does.
TEST(TextInputViewUiTest, MixedDirectionsTypedIntoLayOutWhatShowsAsTheWholeText) {
    const std::wstring latin = Repeat(L"market words and more words ", 40);
    const std::wstring arabic = Repeat(L"\u0633\u0648\u0642 \u062a\u062f\u0627\u0648\u0644 ", 80);
    const struct {
        const char* name;
        std::wstring text;
        bool styled;
    } cases[] = {
        {"arabic among latin words, digits, brackets and flags", test::MixedDirections(16000), false},
        {"the same in two fonts", test::MixedDirections(16000), true},
        {"brackets opened far back closed after arabic letters",
         Repeat(L"(ab " + latin + L"\u0633\u0639\u0631) \u0664\u0665 42 ", 12), false},
        {"numbers after arabic letters in a left-to-right paragraph",
         Repeat(latin + L"\u0633\u0639\u0631 42 1+5 ", 12), false},
        {"latin in brackets of a right-to-left paragraph", Repeat(arabic + L"(abc " + arabic + L"de) 42 ", 8),
         true},
    };
    BoldRuns styles;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int middle = static_cast<int>(c.text.size()) / 2;
        LongTextCase row{c.name, c.text, 98, platform::TextInputView::Align::Left};
        if (c.styled) {
            row.bold = {{middle - 600, middle - 500}, {middle + 40, middle + 90}};
        }
        row.edit = [middle](platform::TextInputEngine& engine) {
            engine.SetSelection(middle, middle);
            engine.ReplaceSelection(L"\u0628");
        };
        // The count: a character typed, then the view painted at the caret.
        EXPECT_LT(CharactersLaidOutByTheEdit(row, c.styled ? &styles : nullptr, middle), c.text.size() / 4);

        const Answers near = AskTheView(row, styles, false);
        const Answers whole = AskTheView(row, styles, true);
        ExpectSameAnswers(near, whole, false);
    }
}

// A plain multiline edit (no run styles) of many short lines, scrolled to
// the caret on the one holding letters; the lines near it are empty.
struct DrawnLineCase {
    const char* name;
    int lines;
    int inked;            // the line holding letters
    std::wstring filler;  // what every line further than the view from it holds
    bool wrap = true;
    bool latinFont = false;  // DejaVu Sans at 12 px, else the default GUI font
};

// The box of the pixels not white in a picture of the view; empty when none.
RECT InkIn(const std::uint32_t* pixels, int width, int height) {
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                           std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
            }
        }
    }
    return ink;
}

// Far down such an edit, the caret, the selection and a click are on the
// line whose letters are drawn there: the lines are stacked as Pango draws
// them, not at the font's height rounded up.
TEST(TextInputViewUiTest, APlainEditsCaretSelectionAndHitsAreOnTheDrawnLine) {
    const std::vector<DrawnLineCase> cases = {
        {"a few hundred empty lines", 400, 375, L""},
        {"a few hundred empty lines, not wrapped", 400, 375, L"", false},
        {"lines of spaces, laid out near the view", 400, 375, L"    "},
        {"the last line", 300, 299, L"    "},
        {"Chinese lines above", 300, 250, L"\u53f0\u7a4d\u96fb 2330"},
        // Chinese in a Latin font comes from a fallback font with taller lines.
        {"Chinese lines above, in a Latin font", 300, 250, L"\u53f0\u7a4d\u96fb 2330", true, true},
    };
    constexpr int kWidth = 120;
    constexpr int kHeight = 90;
    HFONT latin = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
    for (const DrawnLineCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::wstring text;
        int start = 0;
        for (int line = 0; line < row.lines; ++line) {
            if (line == row.inked) {
                start = static_cast<int>(text.size());
            }
            text += line == row.inked ? L"Hello" : std::abs(line - row.inked) > 8 ? row.filler : L"";
            if (line + 1 < row.lines) {
                text += L"\r\n";
            }
        }
        platform::TextInputEngine engine(true);
        engine.SetText(text);
        platform::TextInputView view(engine);
        view.SetFont(row.latinFont ? latin : nullptr);
        view.SetMultiline(true, row.wrap);
        view.SetClient(RECT{0, 0, kWidth, kHeight});
        if (view.LineCount() != row.lines) {
            ADD_FAILURE() << view.LineCount() << " lines";
            continue;
        }
        engine.SetSelection(start, start + 5);
        view.ScrollToCaret();

        test::PixelCanvas canvas(kWidth, kHeight);
        HDC dc = canvas.Dc();
        const RECT all{0, 0, kWidth, kHeight};
        const std::uint32_t* pixels = canvas.Bits();
        // The letters alone, then the selection alone (its text white on white).
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        view.Paint(dc, platform::TextInputView::Colors{}, false, false);
        const RECT ink = InkIn(pixels, kWidth, kHeight);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        platform::TextInputView::Colors selectionOnly;
        selectionOnly.text = RGB(255, 255, 255);
        view.Paint(dc, selectionOnly, true, false);
        const RECT selected = InkIn(pixels, kWidth, kHeight);

        if (ink.top >= ink.bottom) {
            ADD_FAILURE() << "the letters are not in view";
            continue;
        }
        const POINT caret = view.PositionOf(engine.Caret());
        const int caretBottom = caret.y + view.LineHeightAt(engine.Caret());
        EXPECT_LE(caret.y, ink.top);
        EXPECT_GE(caretBottom, ink.bottom);
        EXPECT_LE(selected.top, ink.top);
        EXPECT_GE(selected.bottom, ink.bottom);
        EXPECT_LE(selected.left, ink.left);
        const int hit = view.IndexAt(POINT{(ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2});
        EXPECT_GT(hit, start);
        EXPECT_LT(hit, start + 5);
    }
    DeleteObject(latin);
}

}  // namespace

// A character typed or taken at the start, in the middle or at the end of a
// long text of any script (or of brackets, some closed after it), after
// one typed there before, lays out again
// only what it changed: the lines from its own until they start again
// where they did (the rest shifted), and what shows; the lines and what the
// view answers and paints are those of the whole text laid out at once.
// Myanmar wraps a cluster at a time (no place to break, no dictionary):
// where its clusters are all as wide, its lines after a change start where
// they did only where the line changed has room for it, as the second of
// two lone consonants typed finds.
TEST(TextInputViewUiTest, ATypedCharacterLaysOutWhatItChanged) {
    std::wstring arabicParagraphs = test::ArabicWords(4000);
    for (std::size_t at = 300; at + 2 < arabicParagraphs.size(); at += 300) {
        arabicParagraphs.replace(at, 2, L"\r\n");
    }
    // Latin among opening brackets, which close only in the second half.
    std::wstring brackets;
    test::ScriptSampleSeed seed(23);
    for (const std::wstring pieces : {L"([{abcxyz", L"([{abcxyz)]}"}) {
        while (brackets.size() < (pieces.size() == 9 ? 2000u : 4000u)) {
            brackets += pieces[seed.Next(static_cast<std::uint32_t>(pieces.size()))];
        }
    }
    const struct {
        const char* name;
        std::wstring text;
        wchar_t typed;
        std::vector<std::pair<int, int>> bold;
    } scripts[] = {
        {"latin words", test::LatinWords(4000), L'x', {}},
        {"latin words in two fonts", test::LatinWords(4000), L'x', {{30, 40}, {1990, 2030}, {3000, 3100}}},
        {"thai syllables", test::ThaiSyllablesWithAStray(4000), L'\u0e01', {}},
        {"myanmar syllables", test::MyanmarSyllables(4000), L'\u1000', {}},
        {"arabic words in paragraphs", arabicParagraphs, L'\u0628', {}},
        {"brackets", brackets, L'(', {}},
    };
    BoldRuns styles;
    for (const auto& script : scripts) {
        const int length = static_cast<int>(script.text.size());
        for (const int place : {0, length / 2, length - 4}) {
            for (const bool typing : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << script.name << ", at " << place << (typing ? ", typed" : ", taken"));
                // Typed once before (twice before one is taken).
                std::wstring text = script.text;
                text.insert(static_cast<std::size_t>(place), typing ? 1 : 2, script.typed);
                LongTextCase row{script.name, text, 98, platform::TextInputView::Align::Left, script.bold};
                row.edit = [place, typing, &script](platform::TextInputEngine& engine) {
                    engine.SetSelection(place, place + (typing ? 0 : 1));
                    engine.ReplaceSelection(typing ? std::wstring(1, script.typed) : std::wstring());
                };
                // The count, on a thread of its own (nothing kept from the
                // views before): the view painted at the place, the
                // character typed or taken there, the view painted at the
                // caret.
                std::uint64_t laid = 0;
                std::thread worker([&] {
                    BoldRuns own;
                    laid = CharactersLaidOutByTheEdit(row, row.bold.empty() ? nullptr : &own, place);
                });
                worker.join();
                EXPECT_LT(laid, 1200u);

                const Answers near = AskTheView(row, styles, false);
                const Answers whole = AskTheView(row, styles, true);
                ExpectSameAnswers(near, whole, true);
            }
        }
    }
}
