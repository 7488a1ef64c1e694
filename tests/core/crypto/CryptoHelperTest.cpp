/*
 * Exercises CCryptoHelper through the one object that Instance returns: deriving session and
 * behaviour keys, AES-256 in ECB mode and AES-256 in GCM mode. Fixed vectors pin the exact bytes,
 * round trips cover sizes around block and buffer limits, and failing inputs must give their code
 * and leave the output as it was. Success is 0 throughout; ECB failures return AesEcb_ codes,
 * while GCM failures return -1 and print a line that the tests capture. The last test runs both
 * modes on several threads at once.
 */
#include "core/crypto/CryptoHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two digits make one byte, and an unpaired last digit is ignored. The result may contain zero
// bytes, so its size matters and not a terminator.
std::string StringFromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Reading the bytes as unsigned char keeps c >> 4 between 0 and 15. With a signed char, a byte
// such as 0xb8 would give a negative index.
std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0f];
    }
    return hex;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    return ToHex(std::string(bytes.begin(), bytes.end()));
}

// Fills the text from the position alone: the bytes start 7, 138, 13 and repeat after 256. As 131
// is odd, 256 neighbouring bytes are all different, so shifted or swapped blocks do not go
// unnoticed.
std::string Payload(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>((i * 131 + 7) & 0xff);
    }
    return text;
}

CCryptoHelper& Helper() {
    return CCryptoHelper::Instance();
}

// A session key as the handshake makes one: 32 hexadecimal characters.
const std::string kSessionKey = "0123456789abcdef0123456789abcdef";

// Bytes 00 to 1f. Each call returns a new vector, so a test can alter its copy without touching
// the key of another.
std::vector<std::uint8_t> GcmKey() {
    std::vector<std::uint8_t> key(32);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i);
    }
    return key;
}

// ---- Session key ----------------------------------------------------------

// Expected keys computed independently (MD5 of
// "ZEP@1.0.0.1@Windows 10@<times>@com.vornel.qxzep", ends swapped).
struct SessionKeyCase {
    // Fourteen digits. The last one says how many characters change places at the two ends of the
    // digest text: none for 0, nine for 9.
    const char* times;
    const char* key;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of the type. Without it
// gtest would print a failing parameter as raw bytes.
void PrintTo(const SessionKeyCase& c, std::ostream* os) {
    *os << c.times;
}

class SessionKeyVectors : public testing::TestWithParam<SessionKeyCase> {};

TEST_P(SessionKeyVectors, MatchesByteForByte) {
    std::string key;
    ASSERT_EQ(0, Helper().MakeSessionKey(key, "ZEP", "1.0.0.1", "Windows 10", GetParam().times,
                                         "com.vornel.qxzep"));
    EXPECT_EQ(GetParam().key, key);
}

INSTANTIATE_TEST_SUITE_P(CryptoHelper, SessionKeyVectors,
                         testing::Values(
                             // Ends in 0: the plain MD5 text.
                             SessionKeyCase{"20240102030400", "e6fa990b6699812d87fd6abd352cffd2"},
                             SessionKeyCase{"20240102030405", "7968269de8bd746fbf29558d7c4d5d4f"},
                             // Ends in 9: first nine and last nine characters swapped.
                             SessionKeyCase{"20240102030409", "599aab089c7067752b50886211dd7caa"}));

TEST(CryptoHelper, SessionKeySwapsTheEndsOfTheDigestText) {
    // MD5("ZEP@1.0.0.1@Windows 10@20240102030409@com.vornel.qxzep") is
    // 211dd7caac7067752b50886599aab089; nine characters from each end change places.
    std::string key;
    ASSERT_EQ(0, Helper().MakeSessionKey(key, "ZEP", "1.0.0.1", "Windows 10", "20240102030409",
                                         "com.vornel.qxzep"));
    const std::string digest = "211dd7caac7067752b50886599aab089";
    // The digest text has 32 characters. The last nine (from position 23) come first, then the 14
    // in the middle, then the first nine: 9 + 14 + 9 = 32.
    EXPECT_EQ(digest.substr(23) + digest.substr(9, 14) + digest.substr(0, 9), key);
}

// One set of inputs serves both key functions, which report the same mistake with different codes.
// The fifth text goes only to MakeBehaviorKey, so an empty one has a test of its own below.
struct BadKeyInputCase {
    const char* name;
    std::string first, second, third, fourth, fifth, times;
    int sessionResult;
    int behaviorResult;
};

void PrintTo(const BadKeyInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadKeyInputs : public testing::TestWithParam<BadKeyInputCase> {};

TEST_P(BadKeyInputs, FailWithTheirCodeAndKeepTheOutput) {
    const BadKeyInputCase& c = GetParam();
    // Both outputs start with recognisable contents, so a function that clears or partly fills its
    // output before checking the input is caught.
    std::string sessionKey = "unchanged";
    EXPECT_EQ(c.sessionResult,
              Helper().MakeSessionKey(sessionKey, c.first, c.second, c.third, c.times, c.fourth));
    EXPECT_EQ("unchanged", sessionKey);

    std::vector<std::uint8_t> behaviorKey = {1, 2, 3};
    EXPECT_EQ(c.behaviorResult,
              Helper().MakeBehaviorKey(behaviorKey, c.first, c.second, c.third, c.fourth, c.fifth, c.times));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), behaviorKey);
}

