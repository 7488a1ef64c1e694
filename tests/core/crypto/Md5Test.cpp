/*
 * Checks MD5 digests from the one-call Md5Hex and from a context fed in pieces; both must give the
 * same lowercase hex for the same bytes.
 */
#include "core/crypto/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Md5Test, MatchesTheRfc1321TestSuite) {
    struct Case {
        std::string text;
        std::string digest;
    };
    // The 62-character text needs 62 + 1 + 8 = 71 bytes with the marker and length field, so its
    // padding spills into a second block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
    }
}

TEST(Md5Test, ContextGivesNoDigestBeforeFinalizeAndHashesPiecewise) {
    const std::string text =
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    Md5Context context;
    EXPECT_EQ(context.HexDigest(), "");
    // Pieces that straddle the 64-byte block boundary.
    context.Update(text.data(), 7);
    // After 7 bytes the block has 57 free, so these 60 complete it and carry 3 over; the last
    // piece adds 13 and makes 80.
    context.Update(text.data() + 7, 60);
    context.Update(text.data() + 67, text.size() - 67);
    EXPECT_EQ(context.HexDigest(), "");
    context.Finalize();
    EXPECT_EQ(context.HexDigest(), "57edf4a22be3c955ac49da2e2107b67a");

    // Finished is finished: more input and a second Finalize change nothing.
    context.Update("x", 1);
    context.Finalize();
    EXPECT_EQ(context.HexDigest(), "57edf4a22be3c955ac49da2e2107b67a");
}

// The length 4 is passed explicitly because a string built from the bare literal would stop at the
// NUL and hold one byte.
TEST(Md5Test, HashesEveryByteOfTheString) {
    // An embedded NUL and a byte above 127 are hashed like any other.
    EXPECT_EQ(Md5Hex(std::string("a\0b\xff", 4)), "0dd4df5b5be53b9566c53387ec9a7bac");
}

}  // namespace
