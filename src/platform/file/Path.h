#pragma once
// Windows paths as the shell spells them, mapped to the Linux file system.
// Either separator is accepted ("\" becomes "/"); "." and ".." are folded
// lexically, as Windows does before touching the disk; and a component that
// does not exist as spelt is matched case-insensitively against the entries
// of its folder, because the shell spells one file several ways
// ("USER_SET.Ini", "USER_SET.ini"). From the first component that matches
// nothing on, the path keeps the caller's spelling, so a new file is created
// under the existing folders with the name as given. A relative path is
// relative to the current folder; an absolute path is a Linux absolute path.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/string/String.h"

namespace platform {

// The resolved path in UTF-8, ready for the OS. A trailing separator is kept.
std::string ResolvePath(std::wstring_view path);
std::string ResolvePath(const CString& path);
std::string ResolvePath(const wchar_t* path);
// The same, handing back what the look that found the path as spelt told of
// it when that is what stat would tell (an entry that is no link, named
// without a trailing separator): looked says whether `info` holds it.
std::string ResolvePath(std::wstring_view path, struct stat& info, bool& looked);

// Case folding of file and ini names: Unicode simple upper-case mapping,
// independent of the process locale (as the Windows name comparisons are).
wchar_t FoldCase(wchar_t c);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);
// Ordinal comparison of the folded names: <0, 0, >0.
int CompareNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform
