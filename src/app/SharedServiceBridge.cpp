/*
 * Carries the module's log, ini and path calls to the platform layer. Log lines go to standard
 * error as UTF-8, the level limit is ignored, and the Windows 10 test is a constant yes.
 */
#include "app/SharedServiceBridge.h"

#include <cstdio>
#include <iterator>

#include "platform/file/Path.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"

void WriteServiceLog(const CString& text, int level) {
    static const char kMarks[] = "FEWIDT";
    // Level 2 gives 'W'; a level outside 0 to 5 gives '?' instead of reading past the marks.
    const char mark = level >= 0 && level <= 5 ? kMarks[level] : '?';
    std::fprintf(stderr, "%c %s\n", mark, platform::ToUtf8(text.View()).c_str());
}

void SetServiceLogMaximumLevel(WORD) {}

std::string ServiceFileSystemPath(const CString& path) {
    return platform::ResolvePath(path);
}

CString ReadServiceSetting(const CString& iniPath, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue) {
    // Longer values are cut at 255 characters.
    wchar_t value[256] = {};
    GetPrivateProfileStringW(section, key, defaultValue, value, static_cast<DWORD>(std::size(value)),
                             iniPath.GetString());
    return CString(value);
}

bool ServiceIsWindows10OrLater() {
    return true;
}
