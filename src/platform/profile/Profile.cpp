#include "platform/profile/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/base/LastError.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/FileDescriptor.h"
#include "platform/file/FileError.h"
#include "platform/file/FileReplace.h"
#include "platform/file/Path.h"
#include "platform/profile/IniDocument.h"
#include "platform/profile/IniTextEdit.h"
#include "platform/string/Encoding.h"

namespace {

using platform::CIniDocument;
using platform::CIniTextEdit;

// Ini files are small; anything larger is not one of ours and is refused
// rather than read into memory. Tests lower it (ProfileBoundForTesting).
std::atomic<std::size_t> g_maxProfileBytes{kMaxProfileFileBytes};

std::size_t MaxProfileBytes() {
    return g_maxProfileBytes.load(std::memory_order_relaxed);
}

// Serialises this process's writers; flock on the folder serialises them
// with other processes.
std::mutex g_writeLock;
// Where a write that would leave a file its reads refuse says why.
std::atomic<void (*)(LPCWSTR)> g_refusalLog{nullptr};

using platform::FileDescriptor;

// An exclusive flock on a folder, held for the lifetime of the object.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!m_fd.IsOpen())
            return;
        while (::flock(m_fd.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_fd.Close();
                return;
            }
        }
    }
    bool IsHeld() const { return m_fd.IsOpen(); }

private:
    FileDescriptor m_fd;  // closing it releases the lock
};

enum class ReadResult { Read, Missing, Failed };

// st receives the file's mode for a later rewrite, identity the version read.
ReadResult ReadWholeFile(const std::string& path, platform::LargeByteString& bytes, struct stat& st,
                         platform::FileIdentity& identity) {
    switch (platform::ReadBoundedFile(path, MaxProfileBytes(), bytes, &identity)) {
        case platform::FileReadResult::Read:
            st = {};
            st.st_mode = identity.mode;
            return ReadResult::Read;
        case platform::FileReadResult::Missing:
            return ReadResult::Missing;
        case platform::FileReadResult::NotRegular:
            errno = EISDIR;
            return ReadResult::Failed;
        case platform::FileReadResult::TooLarge:
        case platform::FileReadResult::Failed:
            break;
    }
    return ReadResult::Failed;
}

// Parsed files, kept by the version of the file they came from, so that
// many reads of one file (a setting per control of a layout) read and parse
// it once. A version is known by the file's identity (device, inode, size
// and nanosecond times) and the ANSI code page it was decoded in, once its
// last change is older than the clock that stamps files (settled), so that
// any later change, even of the same size within the same second, stamps
// the file anew. Before that, another writer may still change it within the
// same stamps, so the version is vouched for by a digest of its bytes as
// well: a read finding its identity reads the file and compares the digest
// (no parse), until a read that began after the version settled finds it
// whole, from when on its identity alone tells it.
//
// Our own write leaves its next read current: it edits the parsed text of
// the version it replaced (the one kept, else the text it read, parsed) as
// it edited the file, and keeps the result for the version it wrote, with
// the digest of what it wrote.
struct ParsedProfile {
    std::string path;
    platform::FileIdentity identity;
    std::string codePage;
    std::shared_ptr<CIniDocument> document;  // only read, except by the write that takes it
    std::size_t heldBytes = 0;               // ChargeOf (document), taken once
    bool settled = true;                     // known by its identity alone
    std::uint64_t digest = 0;                // of the file's bytes, while not settled
};

