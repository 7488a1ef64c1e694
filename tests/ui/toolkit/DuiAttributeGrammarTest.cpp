/*
 * Runs attribute texts from layouts through the parsers and compares the results with tables of
 * expected values, malformed texts included. Colours are tested in two stages: the spec parsers
 * only classify a text as fixed, id or key, while ParseColor and ParseColorRef also look ids and
 * keys up in a colour table. That lookup is the one test that needs files and loaded singletons;
 * the others are plain calls that share no state. Bad input is expected to give a defined value,
 * such as 0, the default or the nearest bound, and not an error.
 */
#include "ui/toolkit/DuiAttributeGrammar.h"

#include <gtest/gtest.h>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/color/Color.h"
#include "core/color/ColorRef.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "support/SettingsTableFolder.h"

namespace {

using SpecKind = DuiColorSpec::Kind;

// One row for either spec parser. For Fixed only value carries the result, for Id only id and for
// Key only key; the unused ones are expected to be 0 or empty.
struct ColorCase {
    const wchar_t* text;
    DWORD defaultArgb;
    SpecKind kind;
    DWORD value;
    int id;
    const wchar_t* key;
};

TEST(DuiAttributeGrammarTest, ColorTexts) {
    // Colours without an alpha of their own get FF. In "xx:34" the pairs are "xx", ":3" and "4",
    // which read 0, 0 and 4 and give 0xFF000004. For "300,0,0" the red is 300 - 256 = 44, or 0x2C.
    // In "key:grid:id:7" skipping three characters leaves ":grid:id:7", which does not start with
    // a digit, so the id is 0.
    const ColorCase cases[] = {
        {L"", 0xFFFFFFFF, SpecKind::Fixed, 0xFFFFFFFF, 0, L""},
        {L"", 0, SpecKind::Fixed, 0, 0, L""},
        {L"80FF0000", 0, SpecKind::Fixed, 0x80FF0000, 0, L""},
        {L"FF0000", 0, SpecKind::Fixed, 0xFFFF0000, 0, L""},
        {L"ff8000", 0, SpecKind::Fixed, 0xFFFF8000, 0, L""},
        {L"FF00001", 0, SpecKind::Fixed, 0xFFFF0000, 0, L""},  // seven digits: RRGGBB
        {L"F", 0, SpecKind::Fixed, 0xFF0F0000, 0, L""},        // missing pairs read 0
        {L"GG0000", 0, SpecKind::Fixed, 0xFF000000, 0, L""},   // bad pair reads 0
        {L"255,0,0", 0, SpecKind::Fixed, 0xFFFF0000, 0, L""},
        {L"255,0,0,128", 0, SpecKind::Fixed, 0x80FF0000, 0, L""},  // red, green, blue, alpha
        {L"1,2,3", 0, SpecKind::Fixed, 0xFF010203, 0, L""},
        {L"300,0,0", 0, SpecKind::Fixed, 0xFF2C0000, 0, L""},  // low byte
        {L"10,20", 0, SpecKind::Fixed, 0xFF0A0000, 0, L""},    // one comma: only red is read
        {L",,5", 0, SpecKind::Fixed, 0xFF000005, 0, L""},
        {L"id:12", 0, SpecKind::Id, 0, 12, L""},
        {L"xx:34", 0, SpecKind::Fixed, 0xFF000004, 0, L""},  // no "id:": hex, bad pairs read 0
        {L"key:文字 Text/Default", 0, SpecKind::Key, 0, 0, L"文字 Text/Default"},
        {L"key:按鈕 Button/Blue/Default", 0, SpecKind::Key, 0, 0, L"按鈕 Button/Blue/Default"},
        {L"key:grid:id:7", 0, SpecKind::Id, 0, 0, L""},  // "id:" anywhere wins; the number after three chars
        {L" id:5", 0, SpecKind::Id, 0, 0, L""},          // the first three characters are skipped blindly
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << CString(c.text).GetString());
        const DuiColorSpec colour = ParseColorSpec(c.text, c.defaultArgb);
        EXPECT_EQ(colour.kind, c.kind);
        EXPECT_EQ(colour.value, c.value);
        EXPECT_EQ(colour.id, c.id);
        EXPECT_EQ(colour.key, CString(c.key));
    }
}

