/*
 * Takes a snapshot of a folder when a search starts and then hands it out one record at a time.
 * FindFirstFileW splits the pattern at its last separator, gathers the matching names, fills a
 * record for each and keeps the records in a heap object whose address is the handle.
 * FindNextFileW advances an index in that object, and FindClose takes it out of use and frees it.
 * The three calls share one set of open searches under one lock, so changes on disk after the
 * start do not show up in a running search.
 */
#include "platform/file/FindFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/file/FileError.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"

namespace {

// The records are complete before the handle is published and do not change afterwards; next is
// the index of the record the following FindNextFileW call returns.
struct FindSearch {
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

// Every open search, so that a stale or foreign handle is refused rather
// than followed.
std::mutex g_searchLock;
// Holds raw pointers but stands for ownership: FindFirstFileW releases its unique_ptr into the
// set, and FindClose takes the pointer back into one.
std::unordered_set<FindSearch*> g_searches;

bool HasWildcard(std::wstring_view pattern) {
    return pattern.find_first_of(L"*?") != std::wstring_view::npos;
}

// The name match of Windows searches, ignoring case: "*" takes any run of
// characters; "?" takes one character other than ".", and nothing at a "."
// or at the end of the name (so "a?.txt" finds "a.txt"); a "." followed
// only by wildcards also matches the end of the name ("*.*" finds "README").
// Solved by a table over (pattern position, name position), so no pattern
// costs more than their product.
bool MatchesWildcard(std::wstring_view pattern, std::wstring_view name) {
    const std::size_t patternSize = pattern.size();
    const std::size_t nameSize = name.size();
    // One column more than the name has characters, so that "at the end of the name" is a position
    // of its own.
    const std::size_t width = nameSize + 1;
    // matches[i * width + j]: pattern from i matches name from j.
    std::vector<char> matches((patternSize + 1) * width, 0);
    // An exhausted pattern matches just the exhausted name; the other cells of this last row stay
    // 0.
    matches[patternSize * width + nameSize] = 1;
    std::size_t wildcardTail = patternSize;  // start of the run of "*" and "?" ending the pattern
    // For "*.*" the tail starts at 2, just after the dot; for "a?.txt" it stays at 6, the pattern
    // size, because the last character is no wildcard.
    while (wildcardTail > 0 && (pattern[wildcardTail - 1] == L'*' || pattern[wildcardTail - 1] == L'?')) {
        --wildcardTail;
    }
    // Both loops run backwards because a cell reads the row below it or the next column of its own
    // row, which must be filled first.
    for (std::size_t i = patternSize; i-- > 0;) {
        for (std::size_t j = nameSize + 1; j-- > 0;) {
            const bool atEnd = j == nameSize;
            const auto next = [&](std::size_t pi, std::size_t nj) { return matches[pi * width + nj] != 0; };
            bool result = false;
            switch (pattern[i]) {
                case L'*':
                    // Either the star ends here, or it swallows one character and stays in force.
                    result = next(i + 1, j) || (!atEnd && next(i, j + 1));
                    break;
                case L'?':
                    // A character other than "." must be consumed, so "?a" does not find "a"; at a
                    // dot or the end the "?" is skipped and the name position stays.
                    result = (!atEnd && name[j] != L'.') ? next(i + 1, j + 1) : next(i + 1, j);
                    break;
                case L'.':
                    // The last test asks for at least one wildcard after the dot: "*.*" passes at
                    // the end of "README" (2 >= 2 and 2 < 3), while the pattern "README." does not
                    // match "README".
                    result = (!atEnd && name[j] == L'.' && next(i + 1, j + 1)) ||
                             (atEnd && i + 1 >= wildcardTail && i + 1 < patternSize);
                    break;
                default:
                    result = !atEnd && platform::FoldCase(pattern[i]) == platform::FoldCase(name[j]) &&
                             next(i + 1, j + 1);
                    break;
            }
            matches[i * width + j] = result ? 1 : 0;
        }
    }
    return matches[0] != 0;
}

bool IsDotEntry(std::wstring_view name) {
    return name == L"." || name == L"..";
}

// Windows' file system order: "." and ".." first, then by name ignoring case.
bool ComesBefore(const std::wstring& a, const std::wstring& b) {
    if (IsDotEntry(a) || IsDotEntry(b)) {
        if (IsDotEntry(a) && IsDotEntry(b))
            return a.size() < b.size();
        return IsDotEntry(a);
    }
    const int order = platform::CompareNoCase(a, b);
    // A Linux folder can hold names that differ just in case; the plain comparison then decides,
    // "README" before "readme", and keeps the order strict as std::sort requires.
    return order != 0 ? order < 0 : a < b;
}

bool FillFindData(int folderFd, const std::string& name, WIN32_FIND_DATAW& data) {
    struct stat st;
    // The first call follows a link and describes its target. If the target is gone, the second
    // describes the link itself, so a dangling link is still listed.
    if (::fstatat(folderFd, name.c_str(), &st, 0) != 0 &&
        ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    data = WIN32_FIND_DATAW();
    if (S_ISDIR(st.st_mode)) {
        data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
        if ((st.st_mode & S_IWUSR) == 0)
            data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        // The size is split into two 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
        // 0x40000000.
        const auto size = static_cast<std::uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    data.ftLastWriteTime = platform::UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data.ftLastAccessTime = platform::UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    data.ftCreationTime = data.ftLastWriteTime;
    const std::wstring wide = platform::FromUtf8(name);
    // Leaves room for the terminator; a longer name is cut to fit the fixed buffer.
    const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
    std::copy_n(wide.begin(), length, data.cFileName);
    data.cFileName[length] = 0;
    return true;
}

// The names of the folder that match, in search order.
std::vector<std::string> MatchingNames(const std::string& folder, std::wstring_view pattern, int& err) {
    // The wide form serves matching and sorting; the stored bytes are kept beside it so that the
    // later fstatat asks for exactly the name the folder holds.
    std::vector<std::pair<std::wstring, std::string>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        err = errno;
        return {};
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::wstring wide = platform::FromUtf8(entry->d_name);
        if (MatchesWildcard(pattern, wide))
            found.emplace_back(std::move(wide), entry->d_name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return ComesBefore(a.first, b.first); });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& item : found)
        names.push_back(std::move(item.second));
    // The caller tells failure from an empty result by this value, not by the list.
    err = 0;
    return names;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring_view text(pattern);
    const std::size_t separator = text.find_last_of(L"/\\");
    const std::wstring_view namePattern =
        separator == std::wstring_view::npos ? text : text.substr(separator + 1);
    // A pattern ending in a separator, such as "docs/", names no entry to look for.
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = ".";
    if (separator != std::wstring_view::npos) {
        folder = separator == 0 ? std::string("/") : platform::ResolvePath(text.substr(0, separator));
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    std::vector<std::string> names;
    if (HasWildcard(namePattern)) {
        int err = 0;
        names = MatchingNames(folder, namePattern, err);
        if (err != 0) {
            SetLastError(ErrnoToWinError(err));
            return INVALID_HANDLE_VALUE;
        }
    } else {
        std::string resolved = platform::ResolvePath(text);
        while (resolved.size() > 1 && resolved.back() == '/')
            resolved.pop_back();
        struct stat entry;
        // lstat lets a dangling link be found too.
        if (::lstat(resolved.c_str(), &entry) == 0) {
            const std::size_t slash = resolved.rfind('/');
            names.push_back(slash == std::string::npos ? resolved : resolved.substr(slash + 1));
            // Folding can change the folder: "a/b/.." resolves to "a", whose parent is ".", not
            // "a/b".
            folder = platform::ParentFolder(resolved);
        }
    }

    auto search = std::make_unique<FindSearch>();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        // A name that has vanished since the folder was read is left out.
        for (const auto& name : names) {
            WIN32_FIND_DATAW found;
            if (FillFindData(folderFd, name, found))
                search->entries.push_back(found);
        }
        ::close(folderFd);
    }
    // Also reached when the folder could not be opened; that gives the same error as no match.
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0];
    search->next = 1;
    std::lock_guard lock(g_searchLock);
    FindSearch* handle = search.release();
    g_searches.insert(handle);
    return static_cast<HANDLE>(handle);
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) {
    // Held through the copy, so a FindClose on another thread cannot free the records meanwhile.
    std::lock_guard lock(g_searchLock);
    const auto it = g_searches.find(static_cast<FindSearch*>(search));
    // A bad handle takes precedence over a null data pointer when both are wrong.
    if (it == g_searches.end() || !data) {
        SetLastError(it == g_searches.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FindSearch& state = **it;
    // The index stays at the end, so repeated calls keep failing the same way.
    if (state.next >= state.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = state.entries[state.next++];
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    // Declared outside the locked block so that the records are freed after the lock is released.
    std::unique_ptr<FindSearch> closed;
    {
        std::lock_guard lock(g_searchLock);
        const auto it = g_searches.find(static_cast<FindSearch*>(search));
        if (it == g_searches.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        closed.reset(*it);
        g_searches.erase(it);
    }
    return TRUE;
}
