/*
 * Checks the wide and narrow string classes, the text encoding conversions and the number parsing
 * calls against literal results that follow Windows behaviour. Each test builds its own strings
 * and shares no fixture, so the tests can run in any order. The formatting tests come first, then
 * the member functions, then the conversions between wide text, UTF-8, UTF-16 and the ANSI code
 * page. Byte literals such as "\xa4\xa4" are right only while that code page is CP950; the one
 * attempt to change it names a page that is refused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <unordered_set>

#include "platform/string/Encoding.h"
#include "platform/string/Numeric.h"
#include "platform/string/String.h"

namespace {

// Holds no arguments, because their number and types differ from row to row; the test passes them
// in each call.
struct FormatCase {
    const wchar_t* format;
    const wchar_t* expected;
};

TEST(CStringFormat, WideConversionsFollowWindowsMeanings) {
    const CString wide(L"寬字");
    const CStringA narrow("ab");
    CString s;
    // %s takes a wide string, %S and %hs a narrow one, in a wide format.
    s.Format(L"[%s][%S][%hs][%ls]", L"一", "two", "three", L"四");
    EXPECT_EQ(s, L"[一][two][three][四]");
    // A CString passes directly, as it does to MFC's varargs.
    s.Format(L"%s|%s", wide, narrow);
    EXPECT_EQ(s, L"寬字|ab");
    // In a wide format %c takes a wide character and %C a narrow one; a plain int is accepted as a
    // character code, so 65 prints A.
    s.Format(L"%c%C%c", L'中', 'x', 65);
    EXPECT_EQ(s, L"中xA");
}

TEST(CStringFormat, NumbersWithFlagsWidthsAndLengths) {
    // Rows are tied to the calls below by index. A row inserted in the middle shifts every later
    // one away from its arguments, so add new rows at the end.
    const FormatCase cases[] = {
        {L"%04d%02d%02d", L"20261214"},
        {L"%-5d|", L"42   |"},
        {L"%+d", L"+42"},
        {L"%x %X %02X", L"ff FF 0A"},
        {L"%u", L"4294967295"},
        {L"%.2f", L"3.14"},
        {L"%5.1f", L"  2.5"},
        {L"%I64d", L"9000000000"},
        {L"%lld", L"-9000000000"},
        {L"%03d", L"007"},
        {L"%%d", L"%d"},
        {L"%*d", L"   12"},
    };
    CString s;
    s.Format(cases[0].format, 2026, 12, 14);
    EXPECT_EQ(s, cases[0].expected);
    s.Format(cases[1].format, 42);
    EXPECT_EQ(s, cases[1].expected);
    s.Format(cases[2].format, 42);
    EXPECT_EQ(s, cases[2].expected);
    s.Format(cases[3].format, 255, 255, 10);
    EXPECT_EQ(s, cases[3].expected);
    s.Format(cases[4].format, -1);  // int printed as unsigned 32-bit
    EXPECT_EQ(s, cases[4].expected);
    s.Format(cases[5].format, 3.14159);
    EXPECT_EQ(s, cases[5].expected);
    s.Format(cases[6].format, 2.5);
    EXPECT_EQ(s, cases[6].expected);
    s.Format(cases[7].format, 9000000000LL);
    EXPECT_EQ(s, cases[7].expected);
    s.Format(cases[8].format, -9000000000LL);
    EXPECT_EQ(s, cases[8].expected);
    s.Format(cases[9].format, 7);
    EXPECT_EQ(s, cases[9].expected);
    // The pair %% collapses to one percent sign and the d after it is plain text, so no argument
    // is needed.
    s.Format(cases[10].format);
    EXPECT_EQ(s, cases[10].expected);
    // The star takes the first argument as the width and the conversion takes the second: 12 in a
    // field of 5 gets three leading spaces.
    s.Format(cases[11].format, 5, 12);
    EXPECT_EQ(s, cases[11].expected);
}

TEST(CStringFormat, LongIsThirtyTwoBitsAsOnWindows) {
    CString s;
    // The arguments are 64-bit, but each conversion keeps the low 32 bits: 0x1FFFFFFFF leaves
    // 0xFFFFFFFF, which is -1 when signed, and 0x100000001 leaves 1.
    s.Format(L"%ld %lu %d", 0x1FFFFFFFFLL, 0x100000001ULL, 0x100000002LL);
    EXPECT_EQ(s, L"-1 1 2");
}

TEST(CStringFormat, StringWidthPrecisionAndNull) {
    CString s;
    s.Format(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef");
    EXPECT_EQ(s, L"[   ab][ab   ][ab]");
    // A typed variable keeps this argument a wide string pointer; a bare nullptr would have a type
    // of its own.
    const wchar_t* none = nullptr;
    s.Format(L"%s", none);
    EXPECT_EQ(s, L"(null)");
}

TEST(CStringFormat, MissingOrMismatchedArgumentsAreHarmless) {
    CString s;
    // One argument serves three conversions: the missing string prints as nothing and the missing
    // number as 0.
    s.Format(L"%d-%s-%d", 1);
    EXPECT_EQ(s, L"1--0");
    s.Format(L"%s", 5);  // a number where a string belongs prints nothing
    EXPECT_EQ(s, L"");
    s.Format(L"%n%d", 3, 4);  // %n writes nothing and consumes its argument
    EXPECT_EQ(s, L"4");
    // A percent sign that ends the format has no conversion to start, so it is printed as it
    // stands.
    s.Format(L"100%");
    EXPECT_EQ(s, L"100%");
}

TEST(CStringFormat, StarWidthsAndPrecisionsAreBoundedAsDigitsAre) {
    // Digits stop at 4096; a "*" argument of any size gives the same field.
    CString digits;
    digits.Format(L"%99999d|", 7);
    struct Case {
        const wchar_t* format;
        long long argument;
        int length;  // of the whole result
    };
    // The bar adds one to each length, so a field at the bound gives 4096 + 1 = 4097 and a width
    // of 3 gives 4. The lowest long long is written as a subtraction because its magnitude does
    // not fit the type as a literal; for the same reason its sign can't simply be flipped to get a
    // width.
    const Case cases[] = {
        {L"%*d|", 99999, 4097},
        {L"%*d|", 4000000000LL, 4097},  // beyond int: not wrapped into a negative width
        {L"%*d|", -99999, 4097},        // left aligned, same bound
        {L"%*d|", -9223372036854775807LL - 1, 4097},
        {L"%.*d|", 99999, 4097},
        {L"%*d|", 3, 4},
    };
    for (const Case& c : cases) {
        CString s;
        s.Format(c.format, c.argument, 7);
        EXPECT_EQ(s.GetLength(), c.length) << CString(c.format).GetString() << " " << c.argument;
    }
    EXPECT_EQ(digits.GetLength(), 4097);
    CString unsignedWidth;
    unsignedWidth.Format(L"%*d|", 18446744073709551615ULL, 7);  // reads as -1: left aligned, width 1
    EXPECT_EQ(unsignedWidth, L"7|");
    CString floatingWidth;
    // 1e300 lies outside every integer type, and a plain cast of such a value is undefined in C++,
    // so the bound has to be applied before converting.
    floatingWidth.Format(L"%*d|", 1e300, 7);
    EXPECT_EQ(floatingWidth.GetLength(), 4097);
}

TEST(CStringFormat, NarrowFormatSwapsTheStringMeanings) {
    CStringA a;
    a.Format("%s/%S/%d", "n", L"w", 5);
    EXPECT_EQ(a, "n/w/5");
    a.AppendFormat("%02d", 3);
    EXPECT_EQ(a, "n/w/503");
}

TEST(CStringMembers, ExtractionClampsLikeMfc) {
    const CString s(L"abcdef");
    EXPECT_EQ(s.Left(2), L"ab");
    EXPECT_EQ(s.Left(99), L"abcdef");
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.Right(99), L"abcdef");
    EXPECT_EQ(s.Mid(2), L"cdef");
    EXPECT_EQ(s.Mid(2, 2), L"cd");
    // A negative start moves to 0 without shortening the count, so two characters still come back.
    EXPECT_EQ(s.Mid(-3, 2), L"ab");
    // A start equal to the length is valid and gives an empty string.
    EXPECT_EQ(s.Mid(6), L"");
    EXPECT_EQ(s.Mid(4, 99), L"ef");
    EXPECT_EQ(s.SpanIncluding(L"abc"), L"abc");
    EXPECT_EQ(s.SpanExcluding(L"dx"), L"abc");
}

TEST(CStringMembers, SearchReplaceAndEdit) {
    CString s(L"a.b.c");
    EXPECT_EQ(s.Find(L'.'), 1);
    // The search starts at index 2, past the first dot, but the result still counts from the start
    // of the string.
    EXPECT_EQ(s.Find(L'.', 2), 3);
    EXPECT_EQ(s.Find(L"b.c"), 2);
    EXPECT_EQ(s.Find(L'.', 99), -1);
    EXPECT_EQ(s.ReverseFind(L'.'), 3);
    // The earliest position in the text wins, not the order of the set: b at 2 comes before c at
    // 4.
    EXPECT_EQ(s.FindOneOf(L"cb"), 2);
    EXPECT_EQ(s.Replace(L".", L"::"), 2);
    EXPECT_EQ(s, L"a::b::c");
    // An empty search text matches nowhere; treating it as a match at every position would never
    // advance.
    EXPECT_EQ(s.Replace(L"", L"x"), 0);
    EXPECT_EQ(s.Remove(L':'), 4);
    EXPECT_EQ(s, L"abc");
    EXPECT_EQ(s.Insert(1, L"XY"), 5);
    EXPECT_EQ(s, L"aXYbc");
    // An index past the end appends. Insert and Delete both return the new length, here 5 + 1 = 6.
    EXPECT_EQ(s.Insert(99, L'!'), 6);
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s, L"abc!");
    EXPECT_EQ(s.Delete(10), 4);
}

TEST(CStringMembers, TrimAndCase) {
    CString s(L" \t 中文 Ab\r\n");
    s.Trim();
    EXPECT_EQ(s, L"中文 Ab");
    CString t(L"xx12xx");
    t.Trim(L'x');
    EXPECT_EQ(t, L"12");
    CString u(L"--ab-+");
    // TrimRight takes its characters as a set and stops at b, giving "--ab"; it returns the string
    // itself, so TrimLeft goes on with that result.
    u.TrimRight(L"+-").TrimLeft(L"-");
    EXPECT_EQ(u, L"ab");
    CString v(L"MiXeD");
    EXPECT_EQ(v.MakeUpper(), L"MIXED");
    EXPECT_EQ(v.MakeLower(), L"mixed");
    EXPECT_EQ(CString(L"Abc").CompareNoCase(L"aBC"), 0);
    EXPECT_LT(CString(L"abc").CompareNoCase(L"abd"), 0);
    EXPECT_GT(CString(L"b").Compare(L"a"), 0);
    // The literal is split because a hex escape takes in every hex digit that follows, and A and b
    // are both hex digits.
    CStringA bytes("\xa4\xa4" "Ab");  // a CP950 double-byte character stays untouched
    bytes.MakeLower();
    EXPECT_EQ(bytes, "\xa4\xa4" "ab");
}

TEST(CStringMembers, EqualityWithATextNeedsTheWholeTextAndNoMore) {
    struct Case {
        CString text;
        const wchar_t* other;
        bool equal;
    };
    // A null pointer counts as an empty text. The last row is built with an explicit length so
    // that all three characters are kept; a comparison that stopped at the first terminator would
    // wrongly find it equal to "a".
    const Case cases[] = {
        {CString(L"image"), L"image", true},
        {CString(L"image"), L"imag", false},
        {CString(L"imag"), L"image", false},
        {CString(L"image"), L"imagf", false},
        {CString(), L"", true},
        {CString(), nullptr, true},
        {CString(L"a"), nullptr, false},
        {CString(L"a"), L"", false},
        {CString(std::wstring(L"a\0b", 3)), L"a", false},  // a text holding a terminator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text == c.other, c.equal) << c.text.GetString() << " / " << (c.other ? c.other : L"(null)");
        EXPECT_EQ(c.text != c.other, !c.equal);
        // Compare must agree with the operators, or sorting and equality would give different
        // answers for the same pair.
        EXPECT_EQ(c.text == c.other, c.text.Compare(c.other) == 0);
    }
}

TEST(CStringMembers, TokenizeSkipsEmptyTokensAndEndsWithMinusOne) {
    const CString s(L",,a,,bc,");
    int pos = 0;
    std::vector<CString> tokens;
    // The position turns -1 when a call finds no token, not when it returns the last one, so
    // testing it after each call still keeps "bc".
    for (CString t = s.Tokenize(L",", pos); pos != -1; t = s.Tokenize(L",", pos)) {
        tokens.push_back(t);
    }
    // This must stop the test on failure, since the lines below index the vector.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], L"a");
    EXPECT_EQ(tokens[1], L"bc");
}

TEST(CStringMembers, BufferAccessTakesLengthFromTerminator) {
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"hi");
    // Writing through the pointer does not update the stored length; ReleaseBuffer without an
    // argument finds it again from the terminator.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s, L"hi");
    // The old text "hi" survives the resize. Index 2 held its terminator and is overwritten next,
    // so the length is then passed explicitly.
    p = s.GetBufferSetLength(3);
    p[2] = L'!';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"hi!");
}

TEST(CStringMembers, UsableAsMapKeys) {
    std::map<CString, int> ordered{{L"b", 2}, {L"a", 1}};
    EXPECT_EQ(ordered.begin()->first, L"a");
    // The repeated L"x" must hash and compare equal to the first, leaving two entries.
    std::unordered_set<CString> hashed{L"x", L"y", L"x"};
    EXPECT_EQ(hashed.size(), 2u);
}

TEST(Encoding, Utf8RoundTripAndInvalidInputIsReplaced) {
    const std::wstring text = L"台股 €𝄞";
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    EXPECT_TRUE(platform::IsValidUtf8(platform::ToUtf8(text)));
    // An ASCII start, then the rest; a lone surrogate becomes the replacement.
    EXPECT_EQ(platform::ToUtf8(L"{\"a\":1}"), "{\"a\":1}");
    EXPECT_EQ(platform::ToUtf8(std::wstring(L"ab台") + static_cast<wchar_t>(0xD800) + L"c"),
              "ab\xe5\x8f\xb0\xef\xbf\xbd"
              "c");
    EXPECT_EQ(platform::ToUtf8(L""), "");
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    // The number of replacements is part of the contract: a truncated sequence, an encoded
    // surrogate or a value above the range gives one for the whole sequence, while the overlong
    // pair gives one per byte.
    const Case invalid[] = {
        {"a\xff" "b", L"a\uFFFDb"},
        {"\xe4\xb8", L"\uFFFD"},           // truncated sequence
        {"\xc0\xaf", L"\uFFFD\uFFFD"},     // overlong
        {"\xed\xa0\x80", L"\uFFFD"},       // encoded surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD"},   // above U+10FFFF
    };
    for (const auto& c : invalid) {
        EXPECT_EQ(platform::FromUtf8(c.bytes), c.expected) << c.bytes;
        EXPECT_FALSE(platform::IsValidUtf8(c.bytes));
    }
}

TEST(Encoding, Utf8EdgesOfThreeByteRangesAndLongTexts) {
    // The first and last characters of each three-byte lead, short and in
    // texts longer than any fixed buffer.
    const std::wstring edges = L"\u0800\u0FFF\u1000\uCFFF\uD000\uD7FF\uE000\uFFFD\uFFFF";
    std::wstring longText;
    // Each round adds 12 characters, so the loop ends after 34 rounds with 408.
    while (longText.size() < 400) {
        longText += L"台股a" + edges;
    }
    for (const std::wstring& text : {edges, longText}) {
        EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
        EXPECT_TRUE(platform::IsValidUtf8(platform::ToUtf8(text)));
    }
    const std::string brokenTail = platform::ToUtf8(longText) + "\xe4\xb8";  // truncated at the very end
    EXPECT_EQ(platform::FromUtf8(brokenTail), longText + L"\uFFFD");
    EXPECT_FALSE(platform::IsValidUtf8(brokenTail));
    // Each stray continuation byte yields one character, so an output size taken from the count of
    // lead bytes would be far too small.
    const std::string strayBytes(300, '\x80');  // more characters than lead bytes
    EXPECT_EQ(platform::FromUtf8(strayBytes), std::wstring(300, L'\uFFFD'));
    // Runs of plain ASCII of every length up to two words, around another
    // character and a bad byte.
    for (std::size_t n = 0; n <= 17; ++n) {
        const std::string run(n, 'q');
        const std::wstring wide(n, L'q');
        EXPECT_EQ(platform::FromUtf8(run + "\xe5\x8f\xb0" + run + "\xff" + run), wide + L"台" + wide + L"\uFFFD" + wide)
            << n;
    }
}

TEST(Encoding, Utf16SurrogatesAndLittleEndianBytes) {
    const std::wstring text = L"A𝄞中";
    const std::u16string units = platform::ToUtf16(text);
    EXPECT_EQ(units.size(), 4u);  // the clef needs a surrogate pair
    EXPECT_EQ(platform::FromUtf16(units), text);
    const std::string bytes = platform::ToUtf16LeBytes(L"A中");
    // The low byte comes first and no byte order mark is written. The explicit length is needed
    // because the second byte is zero.
    EXPECT_EQ(bytes, std::string("A\0\x2d\x4e", 4));
    EXPECT_EQ(platform::FromUtf16LeBytes(bytes.data(), bytes.size()), L"A中");
    // The unit after the high surrogate is not a low one, so the surrogate alone is replaced and x
    // is kept.
    const std::u16string lone = {0xD800, u'x'};
    EXPECT_EQ(platform::FromUtf16(lone), L"\uFFFDx");
}

TEST(Encoding, AnsiCodePageIsBig5ByDefaultAndUnmappableBecomesQuestionMark) {
    EXPECT_EQ(platform::GetAnsiCodePage(), "CP950");
    EXPECT_EQ(platform::ToAnsi(L"中文a"), "\xa4\xa4\xa4\xe5" "a");
    EXPECT_EQ(platform::FromAnsi("\xa4\xa4\xa4\xe5" "a"), L"中文a");
    EXPECT_EQ(platform::ToAnsi(L"a€😀b"), "a\xa3\xe1?b");  // CP950 has the euro sign, not the emoji
    // Unlike the UTF-8 decoder, this direction marks bad input with a question mark, not U+FFFD.
    EXPECT_EQ(platform::FromAnsi("a\xa4"), L"a?");          // truncated double-byte character
    EXPECT_EQ(CString("\xa4\xa4"), L"中");
    EXPECT_EQ(CStringA(L"中"), "\xa4\xa4");
    // A refused name must leave the current page in place, as the next check confirms.
    EXPECT_FALSE(platform::SetAnsiCodePage("NO-SUCH-CODE-PAGE"));
    EXPECT_EQ(platform::GetAnsiCodePage(), "CP950");
}

TEST(Encoding, WindowsConversionCallsReportSizes) {
    // A length of -1 means the input runs up to and including its terminator; a null buffer of
    // size 0 asks for the needed size without writing.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, "中a", -1, nullptr, 0);
    EXPECT_EQ(needed, 3);  // two characters and the terminator
    wchar_t buffer[3];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "中a", -1, buffer, 3), 3);
    EXPECT_STREQ(buffer, L"中a");
    // A buffer too small for the whole result is reported as 0, not as a partial count.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "中a", -1, buffer, 2), 0);
    char bytes[8];
    // With an explicit input length no terminator is counted, so the result is exactly the two
    // bytes of the character and the check below passes that length.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"中", 1, bytes, sizeof(bytes), nullptr, nullptr), 2);
    EXPECT_EQ(std::string(bytes, 2), "\xa4\xa4");
    // The converter is a temporary that ends with this statement, so its text is copied into a
    // std::string at once.
    EXPECT_EQ(std::string(CW2A(L"中", CP_UTF8)), "\xe4\xb8\xad");
    EXPECT_EQ(std::wstring(CA2W("\xe4\xb8\xad", CP_UTF8)), L"中");
}

TEST(Numeric, TextToNumberTable) {
    struct Case {
        const wchar_t* text;
        int wtoi;
        int strToInt;
    };
    // The two parsers differ on overflow: _wtoi clamps to the int range, while StrToIntW keeps the
    // low 32 bits. So 99999999999 less 23 times 4294967296 leaves 1215752191, and 2147483648 wraps
    // to INT_MIN.
    const Case cases[] = {
        {L"  42abc", 42, 42},     {L"-17", -17, -17},       {L"+5", 5, 5},
        {L"abc", 0, 0},           {L"", 0, 0},              {L"2147483647", INT_MAX, INT_MAX},
        {L"2147483648", INT_MAX, INT_MIN},                  {L"-2147483649", INT_MIN, INT_MAX},
        {L"99999999999", INT_MAX, 1215752191},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_wtoi(c.text), c.wtoi) << c.text;
        EXPECT_EQ(StrToIntW(c.text), c.strToInt) << c.text;
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
    // The magnitude of this value is one more than LLONG_MAX, so it can't be gathered as a
    // positive long long and negated afterwards.
    EXPECT_EQ(_wtoi64(L"-9223372036854775808"), LLONG_MIN);
    EXPECT_DOUBLE_EQ(_wtof(L" 3.5x"), 3.5);
    EXPECT_EQ(_wcsicmp(L"Key", L"kEY"), 0);
    // The texts differ at the fourth character, which the limit of 3 leaves out.
    EXPECT_EQ(_wcsnicmp(L"KeyA", L"kEYb", 3), 0);
    EXPECT_NE(_stricmp("a", "b"), 0);
}

}  // namespace