// MakeSessionKey answers 6 to each of these. MakeBehaviorKey tells two kinds apart: a time of the
// wrong length or an empty text gives 2, while 14 characters ending in a letter give 1.
INSTANTIATE_TEST_SUITE_P(
    CryptoHelper, BadKeyInputs,
    testing::Values(BadKeyInputCase{"TimesOf13", "a", "b", "c", "d", "e", "2024010203040", 6, 2},
                    BadKeyInputCase{"TimesOf15", "a", "b", "c", "d", "e", "202401020304050", 6, 2},
                    BadKeyInputCase{"TimesEndingInLetter", "a", "b", "c", "d", "e", "2024010203040x", 6, 1},
                    BadKeyInputCase{"EmptyFirst", "", "b", "c", "d", "e", "20240102030405", 6, 2},
                    BadKeyInputCase{"EmptySecond", "a", "", "c", "d", "e", "20240102030405", 6, 2},
                    BadKeyInputCase{"EmptyThird", "a", "b", "", "d", "e", "20240102030405", 6, 2},
                    BadKeyInputCase{"EmptyFourth", "a", "b", "c", "", "e", "20240102030405", 6, 2}),
    [](const testing::TestParamInfo<BadKeyInputCase>& info) { return std::string(info.param.name); });

TEST(CryptoHelper, BehaviorKeyNeedsAHardwareId) {
    std::vector<std::uint8_t> key;
    EXPECT_EQ(2, Helper().MakeBehaviorKey(key, "m", "p", "a", "6", "", "20240102030405"));
    // The vector was empty before the call, so this shows that nothing was added on failure.
    EXPECT_TRUE(key.empty());
}

// ---- Behaviour-analysis key -----------------------------------------------

// Expected keys computed independently: SHA-256 of
// "A123456789#ZEP#com.vornel.qxzep#6#0A1B2C3D4E5F#<times>" with its ends swapped.
struct BehaviorKeyCase {
    // The last digit again sets the length of the swap, but here the joined text is changed before
    // it is hashed, whereas the session key hashes first and swaps the digest text afterwards.
    const char* times;
    const char* keyHex;
};

void PrintTo(const BehaviorKeyCase& c, std::ostream* os) {
    *os << c.times;
}

class BehaviorKeyVectors : public testing::TestWithParam<BehaviorKeyCase> {};

