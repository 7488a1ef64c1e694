/*
 * Holds the one text cipher key of the process, which starts as the shipped default and can be
 * replaced at run time. Readers receive a copy made under the lock, so they never see a key that
 * is half replaced.
 */
#include "core/crypto/TextCipherKey.h"

#include <mutex>

#include "core/system/SystemSetting.h"

namespace {

constexpr TextCipherKeyBytes kShippedTextCipherKey = {
    0x4d, 0x26, 0x99, 0x39, 0xf0, 0x6f, 0x15, 0x88, 0x1d, 0xe6, 0x7d, 0x7f, 0x25, 0xa6, 0x40, 0xf6,
    0xca, 0x1a, 0xce, 0x69, 0x1a, 0x1d, 0x95, 0xc4, 0xd8, 0x35, 0x9a, 0xfc, 0x4a, 0xcd, 0x2d, 0x3f,
};

std::mutex g_keyLock;
TextCipherKeyBytes g_textCipherKey = kShippedTextCipherKey;

}  // namespace

TextCipherKeyBytes DefaultTextCipherKey() {
    return kShippedTextCipherKey;
}

TextCipherKeyBytes GetTextCipherKey() {
    std::lock_guard lock(g_keyLock);
    return g_textCipherKey;
}

void SetTextCipherKey(const TextCipherKeyBytes& key) {
    std::lock_guard lock(g_keyLock);
    g_textCipherKey = key;
}

bool SetTextCipherKeyFromHex(const CString& hex) {
    // Parsed into a local array first, so a refused text cannot leave the key in force partly
    // overwritten.
    TextCipherKeyBytes key{};
    if (!ParseHexBytes(hex, key.data(), key.size())) {
        return false;
    }
    SetTextCipherKey(key);
    return true;
}