TEST(DuiAttributeGrammarTest, ColorRefTexts) {
    // These values are in COLORREF order, 0x00BBGGRR, so red ends up in the low byte. "80FF0000"
    // is cut to "80FF00": red 80, green FF, blue 00, which gives 0x00FF80. The loop does not read
    // defaultArgb, as this parser takes no default.
    const ColorCase cases[] = {
        {L"FF0000", 0, SpecKind::Fixed, 0x0000FF, 0, L""},
        {L"80FF0000", 0, SpecKind::Fixed, 0x00FF80, 0, L""},  // only the first six characters
        {L"0080FF", 0, SpecKind::Fixed, 0xFF8000, 0, L""},
        {L"", 0, SpecKind::Fixed, 0, 0, L""},
        {L"id:40", 0, SpecKind::Id, 0, 40, L""},
        {L"key:文字 Text/Default", 0, SpecKind::Key, 0, 0, L"文字 Text/Default"},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << CString(c.text).GetString());
        const DuiColorSpec colour = ParseColorRefSpec(c.text);
        EXPECT_EQ(colour.kind, c.kind);
        EXPECT_EQ(colour.value, c.value);
        EXPECT_EQ(colour.id, c.id);
        EXPECT_EQ(colour.key, CString(c.key));
    }
}

TEST(DuiAttributeGrammarTest, ColorsResolveThroughTheColourTable) {
    SettingsTableFolder folder;
    folder.WriteTable("color.ini", "12|336699FF|202020|文字 Text/Default\n");  // RRGGBBAA
    // The order matters: the table file must exist before the query reloads it, and the colour
    // centre loads after the query.
    CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CColorQuery>();
    CSingletonManager::GetInstance<CColorCenter>()->Load();

    // The key and the id name the same row, so both must give the same colour. The row's 336699FF
    // has its alpha last, which becomes 0xFF336699 once alpha is moved to the front.
    EXPECT_EQ(ParseColor(L"key:文字 Text/Default", 0).GetColor(), 0xFF336699u);
    EXPECT_EQ(ParseColor(L"key:文字 Text/Default", 0).GetName(), CString(L"文字 Text/Default"));
    EXPECT_EQ(ParseColor(L"id:12", 0).GetColor(), 0xFF336699u);
    EXPECT_EQ(ParseColor(L"id:12", 0).GetId(), 12);
    // An empty text returns the default untouched, with its alpha of 0x12 and no lookup in the
    // table.
    EXPECT_EQ(ParseColor(L"", 0x12345678).GetColor(), 0x12345678u);
    EXPECT_EQ(ParseColor(L"255,0,0,128", 0).GetColor(), 0x80FF0000u);
    // Same row as a COLORREF: alpha is dropped and 33 66 99 is reversed to 0x996633.
    EXPECT_EQ(ParseColorRef(L"id:12").GetColor(), 0x996633u);
    EXPECT_EQ(ParseColorRef(L"key:文字 Text/Default").GetColor(), 0x996633u);
    EXPECT_EQ(ParseColorRef(L"FF0000").GetColor(), 0x0000FFu);
}

TEST(DuiAttributeGrammarTest, HexDigits) {
    EXPECT_EQ(HexToInt(L"ff", 2), 255);
    EXPECT_EQ(HexToInt(L"Ab", 2), 0xAB);
    // The second argument limits how many characters are read, so "34" is ignored.
    EXPECT_EQ(HexToInt(L"1234", 2), 0x12);
    // A text shorter than the count is read as it is and not padded on the right: 1, not 0x10.
    EXPECT_EQ(HexToInt(L"1", 2), 1);
    // One bad digit makes the whole result 0; the valid "1" before it is not kept.
    EXPECT_EQ(HexToInt(L"1g", 2), 0);
    EXPECT_EQ(HexToInt(L"", 2), 0);
    EXPECT_EQ(ParseHexColor(L"7F102030"), 0x7F102030u);
    EXPECT_EQ(ParseHexColor(L"102030"), 0xFF102030u);
}

TEST(DuiAttributeGrammarTest, CornerSets) {
    // The corners are bits: topleft 1, topright 2, bottomleft 4, bottomright 8.
    // "topleft|bottomright" is therefore 1 + 8 = 9, and a repeated corner sets the same bit again,
    // so "topright|topright" stays 2. Names must match exactly in case and spacing; empty or
    // unknown parts add nothing.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"topleft|bottomright", 9},
        {L"topleft|topright|bottomleft|bottomright", 15},
        {L"topleft| topright", 1},  // no trimming
        {L"TopLeft", 0},
        {L"", 0},
        {L"|bottomleft|", 4},
        {L"topright|topright", 2},
    };
    for (const auto& [text, flags] : cases) {
        EXPECT_EQ(ParseCornerFlags(text), flags) << CString(text).GetString();
    }
}