TEST_P(BehaviorKeyVectors, MatchesByteForByte) {
    std::vector<std::uint8_t> key;
    ASSERT_EQ(0, Helper().MakeBehaviorKey(key, "A123456789", "ZEP", "com.vornel.qxzep", "6", "0A1B2C3D4E5F",
                                          GetParam().times));
    // The key is the raw 32-byte digest, compared below as 64 hex characters. The session key, in
    // contrast, is 32 characters of text.
    EXPECT_EQ(32u, key.size());
    EXPECT_EQ(GetParam().keyHex, ToHex(key));
}

INSTANTIATE_TEST_SUITE_P(
    CryptoHelper, BehaviorKeyVectors,
    testing::Values(
        // Ends in 0: the digest of the joined text as it is.
        BehaviorKeyCase{"20240102030400", "61b763d0d5ff7f583387816363d5b0b158dc47afec062fe78d4ae90a0c17aecf"},
        // Ends in 7: the digest of "2030407789#ZEP#com.vornel.qxzep#6#0A1B2C3D4E5F#2024010A123456".
        BehaviorKeyCase{"20240102030407",
                        "2e829be694f008450a3842e9088d6571c34abd12250740d30708adff6985bdef"}));

// ---- AES-256-ECB ------------------------------------------------------------

TEST(CryptoHelper, EcbMatchesAnIndependentCipherText) {
    // A 16-byte text gains a full padding block: 32 bytes.
    const std::string plain = R"({"code":"00000"})";
    std::string cipher;
    // The session key is passed as its 32 characters, not decoded to 16 bytes; those characters
    // are the 256 key bits.
    ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, kSessionKey.data(), kSessionKey.size(), plain.data(),
                                        plain.size()));
    EXPECT_EQ("b8fcd8cf7b462e593e067529f38e63e68aa36241fde8df054dc325c6c695b89e", ToHex(cipher));

    std::string back;
    ASSERT_EQ(0, Helper().AesEcbDecrypt(back, kSessionKey.data(), kSessionKey.size(), cipher.data(),
                                        cipher.size()));
    EXPECT_EQ(plain, back);
}

class EcbRoundTrip : public testing::TestWithParam<std::size_t> {};

TEST_P(EcbRoundTrip, RestoresThePayload) {
    const std::string plain = Payload(GetParam());
    std::string cipher;
    ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, kSessionKey.data(), kSessionKey.size(), plain.data(),
                                        plain.size()));
    // Padding adds between 1 and 16 bytes: 15 bytes grow to 16, while 16 and 17 both grow to 32.
    EXPECT_EQ((plain.size() / 16 + 1) * 16, cipher.size());
    std::string back;
    ASSERT_EQ(0, Helper().AesEcbDecrypt(back, kSessionKey.data(), kSessionKey.size(), cipher.data(),
                                        cipher.size()));
    EXPECT_EQ(plain, back);
}

// Sizes around the buffer classes: 5000 bytes use the 8 KiB class, 16368 the
// 16 KiB class exactly, 16369 the 1 MiB class.
INSTANTIATE_TEST_SUITE_P(CryptoHelper, EcbRoundTrip,
                         testing::Values(1u, 15u, 16u, 17u, 496u, 497u, 5000u, 16368u, 16369u, 100000u));

TEST(CryptoHelper, EcbRefusesMissingInputAndBadKeys) {
    const std::string plain = "payload";
    struct Case {
        const char* key;
        std::size_t keyLength;
        const char* input;
        std::size_t inputLength;
        int result;
    };
    // The last case has neither input nor key and expects AesEcb_NoInput, so the input is checked
    // before the key. Lengths 31 and 16 point at a good key but announce too few bytes; 16 would
    // suit AES-128 and is refused too.
    const Case cases[] = {
        {kSessionKey.data(), 32, nullptr, 7, AesEcb_NoInput},
        {kSessionKey.data(), 32, plain.data(), 0, AesEcb_NoInput},
        {nullptr, 32, plain.data(), 7, AesEcb_BadKey},
        {kSessionKey.data(), 31, plain.data(), 7, AesEcb_BadKey},
        {kSessionKey.data(), 16, plain.data(), 7, AesEcb_BadKey},
        {nullptr, 0, nullptr, 0, AesEcb_NoInput},
    };
    for (const Case& c : cases) {
        // The same string goes through both calls, so neither encryption nor decryption may touch
        // its output when it refuses.
        std::string out = "unchanged";
        EXPECT_EQ(c.result, Helper().AesEcbEncrypt(out, c.key, c.keyLength, c.input, c.inputLength));
        EXPECT_EQ(c.result, Helper().AesEcbDecrypt(out, c.key, c.keyLength, c.input, c.inputLength));
        EXPECT_EQ("unchanged", out);
    }
}