// A digest of bytes given in any number of pieces: the same for the same
// bytes however they are cut. Not a guard against anyone choosing bytes;
// it tells whether a file is still what this process wrote. Four words at a
// time, each into a state of its own, so that the multiplications of the
// four overlap: a large file is vouched for at about the speed it is read.
class ContentDigest {
public:
    void Add(std::string_view bytes) {
        if (m_pendingSize > 0) {
            const std::size_t head = std::min(bytes.size(), kBlock - m_pendingSize);
            std::memcpy(m_pending + m_pendingSize, bytes.data(), head);
            m_pendingSize += head;
            bytes.remove_prefix(head);
            if (m_pendingSize < kBlock)
                return;
            MixBlock(m_pending);
            m_pendingSize = 0;
        }
        while (bytes.size() >= kBlock) {
            MixBlock(bytes.data());
            bytes.remove_prefix(kBlock);
        }
        std::memcpy(m_pending, bytes.data(), bytes.size());
        m_pendingSize = bytes.size();
    }
    std::uint64_t Value() const {
        std::uint64_t value =
            0x2545F4914F6CDD1Du ^ ((m_blocks * kBlock + m_pendingSize) * 0x9E3779B97F4A7C15u);
        for (const std::uint64_t lane : m_lanes)
            value = Scramble(value ^ lane);
        // The bytes short of a block, a word at a time, the last padded.
        char tail[kBlock] = {};
        std::memcpy(tail, m_pending, m_pendingSize);
        for (std::size_t at = 0; at < m_pendingSize; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, tail + at, 8);
            value = Scramble(value ^ word);
        }
        return value ^ (value >> 31);
    }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDu;

    static std::uint64_t Scramble(std::uint64_t state) {
        state *= kMultiplier;
        return state ^ (state >> 29);
    }
    void MixBlock(const char* block) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, block + 8 * lane, 8);
            m_lanes[lane] = Scramble(m_lanes[lane] ^ word);
        }
        ++m_blocks;
    }

    std::uint64_t m_lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                                0x082EFA98EC4E6C89u};
    std::uint64_t m_blocks = 0;
    char m_pending[kBlock] = {};
    std::size_t m_pendingSize = 0;
};

std::uint64_t DigestOf(std::string_view bytes) {
    ContentDigest digest;
    digest.Add(bytes);
    return digest.Value();
}

// What keeping a parsed file costs the table: every byte the document holds.
std::size_t ChargeOf(const CIniDocument& document) {
    return document.GetHeldBytes();
}

// At most a few files, together within a bound of the bytes they hold; the
// file read last is kept whatever its size, as its next read is the likeliest.
constexpr std::size_t kMaxParsedProfiles = 8;
constexpr std::size_t kMaxParsedProfileBytes = std::size_t{16} << 20;

struct ParsedProfiles {
    std::mutex lock;
    std::list<ParsedProfile> recent;  // the latest read first
    bool bypassed = false;            // tests compare with the uncached path
    platform::HeldMemoryShare share;  // what the parsed files hold, in what the process holds in all
};

// What a kept parsed file is charged.
std::size_t HeldBytes(const ParsedProfile& entry) {
    return entry.heldBytes;
}

// Holding the lock: the share charged what the kept files hold; past what
// the process may hold in all, the files read least recently go, never the
// latest.
void Recharge(ParsedProfiles& parsed) {
    std::size_t bytes = 0;
    for (const ParsedProfile& entry : parsed.recent)
        bytes += HeldBytes(entry);
    parsed.share.Give(parsed.share.Held());
    parsed.share.Charge(bytes);
    while (platform::HeldMemoryOver() && parsed.recent.size() > 1) {
        parsed.share.Give(HeldBytes(parsed.recent.back()));
        parsed.recent.pop_back();
    }
}

ParsedProfiles& Parsed() {
    static ParsedProfiles parsed;
    return parsed;
}

// A settled version kept for the path.
std::shared_ptr<const CIniDocument> FindParsed(const std::string& path,
                                               const platform::FileIdentity& identity,
                                               const std::string& codePage) {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    for (auto at = parsed.recent.begin(); at != parsed.recent.end(); ++at) {
        if (at->path != path)
            continue;
        if (parsed.bypassed || !at->settled || !(at->identity == identity) || at->codePage != codePage)
            return nullptr;
        parsed.recent.splice(parsed.recent.begin(), parsed.recent, at);
        return at->document;
    }
    return nullptr;
}

// The digest of the file at the path as one read of it (begun at readAt)
// finds it, and the identity of the file it read; false when it cannot be
// read. Read a block at a time, so that vouching for a version holds no
// copy of the file.
bool DigestOfFile(const std::string& path, platform::FileIdentity& identity, std::uint64_t& digest) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 ||
        platform::JudgeStattedFile(info, MaxProfileBytes(), identity) != platform::FileReadResult::Read)
        return false;
    ContentDigest content;
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.Get(), block, sizeof(block));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        content.Add(std::string_view(block, static_cast<std::size_t>(got)));
    }
    digest = content.Value();
    return true;
}

