/*
 * Moves data through a 24-bit group: the encoder packs three bytes into it and takes out four
 * 6-bit values, and the decoder does the reverse. SextetOf is the inverse of the alphabet table,
 * so a change to one needs the same change in the other. Neither direction reports an error; the
 * decoder returns whatever it had gathered when it stopped.
 */
#include "core/crypto/Base64.h"

namespace {

// The character at position k encodes the 6-bit value k.
// A constant array, so that it is usable from any static initialiser.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1 for any other character.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, std::size_t count) {
    std::string text;
    if (!bytes || count == 0) {
        return text;
    }
    // Rounds up to whole groups of four, padding included: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    text.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kBase64Alphabet[(group >> 18) & 0x3F];
        text += kBase64Alphabet[(group >> 12) & 0x3F];
        text += kBase64Alphabet[(group >> 6) & 0x3F];
        text += kBase64Alphabet[group & 0x3F];
    }
    const std::size_t rest = count - i;
    if (rest == 1) {
        // The second character carries the byte's low 2 bits followed by four zero bits, so 0x41
        // becomes "QQ==".
        const unsigned group = bytes[i] << 16;
        text += kBase64Alphabet[(group >> 18) & 0x3F];
        text += kBase64Alphabet[(group >> 12) & 0x3F];
        text += "==";
    } else if (rest == 2) {
        const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += kBase64Alphabet[(group >> 18) & 0x3F];
        text += kBase64Alphabet[(group >> 12) & 0x3F];
        text += kBase64Alphabet[(group >> 6) & 0x3F];
        text += '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int sextets = 0;
    for (char c : text) {
        const int value = SextetOf(c);
        if (value < 0) {
            break;  // "=" or any character outside the alphabet ends the input
        }
        group = (group << 6) | static_cast<unsigned>(value);
        if (++sextets == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            sextets = 0;
        }
    }
    // Two characters hold 12 bits, a byte and 4 filler bits that the shift drops: "QQ" gives
    // 0x410, then 0x41. Three hold 18 bits, two bytes and 2 filler bits.
    if (sextets == 2) {
        bytes += static_cast<char>((group >> 4) & 0xFF);
    } else if (sextets == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return bytes;
}