TEST(CryptoHelper, EcbDecryptFailsOnAWrongKeyOrBrokenPadding) {
    const std::string cipher =
        StringFromHex("b8fcd8cf7b462e593e067529f38e63e68aa36241fde8df054dc325c6c695b89e");
    struct Case {
        const char* name;
        std::string key;
        std::string input;
    };
    // The first wrong key differs only in the case of its last letter. As hex digits f and F would
    // be equal, but the key is used as text, so they are different bytes. With the padding block
    // cut off, the text ends in }, which is 0x7d or 125 and no valid padding length. The inputs
    // are fixed, so a wrong key cannot happen to produce valid padding on some runs.
    const Case cases[] = {
        {"wrong key", "0123456789abcdef0123456789abcdeF", cipher},
        {"other wrong key", "fedcba9876543210fedcba9876543210", cipher},
        // The padding block cut off: the last block is text, not padding.
        {"padding block missing", kSessionKey, cipher.substr(0, 16)},
        {"partial block", kSessionKey, cipher.substr(0, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "unchanged";
        EXPECT_EQ(AesEcb_FinalFailed,
                  Helper().AesEcbDecrypt(out, c.key.data(), c.key.size(), c.input.data(), c.input.size()));
        EXPECT_EQ("unchanged", out);
    }
}

// A thread keeps its cipher set-up per key: messages under several keys in
// turn (more keys than it keeps), and failed messages between them, must
// leave every later message exactly as a thread seeing its first message
// makes it.
TEST(CryptoHelper, EcbKeysTakenInTurnOnOneThreadGiveTheirOwnResults) {
    const std::string plain = R"({"code":"00000"})";
    const std::string knownCipher = "b8fcd8cf7b462e593e067529f38e63e68aa36241fde8df054dc325c6c695b89e";
    std::vector<std::string> keys = {kSessionKey};
    // Adds seven keys to the known one, eight in all. Each is one letter 31 times and a final 0,
    // which makes the 32 characters the helper asks for; the letters need not be hex digits.
    for (char c : std::string("ghijklm")) {
        keys.push_back(std::string(31, c) + "0");
    }
    // Each key's cipher text made on a thread of its own.
    std::vector<std::string> fresh(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // A new thread has no cipher set-up left from another key. Joining at once runs these
        // threads one after the other, and fresh[k] is ready when the loop goes on.
        std::thread([&, k] {
            Helper().AesEcbEncrypt(fresh[k], keys[k].data(), keys[k].size(), plain.data(), plain.size());
        }).join();
    }
    ASSERT_EQ(knownCipher, ToHex(fresh[0]));

    // The first round meets each key for the first time on this thread; the later rounds come back
    // to a key after the others have been used in between.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + ", key " + std::to_string(k));
            const std::string& key = keys[k];
            std::string cipher;
            ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, key.data(), key.size(), plain.data(), plain.size()));
            EXPECT_EQ(ToHex(fresh[k]), ToHex(cipher));
            // Failures under this key: another key's text (bad padding) and
            // a cut block left in the decryption.
            const std::string& other = fresh[(k + 1) % keys.size()];
            std::string out = "unchanged";
            EXPECT_EQ(AesEcb_FinalFailed,
                      Helper().AesEcbDecrypt(out, key.data(), key.size(), other.data(), other.size()));
            // Cutting 5 of the 32 bytes leaves one whole block and 11 bytes that the decryption
            // cannot finish. These must not leak into the next message under the same key.
            EXPECT_EQ(AesEcb_FinalFailed,
                      Helper().AesEcbDecrypt(out, key.data(), key.size(), cipher.data(), cipher.size() - 5));
            EXPECT_EQ("unchanged", out);
            // Straight after two failures under this key the good text must still decrypt, and it
            // must replace what out held.
            ASSERT_EQ(0, Helper().AesEcbDecrypt(out, key.data(), key.size(), cipher.data(), cipher.size()));
            EXPECT_EQ(plain, out);
            // The known key between the others still gives the known text.
            ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, kSessionKey.data(), kSessionKey.size(), plain.data(),
                                                plain.size()));
            EXPECT_EQ(knownCipher, ToHex(cipher));
        }
    }
}

