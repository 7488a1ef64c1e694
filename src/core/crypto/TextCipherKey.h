#pragma once
// The key of the text cipher. It is a setting, SYS\SET\SystemSetting.ini
// [CRYPTO] "TEXT_KEY" (64 hexadecimal digits); the shipped value is compiled
// in as the default and must never change, since stored values are
// encrypted with it. Start-up reads the setting and hands it over with
// SetTextCipherKeyFromHex before any stored value is read.

#include <array>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

using TextCipherKeyBytes = std::array<BYTE, 32>;

inline constexpr const wchar_t* kCryptoSettingSection = L"CRYPTO";
inline constexpr const wchar_t* kTextCipherKeySetting = L"TEXT_KEY";

// The shipped key.
TextCipherKeyBytes DefaultTextCipherKey();

// The key in force: the default until a setting replaces it.
TextCipherKeyBytes GetTextCipherKey();
void SetTextCipherKey(const TextCipherKeyBytes& key);

// Takes a key written as 64 hexadecimal digits (either case, surrounding
// blanks ignored). Anything else is refused with false and the key in force
// stays as it is.
bool SetTextCipherKeyFromHex(const CString& hex);
