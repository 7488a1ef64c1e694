#include "core/crypto/CryptoHelper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>

#include "core/crypto/vrxCharPool.h"

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr std::size_t kTimesLength = 14;
constexpr std::size_t kAesBlockLength = 16;
constexpr int kSessionKeyInputError = 6;
constexpr int kBehaviorKeyInputError = 2;
constexpr int kBehaviorKeyTimesError = 1;
constexpr int kGcmFailure = -1;

CipherContext NewCipherContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// The ciphers, looked up once: naming them at every call makes the library
// search its providers under a lock each time, a good part of what a small
// message costs. Kept for the life of the process (the library's own clean-up
// at exit may run before static destructors).
const EVP_CIPHER* FetchedCipher(const char* name, const EVP_CIPHER* fallback) {
    EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, name, nullptr);
    return fetched != nullptr ? fetched : fallback;
}

const EVP_CIPHER* AesEcbCipher() {
    static const EVP_CIPHER* cipher = FetchedCipher("AES-256-ECB", EVP_aes_256_ecb());
    return cipher;
}

const EVP_CIPHER* AesGcmCipher() {
    static const EVP_CIPHER* cipher = FetchedCipher("AES-256-GCM", EVP_aes_256_gcm());
    return cipher;
}

// A thread's AES-256-ECB contexts, each holding the key schedule of one key
// and direction. Expanding a key costs more than encrypting a typical
// telegram, and a connection keeps its session key for its whole life, so a
// context is set up once per key and only restarted for each message. A few
// keys are kept: a thread may serve more than one connection (a caller that
// borrows the information and the member-centre connections in turn).
class EcbContextCache {
public:
    EcbContextCache() = default;
    EcbContextCache(const EcbContextCache&) = delete;
    EcbContextCache& operator=(const EcbContextCache&) = delete;
    ~EcbContextCache() {
        for (Entry& entry : m_entries) {
            OPENSSL_cleanse(entry.key, sizeof(entry.key));
        }
    }

    // A context for the key and direction, ready for a new message (no bytes
    // of an earlier message left in it), or an AesEcbResult code.
    int Acquire(bool encrypt, const char* key, EVP_CIPHER_CTX*& context) {
        const int direction = encrypt ? 1 : 0;
        Entry* entry = Find(key);
        if (entry == nullptr) {
            entry = &m_entries[m_next];
            m_next = (m_next + 1) % kEntryCount;
            for (CipherContext& slot : entry->contexts) {
                slot.reset();
            }
            std::memcpy(entry->key, key, CCryptoHelper::kKeyLength);
            entry->used = true;
        }
        CipherContext& slot = entry->contexts[direction];
        if (!slot) {
            CipherContext created = NewCipherContext();
            if (!created) {
                return AesEcb_NoContext;
            }
            // Padding is on (PKCS#7) from here on; ECB takes no
            // initialisation vector.
            if (EVP_CipherInit_ex(created.get(), AesEcbCipher(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key), nullptr, direction) != 1) {
                return AesEcb_InitFailed;
            }
            slot = std::move(created);
        } else if (EVP_CipherInit_ex(slot.get(), nullptr, nullptr, nullptr, nullptr, direction) != 1) {
            // Restarting keeps the key schedule and drops any partial block
            // an earlier failed message left behind.
            slot.reset();
            return AesEcb_InitFailed;
        }
        context = slot.get();
        return AesEcb_Success;
    }

private:
    static constexpr std::size_t kEntryCount = 4;

    struct Entry {
        bool used = false;
        char key[CCryptoHelper::kKeyLength] = {};
        CipherContext contexts[2] = {CipherContext(nullptr, &EVP_CIPHER_CTX_free),
                                     CipherContext(nullptr, &EVP_CIPHER_CTX_free)};
    };

    Entry* Find(const char* key) {
        for (Entry& entry : m_entries) {
            if (entry.used && std::memcmp(entry.key, key, CCryptoHelper::kKeyLength) == 0) {
                return &entry;
            }
        }
        return nullptr;
    }

