#include "ui/toolkit/DuiXmlInclude.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file/Path.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiResourceZip.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlLoadBound.h"

namespace {

// What the load under way on this thread has read.
struct XmlLoadCount {
    int alive = 0;  // CDuiXmlLoad objects alive; the outermost is the load
    int elements = 0;
    int files = 0;
    int controls = 0;
    bool elementsLeftOut = false;
    bool filesLeftOut = false;
    bool controlsLeftOut = false;
};
thread_local XmlLoadCount t_xmlLoad;
thread_local int t_elementBound = CDuiXmlLoad::kMaxElements;
thread_local int t_controlBound = CDuiXmlLoad::kMaxControls;

// One more of what a bound of the load counts, while the bound allows;
// past it false, the first time with the line (the name and the bound).
bool TakeOne(int& taken, bool& leftOut, int bound, const wchar_t* name, const wchar_t* line) {
    if (taken < bound) {
        ++taken;
        return true;
    }
    if (!leftOut) {
        leftOut = true;
        DuiSystem::LogEvent(DuiLogger::LevelError, line, name, bound);
    }
    return false;
}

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

CDuiXmlLoad::CDuiXmlLoad() {
    if (t_xmlLoad.alive == 0) {
        t_xmlLoad = XmlLoadCount{};
    }
    ++t_xmlLoad.alive;
}

CDuiXmlLoad::~CDuiXmlLoad() {
    --t_xmlLoad.alive;
}

bool CDuiXmlLoad::TakeElement(LPCWSTR name) {
    if (t_xmlLoad.controls >= t_controlBound) {
        if (!t_xmlLoad.controlsLeftOut) {
            t_xmlLoad.controlsLeftOut = true;
            DuiSystem::LogEvent(DuiLogger::LevelError,
                                L"Layout element %s and the elements after it are left out: one load makes at "
                                L"most %d controls",
                                name, t_controlBound);
        }
        return false;
    }
    return TakeOne(t_xmlLoad.elements, t_xmlLoad.elementsLeftOut, t_elementBound, name,
                   L"Layout element %s and the elements after it are left out: one load reads at most %d "
                   L"elements");
}

void CDuiXmlLoad::ChargeControl() {
    if (t_xmlLoad.alive > 0) {
        ++t_xmlLoad.controls;
    }
}

bool CDuiXmlLoad::TakeFile(const CString& name) {
    return TakeOne(t_xmlLoad.files, t_xmlLoad.filesLeftOut, kMaxFiles, name.GetString(),
                   L"Layout %s and the files after it are left out: one load includes at most %d files");
}

CDuiXmlElementBoundForTesting::CDuiXmlElementBoundForTesting(int bound, int controlBound)
    : m_nPrevious(t_elementBound), m_nPreviousControls(t_controlBound) {
    t_elementBound = bound;
    t_controlBound = controlBound;
}

CDuiXmlElementBoundForTesting::~CDuiXmlElementBoundForTesting() {
    t_elementBound = m_nPrevious;
    t_controlBound = m_nPreviousControls;
}

CDuiXmlInclude::CDuiXmlInclude(const CString& name) {
    if (!CDuiXmlLoad::TakeFile(name)) {
        return;
    }
    std::vector<std::string>& loading = t_loadingLayouts;
    if (static_cast<int>(loading.size()) >= kMaxDepth) {
        CDuiBoundLog::Cut(DuiLogger::LevelError, L"layout include depth",
                          L"Layout %s is nested more than %d files deep; left out", name, kMaxDepth);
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
