/*
 * Turns paths in the shell's spelling into UTF-8 paths for the OS, correcting letter case where
 * the disk has a different one. Resolve first tries the path as spelt with a single lstat; if that
 * fails it walks the components and lists a folder for a name that is not there as written. The
 * folding and comparison functions serve that walk and name comparisons elsewhere. ParentFolder
 * and the error functions expect a path that is already resolved, and tell a missing file from a
 * missing folder.
 */
#include "platform/file/Path.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/file/FileError.h"
#include "platform/string/Encoding.h"

namespace platform {
namespace {

// The C.UTF-8 character classes, so folding does not depend on setlocale.
locale_t FoldingLocale() {
    // Created on first use and kept for the life of the process. It is null if the system cannot
    // supply the locale, which FoldCase checks.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat counts a dangling link as existing, so its spelling is accepted.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder means the start of a relative path; adding "/" here would make the result
    // absolute.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Splits at either separator and folds "." and ".." lexically. A ".." above
// the start stays for a relative path and is dropped at the root.
std::vector<std::wstring> NormalizedComponents(std::wstring_view path, bool absolute) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    // The "<=" lets the part after the last separator be handled; after a final separator that
    // part is empty and is dropped.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring_view::npos)
            end = path.size();
        const std::wstring_view part = path.substr(start, end - start);
        if (part.empty() || part == L".") {
            // nothing
        } else if (part == L"..") {
            // "a/../../b" becomes "../b", and "/a/../../b" becomes "/b". The test of the last part
            // keeps "../.." whole instead of letting the two cancel out.
            if (!parts.empty() && parts.back() != L"..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.emplace_back(part);
            }
        } else {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// The entry of the folder whose name equals the wanted one ignoring case;
// among several, the first in byte order, so the choice is stable.
std::optional<std::string> FindEntryNoCase(const std::string& folder, std::wstring_view wanted) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!EqualNoCase(FromUtf8(name), wanted))
            continue;
        // name points into the buffer of readdir, which the next call may overwrite, so the best
        // match is copied.
        if (!best || name < *best)
            best = std::string(name);
    }
    ::closedir(dir);
    return best;
}

}  // namespace

wchar_t FoldCase(wchar_t c) {
    // ASCII is folded by arithmetic, without a locale lookup.
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    const locale_t locale = FoldingLocale();
    // Without the fixed locale, folding falls back to the process locale.
    if (locale == static_cast<locale_t>(nullptr))
        return static_cast<wchar_t>(::towupper(static_cast<wint_t>(c)));
    return static_cast<wchar_t>(::towupper_l(static_cast<wint_t>(c), locale));
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    // Folding maps one character to one character, so names of different length cannot be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// Folding to upper case decides where punctuation sorts: "aXb" comes before "a_b", since "X" is
// 0x58 and "_" is 0x5F. If one name is the start of the other, the shorter comes first.
int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = FoldCase(a[i]);
        const wchar_t cb = FoldCase(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

// Whether every component is a name: none empty, "." or "..", so that the
// path as spelt is already folded.
bool IsFolded(std::wstring_view path, bool absolute) {
    // Skips the leading separator, which would otherwise count as an empty component. The bare
    // root still yields an empty part and so takes the folding route in SpeltPath.
    std::size_t start = absolute ? 1 : 0;
    for (std::size_t i = start; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != L'/' && path[i] != L'\\')
            continue;
        const std::wstring_view part = path.substr(start, i - start);
        if (part.empty() || part == L"." || part == L"..")
            return false;
        start = i + 1;
    }
    return true;
}

// The path for the OS as spelt: "/" between the components, "." and ".."
// folded.
std::string SpeltPath(std::wstring_view path, bool absolute) {
    if (IsFolded(path, absolute)) {
        // No byte of a multi-byte UTF-8 sequence is a "\\".
        std::string spelt = ToUtf8(path);
        std::replace(spelt.begin(), spelt.end(), '\\', '/');
        return spelt;
    }
    std::string exact = absolute ? "/" : "";
    for (const auto& part : NormalizedComponents(path, absolute))
        exact = JoinPath(exact, ToUtf8(part));
    // A relative path such as "a/.." folds to nothing, which means the current folder.
    if (exact.empty())
        exact = ".";
    return exact;
}

std::string Resolve(std::wstring_view path, struct stat* info, bool& looked) {
    looked = false;
    if (path.empty())
        return std::string();
    const bool absolute = path.front() == L'/' || path.front() == L'\\';
    // The root alone is exempt, since its one separator is the path itself.
    const bool trailingSeparator = path.size() > 1 && (path.back() == L'/' || path.back() == L'\\');
    std::string exact = SpeltPath(path, absolute);

    std::string resolved;
    struct stat st;
    // When the spelling is right, this one call replaces the walk and its folder listings.
    if (::lstat(exact.c_str(), &st) == 0) {
        resolved = std::move(exact);
        // For a link lstat and stat differ, and a trailing separator asks for a folder, so in both
        // cases the caller has to look for itself.
        if (info != nullptr && !trailingSeparator && !S_ISLNK(st.st_mode)) {
            *info = st;
            looked = true;
        }
    } else {
        const std::vector<std::wstring> parts = NormalizedComponents(path, absolute);
        resolved = absolute ? "/" : "";
        // With just "/data" on disk, "/Data/New/x.txt" first becomes "/data"; "New" matches
        // nothing and clears the flag, and "x.txt" is appended without a look, giving
        // "/data/New/x.txt".
        bool onDisk = true;  // every component so far names an existing entry
        for (const auto& part : parts) {
            const std::string spelt = JoinPath(resolved, ToUtf8(part));
            if (onDisk && part != L".." && !Exists(spelt)) {
                if (auto match = FindEntryNoCase(resolved, part)) {
                    resolved = JoinPath(resolved, *match);
                    continue;
                }
                onDisk = false;
            }
            resolved = spelt;
        }
        if (resolved.empty())
            resolved = ".";
    }
    // Folding dropped the final separator, so it is put back; the root already ends in one.
    if (trailingSeparator && resolved.back() != '/')
        resolved.push_back('/');
    return resolved;
}

}  // namespace

std::string ResolvePath(std::wstring_view path) {
    bool looked = false;
    return Resolve(path, nullptr, looked);
}

// info is written just when looked comes back true; otherwise it keeps what the caller had in it.
std::string ResolvePath(std::wstring_view path, struct stat& info, bool& looked) {
    return Resolve(path, &info, looked);
}

std::string ResolvePath(const CString& path) {
    return ResolvePath(path.View());
}

std::string ResolvePath(const wchar_t* path) {
    // A null pointer counts as an empty path and resolves to an empty string.
    return ResolvePath(std::wstring_view(path ? path : L""));
}

// Works on the text alone: "/a/b/" gives "/a", "/a" gives "/", and "a" gives ".".
std::string ParentFolder(const std::string& resolvedPath) {
    std::string path = resolvedPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

DWORD PathErrnoToWinError(int err, const std::string& resolvedPath) {
    if (err == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    // Linux reports ENOENT for a missing file and a missing folder alike, while Windows has two
    // codes, so the parent is looked up to choose. The error is passed in by value because this
    // stat may change errno.
    if (err == ENOENT) {
        struct stat st;
        const std::string parent = ParentFolder(resolvedPath);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    return ErrnoToWinError(err);
}

void SetLastErrorForPath(int err, const std::string& resolvedPath) {
    SetLastError(PathErrnoToWinError(err, resolvedPath));
}

}  // namespace platform
