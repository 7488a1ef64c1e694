/*
 * Checks Base64 with the standard alphabet: known texts in both directions, round trips over all
 * byte values, and the points where the decoder stops. Decoding reports no error; it returns the
 * bytes completed before the stop.
 */
#include "core/crypto/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& bytes) {
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64Test, EncodesWithPaddingAndDecodesBack) {
    // Two bytes are 16 bits and need three characters plus one padding sign. FB FF splits into the
    // values 62, 63 and 60, hence "+/8=".
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00", 1), "AA=="},
        {"\xfb\xff", "+/8="},
        {"\xff\xff\xff", "////"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64Test, EveryByteValueSurvivesARoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // Divided by 3, these lengths leave 2, 0 and 1, so each form of ending is met: one padding
    // sign, none and two.
    for (std::size_t length : {254u, 255u, 256u}) {
        const std::string part = bytes.substr(0, length);
        const std::string text = Encode(part);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Base64Decode(text), part);
    }
}

TEST(Base64Test, DecodingStopsAtPaddingOrAnyCharacterOutsideTheAlphabet) {
    // In "Zm9vY" the first four characters give foo; the fifth carries six bits, too few for a
    // byte, and is dropped.
    const Base64Case cases[] = {
        {"f", "Zg"},  // padding may be left out
        {"fo", "Zm8"},
        {"", "Z"},  // a single leftover character gives nothing
        {"foo", "Zm9vY"},
        {"foo", "Zm9v\nYmFy"},  // line breaks are not skipped
        {"foo", "Zm9v\r\nYmFy"},
        {"foo", "Zm9v=YmFy"},
        {"foo", "Zm9v YmFy"},
        {"foo", "Zm9v*Zg=="},
        {"", "-_8="},  // the URL-safe alphabet is not this one
        {"", "=Zm9v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

}  // namespace
