#pragma once
// Bridges from the settings tables and their centres to services that live
// elsewhere in the shell: the registry of shared service objects, the log,
// the ini reader and the OS version test. Every call of this module into one
// of those services passes through exactly one function here.

#include <memory>
#include <string>

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

// How a shared service object is built on first use; types whose creation
// does more than construction specialise it next to their declaration.
template <typename T>
struct SharedServiceFactory {
    static std::shared_ptr<T> Create() { return std::make_shared<T>(); }
};

// The one object of type T for the process.
template <typename T>
std::shared_ptr<T> GetSharedService() {
    static const std::shared_ptr<T> instance = SharedServiceFactory<T>::Create();
    return instance;
}

// The common log call: levels 0 fatal, 1 error, 2 warning, 3 information,
// 4 debug, 5 trace.
void WriteServiceLog(const CString& text, int level);

// The log's maximum level (the highest level that is written).
void SetServiceLogMaximumLevel(WORD level);

// One value of an ini file; the default when the file, section or key is
// missing.
CString ReadServiceSetting(const CString& iniPath, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue);

// Whether the system counts as Windows 10 or later for the feature switches.
bool ServiceIsWindows10OrLater();

// The file-system path of a program path written with backslashes.
std::string ServiceFileSystemPath(const CString& path);
