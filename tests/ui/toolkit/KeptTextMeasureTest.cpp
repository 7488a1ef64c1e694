// Kept path measures: the numbers of a fresh measure for every font, format
// and text, however the calls interleave and however many were kept before,
// and no text outlined again for a measure that is kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/TextLayout.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiTextMeasure.h"
#include "ui/toolkit/KeptTextMeasure.h"

namespace {

// Checks that text sizes answered from a store of earlier measures equal the sizes measured from
// scratch. A table of fonts, formats and texts is measured directly first, then through the store
// in both directions, so that each answer has a known right value. A counter of outlined
// characters tells a stored answer from a repeated measure, and only its growth between two
// readings matters. The second test fills the store past its bound and expects an early title to
// be outlined again with an unchanged size.
struct MeasureCase {
    std::unique_ptr<Gdiplus::Font> font;
    std::unique_ptr<Gdiplus::StringFormat> format;  // none when null
    CString text;
};

std::vector<MeasureCase> MeasureCases() {
    struct FontChoice {
        const wchar_t* face;
        Gdiplus::REAL size;
        INT style;
    };
    const FontChoice fonts[] = {{L"DejaVu Sans", 14, Gdiplus::FontStyleRegular},
                                {L"DejaVu Sans", 14, Gdiplus::FontStyleBold},
                                {L"DejaVu Sans", 21, Gdiplus::FontStyleRegular},
                                {L"DejaVu Serif", 14, Gdiplus::FontStyleItalic}};
    const wchar_t* const texts[] = {L"Market news", L"Market news  ", L"台積電 2330", L"i", L""};
    std::vector<MeasureCase> cases;
    for (const FontChoice& choice : fonts) {
        for (const wchar_t* text : texts) {
            // Form 0 leaves the format null, forms 1 and 2 share their flags and differ only in
            // alignment, and form 3 has no flags. With 4 fonts and 5 texts this gives 4 * 5 * 4 =
            // 80 cases.
            for (int form = 0; form < 4; ++form) {
                MeasureCase c;
                c.font = std::make_unique<Gdiplus::Font>(choice.face, choice.size, choice.style,
                                                         Gdiplus::UnitPixel);
                if (form > 0) {
                    c.format = std::make_unique<Gdiplus::StringFormat>(
                        form == 3 ? 0
                                  : Gdiplus::StringFormatFlagsNoWrap |
                                        Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
                    c.format->SetAlignment(form == 2 ? Gdiplus::StringAlignmentCenter
                                                     : Gdiplus::StringAlignmentNear);
                }
                c.text = text;
                cases.push_back(std::move(c));
            }
        }
    }
    return cases;
}

SIZE Fresh(const MeasureCase& c) {
    SIZE size{0, 0};
    MeasureStringPath(size, *c.font, c.format.get(), c.text);
    return size;
}

SIZE Kept(const MeasureCase& c) {
    // Starts at -1 so that a call which returns the answer but leaves the reference argument
    // unwritten fails the comparisons below.
    SIZE size{-1, -1};
    const SIZE answered = MeasureStringPathKept(size, *c.font, c.format.get(), c.text);
    EXPECT_EQ(answered.cx, size.cx);
    EXPECT_EQ(answered.cy, size.cy);
    return size;
}

TEST(KeptTextMeasureTest, KeptMeasuresAreTheFreshOnesForEveryFontFormatAndText) {
    const std::vector<MeasureCase> cases = MeasureCases();
    std::vector<SIZE> fresh;
    for (const MeasureCase& c : cases) {
        fresh.push_back(Fresh(c));
    }
    // Forwards, then backwards: a key that left out a field answers the
    // numbers of a neighbour measured before.
    for (const bool backwards : {false, true}) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::size_t i = backwards ? cases.size() - 1 - k : k;
            const SIZE kept = Kept(cases[i]);
            EXPECT_EQ(kept.cx, fresh[i].cx) << "case " << i;
            EXPECT_EQ(kept.cy, fresh[i].cy) << "case " << i;
        }
    }
    // Each case has gone through the kept call twice by now, so a third round must add nothing to
    // the counter. This relies on the bound, kMaxKeptMeasures, leaving room for all the cases of
    // the table at once.
    const auto outlined = platform::gdi::TextCharactersOutlined();
    for (const MeasureCase& c : cases) {
        Kept(c);
    }
    EXPECT_EQ(platform::gdi::TextCharactersOutlined() - outlined, 0u);
}

TEST(KeptTextMeasureTest, MeasuresPastTheBoundAreMeasuredAgainWithTheSameNumbers) {
    const Gdiplus::Font font(L"DejaVu Sans", 13, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap);
    const CString first(L"The first title kept");
    SIZE expected{0, 0};
    MeasureStringPath(expected, font, &format, first);
    SIZE size{0, 0};
    MeasureStringPathKept(size, font, &format, first);
    // As many other titles as are kept push the first one out.
    for (std::size_t i = 0; i < kMaxKeptMeasures; ++i) {
        MeasureStringPathKept(size, font, &format, CString(std::to_wstring(i).c_str()));
    }
    // Read after the loop, so that the outlining of the other titles does not count as outlining
    // of the first.
    const auto outlined = platform::gdi::TextCharactersOutlined();
    MeasureStringPathKept(size, font, &format, first);
    EXPECT_GT(platform::gdi::TextCharactersOutlined() - outlined, 0u);
    EXPECT_EQ(size.cx, expected.cx);
    EXPECT_EQ(size.cy, expected.cy);
}

}  // namespace
