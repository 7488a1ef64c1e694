/*
 * Runs text through EncryptText and back through DecryptText, and checks the AES buffer functions
 * as well. Text becomes ANSI code page bytes, is filled up to whole 16-byte blocks, encrypted and
 * written as Base64; decryption goes the other way and gives an empty string for input it cannot
 * use. The key is shared state that the setting functions replace, so the fixture puts the default
 * back after each test.
 */
#include "core/crypto/TextCipher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/crypto/Base64.h"
#include "core/crypto/TextCipherKey.h"
#include "platform/string/Encoding.h"
#include "support/EncodedText.h"

namespace {

using testsupport::Utf8;

class TextCipherTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT. Without it, the key set in TheKeyComesFromTheSetting would
    // stay in force, and the pinned ciphertexts could fail depending on test order.
    void TearDown() override { SetTextCipherKey(DefaultTextCipherKey()); }
};

TEST_F(TextCipherTest, PadsToWholeBlocksWithAtLeastOnePaddingByte) {
    struct Case {
        std::size_t textLength;
        std::size_t padded;
        int base64Length;
    };
    // The padded length is (n / 16 + 1) * 16, so 16 bytes grow to 32. Base64 then writes 4
    // characters per started group of 3 bytes: 32 bytes make 11 groups, hence 44.
    const Case cases[] = {{0, 16, 24},  {1, 16, 24},  {15, 16, 24}, {16, 32, 44},
                          {17, 32, 44}, {31, 32, 44}, {32, 48, 64}, {33, 48, 64}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextCipherPaddedLength(c.textLength), c.padded) << c.textLength;
        const CString text(L'x', static_cast<int>(c.textLength));
        const CString cipher = EncryptText(text);
        EXPECT_EQ(cipher.GetLength(), c.base64Length) << c.textLength;
        EXPECT_EQ(DecryptText(cipher), text) << c.textLength;
    }
}

TEST_F(TextCipherTest, TextsSurviveARoundTrip) {
    // The literals with \x10 are split because a hex escape takes in every hex digit after it:
    // unsplit, \x10b would be one character.
    const CString texts[] = {
        L"",
        L"a",
        L"123456789012345",                   // 15 bytes
        L"1234567890123456",                  // 16 bytes: a whole padding block follows
        L"12345678901234567890123456789012",  // 32 bytes
        L"台北市信義區",                      // 12 bytes in the ANSI code page
        L"台北市信義區松山",                  // 16 bytes in the ANSI code page
        L"{\"ip\":\"10.0.0.1\",\"port\":6001}",
        L"a\x10"
        L"b",  // the padding byte inside the text
        L"\x10"
        L"0123456789abcd\x10"
        L"ef",
    };
    for (const auto& text : texts) {
        const CString cipher = EncryptText(text);
        EXPECT_NE(cipher, text);
        EXPECT_EQ(EncryptText(text), cipher) << "fixed key and vector: same text, same cipher";
        EXPECT_EQ(DecryptText(cipher), text) << Utf8(text);
    }
}

// The 3 bytes get 13 padding bytes of value 0x10, and decryption strips the whole run of 14, the
// text's own last byte included.
TEST_F(TextCipherTest, TrailingPaddingBytesOfTheTextItselfCannotBeToldApart) {
    EXPECT_EQ(DecryptText(EncryptText(L"ab\x10")), CString(L"ab"));
}

// Values stored by earlier builds must stay readable: these are pinned.
TEST_F(TextCipherTest, TheShippedKeyGivesTheStoredCiphertexts) {
    struct Case {
        const wchar_t* text;
        const wchar_t* cipher;
    };
    const Case cases[] = {
        {L"", L"PyQhJhPan1pObYJHWEB+MA=="},
        {L"lumora", L"AD3H3koxH2SFJL5AGPb9Yg=="},
        {L"0123456789abcdef", L"T3tlvu+z+3uS930ZXmhakkWeP1WCxgIUmlPrkEkBCS4="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptText(c.text), CString(c.cipher)) << Utf8(c.text);
        EXPECT_EQ(DecryptText(c.cipher), CString(c.text)) << Utf8(c.text);
    }
}

