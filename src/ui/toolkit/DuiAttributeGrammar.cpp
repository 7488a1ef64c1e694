/*
 * Turns the short texts of layout attributes into values: colours, corner bits, key codes,
 * booleans and bounded numbers. A colour is read in two steps: ParseColorSpec or ParseColorRefSpec
 * decides whether the text names a table id, a table name or a fixed value, and ParseColor or
 * ParseColorRef then wraps that decision in the drawing type. Malformed input is not reported; it
 * falls through to 0 or to an empty part. The functions keep no state besides two constant lookup
 * tables, and ParseLayoutCount alone writes to the log, through CDuiBoundLog.
 */
#include "ui/toolkit/DuiAttributeGrammar.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cwchar>
#include <map>
#include <string>

#include "core/color/Color.h"
#include "core/color/ColorRef.h"
#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiBoundLog.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The pair of hexadecimal digits at `offset`; a pair past the end reads 0.
int HexPair(const CString& text, int offset) {
    // Half a pair still counts: in "ABCDE" the pair at offset 4 holds only "E" and reads 14.
    return offset < text.GetLength() ? HexToInt(text.GetString() + offset, 2) : 0;
}

// The masks keep an oversized component from spilling into its neighbour. The cast comes before
// the shift because alpha 255 moved up 24 bits does not fit a signed int.
DWORD Argb(int alpha, int red, int green, int blue) {
    return (static_cast<DWORD>(alpha & 0xFF) << 24) | (static_cast<DWORD>(red & 0xFF) << 16) |
           (static_cast<DWORD>(green & 0xFF) << 8) | static_cast<DWORD>(blue & 0xFF);
}

// Keeps the low eight bits rather than clamping: "256" reads 0, "300" reads 44 and "-1" reads 255.
int DecimalComponent(const CString& text) {
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10)) & 0xFF;
}

// "r,g,b" or "r,g,b,a"; with fewer than two commas only red is read.
DWORD ParseDecimalColor(const CString& text) {
    // ParseColorSpec calls this only for text with a comma, so `first` is a real position.
    const int first = text.Find(L',');
    const int second = text.Find(L',', first + 1);
    const int red = DecimalComponent(text.Left(first));
    if (second < 0) {
        return Argb(255, red, 0, 0);
    }
    const int green = DecimalComponent(text.Mid(first + 1, second - first - 1));
    const int third = text.Find(L',', second + 1);
    if (third < 0) {
        return Argb(255, red, green, DecimalComponent(text.Mid(second + 1)));
    }
    const int blue = DecimalComponent(text.Mid(second + 1, third - second - 1));
    // Alpha stands last in the text but first in the value: "10,20,30,128" gives 0x800A141E. A
    // fifth component is ignored, since the number ends at its comma.
    return Argb(DecimalComponent(text.Mid(third + 1)), red, green, blue);
}

DuiColorSpec Fixed(DWORD value) {
    DuiColorSpec colour;
    colour.value = value;
    return colour;
}

DuiColorSpec BoundToId(const CString& text) {
    DuiColorSpec colour;
    colour.kind = DuiColorSpec::Kind::Id;
    colour.id = _wtoi(text.Mid(3).GetString());
    return colour;
}

DuiColorSpec BoundToKey(const CString& text) {
    DuiColorSpec colour;
    colour.kind = DuiColorSpec::Kind::Key;
    colour.key = text.Mid(4);
    return colour;
}

// -1 marks a character that is no digit, which 0 could not do because "0" is a valid one.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// Built once, on first use. The names are upper case and compared exactly, so a key must be
// upper-cased before it is looked up.
const std::map<std::string, int>& NamedKeys() {
    static const std::map<std::string, int> keys = [] {
        std::map<std::string, int> table = {
            {"RETURN", 13}, {"ESC", 27},    {"BACK", 8},   {"TAB", 9},     {"SPACE", 32},  {"PRIOR", 33},
            {"NEXT", 34},   {"END", 35},    {"HOME", 36},  {"LEFT", 37},   {"UP", 38},     {"RIGHT", 39},
            {"DOWN", 40},   {"SELECT", 41}, {"PRINT", 42}, {"INSERT", 45}, {"DELETE", 46},
        };
        for (int n = 1; n <= 12; ++n) {
            // F1 is 112 and F12 is 123.
            table["F" + std::to_string(n)] = 111 + n;
        }
        return table;
    }();
    return keys;
}

std::string TrimBlanks(const std::string& text) {
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(text.begin(), text.end(), isBlank);
    // base() turns the reverse position into the one just past the last non-blank. For text of
    // blanks alone the two ends cross, which the comparison below turns into an empty string.
    const auto end = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

int ModifierCode(const std::string& modifier) {
    if (modifier == "CTRL") {
        return 0x11;
    }
    if (modifier == "ALT") {
        return 0x12;
    }
    if (modifier == "SHIFT") {
        return 0x10;
    }
    return 0;
}

// A name outside the table is judged by its first character alone. Digits and upper-case letters
// have virtual-key codes equal to their ASCII codes, so "S" gives 83; other characters give 0.
int KeyCode(const std::string& key) {
    const auto named = NamedKeys().find(key);
    if (named != NamedKeys().end()) {
        return named->second;
    }
    const unsigned char first = static_cast<unsigned char>(key[0]);
    const bool digitOrLetter = (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z');
    return digitOrLetter ? first : 0;
}

}  // namespace

CColor ParseColor(const CString& text, DWORD defaultArgb) {
    const DuiColorSpec colour = ParseColorSpec(text, defaultArgb);
    switch (colour.kind) {
        case DuiColorSpec::Kind::Id:
            return CColor(colour.id);
        case DuiColorSpec::Kind::Key:
            return CColor(colour.key);
        case DuiColorSpec::Kind::Fixed:
            break;
    }
    return CColor(colour.value);
}

CColorRef ParseColorRef(const CString& text) {
    const DuiColorSpec colour = ParseColorRefSpec(text);
    switch (colour.kind) {
        case DuiColorSpec::Kind::Id:
            return CColorRef(colour.id);
        case DuiColorSpec::Kind::Key:
            return CColorRef(colour.key);
        case DuiColorSpec::Kind::Fixed:
            break;
    }
    return CColorRef(static_cast<COLORREF>(colour.value));
}

// Each digit moves the earlier ones up four bits: "1F" goes from 1 to 16 + 15 = 31. A bad
// character discards what was read before it, so "1G" is 0 and not 1. Null text also gives 0.
int HexToInt(LPCWSTR text, int digits) {
    int result = 0;
    for (int i = 0; text && i < digits && text[i] != L'\0'; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            return 0;
        }
        result = (result << 4) + digit;
    }
    return result;
}

