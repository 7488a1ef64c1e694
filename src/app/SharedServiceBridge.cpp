#include "app/SharedServiceBridge.h"

#include <cstdio>
#include <fstream>

#include "platform/string/Encoding.h"

void WriteServiceLog(const CString& text, int level) {
    static const char kMarks[] = "FEWIDT";
    const char mark = level >= 0 && level <= 5 ? kMarks[level] : '?';
    std::fprintf(stderr, "%c %s\n", mark, platform::ToUtf8(text.View()).c_str());
}

void SetServiceLogMaximumLevel(WORD) {}

std::string ServiceFileSystemPath(const CString& path) {
    CString slashed = path;
    slashed.Replace(L'\\', L'/');
    return platform::ToUtf8(slashed.View());
}

CString ReadServiceSetting(const CString& iniPath, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue) {
    std::ifstream in(ServiceFileSystemPath(iniPath), std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        CString text(platform::FromUtf8(line));
        text.Trim();
        if (text.IsEmpty() || text[0] == L';') {
            continue;
        }
        if (text[0] == L'[') {
            inSection = text.Mid(1, text.GetLength() - 2).CompareNoCase(section) == 0;
            continue;
        }
        const int equals = text.Find(L'=');
        if (inSection && equals > 0) {
            CString name = text.Left(equals);
            name.Trim();
            if (name.CompareNoCase(key) == 0) {
                CString value = text.Mid(equals + 1);
                value.Trim();
                return value;
            }
        }
    }
    return CString(defaultValue);
}

bool ServiceIsWindows10OrLater() {
    return true;
}