// A version not yet settled that a read or our own write left for the path,
// when the file seen there still has its identity and a read of it finds
// its digest; settled from now on when that read began after the version
// settled.
std::shared_ptr<const CIniDocument> FindVouched(const std::string& path, const platform::FileIdentity& seen,
                                                const std::string& codePage) {
    ParsedProfiles& parsed = Parsed();
    std::shared_ptr<CIniDocument> document;
    std::uint64_t expected = 0;
    {
        const std::lock_guard hold(parsed.lock);
        for (const ParsedProfile& entry : parsed.recent) {
            if (entry.path != path)
                continue;
            if (parsed.bypassed || entry.settled || !(entry.identity == seen) || entry.codePage != codePage)
                return nullptr;
            document = entry.document;
            expected = entry.digest;
            break;
        }
    }
    if (!document)
        return nullptr;
    const std::int64_t readAt = platform::FileStampClockNs();
    platform::FileIdentity identity;
    std::uint64_t digest = 0;
    if (!DigestOfFile(path, identity, digest) || !(identity == seen) || digest != expected)
        return nullptr;
    const std::lock_guard hold(parsed.lock);
    for (auto at = parsed.recent.begin(); at != parsed.recent.end(); ++at) {
        if (at->path != path)
            continue;
        if (at->document != document)
            return nullptr;
        at->settled = platform::IsSettledVersion(identity, readAt);
        parsed.recent.splice(parsed.recent.begin(), parsed.recent, at);
        return document;
    }
    return nullptr;
}

// Takes out the parsed text kept for the path when it is that of the
// version a write read (its identity and bytes), for the write to edit;
// null when none is. Whatever was kept for the path goes either way.
std::shared_ptr<CIniDocument> TakeParsed(const std::string& path, const platform::FileIdentity& identity,
                                         const std::string& codePage, std::string_view bytes) {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    std::shared_ptr<CIniDocument> taken;
    for (auto at = parsed.recent.begin(); at != parsed.recent.end(); ++at) {
        if (at->path != path)
            continue;
        if (!parsed.bypassed && at->identity == identity && at->codePage == codePage &&
            (at->settled || at->digest == DigestOf(bytes)))
            taken = std::move(at->document);
        parsed.recent.erase(at);
        break;
    }
    Recharge(parsed);
    return taken;
}

bool ParsedBypassed() {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    return parsed.bypassed;
}

void ForgetParsed(const std::string& path) {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    parsed.recent.remove_if([&](const ParsedProfile& entry) { return entry.path == path; });
    Recharge(parsed);
}

void KeepParsed(ParsedProfile entry) {
    entry.heldBytes = ChargeOf(*entry.document);
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    if (parsed.bypassed)
        return;
    parsed.recent.remove_if([&](const ParsedProfile& kept) { return kept.path == entry.path; });
    parsed.recent.push_front(std::move(entry));
    std::size_t bytes = 0;
    std::size_t count = 0;
    for (auto at = parsed.recent.begin(); at != parsed.recent.end();) {
        bytes += at->heldBytes;
        ++count;
        if (count > 1 && (count > kMaxParsedProfiles || bytes > kMaxParsedProfileBytes)) {
            bytes -= at->heldBytes;
            --count;
            at = parsed.recent.erase(at);
        } else {
            ++at;
        }
    }
    Recharge(parsed);
}

// The parsed file; an empty document when it cannot be read (last error set).
std::shared_ptr<const CIniDocument> LoadForReading(LPCWSTR fileName) {
    static const auto kEmpty = std::make_shared<const CIniDocument>();
    if (!fileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return kEmpty;
    }
    const std::string path = platform::ResolvePath(fileName);
    const std::string codePage = platform::GetAnsiCodePage();
    platform::FileIdentity seen;
    if (platform::StatBoundedFile(path, MaxProfileBytes(), seen) == platform::FileReadResult::Read) {
        if (auto kept = FindParsed(path, seen, codePage))
            return kept;
        if (auto vouched = FindVouched(path, seen, codePage))
            return vouched;
    }
    const std::int64_t readAt = platform::FileStampClockNs();
    platform::LargeByteString bytes;
    platform::FileIdentity identity;
    switch (platform::ReadBoundedFile(path, MaxProfileBytes(), bytes, &identity)) {
        case platform::FileReadResult::Read: {
            // A version not yet settled is kept vouched for by its digest,
            // as a version written is.
            const bool settled = platform::IsSettledVersion(identity, readAt);
            const std::uint64_t digest = settled ? 0 : DigestOf(bytes);
            auto document = std::make_shared<CIniDocument>(CIniDocument::Parse(std::move(bytes)));
            KeepParsed(ParsedProfile{path, identity, codePage, document, 0, settled, digest});
            return document;
        }
        case platform::FileReadResult::Missing:
            SetLastError(ERROR_FILE_NOT_FOUND);
            break;
        case platform::FileReadResult::NotRegular:
            platform::SetLastErrorForPath(EISDIR, path);
            break;
        case platform::FileReadResult::TooLarge:
        case platform::FileReadResult::Failed:
            platform::SetLastErrorForPath(errno, path);
            break;
    }
    return kEmpty;
}

