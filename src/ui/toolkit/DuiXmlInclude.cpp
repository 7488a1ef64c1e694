#include "ui/toolkit/DuiXmlInclude.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file/FileSystem.h"
#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The files loading on this thread, outermost first.
thread_local std::vector<std::string> t_loadingLayouts;

bool IsFilePath(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// One key per file, however the layout spells it: the file the toolkit
// reads for the name (the resource table's file for a bare name, then the
// program folder, its "xml" folder, an absolute path) as the file system
// has it; a packaged layout by its member name, separators and case made
// alike.
std::string IncludeKey(const CString& name) {
    CString file = name.Left(4) == L"xml:" ? name.Mid(4) : name;
    if (file.Find(L".xml") < 0) {
        if (DuiSystem* ui = DuiSystem::Instance()) {
            const CString mapped = ui->GetXmlFile(file);
            if (!mapped.IsEmpty()) {
                file = mapped;
            }
        }
    }
    const CString exePath = DuiSystem::GetExePath();
    for (const CString& candidate : {exePath + file, exePath + L"xml\\" + file}) {
        if (IsFilePath(candidate)) {
            return platform::ResolvePath(candidate);
        }
    }
    if (!file.IsEmpty() && (file[0] == L'/' || file[0] == L'\\') && IsFilePath(file)) {
        return platform::ResolvePath(file);
    }
    file.Replace(L'/', L'\\');
    file.MakeLower();
    return "package:" +
           platform::ToUtf8(std::wstring_view(file.GetString(), static_cast<size_t>(file.GetLength())));
}

}  // namespace

CDuiXmlInclude::CDuiXmlInclude(const CString& name) {
    std::vector<std::string>& loading = t_loadingLayouts;
    if (static_cast<int>(loading.size()) >= kMaxDepth) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Layout %s is nested more than %d files deep; left out",
                            name, kMaxDepth);
        return;
    }
    std::string key = IncludeKey(name);
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"Layout %s is already loading here; left out", name);
        return;
    }
    loading.push_back(std::move(key));
    m_bAllowed = true;
}

CDuiXmlInclude::~CDuiXmlInclude() {
    if (m_bAllowed) {
        t_loadingLayouts.pop_back();
    }
}
