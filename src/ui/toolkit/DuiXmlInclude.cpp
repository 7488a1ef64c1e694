#include "ui/toolkit/DuiXmlInclude.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiResourceZip.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The files loading on this thread, outermost first.
thread_local std::vector<std::string> t_loadingLayouts;

// One key per file, however the layout spells it: the file the toolkit
// reads for the name, as the file system has it, or the package member it
// reads, separators and case made alike. A name found nowhere keys as it is
// spelt (it loads nothing).
std::string IncludeKey(const CString& name) {
    DuiSystem* ui = DuiSystem::Instance();
    const DuiSystem::XmlFileSource source = ui->LocateXmlFile(name);
    if (!source.diskPath.IsEmpty()) {
        return platform::ResolvePath(source.diskPath);
    }
    const CString member = DuiResourceZip::MemberKey(source.member.IsEmpty() ? source.file : source.member);
    return "package:" +
           platform::ToUtf8(std::wstring_view(member.GetString(), static_cast<size_t>(member.GetLength())));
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
