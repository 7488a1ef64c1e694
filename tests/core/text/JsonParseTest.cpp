// Outside JSON is parsed within a nesting bound, and a refused text leaves
// nothing behind.

#include "core/text/JsonText.h"

#include <gtest/gtest.h>

#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "support/NestedJson.h"

namespace {

// Alternates objects and arrays, starting with an object: depth 3 gives {"a":[{"a":1}]}. A depth
// of 0 gives just the inner value.
std::string Nested(int depth, const std::string& inner = std::string()) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += (i % 2 == 0) ? "{\"a\":" : "[";
    text += inner.empty() ? "1" : inner;
    // Closes from the innermost level outwards, using the same even and odd rule as the opening
    // loop.
    for (int i = depth - 1; i >= 0; --i)
        text += (i % 2 == 0) ? "}" : "]";
    return text;
}

TEST(JsonParseTest, DepthIsBoundedAndRefusalsLeaveANullDocument) {
    struct Case {
        std::string text;
        bool parsed;
    };
    // The bound is inclusive: kMostJsonDepth levels pass and one more fails, whether it is added
    // inside or as an array around the text. Blanks around a value are accepted, but a second
    // value after the first is not.
    const Case cases[] = {
        {R"({"code":"00000","list":[{"name":"a","ver":"1"}]})", true},
        {Nested(kMostJsonDepth), true},
        {Nested(kMostJsonDepth + 1), false},
        {testsupport::NestedArrays(), false},
        {"[" + Nested(kMostJsonDepth) + "]", false},
        {"{\"a\":1", false},
        {"{} {}", false},
        {"", false},
        {" \"text\" ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        rapidjson::Document document;
        // Starts from a non-null document, so the null check below shows that a refusal has
        // cleared it.
        document.SetObject();
        EXPECT_EQ(ParseJsonText(document, c.text), c.parsed);
        if (!c.parsed) {
            EXPECT_TRUE(document.IsNull());
        }
    }
}

TEST(JsonParseTest, AcceptedDocumentReadsAndWritesBackAsGiven) {
    // Written without blanks, because the writer adds none and the result is compared character by
    // character.
    const std::string text =
        R"({"ver":"20261214","list":[{"name":"SYS/SET/QX.ui","n":-7,"f":1.5,"b":true,"z":null}]})";
    rapidjson::Document document;
    ASSERT_TRUE(ParseJsonText(document, text.data(), text.size()));
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    EXPECT_EQ(std::string(buffer.GetString(), buffer.GetSize()), text);
    // A length shorter than the text is honoured.
    EXPECT_FALSE(ParseJsonText(document, text.data(), text.size() - 1));
}

}  // namespace
