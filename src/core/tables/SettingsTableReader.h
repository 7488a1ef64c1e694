#pragma once
// Reading of the settings tables: each file under SYS\UPDATE is one AES-128
// ciphertext (CBC, PKCS#7 padding) of UTF-8 text; lines end at LF, fields are
// separated by "|" and the first field is the record's integer key.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/SettingsTableKey.h"
#include "platform/file/BoundedFile.h"

namespace dbquery {

// The most a table file may hold; a larger file is refused as unreadable.
inline constexpr std::size_t kMaxTableFileBytes = platform::kMaxReadFileBytes;

// The plain text of a table file under the key and vector of
// SystemSetting.ini. A missing file gives an empty text and no log line; a
// file that cannot be read or decrypted gives an empty text and the error
// line "Read ini file failed file:%s".
std::string ReadEncryptedFile(const std::string& path);

// AES-128-CBC with PKCS#7 padding. Decryption throws a Crypto++ exception
// for a length that is not a whole number of blocks or for bad padding.
std::string AesCbcDecrypt(const std::string& cipherText, const SettingsTableKeyBytes& key,
                          const SettingsTableKeyBytes& iv);
// The same over the text itself, which ends as the plain text.
void AesCbcDecryptInPlace(std::string& text, const SettingsTableKeyBytes& key, const SettingsTableKeyBytes& iv);
std::string AesCbcEncrypt(const std::string& plainText, const SettingsTableKeyBytes& key,
                          const SettingsTableKeyBytes& iv);

// What one pass over a table line finds besides its fields.
struct TableLineScan {
    std::size_t length = 0;  // of the line, without its LF
    bool validUtf8 = true;
    // Bit i: piece i holds a backslash, so it may hold escapes (pieces past
    // the 63rd share the last bit).
    std::uint64_t escapedPieces = 0;

    static std::uint64_t PieceBit(std::size_t index) { return std::uint64_t{1} << (index < 63 ? index : 63); }
};
// The first line of text (up to its LF or the end) split at the delimiter
// (an ASCII character): a final piece without delimiter counts, a delimiter
// at the very end adds no empty piece. The split into views of text (reusing
// pieces' storage) also checks the line's UTF-8 and looks for escapes, in the
// same pass. A byte that is not UTF-8 is none of the special characters:
// the line is split all the same.
TableLineScan ScanTableLine(std::string_view text, char delimiter, std::vector<std::string_view>& pieces);

// How many times the ASCII character occurs in text.
std::size_t CountTableChar(std::string_view text, char c);

// A number field read like the C library's atoi: leading blanks, an optional
// sign, decimal digits up to the first other character; 0 without digits.
// Out-of-range values are held at the int range.
int TableAtoi(std::string_view field);

}  // namespace dbquery