TEST_F(TextCipherTest, AesDecryptBufferStripsOnlyThePadding) {
    const std::string text = "a\x10\x10z";
    std::vector<BYTE> cipher;
    AesEncryptBuffer(reinterpret_cast<const BYTE*>(text.data()), text.size(), cipher);
    ASSERT_EQ(cipher.size(), 16u);

    std::vector<BYTE> plain;
    // The return value is the text length, 4; the buffer keeps its full 16 bytes, with the 12
    // stripped ones set to zero.
    EXPECT_EQ(AesDecryptBuffer(cipher.data(), cipher.size(), plain), text.size());
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 4), text);
    EXPECT_EQ(std::vector<BYTE>(plain.begin() + 4, plain.end()), std::vector<BYTE>(12, 0));
}

TEST_F(TextCipherTest, InputThatIsNotAStoredValueGivesNoText) {
    const std::string fiveBytes = Base64Encode(reinterpret_cast<const unsigned char*>("12345"), 5);
    // In order: nothing, characters outside Base64, valid Base64 of 5 bytes, and the stored form
    // of the empty text cut to 20 characters, which decodes to 15 bytes, one short of a block.
    const CString inputs[] = {L"", L"!!!!", CString(platform::FromUtf8(fiveBytes)), L"PyQhJhPan1pObYJHWEB+"};
    for (const auto& input : inputs) {
        EXPECT_EQ(DecryptText(input), CString()) << Utf8(input);
    }
    std::vector<BYTE> plain;
    EXPECT_EQ(AesDecryptBuffer(nullptr, 0, plain), 0u);
    EXPECT_TRUE(plain.empty());
}

TEST_F(TextCipherTest, TheKeyComesFromTheSetting) {
    const CString stored = EncryptText(L"lumora");
    ASSERT_TRUE(
        SetTextCipherKeyFromHex(L" 00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff "));
    EXPECT_EQ(GetTextCipherKey()[10], 0xAA);
    const CString cipher = EncryptText(L"lumora");
    EXPECT_NE(cipher, stored);
    EXPECT_EQ(DecryptText(cipher), CString(L"lumora"));
    EXPECT_NE(DecryptText(stored), CString(L"lumora"));
}

TEST_F(TextCipherTest, AMalformedKeySettingLeavesTheKeyInForce) {
    // The last two have the full 64 characters, so it is the digits that rule them out: g and x
    // are not hex.
    const wchar_t* settings[] = {
        L"",
        L"00112233",
        L"00112233445566778899aabbccddeeff00112233445566778899aabbccddeef",    // 63 digits
        L"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff0",  // 65 digits
        L"g0112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
        L"0x112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
    };
    for (const wchar_t* setting : settings) {
        EXPECT_FALSE(SetTextCipherKeyFromHex(setting)) << platform::ToUtf8(setting);
        EXPECT_EQ(GetTextCipherKey(), DefaultTextCipherKey());
    }
}

TEST_F(TextCipherTest, TheShippedSettingsFileCarriesTheDefaultKey) {
    std::ifstream file(LUMORA_PROGRAM_DIR "/SYS/SET/SystemSetting.ini");
    ASSERT_TRUE(file) << "program folder not laid out";
    std::string line;
    std::string section;
    std::string value;
    while (std::getline(file, line)) {
        // getline cuts at the newline only; a carriage return left from a CRLF ending would break
        // the section match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            section = line;
        } else if (section == "[CRYPTO]" && line.rfind("TEXT_KEY=", 0) == 0) {
            value = line.substr(9);
        }
    }
    // The default is already in force, so the comparison below would pass even on a refused value.
    // A missing TEXT_KEY leaves value empty, which the setter rejects.
    ASSERT_TRUE(SetTextCipherKeyFromHex(CString(platform::FromUtf8(value))));
    EXPECT_EQ(GetTextCipherKey(), DefaultTextCipherKey());
}

}  // namespace
