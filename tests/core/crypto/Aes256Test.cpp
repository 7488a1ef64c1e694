/*
 * Checks the AES-256 CBC functions against published vectors and against OpenSSL. Encrypt and
 * Decrypt wrap the code under test: each sets up a context from the key and passes whole 16-byte
 * blocks without padding. OpenSslCbc does the same work through EVP with padding turned off, so
 * results can be compared byte for byte. The last test calls the functions directly to cover
 * in-place use, the untouched vector and a block count of zero.
 */
#include "core/crypto/Aes256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Reads two digits per byte. The loop condition drops a last unpaired digit, so "abc" gives the
// single byte AB.
Bytes BytesFromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Only pointers are passed on, so the key must hold 32 bytes and the vector 16. The length is
// turned into a block count by dividing by 16, so plain has to be a multiple of 16 for the whole
// of it to be encrypted.
Bytes Encrypt(const Bytes& key, const Bytes& iv, const Bytes& plain) {
    Aes256Context context;
    Aes256Init(context, key.data());
    Bytes out(plain.size());
    Aes256EncryptCbc(context, plain.data(), iv.data(), out.data(), plain.size() / 16);
    return out;
}

Bytes Decrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher) {
    Aes256Context context;
    Aes256Init(context, key.data());
    Bytes out(cipher.size());
    Aes256DecryptCbc(context, cipher.data(), iv.data(), out.data(), cipher.size() / 16);
    return out;
}

// OpenSSL's AES-256-CBC over whole blocks, for comparison.
Bytes OpenSslCbc(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // EVP_CipherUpdate may write up to a block more than it was given, hence the spare 16 bytes;
    // resize cuts the buffer to what was written.
    Bytes out(input.size() + 16);
    int length = 0;
    int tail = 0;
    EXPECT_EQ(EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0),
              1);
    // With padding on, OpenSSL would add a block when encrypting and take the last block for
    // padding when decrypting. The call follows the init because the setting belongs to a context
    // that is already set up.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(EVP_CipherUpdate(context, out.data(), &length, input.data(), static_cast<int>(input.size())),
              1);
    // With padding off this adds no bytes, but it fails when the input was not a whole number of
    // blocks.
    EXPECT_EQ(EVP_CipherFinal_ex(context, out.data() + length, &tail), 1);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(length + tail));
    return out;
}

// The values are hex text. The second case has 64 bytes, four blocks, so it also tests the
// chaining from one block to the next.
struct KnownAnswer {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
};

TEST(Aes256Test, MatchesPublishedKnownAnswers) {
    const KnownAnswer cases[] = {
        // One block with a zero vector is the bare block cipher (FIPS-197 C.3).
        {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
        {"SP 800-38A CBC-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        const Bytes key = BytesFromHex(c.key);
        const Bytes iv = BytesFromHex(c.iv);
        const Bytes plain = BytesFromHex(c.plain);
        const Bytes cipher = BytesFromHex(c.cipher);
        EXPECT_EQ(Encrypt(key, iv, plain), cipher) << c.name;
        EXPECT_EQ(Decrypt(key, iv, cipher), plain) << c.name;
        // Holding OpenSslCbc to the same answers shows that the reference is set up correctly
        // before the random test relies on it.
        EXPECT_EQ(OpenSslCbc(key, iv, plain, true), cipher) << c.name;
    }
}

TEST(Aes256Test, AgreesWithOpenSslOnRandomKeysAndData) {
    // A fixed seed gives the same keys and data on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20240611);
    // Draws int and casts afterwards, since uniform_int_distribution is not defined for
    // character-sized types.
    std::uniform_int_distribution<int> byte(0, 255);
    auto randomBytes = [&](std::size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes) {
            b = static_cast<BYTE>(byte(random));
        }
        return bytes;
    };
    for (std::size_t blocks = 1; blocks <= 12; ++blocks) {
        const Bytes key = randomBytes(32);
        const Bytes iv = randomBytes(16);
        const Bytes plain = randomBytes(16 * blocks);
        const Bytes cipher = Encrypt(key, iv, plain);
        EXPECT_EQ(cipher, OpenSslCbc(key, iv, plain, true)) << blocks << " blocks";
        EXPECT_EQ(Decrypt(key, iv, cipher), plain) << blocks << " blocks";
        // Decrypting OpenSSL's text tests decryption separately, even when the encryption check
        // above has failed.
        EXPECT_EQ(Decrypt(key, iv, OpenSslCbc(key, iv, plain, true)), plain) << blocks << " blocks";
    }
}

TEST(Aes256Test, WorksInPlaceAndLeavesTheVectorAlone) {
    const Bytes key = BytesFromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = BytesFromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = BytesFromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    Aes256Context context;
    Aes256Init(context, key.data());

    Bytes buffer = plain;
    Bytes vector = iv;
    // Input and output are the same buffer. Decryption below is the harder direction: each cipher
    // block is still needed for the block after it, so it must be saved before it is overwritten.
    Aes256EncryptCbc(context, buffer.data(), vector.data(), buffer.data(), 2);
    EXPECT_EQ(buffer, OpenSslCbc(key, iv, plain, true));
    Aes256DecryptCbc(context, buffer.data(), vector.data(), buffer.data(), 2);
    EXPECT_EQ(buffer, plain);
    // A function that advanced the vector in place would fail here, and the decryption above would
    // already have started from the wrong one.
    EXPECT_EQ(vector, iv);

    // A count of zero must write nothing; the 0xAB filling would show a stray write.
    Bytes untouched(16, 0xAB);
    Aes256EncryptCbc(context, plain.data(), iv.data(), untouched.data(), 0);
    Aes256DecryptCbc(context, plain.data(), iv.data(), untouched.data(), 0);
    EXPECT_EQ(untouched, Bytes(16, 0xAB));
}

}  // namespace
