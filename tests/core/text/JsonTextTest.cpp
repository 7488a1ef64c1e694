/*
 * Checks how a map of loosely typed values is turned into JSON text. MakeJsonText builds a whole
 * object, while AppendJsonMembers adds just the members to a string whose braces the caller
 * supplies. Results are compared with exact texts, and strings with awkward characters are also
 * parsed back with RapidJSON to show that nothing is lost.
 */
#include "core/text/JsonText.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <vector>

#include "platform/string/Encoding.h"
#include "support/EncodedText.h"

namespace {

using testsupport::Utf8;

// A value whose type is not supported is left out without an error and takes its comma with it,
// wherever it stands in the object.
TEST(JsonTextTest, WritesMembersInKeyOrderAndLeavesOutOtherTypes) {
    struct Case {
        const char* name;
        JsonValueMap values;
        const wchar_t* text;
    };
    // Doubles, unsigned integers and empty values are among the types left out; int, long, both
    // kinds of string, the two vector types and nested maps are written. In the last case the
    // first surrogate is D83D, which is below FF5E.
    const std::vector<Case> cases = {
        {"empty", {}, L"{}"},
        {"key order", {{L"b", 2}, {L"a", CString(L"x")}}, L"{\"a\":\"x\",\"b\":2}"},
        {"double left out", {{L"a", 1}, {L"d", 1.5}, {L"z", CString()}}, L"{\"a\":1,\"z\":\"\"}"},
        {"last member left out", {{L"a", 1}, {L"b", 1.5}}, L"{\"a\":1}"},
        {"only members left out", {{L"a", boost::any()}, {L"b", 2u}}, L"{}"},
        {"pointer and long",
         {{L"p", static_cast<const wchar_t*>(L"text")}, {L"n", -7L}},
         L"{\"n\":-7,\"p\":\"text\"}"},
        {"string array", {{L"list", std::vector<CString>{L"a", L"b"}}}, L"{\"list\":[\"a\",\"b\"]}"},
        {"empty array", {{L"list", std::vector<CString>{}}}, L"{\"list\":[]}"},
        {"byte array", {{L"bytes", std::vector<unsigned char>{0, 127, 255}}}, L"{\"bytes\":[0,127,255]}"},
        {"nested",
         {{L"inner", JsonValueMap{{L"y", 1}, {L"x", CString(L"v")}}}, {L"a", 0}},
         L"{\"a\":0,\"inner\":{\"x\":\"v\",\"y\":1}}"},
        // UTF-16 order puts a character beyond the basic plane (a surrogate
        // pair) before U+FF5E, unlike code-point order.
        {"utf-16 order", {{L"\uFF5E", 1}, {L"\U0001F600", 2}}, L"{\"\U0001F600\":2,\"\uFF5E\":1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeJsonText(c.values), CString(c.text)) << c.name;
    }
}

TEST(JsonTextTest, EscapesStringsSoTheTextParsesBack) {
    // Mixes quotes, backslashes, line and control characters, Chinese text and a character that
    // needs a surrogate pair.
    const CString tricky(L"say \"hi\" \\ C:\\dir\n\t\x01 台北 \U0001F600");
    // The same text goes in as a plain member and inside an array, and a key has quotes too, so
    // escaping is checked in all three places.
    const JsonValueMap values = {
        {L"text", tricky},
        {L"list", std::vector<CString>{tricky}},
        {L"key \"quoted\"", 1},
    };
    const CString text = MakeJsonText(values);
    EXPECT_NE(text.Find(L"\\\"hi\\\""), -1);
    EXPECT_NE(text.Find(L"\\u0001"), -1);
    EXPECT_NE(text.Find(L"台北"), -1);  // kept as text, not \u escapes

    rapidjson::Document document;
    // The parser used here reads UTF-8, so both the text and the expected values are converted
    // before they are compared.
    const std::string utf8 = Utf8(text);
    ASSERT_FALSE(document.Parse(utf8.c_str()).HasParseError()) << utf8;
    EXPECT_EQ(document["text"].GetString(), Utf8(tricky));
    EXPECT_EQ(document["list"][0].GetString(), Utf8(tricky));
    EXPECT_EQ(document["key \"quoted\""].GetInt(), 1);
}

TEST(JsonTextTest, AppendJsonMembersAppendsWithoutBraces) {
    CString out(L"{\"first\":0,");
    // Members are sorted here as well, so a comes before b. The comma after first belongs to the
    // caller, since the function puts commas only between its own members.
    AppendJsonMembers({{L"b", 2}, {L"a", 1}}, out);
    out += L"}";
    EXPECT_EQ(out, CString(L"{\"first\":0,\"a\":1,\"b\":2}"));

    CString empty(L"x");
    // An empty map adds nothing, so a caller that has already written a comma would be left with
    // it.
    AppendJsonMembers({}, empty);
    EXPECT_EQ(empty, CString(L"x"));
}

}  // namespace
