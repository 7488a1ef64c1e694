/*
 * Answers read-only registry calls from two sources: facts about the machine for two fixed system
 * keys, and a profile file whose section names are full key paths. RegOpenKeyExW joins parent and
 * subkey into a path, checks that the path exists and records a new handle. RegQueryValueExW takes
 * the path from the handle and reads the value afresh each time, and RegCloseKey removes the
 * handle and frees it. One lock covers the set of open handles and the store override; it is not
 * held while the store is read.
 */
#include "platform/system/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "platform/system/MachineIdentity.h"
#include "platform/system/SystemFacts.h"

// An open key: its full path from the root name on.
struct HKEY__ {
    // Starts with the root's name, such as HKEY_CURRENT_USER\Software, and stays unchanged while
    // the key is open.
    std::wstring path;
};

namespace platform {
namespace {

constexpr std::wstring_view kCryptographyKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography";
constexpr std::wstring_view kProcessorKey =
    L"HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
// Read buffers stop growing here: 4096 characters, multiplied by 4 each time, reach exactly this
// limit after four steps.
constexpr std::size_t kMaxListChars = 1 << 20;

// Also guards g_storeOverride. It is not recursive, and StoreFile takes it through
// RegistryStorePath, so the store must not be read while holding it.
std::mutex g_lock;
std::set<HKEY> g_openKeys;  // guarded by g_lock
std::optional<std::string> g_storeOverride;

// The type tells which member counts: number for REG_DWORD, text for REG_SZ.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::wstring text;
    DWORD number = 0;
};

// Predefined roots are recognised by handle value alone and never dereferenced. A root other than
// these two ends as an invalid handle in the callers.
std::optional<std::wstring> RootName(HKEY key) {
    if (key == HKEY_CURRENT_USER) {
        return L"HKEY_CURRENT_USER";
    }
    if (key == HKEY_LOCAL_MACHINE) {
        return L"HKEY_LOCAL_MACHINE";
    }
    return std::nullopt;
}

// The path of an open or predefined key, or nothing for a handle that is
// neither.
std::optional<std::wstring> PathOf(HKEY key) {
    if (auto root = RootName(key)) {
        return root;
    }
    std::lock_guard lock(g_lock);
    // The handle is looked up before it is dereferenced, and the path is copied under the same
    // lock that RegCloseKey needs to remove it. A key closed by another thread thus cannot vanish
    // during the copy.
    if (g_openKeys.count(key) == 0) {
        return std::nullopt;
    }
    return key->path;
}

// Outer backslashes are dropped, so "\Software\" below HKEY_CURRENT_USER gives
// HKEY_CURRENT_USER\Software. A null subkey, or one of backslashes only, gives the parent itself.
std::wstring JoinPath(const std::wstring& parent, const wchar_t* subKey) {
    std::wstring_view sub = subKey ? std::wstring_view(subKey) : std::wstring_view();
    while (!sub.empty() && sub.front() == L'\\') {
        sub.remove_prefix(1);
    }
    while (!sub.empty() && sub.back() == L'\\') {
        sub.remove_suffix(1);
    }
    return sub.empty() ? parent : parent + L"\\" + std::wstring(sub);
}

// Whether the key is the given one or lies on the way to it.
bool IsKeyOrAncestor(std::wstring_view key, std::wstring_view of) {
    if (key.size() > of.size() || !EqualNoCase(key, of.substr(0, key.size()))) {
        return false;
    }
    // The match must end at a separator; otherwise "Soft" would pass as an ancestor of "Software".
    // The length check above keeps this index in range.
    return key.size() == of.size() || of[key.size()] == L'\\';
}

// A NUL-separated name list of the profile calls, read whole.
std::vector<std::wstring> ReadNameList(LPCWSTR section, const std::wstring& file) {
    std::vector<wchar_t> buffer(4096);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length =
            GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str());
        // By the Windows convention a cut list returns size - 2, because two terminators follow
        // it. With 4096 characters, 4094 means read again with a larger buffer.
        if (length + 2 < size || buffer.size() >= kMaxListChars) {
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
    std::vector<wchar_t> terminated(buffer);
    terminated.push_back(L'\0');
    std::vector<std::wstring> names;
    // Each step skips a name and its NUL; an empty name marks the end of the list.
    for (const wchar_t* name = terminated.data(); *name; name += std::wcslen(name) + 1) {
        names.emplace_back(name);
    }
    return names;
}

std::wstring StoreFile() {
    const std::string path = RegistryStorePath();
    return path.empty() ? std::wstring() : FromUtf8(path);
}

// The store's section of the key in its stored spelling.
std::optional<std::wstring> StoreSection(const std::wstring& file, const std::wstring& path) {
    // Matching ignores case and the first match wins.
    for (const std::wstring& section : ReadNameList(nullptr, file)) {
        if (EqualNoCase(section, path)) {
            return section;
        }
    }
    return std::nullopt;
}

bool StoreHasKey(const std::wstring& path) {
    const std::wstring file = StoreFile();
    if (file.empty()) {
        return false;
    }
    for (const std::wstring& section : ReadNameList(nullptr, file)) {
        // A stored section also makes its ancestors exist: HKEY_CURRENT_USER\A\B lets
        // HKEY_CURRENT_USER\A be opened, although that key has no section and so no values.
        if (IsKeyOrAncestor(path, section)) {
            return true;
        }
    }
    return false;
}

std::optional<RegistryValue> StoreValue(const std::wstring& path, const std::wstring& name) {
    const std::wstring file = StoreFile();
    if (file.empty()) {
        return std::nullopt;
    }
    const auto section = StoreSection(file, path);
    if (!section) {
        return std::nullopt;
    }
    for (const std::wstring& key : ReadNameList(section->c_str(), file)) {
        if (!EqualNoCase(key, name)) {
            continue;
        }
        std::vector<wchar_t> buffer(4096);
        DWORD length = 0;
        for (;;) {
            const DWORD size = static_cast<DWORD>(buffer.size());
            length = GetPrivateProfileStringW(section->c_str(), key.c_str(), L"", buffer.data(), size,
                                              file.c_str());
            // A single value has one terminator, so a cut one returns size - 1, where a name list
            // returns size - 2.
            if (length + 1 < size || buffer.size() >= kMaxListChars) {
                break;
            }
            buffer.resize(buffer.size() * 4);
        }
        RegistryValue value;
        value.type = REG_SZ;
        value.text.assign(buffer.data(), length);
        // Numbers are stored as "dword:" and eight hexadecimal digits, 14 characters in all, which
        // fits 32 bits. "dword:0000001f" becomes 31, while "dword:0000001g" leaves a character
        // unread and stays a string.
        if (value.text.size() == 14 && EqualNoCase(value.text.substr(0, 6), L"dword:")) {
            wchar_t* end = nullptr;
            const unsigned long number = std::wcstoul(value.text.c_str() + 6, &end, 16);
            if (*end == L'\0') {
                value.type = REG_DWORD;
                value.number = static_cast<DWORD>(number);
            }
        }
        return value;
    }
    return std::nullopt;
}

// The system's keys and the keys on the way to them exist on every machine.
bool IsOnWayToSystemKey(const std::wstring& path) {
    return IsKeyOrAncestor(path, kCryptographyKey) || IsKeyOrAncestor(path, kProcessorKey);
}

// The system answers for every value of its own keys; the store cannot add
// to them or override them.
bool IsSystemKey(const std::wstring& path) {
    return EqualNoCase(path, kCryptographyKey) || EqualNoCase(path, kProcessorKey);
}

std::optional<RegistryValue> SystemValue(const std::wstring& path, const std::wstring& name) {
    RegistryValue value;
    // An empty identifier is reported as a missing value, not as an empty string.
    if (EqualNoCase(path, kCryptographyKey) && EqualNoCase(name, L"MachineGuid")) {
        value.text = ReadMachineGuid();
        value.type = REG_SZ;
        return value.text.empty() ? std::nullopt : std::optional(value);
    }
    if (EqualNoCase(path, kProcessorKey)) {
        const ProcessorFacts facts = ReadProcessorFacts();
        if (EqualNoCase(name, L"ProcessorNameString") && facts.modelName) {
            value.type = REG_SZ;
            value.text = *facts.modelName;
            return value;
        }
        if (EqualNoCase(name, L"~MHz") && facts.megahertz) {
            value.type = REG_DWORD;
            value.number = *facts.megahertz;
            return value;
        }
    }
    return std::nullopt;
}

// Tries XDG_CONFIG_HOME, then HOME, then the home folder of the user's passwd entry, and skips any
// that is not an absolute path. An empty result means there is no store, and lookups in it find
// nothing.
std::string DefaultStorePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        return std::string(config) + "/lumora/registry.ini";
    }
    const char* home = std::getenv("HOME");
    std::string homeFolder = home && home[0] == '/' ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
            homeFolder = user->pw_dir;
        }
    }
    return homeFolder.empty() ? std::string() : homeFolder + "/.config/lumora/registry.ini";
}

}  // namespace

