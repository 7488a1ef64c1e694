// A kept string layout draws the pixels DrawString draws for the same text,
// rectangle and format, whole or only in a band of rows, without laying the
// text out again; a long paragraph draws as Pango's layout of it whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/StringLayout.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"
#include "support/ScriptSamples.h"

using namespace Gdiplus;
using test::PixelCanvas;
using testsupport::kWhite;

namespace {

constexpr int kCanvasWidth = 260;
constexpr int kCanvasHeight = 240;

// Lines of text with descenders, capitals, CJK, blanks and an empty line.
std::wstring ManyLines() {
    std::wstring text;
    const wchar_t* pieces[] = {
        L"Quote gy 2330 ", L"台積電 漲跌 ", L"Tape ready, ", L"\n", L"委託成交 pq ", L"  "};
    for (int i = 0; i < 60; ++i) {
        text += pieces[i % 6];
    }
    return text;
}

struct LayoutCase {
    const char* name;
    std::wstring text;
    RectF rect;
    INT flags;
    StringAlignment align;
    StringAlignment lineAlign;
    bool ellipsis;
    INT style;
    PointF offset;
};

std::vector<LayoutCase> LayoutCases() {
    const std::wstring many = ManyLines();
    return {
        {"wrapped near", many, RectF(3, 0, 200, 10000), 0x4800, StringAlignmentNear, StringAlignmentNear,
         false, FontStyleRegular, PointF(0, 0)},
        {"wrapped centred, shadow offset", many, RectF(10, 0, 180, 700), 0x4800, StringAlignmentCenter,
         StringAlignmentCenter, false, FontStyleRegular, PointF(1, 1)},
        {"far, bottom, underlined", many, RectF(0, 0, 230, 400), 0x4800, StringAlignmentFar,
         StringAlignmentFar, false, FontStyleUnderline, PointF(0, 0)},
        {"single line with ellipsis", many, RectF(5, 0, 220, 30), 0x5800, StringAlignmentNear,
         StringAlignmentCenter, true, FontStyleRegular, PointF(0, 0)},
        {"wrapped with ellipsis, clipped", many, RectF(0, 0, 200, 150), 0, StringAlignmentNear,
         StringAlignmentNear, true, FontStyleBold, PointF(0, 0)},
        {"from a point", L"MWMW 台積電", RectF(12.5f, 3.25f, 0, 0), 0x4800, StringAlignmentNear,
         StringAlignmentNear, false, FontStyleRegular, PointF(7.75f, 9.5f)},
    };
}

StringFormat FormatOf(const LayoutCase& c) {
    StringFormat format(c.flags);
    format.SetAlignment(c.align);
    format.SetLineAlignment(c.lineAlign);
    if (c.ellipsis) {
        format.SetTrimming(StringTrimmingEllipsisCharacter);
    }
    return format;
}

bool SamePixels(const PixelCanvas& a, const PixelCanvas& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// The layout's bounds are those MeasureString gives for the text in the
// rectangle with the format.
void ExpectBoundsOfMeasureString(const StringLayout& layout, const PixelCanvas& canvas,
                                 const std::wstring& text, const Font& font, const RectF& rect,
                                 const StringFormat& format) {
    Graphics measuring(canvas.Dc());
    RectF box;
    measuring.MeasureString(text.c_str(), -1, &font, rect, &format, &box);
    EXPECT_EQ(layout.GetBounds().X, box.X);
    EXPECT_EQ(layout.GetBounds().Y, box.Y);
    EXPECT_EQ(layout.GetBounds().Width, box.Width);
    EXPECT_EQ(layout.GetBounds().Height, box.Height);
}

TEST(StringLayoutTest, AKeptLayoutDrawsWhatDrawStringDraws) {
    FontFamily family(L"微軟正黑體");
    const SolidBrush ink(Color(255, 40, 40, 40));
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        const Font font(&family, 14, c.style, UnitPixel);
        const StringFormat format = FormatOf(c);
        PixelCanvas expected(kCanvasWidth, kCanvasHeight, kWhite);
        {
            Graphics graphics(expected.Dc());
            graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
            const RectF moved(c.rect.X + c.offset.X, c.rect.Y + c.offset.Y, c.rect.Width, c.rect.Height);
            ASSERT_EQ(graphics.DrawString(c.text.c_str(), -1, &font, moved, &format, &ink), Ok);
        }
        ASSERT_GT(expected.CountNot(RECT{0, 0, kCanvasWidth, kCanvasHeight}, kWhite), 50);

        const StringLayout kept(c.text.c_str(), -1, &font, c.rect, &format);
        ASSERT_EQ(kept.GetLastStatus(), Ok);
        ExpectBoundsOfMeasureString(kept, expected, c.text, font, c.rect, format);

        PixelCanvas whole(kCanvasWidth, kCanvasHeight, kWhite);
        {
            Graphics graphics(whole.Dc());
            ASSERT_EQ(graphics.DrawStringLayout(&kept, c.offset, &ink), Ok);
        }
        EXPECT_TRUE(SamePixels(whole, expected, 0, kCanvasHeight)) << "the whole layout";

        // A band of rows: the same pixels inside it.
        for (const int top : {0, 37, 150}) {
            PixelCanvas banded(kCanvasWidth, kCanvasHeight, kWhite);
            Graphics graphics(banded.Dc());
            const RectF band(0, static_cast<REAL>(top), kCanvasWidth, 50);
            ASSERT_EQ(graphics.DrawStringLayout(&kept, c.offset, &ink, &band), Ok);
            EXPECT_TRUE(SamePixels(banded, expected, top, top + 50)) << "band from " << top;
        }
    }
}

TEST(StringLayoutTest, DrawingAKeptLayoutAgainLaysNothingOut) {
    FontFamily family(L"微軟正黑體");
    const Font font(&family, 14, FontStyleRegular, UnitPixel);
    const SolidBrush ink(Color(255, 0, 0, 0));
    std::wstring text;
    for (int i = 0; i < 200; ++i) {
        text += L"第 " + std::to_wstring(i) + L" 行\n";
    }
    const StringFormat format(0x4800);
    const StringLayout kept(text.c_str(), -1, &font, RectF(0, 0, 200, 10000), &format);
    ASSERT_EQ(kept.GetLineCount(), 201);
    PixelCanvas canvas(200, 100, kWhite);
    Graphics graphics(canvas.Dc());

    const auto laidOut = platform::gdi::TextCharactersLaidOut();
    const auto drawn = platform::gdi::TextLinesDrawn();
    const RectF band(0, 0, 200, 100);
    ASSERT_EQ(graphics.DrawStringLayout(&kept, PointF(0, -2000), &ink, &band), Ok);
    EXPECT_EQ(platform::gdi::TextCharactersLaidOut(), laidOut) << "nothing laid out again";
    EXPECT_EQ(platform::gdi::TextLinesDrawn() - drawn, 201u);
    EXPECT_GT(canvas.CountNot(RECT{0, 0, 200, 100}, kWhite), 50);
}

// A layout placed again in another rectangle draws what DrawString draws
// there; it lays nothing out when the lines cannot differ (only the place,
// the height without an ellipsis, or the line alignment changed) and lays
// the text out anew when they can (width, wrapping, trimming, alignment).
TEST(StringLayoutTest, ALayoutPlacedAgainDrawsWhatDrawStringDrawsThere) {
    FontFamily family(L"微軟正黑體");
    const SolidBrush ink(Color(255, 40, 40, 40));
    struct Moved {
        const char* name;
        RectF rect;
        INT flags;
        StringAlignment align;
        StringAlignment lineAlign;
        bool ellipsis;
        bool laidOutAgain;
    };
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        const Font font(&family, 14, c.style, UnitPixel);
        const StringFormat format = FormatOf(c);
        const StringLayout first(c.text.c_str(), -1, &font, c.rect, &format);
        const bool wrapped = c.rect.Width > 0 && !(c.flags & StringFormatFlagsNoWrap);
        const Moved moves[] = {
            {"moved down and right", RectF(c.rect.X + 4.5f, c.rect.Y + 17.25f, c.rect.Width, c.rect.Height),
             c.flags, c.align, c.lineAlign, c.ellipsis, false},
            {"taller, bottom aligned", RectF(c.rect.X, c.rect.Y, c.rect.Width, c.rect.Height + 33), c.flags,
             c.align, StringAlignmentFar, c.ellipsis, c.ellipsis && wrapped},
            {"narrower", RectF(c.rect.X, c.rect.Y, c.rect.Width > 0 ? c.rect.Width - 37 : 90, c.rect.Height),
             c.flags, c.align, c.lineAlign, c.ellipsis, true},
            {"aligned otherwise", c.rect, c.flags,
             c.align == StringAlignmentCenter ? StringAlignmentFar : StringAlignmentCenter, c.lineAlign,
             c.ellipsis, true},
            {"not wrapped", c.rect, c.flags | StringFormatFlagsNoWrap, c.align, c.lineAlign, c.ellipsis,
             wrapped},
            {"without trailing blanks", c.rect, c.flags & ~StringFormatFlagsMeasureTrailingSpaces, c.align,
             c.lineAlign, c.ellipsis, (c.flags & StringFormatFlagsMeasureTrailingSpaces) != 0},
        };
        for (const Moved& move : moves) {
            SCOPED_TRACE(move.name);
            StringFormat moveFormat(move.flags);
            moveFormat.SetAlignment(move.align);
            moveFormat.SetLineAlignment(move.lineAlign);
            if (move.ellipsis) {
                moveFormat.SetTrimming(StringTrimmingEllipsisCharacter);
            }
            PixelCanvas expected(kCanvasWidth, kCanvasHeight, kWhite);
            {
                Graphics graphics(expected.Dc());
                ASSERT_EQ(graphics.DrawString(c.text.c_str(), -1, &font, move.rect, &moveFormat, &ink), Ok);
            }
            const auto laidOut = platform::gdi::TextCharactersLaidOut();
            const StringLayout again(first, move.rect, &moveFormat);
            EXPECT_EQ(platform::gdi::TextCharactersLaidOut() != laidOut, move.laidOutAgain);
            ASSERT_EQ(again.GetLastStatus(), Ok);
            PixelCanvas shown(kCanvasWidth, kCanvasHeight, kWhite);
            {
                Graphics graphics(shown.Dc());
                ASSERT_EQ(graphics.DrawStringLayout(&again, PointF(0, 0), &ink), Ok);
            }
            EXPECT_TRUE(SamePixels(shown, expected, 0, kCanvasHeight));
            ExpectBoundsOfMeasureString(again, expected, c.text, font, move.rect, moveFormat);
        }
    }
}