// A write that would leave the file past what its reads accept leaves it as
// it was and says so.
void RefuseGrowthPastBound(const std::string& path, std::size_t size) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    if (void (*log)(LPCWSTR) = g_refusalLog.load()) {
        const std::wstring text = L"WritePrivateProfileString " + platform::FromUtf8(path) +
                                  L" not written: " + std::to_wstring(size) + L" bytes would pass the " +
                                  std::to_wstring(MaxProfileBytes()) +
                                  L" bytes an ini file may hold, so nothing could read it; kept as it was";
        log(text.c_str());
    }
}

// One edit, as the write makes it in the file's text and in the text a
// read parsed: a NULL key deletes the section, a NULL value the key.
struct ProfileEdit {
    LPCWSTR section = nullptr;
    LPCWSTR key = nullptr;
    LPCWSTR value = nullptr;

    template <typename Text>
    bool ApplyTo(Text& text) const {
        if (!key)
            return text.DeleteSection(section);
        if (!value)
            return text.DeleteKey(section, key);
        return text.SetValue(section, key, value);
    }
};

// After a write replaced the file: the parsed text of the version it read
// (the one kept for it, else parsed from the bytes the write read, which it
// takes), edited as the file was and kept for the version written, vouched
// for by the digest of its bytes; so the read after our write parses
// nothing, whether or not the file had been read before.
void KeepWrittenVersion(const std::string& path, const ProfileEdit& edit, ReadResult read,
                        const platform::FileIdentity& readIdentity, platform::LargeByteString&& readBytes,
                        const std::vector<std::string_view>& pieces) {
    // The pieces view the bytes read: their digest before the bytes go.
    ContentDigest digest;
    for (const std::string_view piece : pieces)
        digest.Add(piece);
    const std::string codePage = platform::GetAnsiCodePage();
    std::shared_ptr<CIniDocument> document;
    if (read == ReadResult::Read) {
        document = TakeParsed(path, readIdentity, codePage, readBytes);
        if (!document && !ParsedBypassed())
            document = std::make_shared<CIniDocument>(CIniDocument::Parse(std::move(readBytes)));
    } else {
        ForgetParsed(path);
        document = std::make_shared<CIniDocument>();
    }
    if (!document)
        return;
    // A reader may still hold it: then the edit goes to a copy.
    if (document.use_count() > 1)
        document = std::make_shared<CIniDocument>(*document);
    // The text changed as the file did; an edit the parsed text saw
    // otherwise keeps nothing.
    if (!edit.ApplyTo(*document))
        return;
    platform::FileIdentity written;
    if (platform::StatBoundedFile(path, MaxProfileBytes(), written) != platform::FileReadResult::Read)
        return;
    KeepParsed(ParsedProfile{path, written, codePage, std::move(document), 0, false, digest.Value()});
}