// Worked out on each call, so a changed override applies to the next read even through keys that
// are already open.
std::string RegistryStorePath() {
    {
        std::lock_guard lock(g_lock);
        if (g_storeOverride) {
            return *g_storeOverride;
        }
    }
    return DefaultStorePath();
}

// An empty path removes the override and brings the default location back.
void SetRegistryStoreForTesting(const std::string& path) {
    std::lock_guard lock(g_lock);
    if (path.empty()) {
        g_storeOverride.reset();
    } else {
        g_storeOverride = path;
    }
}

}  // namespace platform

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    (void)options;
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    const auto parent = platform::PathOf(key);
    if (!parent) {
        return ERROR_INVALID_HANDLE;
    }
    // Any right beyond reading is refused before the key is looked up. The two WOW64 flags are
    // accepted but do not change which key is found.
    if ((desired & ~(KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY)) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    std::wstring path = platform::JoinPath(*parent, subKey);
    // A root opened without a subkey needs no entry in the store. Any other path is checked, even
    // when an open key is merely opened again.
    if (path != *parent || !platform::RootName(key)) {
        if (!platform::IsOnWayToSystemKey(path) && !platform::StoreHasKey(path)) {
            return ERROR_FILE_NOT_FOUND;
        }
    }
    // Every successful open allocates a handle of its own, also for a root, and the caller must
    // give it back to RegCloseKey.
    HKEY opened = new HKEY__{std::move(path)};
    std::lock_guard lock(platform::g_lock);
    platform::g_openKeys.insert(opened);
    *result = opened;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
    if (reserved || (data && !dataSize)) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto path = platform::PathOf(key);
    if (!path) {
        return ERROR_INVALID_HANDLE;
    }
    const std::wstring name = valueName ? valueName : L"";
    auto value = platform::SystemValue(*path, name);
    if (!value && !platform::IsSystemKey(*path)) {
        value = platform::StoreValue(*path, name);
    }
    if (!value) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (type) {
        *type = value->type;
    }
    // Sizes are in bytes and include the terminator: with the 4-byte wchar_t of Linux, "abc" needs
    // 16.
    const std::size_t needed =
        value->type == REG_DWORD ? sizeof(DWORD) : (value->text.size() + 1) * sizeof(wchar_t);
    if (!dataSize) {
        return ERROR_SUCCESS;
    }
    // The caller's capacity must be saved before the needed size overwrites it. Null data thus
    // asks for the size alone, and ERROR_MORE_DATA reports the size to retry with while copying
    // nothing.
    const DWORD available = *dataSize;
    *dataSize = static_cast<DWORD>(needed);
    if (!data) {
        return ERROR_SUCCESS;
    }
    if (available < needed) {
        return ERROR_MORE_DATA;
    }
    if (value->type == REG_DWORD) {
        std::memcpy(data, &value->number, sizeof(DWORD));
    } else {
        std::memcpy(data, value->text.c_str(), needed);
    }
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (platform::RootName(key)) {
        return ERROR_SUCCESS;
    }
    {
        std::lock_guard lock(platform::g_lock);
        // Erasing compares the pointer without dereferencing it. Of two threads closing the same
        // handle only one succeeds here, so the key is deleted once.
        if (platform::g_openKeys.erase(key) == 0) {
            return ERROR_INVALID_HANDLE;
        }
    }
    delete key;
    return ERROR_SUCCESS;
}
