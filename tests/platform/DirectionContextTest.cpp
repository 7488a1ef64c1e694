// A piece of a paragraph of mixed directions, laid out after what its
// context lays before it, takes the embedding levels the whole paragraph
// gives its characters, whatever decides them lies far back: the last
// strong letter before numbers, an Arabic number before neutrals, brackets
// opened long before and closed in the piece, pairs resolved against the
// letters before them, explicit paragraph breaks.

#include <gtest/gtest.h>

#include <glib.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "platform/gdi/DirectionContext.h"
#include "platform/gdi/LineWindows.h"
#include "platform/string/Encoding.h"
#include "support/ScriptSamples.h"

namespace {

std::string Utf8(const std::wstring& text) {
    return platform::ToUtf8(text);
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct ContextCase {
    const char* name;
    std::string text;
    int step = 1;  // characters between the pieces' starts
};

// The characters whose levels differ between the piece [from, end) laid
// out after its prefix and the whole text, by index in the text.
std::vector<int> Differing(const std::string& text, const std::vector<unsigned char>& whole,
                           const std::vector<unsigned char>& wholeScripts, int from,
                           const platform::gdi::LinePrefix& prefix) {
    const int size = static_cast<int>(text.size());
    const std::string laid = prefix.text + text.substr(static_cast<std::size_t>(from));
    const std::vector<unsigned char> levels =
        platform::gdi::EmbeddingLevels(laid, 0, static_cast<int>(laid.size()));
    const std::vector<unsigned char> scripts = platform::gdi::Scripts(laid, 0, static_cast<int>(laid.size()));
    const auto skipped = static_cast<std::size_t>(g_utf8_strlen(prefix.text.data(), -1));
    const auto first = static_cast<std::size_t>(g_utf8_strlen(text.data(), from));
    std::vector<int> differing;
    const auto count = static_cast<std::size_t>(g_utf8_strlen(text.data() + from, size - from));
    // Characters of no script of their own before the first of one take
    // the script of what precedes them, which the piece's first line holds.
    bool scripted = false;
    const char* place = text.data() + from;
    for (std::size_t i = 0; i < count; ++i, place = g_utf8_next_char(place)) {
        const GUnicodeScript own = g_unichar_get_script(g_utf8_get_char(place));
        scripted = scripted || (own != G_UNICODE_SCRIPT_COMMON && own != G_UNICODE_SCRIPT_INHERITED);
        if (skipped + i >= levels.size() || levels[skipped + i] != whole[first + i] ||
            (scripted && scripts[skipped + i] != wholeScripts[first + i])) {
            differing.push_back(static_cast<int>(first + i));
        }
    }
    return differing;
}

TEST(DirectionContextTest, APieceTakesTheLevelsOfTheWholeParagraph) {
    const std::string filler = Repeat("market words and more words ", 12);
    const std::vector<ContextCase> cases = {
        {"numbers after an arabic letter, far from the paragraph's start",
         filler + Utf8(L"\u0633\u0639\u0631) \u0664\u0665 42 1+5 $7 words 12 (x) end"), 1},
        {"a bracket opened far before closes after arabic letters",
         "(ab " + filler + Utf8(L"\u0633\u0639\u0631) 42, words [c] then"), 1},
        {"a bracket opened far before holds only arabic letters",
         "abc " + Utf8(L"\u0633\u0648\u0642 (\u0633\u0647\u0645 ") +
             Repeat(Utf8(L"\u062a\u062f\u0627\u0648\u0644 "), 30) +
             Utf8(L"\u0633\u0639\u0631 , 12 ) , \u0646\u0635 z"),
         1},
        {"an arabic number after a latin letter, then neutrals",
         "abc " + Repeat("de ", 20) + Utf8(L"\u0661\u0662 , ; \u0646\u0635 end ( 9 ) x"), 1},
        {"a pair resolved against the letters before it",
         "abc " + Repeat("de ", 20) + Utf8(L"(\u0627) , \u0646\u0635 (12) . [\u0628 c] 7"), 1},
        {"nested brackets opened far back with both directions inside",
         "(a [" + Utf8(L"\u0628") + " {c " + filler + Utf8(L"\u0646\u0635 } 1 ] 2 ) 3 \u0633"), 1},
        {"a right-to-left paragraph with latin in far brackets",
         Utf8(L"\u0633\u0648\u0642 (") + filler + Utf8(L"\u0633\u0639\u0631) 42 [ab \u0661] x"), 1},
        {"paragraphs of either direction",
         Utf8(L"\u0633\u0648\u0642 (ab\n") + "(xy " + Utf8(L"\u0628\u0645) 12\r\n, (") + filler +
             Utf8(L"\u0646\u0635) 7"),
         1},
        {"a number continued through its marks and signs",
         "abc " + Repeat("de ", 10) + Utf8(L"\u05e2\u05d1 12\u064b$ x 7%% y"), 1},
        {"numbers before the paragraph's first letter",
         Utf8(L"\u0664\u0665 12 <34> (5 ") + Repeat("de ", 10) + Utf8(L"6) \u05d0"), 1},
        {"a bracket whose pair in script another kind closed",
         "ab (" + Utf8(L"\u05d0") + " ] " + Repeat("cd ", 10) + Utf8(L") \u05d1 {x \u00ab ] y} z"), 1},
        {"arabic among latin words, digits, brackets and flags", Utf8(test::MixedDirections(3000)), 7},
    };
    for (const ContextCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string& text = row.text;
        const int size = static_cast<int>(text.size());
        const std::vector<unsigned char> whole = platform::gdi::EmbeddingLevels(text, 0, size);
        const std::vector<unsigned char> scripts = platform::gdi::Scripts(text, 0, size);
        const platform::gdi::ParagraphDirections directions(text, 0, size);
        platform::gdi::DirectionContext context(text, directions);
        // Pieces asked for in order, then one far back again.
        std::vector<int> starts;
        int character = 0;
        // Lines begin where a character does, never inside one (a letter
        // and its marks).
        const auto characters = g_utf8_strlen(text.data(), size);
        std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
        pango_get_log_attrs(text.data(), size, -1, nullptr, attributes.data(),
                            static_cast<int>(characters) + 1);
        for (const char* place = text.data(); place < text.data() + size; place = g_utf8_next_char(place)) {
            if (attributes[static_cast<std::size_t>(character)].is_cursor_position &&
                character % row.step == 0) {
                starts.push_back(static_cast<int>(place - text.data()));
            }
            ++character;
        }
        starts.push_back(starts[starts.size() / 3]);
        int failing = 0;
        for (const int from : starts) {
            const platform::gdi::LinePrefix prefix =
                platform::gdi::PrefixBefore(text, from, size, &directions, &context);
            const std::vector<int> differing = Differing(text, whole, scripts, from, prefix);
            if (!differing.empty() && ++failing <= 3) {
                ADD_FAILURE() << "from byte " << from << ": " << differing.size()
                              << " characters differ, the first " << differing.front();
            }
        }
        EXPECT_EQ(failing, 0);
    }
}

}  // namespace