// One write: the file read, edited and replaced while both locks are held.
BOOL ModifyProfile(LPCWSTR fileName, const ProfileEdit& edit) {
    std::lock_guard processLock(g_writeLock);
    const std::string firstPath = platform::ResolvePath(fileName);
    if (firstPath.empty() || firstPath.back() == '/') {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    FolderLock folderLock(platform::ParentFolder(firstPath));
    if (!folderLock.IsHeld()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Again under the lock: another process may have created the file, in
    // another spelling, meanwhile.
    std::string path = platform::ResolvePath(fileName);
    const std::string readersPath = path;
    struct stat linkStat;
    if (::lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        // Replace the file the link names, not the link.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }

    platform::LargeByteString bytes;
    struct stat st {};
    platform::FileIdentity readIdentity;
    const ReadResult read = ReadWholeFile(path, bytes, st, readIdentity);
    if (read == ReadResult::Failed) {
        platform::SetLastErrorForPath(errno, path);
        return FALSE;
    }
    CIniTextEdit text(bytes);
    if (!edit.ApplyTo(text))
        return TRUE;
    const std::vector<std::string_view> pieces = text.GetPieces();
    const platform::FileReplaceResult replaced = platform::ReplaceFileContents(
        path, pieces, read == ReadResult::Read ? std::optional<mode_t>(st.st_mode) : std::nullopt,
        MaxProfileBytes());
    if (replaced == platform::FileReplaceResult::TooLarge) {
        RefuseGrowthPastBound(path, platform::SizeOfPieces(pieces));
        return FALSE;
    }
    const int replaceError = errno;
    if (replaced == platform::FileReplaceResult::Replaced)
        KeepWrittenVersion(readersPath, edit, read, readIdentity, std::move(bytes), pieces);
    else
        ForgetParsed(readersPath);
    errno = replaceError;
    if (replaced != platform::FileReplaceResult::Replaced) {
        platform::SetLastErrorForPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

DWORD CopyString(std::wstring_view text, LPWSTR buffer, DWORD size) {
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return static_cast<DWORD>(count);
}

// Strings each with its terminator, then one more; cut to size - 2 characters
// and two terminators when they do not fit.
DWORD CopyList(const std::vector<std::wstring>& items, LPWSTR buffer, DWORD size) {
    std::wstring joined;
    for (const auto& item : items) {
        joined += item;
        joined += L'\0';
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    if (joined.size() + 1 <= size) {
        std::wmemcpy(buffer, joined.data(), joined.size());
        buffer[joined.size()] = 0;
        if (joined.empty())
            buffer[1] = 0;
        return static_cast<DWORD>(joined.size());
    }
    std::wmemcpy(buffer, joined.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

std::wstring_view StripQuotes(std::wstring_view value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Leading blanks, a sign, then digits in base 10, or 16, 8 or 2 after "0x",
// "0o" or "0b"; the total wraps at 32 bits and a minus negates it.
UINT ParseProfileInt(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] <= L' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        switch (text[i + 1]) {
            case L'x':
            case L'X':
                base = 16;
                break;
            case L'o':
            case L'O':
                base = 8;
                break;
            case L'b':
            case L'B':
                base = 2;
                break;
            default:
                break;
        }
        if (base != 10)
            i += 2;
    }
    UINT total = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit = 36;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<unsigned>(c - L'0');
        } else if (c >= L'a' && c <= L'z') {
            digit = static_cast<unsigned>(c - L'a') + 10;
        } else if (c >= L'A' && c <= L'Z') {
            digit = static_cast<unsigned>(c - L'A') + 10;
        }
        if (digit >= base)
            break;
        total = total * base + digit;
    }
    return negative ? 0u - total : total;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    const std::shared_ptr<const CIniDocument> document = LoadForReading(fileName);
    if (!section)
        return CopyList(document->SectionNames(), buffer, size);
    if (!key)
        return CopyList(document->KeyNames(section), buffer, size);
    std::wstring value;
    if (document->FindValue(section, key, value))
        return CopyString(StripQuotes(value), buffer, size);
    std::wstring_view fallback = defaultValue ? std::wstring_view(defaultValue) : std::wstring_view();
    while (!fallback.empty() && (fallback.back() == L' ' || fallback.back() == L'\t'))
        fallback.remove_suffix(1);
    return CopyString(fallback, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    const UINT fallback = static_cast<UINT>(defaultValue);
    if (!section || !key)
        return fallback;
    std::wstring value;
    if (!LoadForReading(fileName)->FindValue(section, key, value))
        return fallback;
    const std::wstring_view text = StripQuotes(value);
    return text.empty() ? fallback : ParseProfileInt(text);
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    if (!section)
        return CopyList({}, buffer, size);
    return CopyList(LoadForReading(fileName)->SectionEntries(section), buffer, size);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An entry that would break its line (and so add lines or sections of
    // its own) or could never be read back is refused, not written.
    if (key && value && !CIniDocument::IsStorable(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ModifyProfile(fileName, ProfileEdit{section, key, value});
}

void SetProfileRefusalLog(void (*log)(LPCWSTR text)) {
    g_refusalLog.store(log);
}

ProfileCacheBypassForTesting::ProfileCacheBypassForTesting() {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    parsed.bypassed = true;
}

ProfileCacheBypassForTesting::~ProfileCacheBypassForTesting() {
    ParsedProfiles& parsed = Parsed();
    const std::lock_guard hold(parsed.lock);
    parsed.bypassed = false;
}

ProfileBoundForTesting::ProfileBoundForTesting(std::size_t maxBytes)
    : m_previous(g_maxProfileBytes.exchange(maxBytes)) {}

ProfileBoundForTesting::~ProfileBoundForTesting() {
    g_maxProfileBytes.store(m_previous);
}