DWORD ParseHexColor(const CString& text) {
    if (text.GetLength() == 8) {
        return Argb(HexPair(text, 0), HexPair(text, 2), HexPair(text, 4), HexPair(text, 6));
    }
    // Any length but eight is read this way, with missing pairs as 0: "FF8000" gives 0xFFFF8000
    // and "FF" gives opaque red.
    return Argb(255, HexPair(text, 0), HexPair(text, 2), HexPair(text, 4));
}

DuiColorSpec ParseColorSpec(const CString& text, DWORD defaultArgb) {
    if (text.IsEmpty()) {
        return Fixed(defaultArgb);
    }
    if (text.Find(L"id:") >= 0) {
        return BoundToId(text);
    }
    // Tested before the comma, so that a name containing one still binds as a name.
    if (text.Find(L"key:") >= 0) {
        return BoundToKey(text);
    }
    if (text.Find(L',') < 0) {
        return Fixed(ParseHexColor(text));
    }
    return Fixed(ParseDecimalColor(text));
}

// Unlike ParseColorSpec this has no default and no decimal form: empty text gives 0, which is
// black.
DuiColorSpec ParseColorRefSpec(const CString& text) {
    if (text.Find(L"id:") >= 0) {
        return BoundToId(text);
    }
    if (text.Find(L"key:") < 0) {
        // A COLORREF holds red in its low byte, so "FF8000" becomes 0x000080FF here.
        return Fixed(RGB(static_cast<BYTE>(HexPair(text, 0)), static_cast<BYTE>(HexPair(text, 2)),
                         static_cast<BYTE>(HexPair(text, 4))));
    }
    return BoundToKey(text);
}

// Bits are combined with OR, so order and repeats do not matter: "topleft|bottomright" gives 1 + 8
// = 9. The piece after the last bar is handled before the return, and empty text counts as one
// unknown piece.
int ParseCornerFlags(const CString& text) {
    static const std::map<CString, int> corners = {
        {L"topleft", 1}, {L"topright", 2}, {L"bottomleft", 4}, {L"bottomright", 8}};
    int flags = 0;
    int start = 0;
    for (;;) {
        const int bar = text.Find(L'|', start);
        const CString piece = bar < 0 ? text.Mid(start) : text.Mid(start, bar - start);
        const auto corner = corners.find(piece);
        if (corner != corners.end()) {
            flags |= corner->second;
        }
        if (bar < 0) {
            return flags;
        }
        start = bar + 1;
    }
}

void ParseShortcutKey(const CString& text, int& keyCode, int& modifierCode) {
    keyCode = 0;
    modifierCode = 0;
    std::string shortcut = TrimBlanks(platform::ToAnsi(text.View()));
    for (char& c : shortcut) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    std::string modifier;
    std::string key = shortcut;
    const std::size_t plus = shortcut.find('+');
    if (plus != std::string::npos) {
        modifier = TrimBlanks(shortcut.substr(0, plus));
        key = TrimBlanks(shortcut.substr(plus + 1));
    }
    // Leaves both codes at 0, so "CTRL+" does not yield a modifier without a key. By contrast
    // "ctrl + s" gives 0x11 and 83.
    if (key.empty()) {
        return;
    }
    modifierCode = ModifierCode(modifier);
    keyCode = KeyCode(key);
}

bool ParseBoolValue(const CString& value) {
    // "true" has no leading number and reads 0, hence the second test. "2" is true; "-1" and
    // "True" are false.
    return StrToIntW(value.GetString()) > 0 || value == L"true";
}

int ParseLayoutNumber(const CString& value) {
    // Read as 64 bits so that "5000000000" reaches the clamp as a large number and is held at the
    // bound.
    return ClampPosCoordinate(std::int64_t{_wtoi64(value.GetString())});
}

int ParseLayoutCount(const CString& name, const CString& value, int least, int most) {
    const std::int64_t number = std::int64_t{_wtoi64(value.GetString())};
    most = std::min(most, kLayoutNumberBound);
    if (number > most) {
        CString bound;
        // The name of the bound carries both attribute and limit, so repeated cuts of the same
        // pair share one line in a pass.
        bound.Format(L"layout count %s %d", name, most);
        CDuiBoundLog::Cut(DuiLogger::LevelError, bound, L"Layout count \"%s\" %s is held at %d", name, value,
                          most);
        return most;
    }
    // The number is at most `most` here and is raised to at least `least`, so the cast loses
    // nothing. With bounds 0 and 100, "250" has already returned 100 and "-3" gives 0.
    return static_cast<int>(std::max<std::int64_t>(number, least));
}