    Entry m_entries[kEntryCount];
    std::size_t m_next = 0;
};

EcbContextCache& ThreadEcbContexts() {
    thread_local EcbContextCache cache;
    return cache;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The key routines take the last character of the time stamp as the number of
// characters to swap between the two ends of the text.
std::size_t SwapCount(const std::string& times) {
    return static_cast<std::size_t>(times.back() - '0');
}

// The last count characters, then the middle, then the first count characters.
std::string SwapEnds(const std::string& text, std::size_t count) {
    if (count == 0 || text.size() < 2 * count) {
        return text;
    }
    const std::size_t middle = text.size() - 2 * count;
    return text.substr(text.size() - count) + text.substr(count, middle) + text.substr(0, count);
}

std::string JoinFields(std::initializer_list<std::reference_wrapper<const std::string>> fields,
                       char separator) {
    std::string joined;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) {
            joined += separator;
        }
        joined += field;
        first = false;
    }
    return joined;
}

bool Digest(const EVP_MD* type, const std::string& text, std::vector<std::uint8_t>& digest) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), bytes, &length, type, nullptr) != 1) {
        return false;
    }
    digest.assign(bytes, bytes + length);
    return true;
}

std::string ToLowerHex(const std::vector<std::uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

// GCM failures are named on the console, one line each, for whoever runs the
// program from a terminal; the calling connection logs the result code.
int GcmFailure(const char* message) {
    std::fprintf(stdout, "%s\n", message);
    std::fflush(stdout);
    return kGcmFailure;
}

// A scratch buffer of at least the size asked for: from the pool, returned to
// its class on every path, or for a message beyond the largest class (a reply
// may be as long as the configured reply bound, 16 MiB by default) a buffer
// of its own from the heap.
class ScratchBuffer {
public:
    ScratchBuffer(vrxCharPool& pool, std::size_t size)
        : m_pool(pool), m_classSize(vrxCharPool::RoundSize(size)) {
        if (m_classSize != 0) {
            m_data = pool.Alloc(m_classSize);
            m_size = m_classSize;
        } else {
            // One block more than asked: room for whatever the cipher holds back.
            m_size = size + kAesBlockLength;
            m_heap.reset(new (std::nothrow) char[m_size]);
            m_data = m_heap.get();
        }
    }
    ~ScratchBuffer() {
        if (m_classSize != 0) {
            m_pool.Free(m_classSize, m_data);
        }
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    unsigned char* Data() const { return reinterpret_cast<unsigned char*>(m_data); }
    std::size_t Size() const { return m_size; }

private:
    vrxCharPool& m_pool;
    std::size_t m_classSize;
    std::unique_ptr<char[]> m_heap;
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

// The scratch bytes a message needs, or 0 when the cipher cannot take it in
// one update (its length is an int).
std::size_t ScratchSize(bool encrypt, std::size_t inputLength) {
    if (inputLength > static_cast<std::size_t>(INT_MAX) - kAesBlockLength) {
        return 0;
    }
    // Encryption adds up to one block of padding; decryption never grows.
    return encrypt ? inputLength + kAesBlockLength : inputLength;
}

}  // namespace

CCryptoHelper& CCryptoHelper::Instance() {
    static CCryptoHelper instance;
    return instance;
}

CCryptoHelper::CCryptoHelper() : m_pool(std::make_unique<vrxCharPool>()) {}

CCryptoHelper::~CCryptoHelper() = default;

int CCryptoHelper::MakeSessionKey(std::string& key, const std::string& pid, const std::string& ver,
                                  const std::string& os, const std::string& times,
                                  const std::string& app) const {
    if (pid.empty() || ver.empty() || os.empty() || app.empty() || times.size() != kTimesLength ||
        !IsDecimalDigit(times.back())) {
        return kSessionKeyInputError;
    }
    std::vector<std::uint8_t> digest;
    try {
        const std::string joined = JoinFields({pid, ver, os, times, app}, '@');
        if (!Digest(EVP_md5(), joined, digest)) {
            return kSessionKeyInputError;
        }
        key = SwapEnds(ToLowerHex(digest), SwapCount(times));
    } catch (const std::bad_alloc&) {
        return kSessionKeyInputError;
    }
    return 0;
}

int CCryptoHelper::MakeBehaviorKey(std::vector<std::uint8_t>& key, const std::string& mem,
                                   const std::string& pid, const std::string& app, const std::string& vc,
                                   const std::string& hid, const std::string& times) const {
    if (mem.empty() || pid.empty() || app.empty() || vc.empty() || hid.empty() ||
        times.size() != kTimesLength) {
        return kBehaviorKeyInputError;
    }
    if (!IsDecimalDigit(times.back())) {
        return kBehaviorKeyTimesError;
    }
    try {
        const std::string joined = JoinFields({mem, pid, app, vc, hid, times}, '#');
        std::vector<std::uint8_t> digest;
        if (!Digest(EVP_sha256(), SwapEnds(joined, SwapCount(times)), digest)) {
            return kBehaviorKeyInputError;
        }
        key.swap(digest);
    } catch (const std::bad_alloc&) {
        return kBehaviorKeyInputError;
    }
    return 0;
}

int CCryptoHelper::AesEcbEncrypt(std::string& out, const char* key, std::size_t keyLength, const char* input,
                                 std::size_t inputLength) {
    return RunAesEcb(true, out, key, keyLength, input, inputLength);
}

int CCryptoHelper::AesEcbDecrypt(std::string& out, const char* key, std::size_t keyLength, const char* input,
                                 std::size_t inputLength) {
    return RunAesEcb(false, out, key, keyLength, input, inputLength);
}

int CCryptoHelper::RunAesEcb(bool encrypt, std::string& out, const char* key, std::size_t keyLength,
                             const char* input, std::size_t inputLength) {
    // 1. Arguments.
    if (input == nullptr || inputLength == 0) {
        return AesEcb_NoInput;
    }
    if (key == nullptr || keyLength != kKeyLength) {
        return AesEcb_BadKey;
    }
    // 2. Cipher context of this thread for the key, set up with the key on
    // first use (AES-256-ECB, PKCS#7 padding, no initialisation vector).
    EVP_CIPHER_CTX* context = nullptr;
    const int contextResult = ThreadEcbContexts().Acquire(encrypt, key, context);
    if (contextResult != AesEcb_Success) {
        return contextResult;
    }
    // 3. Scratch buffer (of the pool, unless the message is larger than its
    // largest class). Only the part the cipher can write is cleared: a 1 MiB
    // class serves a 20 KiB message.
    const std::size_t scratchSize = ScratchSize(encrypt, inputLength);
    if (scratchSize == 0) {
        return AesEcb_NoBuffer;
    }
    ScratchBuffer buffer(*m_pool, scratchSize);
    if (buffer.Data() == nullptr) {
        return AesEcb_NoBuffer;
    }
    std::memset(buffer.Data(), 0, std::min(inputLength + kAesBlockLength, buffer.Size()));
    // 4. Update over the whole input (its length fits an int, above).
    int updateLength = 0;
    if (EVP_CipherUpdate(context, buffer.Data(), &updateLength, reinterpret_cast<const unsigned char*>(input),
                         static_cast<int>(inputLength)) != 1) {
        return AesEcb_UpdateFailed;
    }
    // 5. Final step. When decrypting it checks the padding, which is how a
    // wrong key or a cut message shows: that is a failure, never a success
    // with the garbage of the update step.
    int finalLength = 0;
    if (EVP_CipherFinal_ex(context, buffer.Data() + updateLength, &finalLength) != 1) {
        return AesEcb_FinalFailed;
    }
    // 6. Output.
    try {
        out.assign(reinterpret_cast<const char*>(buffer.Data()),
                   static_cast<std::size_t>(updateLength) + static_cast<std::size_t>(finalLength));
    } catch (const std::bad_alloc&) {
        return AesEcb_NoBuffer;
    }
    return AesEcb_Success;
}

int CCryptoHelper::AesGcmEncrypt(const std::string& plaintext, const std::vector<std::uint8_t>& key,
                                 std::vector<std::uint8_t>& out) const {
    if (key.size() != kKeyLength) {
        return GcmFailure("Key length must be 32 bytes for AES-256");
    }
    if (plaintext.size() > static_cast<std::size_t>(INT_MAX)) {
        return GcmFailure("Encryption failed");
    }
    std::vector<std::uint8_t> message;
    try {
        message.resize(kGcmNonceLength + plaintext.size() + kGcmTagLength);
    } catch (const std::bad_alloc&) {
        return GcmFailure("Encryption failed");
    }
    std::uint8_t* nonce = message.data();
    std::uint8_t* ciphertext = nonce + kGcmNonceLength;
    std::uint8_t* tag = ciphertext + plaintext.size();

    if (RAND_bytes(nonce, static_cast<int>(kGcmNonceLength)) != 1) {
        return GcmFailure("Failed to generate nonce");
    }
    CipherContext context = NewCipherContext();
    if (!context) {
        return GcmFailure("Failed to create EVP context");
    }
    // The default GCM nonce length is the 12 bytes used here.
    if (EVP_EncryptInit_ex(context.get(), AesGcmCipher(), nullptr, key.data(), nonce) != 1) {
        return GcmFailure("Failed to initialize AES-256-GCM");
    }
    int length = 0;
    if (EVP_EncryptUpdate(context.get(), ciphertext, &length,
                          reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) != 1) {
        return GcmFailure("Encryption failed");
    }
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context.get(), ciphertext + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagLength), tag) != 1) {
        return GcmFailure("Final encryption step failed");
    }
    out.swap(message);
    return 0;
}

