/*
 * Encrypts and decrypts whole 16-byte blocks with AES-256 in CBC mode, computing the S-box and the
 * round keys as it goes instead of keeping tables. Aes256Init stores the key window for each
 * direction and must run before either CBC function. Each block copies its starting window into
 * context.key and steps it forward or backward there, so one context cannot serve two calls at
 * once. No padding is added or removed; that is left to the caller.
 */
#include "core/crypto/Aes256.h"

#include <cstring>

namespace {

// Arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (0x11B).
BYTE Double(BYTE x) {
    // A bit shifted out at the top is x^8, which the modulus replaces by 0x1B: 0x80 doubles to
    // 0x1B.
    return static_cast<BYTE>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}
BYTE Halve(BYTE x) {
    // An odd value has the modulus added before the shift, and 0x11B >> 1 is 0x8D. So 0x1B halves
    // to 0x0D ^ 0x8D = 0x80, undoing Double.
    return static_cast<BYTE>((x >> 1) ^ ((x & 0x01) ? 0x8D : 0x00));
}

// Adds up the doublings of a that b's bits select: for b = 0x0E these are 2a, 4a and 8a.
BYTE Multiply(BYTE a, BYTE b) {
    BYTE product = 0;
    while (b) {
        if (b & 1) {
            product ^= a;
        }
        a = Double(a);
        b >>= 1;
    }
    return product;
}

// x^254, the multiplicative inverse (0 stays 0).
BYTE Inverse(BYTE x) {
    BYTE result = 1;
    BYTE power = x;
    // Square and multiply: 254 is 2 + 4 + ... + 128, so every square but x itself enters the
    // result.
    for (unsigned exponent = 254; exponent; exponent >>= 1) {
        if (exponent & 1) {
            result = Multiply(result, power);
        }
        power = Multiply(power, power);
    }
    return result;
}

BYTE RotateLeft(BYTE x, int count) {
    return static_cast<BYTE>((x << count) | (x >> (8 - count)));
}

BYTE SubByte(BYTE x) {
    // The inverse followed by the S-box's affine step; 0 has inverse 0 and gives 0x63.
    const BYTE b = Inverse(x);
    return static_cast<BYTE>(b ^ RotateLeft(b, 1) ^ RotateLeft(b, 2) ^ RotateLeft(b, 3) ^ RotateLeft(b, 4) ^
                             0x63);
}

// Undoes the affine step first, then inverts. For 0x63 the rotations give 0xC6 ^ 0x1B ^ 0xD8 =
// 0x05, the constant clears it, and the result is 0.
BYTE InvSubByte(BYTE s) {
    return Inverse(static_cast<BYTE>(RotateLeft(s, 1) ^ RotateLeft(s, 3) ^ RotateLeft(s, 6) ^ 0x05));
}

// One step of the AES-256 key schedule: the 32-byte window of round-key words
// moves on by eight words.
void ExpandKeyForward(BYTE key[32], BYTE& roundConstant) {
    // The first word takes the last one turned by a byte, hence the order 29, 30, 31, 28.
    key[0] ^= SubByte(key[29]) ^ roundConstant;
    key[1] ^= SubByte(key[30]);
    key[2] ^= SubByte(key[31]);
    key[3] ^= SubByte(key[28]);
    roundConstant = Double(roundConstant);
    // Runs upwards because each word is combined with the already renewed word before it.
    for (int i = 4; i < 16; ++i) {
        key[i] ^= key[i - 4];
    }
    // The middle word is substituted too, but without the turn or the round constant.
    for (int i = 16; i < 20; ++i) {
        key[i] ^= SubByte(key[i - 4]);
    }
    for (int i = 20; i < 32; ++i) {
        key[i] ^= key[i - 4];
    }
}

// Undoes one forward step, newest words first.
void ExpandKeyBackward(BYTE key[32], BYTE& roundConstant) {
    // The forward step doubled the constant after using it, so it is halved before use here.
    roundConstant = Halve(roundConstant);
    // Runs downwards so that key[i - 4] still holds the renewed value the forward step mixed in.
    for (int i = 31; i >= 20; --i) {
        key[i] ^= key[i - 4];
    }
    for (int i = 16; i < 20; ++i) {
        key[i] ^= SubByte(key[i - 4]);
    }
    for (int i = 15; i >= 4; --i) {
        key[i] ^= key[i - 4];
    }
    // Comes last: the forward step used bytes 28 to 31 before they changed, so they must be
    // restored by now.
    key[0] ^= SubByte(key[29]) ^ roundConstant;
    key[1] ^= SubByte(key[30]);
    key[2] ^= SubByte(key[31]);
    key[3] ^= SubByte(key[28]);
}

void AddRoundKey(BYTE state[16], const BYTE* roundKey) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        state[i] ^= roundKey[i];
    }
}

void SubBytes(BYTE state[16]) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        state[i] = SubByte(state[i]);
    }
}

void InvSubBytes(BYTE state[16]) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        state[i] = InvSubByte(state[i]);
    }
}

// The state is column-major: byte (row r, column c) is state[r + 4c]. Row r
// turns left by r places on encryption and right on decryption.
void ShiftRows(BYTE state[16], bool inverse) {
    BYTE shifted[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // For row 1, column 0 takes column 1 on encryption and column 3 on decryption.
            const int from = inverse ? (column + 4 - row) % 4 : (column + row) % 4;
            shifted[row + 4 * column] = state[row + 4 * from];
        }
    }
    std::memcpy(state, shifted, sizeof(shifted));
}

