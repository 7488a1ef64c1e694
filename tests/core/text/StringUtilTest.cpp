/*
 * Checks the small text helpers one by one with tables of inputs and results: splitting,
 * unescaping, masking of addresses, conversion between encodings, and formatting. The cases
 * concentrate on the edges, such as empty text, delimiters at either end, escapes cut short and
 * bytes that cannot be converted.
 */
#include "core/text/StringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/string/Encoding.h"

namespace {

// A delimiter ends a piece, as a line end ends a line. So a,b, gives two pieces, a single comma
// gives one empty piece and empty text gives none.
TEST(StringUtilTest, SplitStringReadsPiecesLikeLines) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
        {",,", {"", ""}},
        {"a,b,c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitString(c.text, ','), c.pieces) << c.text;
    }
}

// Here a delimiter separates pieces, so a| gives a and an empty piece, and empty text gives one
// empty piece, unlike SplitString. The count limits the number of pieces: with 2, a|b|c gives a
// and b|c. Zero or less means no limit.
TEST(StringUtilTest, SplitCStringKeepsTheRestInTheLastPiece) {
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiter;
        int maxCount;
        std::vector<CString> pieces;
    };
    const Case cases[] = {
        {L"a|b|c", L"|", 2, {L"a", L"b|c"}},
        {L"a|b|c", L"|", 0, {L"a", L"b", L"c"}},
        {L"a|b|c", L"|", -1, {L"a", L"b", L"c"}},
        {L"a|b|c", L"|", 1, {L"a|b|c"}},
        {L"a|b|c", L"|", 5, {L"a", L"b", L"c"}},
        {L"", L"|", 0, {L""}},
        {L"abc", L"|", 0, {L"abc"}},
        {L"a|", L"|", 0, {L"a", L""}},
        {L"|a", L"|", 0, {L"", L"a"}},
        {L"a<->b<->c", L"<->", 0, {L"a", L"b", L"c"}},
        {L"台北|高雄", L"|", 0, {L"台北", L"高雄"}},
        {L"a|b", L"", 0, {L"a|b"}},  // an empty delimiter never matches
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCString(c.text, c.delimiter, c.maxCount), c.pieces)
            << platform::ToUtf8(c.text) << " max " << c.maxCount;
    }
}

// The text is read once from left to right and an escape uses up both its characters. An unknown
// escape or a lone backslash at the end stays as it is.
TEST(StringUtilTest, UnescapeTextReplacesTheSixEscapesOnly) {
    struct Case {
        std::string text;
        std::string result;
    };
    const Case cases[] = {
        {"a\\n\\x\\", "a\n\\x\\"},
        {"\\\"q\\\"", "\"q\""},
        {"\\'", "'"},
        {"C:\\\\dir", "C:\\dir"},
        {"\\r\\n\\t", "\r\n\t"},
        {"\\\\n", "\\n"},  // an escaped backslash does not start another escape
        {"\\q\\n", "\\q\n"},
        {"\\\\\\", "\\\\"},  // escaped backslash, then a lone one at the end
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeText(c.text), c.result) << c.text;
    }
}

// The first label and the port stay readable and the later labels turn into one star per
// character. For an IPv4 address it is the first two numbers that are hidden.
TEST(StringUtilTest, MaskAddressHidesTheMiddleOfAnAddress) {
    struct Case {
        const wchar_t* address;
        const wchar_t* masked;
    };
    // In the second case the last part is tw/path, so its seven characters, the slash included,
    // become seven stars.
    const Case cases[] = {
        {L"https://www.example.com:8443", L"https://www.*******.***:8443"},
        {L"https://api.example.com.tw/path", L"https://api.*******.***.*******"},
        {L"quote.example.com", L"quote.*******.***"},
        {L"quote.example.com:6001", L"quote.*******.***:6001"},
        {L"192.168.1.10", L"***.***.1.10"},
        {L"10.0.0.1:6001", L"**.*.0.1:6001"},
        {L"localhost:8080", L"localhost:8080"},  // nothing after the first label
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskAddress(c.address), CString(c.masked)) << platform::ToUtf8(c.address);
    }
}

TEST(StringUtilTest, Utf8ToCStringReplacesInvalidSequencesInsteadOfFailing) {
    struct Case {
        const char* text;
        const wchar_t* result;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"\xe5\x8f\xb0\xe5\x8c\x97", L"台北"},
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
        {"abc\xff", L"abc\uFFFD"},
        {"\xe5\x8f", L"\uFFFD"},        // cut short
        {"\xc0\xaf", L"\uFFFD\uFFFD"},  // overlong
        {"", L""},
    };
    for (const auto& c : cases) {
        // Starts with old content to show that the result replaces it and is not appended.
        CString out(L"old");
        // The return value is 1 for broken input too, so it does not tell whether characters were
        // replaced.
        EXPECT_EQ(Utf8ToCString(c.text, out), 1);
        EXPECT_EQ(out, CString(c.result)) << c.text;
    }
    CString out(L"old");
    // A null pointer is treated like an empty text and clears the output.
    EXPECT_EQ(Utf8ToCString(nullptr, out), 1);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(StringUtilTest, WideToAnsiUsesTheAnsiCodePage) {
    // The expected bytes hold for this code page alone, so the test stops here if another one is
    // set.
    ASSERT_EQ(platform::GetAnsiCodePage(), "CP950");
    struct Case {
        std::wstring text;
        std::string ansi;
    };
    // A character the code page lacks becomes a question mark. The last text is built with its
    // length of 3 to keep the null character inside it, and the result ends before that character.
    const Case cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"台北", "\xa5\x78\xa5\x5f"},
        {L"a\u0E01b", "a?b"},  // no mapping in the code page
        {std::wstring(L"a\0b", 3), "a"},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        // Returns true even where a character had to be replaced by a question mark.
        EXPECT_TRUE(WideToAnsi(c.text, out));
        EXPECT_EQ(out, c.ansi);
    }
}

TEST(StringUtilTest, FormatCStringFormatsWithCStringRules) {
    // A CString can be passed for %s as it is, without being turned into a pointer first.
    EXPECT_EQ(FormatCString(L"%s\\%s", CString(L"USER"), CString(L"SET")), CString(L"USER\\SET"));
    EXPECT_EQ(FormatCString(L"%s=%d", CString(L"count"), 42), CString(L"count=42"));
    EXPECT_EQ(FormatCString(L"[%s]", CString(L"台北")), CString(L"[台北]"));
}

}  // namespace
