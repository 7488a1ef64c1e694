// The text label: colour markup parsing, attributes, repaint on title
// change, and pixel probes of what it draws: segment colours, the mask
// highlight, wrapping, the scroll bar for text taller than the control,
// wheel scrolling, the background colour and transparency, the hover colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/MadeUpImages.h"
#include "support/PixelCanvas.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/controls/TextAlignment.h"
#include "ui/toolkit/DuiSystem.h"

using test::PixelCanvas;
using testsupport::kWhite;

namespace {

// Solid colour of the scroll.png skin that SetUp writes. Tests find the thumb by counting exact
// matches of this value, so it has to differ from every ink, back and parent colour painted beside
// it.
constexpr std::uint32_t kScrollBlue = 0xFF2050E0u;

// Pixels are 32-bit values with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
// 0xFF2050E0 gives red 0x20, green 0x50 and blue 0xE0.
int Red(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}
int Green(std::uint32_t p) {
    return (p >> 8) & 0xFF;
}
int Blue(std::uint32_t p) {
    return p & 0xFF;
}

// The limits leave room for smoothed glyph edges while keeping the inks apart: both FF0000 and
// D03030 (208, 48, 48) pass. A half-covered pixel of FF0000 on white has green and blue near 128
// and is not counted, so boxes built from this test are slightly tighter than the glyphs.
bool IsRed(std::uint32_t p) {
    return Red(p) > 150 && Green(p) < 90 && Blue(p) < 90;
}
// Accepts 00A000 (0, 160, 0) as well as 208040 (32, 128, 64), the greens the tests draw with.
// White fails because its red and blue are far above 90.
bool IsGreen(std::uint32_t p) {
    return Green(p) > 110 && Red(p) < 90 && Blue(p) < 90;
}
// Black ink on white passes once it covers roughly two thirds of a pixel: 255 x (1 - 0.65) is
// about 89. Fainter edge pixels are not counted.
bool IsDark(std::uint32_t p) {
    return Red(p) < 90 && Green(p) < 90 && Blue(p) < 90;
}
// Green has a lower and an upper limit here, which separates the mark colour from black text (red
// too low) and from the white background (blue too high).
bool IsMarkOrange(std::uint32_t p) {
    return Red(p) > 180 && Green(p) > 70 && Green(p) < 170 && Blue(p) < 90;
}

// The bounding box of the pixels for which the test holds (empty when none).
RECT BoundsOf(const PixelCanvas& canvas, const std::function<bool(std::uint32_t)>& test) {
    // The box starts inside out, left and top at the canvas size and right and bottom at 0, so the
    // first matching pixel sets all four sides. Right and bottom are exclusive: a single match at
    // (5, 7) gives {5, 7, 6, 8}.
    RECT box{canvas.Width(), canvas.Height(), 0, 0};
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (test(canvas.At(x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    }
    // With no match right is still 0 and left is still the width, so the inverted box is replaced
    // by an all-zero one. Callers check for right > left before they trust a comparison of edges.
    return box.right > box.left ? box : RECT{0, 0, 0, 0};
}

// Lines of a statement: CJK, Latin with descenders, blanks, empty lines.
// `count` lines, each its number between `before` and `after`.
std::wstring TextNumberedLines(const wchar_t* before, const wchar_t* after, int count) {
    // Numbers start at 0, and `after` also follows the last line: (L"row ", L"\n", 2) gives "row
    // 0\nrow 1\n", a text that ends in a line break.
    std::wstring lines;
    for (int i = 0; i < count; ++i) {
        lines += before + std::to_wstring(i) + after;
    }
    return lines;
}

std::wstring Statement(int lines) {
    std::wstring text;
    for (int i = 0; i < lines; ++i) {
        text += L"第 " + std::to_wstring(i) + L" 條 投資人應審慎評估風險 gypq Tape ";
        text += i % 5 == 4 ? L"\n\n" : L"\n";
    }
    return text;
}

// A title of n characters in two-character colour segments.
std::wstring ColouredStatement(int n) {
    // The word list is 14 characters long and i moves by two, so the pairs repeat after seven
    // segments. An odd n is rounded up to the next even count. The tags come on top of n in the
    // raw title: ColouredStatement(900) has 450 segments and a visible title of 900 characters.
    const std::wstring words = L"投資人應審慎評估風險 gy ";
    std::wstring title;
    for (int i = 0; i < n; i += 2) {
        title += (i / 2) % 2 == 0 ? L"<#D03030>" : L"<#208040>";
        title += words.substr(static_cast<std::size_t>(i) % words.size(), 1);
        title += words.substr(static_cast<std::size_t>(i + 1) % words.size(), 1);
    }
    return title;
}

// The label's rows as its paint defines them: the whole title laid out in
// the label's layout rectangle (or, for segments, placed character by
// character from the corner of the title's box, wrapping at the label's
// width), on the back colour, shown from the scroll offset on. Every
// paragraph is laid out whole, as Pango alone lays it out.
void PaintExpectedRows(PixelCanvas& canvas, CDuiText* text, std::uint32_t back, int scrollWidth) {
    // Has to be a named local: it stays alive until the function returns and so covers each
    // measuring and drawing call below, where a temporary would be gone after its own statement.
    const platform::gdi::WholeParagraphLayouts whole_paragraphs;
    const CRect rc(text->GetRect());
    const int height = text->GetTextHeight();
    const int maximum = text->GetScrollBar()->GetScrollMaxRange();
    const bool scrolled = text->IsScrollEnabled() && height > rc.Height();
    // The scroll position runs over 0..maximum and is scaled to the rows that do not fit. With a
    // height of 1000, a label 160 high, a maximum of 1000 and position 40 the offset is 840 x 40 /
    // 1000 = 33, rounded down. At the maximum it is 840, which puts the last row at the label's
    // bottom edge. The test for maximum >= 1 keeps the division from having a zero divisor.
    const int offset = scrolled && maximum >= 1
                           ? (height - rc.Height()) * text->GetScrollBar()->GetScrollCurrentPos() / maximum
                           : 0;
    // A scrolled label is drawn at the full height of its text and cut to the view afterwards.
    // Otherwise the canvas is as high as the label, so rows below it are cut.
    const int drawHeight = scrolled ? height : rc.Height();
    PixelCanvas whole(rc.Width(), drawHeight, back);
    Gdiplus::Graphics graphics(whole.Dc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::FontFamily family(text->GetFontFace().GetString());
    const Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(text->GetFontSize()), text->GetFontStyle(),
                             Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(0x4800);
    format.SetAlignment(ToStringAlignment(text->GetAlign(), 0x4000, 0x8000));
    format.SetLineAlignment(ToStringAlignment(text->GetVAlign(), 0x1000, 0x2000));
    const Gdiplus::StringFormat pointFormat(0x4800);  // each character from its own point
    const Gdiplus::SolidBrush ink(Gdiplus::Color(0xFF000000u));
    // The width leaves out the scroll bar's strip, because that decides where lines break. The
    // height matters for middle and bottom alignment, which place the text within it: a fixed
    // 10000 when IsAutoLineBreak() holds, else the height drawn.
    const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(rc.Width() - scrollWidth),
                                text->IsAutoLineBreak() ? 10000.0f : static_cast<Gdiplus::REAL>(drawHeight));
    const CString title = text->GetTitle();
    if (text->GetSegments().empty()) {
        graphics.DrawString(title.GetString(), title.GetLength(), &font, layout, &format, &ink);
    } else {
        // The whole title is measured first because the segments start at the corner of its box.
        // For centred text that corner depends on the widest line, which may be far below the rows
        // in view.
        Gdiplus::RectF box;
        graphics.MeasureString(title.GetString(), title.GetLength(), &font, layout, &format, &box);
        float left = box.X;
        float top = box.Y;
        for (const CDuiText::Segment& segment : text->GetSegments()) {
            // The colour is read as hexadecimal and made opaque by the OR, so D03030 becomes
            // 0xFFD03030. A key: colour would be read as 0 and come out black, so this helper is
            // meant for titles whose tags are plain hex.
            const Gdiplus::SolidBrush brush(
                Gdiplus::Color(0xFF000000u | std::wcstoul(segment.color.GetString(), nullptr, 16)));
            for (int i = 0; i < segment.text.GetLength(); ++i) {
                const wchar_t character = segment.text[i];
                Gdiplus::RectF glyph;
                graphics.MeasureString(&character, 1, &font, Gdiplus::PointF(left, top), &pointFormat,
                                       &glyph);
                // The check comes before drawing, so a character that does not fit is drawn whole
                // on the next row and never split. In a label 200 wide a character 12 wide at 192
                // would end at 204, so it goes back to box.X, not to 0, and one character height
                // down. Only the measured width and height are used, so measuring at the old point
                // does no harm.
                if (left + glyph.Width > rc.Width()) {
                    left = box.X;
                    top += glyph.Height;
                }
                graphics.DrawString(&character, 1, &font, Gdiplus::PointF(left, top), &pointFormat, &brush);
                left += glyph.Width;
            }
        }
    }
    // Everything outside the text area, the scroll bar's strip included, stays white here.
    // Comparisons must therefore leave that strip out by passing the same scrollWidth to
    // DifferingPixels.
    canvas.Fill(kWhite);
    // Copies the rows from the scroll offset on to the label's place on the canvas. `whole` has
    // its origin at the label's corner, hence rc.left and rc.top are added on one side only.
    for (int y = 0; y < rc.Height() && offset + y < drawHeight; ++y) {
        for (int x = 0; x < rc.Width() - scrollWidth; ++x) {
            canvas.Set(rc.left + x, rc.top + y, whole.At(x, offset + y));
        }
    }
}

// Pixels of the label's text area (the scroll bar left out) that differ.
int DifferingPixels(const PixelCanvas& a, const PixelCanvas& b, CDuiText* text, int scrollWidth) {
    // The comparison is exact, with no tolerance for any channel. Both canvases must cover the
    // label's rectangle, which is read from the label as it is now, so this has to run before the
    // label is removed from its host.
    const CRect rc(text->GetRect());
    int differing = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right - scrollWidth; ++x) {
            differing += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// The parent of the labels: marks a child's rendering stale when it asks for
// a repaint with re-rendering, as panels do, and counts the requests.
class TextHost : public CControlBase {
public:
    TextHost() : CControlBase(nullptr, nullptr) { StoreRect(RECT{0, 0, 400, 300}); }
    int OnControlUpdate(int, int, int, int, BOOL update, CControlBase* child) override {
        // Every request is counted, also one that asks for no re-rendering or names no child. Only
        // the marking below depends on those two.
        ++requests;
        if (update && child != nullptr) {
            // SetUpdate(FALSE) is the call that makes the next Draw render the child again. Tests
            // that change a label in a way that may not reach the host, such as setting a scroll
            // position on the bar, make the same call by hand.
            child->SetUpdate(FALSE);
        }
        return 0;
    }
    // Runs on from the label's creation, since applying attributes can ask for repaints too. A
    // test that counts sets it to 0 just before the calls it is about.
    int requests = 0;
};

// Gives each test a program folder with skins and a resource table, a DuiSystem on top of it and a
// host for the labels. Tests build labels with MakeText, draw them with Paint or PaintOver and
// then probe the canvas.
class DuiTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder and its files are written before DuiSystem is built, so that the names in the
        // resource table are there for the first label that asks for them.
        m_folder.MakeFolder("Log");
        m_folder.Write("skins/scroll.png", test::AsString(test::MakeSolidPng(48, 36, kScrollBlue)));
        // The image is 14 pixels high, and that is the arrow length the attribute test expects
        // from the scroll bar. Changing its size means changing that number too.
        m_folder.Write("skins/arrow.png", test::AsString(test::MakeSolidPng(56, 14, 0xFF808080u)));
        m_folder.Write("xml/resource.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<root>
<res type="img" name="IDB_SCROLL_V_NORMAL" file="skins\scroll.png"/>
<res type="img" name="IDB_SCROLL_ARROW_UP" file="skins\arrow.png"/>
<res type="img" name="IDB_SCROLL_ARROW_DOWN" file="skins\arrow.png"/>
<res type="str" name="STOCK" value="2330"/>
</root>
)");
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }

    // A label under the host with its attributes applied in order, "pos" last.
    CDuiText* MakeText(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& attributes) {
        // The label is told its parent and is also added to it. Both are needed for the round trip
        // in which a change reaches TextHost::OnControlUpdate and comes back as SetUpdate(FALSE).
        auto* text = new CDuiText(nullptr, &m_host);
        m_host.AddControl(text);
        // Set before the listed attributes, so a fontname in the list replaces it;
        // ALongLabelShowsTheRowsOfItsWholeTitle uses this to get another font.
        text->SetAttribute(L"fontname", L"微軟正黑體", TRUE);
        for (const auto& [name, value] : attributes) {
            text->SetAttribute(name, value, TRUE);
        }
        return text;
    }
    // Paints the label as its dialog would: background first, then the label.
    void Paint(CControlBase* control, PixelCanvas& canvas, std::uint32_t background = kWhite) {
        canvas.Fill(background);
        PaintOver(control, canvas);
    }
    // Leaves what is on the canvas in place. Tests of see-through labels paint their own parent
    // first and then call this, where Paint would cover that parent with one colour.
    static void PaintOver(CControlBase* control, PixelCanvas& canvas) {
        CDC dc;
        dc.Attach(canvas.Dc());
        control->Draw(dc, CRect(0, 0, canvas.Width(), canvas.Height()));
        // The canvas owns its device context. Without the detach the CDC would delete that context
        // when it goes out of scope, and later probes and paints would have nothing to work on.
        dc.Detach();
    }

    // Declared before the host, so it is destroyed after it: the skin files outlive the host that
    // the labels hang on.
    ToolkitProgramFolder m_folder;
    TextHost m_host;
};

TEST_F(DuiTextTest, MarkupSplitsTheTitleIntoColouredSegments) {
    struct Case {
        const wchar_t* raw;
        const wchar_t* title;
        std::vector<std::pair<std::wstring, std::wstring>> segments;
    };
    // A tag is `<#` or `<key:`, then at least one character of a name, then `>`. Once a title has
    // a tag, only the text that follows tags is kept, each piece up to the next tag or the end of
    // its line. A title without any tag stays as it is and has no segments.
    const Case cases[] = {
        {L"<#FF0000>Buy<#00FF00>Sell", L"BuySell", {{L"FF0000", L"Buy"}, {L"00FF00", L"Sell"}}},
        {L"Price <#FF0000>up", L"up", {{L"FF0000", L"up"}}},  // text before the first tag is dropped
        {L"plain text", L"plain text", {}},
        {L"<#FF0000>", L"", {{L"FF0000", L""}}},
        {L"<key:Text/Red>Alert<#80112233>x", L"Alertx", {{L"key:Text/Red", L"Alert"}, {L"80112233", L"x"}}},
        {L"<#FF0000>a<b>c", L"a<b>c", {{L"FF0000", L"a<b>c"}}},  // not a colour tag: text
        {L"<#FF0000>one\ntwo<#00FF00>z",
         L"onez",
         {{L"FF0000", L"one"}, {L"00FF00", L"z"}}},  // to the line end
        {L"<#GG>x", L"x", {{L"GG", L"x"}}},          // letters and digits, unchecked
        {L"<#>x", L"<#>x", {}},
        {L"<key:>x", L"<key:>x", {}},
    };
    CDuiText* text = MakeText({});
    // The same label takes all titles in turn, so "plain text" after a coloured title also checks
    // that the former segments are cleared.
    for (const Case& c : cases) {
        const std::string label = platform::ToUtf8(c.raw);
        text->SetTitle(c.raw);
        EXPECT_EQ(std::wstring(text->GetTitle().GetString()), c.title) << label;
        // The raw title keeps the tags and the dropped words, while GetTitle holds only what is
        // shown.
        EXPECT_EQ(text->GetRawTitle(), CString(c.raw)) << label;
        std::vector<std::pair<std::wstring, std::wstring>> segments;
        for (const CDuiText::Segment& segment : text->GetSegments()) {
            segments.emplace_back(segment.color.GetString(), segment.text.GetString());
        }
        // One comparison of whole lists covers the number of segments, their order, and the colour
        // and text of each.
        EXPECT_EQ(segments, c.segments) << label;
    }
}

// What decides about a repaint is the raw title. Comparing the visible text would miss a change of
// colour alone, as the third title shows.
TEST_F(DuiTextTest, SettingTheSameRawTitleDoesNotRepaint) {
    CDuiText* text = MakeText({{L"pos", L"0,0,200,40"}});
    m_host.requests = 0;
    text->SetTitle(L"<#FF0000>a");
    EXPECT_EQ(m_host.requests, 1);
    text->SetTitle(L"<#FF0000>a");
    EXPECT_EQ(m_host.requests, 1);
    text->SetTitle(L"<#00FF00>a");  // the same words in another colour
    EXPECT_EQ(m_host.requests, 2);
    // The bracketed name is looked up in the resource table, where STOCK is 2330, and the markup
    // still applies: the visible title is the looked-up text without its tag.
    EXPECT_EQ(text->SetAttribute(L"title", L"<#FF0000>[STOCK]", TRUE), 1);
    EXPECT_EQ(text->GetTitle(), CString(L"2330"));
}

TEST_F(DuiTextTest, AttributesAnswerAsTheirBaseAndTheirOwnRulesSay) {
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        // The same attribute can answer differently by this flag: crhover with a value returns 1
        // while loading and 0 afterwards.
        BOOL loading;
        HRESULT result;
    };
    // The rows run in order on one label, so later ones see what earlier ones set. The three
    // img-scroll rows, an empty value, an unknown skin name and a file that does not exist, must
    // all fail and leave the label without a scroll image; the check after the loop depends on it.
    const Case cases[] = {
        {L"crhover", L"", TRUE, E_FAIL},
        {L"crhover", L"FF0000", TRUE, 1},
        {L"crhover", L"FF0000", FALSE, 0},
        {L"crshadow", L"", TRUE, E_FAIL},
        {L"crback", L"", TRUE, E_FAIL},
        {L"crback", L"3060C0", FALSE, 0},
        {L"crtext", L"", TRUE, 1},
        {L"crmark", L"00FF00", FALSE, 1},
        {L"img-scroll", L"", TRUE, E_FAIL},
        {L"img-scroll", L"skin:IDB_NONE", TRUE, E_FAIL},
        {L"img-scroll", L"skins\\gone.png", TRUE, E_FAIL},
        {L"scroll-width", L"12", FALSE, 1},
        {L"single-line", L"1", FALSE, 1},
        {L"mask", L"[STOCK]", FALSE, 1},
        {L"bk-transparent", L"40", FALSE, 1},
        {L"normal_scroll_skin", L"0", TRUE, 1},
        {L"adaptive-size", L"true", FALSE, 1},
        {L"valign", L"center", TRUE, E_FAIL},
        {L"crunknown", L"1", TRUE, E_FAIL},
        {L"title", L"x", FALSE, 0},
    };
    CDuiText* text = MakeText({});
    for (const Case& c : cases) {
        EXPECT_EQ(text->SetAttribute(c.name, c.value, c.loading), c.result)
            << platform::ToUtf8(c.name) << "=" << platform::ToUtf8(c.value);
    }
    EXPECT_FALSE(text->IsScrollEnabled()) << "no scroll image loaded yet";

    // Turning this skin on is enough to enable scrolling, without an img-scroll of its own.
    EXPECT_EQ(text->SetAttribute(L"normal_scroll_skin", L"1", TRUE), 1);
    EXPECT_TRUE(text->IsScrollEnabled());
    EXPECT_EQ(text->GetScrollBar()->GetArrowLength(), 14);
    text->SetRect(10, 10, 210, 110);
    // The bar sits at the right edge over the full height of the label: 210 - 10 = 200 for its
    // left side. The scroll-width of 12 from the table above no longer applies once
    // normal_scroll_skin is on.
    EXPECT_EQ(CRect(text->GetScrollBar()->GetRect()), CRect(200, 10, 210, 110)) << "scroll width 10";

    EXPECT_STREQ(text->GetClassName(), L"text");
    // A label answers to its own class name and to those of its bases, but not to that of the
    // scroll bar it contains.
    for (const wchar_t* name : {L"text", L"controlfont", L"control"}) {
        EXPECT_TRUE(text->IsClassName(name));
    }
    EXPECT_FALSE(text->IsClassName(L"scroll"));
    // This label is made by its tag name and never added to the host, so the test owns it and the
    // smart pointer deletes it.
    std::unique_ptr<CControlBase> made(DuiSystem::CreateControlByName(L"text", nullptr, &m_host));
    EXPECT_NE(dynamic_cast<CDuiText*>(made.get()), nullptr);
}

TEST_F(DuiTextTest, SegmentsAreDrawnSideBySideEachInItsColour) {
    CDuiText* text = MakeText({{L"fontwidth", L"28"}, {L"pos", L"10,10,390,60"}});
    text->SetTitle(L"Ignored <#FF0000>MMM<#00A000>MMM");
    PixelCanvas canvas(400, 80);
    Paint(text, canvas);
    // The red and green inks are far enough apart in all channels that no pixel counts for both,
    // so the two boxes can be compared edge against edge.
    const RECT red = BoundsOf(canvas, IsRed);
    const RECT green = BoundsOf(canvas, IsGreen);
    ASSERT_GT(red.right, red.left) << "red ink";
    ASSERT_GT(green.right, green.left) << "green ink";
    // Right edges are exclusive, so equality would already mean the two words touch. The extra
    // pixel allows for smoothed edges that overlap by one column.
    EXPECT_LE(red.right, green.left + 1) << "the red word comes first";
    EXPECT_LT(green.left - red.right, 12) << "run together";
    // The label begins at 10. Had "Ignored " been drawn or had it taken up room, the first red
    // pixel would lie much further right at this font size.
    EXPECT_LT(red.left, 20) << "the words before the first tag are not shown";
    EXPECT_GE(red.top, 10);
    EXPECT_LE(green.bottom, 60);
}

TEST_F(DuiTextTest, SegmentCharactersAdvanceByTheirWholeWidth) {
    // A segment takes as much room as the same text drawn plain: each
    // character starts where the one before it ends, none overlaps.
    CDuiText* marked = MakeText({{L"fontwidth", L"28"}, {L"pos", L"10,10,390,60"}});
    marked->SetTitle(L"<#FF0000>MWMW");
    CDuiText* plain = MakeText({{L"fontwidth", L"28"}, {L"crtext", L"FF000000"}, {L"pos", L"10,10,390,60"}});
    plain->SetTitle(L"MWMW");
    PixelCanvas red(400, 80);
    Paint(marked, red);
    PixelCanvas dark(400, 80);
    Paint(plain, dark);
    const RECT redInk = BoundsOf(red, IsRed);
    const RECT darkInk = BoundsOf(dark, IsDark);
    // Without this check two empty canvases would pass, since the widths of two empty boxes are
    // both 0.
    ASSERT_GT(darkInk.right - darkInk.left, 60);
    // Compares widths instead of positions. The few pixels of slack are for the different edge
    // pixels that IsRed and IsDark let through; characters that overlapped or were spaced out
    // would add up to more over four wide letters.
    EXPECT_NEAR(redInk.right - redInk.left, darkInk.right - darkInk.left, 3);
}

TEST_F(DuiTextTest, TheMaskIsDrawnInTheMarkColourBetweenItsNeighbours) {
    CDuiText* text = MakeText(
        {{L"fontwidth", L"24"}, {L"crtext", L"FF000000"}, {L"mask", L"[STOCK]"}, {L"pos", L"10,10,390,50"}});
    // The mask is given as [STOCK], which the resource table turns into 2330, so the highlight has
    // to land on these four digits.
    text->SetTitle(L"Buy 2330 now");
    PixelCanvas canvas(400, 60);
    Paint(text, canvas);
    const RECT mark = BoundsOf(canvas, IsMarkOrange);
    ASSERT_GT(mark.right, mark.left) << "the mask in the mark colour";
    // The box of the marked digits splits the canvas into three parts by column. Dark ink is
    // required on both sides and forbidden between them, which shows that the digits are drawn
    // once, in the mark colour, and not on top of black ones.
    const int darkBefore = canvas.Count(RECT{0, 0, mark.left, 60}, IsDark);
    const int darkAfter = canvas.Count(RECT{mark.right, 0, 400, 60}, IsDark);
    const int darkInside = canvas.Count(mark, IsDark);
    EXPECT_GT(darkBefore, 20) << "\"Buy \" before it";
    EXPECT_GT(darkAfter, 20) << "\" now\" after it";
    EXPECT_EQ(darkInside, 0);
}

TEST_F(DuiTextTest, LongTextWrapsAtTheControlWidth) {
    CDuiText* text = MakeText({{L"fontwidth", L"16"}, {L"crtext", L"FF000000"}, {L"pos", L"10,10,130,200"}});
    text->SetTitle(L"Market open, volumes rising across all sectors today");
    PixelCanvas canvas(300, 220);
    Paint(text, canvas);
    const RECT ink = BoundsOf(canvas, IsDark);
    // The right edge is exclusive, so 130 means that the last inked column is at most 129, the
    // label's own last column.
    EXPECT_LE(ink.right, 130) << "nothing past the right edge";
    EXPECT_GT(ink.bottom - ink.top, 3 * 16) << "several lines";
    EXPECT_GT(text->GetTextHeight(), 3 * 16);
}

TEST_F(DuiTextTest, TallTextShowsTheScrollBarAndTheWheelMovesTheTextByARow) {
    const std::wstring lines = TextNumberedLines(L"Line ", L"\n", 12);
    CDuiText* text = MakeText({{L"fontwidth", L"16"},
                               {L"crtext", L"FF000000"},
                               {L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                               {L"pos", L"10,10,210,110"}});
    // Twelve lines at font size 16 need well over the label's 100 rows, so the scroll bar has to
    // come up.
    text->SetTitle(lines.c_str());
    PixelCanvas canvas(300, 130);
    Paint(text, canvas);
    CDuiScrollVertical* bar = text->GetScrollBar();
    const int height = text->GetTextHeight();
    ASSERT_GT(height, 100);
    EXPECT_TRUE(bar->GetVisible());
    // The bar's range is the full height of the text, not the part that is hidden. Positions
    // therefore have to be scaled before they are used as pixel offsets.
    EXPECT_EQ(bar->GetScrollMaxRange(), height);
    EXPECT_EQ(text->GetStoredTextHeight(), height);
    // With img-scroll and no scroll-width the bar is 8 wide: 210 - 8 = 202. The text area is then
    // columns 10 to 201, which gives the 192 used below.
    EXPECT_EQ(CRect(bar->GetRect()), CRect(202, 10, 210, 110));
    EXPECT_GT(canvas.Count(RECT{202, 10, 210, 110}, [](std::uint32_t p) { return p == kScrollBlue; }), 20)
        << "the thumb";
    EXPECT_EQ(canvas.Count(RECT{0, 0, 202, 130}, [](std::uint32_t p) { return p == kScrollBlue; }), 0);

    // One notch down: one row (40) of the range; the text moves up by
    // (height - 100) x 40 / height pixels.
    std::vector<std::uint32_t> before;
    for (int y = 10; y < 110; ++y) {
        for (int x = 10; x < 202; ++x) {
            before.push_back(canvas.At(x, y));
        }
    }
    // The second argument is the direction: 1 moves down and 0 moves up, as the positions checked
    // after each call show.
    EXPECT_TRUE(text->OnScroll(TRUE, 1, CPoint(50, 50), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 40);
    Paint(text, canvas);
    // Rounded down as in PaintExpectedRows: a text 240 high would move by 140 x 40 / 240 = 23
    // pixels.
    const int offset = (height - 100) * 40 / height;
    ASSERT_GT(offset, 0);
    int mismatched = 0;
    // Stops short of the bottom by `offset` rows. Those rows have just come into view and have no
    // counterpart in the first picture.
    for (int y = 10; y < 110 - offset; ++y) {
        for (int x = 10; x < 202; ++x) {
            mismatched += canvas.At(x, y) != before[(y + offset - 10) * 192 + (x - 10)] ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatched, 0) << "every row moved up by " << offset;

    // Back up past the top: clamped at 0, the text in its first place.
    EXPECT_TRUE(text->OnScroll(TRUE, 0, CPoint(50, 50), 1));
    EXPECT_TRUE(text->OnScroll(TRUE, 0, CPoint(50, 50), 1));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
}

TEST_F(DuiTextTest, AScrolledLabelShowsTheRowsOfItsWholeTextFromTheScrollOffset) {
    struct Case {
        const char* name;
        std::wstring title;
        // Selects between the two layout heights in PaintExpectedRows, the fixed one and the one
        // that follows the drawn height. The rows shown must agree with the expected ones under
        // both.
        const wchar_t* autoChangeLine;
    };
    const Case cases[] = {
        {"plain", Statement(40), L"true"},
        {"plain in the label's height", Statement(40), L"false"},
        {"coloured", ColouredStatement(900), L"true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDuiText* text = MakeText({{L"fontwidth", L"13"},
                                   {L"crtext", L"FF000000"},
                                   {L"crback", L"FFF4F4F4"},
                                   {L"auto-changeline", c.autoChangeLine},
                                   {L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                                   {L"pos", L"20,15,240,175"}});
        text->SetTitle(c.title.c_str());
        PixelCanvas shown(300, 200);
        PixelCanvas expected(300, 200);
        CDuiScrollVertical* bar = text->GetScrollBar();
        Paint(text, shown);
        ASSERT_TRUE(bar->GetVisible());
        const int maximum = bar->GetScrollMaxRange();
        // The start, one wheel row, two places that are in general not whole wheel rows, and the
        // end. The places in between catch offsets rounded differently from the expected ones, and
        // the end catches a last row that is cut or missing.
        for (const int position : {0, 40, maximum / 3, maximum / 2 + 7, maximum}) {
            bar->SetScrollCurrentPos(position);
            // The position was set on the bar itself, not through OnScroll, so the label's
            // rendering is marked stale by hand. Otherwise the next paint could show the former
            // rows.
            text->SetUpdate(FALSE);
            Paint(text, shown);
            PaintExpectedRows(expected, text, 0xFFF4F4F4u, 8);
            EXPECT_EQ(DifferingPixels(shown, expected, text, 8), 0) << "at " << position;
            // Keeps two blank pictures from counting as equal. Red is added for the coloured case,
            // which has no black ink.
            EXPECT_GT(
                shown.Count(RECT{20, 15, 232, 175}, IsDark) + shown.Count(RECT{20, 15, 232, 175}, IsRed), 100)
                << "text shows at " << position;
        }
        // A new text at the same place: its rows, not the last text's.
        text->SetTitle((c.title + L"尾").c_str());
        // `maximum` still belongs to the former text. That is fine here, as any position in the
        // middle will do and PaintExpectedRows reads the bar's range and position afresh.
        bar->SetScrollCurrentPos(maximum / 2);
        Paint(text, shown);
        PaintExpectedRows(expected, text, 0xFFF4F4F4u, 8);
        EXPECT_EQ(DifferingPixels(shown, expected, text, 8), 0) << "after the text changed";
        m_host.RemoveControl(text);
    }
}

TEST_F(DuiTextTest, RepaintingALongLabelLaysNothingOutAgainAndDrawsOnlyTheCharactersInView) {
    struct Case {
        const char* name;
        std::wstring title;
        // Coloured characters are drawn one by one: about 8 rows of 20 in
        // view (0: a plain title goes to the renderer whole, clipped to the
        // rows in view).
        std::uint64_t mostCharacters;
    };
    const Case cases[] = {
        {"plain", Statement(150), 0},
        {"coloured", ColouredStatement(3000), 20 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDuiText* text = MakeText({{L"fontwidth", L"13"},
                                   {L"crtext", L"FF000000"},
                                   {L"auto-changeline", L"true"},
                                   {L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                                   {L"pos", L"10,10,210,110"}});
        text->SetTitle(c.title.c_str());
        PixelCanvas canvas(300, 130);
        Paint(text, canvas);
        ASSERT_GT(text->GetTextHeight(), 1000);
        for (int step = 0; step < 3; ++step) {
            // The counters are running totals shared by all labels, so each step takes a reading
            // first and looks only at the difference. No other label may be painted or measured in
            // between.
            const auto laidOut = platform::gdi::TextCharactersLaidOut();
            const auto drawn = platform::gdi::TextLinesDrawn();
            ASSERT_TRUE(text->OnScroll(TRUE, 1, CPoint(50, 50), 1));
            Paint(text, canvas);
            // Scrolling changes which rows are visible but not where lines break, so the layout of
            // the first paint must be used again.
            EXPECT_EQ(platform::gdi::TextCharactersLaidOut() - laidOut, 0u) << "step " << step;
            const auto lines = platform::gdi::TextLinesDrawn() - drawn;
            // Something must have been drawn. If the paint had been skipped, the check above would
            // hold for no good reason.
            EXPECT_GT(lines, 0u);
            if (c.mostCharacters > 0) {
                // For the coloured title 20 x 20 = 400 characters are allowed out of 3000, enough
                // for the rows partly in view and far below the whole text.
                EXPECT_LE(lines, c.mostCharacters) << "step " << step;
            }
        }
        m_host.RemoveControl(text);
    }
}

TEST_F(DuiTextTest, RepaintingAMaskedOrFittedLabelLaysNothingOutAgainAndAChangeShowsAsOnAFreshLabel) {
    using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;
    // One change in two forms: `apply` makes it on a label that is already painted, and
    // `attribute` is what gives a new label the same state. Both must describe the same result,
    // such as SetFont with 17 and fontwidth 17.
    struct Change {
        const char* what;
        std::function<void(CDuiText*)> apply;
        std::pair<std::wstring, std::wstring> attribute;  // what a fresh label is made with
    };
    struct Case {
        const char* name;
        Attributes attributes;  // "pos" last
        std::vector<Change> changes;
    };
    // The returned function keeps the two pointers, not copies of the text, so it is to be used
    // with string literals. It marks the rendering stale itself, whereas the title, width and font
    // changes do not: for those the label has to ask for its own repaint.
    const auto restyle = [](const wchar_t* name, const wchar_t* value) {
        return [name, value](CDuiText* text) {
            text->SetAttribute(name, value, FALSE);
            text->SetUpdate(FALSE);
        };
    };
    const Case cases[] = {
        {"mask",
         {{L"fontwidth", L"14"},
          {L"mask", L"news"},
          {L"crshadow", L"FF808080"},
          {L"crhover", L"FF0000"},
          {L"pos", L"10,10,210,40"}},
         {{"mask", restyle(L"mask", L"quotes"), {L"mask", L"quotes"}},
          {"font",
           [](CDuiText* text) { text->SetFont(text->GetFontFace(), 17, 0); },
           {L"fontwidth", L"17"}}}},
        {"adaptive",
         {{L"fontwidth", L"24"},
          {L"adaptive-size", L"true"},
          {L"crshadow", L"FF808080"},
          {L"crhover", L"FF0000"},
          {L"pos", L"10,10,160,40"}},
         {{"align", restyle(L"align", L"center"), {L"align", L"center"}},
          {"font",
           [](CDuiText* text) { text->SetFont(text->GetFontFace(), 30, 0); },
           {L"fontwidth", L"30"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attributes attributes = c.attributes;
        // Reads `attributes` by reference, so a label made later gets all changes recorded up to
        // then. The pointers lead into those strings and are used only within this call, before
        // the list is altered again.
        const auto make = [&](const std::wstring& title) {
            std::vector<std::pair<const wchar_t*, const wchar_t*>> pointers;
            for (const auto& [name, value] : attributes) {
                pointers.emplace_back(name.c_str(), value.c_str());
            }
            CDuiText* made = MakeText(pointers);
            made->SetTitle(title.c_str());
            return made;
        };
        std::wstring title = L"Market news of the day";
        CDuiText* text = make(title);
        PixelCanvas canvas(400, 60);
        Paint(text, canvas);
        const auto laidOut = platform::gdi::TextCharactersLaidOut();
        // Made again, under the pointer (the hover colour) and after it left.
        for (const CPoint pointer : {CPoint(300, 50), CPoint(50, 25), CPoint(300, 50)}) {
            text->OnMouseMove(0, pointer);
            text->SetUpdate(FALSE);
            Paint(text, canvas);
        }
        EXPECT_EQ(platform::gdi::TextCharactersLaidOut() - laidOut, 0u);

        std::vector<Change> changes = c.changes;
        // Title and width are changed first in both cases, then the case's own attributes. Changes
        // add up: the font step also has the new title, the new width and the mask or alignment
        // set before it.
        changes.insert(
            changes.begin(),
            {{"title", [&title](CDuiText* label) { label->SetTitle(title.c_str()); }, {}},
             {"width", [](CDuiText* label) { label->SetRect(10, 10, 260, 40); }, {L"pos", L"10,10,260,40"}}});
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            if (std::string(change.what) == "title") {
                // Has to happen before apply() runs, because the title change holds a reference to
                // this variable. The fresh label below is made with the same new value.
                title = L"Market news and the quotes of the day";
            }
            change.apply(text);
            // Records the change for the fresh label. fontwidth and pos are in the list and are
            // replaced; align is not, so it is inserted. An empty name stands for the title, which
            // is handed over separately.
            if (!change.attribute.first.empty()) {
                const auto found = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) {
                    return a.first == change.attribute.first;
                });
                if (found != attributes.end()) {
                    found->second = change.attribute.second;
                } else {
                    attributes.insert(attributes.end() - 1, change.attribute);  // before "pos"
                }
            }
            Paint(text, canvas);
            CDuiText* fresh = make(title);
            PixelCanvas made(400, 60);
            Paint(fresh, made);
            EXPECT_EQ(DifferingPixels(canvas, made, fresh, 0), 0);
            m_host.RemoveControl(fresh);
        }
        m_host.RemoveControl(text);
    }
}

TEST_F(DuiTextTest, AScrolledSeeThroughLabelShowsTheSameRowsHoweverItGotThere) {
    // A parent whose rows all differ.
    const auto paintParent = [](PixelCanvas& target) {
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x) {
                // Green is the row number and blue is 255 minus it, so row 100 is 0xFF00649B. No
                // two of the 160 rows are alike, and a background taken from another row shows up
                // as a difference.
                target.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(y) << 8 | (255 - y));
            }
        }
    };
    const std::wstring lines = TextNumberedLines(L"row ", L"\n", 12);
    for (const wchar_t* transparency : {L"0", L"50", L"100"}) {
        SCOPED_TRACE(platform::ToUtf8(transparency));
        const auto make = [&] {
            CDuiText* made = MakeText({{L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                                       {L"bk-transparent", transparency},
                                       {L"pos", L"10,60,110,110"}});
            made->SetTitle(lines.c_str());
            return made;
        };
        // Reaches each position by single wheel steps with a paint after each one, while the fresh
        // labels below jump there. Any background or text left over from an earlier step would
        // make the two differ.
        CDuiText* text = make();
        PixelCanvas canvas(200, 160);
        paintParent(canvas);
        PaintOver(text, canvas);
        // Wheel steps down to the end, each against a label scrolled there at once.
        for (int step = 0; step < 40 && text->GetScrollBar()->GetScrollCurrentPos() <
                                            text->GetScrollBar()->GetScrollMaxRange();
             ++step) {
            ASSERT_TRUE(text->OnScroll(TRUE, 1, CPoint(50, 80), 1));
            // The parent is painted again before each draw. A see-through label would otherwise be
            // drawn over its own last picture, which differs from what a dialog would put beneath
            // it.
            paintParent(canvas);
            PaintOver(text, canvas);
            CDuiText* fresh = make();
            PixelCanvas made(200, 160);
            paintParent(made);
            PaintOver(fresh, made);
            fresh->GetScrollBar()->SetScrollCurrentPos(text->GetScrollBar()->GetScrollCurrentPos());
            fresh->SetUpdate(FALSE);
            paintParent(made);
            PaintOver(fresh, made);
            // The scroll width of 0 includes the bar in the comparison, so the thumb has to be in
            // the same place as well.
            EXPECT_EQ(DifferingPixels(canvas, made, text, 0), 0) << "step " << step;
            m_host.RemoveControl(fresh);
        }
        m_host.RemoveControl(text);
    }
}

TEST_F(DuiTextTest, ALabelTallerThanABitmapMayBeShowsItsLastRowsAtTheEnd) {
    const std::wstring lines = TextNumberedLines(L"第 ", L" 行\n", 800);
    CDuiText* text = MakeText({{L"fontwidth", L"40"},
                               {L"crtext", L"FF000000"},
                               {L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                               {L"pos", L"10,10,310,210"}});
    text->SetTitle(lines.c_str());
    PixelCanvas canvas(400, 260);
    Paint(text, canvas);
    // Makes sure the text is past the largest value a signed 16-bit size can hold, 32767. With a
    // smaller text the rest of the test would prove nothing.
    ASSERT_GT(text->GetTextHeight(), 32767);
    text->GetScrollBar()->SetScrollCurrentPos(text->GetScrollBar()->GetScrollMaxRange());
    text->SetUpdate(FALSE);
    Paint(text, canvas);
    // Rows of text on the parent's white: ink, and white between the lines.
    const RECT area{10, 10, 300, 210};
    EXPECT_GT(canvas.Count(area, IsDark), 200);
    // The area has 290 x 200 = 58000 pixels and over a third must stay white. An area filled with
    // black would pass the first check but not this one.
    EXPECT_GT(canvas.Count(area, [](std::uint32_t p) { return p == kWhite; }), 290 * 200 / 3);
}

// One word of `letters` letters: "abab...".
std::wstring LongWord(int letters) {
    // The word has no spaces, so lines can only be broken inside it. A length of 5 gives "ababa"
    // and a length of 0 gives an empty string.
    std::wstring word(static_cast<std::size_t>(letters), L'a');
    for (std::size_t i = 1; i < word.size(); i += 2) {
        word[i] = L'b';
    }
    return word;
}

std::wstring Repeat(const wchar_t* piece, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// Mixed Arabic, Hebrew, Thai and Latin words, each `(` of which pairs with a
// `)` thousands of letters on.
std::wstring BracketedMixedWords() {
    // The words are taken in turn, so the direction of writing changes every few words and again
    // at the start of each round of eight.
    const wchar_t* words[] = {L"مرحبا", L"שלום", L"สวัสดี", L"quote", L"بالعالم", L"עולם", L"ภาษา", L"2330"};
    std::wstring text;
    for (int i = 0; i < 900; ++i) {
        // In each run of 300 words the first four carry an opening bracket and the last four a
        // closing one. The pairs nest: the bracket before word 0 belongs to the one after word
        // 299, the one before word 1 to the one after word 298.
        if (i % 300 < 4) {
            text += L"(";
        }
        text += words[i % 8];
        if (i % 300 >= 296) {
            text += L")";
        }
        text += L" ";
    }
    return text;
}

// A long title (past 2,048 characters) shows the rows of the whole title
// laid out, in any alignment, scrolling or not: segments start at the
// corner of the whole title's box, brackets pair as the whole paragraph
// pairs them, and its scroll bar shows as for a taller text. Asked for its
// text height afterwards it shows the same rows.
TEST_F(DuiTextTest, ALongLabelShowsTheRowsOfItsWholeTitle) {
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
        std::wstring title;
        int scrollWidth = 0;
        // With 3 and a scroll range of 1000 the position is 1000 x 3 / 8 = 375. At 0 the label is
        // left where its first paint put it.
        int scrollTo = 0;  // in eighths of the scroll range
    };
    // Each title is over the 2,048 characters: the long words have 2500 letters, the coloured one
    // 700 x 4 = 2800 visible characters and the words for auto-changeline 500 x 6 = 3000.
    const Case cases[] = {
        {"one long word", {{L"pos", L"10,10,210,30"}}, LongWord(2500)},
        {"one long word, centred, three lines",
         {{L"align", L"center"}, {L"pos", L"10,10,210,55"}},
         LongWord(2500)},
        {"coloured", {{L"pos", L"10,10,210,30"}}, Repeat(L"<#FF0000>ab<#208040>ab", 700)},
        {"words, auto-changeline",
         {{L"auto-changeline", L"true"}, {L"pos", L"10,10,160,50"}},
         Repeat(L"ab cd ", 500)},
        // Segments start at the corner of the whole title's box, whose
        // widest line comes after the rows shown.
        {"coloured, centred, the widest line last",
         {{L"align", L"center"}, {L"pos", L"10,10,210,30"}},
         Repeat(L"<#FF0000>abcdefghijklmn ", 200) + Repeat(L"<#208040>ab ", 100)},
        {"coloured, centred, long words then short ones",
         {{L"align", L"center"}, {L"valign", L"top"}, {L"single-line", L"0"}, {L"pos", L"10,10,210,40"}},
         Repeat(L"<#FF0000>abcdefghijklmnopqrst ", 150) + Repeat(L"<#208040>ab ", 200)},
        {"right to left words and brackets that pair far on",
         {{L"pos", L"10,10,116,98"}},
         BracketedMixedWords()},
        {"one long word in the middle", {{L"valign", L"middle"}, {L"pos", L"10,10,210,30"}}, LongWord(2500)},
        {"one long word at the bottom", {{L"valign", L"bottom"}, {L"pos", L"10,10,210,30"}}, LongWord(2500)},
        {"one long word scrolled",
         {{L"normal_scroll_skin", L"1"}, {L"pos", L"10,10,210,30"}},
         LongWord(2500),
         10,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {{L"fontname", L"DejaVu Sans"},
                                                                             {L"fontwidth", L"12"},
                                                                             {L"crtext", L"FF000000"},
                                                                             {L"crback", L"FFF4F4F4"}};
        // The case's attributes follow the common ones, which lets them replace those and keeps
        // the case's "pos" last.
        attributes.insert(attributes.end(), c.attributes.begin(), c.attributes.end());
        CDuiText* text = MakeText(attributes);
        text->SetTitle(c.title.c_str());
        PixelCanvas shown(240, 110);
        PixelCanvas expected(240, 110);
        Paint(text, shown);
        // Expected in every case, although only the last one sets a scroll skin. In the others the
        // bar takes no width from the text, which is why their scrollWidth is 0.
        EXPECT_TRUE(text->GetScrollBar()->GetVisible());
        if (c.scrollTo > 0) {
            CDuiScrollVertical* bar = text->GetScrollBar();
            bar->SetScrollCurrentPos(bar->GetScrollMaxRange() * c.scrollTo / 8);
            text->SetUpdate(FALSE);
            Paint(text, shown);
        }
        PaintExpectedRows(expected, text, 0xFFF4F4F4u, c.scrollWidth);
        EXPECT_EQ(DifferingPixels(shown, expected, text, c.scrollWidth), 0);
        const CRect rc(text->GetRect());
        EXPECT_GT(shown.Count(rc, IsDark) + shown.Count(rc, IsRed) + shown.Count(rc, IsGreen), 50);
        // Measured again: the same rows.
        text->GetTextHeight();
        text->SetUpdate(FALSE);
        Paint(text, shown);
        EXPECT_EQ(DifferingPixels(shown, expected, text, c.scrollWidth), 0) << "after the title was measured";
        m_host.RemoveControl(text);
    }
}

// Wrapping a long word looks over what is left of the piece each line
// starts in: in whatever alignment, and scrolling, a label of four times the
// letters looks over about four times as much, not sixteen.
TEST_F(DuiTextTest, ALongWordIsWrappedInTimeLinearInItsLengthInAnyAlignment) {
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
    };
    const Case cases[] = {
        {"top", {}},
        {"middle", {{L"valign", L"middle"}}},
        {"bottom", {{L"valign", L"bottom"}}},
        {"scrolling", {{L"normal_scroll_skin", L"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One total for 1500 letters and one for 6000. Comparing the two shows how the work grows,
        // with no reading of a clock.
        std::uint64_t lookedOver[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const int letters = i == 0 ? 1500 : 6000;
            std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {
                {L"fontname", L"DejaVu Sans"}, {L"fontwidth", L"12"}};
            attributes.insert(attributes.end(), c.attributes.begin(), c.attributes.end());
            // Added after the case's attributes so that "pos" comes last, as in the other tests.
            attributes.emplace_back(L"pos", L"10,10,210,30");
            CDuiText* text = MakeText(attributes);
            text->SetTitle(LongWord(letters).c_str());
            PixelCanvas canvas(240, 40);
            const auto before = platform::gdi::TextWrapLookahead();
            Paint(text, canvas);
            lookedOver[i] = platform::gdi::TextWrapLookahead() - before;
            EXPECT_GT(canvas.Count(RECT{10, 10, 210, 30}, IsDark), 20);
            m_host.RemoveControl(text);
        }
        // Each letter has to be looked at once at least. This also shows that the counter runs,
        // since two zeros would tell nothing about growth.
        EXPECT_GE(lookedOver[0], 1500u);
        // Four times the letters may cost up to five times as much, which leaves some room for
        // fixed costs. Work growing with the square of the length would come to sixteen times.
        EXPECT_LT(lookedOver[1], 5 * lookedOver[0]);
    }
}

// A word far wider than Pango's line extents reach (its width in Pango
// units past 2^31) wraps as a shorter one does: the label shows the rows a
// label of its first letters shows, and is wrapped looking over each letter
// about once.
TEST_F(DuiTextTest, ALabelShowsTheSameRowsWhateverFollowsThemOutOfView) {
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes = {{L"fontname", L"DejaVu Sans"},
                                                                               {L"fontwidth", L"100"},
                                                                               {L"crtext", L"FF000000"},
                                                                               {L"crback", L"FFF4F4F4"},
                                                                               {L"pos", L"10,10,2010,160"}};
    CDuiText* longest = MakeText(attributes);
    // Pango counts 1024 units to the pixel, so 2^31 units are 2,097,152 pixels. 40000 letters
    // reach that at about 52.4 pixels each, while the 1500 letters of the other label stay far
    // below it at this font size.
    longest->SetTitle(LongWord(40000).c_str());
    CDuiText* shorter = MakeText(attributes);
    shorter->SetTitle(LongWord(1500).c_str());
    PixelCanvas shown(2040, 170);
    PixelCanvas expected(2040, 170);
    const auto lookedOver = platform::gdi::TextWrapLookahead();
    Paint(longest, shown);
    // At most 80000 looks for 40000 letters. Looking over the rest of the word again at each new
    // line would go far past this.
    EXPECT_LT(platform::gdi::TextWrapLookahead() - lookedOver, 2u * 40000u);
    Paint(shorter, expected);
    // The expected rows come from the shorter label and not from PaintExpectedRows. Its 1500
    // letters already fill more than the 150 rows in view, so the two differ only out of sight.
    EXPECT_EQ(DifferingPixels(shown, expected, longest, 0), 0);
    EXPECT_GT(shown.Count(RECT{10, 127, 2010, 160}, IsDark), 10) << "the second line's top";
}

TEST_F(DuiTextTest, TheTextHeightFollowsTheTextTheWidthAndTheFont) {
    // Measures a label that has never had another title, width or font, which makes it the
    // standard for the label that is changed step by step below. It is removed at once and only
    // its height is kept.
    auto fresh = [this](const wchar_t* size, const wchar_t* pos, const std::wstring& title) {
        CDuiText* made = MakeText({{L"fontwidth", size}, {L"pos", pos}});
        made->SetTitle(title.c_str());
        const int height = made->GetTextHeight();
        m_host.RemoveControl(made);
        return height;
    };
    const std::wstring longer = Statement(12);
    const std::wstring shorter = Statement(3);
    CDuiText* text = MakeText({{L"fontwidth", L"13"}, {L"pos", L"10,10,210,110"}});
    text->SetTitle(longer.c_str());
    // Nothing is painted in this test, so the height has to be right when it is asked for, without
    // a paint to bring it up to date.
    const int first = text->GetTextHeight();
    EXPECT_EQ(first, fresh(L"13", L"10,10,210,110", longer));
    text->SetTitle(shorter.c_str());
    EXPECT_EQ(text->GetTextHeight(), fresh(L"13", L"10,10,210,110", shorter));
    EXPECT_LT(text->GetTextHeight(), first);
    // Changes only the width from here on, then only the font size, each on top of the steps
    // before. A height kept from an earlier state would show at the step that failed to renew it.
    text->SetRect(10, 10, 110, 110);
    EXPECT_EQ(text->GetTextHeight(), fresh(L"13", L"10,10,110,110", shorter));
    text->SetAttribute(L"fontwidth", L"20", FALSE);
    EXPECT_EQ(text->GetTextHeight(), fresh(L"20", L"10,10,110,110", shorter));
}

// A new title is laid out once, for its height and its paint together, and
// only the lines that can reach its top or its bottom are outlined for its
// height.
TEST_F(DuiTextTest, ANewTitleIsLaidOutOnceAndOutlinedOnlyAtItsTopAndBottom) {
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
        std::wstring title;
    };
    const Case cases[] = {
        {"plain", {{L"fontwidth", L"12"}, {L"pos", L"10,10,210,110"}}, Statement(60)},
        {"agreement",
         {{L"fontwidth", L"12"},
          {L"auto-changeline", L"true"},
          {L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
          {L"pos", L"10,10,250,110"}},
         Statement(60)},
        {"centred, bottom",
         {{L"fontwidth", L"15"}, {L"align", L"center"}, {L"valign", L"bottom"}, {L"pos", L"10,10,210,110"}},
         Statement(40)},
        {"coloured", {{L"fontwidth", L"12"}, {L"pos", L"10,10,210,110"}}, ColouredStatement(1200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDuiText* text = MakeText(c.attributes);
        text->SetTitle(L"first");
        PixelCanvas canvas(300, 130);
        Paint(text, canvas);
        // A title of the same characters as the last one (segments lay out
        // each new character once more).
        text->SetTitle(c.title.c_str());
        Paint(text, canvas);
        text->SetTitle((c.title + L"g").c_str());
        // Taken from the visible title, so the markup of the coloured case does not count. There
        // it is 1200 + 1 = 1201 characters.
        const std::uint64_t characters = static_cast<std::uint64_t>(text->GetTitle().GetLength());
        const auto laidOut = platform::gdi::TextCharactersLaidOut();
        const auto outlined = platform::gdi::TextCharactersOutlined();
        Paint(text, canvas);
        // Asked after the paint and before the counters are read, so a second layout for the
        // height alone would double the count in the next check.
        EXPECT_GT(text->GetTextHeight(), 300);
        EXPECT_EQ(platform::gdi::TextCharactersLaidOut() - laidOut, characters);
        // For 1201 characters the limit is 1201 / 8 = 150: the first and last lines may be
        // outlined, the lines between them not.
        EXPECT_LT(platform::gdi::TextCharactersOutlined() - outlined, characters / 8);
        m_host.RemoveControl(text);
    }
}

// After any sequence of changes of title, width, font and alignment a label
// has the height and shows the rows of a label made afresh in its state.
TEST_F(DuiTextTest, AfterAnyChangesALabelMeasuresAndShowsAsAFreshLabel) {
    // Includes an empty title, one with an empty line, coloured segments, and a last one that
    // differs from the first only by a character at its end, so a label that reused too much of
    // its former layout would show it.
    const std::wstring titles[] = {Statement(9),        Statement(2),           L"",
                                   L"Tape gy",          ColouredStatement(300), L"台積電 漲跌\n\n委託 pq",
                                   Statement(9) + L"尾"};
    const wchar_t* widths[] = {L"10,10,210,110", L"10,10,110,110", L"10,10,250,110", L"10,10,31,110"};
    // The right edges of `widths` in the same order. Both lists are read with one index, so a
    // width added to one must be added to the other.
    const int rights[] = {210, 110, 250, 31};
    const wchar_t* sizes[] = {L"12", L"13", L"20", L"9"};
    const wchar_t* aligns[] = {L"left", L"center", L"right"};
    const wchar_t* valigns[] = {L"top", L"middle", L"bottom"};
    // A fixed seed gives the same steps in each run, so a failure can be repeated.
    std::uint32_t seed = 4;
    const auto next = [&seed](std::uint32_t bound) {
        // The product wraps at 32 bits, which is well defined for unsigned numbers. The upper half
        // is used because the low bits of such a generator repeat quickly. From seed 4 the first
        // call gives 1817, and 1817 % 5 = 2, so the first step changes the font size.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    std::size_t title = 0;
    std::size_t width = 0;
    std::size_t size = 0;
    std::size_t align = 0;
    std::size_t valign = 0;
    // Builds the list from the current indexes at each call. This is how a fresh label gets the
    // state that the changed label has reached through many steps.
    const auto attributes = [&]() {
        return std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"fontwidth", sizes[size]},
                                                                      {L"crtext", L"FF000000"},
                                                                      {L"align", aligns[align]},
                                                                      {L"valign", valigns[valign]},
                                                                      {L"pos", widths[width]}};
    };
    CDuiText* text = MakeText(attributes());
    text->SetTitle(titles[title].c_str());
    PixelCanvas shown(300, 130);
    PixelCanvas expected(300, 130);
    for (int step = 0; step < 40; ++step) {
        // One property changes at a time. The new value can be the one already set, which tests
        // that setting the same value again does no harm.
        switch (next(5)) {
            case 0:
                title = next(std::size(titles));
                text->SetTitle(titles[title].c_str());
                break;
            case 1:
                width = next(std::size(widths));
                text->SetRect(10, 10, rights[width], 110);
                break;
            case 2:
                size = next(std::size(sizes));
                text->SetAttribute(L"fontwidth", sizes[size], FALSE);
                break;
            case 3:
                align = next(std::size(aligns));
                text->SetAttribute(L"align", aligns[align], FALSE);
                break;
            default:
                valign = next(std::size(valigns));
                text->SetAttribute(L"valign", valigns[valign], FALSE);
                break;
        }
        text->SetUpdate(FALSE);
        // Painting only about half of the time lets several changes pile up before a paint, so the
        // label has to cope both with a current rendering and with one that is several changes
        // behind.
        if (next(2) == 0) {
            Paint(text, shown);  // a paint between changes, or none
        }
        SCOPED_TRACE(::testing::Message()
                     << "step " << step << ": title " << title << ", width " << width << ", size " << size
                     << ", align " << align << ", valign " << valign);
        CDuiText* fresh = MakeText(attributes());
        fresh->SetTitle(titles[title].c_str());
        // Measured before the final paint, so the height cannot rely on that paint having renewed
        // the layout.
        EXPECT_EQ(text->GetTextHeight(), fresh->GetTextHeight());
        // The paint above may have left a current rendering; marking it stale makes the compared
        // picture a newly drawn one.
        text->SetUpdate(FALSE);
        Paint(text, shown);
        Paint(fresh, expected);
        EXPECT_EQ(DifferingPixels(shown, expected, text, 0), 0);
        m_host.RemoveControl(fresh);
    }
}

TEST_F(DuiTextTest, ShortTextOrNoScrollImageLeavesTheTextUnscrolled) {
    CDuiText* shortText =
        MakeText({{L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"}, {L"pos", L"10,10,210,110"}});
    shortText->SetTitle(L"One line");
    PixelCanvas canvas(300, 130);
    Paint(shortText, canvas);
    EXPECT_FALSE(shortText->GetScrollBar()->GetVisible());
    EXPECT_EQ(canvas.Count(RECT{0, 0, 300, 130}, [](std::uint32_t p) { return p == kScrollBlue; }), 0);
    // Returning FALSE leaves the wheel message to others, such as a parent that can scroll itself.
    EXPECT_FALSE(shortText->OnScroll(TRUE, 1, CPoint(50, 50), 1)) << "the wheel is not taken";

    // Without a scroll image a tall text is cut at the control's height.
    std::wstring lines;
    for (int i = 0; i < 12; ++i) {
        lines += L"Line\n";
    }
    CDuiText* cut = MakeText({{L"fontwidth", L"16"}, {L"crtext", L"FF000000"}, {L"pos", L"10,10,210,60"}});
    cut->SetTitle(lines.c_str());
    Paint(cut, canvas);
    const RECT ink = BoundsOf(canvas, IsDark);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 60);
    EXPECT_FALSE(cut->IsScrollEnabled());
}

TEST_F(DuiTextTest, BackColourFillsAndTransparencyDecidesWhatShowsThroughScrolledRows) {
    CDuiText* filled = MakeText({{L"crback", L"3060C0"}, {L"pos", L"10,10,110,50"}});
    // A single dot leaves the lower right part of the label free of ink, so the pixel at (100, 45)
    // shows the back colour alone. The probe at (150, 45) is beyond the right edge at 110.
    filled->SetTitle(L".");
    PixelCanvas canvas(200, 160);
    Paint(filled, canvas);
    EXPECT_EQ(canvas.At(100, 45), 0xFF3060C0u);
    EXPECT_EQ(canvas.At(150, 45), kWhite);

    // A parent whose rows all differ, and a text scrolled to its end.
    auto paintParent = [](PixelCanvas& target) {
        for (int y = 0; y < target.Height(); ++y) {
            for (int x = 0; x < target.Width(); ++x) {
                target.Set(x, y, 0xFF000000u | static_cast<std::uint32_t>(y) << 8 | (255 - y));
            }
        }
    };
    std::wstring lines;
    for (int i = 0; i < 10; ++i) {
        lines += L"a\n";
    }
    for (const int transparency : {0, 100}) {
        // The string made by to_wstring lives until the end of this full statement, so the pointer
        // to it stays valid for the whole MakeText call. Kept in a variable past this statement it
        // would not.
        CDuiText* text = MakeText({{L"img-scroll", L"skin:IDB_SCROLL_V_NORMAL"},
                                   {L"bk-transparent", std::to_wstring(transparency).c_str()},
                                   {L"pos", L"10,60,110,110"}});
        text->SetTitle(lines.c_str());
        paintParent(canvas);
        PaintOver(text, canvas);
        // Painted once at the top and then moved to the end, so that what was drawn beneath the
        // first view could wrongly travel along with the rows.
        text->GetScrollBar()->SetScrollCurrentPos(text->GetScrollBar()->GetScrollMaxRange());
        text->SetUpdate(FALSE);
        paintParent(canvas);
        PixelCanvas parent(200, 160);
        paintParent(parent);
        PaintOver(text, canvas);
        // Both points are in the label, right of the short "a" lines and left of the bar at 102,
        // so only the background is compared. The parent's rows all differ, so a match at both
        // heights means the parent shows in its own place.
        const bool parentShows =
            canvas.At(90, 62) == parent.At(90, 62) && canvas.At(90, 100) == parent.At(90, 100);
        EXPECT_EQ(parentShows, transparency == 0) << "bk-transparent " << transparency;
        m_host.RemoveControl(text);
    }
}

TEST_F(DuiTextTest, HoverColourReplacesTheTextColourWhileThePointerIsOver) {
    CDuiText* text = MakeText({{L"fontwidth", L"24"},
                               {L"crtext", L"FF000000"},
                               {L"crhover", L"FF0000"},
                               {L"pos", L"10,10,200,50"}});
    text->SetTitle(L"Hover me");
    PixelCanvas canvas(220, 60);
    Paint(text, canvas);
    // No red before the pointer arrives, so the red counted later can only come from the hover
    // colour.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 220, 60}, IsRed), 0);
    EXPECT_TRUE(text->OnMouseMove(0, CPoint(50, 30)));
    EXPECT_EQ(text->GetHoverState(), 1);
    // There is no SetUpdate call before this paint. The label itself has to ask for a repaint when
    // its hover state changes, and the host marks it stale.
    Paint(text, canvas);
    EXPECT_GT(canvas.Count(RECT{0, 0, 220, 60}, IsRed), 20);
    // No black may be left: the hover colour takes the place of the text colour and is not drawn
    // on top of it.
    EXPECT_EQ(canvas.Count(RECT{0, 0, 220, 60}, IsDark), 0);
    text->OnLButtonDown(0, CPoint(50, 30));
    EXPECT_EQ(text->GetHoverState(), 2);
    // The state is 0 away from the label, 1 with the pointer over it and 2 while the button is
    // down. Leaving with the button down keeps 2, and the release outside goes straight to 0
    // without passing through 1.
    text->OnMouseMove(0, CPoint(300, 30));
    EXPECT_EQ(text->GetHoverState(), 2) << "held while pressed";
    text->OnLButtonUp(0, CPoint(300, 30));
    EXPECT_EQ(text->GetHoverState(), 0);
}

}  // namespace