void MixColumns(BYTE state[16]) {
    for (int column = 0; column < 4; ++column) {
        BYTE* c = state + 4 * column;
        const BYTE a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
        const BYTE all = a0 ^ a1 ^ a2 ^ a3;
        // Works out as 2*a0 ^ 3*a1 ^ a2 ^ a3 with a single doubling. The saved bytes are needed
        // because c[0] is overwritten before c[3] is computed.
        c[0] ^= all ^ Double(a0 ^ a1);
        c[1] ^= all ^ Double(a1 ^ a2);
        c[2] ^= all ^ Double(a2 ^ a3);
        c[3] ^= all ^ Double(a3 ^ a0);
    }
}

void InvMixColumns(BYTE state[16]) {
    for (int column = 0; column < 4; ++column) {
        BYTE* c = state + 4 * column;
        const BYTE a[4] = {c[0], c[1], c[2], c[3]};
        for (int row = 0; row < 4; ++row) {
            c[row] = Multiply(a[row], 0x0E) ^ Multiply(a[(row + 1) % 4], 0x0B) ^
                     Multiply(a[(row + 2) % 4], 0x0D) ^ Multiply(a[(row + 3) % 4], 0x09);
        }
    }
}

// Round r uses round-key words 4r..4r+3: the second half of the window for
// odd rounds, the first half of the next window for even ones.
void EncryptBlock(Aes256Context& context, BYTE state[16]) {
    std::memcpy(context.key, context.enckey, sizeof(context.key));
    BYTE roundConstant = 1;
    AddRoundKey(state, context.key);
    for (int round = 1; round < 14; ++round) {
        SubBytes(state);
        ShiftRows(state, false);
        MixColumns(state);
        if (round & 1) {
            AddRoundKey(state, context.key + 16);
        } else {
            ExpandKeyForward(context.key, roundConstant);
            AddRoundKey(state, context.key);
        }
    }
    // The last round has no MixColumns.
    SubBytes(state);
    ShiftRows(state, false);
    ExpandKeyForward(context.key, roundConstant);
    AddRoundKey(state, context.key);
}

void DecryptBlock(Aes256Context& context, BYTE state[16]) {
    std::memcpy(context.key, context.deckey, sizeof(context.key));
    // The constant as the seven forward steps of Aes256Init leave it: 1 doubled seven times.
    BYTE roundConstant = 0x80;
    AddRoundKey(state, context.key);
    ShiftRows(state, true);
    InvSubBytes(state);
    for (int round = 13; round > 0; --round) {
        // The window starts at words 56 to 63. Round 13 steps it back to 48 to 55 and uses the
        // second half, and round 12 uses the first half of the same window.
        if (round & 1) {
            ExpandKeyBackward(context.key, roundConstant);
            AddRoundKey(state, context.key + 16);
        } else {
            AddRoundKey(state, context.key);
        }
        InvMixColumns(state);
        ShiftRows(state, true);
        InvSubBytes(state);
    }
    AddRoundKey(state, context.key);
}

}  // namespace

void Aes256Init(Aes256Context& context, const BYTE key[32]) {
    std::memcpy(context.enckey, key, sizeof(context.enckey));
    std::memcpy(context.deckey, key, sizeof(context.deckey));
    std::memset(context.key, 0, sizeof(context.key));
    BYTE roundConstant = 1;
    // Seven steps of eight words move the window from words 0 to 7 on to 56 to 63, whose first
    // half is the key of round 14, where decryption begins.
    for (int step = 0; step < 7; ++step) {
        ExpandKeyForward(context.deckey, roundConstant);
    }
}

void Aes256EncryptCbc(Aes256Context& context, const BYTE* input, const BYTE iv[16], BYTE* output,
                      std::size_t blockCount) {
    BYTE chain[kBlockSize];
    if (blockCount > 0) {
        std::memcpy(chain, iv, kBlockSize);
    }
    for (std::size_t block = 0; block < blockCount; ++block) {
        BYTE state[kBlockSize];
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            // The block is read in full before its output is written, so input and output may be
            // the same buffer.
            state[i] = input[block * kBlockSize + i] ^ chain[i];
        }
        EncryptBlock(context, state);
        std::memcpy(output + block * kBlockSize, state, kBlockSize);
        // The caller's iv is not advanced; to continue a message in another call, pass the last
        // ciphertext block as iv.
        std::memcpy(chain, state, kBlockSize);
    }
}

void Aes256DecryptCbc(Aes256Context& context, const BYTE* input, const BYTE iv[16], BYTE* output,
                      std::size_t blockCount) {
    BYTE chain[kBlockSize];
    if (blockCount > 0) {
        std::memcpy(chain, iv, kBlockSize);
    }
    for (std::size_t block = 0; block < blockCount; ++block) {
        BYTE cipher[kBlockSize];
        std::memcpy(cipher, input + block * kBlockSize, kBlockSize);  // the output may be the input
        BYTE state[kBlockSize];
        std::memcpy(state, cipher, kBlockSize);
        DecryptBlock(context, state);
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            output[block * kBlockSize + i] = state[i] ^ chain[i];
        }
        // The next block is chained to the ciphertext, taken from the saved copy because an
        // in-place call has just overwritten the input.
        std::memcpy(chain, cipher, kBlockSize);
    }
}