int CCryptoHelper::AesGcmDecrypt(std::string& out, const std::vector<std::uint8_t>& key,
                                 const std::string& message) const {
    if (key.size() != kKeyLength) {
        return GcmFailure("Key length must be 32 bytes for AES-256");
    }
    if (message.size() < kGcmNonceLength + kGcmTagLength) {
        return GcmFailure("Ciphertext too short");
    }
    const std::size_t ciphertextLength = message.size() - kGcmNonceLength - kGcmTagLength;
    if (ciphertextLength > static_cast<std::size_t>(INT_MAX)) {
        return GcmFailure("Decryption failed");
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(message.data());
    const unsigned char* ciphertext = nonce + kGcmNonceLength;
    unsigned char tag[kGcmTagLength];
    std::memcpy(tag, ciphertext + ciphertextLength, kGcmTagLength);

    CipherContext context = NewCipherContext();
    if (!context) {
        return GcmFailure("Failed to create EVP context");
    }
    if (EVP_DecryptInit_ex(context.get(), AesGcmCipher(), nullptr, key.data(), nonce) != 1) {
        return GcmFailure("Failed to initialize AES-256-GCM");
    }
    std::string plaintext;
    try {
        plaintext.resize(ciphertextLength);
    } catch (const std::bad_alloc&) {
        return GcmFailure("Decryption failed");
    }
    int length = 0;
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &length,
                          ciphertext, static_cast<int>(ciphertextLength)) != 1) {
        return GcmFailure("Decryption failed");
    }
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagLength), tag) != 1) {
        return GcmFailure("EVP_CIPHER_CTX_ctrl failed");
    }
    // The final step checks the tag: any change to nonce, ciphertext or tag,
    // or another key, fails here.
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()) + length,
                            &finalLength) != 1) {
        return GcmFailure("Final decryption step failed");
    }
    out.swap(plaintext);
    return 0;
}
