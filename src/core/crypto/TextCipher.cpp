/*
 * Turns a text into Base64 of its AES-256-CBC encryption and back. EncryptText and DecryptText
 * handle the character encodings and Base64, while AesEncryptBuffer and AesDecryptBuffer work on
 * raw bytes and own the padding. Both directions fetch the key in force for each buffer, so a text
 * can be read back only while the key it was written with is still set.
 */
#include "core/crypto/TextCipher.h"

#include <algorithm>
#include <string>

#include "core/crypto/Aes256.h"
#include "core/crypto/Base64.h"
#include "core/crypto/TextCipherKey.h"
#include "platform/string/Encoding.h"

namespace {

constexpr BYTE kPaddingByte = 16;
constexpr BYTE kZeroVector[kBlockSize] = {};

void InitWithTextCipherKey(Aes256Context& context) {
    const TextCipherKeyBytes key = GetTextCipherKey();
    Aes256Init(context, key.data());
}

// The padding is one to sixteen bytes of value 16 at the end. A text that
// itself ends in that byte cannot be told apart from it and loses it; one
// holding it elsewhere keeps it.
std::size_t PaddingLength(const std::vector<BYTE>& plain) {
    // Counts back from the end; the size test comes before the index, which would wrap around on
    // an exhausted buffer.
    std::size_t count = 0;
    while (count < kBlockSize && count < plain.size() && plain[plain.size() - 1 - count] == kPaddingByte) {
        ++count;
    }
    return count;
}

}  // namespace

// Lengths 0 and 15 give 16, while 16 gives 16 * (16 / 16 + 1) = 32, a whole extra block of
// padding.
std::size_t TextCipherPaddedLength(std::size_t textLength) {
    return textLength < kBlockSize ? kBlockSize : kBlockSize * (textLength / kBlockSize + 1);
}

void AesEncryptBuffer(const BYTE* text, std::size_t textLength, std::vector<BYTE>& output) {
    Aes256Context context;
    InitWithTextCipherKey(context);
    // The buffer starts as nothing but padding and the text is copied over its front, so the tail
    // is already right. Encryption then runs in place.
    output.assign(TextCipherPaddedLength(textLength), kPaddingByte);
    if (textLength > 0) {
        std::copy(text, text + textLength, output.begin());
    }
    Aes256EncryptCbc(context, output.data(), kZeroVector, output.data(), output.size() / kBlockSize);
}

std::size_t AesDecryptBuffer(const BYTE* cipher, std::size_t length, std::vector<BYTE>& output) {
    // Sized before the check, so refused input still leaves length zero bytes in the output.
    output.assign(length, 0);
    if (length == 0 || length % kBlockSize != 0) {
        return 0;
    }
    Aes256Context context;
    InitWithTextCipherKey(context);
    Aes256DecryptCbc(context, cipher, kZeroVector, output.data(), length / kBlockSize);
    // A 10-byte text comes back as 16 bytes with 6 of padding, so 10 is returned.
    const std::size_t padding = PaddingLength(output);
    std::fill(output.end() - static_cast<std::ptrdiff_t>(padding), output.end(), BYTE{0});
    return length - padding;
}

CString EncryptText(const CString& text) {
    const std::string ansi = platform::ToAnsi(text.View());
    std::vector<BYTE> cipher;
    AesEncryptBuffer(reinterpret_cast<const BYTE*>(ansi.data()), ansi.size(), cipher);
    return CString(platform::FromUtf8(Base64Encode(cipher.data(), cipher.size())));
}

CString DecryptText(const CString& text) {
    const std::string cipher = Base64Decode(platform::ToAnsi(text.View()));
    std::vector<BYTE> plain;
    const std::size_t length =
        AesDecryptBuffer(reinterpret_cast<const BYTE*>(cipher.data()), cipher.size(), plain);
    std::string ansi(reinterpret_cast<const char*>(plain.data()), length);
    // Cuts at the first NUL, which input that is not a stored value may decrypt to.
    ansi.resize(std::char_traits<char>::length(ansi.c_str()));  // a stored text never holds a NUL
    return CString(platform::FromAnsi(ansi));
}
