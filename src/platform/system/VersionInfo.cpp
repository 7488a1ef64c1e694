/*
 * Keeps a process-wide table from module file to product version and answers the Windows version
 * queries from it. Registration objects add an entry when constructed and remove it when
 * destroyed. A caller asks for the size, has a block of that size filled, then looks values up in
 * the block; this last step needs no table, since the block carries its own header and text. A
 * mutex guards the table, which modules can change while others query it.
 */
#include "platform/system/VersionInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/base/LastError.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "platform/system/ModuleFileName.h"

namespace {

constexpr char kMagic[4] = {'L', 'V', 'I', '1'};
constexpr WORD kLanguage = 0x0404;  // Traditional Chinese (Taiwan)
constexpr WORD kCodePage = 0x04B0;  // Unicode

// The version information block: a header, then the product version text
// with its terminator.
struct BlockHeader {
    char magic[4];
    DWORD blockLength;  // bytes of the block as stored, header included
    WORD language;
    WORD codePage;
    DWORD textLength;  // characters, terminator included
};
// The text follows the header directly and is handed out as wide characters, so the header's size
// must not break their alignment.
static_assert(sizeof(BlockHeader) % alignof(wchar_t) == 0);

struct VersionTable {
    std::mutex lock;
    std::map<std::string, std::wstring> versions;  // module path (UTF-8) -> product version
};

// Never destroyed: modules withdraw their entries from their own static
// destructors, which may run after this file's.
VersionTable& Table() {
    static VersionTable* table = new VersionTable;
    return *table;
}

// Returns a copy, so the caller can go on using the text after the lock is released, even if the
// module withdraws its entry. The name is resolved first because the table is keyed by full module
// path.
std::optional<std::wstring> RegisteredVersion(LPCWSTR fileName) {
    if (!fileName || !*fileName) {
        return std::nullopt;
    }
    const std::string path = platform::ResolvePath(fileName);
    VersionTable& table = Table();
    std::lock_guard lock(table.lock);
    const auto found = table.versions.find(path);
    if (found == table.versions.end()) {
        return std::nullopt;
    }
    return found->second;
}

// With a 4-byte wchar_t, "1.2.3" takes 16 bytes of header and 6 * 4 of text, 40 in all.
std::size_t BlockSize(const std::wstring& version) {
    return sizeof(BlockHeader) + (version.size() + 1) * sizeof(wchar_t);
}

// The header of a block, when it is one of ours and whole.
std::optional<BlockHeader> ReadHeader(LPCVOID block) {
    if (!block) {
        return std::nullopt;
    }
    // The header is copied out, so the block needs no particular alignment for this. A full
    // header's worth of bytes is read before the mark is tested, so the caller's block must be at
    // least that long.
    BlockHeader header;
    std::memcpy(&header, block, sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.blockLength < sizeof header) {
        return std::nullopt;
    }
    return header;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    return platform::EqualNoCase(a, b);
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (handle) {
        *handle = 0;
    }
    const auto version = RegisteredVersion(fileName);
    if (!version) {
        // Separates a file that exists but registered nothing from one that is not there.
        const bool exists = fileName && ::access(platform::ResolvePath(fileName).c_str(), F_OK) == 0;
        SetLastError(exists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(BlockSize(*version));
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data) {
    (void)handle;
    const auto version = RegisteredVersion(fileName);
    if (!version) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!data || length < sizeof(BlockHeader)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const std::size_t size = BlockSize(*version);
    // A short buffer is accepted once the header fits. blockLength records what was stored and
    // textLength the full text, which lets VerQueryValueW notice the cut: with "1.2.3" and a
    // length of 30, blockLength is 30 where 40 are needed, so the product version is refused while
    // the translation still answers.
    const std::size_t stored = std::min<std::size_t>(length, size);
    BlockHeader header;
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.blockLength = static_cast<DWORD>(stored);
    header.language = kLanguage;
    header.codePage = kCodePage;
    header.textLength = static_cast<DWORD>(version->size() + 1);
    auto* bytes = static_cast<BYTE*>(data);
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, version->c_str(), stored - sizeof header);
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    const auto header = ReadHeader(block);
    if (!header || !subBlock || !buffer || !length) {
        return FALSE;
    }
    // The pointers handed out lead into the caller's block, so they are good only as long as it
    // is.
    auto* bytes = static_cast<BYTE*>(const_cast<void*>(block));
    if (EqualsNoCase(subBlock, L"\\VarFileInfo\\Translation")) {
        *buffer = bytes + offsetof(BlockHeader, language);
        *length = 2 * sizeof(WORD);
        return TRUE;
    }
    wchar_t stringName[64];
    // The digits come from the block's own header: 0404 and 04b0 make
    // "\StringFileInfo\040404b0\ProductVersion".
    std::swprintf(stringName, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", header->language,
                  header->codePage);
    const std::size_t textBytes = static_cast<std::size_t>(header->textLength) * sizeof(wchar_t);
    if (!EqualsNoCase(subBlock, stringName) || header->blockLength < sizeof(BlockHeader) + textBytes) {
        return FALSE;
    }
    *buffer = bytes + sizeof(BlockHeader);
    *length = header->textLength;
    return TRUE;
}

namespace platform {

// A null version registers an empty text, which still counts as version information. Registering
// the same file again replaces its text.
ProductVersionRegistration::ProductVersionRegistration(const void* addressInModule,
                                                       const wchar_t* productVersion)
    : m_moduleFile(ToUtf8(ModuleFileName(addressInModule))) {
    if (m_moduleFile.empty()) {
        return;
    }
    VersionTable& table = Table();
    std::lock_guard lock(table.lock);
    table.versions[m_moduleFile] = productVersion ? productVersion : L"";
}

ProductVersionRegistration::~ProductVersionRegistration() {
    // An empty name means the constructor added no entry, so there is none to withdraw.
    if (m_moduleFile.empty()) {
        return;
    }
    VersionTable& table = Table();
    std::lock_guard lock(table.lock);
    table.versions.erase(m_moduleFile);
}

}  // namespace platform

// The shell library's own version.
LUMORA_PRODUCT_VERSION(LUMORA_VERSION_TEXT)
