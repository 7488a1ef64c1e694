/*
 * Turns the member's sign-in reply and inputs into files and back, in two separate ways. A reply
 * goes out through Seal and WriteWhole and returns through ReadWhole and Open, both ends sharing
 * the key that LoadOrCreateKey reads or makes. Inputs are kept only as a digest: MakeMemberDigest
 * writes a line with its own salt, and MatchMemberDigest repeats the derivation with that salt and
 * compares the results. Failures come back as false or an empty value, and a save that fails is
 * also logged.
 */
#include "startup/MemberCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <string>
#include <vector>

#include "core/crypto/Base64.h"
#include "core/system/AppFolder.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/FileReplace.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "startup/StageRequest.h"

namespace {

constexpr std::size_t kKeyBytes = 32;
// 12 bytes is the nonce length EVP takes for GCM by default, so Seal and Open set no length;
// another size here would need EVP_CTRL_GCM_SET_IVLEN in both.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kSaltBytes = 16;
// The count is not stored in the digest line, so after a change here lines written before no
// longer match.
constexpr int kDigestIterations = 200000;
// 4 * 1024 * 1024 is 4194304, and reading and writing both pass one less, so the largest file is
// 4194303 bytes. Base64 adds about a third, which leaves a reply roughly 3 MB.
constexpr long kMaxCacheBytes = 4L * 1024 * 1024;
// A sealed file: this prefix, then Base64 of nonce, cipher text and tag.
constexpr const char* kSealedPrefix = "LMC1:";
constexpr const char* kDigestPrefix = "pbkdf2-sha256:";

std::string NativePath(const CString& name) {
    CString path;
    path.Format(L"%s\\USER\\SET\\%s", GetAppFolder().GetString(), name.GetString());
    return platform::ResolvePath(path);
}

// A regular file below the bound, read whole.
bool ReadWhole(const std::string& path, std::string& bytes) {
    return platform::ReadBoundedFile(path, static_cast<std::size_t>(kMaxCacheBytes) - 1, bytes) ==
           platform::FileReadResult::Read;
}

// Writes through a temporary file and a rename, owner read/write only; a
// file that ReadWhole would refuse is not written, the old one kept.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    const platform::FileReplaceResult result =
        platform::ReplaceFileContents(path, {bytes}, 0600, static_cast<std::size_t>(kMaxCacheBytes) - 1);
    if (result == platform::FileReplaceResult::TooLarge) {
        PatchLog(CString(platform::FromUtf8(path).c_str()) + L" not written: larger than the " +
                     CString(std::to_wstring(kMaxCacheBytes - 1).c_str()) +
                     L" bytes a cache may hold; kept as it was",
                 L'E');
    }
    return result == platform::FileReplaceResult::Replaced;
}

// The installation's sealing key, made on first use. A key file of the wrong
// size is not used (nothing sealed under it can be opened then).
bool LoadOrCreateKey(std::array<unsigned char, kKeyBytes>& key) {
    const std::string path = NativePath(L"member.key");
    std::string bytes;
    if (ReadWhole(path, bytes)) {
        if (bytes.size() != kKeyBytes)
            return false;
        std::copy(bytes.begin(), bytes.end(), key.begin());
        return true;
    }
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return false;
    // O_EXCL makes the open fail when the file exists, so a key that is there but could not be
    // read is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another sign-in made it first: use that one.
        return ReadWhole(path, bytes) && bytes.size() == kKeyBytes &&
               (std::copy(bytes.begin(), bytes.end(), key.begin()), true);
    }
    const bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

bool Seal(const std::string& plain, std::string& sealed) {
    std::array<unsigned char, kKeyBytes> key{};
    if (!LoadOrCreateKey(key))
        return false;
    // Laid out as nonce, cipher text, tag: GCM cipher text is as long as the plain text, so 100
    // bytes of text take 12 + 100 + 16 = 128 bytes, with the tag at offset 112.
    std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
    // A new nonce for each call: the key stays the same, and GCM loses its protection when a nonce
    // repeats under one key.
    if (RAND_bytes(out.data(), kNonceBytes) != 1)
        return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    // The chain stops at the first failing call. The tag can be fetched only after
    // EVP_EncryptFinal_ex, and its offset comes from plain.size() because that call overwrites
    // length.
    bool ok = context != nullptr &&
              EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), out.data()) == 1 &&
              EVP_EncryptUpdate(context, out.data() + kNonceBytes, &length,
                                reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(context, out.data() + kNonceBytes + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagBytes,
                                  out.data() + kNonceBytes + plain.size()) == 1;
    EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(key.data(), key.size());
    if (ok)
        sealed = kSealedPrefix + Base64Encode(out.data(), out.size());
    return ok;
}

