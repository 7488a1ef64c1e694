#include "core/tables/SettingsTableReader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include "core/log/Log_File.h"
#include "core/text/StringUtil.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace dbquery {

namespace {

std::string ReadWholeFile(std::ifstream& file) {
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxTableFileBytes) {
        throw std::length_error("settings table file too large");
    }
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!file.read(bytes.data(), size)) {
        throw std::runtime_error("settings table file read failed");
    }
    return bytes;
}

}  // namespace

std::string ReadEncryptedFile(const std::string& path) {
    try {
        std::ifstream file(platform::ResolvePath(platform::FromUtf8(path)), std::ios::binary);
        if (!file.is_open()) {
            return std::string();
        }
        std::string text = ReadWholeFile(file);
        const SettingsTableKey key = ReadSettingsTableKey(GetSystemSettingPath());
        AesCbcDecryptInPlace(text, key.key, key.iv);
        return text;
    } catch (const std::exception&) {
        WriteLog(
            FormatCString(L"Read ini file failed file:%s", CString(platform::FromUtf8(path)).GetString()),
            LogError);
        return std::string();
    }
}

std::string AesCbcDecrypt(const std::string& cipherText, const SettingsTableKeyBytes& key,
                          const SettingsTableKeyBytes& iv) {
    std::string text = cipherText;
    AesCbcDecryptInPlace(text, key, iv);
    return text;
}

void AesCbcDecryptInPlace(std::string& text, const SettingsTableKeyBytes& key, const SettingsTableKeyBytes& iv) {
    constexpr std::size_t kBlock = CryptoPP::AES::BLOCKSIZE;
    if (text.empty() || text.size() % kBlock != 0) {
        throw CryptoPP::InvalidCiphertext("settings table: not a whole number of blocks");
    }
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(key.data(), key.size(), iv.data());
    auto* bytes = reinterpret_cast<CryptoPP::byte*>(text.data());
    decryption.ProcessData(bytes, bytes, text.size());
    // PKCS#7: the last byte says how many bytes of padding, each of that value.
    const std::size_t padding = bytes[text.size() - 1];
    if (padding == 0 || padding > kBlock) {
        throw CryptoPP::InvalidCiphertext("settings table: bad padding");
    }
    for (std::size_t i = text.size() - padding; i < text.size(); ++i) {
        if (bytes[i] != padding) {
            throw CryptoPP::InvalidCiphertext("settings table: bad padding");
        }
    }
    text.resize(text.size() - padding);
}

std::string AesCbcEncrypt(const std::string& plainText, const SettingsTableKeyBytes& key,
                          const SettingsTableKeyBytes& iv) {
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(key.data(), key.size(), iv.data());
    std::string cipherText;
    CryptoPP::StringSource source(
        plainText, true,
        new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipherText)));
    return cipherText;
}

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::size_t kWord = sizeof(std::uint64_t);
static_assert(std::endian::native == std::endian::little, "the line scan reads words as little-endian");

// The high bit of exactly those bytes of word that equal b.
inline std::uint64_t BytesEqual(std::uint64_t word, char b) {
    const std::uint64_t v = word ^ (kEveryByte * static_cast<unsigned char>(b));
    return ~(((v & kLowBits) + kLowBits) | v | kLowBits);
}

// The bits of mask below bit.
inline std::uint64_t BitsBelow(std::uint64_t mask, int bit) {
    return mask & ((std::uint64_t{1} << bit) - 1);
}

}  // namespace

TableLineScan ScanTableLine(std::string_view text, char delimiter, std::vector<std::string_view>& pieces) {
    // Fields are short and lines mix plain ASCII with CJK text. Eight bytes
    // at a time, the plain bytes are passed over and the delimiters and
    // backslashes before the first LF or non-ASCII byte taken from bit masks;
    // non-ASCII text is checked sequence by sequence; the same pass finds the
    // line's end.
    pieces.clear();
    TableLineScan scan;
    std::size_t start = 0;  // of the piece being read
    std::size_t i = 0;
    const std::size_t size = text.size();
    for (;;) {
        while (i + kWord <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, kWord);
            const std::uint64_t stops = (word & kHighBits) | BytesEqual(word, '\n');
            const std::uint64_t cuts = BytesEqual(word, delimiter);
            std::uint64_t marks = cuts | BytesEqual(word, '\\');
            if (stops != 0) {
                marks = BitsBelow(marks, std::countr_zero(stops));
            }
            // In order: a delimiter ends a piece, a backslash marks the
            // piece it stands in.
            for (; marks != 0; marks &= marks - 1) {
                const int bit = std::countr_zero(marks);
                if ((cuts >> bit) & 1) {
                    const std::size_t at = i + static_cast<std::size_t>(bit) / 8;
                    pieces.push_back(text.substr(start, at - start));
                    start = at + 1;
                } else {
                    scan.escapedPieces |= TableLineScan::PieceBit(pieces.size());
                }
            }
            if (stops != 0) {
                i += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
                break;
            }
            i += kWord;
        }
        if (i >= size) {
            break;
        }
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // A run of CJK text is mostly plain three-byte sequences.
            while (platform::IsPlainThreeByteSequence(text, i)) {
                i += 3;
            }
            if (i < size && static_cast<unsigned char>(text[i]) >= 0x80) {
                // The position goes by address only here, so that the loop
                // keeps its own in a register.
                std::size_t at = i;
                if (!platform::SkipUtf8Sequence(text, at)) {
                    scan.validUtf8 = false;
                    ++i;
                    continue;
                }
                i = at;
            }
            continue;
        }
        if (c == '\n') {
            break;
        }
        if (c == delimiter) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (c == '\\') {
            scan.escapedPieces |= TableLineScan::PieceBit(pieces.size());
        }
        ++i;
    }
    scan.length = i;
    if (start < i) {
        pieces.push_back(text.substr(start, i - start));
    }
    return scan;
}

std::size_t CountTableChar(std::string_view text, char c) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + kWord <= text.size(); i += kWord) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, kWord);
        // One bit per matching byte, moved to the byte's lowest bit, summed
        // into the top byte.
        count += (((BytesEqual(word, c) >> 7) * kEveryByte) >> 56);
    }
    for (; i < text.size(); ++i) {
        count += text[i] == c ? 1 : 0;
    }
    return count;
}

int TableAtoi(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Past the int range the value only needs to stay past it.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 2;
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        if (value < kLimit) {
            value = value * 10 + (field[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace dbquery