TEST(CryptoHelper, EcbTakesMessagesBeyondTheLargestBufferUpToTheReplyBound) {
    constexpr std::size_t kLargest = 8u * 1024 * 1024;
    // With padding the cipher texts come to exactly 8 MiB, 8 MiB plus 16 bytes, and 16 MiB, so
    // they lie at the limit, just past it and at twice its size.
    for (const std::size_t size : {kLargest - 15, kLargest + 1, 2 * kLargest - 1}) {
        SCOPED_TRACE(size);
        const std::string plain = Payload(size);
        std::string cipher;
        ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, kSessionKey.data(), kSessionKey.size(), plain.data(),
                                            plain.size()));
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16);
        std::string out;
        ASSERT_EQ(0, Helper().AesEcbDecrypt(out, kSessionKey.data(), kSessionKey.size(), cipher.data(),
                                            cipher.size()));
        // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would try to print megabytes of
        // bytes on a failure.
        EXPECT_TRUE(out == plain);
        // A cut message still fails as one.
        EXPECT_EQ(AesEcb_FinalFailed, Helper().AesEcbDecrypt(out, kSessionKey.data(), kSessionKey.size(),
                                                             cipher.data(), cipher.size() - 5));
    }
}

TEST(CryptoHelper, EcbHandlesTheLargestBuffer) {
    // Sixteen bytes below 8 MiB is a whole number of blocks, so a full padding block is added and
    // the cipher text fills 8 MiB exactly.
    const std::string plain = Payload(8u * 1024 * 1024 - 16);
    std::string cipher;
    ASSERT_EQ(0, Helper().AesEcbEncrypt(cipher, kSessionKey.data(), kSessionKey.size(), plain.data(),
                                        plain.size()));
    EXPECT_EQ(8u * 1024 * 1024, cipher.size());
    std::string back;
    ASSERT_EQ(0, Helper().AesEcbDecrypt(back, kSessionKey.data(), kSessionKey.size(), cipher.data(),
                                        cipher.size()));
    EXPECT_TRUE(back == plain);
}

// ---- AES-256-GCM ------------------------------------------------------------

TEST(CryptoHelper, GcmDecryptsAnIndependentMessage) {
    // Nonce 000102..0b, key 00..1f, plaintext "hello behaviour", no additional data.
    const std::string message = StringFromHex(
        "000102030405060708090a0b2f67ba77aac5a07ee520e1e2de9c0aedcfa4d4c58bf7b2c6f145424f4c1aa9");
    std::string plain;
    // The message is 43 bytes long: a 12-byte nonce, 15 bytes of cipher text, as many as the plain
    // text has, and a 16-byte tag.
    ASSERT_EQ(0, Helper().AesGcmDecrypt(plain, GcmKey(), message));
    EXPECT_EQ("hello behaviour", plain);
}

class GcmRoundTrip : public testing::TestWithParam<std::size_t> {};

