// The lines of a long paragraph found a window at a time: with windows
// already laid out looked up by their bytes, a text that repeats itself
// lays each different window out once, however long it is, and finds the
// lines it finds laying every window out.

#include <gtest/gtest.h>

#include <pango/pango.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/LineWindows.h"
#include "platform/gdi/TextLayout.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct Found {
    std::optional<std::vector<int>> starts;
    int laidOut = 0;  // windows laid out
};

Found FindLines(const std::string& text, platform::gdi::LineWindowsMemo* memo) {
    PangoLayout* window = pango_layout_new(platform::gdi::ThreadTextContext());
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    pango_layout_set_font_description(window, font);
    pango_font_description_free(font);
    pango_layout_set_width(window, 150 * PANGO_SCALE);
    pango_layout_set_wrap(window, PANGO_WRAP_WORD_CHAR);
    Found found;
    platform::gdi::LineWindowsRequest request;
    request.window = window;
    request.utf8 = &text;
    request.to = static_cast<int>(text.size());
    request.span = 200;
    request.memo = memo;
    request.prepare = [&found](PangoLayout*, int, int) { ++found.laidOut; };
    found.starts = platform::gdi::LineStartsInWindows(request);
    g_object_unref(window);
    return found;
}

std::string Numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "word" + std::to_string(i) + " ";
    }
    return text;
}

TEST(LineWindowsTest, ARepeatingTextLaysEachDifferentWindowOutOnce) {
    struct Case {
        const char* name;
        std::string (*text)(int times);
        int times;  // n; the text is made at n and 4n
        // Its windows all come back by n: no more are laid out at 4n.
        bool repeatsWithinN;
    };
    const Case cases[] = {
        {"one letter", [](int times) { return std::string(static_cast<std::size_t>(times), 'a'); }, 3000,
         true},
        {"letters of many widths", [](int times) { return Repeat("AVAWiliWMm", times); }, 300, true},
        {"words", [](int times) { return Repeat("Lorem ipsum dolor sit amet, ", times); }, 100, false},
        {"numbered words, no window twice", Numbered, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> laidOut;
        for (const int times : {c.times, 4 * c.times}) {
            const std::string text = c.text(times);
            const Found every = FindLines(text, nullptr);
            platform::gdi::LineWindowsMemo memo;
            const Found kept = FindLines(text, &memo);
            ASSERT_TRUE(every.starts.has_value());
            EXPECT_FALSE(every.starts->empty());
            EXPECT_EQ(kept.starts, every.starts);
            EXPECT_LE(kept.laidOut, every.laidOut);
            laidOut.push_back(kept.laidOut);
        }
        if (c.repeatsWithinN) {
            EXPECT_LE(laidOut[1], laidOut[0]) << "windows " << laidOut[0] << ", " << laidOut[1];
        }
    }
}

}  // namespace