bool Open(const std::string& sealed, std::string& plain) {
    const std::string prefix = kSealedPrefix;
    if (sealed.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string bytes = Base64Decode(sealed.substr(prefix.size()));
    // Keeps textBytes below from wrapping around: 28 bytes is an empty text with its nonce and
    // tag.
    if (bytes.size() < kNonceBytes + kTagBytes)
        return false;
    std::array<unsigned char, kKeyBytes> key{};
    if (!LoadOrCreateKey(key))
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t textBytes = bytes.size() - kNonceBytes - kTagBytes;
    std::vector<unsigned char> out(textBytes + 1);
    std::vector<unsigned char> tag(data + kNonceBytes + textBytes, data + bytes.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    bool ok = context != nullptr &&
              EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), data) == 1 &&
              EVP_DecryptUpdate(context, out.data(), &length, data + kNonceBytes,
                                static_cast<int>(textBytes)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(context, out.data() + length, &length) == 1;
    EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(key.data(), key.size());
    // The text counts only once EVP_DecryptFinal_ex has checked the tag; until then out may hold
    // altered text, so plain stays untouched on failure.
    if (ok)
        plain.assign(reinterpret_cast<const char*>(out.data()), textBytes);
    return ok;
}

std::string Digest(const std::string& inputs, const std::string& salt) {
    unsigned char derived[32];
    if (PKCS5_PBKDF2_HMAC(inputs.data(), static_cast<int>(inputs.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kDigestIterations, EVP_sha256(), sizeof(derived), derived) != 1)
        return {};
    return Base64Encode(derived, sizeof(derived));
}

}  // namespace

bool SaveMemberReplyCache(const CString& text, const CString& name) {
    std::string sealed;
    if (!Seal(platform::ToUtf8(text.View()), sealed) || !WriteWhole(NativePath(name), sealed)) {
        PatchLog(L"無法寫入" + name, L'E');
        return false;
    }
    return true;
}

CString LoadMemberReplyCache(const CString& name) {
    std::string sealed;
    std::string plain;
    if (!ReadWhole(NativePath(name), sealed) || !Open(sealed, plain))
        return CString();
    return CString(platform::FromUtf8(plain).c_str());
}

// The salt is drawn anew each time, so the same inputs give a different line on each call; compare
// through MatchMemberDigest, not as text.
std::string MakeMemberDigest(const CString& inputs) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof(salt)) != 1)
        return {};
    const std::string saltText(reinterpret_cast<const char*>(salt), sizeof(salt));
    std::string plain = platform::ToUtf8(inputs.View());
    const std::string digest = Digest(plain, saltText);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (digest.empty())
        return {};
    return kDigestPrefix + Base64Encode(salt, sizeof(salt)) + "$" + digest;
}

bool MatchMemberDigest(const std::string& line, const CString& inputs) {
    const std::string prefix = kDigestPrefix;
    // '$' is not in the prefix or in the Base64 alphabet, so the first one ends the salt. With the
    // 14-character prefix matched, dollar is at least 14 and the length of the salt text can not
    // go negative.
    const std::size_t dollar = line.find('$');
    if (line.compare(0, prefix.size(), prefix) != 0 || dollar == std::string::npos)
        return false;
    const std::string salt = Base64Decode(line.substr(prefix.size(), dollar - prefix.size()));
    const std::string stored = line.substr(dollar + 1);
    if (salt.size() != kSaltBytes)
        return false;
    std::string plain = platform::ToUtf8(inputs.View());
    const std::string digest = Digest(plain, salt);
    OPENSSL_cleanse(plain.data(), plain.size());
    // CRYPTO_memcmp reads the same number of bytes from both, hence the size test first. Without
    // the empty test a failed derivation would match a line that ends at its '$'.
    return !digest.empty() && digest.size() == stored.size() &&
           CRYPTO_memcmp(digest.data(), stored.data(), digest.size()) == 0;
}

bool SaveMemberUserCache(const CString& inputs, const CString& name) {
    const std::string line = MakeMemberDigest(inputs);
    if (line.empty() || !WriteWhole(NativePath(name), line)) {
        PatchLog(L"無法寫入" + name, L'E');
        return false;
    }
    return true;
}

bool MatchMemberUserCache(const CString& inputs, const CString& name) {
    std::string line;
    return ReadWhole(NativePath(name), line) && MatchMemberDigest(line, inputs);
}
