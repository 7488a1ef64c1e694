// A kept string layout draws the pixels DrawString draws for the same text,
// rectangle and format, whole or only in a band of rows, without laying the
// text out again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/StringLayout.h"
#include "platform/string/Encoding.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"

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
        Graphics measuring(expected.Dc());
        RectF box;
        measuring.MeasureString(c.text.c_str(), -1, &font, c.rect, &format, &box);
        EXPECT_EQ(kept.GetBounds().Y, box.Y);
        EXPECT_EQ(kept.GetBounds().Height, box.Height);
        EXPECT_EQ(kept.GetBounds().X, box.X);
        EXPECT_EQ(kept.GetBounds().Width, box.Width);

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

}  // namespace
