// The three path measurements: their arithmetic against an injected
// measurer with exact figures, and plausible sizes from real text layout.

#include <gtest/gtest.h>

#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/StringLayout.h"
#include "ui/toolkit/DuiTextMeasure.h"

namespace {

using Gdiplus::REAL;
using Gdiplus::RectF;

// Hands out fixed figures and records what it was asked.
class FixedMeasurer : public StringPathMeasurer {
public:
    FixedMeasurer(RectF bounds, REAL blanks, REAL fontHeight)
        : m_bounds(bounds), m_blanks(blanks), m_fontHeight(fontHeight) {}

    RectF PathBounds(const Gdiplus::Font&, const Gdiplus::StringFormat* format, const RectF& layoutRect,
                     const CString&) const override {
        m_layout = layoutRect;
        m_flags = format ? format->GetFormatFlags() : -1;
        return m_bounds;
    }
    REAL TrailingBlankWidth(const Gdiplus::Font&, const CString&) const override { return m_blanks; }
    REAL FontHeight(const Gdiplus::Font&) const override { return m_fontHeight; }

    mutable RectF m_layout;
    mutable INT m_flags = 0;

private:
    RectF m_bounds;
    REAL m_blanks;
    REAL m_fontHeight;
};

const Gdiplus::Font& AnyFont() {
    static const Gdiplus::Font font(L"微軟正黑體", 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    return font;
}

struct FormulaCase {
    RectF bounds;
    REAL blanks;
    REAL fontHeight;
    SIZE noWrap;
    SIZE path;
    SIZE inWidth;
};

TEST(DuiTextMeasureTest, SizesFollowTheirFormulas) {
    const FormulaCase cases[] = {
        // Whole figures: heights + 1; path width + 4; in-width q + 1.
        {RectF(0, 0, 40, 16), 0, 20, {40, 21}, {44, 21}, {40, 22}},
        // Fractional width rounds up; fractional font height + 4 / + 2.
        {RectF(0.25f, 2, 40.5f, 16), 0, 19.5f, {41, 23}, {45, 21}, {41, 22}},
        // Integer bounds span floor(x) to ceil(x + w): 0.75 .. 41.25 is 42.
        {RectF(0.75f, 0, 40.5f, 16), 0, 20, {41, 21}, {46, 21}, {41, 22}},
        // Trailing blanks widen only the no-wrap measure.
        {RectF(0, 0, 30, 16), 11.5f, 20, {42, 21}, {34, 21}, {30, 22}},
        // A wrapped text taller than one line: p = 62, q = 21, height p + 5.
        {RectF(0, 0, 99.5f, 60.5f), 0, 20, {100, 21}, {104, 21}, {100, 67}},
        // p exactly q: q + 1.
        {RectF(0, 0, 10, 20), 0, 20, {10, 21}, {14, 21}, {10, 22}},
        // An empty text (no outline at all).
        {RectF(), 0, 20, {0, 21}, {4, 21}, {0, 22}},
    };
    for (const FormulaCase& c : cases) {
        const FixedMeasurer measurer(c.bounds, c.blanks, c.fontHeight);
        SIZE size{};
        const SIZE noWrap = MeasureStringNoWrap(size, AnyFont(), L"text", measurer);
        EXPECT_EQ(size.cx, c.noWrap.cx);
        EXPECT_EQ(size.cy, c.noWrap.cy);
        EXPECT_EQ(noWrap.cx, size.cx);
        EXPECT_EQ(measurer.m_flags,
                  Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

        MeasureStringPath(size, AnyFont(), nullptr, L"text", measurer);
        EXPECT_EQ(size.cx, c.path.cx);
        EXPECT_EQ(size.cy, c.path.cy);
        EXPECT_EQ(measurer.m_flags, -1);

        const Gdiplus::StringFormat format(0x4800);
        MeasureStringInWidth(size, AnyFont(), &format, 120, L"text", measurer);
        EXPECT_EQ(size.cx, c.inWidth.cx);
        EXPECT_EQ(size.cy, c.inWidth.cy);
        EXPECT_EQ(measurer.m_layout.Width, 120);
        EXPECT_EQ(measurer.m_layout.Height, 0);
        EXPECT_EQ(measurer.m_flags, 0x4800);
    }
}

TEST(DuiTextMeasureTest, RealLayoutGivesPlausibleSizes) {
    const Gdiplus::Font font(L"微軟正黑體", 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const REAL fontHeight = font.GetHeight(0.0f);
    ASSERT_GT(fontHeight, 20);
    ASSERT_LT(fontHeight, 40);

    SIZE latin{};
    MeasureStringNoWrap(latin, font, L"Quote");
    EXPECT_GT(latin.cx, 30);
    EXPECT_LT(latin.cx, 80);
    EXPECT_GE(latin.cy, static_cast<LONG>(fontHeight) + 1);
    EXPECT_LE(latin.cy, static_cast<LONG>(fontHeight) + 5);

    // Two CJK characters are about two ems wide.
    SIZE cjk{};
    MeasureStringNoWrap(cjk, font, L"字體");
    EXPECT_GT(cjk.cx, 30);
    EXPECT_LE(cjk.cx, 42);

    // Trailing blanks count; the path measure adds its 4 pixels.
    SIZE blanks{};
    MeasureStringNoWrap(blanks, font, L"Quote   ");
    EXPECT_GE(blanks.cx, latin.cx + 9);
    SIZE path{};
    MeasureStringPath(path, font, nullptr, L"Quote");
    EXPECT_GE(path.cx, latin.cx + 3);
    EXPECT_LE(path.cx, latin.cx + 5);

    // In a narrow width the text wraps onto more lines.
    SIZE oneLine{};
    SIZE wrapped{};
    MeasureStringInWidth(oneLine, font, nullptr, 1000, L"market quote order trade");
    MeasureStringInWidth(wrapped, font, nullptr, 80, L"market quote order trade");
    EXPECT_GT(wrapped.cy, 2 * oneLine.cy - 10);
    EXPECT_LE(wrapped.cx, 80);
    EXPECT_GT(oneLine.cx, 150);
}

// A text kept laid out in (0, 0, width, 0) measures the height that
// MeasureStringInWidth gives for the same text, width, format and font.
TEST(DuiTextMeasureTest, AKeptLayoutMeasuresTheHeightInWidthOfAFreshMeasure) {
    std::wstring statement;
    for (int i = 0; i < 40; ++i) {
        statement += L"第 " + std::to_wstring(i) + L" 條 投資人應審慎評估風險 gypq Tape\n";
    }
    struct Case {
        const char* name;
        std::wstring text;
        int width;
        REAL size;
        INT style;
        Gdiplus::StringAlignment align;
        Gdiplus::StringAlignment lineAlign;
    };
    const Case cases[] = {
        {"statement", statement, 200, 12, Gdiplus::FontStyleRegular, Gdiplus::StringAlignmentNear,
         Gdiplus::StringAlignmentNear},
        {"centred, bottom, bold", statement, 321, 13.5f, Gdiplus::FontStyleBold,
         Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentFar},
        {"one short line", L"ac", 200, 12, Gdiplus::FontStyleRegular, Gdiplus::StringAlignmentNear,
         Gdiplus::StringAlignmentCenter},
        {"capitals below, underlined", L"ac ac ac ac ac ac\nÅÉgy", 60, 20, Gdiplus::FontStyleUnderline,
         Gdiplus::StringAlignmentFar, Gdiplus::StringAlignmentNear},
        {"blanks only", L"   \n  ", 100, 12, Gdiplus::FontStyleRegular, Gdiplus::StringAlignmentNear,
         Gdiplus::StringAlignmentNear},
        {"empty", L"", 100, 12, Gdiplus::FontStyleRegular, Gdiplus::StringAlignmentNear,
         Gdiplus::StringAlignmentNear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Gdiplus::FontFamily family(L"微軟正黑體");
        const Gdiplus::Font font(&family, c.size, c.style, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format(0x4800);
        format.SetAlignment(c.align);
        format.SetLineAlignment(c.lineAlign);
        SIZE fresh{};
        MeasureStringInWidth(fresh, font, &format, c.width, CString(c.text.c_str()));
        const Gdiplus::StringLayout kept(c.text.c_str(), static_cast<INT>(c.text.size()), &font,
                                         RectF(0, 0, static_cast<REAL>(c.width), 0), &format);
        EXPECT_EQ(MeasureLaidOutHeightInWidth(kept, font), fresh.cy);
    }
}

}  // namespace