TEST_P(GcmRoundTrip, RestoresThePayloadWithA28ByteFrame) {
    const std::string plain = Payload(GetParam());
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    ASSERT_EQ(0, Helper().AesGcmEncrypt(plain, GcmKey(), first));
    ASSERT_EQ(0, Helper().AesGcmEncrypt(plain, GcmKey(), second));
    // GCM does not pad, so the growth is fixed: 12 bytes of nonce and 16 of tag. An empty payload
    // gives exactly 28 bytes.
    EXPECT_EQ(plain.size() + 28, first.size());
    // A fresh nonce every time.
    EXPECT_NE(first, second);
    // Compares the first 12 bytes by themselves, to show that the nonce has changed and not just
    // the rest. Using a nonce twice under one key would break both the secrecy and the tag of GCM.
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + 12, second.begin()));

    // Decryption must replace this text, also for the payload of 0 bytes, where the result is an
    // empty string.
    std::string back = "stale";
    ASSERT_EQ(0, Helper().AesGcmDecrypt(back, GcmKey(), std::string(first.begin(), first.end())));
    EXPECT_EQ(plain, back);
}

INSTANTIATE_TEST_SUITE_P(CryptoHelper, GcmRoundTrip, testing::Values(0u, 1u, 2u, 16u, 1000u, 70000u));

struct GcmTamperCase {
    const char* name;
    std::size_t offset;  // counted from the start; past the nonce and ciphertext is the tag
    // Counts offset back from the last byte, where the tag lies: 0 is its last byte, 15 its first,
    // and 16 the last byte of the cipher text.
    bool fromEnd;
};

void PrintTo(const GcmTamperCase& c, std::ostream* os) {
    *os << c.name;
}

class GcmTamper : public testing::TestWithParam<GcmTamperCase> {};

TEST_P(GcmTamper, AnyFlippedBitFailsTheTagCheck) {
    std::vector<std::uint8_t> message;
    ASSERT_EQ(0, Helper().AesGcmEncrypt("{\"session_type\":\"session_d\"}", GcmKey(), message));
    // The text has 28 bytes and the message 56. For TagFirstByte the index is 56 - 1 - 15 = 40,
    // which is 12 bytes of nonce plus 28 of cipher text.
    const std::size_t at = GetParam().fromEnd ? message.size() - 1 - GetParam().offset : GetParam().offset;
    message[at] ^= 0x01;

    std::string out = "unchanged";
    // The helper prints its reason to standard output. The capture surrounds just the decryption,
    // so the text compared below is that one line.
    testing::internal::CaptureStdout();
    const int result = Helper().AesGcmDecrypt(out, GcmKey(), std::string(message.begin(), message.end()));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(-1, result);
    EXPECT_EQ("unchanged", out);
    EXPECT_EQ("Final decryption step failed\n", console);
}

INSTANTIATE_TEST_SUITE_P(
    CryptoHelper, GcmTamper,
    testing::Values(GcmTamperCase{"NonceFirstByte", 0, false}, GcmTamperCase{"NonceLastByte", 11, false},
                    GcmTamperCase{"CiphertextFirstByte", 12, false},
                    GcmTamperCase{"CiphertextLastByte", 16, true}, GcmTamperCase{"TagFirstByte", 15, true},
                    GcmTamperCase{"TagLastByte", 0, true}),
    [](const testing::TestParamInfo<GcmTamperCase>& info) { return std::string(info.param.name); });

TEST(CryptoHelper, GcmFailsUnderAnotherKey) {
    std::vector<std::uint8_t> message;
    ASSERT_EQ(0, Helper().AesGcmEncrypt("abc", GcmKey(), message));
    std::vector<std::uint8_t> otherKey = GcmKey();
    // Changes a single bit of the last key byte, 0x1f to 0x9f; the length stays valid, so the
    // failure has to come from the tag check.
    otherKey[31] ^= 0x80;
    std::string out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, Helper().AesGcmDecrypt(out, otherKey, std::string(message.begin(), message.end())));
    EXPECT_EQ("Final decryption step failed\n", testing::internal::GetCapturedStdout());
}