TEST(DuiAttributeGrammarTest, ShortcutKeys) {
    struct Case {
        const wchar_t* text;
        int key;
        int modifier;
    };
    // Keys and modifiers are Windows virtual-key codes: 0x10 is Shift, 0x11 Ctrl and 0x12 Alt, and
    // F5 is 116. Letters and digits use their upper-case character code, so "s" gives 0x53. Here
    // case and outer spaces do not matter, unlike in the corner names, and 0 stands for no key or
    // no modifier.
    const Case cases[] = {
        {L" ctrl + s ", 0x53, 0x11},
        {L"F5", 116, 0},
        {L"f12", 123, 0},
        {L"CTRL+", 0, 0},
        {L"", 0, 0},
        {L"9", 0x39, 0},
        {L"Z", 0x5A, 0},
        {L"#", 0, 0},
        {L"alt+Return", 13, 0x12},
        {L"shift+esc", 27, 0x10},
        {L"CTRL+ALT+S", 0x41, 0x11},  // one modifier; the key part "ALT+S" gives "A"
        {L"F13", 0x46, 0},            // not a key name: its first character
        {L"WIN+D", 0x44, 0},          // unknown modifier
        {L"delete", 46, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a parser that left either output unset would fail.
        int key = -1;
        int modifier = -1;
        ParseShortcutKey(c.text, key, modifier);
        EXPECT_EQ(key, c.key) << CString(c.text).GetString();
        EXPECT_EQ(modifier, c.modifier) << CString(c.text).GetString();
    }
}

TEST(DuiAttributeGrammarTest, Booleans) {
    // True is either the exact lower-case "true" or a leading number above zero: "12abc" reads as
    // 12, while "-1" is false. Spaces are not trimmed before the word.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"true", true}, {L"1", true},   {L"2", true}, {L"12abc", true},  {L"TRUE", false}, {L"True", false},
        {L"0", false},   {L"-1", false}, {L"", false}, {L"false", false}, {L"yes", false},  {L" true", false},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseBoolValue(text), value) << CString(text).GetString();
    }
}

// Sizes and counts of layouts stay within 2^24 either way, whatever the text
// says: past the bound, at the ends of an int and beyond them.
TEST(DuiAttributeGrammarTest, LayoutNumbers) {
    constexpr int kBound = 1 << 24;
    // Reading skips leading blanks, takes a sign and stops at the first character that is not a
    // digit, so "0x10" gives 0. The rows around 16777216 pin the bound itself as still allowed, on
    // both sides of zero.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"30", 30},
        {L" \t30", 30},
        {L"+7", 7},
        {L"-5", -5},
        {L"12abc", 12},
        {L"abc", 0},
        {L"", 0},
        {L"-", 0},
        {L"0x10", 0},
        {L"16777215", kBound - 1},
        {L"16777216", kBound},
        {L"16777217", kBound},
        {L"-16777216", -kBound},
        {L"-16777217", -kBound},
        {L"2147483647", kBound},
        {L"-2147483648", -kBound},
        {L"4294967297", kBound},  // not wrapped round to 1
        {L"-99999999999999999999999", -kBound},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseLayoutNumber(text), value) << CString(text).GetString();
    }
}

// Counts a draw loops over are held within [least, most]; the most is never
// above the layout numbers' bound.
TEST(DuiAttributeGrammarTest, LayoutCounts) {
    constexpr int kBound = 1 << 24;
    // The text is read first and then held in the range: "abc" reads as 0 and is raised to a least
    // of 1. The last row asks for a most of 0x7FFFFFFF and still gets 2^24.
    const struct {
        const wchar_t* text;
        int least;
        int most;
        int value;
    } cases[] = {
        {L"10", 0, 255, 10},
        {L"255", 0, 255, 255},
        {L"256", 0, 255, 255},
        {L"100000000", 0, 255, 255},
        {L"4294967297", 0, 255, 255},  // not wrapped round to 1
        {L"-3", 0, 255, 0},
        {L"abc", 1, 40, 1},
        {L"-99999999999", -1, kBound, -1},
        {L"99999999999", -1, kBound, kBound},
        {L"99999999999", -1, 0x7FFFFFFF, kBound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLayoutCount(L"maxindex", c.text, c.least, c.most), c.value)
            << CString(c.text).GetString();
    }
}

}  // namespace
