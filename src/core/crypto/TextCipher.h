#pragma once
// The text cipher for values stored in ini and cache files (cached server
// replies, the server-list backup, the saved member login): the text in the
// ANSI code page, padded with bytes of value 16, AES-256-CBC under the text
// cipher key (TextCipherKey.h) with a zero vector, then Base64. Nothing here
// throws or reports an error: text that is not such a value decrypts to an
// empty or meaningless text.

#include <cstddef>
#include <vector>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// 16 for up to 15 bytes, else the next multiple of 16 above the length, so
// there is always at least one padding byte.
std::size_t TextCipherPaddedLength(std::size_t textLength);

// Pads and encrypts; the output takes the padded length.
void AesEncryptBuffer(const BYTE* text, std::size_t textLength, std::vector<BYTE>& output);

// Decrypts length bytes into length bytes of output, with the trailing
// padding bytes (value 16, at most one block) turned into 0, and returns the
// length of the text before them. Bytes of value 16 inside the text are kept.
// An empty input or one that is not whole blocks gives zeros and 0.
std::size_t AesDecryptBuffer(const BYTE* cipher, std::size_t length, std::vector<BYTE>& output);

CString EncryptText(const CString& text);
CString DecryptText(const CString& text);