TEST(CryptoHelper, GcmRefusesBadKeysAndShortMessages) {
    struct Case {
        const char* name;
        std::size_t keyLength;
        std::size_t messageLength;
        const char* line;
    };
    // A message needs at least 28 bytes, the nonce and the tag. With 27 it is refused before
    // decryption; 28 bytes pass the length check as an empty cipher text and then fail on the tag.
    const Case cases[] = {
        {"key of 31", 31, 40, "Key length must be 32 bytes for AES-256\n"},
        {"key of 33", 33, 40, "Key length must be 32 bytes for AES-256\n"},
        {"no key", 0, 40, "Key length must be 32 bytes for AES-256\n"},
        {"27 bytes", 32, 27, "Ciphertext too short\n"},
        {"empty", 32, 0, "Ciphertext too short\n"},
        {"28 bytes of noise", 32, 28, "Final decryption step failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> key(c.keyLength, 0x42);
        std::string out = "unchanged";
        testing::internal::CaptureStdout();
        EXPECT_EQ(-1, Helper().AesGcmDecrypt(out, key, std::string(c.messageLength, 'm')));
        EXPECT_EQ(c.line, testing::internal::GetCapturedStdout());
        EXPECT_EQ("unchanged", out);
        // The short messages concern decryption alone, so encryption is tried just for the keys of
        // a wrong length. It must print the same line and leave the vector with its single 9.
        if (c.keyLength != 32) {
            std::vector<std::uint8_t> encrypted = {9};
            testing::internal::CaptureStdout();
            EXPECT_EQ(-1, Helper().AesGcmEncrypt("text", key, encrypted));
            EXPECT_EQ(c.line, testing::internal::GetCapturedStdout());
            EXPECT_EQ(std::vector<std::uint8_t>{9}, encrypted);
        }
    }
}

// ---- Concurrency ------------------------------------------------------------

TEST(CryptoHelper, ManyThreadsUseTheHelperAtOnce) {
    // The first use of the helper happens here on all threads together (each
    // test runs in a process of its own).
    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    // Each thread starts at another place in this list, so different sizes are in work together:
    // in round 0, threads 0 to 5 take 10, 600, 3000, 9000, 20000 and 10 bytes.
    const std::size_t sizes[] = {10, 600, 3000, 9000, 20000};
    // The threads count failures instead of reporting each one; with 6 threads of 150 rounds, a
    // broken helper could otherwise produce hundreds of messages. The count is atomic because the
    // threads share it.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::string plain = Payload(sizes[(t + round) % 5]);
                // Marks the text with the thread's number, so bytes that reach another thread
                // through a shared buffer no longer match its own text. The smallest size is 10,
                // so the first byte exists.
                plain[0] = static_cast<char>(t);
                std::string cipher, back;
                // The conditions run from left to right and stop at the first failure: decryption
                // runs only on a cipher text that was made, and the comparison only on a text that
                // was decrypted.
                if (CCryptoHelper::Instance().AesEcbEncrypt(cipher, kSessionKey.data(), 32, plain.data(),
                                                            plain.size()) != 0 ||
                    CCryptoHelper::Instance().AesEcbDecrypt(back, kSessionKey.data(), 32, cipher.data(),
                                                            cipher.size()) != 0 ||
                    back != plain) {
                    ++failures;
                }
                std::vector<std::uint8_t> sealed;
                std::string opened;
                // GCM follows ECB in the same round, so a thread alternates between the two modes
                // and state left by one would disturb the other.
                if (CCryptoHelper::Instance().AesGcmEncrypt(plain, GcmKey(), sealed) != 0 ||
                    CCryptoHelper::Instance().AesGcmDecrypt(opened, GcmKey(),
                                                            std::string(sealed.begin(), sealed.end())) != 0 ||
                    opened != plain) {
                    ++failures;
                }
            }
        });
    }
    // The threads refer to failures and sizes on this stack, so they must end before the count is
    // read and the test returns.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}

}  // namespace
