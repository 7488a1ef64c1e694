// Throughput of the channel ciphers: the helper's AES-256-ECB and AES-256-GCM
// (encrypt and decrypt of one payload per iteration) against the same work
// done with raw OpenSSL EVP calls, for payloads of 256 B, 4 KiB and 64 KiB.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/crypto/CryptoHelper.h"

namespace {

// Exactly 32 characters, taken as raw bytes and not decoded as hex, which gives the 256 bits both
// ciphers need. The EVP calls get only a pointer and read 32 bytes from it, so a shorter key would
// be read past its end.
const std::string kSessionKey = "0123456789abcdef0123456789abcdef";

std::vector<std::uint8_t> GcmKey() {
    return std::vector<std::uint8_t>(kSessionKey.begin(), kSessionKey.end());
}

// Cycles through the lowercase alphabet, so equal lengths give equal text: index 25 is 'z', 26 is
// 'a' again, and a 256-byte payload ends in 'v' (255 % 26 = 21).
std::string Payload(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// Marks the run as failed but does not leave the caller: the rest of the current iteration still
// executes, and the benchmark loop ends at its next check.
void Require(bool ok, benchmark::State& state) {
    if (!ok) {
        state.SkipWithError("cipher failed");
    }
}

// ---- Baselines: raw EVP, same steps, output into a string ------------------

std::string RawEcb(bool encrypt, const std::string& input) {
    // One spare block, because EVP pads by default: an input that is already a multiple of 16
    // grows by a full block when encrypted.
    std::string out(input.size() + 16, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int finalLength = 0;
    // The chain stops at the first failing step. `encrypt` converts to 1 or 0, which is how
    // EVP_CipherInit_ex picks the direction.
    const bool ok =
        EVP_CipherInit_ex(context, EVP_aes_256_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(kSessionKey.data()), nullptr,
                          encrypt) == 1 &&
        EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) == 1 &&
        EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &finalLength) == 1;
    EVP_CIPHER_CTX_free(context);
    // There is no benchmark state to report to here, so a failure ends the whole process.
    if (!ok) {
        std::abort();
    }
    // Cuts the spare room off: 256 bytes encrypt to 256 + 16 = 272, and those 272 decrypt back to
    // 256 once the padding is dropped.
    out.resize(static_cast<std::size_t>(length + finalLength));
    return out;
}

std::vector<std::uint8_t> RawGcmEncrypt(const std::string& plain, const std::vector<std::uint8_t>& key) {
    // Message layout: 12-byte nonce, ciphertext, 16-byte tag. GCM does not pad, so 256 bytes of
    // text make a 284-byte message.
    std::vector<std::uint8_t> message(12 + plain.size() + 16);
    RAND_bytes(message.data(), 12);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int finalLength = 0;
    // The tag exists only after the final step, so it is fetched last. The nonce length is not set
    // because 12 bytes is the GCM default.
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), message.data()) == 1 &&
        EVP_EncryptUpdate(context, message.data() + 12, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context, message.data() + 12 + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, message.data() + 12 + plain.size()) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) {
        std::abort();
    }
    return message;
}

std::string RawGcmDecrypt(const std::string& message, const std::vector<std::uint8_t>& key) {
    // 28 is the nonce plus the tag. The message must be at least that long, or the unsigned
    // subtraction wraps around.
    const std::size_t length = message.size() - 28;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    unsigned char tag[16];
    std::memcpy(tag, bytes + 12 + length, 16);
    std::string plain(length, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int outLength = 0;
    int finalLength = 0;
    // The expected tag has to be set before the final step, which compares it; until that step
    // succeeds the decrypted text is unauthenticated.
    const bool ok = EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
                    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &outLength,
                                      bytes + 12, static_cast<int>(length)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1 &&
                    EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + outLength,
                                        &finalLength) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) {
        std::abort();
    }
    return plain;
}

// ---- AES-256-ECB --------------------------------------------------------------

void BM_HelperEcb(benchmark::State& state) {
    const std::string plain = Payload(static_cast<std::size_t>(state.range(0)));
    CCryptoHelper& helper = CCryptoHelper::Instance();
    std::string cipher;
    std::string back;
    for (auto _ : state) {
        Require(helper.AesEcbEncrypt(cipher, kSessionKey.data(), 32, plain.data(), plain.size()) == 0, state);
        Require(helper.AesEcbDecrypt(back, kSessionKey.data(), 32, cipher.data(), cipher.size()) == 0, state);
        benchmark::DoNotOptimize(back.data());
    }
    // Compared after the loop, so the check is not timed; it covers the last iteration's result.
    Require(back == plain, state);
    // Counts the payload once per iteration although it is both encrypted and decrypted, so the
    // rate is that of a round trip.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_RawEvpEcb(benchmark::State& state) {
    const std::string plain = Payload(static_cast<std::size_t>(state.range(0)));
    std::string back;
    for (auto _ : state) {
        // Each RawEcb call allocates its own output string, and that cost is part of the measured
        // time.
        const std::string cipher = RawEcb(true, plain);
        back = RawEcb(false, cipher);
        benchmark::DoNotOptimize(back.data());
    }
    Require(back == plain, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// ---- AES-256-GCM --------------------------------------------------------------

void BM_HelperGcm(benchmark::State& state) {
    const std::string plain = Payload(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::uint8_t> key = GcmKey();
    CCryptoHelper& helper = CCryptoHelper::Instance();
    std::vector<std::uint8_t> sealed;
    std::string back;
    for (auto _ : state) {
        Require(helper.AesGcmEncrypt(plain, key, sealed) == 0, state);
        // The receiver holds a received message as a byte string.
        const std::string message(sealed.begin(), sealed.end());
        Require(helper.AesGcmDecrypt(back, key, message) == 0, state);
        benchmark::DoNotOptimize(back.data());
    }
    Require(back == plain, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_RawEvpGcm(benchmark::State& state) {
    const std::string plain = Payload(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::uint8_t> key = GcmKey();
    std::string back;
    for (auto _ : state) {
        const std::vector<std::uint8_t> sealed = RawGcmEncrypt(plain, key);
        // Same copy into a string as in BM_HelperGcm, so that both sides pay for it.
        const std::string message(sealed.begin(), sealed.end());
        back = RawGcmDecrypt(message, key);
        benchmark::DoNotOptimize(back.data());
    }
    Require(back == plain, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// All four benchmarks take the same sizes so their rows can be compared pairwise. Each size is a
// multiple of 16, so ECB always adds a whole padding block.
BENCHMARK(BM_HelperEcb)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_RawEvpEcb)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_HelperGcm)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_RawEvpGcm)->Arg(256)->Arg(4096)->Arg(65536);

BENCHMARK_MAIN();
