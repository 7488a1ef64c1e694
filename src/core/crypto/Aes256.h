#pragma once
// A small byte-oriented AES-256 (14 rounds, 32-byte key) with cipher-block
// chaining, built for small code rather than speed: S-box values are computed
// when needed and round keys are expanded on the fly for every block. Used by
// the text cipher and the crash-dump list, which only ever hold short data.

#include <cstddef>

#include "platform/base/WinDef.h"

// The cipher's block in bytes.
inline constexpr std::size_t kBlockSize = 16;

struct Aes256Context {
    BYTE key[32] = {};     // working key, scratch for each block
    BYTE enckey[32] = {};  // the cipher key as given
    BYTE deckey[32] = {};  // the key material of the last round
};

void Aes256Init(Aes256Context& context, const BYTE key[32]);

// Encrypts blockCount 16-byte blocks of the input into the output (which may
// be the input); the 16-byte vector is read, not changed.
void Aes256EncryptCbc(Aes256Context& context, const BYTE* input, const BYTE iv[16], BYTE* output,
                      std::size_t blockCount);

void Aes256DecryptCbc(Aes256Context& context, const BYTE* input, const BYTE iv[16], BYTE* output,
                      std::size_t blockCount);