// A kept layout's outline has the top and the height of the outline
// AddString makes of the text, for any text, rectangle, format and font.
TEST(StringLayoutTest, AKeptLayoutsOutlineHasTheTopAndHeightOfAddStrings) {
    FontFamily family(L"微軟正黑體");
    const wchar_t* pieces[] = {L"Quote ", L"gy",  L"2330", L"台積電", L"漲跌 ",    L"\n",
                               L"ÅÉ",     L"pq,", L"  ",   L"\n\n",   L"委託成交", L"_",
                               L"'",      L"…",   L"MW",   L"ij",     L"\t",       L"、"};
    std::uint32_t seed = 82;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const INT styles[] = {FontStyleRegular, FontStyleBold, FontStyleItalic, FontStyleUnderline,
                          FontStyleStrikeout};
    const StringAlignment alignments[] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    for (int round = 0; round < 120; ++round) {
        std::wstring text;
        const std::uint32_t count = next(3) == 0 ? next(6) : 10 + next(400);
        for (std::uint32_t i = 0; i < count; ++i) {
            text += pieces[next(sizeof pieces / sizeof pieces[0])];
        }
        const REAL size = static_cast<REAL>(6 + next(30)) + (next(4) == 0 ? 0.5f : 0.0f);
        const Font font(&family, size, styles[next(5)], UnitPixel);
        StringFormat format(next(2) == 0 ? 0x4800 : next(2) == 0 ? 0 : 0x5800);
        format.SetAlignment(alignments[next(3)]);
        format.SetLineAlignment(alignments[next(3)]);
        if (next(5) == 0) {
            format.SetTrimming(StringTrimmingEllipsisCharacter);
        }
        const RectF rect(static_cast<REAL>(next(40)) * 0.75f, static_cast<REAL>(next(40)) * 0.5f,
                         next(6) == 0 ? 0.0f : static_cast<REAL>(20 + next(500)),
                         next(2) == 0 ? 0.0f : static_cast<REAL>(10 + next(3000)));
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << text.size() << " characters at "
                                          << rect.Width << " x " << rect.Height << ", size " << size);
        GraphicsPath whole;
        ASSERT_EQ(whole.AddString(text.c_str(), -1, &family, font.GetStyle(), size, rect, &format), Ok);
        RectF expected;
        whole.GetBounds(&expected);

        const StringLayout kept(text.c_str(), -1, &font, rect, &format);
        GraphicsPath edges;
        ASSERT_EQ(edges.AddStringLayout(kept), Ok);
        RectF bounds;
        edges.GetBounds(&bounds);
        EXPECT_EQ(bounds.Y, expected.Y);
        EXPECT_EQ(bounds.Height, expected.Height);
    }
}

