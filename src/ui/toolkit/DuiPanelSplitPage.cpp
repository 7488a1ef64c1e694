// The split page of a panel: a function layout docked into the panel, as a
// plain page or as the first tab of a tabbed page, with a behaviour event for
// the docked view. The new content is built and checked before the old
// content goes, so a page that cannot be had leaves the panel as it was.

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/centres/SingletonManager.h"
#include "core/system/SharedConstants.h"
#include "net/BehaviorAnalysis.h"
#include "ui/toolkit/DuiExternal.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSplitPageDocument.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

constexpr wchar_t kTabMode[] = L"tab";
constexpr wchar_t kDoSplitPageMode[] = L"dosplitpage";
constexpr wchar_t kClickButtonMode[] = L"clickbtn";
constexpr wchar_t kBehaviorFeatureKey[] = L"behavioranalysis";
// The trigger of a view docked by drag and drop.
const CString& DragDropTrigger() {
    return BehaviorActionSources[5];
}
// What the split-tab handler is told with the layout, and after a new page.
constexpr int kSplitTabPanelNotify = 5;

// The split-tab handler comes from a plug-in, so the toolkit has no
// declaration of its class to cast to. Its dynamic type is compared by name,
// exactly (a class derived from it is not it), which also holds across
// separately built modules.
bool IsSplitTabHandler(CDuiHandler* handler) {
    if (handler == nullptr) {
        return false;
    }
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(*handler).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name != nullptr && std::string_view(name.get()) == "CDuiHandlerSplitTab";
}

// The handler of the first direct child that is a plain panel (not a
// derived container), when it is the split-tab handler.
CDuiHandler* FirstPlainPanelSplitTabHandler(CDuiPanel& panel) {
    for (CControlBase* child : panel.GetControls()) {
        const LPCTSTR className = child->GetClassName();
        if (className != nullptr && CString(className) == CDuiPanel::GetClassNameStatic()) {
            CDuiHandler* handler = child->GetDuiHandler();
            return IsSplitTabHandler(handler) ? handler : nullptr;
        }
    }
    return nullptr;
}

// The "title" of the layout's root "div"; the default title when the layout
// cannot be had or gives none.
CString ReadPageTitle(const CString& layoutName) {
    DuiXmlDocument layout;
    if (DuiSystem::Instance()->LoadXmlFile(layout, layoutName)) {
        const CString title = layout.Child(L"div").Attribute(L"title").Value();
        if (!title.IsEmpty()) {
            return title;
        }
    }
    return kSplitPageDefaultTitle;
}

// A docked view of a known key is recorded (the collector drops it unless
// behaviour analysis is on): not for "dosplitpage", without a trigger for
// "clickbtn", as a drag and drop for every other mode.
void RecordDockedView(const CString& layoutName, const CString& mode, const CString& panelName) {
    CBehaviorAnalysis& collector = *CSingletonManager::GetInstance<CBehaviorAnalysis>();
    const CString key = collector.GetViewBehaviorKey(layoutName);
    if (key.IsEmpty() || mode == kDoSplitPageMode) {
        return;
    }
    auto event = std::make_unique<_BehavAnalys>();
    event->m_strKey = key;
    event->m_strLayout = panelName;
    if (mode != kClickButtonMode) {
        event->m_strTrigger = DragDropTrigger();
    }
    collector.AddBehavAnalys(event.release());
}

}  // namespace

BOOL CDuiPanel::LoadSplitPage(const CString& name, const CString& mode) {
    DuiXmlDocument document;
    const bool tabbed = mode == kTabMode;
    const bool dropTarget = IsDropTarget() != FALSE;
    if (dropTarget) {
        const CString title = ReadPageTitle(name);
        if (tabbed) {
            // A tabbed page is already there: its handler adds the tab.
            if (CDuiHandler* splitTab = FirstPlainPanelSplitTabHandler(*this)) {
                splitTab->OnNotifyString3(name);
                splitTab->OnPanelNotify(kSplitTabPanelNotify);
                return TRUE;
            }
        }
        BuildSplitPageDocument(document, name, title, tabbed);
        if (!tabbed) {
            RecordDockedView(name, mode, GetName());
        }
    } else if (!DuiSystem::Instance()->LoadXmlFile(document, name)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed", name);
        return FALSE;
    }

    const DuiXmlNode root = document.Child(L"div");
    if (!root.IsValid()) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                            name);
        return FALSE;
    }

    // The new content can be loaded: only now does the old content go.
    ClearSplitPageContent();
    if (!dropTarget) {
        // The inner panels of a split page hold its layout; a panel that
        // loads the layout itself keeps its name.
        m_strXmlFile = name == kTradeSplitLayout ? CString(kTradeSplitStoredAs) : name;
    }
    // The page stands where the panel does, and is a load of its own.
    const DuiSystem::CXmlChildDepthScope placed(std::max(DuiSystem::GetXmlChildDepth(), m_nXmlDepth));
    if (Load(root) == 0) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                            name);
        return FALSE;
    }
    if (dropTarget && tabbed && duiexternal::IsFeatureKeyEnabled(kBehaviorFeatureKey)) {
        if (CDuiHandler* splitTab = FirstPlainPanelSplitTabHandler(*this)) {
            splitTab->OnPanelNotify(kSplitTabPanelNotify);
        }
    }
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiPanel::ClearSplitPageContent() {
    if (m_pDuiHandler != nullptr) {
        DuiSystem::RemoveDuiHandler(m_pDuiHandler);
        m_pDuiHandler = nullptr;
    }
    // From the last child down; the first two are the scroll bars.
    while (m_vecControl.size() > 2) {
        CControlBase* child = m_vecControl.back();
        child->UnregisterHandlers();
        RemoveControl(child);
    }
    // The old page's areas would otherwise stay under the new one.
    std::vector<CControlBase*> areas;
    areas.swap(m_vecArea);
    for (CControlBase* area : areas) {
        delete area;
    }
}
