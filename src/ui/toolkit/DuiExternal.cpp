#include "ui/toolkit/DuiExternal.h"

#include <cstdlib>
#include <string>

#include "core/centres/SingletonManager.h"
#include "core/centres/UserSetting.h"
#include "core/centres/VersionControl.h"
#include "ui/toolkit/DuiResourceTable.h"

namespace duiexternal {

bool IsFeatureKeyEnabled(const CString& key) {
    return CSingletonManager::GetInstance<CVersionControl>()->IsEnabled(key);
}

CString GeneralFontFace() {
    return CSingletonManager::GetInstance<CUserSetting>()->m_strGeneralFont;
}

namespace {

// The first set locale variable, as setlocale(LC_MESSAGES, "") would pick it.
std::string SessionLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return value;
        }
    }
    return std::string();
}

}  // namespace

LANGID SystemUiLanguage() {
    // "zh_TW.UTF-8" and the like: language and territory decide.
    const std::string locale = SessionLocale();
    const std::string tag = locale.substr(0, locale.find_first_of(".@"));
    if (tag == "zh_TW") {
        return 1028;
    }
    if (tag == "zh_HK") {
        return 3076;
    }
    if (tag == "zh_SG") {
        return 4100;
    }
    if (tag == "zh_CN" || tag == "zh") {
        return 2052;
    }
    return 1033;
}

bool SystemVersion(DWORD& platformId, DWORD& major, DWORD& minor) {
    // This system is newer than every release the resource index names, so
    // it answers as the current Windows release does. (The version record of
    // GetVersionExW carries the kernel's numbers, which would read as some
    // old Windows release here.)
    platformId = 2;
    major = 10;
    minor = 0;
    return true;
}

bool ReadExecutableResource(const wchar_t* type, unsigned number, std::vector<BYTE>& bytes) {
    // The program's built-in resources live in its resource table.
    return ReadProgramResource(CString(type), number, bytes);
}

}  // namespace duiexternal