// The bounds of the outline of a kept layout's top and bottom lines and of
// the whole outline AddString makes of the text, and the characters the
// first outlined.
struct EdgeOutline {
    RectF edges;
    RectF whole;
    std::uint64_t outlined = 0;
    INT lines = 0;
};

EdgeOutline OutlineBothWays(const std::wstring& text, const wchar_t* face, REAL size, INT style,
                            const StringFormat& format, const RectF& rect) {
    const FontFamily family(face);
    const Font font(&family, size, style, UnitPixel);
    EdgeOutline result;
    GraphicsPath whole;
    EXPECT_EQ(whole.AddString(text.c_str(), -1, &family, style, size, rect, &format), Ok);
    whole.GetBounds(&result.whole);
    const StringLayout kept(text.c_str(), -1, &font, rect, &format);
    result.lines = kept.GetLineCount();
    const auto outlined = platform::gdi::TextCharactersOutlined();
    GraphicsPath edges;
    EXPECT_EQ(edges.AddStringLayoutTopAndBottom(kept), Ok);
    result.outlined = platform::gdi::TextCharactersOutlined() - outlined;
    edges.GetBounds(&result.edges);
    return result;
}

std::wstring Repeated(const wchar_t* piece, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// The outline of only the lines that can hold a kept layout's top or bottom
// has the top and the height of the whole outline AddString makes of the
// text, to the last bit, where the top lies in a line other than the first,
// or in a strike-out beyond its line's ink.
TEST(StringLayoutTest, TheTopAndBottomOutlineFindsTheLineThatHoldsTheTopOrBottom) {
    const std::wstring dots = Repeated(L"..\n", 6);
    struct Case {
        const char* name;
        std::wstring text;
        INT style;
    };
    const Case cases[] = {
        {"marks stacked over the third line reach above the first",
         L"..\n..\ne" + Repeated(L"\u0302", 14) + L"\n" + dots, FontStyleRegular},
        {"the first line's strike-out reaches above marks stacked over the second, its ink does not",
         L"__\ne" + Repeated(L"\u0302", 4) + L"\n" + dots, FontStyleStrikeout},
    };
    StringFormat format(0x4800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EdgeOutline outline =
            OutlineBothWays(c.text, L"DejaVu Sans", 40, c.style, format, RectF(3, 2, 300, 0));
        EXPECT_EQ(outline.edges.Y, outline.whole.Y);
        EXPECT_EQ(outline.edges.Height, outline.whole.Height);
    }
}

// The text in DejaVu Sans 12 at the three alignments, each at another
// fraction of a pixel: the top and height of the whole outline to the last
// bit, from fewer than a quarter of its characters outlined.
template <typename LinesCheck>
void ExpectOutlinedInAFewGlyphsAtEveryAlignment(const char* name, const std::wstring& text, int formatFlags,
                                                LinesCheck checkLines) {
    const StringAlignment alignments[] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    const RectF rects[] = {RectF(3, 0, 200, 0), RectF(2.75f, 0.5f, 190.125f, 0),
                           RectF(0.25f, 7.75f, 177.5f, 0)};
    for (std::size_t i = 0; i < std::size(alignments); ++i) {
        SCOPED_TRACE(::testing::Message() << name << ", alignment " << i);
        StringFormat format(formatFlags);
        format.SetAlignment(alignments[i]);
        const EdgeOutline outline =
            OutlineBothWays(text, L"DejaVu Sans", 12, FontStyleRegular, format, rects[i]);
        EXPECT_EQ(outline.edges.Y, outline.whole.Y);
        EXPECT_EQ(outline.edges.Height, outline.whole.Height);
        checkLines(outline.lines);
        EXPECT_LT(outline.outlined, text.size() / 4);
    }
}

// A long text in any script, characters no installed font has included
// (drawn as boxes with their codes), is outlined in a few of its lines,
// with the top and the height of the whole outline to the last bit, in
// any alignment and at any fraction of a pixel.
TEST(StringLayoutTest, ALongTextOfAnyScriptIsOutlinedInAFewLines) {
    const struct {
        const char* name;
        std::wstring text;
    } texts[] = {
        {"thai syllables", test::ThaiSyllables(3000)},
        {"characters no font has", std::wstring(3000, L'\uE000')},
        {"arabic words", test::ArabicWords(3000)},
        {"arabic among latin, digits and brackets", test::MixedDirections(3000)},
        {"latin words among characters no font has", test::LatinWords(1500) + std::wstring(1500, L'\uE001')},
    };
    for (const auto& text : texts) {
        ExpectOutlinedInAFewGlyphsAtEveryAlignment(text.name, text.text, 0x4800,
                                                   [](int lines) { EXPECT_GT(lines, 20); });
    }
}

// A long line (not wrapped, or past the widths Pango can wrap) has only
// the glyphs that can hold its top or bottom outlined, with the top and the
// height of the whole outline to the last bit, wherever in the line the
// highest and the lowest glyph stand, in any alignment and at any fraction
// of a pixel.
TEST(StringLayoutTest, ALongLineIsOutlinedInTheGlyphsThatReachItsTopOrBottom) {
    std::wstring boxes;
    for (int i = 0; i < 3000; ++i) {
        boxes += static_cast<wchar_t>(0xE000 + (i * 37) % 0x900);
    }
    const std::wstring latin = test::LatinWords(3000);
    const struct {
        const char* name;
        std::wstring text;
    } texts[] = {
        {"thai syllables", test::ThaiSyllables(3000)},
        {"characters no font has, of many codes", boxes},
        {"arabic among latin, digits and brackets", test::MixedDirections(3000)},
        {"latin words, a mark stacked high in the middle and low near the end",
         latin.substr(0, 1500) + L"e" + Repeated(L"\u0302", 9) + latin.substr(1500, 1200) + L"q" +
             Repeated(L"\u0323", 9) + latin.substr(2700)},
        {"chinese among characters no font has", Repeated(L"台積電委託成交\uE001", 400)},
    };
    for (const auto& text : texts) {
        ExpectOutlinedInAFewGlyphsAtEveryAlignment(text.name, text.text, 0x5800,
                                                   [](int lines) { EXPECT_EQ(lines, 1); });
    }
}

// The same for any text (CJK, mixed scripts, marks stacked high and low,
// characters from fallback fonts and ones no font has, blank lines, texts
// taller than 32,768 pixels), width, rectangle, format, face and style; and
// a long text is outlined in a few of its lines.
TEST(StringLayoutTest, TheTopAndBottomOutlineHasTheWholeOutlinesTopAndHeight) {
    const wchar_t* faces[] = {L"微軟正黑體", L"細明體", L"標楷體", L"DejaVu Sans", L"Nimbus Roman"};
    // The first pieces are drawn from installed fonts' own glyphs; the last
    // ones come from fallback fonts or from none (a box with the code).
    const wchar_t* pieces[] = {L"Quote ",
                               L"gy",
                               L"2330",
                               L"台積電",
                               L"漲跌 ",
                               L"\n",
                               L"ÅÉ",
                               L"pq,",
                               L"  ",
                               L"\n\n\n",
                               L"委託成交",
                               L"_",
                               L"'",
                               L"…",
                               L"MW",
                               L"\t",
                               L"、",
                               L"......",
                               L"___",
                               L"e\u0302\u0302\u0302\u0302",
                               L"A\u030A\u0301\u0308",
                               L"q\u0323\u0323\u0323",
                               L"長長長長長長長長長長長長長長長長長長長長長長長長長長長長長長長長長長",
                               L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
                               L"Ωμέγα Жж ",
                               L"עברית ",
                               L"العربية ",
                               L"☺★♠",
                               L"\U0001F600",
                               L"\uE000"};
    constexpr std::uint32_t kOwnGlyphPieces = 24;
    std::uint32_t seed = 1082;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const INT styles[] = {FontStyleRegular,   FontStyleBold,      FontStyleItalic,
                          FontStyleUnderline, FontStyleStrikeout, FontStyleBoldItalic | FontStyleUnderline};
    const StringAlignment alignments[] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    std::uint64_t longCharacters = 0;
    std::uint64_t longOutlined = 0;
    for (int round = 0; round < 60; ++round) {
        const bool ownGlyphs = next(3) != 0;
        const bool tall = next(8) == 0;
        std::wstring text;
        const std::uint32_t count = tall ? 80 + next(40) : next(4) == 0 ? next(6) : 10 + next(200);
        for (std::uint32_t i = 0; i < count; ++i) {
            text += pieces[next(ownGlyphs ? kOwnGlyphPieces : std::size(pieces))];
            if (tall) {
                text += L"\n";
            }
        }
        const wchar_t* face = faces[next(std::size(faces))];
        const REAL size = tall ? static_cast<REAL>(300 + next(200))
                               : static_cast<REAL>(6 + next(30)) + (next(4) == 0 ? 0.5f : 0.0f);
        const INT style = styles[next(std::size(styles))];
        StringFormat format(next(2) == 0 || tall ? 0x4800 : next(2) == 0 ? 0 : 0x5800);
        format.SetAlignment(alignments[next(3)]);
        format.SetLineAlignment(alignments[next(3)]);
        if (next(6) == 0 && !tall) {
            format.SetTrimming(StringTrimmingEllipsisCharacter);
        }
        const REAL top = next(5) == 0 ? 40000.0f + static_cast<REAL>(next(9000)) * 0.25f
                                      : static_cast<REAL>(next(40)) * 0.5f;
        const RectF rect(
            static_cast<REAL>(next(40)) * 0.75f, top,
            next(6) == 0 ? 0.0f : static_cast<REAL>(20 + next(700)) + 0.125f * static_cast<REAL>(next(8)),
            next(2) == 0 || tall ? 0.0f : static_cast<REAL>(10 + next(3000)));
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", " << text.size() << " characters, face "
                     << platform::ToUtf8(face) << " " << size << " px, style " << style << ", in " << rect.X
                     << ", " << rect.Y << ", " << rect.Width << " x " << rect.Height);
        const EdgeOutline outline = OutlineBothWays(text, face, size, style, format, rect);
        EXPECT_EQ(outline.edges.Y, outline.whole.Y);
        EXPECT_EQ(outline.edges.Height, outline.whole.Height);
        if (tall) {
            EXPECT_GT(outline.whole.Height, 32768.0f);
        }
        if (ownGlyphs && outline.lines >= 12) {
            longCharacters += text.size();
            longOutlined += outline.outlined;
        }
    }
    EXPECT_GT(longCharacters, 5000u);
    EXPECT_LT(longOutlined, longCharacters / 4);
}

