#include "core/system/AppFolder.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/system/ModuleFileName.h"

namespace {

// Start-up fills these on the UI thread before any other thread exists; the
// lock keeps later readers on other threads and the test override safe.
std::mutex g_folderLock;
CString g_appFolder;
CString g_pluginFolder;

CString ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length < size) {
            return CString(buffer.data(), static_cast<int>(length));
        }
        buffer.resize(buffer.size() * 2);  // cut to fit: the folder would be wrong
    }
}

CString WithoutLastElement(const CString& path) {
    const int separator = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    return separator >= 0 ? path.Left(separator) : CString();
}

CString AppFolderLocked() {
    if (g_appFolder.IsEmpty()) {
        g_appFolder = WithoutLastElement(ExecutablePath());
    }
    return g_appFolder;
}

}  // namespace

CString GetAppFolder() {
    std::lock_guard lock(g_folderLock);
    return AppFolderLocked();
}

CString GetPluginFolder() {
    std::lock_guard lock(g_folderLock);
    if (g_pluginFolder.IsEmpty()) {
        g_pluginFolder = AppFolderLocked() + L"\\SYS\\DLL\\";
    }
    return g_pluginFolder;
}

void SetAppFolderForTesting(const CString& folder) {
    std::lock_guard lock(g_folderLock);
    g_appFolder = folder;
    g_appFolder.TrimRight(L"/\\");
    g_pluginFolder.Empty();
}