// Random long paragraphs every run checks; more by
// LUMORA_LONG_PARAGRAPH_ROUNDS.
int RoundsOfLongParagraphs() {
    const char* text = std::getenv("LUMORA_LONG_PARAGRAPH_ROUNDS");
    return text != nullptr && *text != '\0' ? std::atoi(text) : 16;
}

// A long paragraph that wraps, cut into items at its lines before Pango
// lays it out, draws and measures as Pango's layout of it whole, for any
// text (long words, words, mixed directions, a paragraph whose direction
// comes late, runs of digits and blanks, marks, fallback fonts, empty
// lines), width, alignment, line alignment, face and style; and wrapping a
// long paragraph of letters from left to right looks over each character a
// few times at most.
TEST(StringLayoutTest, ALongParagraphWrapsAsItsWholeLayoutWrapsIt) {
    const wchar_t* pieces[] = {L"Quote ", L"gy", L"2330", L"台積電", L"漲跌 ", L"\n", L"pq,", L"  ",
                               L"\n\n\n", L"委託成交", L"MW", L"e\u0302\u0302", L"abababababababababab",
                               L"AVAWAY", L"ffi fl ", L"\u00A0", L"\u00AD", L"\u200B", L"\u2028", L"-", L"—",
                               L"1,234.5", L"\t", L"「報價」", L"\"Tape\" ", L"(1.5) ", L"12 34 ",
                               L"\U0001F600", L"Tape ready, ",
                               // From here on: right to left.
                               L"עברית ", L"العربية "};
    constexpr std::uint32_t kLeftToRightPieces = 29;
    const wchar_t* faces[] = {L"DejaVu Sans", L"微軟正黑體"};
    const INT styles[] = {FontStyleRegular, FontStyleBold, FontStyleUnderline};
    const StringAlignment alignments[] = {StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar};
    std::uint32_t seed = 2615;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    struct Case {
        std::string name;
        std::wstring text;
        REAL width;
        const wchar_t* face;
        INT style;
        StringAlignment align;
        StringAlignment lineAlign;
        bool cut;  // left to right only: looked over a few times at most
    };
    std::vector<Case> cases = {
        {"one long word", Repeated(L"ab", 1400), 200, L"DejaVu Sans", FontStyleRegular, StringAlignmentNear,
         StringAlignmentNear, true},
        {"one long word, centred in the middle", Repeated(L"ab", 1400), 200, L"DejaVu Sans", FontStyleRegular,
         StringAlignmentCenter, StringAlignmentCenter, true},
        {"words, at the bottom", Repeated(L"ab cd ", 600), 150, L"DejaVu Sans", FontStyleRegular,
         StringAlignmentNear, StringAlignmentFar, true},
        {"long and short words, centred", Repeated(L"abcdefghijklmnopqrst ", 150) + Repeated(L"ab ", 200),
         200, L"DejaVu Sans", FontStyleRegular, StringAlignmentCenter, StringAlignmentNear, true},
        {"chinese without a blank", Repeated(L"台積電漲跌委託成交", 300), 170, L"微軟正黑體",
         FontStyleRegular, StringAlignmentFar, StringAlignmentNear, true},
        {"underlined words", Repeated(L"Tape ready, gy pq ", 150), 190, L"DejaVu Sans", FontStyleUnderline,
         StringAlignmentNear, StringAlignmentNear, true},
        {"narrow marked letters", Repeated(L"i\u0301", 1800), 200, L"DejaVu Sans", FontStyleRegular,
         StringAlignmentNear, StringAlignmentNear, true},
        {"right to left words after left to right ones", Repeated(L"abc עברית 123 ", 150), 200,
         L"DejaVu Sans", FontStyleRegular, StringAlignmentNear, StringAlignmentNear, false},
        {"a paragraph of digits whose direction comes after it",
         L"ab\n" + Repeated(L"12 34 ", 300) + L"עברית", 200, L"DejaVu Sans", FontStyleRegular,
         StringAlignmentNear, StringAlignmentNear, false},
        {"a right to left word after a long run of digits", L"עברית " + Repeated(L"12 ", 500) + L"ab", 200,
         L"DejaVu Sans", FontStyleRegular, StringAlignmentNear, StringAlignmentNear, false},
        {"empty lines below a line", L"ab" + Repeated(L"\n", 300) + Repeated(L"cd", 700), 200, L"DejaVu Sans",
         FontStyleRegular, StringAlignmentNear, StringAlignmentNear, true},
    };
    // Every script at every alignment: right-to-left text is cut at its
    // lines too (Arabic letters joined across a line as in the whole
    // paragraph), so wrapping looks over each character a few times at
    // most; Thai, broken by dictionary item by item, is laid out whole
    // where the dictionary breaks it, and so is the rest of a paragraph
    // around a stretch it does not break; Khmer, Lao and Myanmar without a
    // space, which Pango cannot break but between clusters, are cut at
    // their lines wherever they stand.
    const std::wstring thaiWords = test::ThaiSyllables(1200);
    std::wstring thaiLetters;
    for (std::uint32_t i = 0; i < 2400; ++i) {
        thaiLetters += static_cast<wchar_t>(0x0E01 + next(0x2E));
    }
    const struct {
        const char* name;
        std::wstring text;
        bool cut;
    } scripts[] = {
        {"thai syllables without a space", test::ThaiSyllables(2400), false},
        {"one run of arabic letters", test::ArabicRun(2400), true},
        {"arabic words", test::ArabicWords(2400), true},
        {"arabic among latin words, digits and brackets", test::MixedDirections(2400), true},
        {"khmer syllables without a space", test::KhmerSyllables(2400), true},
        {"lao syllables without a space", test::LaoSyllables(2400), true},
        {"myanmar syllables without a space", test::MyanmarSyllables(2400), true},
        {"thai consonants its dictionary does not break", thaiLetters, false},
        {"a long khmer run after thai words", thaiWords.substr(0, 300) + test::KhmerSyllables(2100), true},
        {"khmer, lao and myanmar runs among thai and latin words",
         thaiWords.substr(0, 300) + test::KhmerSyllables(900) + L" ab cd " + test::LaoSyllables(700) +
             thaiWords.substr(300, 300) + L" " + test::MyanmarSyllables(800) + L" ef",
         true},
    };
    for (const auto& script : scripts) {
        for (const StringAlignment align : alignments) {
            cases.push_back({std::string(script.name) + ", aligned " + std::to_string(align), script.text,
                             200, L"DejaVu Sans", FontStyleRegular, align, align, script.cut});
        }
    }
    for (int round = 0; round < RoundsOfLongParagraphs(); ++round) {
        const bool leftToRight = round % 4 != 3;
        std::wstring text;
        const std::uint32_t count = 200 + next(300);
        for (std::uint32_t i = 0; i < count; ++i) {
            text += pieces[next(leftToRight ? kLeftToRightPieces : std::size(pieces))];
        }
        cases.push_back({"round " + std::to_string(round), text, static_cast<REAL>(30 + next(220)),
                         faces[next(std::size(faces))], styles[next(std::size(styles))], alignments[next(3)],
                         alignments[next(3)], false});
    }
    const SolidBrush ink(Color(255, 40, 40, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontFamily family(c.face);
        const Font font(&family, 12, c.style, UnitPixel);
        StringFormat format(0x4800);
        format.SetAlignment(c.align);
        format.SetLineAlignment(c.lineAlign);
        const RectF rect(3, 0, c.width, 300);
        const auto lookedOver = platform::gdi::TextWrapLookahead();
        const StringLayout cut(c.text.c_str(), -1, &font, rect, &format);
        ASSERT_EQ(cut.GetLastStatus(), Ok);
        if (c.cut) {
            EXPECT_LT(platform::gdi::TextWrapLookahead() - lookedOver, 3 * platform::ToUtf8(c.text).size());
        }
        const platform::gdi::WholeParagraphLayouts whole_paragraphs;
        const StringLayout whole(c.text.c_str(), -1, &font, rect, &format);
        EXPECT_EQ(cut.GetLineCount(), whole.GetLineCount());
        const RectF box = whole.GetBounds();
        EXPECT_TRUE(cut.GetBounds().Equals(box));
        // The first rows, and the last ones moved up into the canvas.
        for (const REAL rise : {0.0f, std::max(0.0f, box.Y + box.Height - kCanvasHeight)}) {
            PixelCanvas expected(kCanvasWidth, kCanvasHeight, kWhite);
            PixelCanvas drawn(kCanvasWidth, kCanvasHeight, kWhite);
            {
                Graphics graphics(expected.Dc());
                ASSERT_EQ(graphics.DrawStringLayout(&whole, PointF(0, -rise), &ink), Ok);
            }
            {
                Graphics graphics(drawn.Dc());
                ASSERT_EQ(graphics.DrawStringLayout(&cut, PointF(0, -rise), &ink), Ok);
            }
            EXPECT_TRUE(SamePixels(drawn, expected, 0, kCanvasHeight)) << "risen by " << rise;
        }
        GraphicsPath cutOutline;
        GraphicsPath wholeOutline;
        ASSERT_EQ(cutOutline.AddStringLayoutTopAndBottom(cut), Ok);
        ASSERT_EQ(wholeOutline.AddStringLayoutTopAndBottom(whole), Ok);
        RectF cutBounds;
        RectF wholeBounds;
        cutOutline.GetBounds(&cutBounds);
        wholeOutline.GetBounds(&wholeBounds);
        EXPECT_EQ(cutBounds.Y, wholeBounds.Y);
        EXPECT_EQ(cutBounds.Height, wholeBounds.Height);
    }
}

}  // namespace
