/*
 * Implements a tab control that builds an ordinary tab's view when the tab is entered and discards
 * it when the tab is left, carrying its state over as JSON text. Two lists run in parallel by tab
 * index: the strip items with their panels, and the stored tab XML, view name and state from which
 * a view is rebuilt. SelectItem drives the cycle of save, replace panel, build and restore. The
 * main order and trade query views are exempt: loading builds them up front, and switching tabs
 * leaves them in place. Insertions and deletions must keep both lists aligned.
 */
#include "ui/containers/FunctionTabCtrl.h"

#include <algorithm>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <pugixml.hpp>

#include "core/centres/SingletonManager.h"
#include "core/text/JsonText.h"
#include "net/BehaviorAnalysis.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "platform/window/Message.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"

namespace {

// The constructor runs during static initialisation and registers the class. Nothing else here
// refers to this object, yet removing it would drop the registration.
DuiControlRegistration<CFunctionTabCtrl> g_functionTabSlot(DuiControlTable::Application);

// These names are compared, case included, with the "xml" attribute of a tab's div. A name that
// does not match makes the view an ordinary one, discarded when its tab is left.
constexpr wchar_t kMainOrderView[] = L"view_main_order";
constexpr wchar_t kStockTradeQueryView[] = L"view_stock_trade_query";
constexpr wchar_t kFoTradeQueryView[] = L"view_fo_trade_query";
constexpr wchar_t kNewTabTitle[] = L"新分頁";

std::string Utf8(const CString& text) {
    return platform::ToUtf8(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// The handler of the view: that of the content panel's first "div" child.
CDuiHandler* ViewHandler(CControlBase* panel) {
    if (panel == nullptr) {
        return nullptr;
    }
    for (CControlBase* child : panel->GetControls()) {
        if (child->IsClassName(L"div")) {
            return child->GetDuiHandler();
        }
    }
    return nullptr;
}

// Whether the panel holds a view already (anything beside its scroll bars).
bool HoldsView(CControlBase* panel) {
    const auto* content = dynamic_cast<CDuiPanel*>(panel);
    if (content == nullptr) {
        return false;
    }
    // The scroll bars are children of the panel too, so testing for an empty child list would not
    // tell whether a view is there.
    for (CControlBase* child : content->GetControls()) {
        if (child != static_cast<CControlBase*>(content->GetVScrollBar()) &&
            child != static_cast<CControlBase*>(content->GetHScrollBar())) {
            return true;
        }
    }
    return false;
}

}  // namespace

CFunctionTabCtrl::CFunctionTabCtrl(HWND hWnd, CDuiObject* parent) : CDuiTabCtrl(hWnd, parent) {}

BOOL CFunctionTabCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"functabctrl") {
        return TRUE;
    }
    return CDuiTabCtrl::IsClassName(className);
}

// On a tab switch these views are neither saved, discarded nor rebuilt, and unlike the main order
// view they post no message.
bool CFunctionTabCtrl::IsTradeQuery(const CString& view) {
    return view == kStockTradeQueryView || view == kFoTradeQueryView;
}

// Yields the same shape that KeepTabNode stores: a "tab" root, which BuildView requires, with a
// "div" child whose "xml" attribute names the view.
std::wstring CFunctionTabCtrl::BuildTabTemplate(const CString& title, const CString& xmlName) {
    DuiXmlDocument document;
    pugi::xml_node root = document.ResetForBuilding();
    pugi::xml_node declaration = root.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    pugi::xml_node tab = root.append_child("tab");
    tab.append_attribute("custom-type").set_value("TopRound");
    // The temporary UTF-8 string lives until the end of the statement, which is enough because
    // pugixml copies the value.
    tab.append_attribute("title").set_value(Utf8(title).c_str());
    tab.append_attribute("pos").set_value("0, 25, -0, -0");
    pugi::xml_node frame = tab.append_child("rect");
    frame.append_attribute("pos").set_value("0,0,-0,-0");
    frame.append_attribute("color").set_value("5B6164");
    pugi::xml_node view = tab.append_child("div");
    view.append_attribute("pos").set_value("1,1,-1,-1");
    view.append_attribute("xml").set_value(Utf8(xmlName).c_str());
    return document.Print();
}

// ---- Loading ---------------------------------------------------------------------------------

void CFunctionTabCtrl::FillTabPanel(CControlBase* panel, DuiXmlNode, const CString&) {
    // Views are built when their tab is entered.
    panel->SetVisible(FALSE);
}

void CFunctionTabCtrl::InsertStripTab(int id, const CString& name, const CString& title,
                                      const CString& action, int stripIndex, CControlBase* panel, int outlink,
                                      int customWidth) {
    InsertStripItem(-1, id, name, title, action, stripIndex, panel, outlink, customWidth);
}

// Keeps the node as text, so the view can be rebuilt after the source document is gone. The index
// argument is ignored and the entry is appended, so calls must come once per tab and in strip
// order, or the two lists drift apart.
void CFunctionTabCtrl::KeepTabNode(int, DuiXmlNode node) {
    FunctionTabInfo info;
    info.strXml = node.Print();
    info.strViewName = node.Child(L"div").Attribute(L"xml").Value();
    m_vecFunctionTab.push_back(std::move(info));
}

// Returns 0 before touching a panel when the attributes and tabs fail to load. Without panelPass
// the tabs are loaded but no view is built; the panel pass then builds the selected tab's view,
// whatever its kind, and hides the other panels.
int CFunctionTabCtrl::LoadNode(DuiXmlNode element, BOOL panelPass) {
    if (LoadAttributesAndTabs(element) == 0) {
        return 0;
    }
    if (panelPass) {
        UnsettlePanels();
        for (int i = 0; i < GetItemCount(); ++i) {
            CControlBase* panel = m_vecItemInfo[static_cast<size_t>(i)].pControl;
            if (panel == nullptr) {
                continue;
            }
            if (i == m_nDownItem) {
                if (HasFunctionTab(i)) {
                    BuildView(i, true);
                }
                panel->SetVisible(TRUE);
                continue;
            }
            panel->SetVisible(FALSE);
            if (!HasFunctionTab(i)) {
                continue;
            }
            const CString view = m_vecFunctionTab[static_cast<size_t>(i)].strViewName;
            // SelectItem does not build these views on entry, so they have to be built here even
            // though their tabs are hidden. The main window is told that a hidden main order view
            // is not the current one.
            if (view == kMainOrderView || IsTradeQuery(view)) {
                BuildView(i, true);
                if (view == kMainOrderView) {
                    PostToMainWindow(kMainOrderViewLeft);
                }
            }
        }
        FinishPanelPass();
    }
    return 1;
}

// ---- Views -----------------------------------------------------------------------------------

void CFunctionTabCtrl::SetDialogCreateParam(CControlBase* panel, const CString& viewName) {
    if (panel == nullptr) {
        return;
    }
    auto* dialog = dynamic_cast<CDuiObject*>(panel->GetParentDialog(TRUE));
    if (dialog == nullptr) {
        return;
    }
    const auto analysis = CSingletonManager::GetInstance<CBehaviorAnalysis>();
    // Without an analysis object an empty key is set, which replaces any key left from the view
    // built before.
    dialog->SetCreateParam(analysis != nullptr ? analysis->GetViewBehaviorKey(viewName) : CString());
}

// Adds the view to the panel without clearing it first, so the caller must pass a tab whose panel
// is empty. Does nothing if the panel is missing or the stored text has no "tab" root.
void CFunctionTabCtrl::BuildView(int index, bool withBehaviorKey) {
    const FunctionTabInfo& info = m_vecFunctionTab[static_cast<size_t>(index)];
    CControlBase* panel = m_vecItemInfo[static_cast<size_t>(index)].pControl;
    DuiXmlDocument document;
    if (panel == nullptr || !document.LoadText(info.strXml.c_str())) {
        return;
    }
    const DuiXmlNode root = document.Child(L"tab");
    if (!root.IsValid()) {
        return;
    }
    // The key has to be on the parent dialog before LoadTabContent creates the view.
    if (withBehaviorKey) {
        SetDialogCreateParam(panel, info.strViewName);
    }
    // The scope object needs a name: an unnamed temporary would end at the semicolon, before
    // LoadTabContent runs.
    const DuiSystem::CXmlChildDepthScope placed(m_vecItemInfo[static_cast<size_t>(index)].nXmlDepth);
    LoadTabContent(panel, root, root.Attribute(L"div").Value());
}

// Must run while the view is still in the panel, since the handler is found through it. Without a
// handler the state saved earlier stays as it was.
void CFunctionTabCtrl::SaveViewState(int index) {
    CDuiHandler* handler = ViewHandler(m_vecItemInfo[static_cast<size_t>(index)].pControl);
    if (handler == nullptr) {
        return;
    }
    rapidjson::Document state;
    handler->SaveState(state, state.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    state.Accept(writer);
    m_vecFunctionTab[static_cast<size_t>(index)].strState = buffer.GetString();
}

// Needs the view built first. LoadState is called on a first visit too, so handlers must accept a
// null document.
void CFunctionTabCtrl::RestoreViewState(int index) {
    CDuiHandler* handler = ViewHandler(m_vecItemInfo[static_cast<size_t>(index)].pControl);
    if (handler == nullptr) {
        return;
    }
    rapidjson::Document state;
    const std::string& text = m_vecFunctionTab[static_cast<size_t>(index)].strState;
    // Empty or broken text restores a null document.
    if (text.empty() || !ParseJsonText(state, text.c_str())) {
        state.SetNull();
    }
    handler->LoadState(state);
}

// Discards a view by swapping its whole panel for an empty one that takes over the name and scroll
// setting. If no new panel can be created, the old one stays with its view.
void CFunctionTabCtrl::ReplacePanel(int index, const CString& name, bool scroll) {
    TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
    CControlBase* fresh = CreateContentPanel(L"div");
    if (fresh == nullptr) {
        return;
    }
    fresh->SetAttribute(L"name", name, TRUE);
    fresh->SetAttribute(L"scroll", scroll ? L"1" : L"0", TRUE);
    CControlBase* old = item.pControl;
    item.pControl = fresh;
    if (old != nullptr) {
        ReplaceChild(old, fresh);
    } else {
        AddControl(fresh);
    }
}

// Posting returns before the message is handled, so the tab switch finishes without waiting for
// the main window.
void CFunctionTabCtrl::PostToMainWindow(UINT message) {
    if (HWND main = DuiSystem::GetMainDialogHwnd()) {
        ::PostMessage(main, message, 0, 0);
    }
}

// ---- Selection -------------------------------------------------------------------------------

int CFunctionTabCtrl::SelectItem(int index) {
    const int old = m_nDownItem;
    // The previous index is returned in every case, so a caller cannot tell from the result
    // whether the selection changed.
    if (index == m_nDownItem || index < 0 || index >= GetItemCount()) {
        return old;
    }
    // An outlink tab never becomes selected: the shown view stays built.
    const bool outlink = m_vecItemInfo[static_cast<size_t>(index)].bOutLink != 0;
    if (!outlink && ValidIndex(old) && HasFunctionTab(old)) {
        const FunctionTabInfo& leaving = m_vecFunctionTab[static_cast<size_t>(old)];
        if (leaving.strViewName == kMainOrderView) {
            PostToMainWindow(kMainOrderViewLeft);
        } else if (!IsTradeQuery(leaving.strViewName)) {
            // Saving comes before ReplacePanel, which takes away the view that the state is read
            // from.
            SaveViewState(old);
            DuiXmlDocument document;
            document.LoadText(leaving.strXml.c_str());
            const DuiXmlNode root = document.Child(L"tab");
            ReplacePanel(old, root.Attribute(L"name").Value(),
                         CString(root.Attribute(L"scroll").Value()) == L"1");
        }
    }
    if (!outlink && HasFunctionTab(index)) {
        const CString view = m_vecFunctionTab[static_cast<size_t>(index)].strViewName;
        if (view == kMainOrderView) {
            PostToMainWindow(kMainOrderViewEntered);
        } else if (!IsTradeQuery(view)) {
            BuildView(index, true);
            RestoreViewState(index);
        }
    }
    QueueTabAction(index);
    m_nHoverItem = -1;
    if (outlink) {
        SendMessage(MSG_BUTTON_DOWN, static_cast<WPARAM>(index), 0);
    } else {
        ApplySelection(index, TRUE);
    }
    // Only composed again: the strip's bands stay.
    UpdateControl(FALSE);
    return old;
}

// ---- Deletion and new tabs -------------------------------------------------------------------

void CFunctionTabCtrl::DeleteItem(int index) {
    // The item and its stored entry go together. For example, with tabs 0 to 3 and tab 3 selected,
    // deleting tab 3 leaves three items, and min(3, 2) picks tab 2 as the next one to build.
    if (!ValidIndex(index)) {
        return;
    }
    const bool wasSelected = index == m_nDownItem;
    EraseItem(index);
    if (HasFunctionTab(index)) {
        m_vecFunctionTab.erase(m_vecFunctionTab.begin() + index);
    }
    int rebuilt = -1;
    if (wasSelected && GetItemCount() > 0) {
        const int next = std::min(index, GetItemCount() - 1);
        // A special view built at load is there already: a second copy of it
        // would join the first.
        if (HasFunctionTab(next) && !HoldsView(m_vecItemInfo[static_cast<size_t>(next)].pControl)) {
            BuildView(next, false);
            rebuilt = next;
        }
    } else if (index < m_nDownItem) {
        // Tabs after the deleted one move down a place: if tab 3 is selected and tab 1 is deleted,
        // the same tab is now at index 2.
        --m_nDownItem;
    }
    FitItemSize();
    Relayout(PanelSweep::Settled);
    // State is restored only for a view built here; one that was already in its panel keeps its
    // live state.
    if (rebuilt >= 0) {
        RestoreViewState(rebuilt);
    }
}

void CFunctionTabCtrl::SetTabImage(TabItemInfo& item, const CString& imageValue) {
    CString file = imageValue;
    if (file.Left(5) == L"skin:") {
        file = DuiSystem::Instance()->GetSkin(file);
    }
    // Old images and sizes are cleared before loading, so a failed load leaves the tab without an
    // image and with the hover width instead.
    item.pImage.reset();
    item.pCustomImage.reset();
    item.nFrameWidth = 0;
    item.nImageHeight = 0;
    Gdiplus::Image* image = nullptr;
    if (!file.IsEmpty() && DuiSystem::Instance()->LoadImageFile(file, m_nImageEcm, image) &&
        image != nullptr) {
        item.pImage.reset(image);
        // The image holds its frames side by side: 300 pixels with 3 frames gives 100 per frame.
        // The lower bound of 1 prevents a division by zero.
        item.nFrameWidth = static_cast<int>(image->GetWidth()) / std::max(1, item.nImageCount);
        item.nImageHeight = static_cast<int>(image->GetHeight());
    }
    const int width = item.nFrameWidth != 0 ? item.nFrameWidth : m_sizeHover.cx;
    item.rc.right = item.rc.left + width;
    MarkTabsChangedFrom(0);
}

// Turns the existing tab at the given index into one for the named view; it does not insert a
// strip item. An invalid index still hides the panels and lays out again, and the result is 1
// either way.
int CFunctionTabCtrl::AddNewTab(const CString& xmlName, int index) {
    UnsettlePanels();
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl != nullptr) {
            item.pControl->SetVisible(FALSE);
        }
    }
    if (ValidIndex(index)) {
        CString title = kNewTabTitle;
        DuiXmlDocument view;
        if (DuiSystem::Instance()->LoadXmlFile(view, xmlName)) {
            const CString given = view.Child(L"div").Attribute(L"title").Value();
            if (!given.IsEmpty()) {
                title = given;
            }
        }
        TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
        item.strText = title;
        CString image = L"skin:IDB_TAB_EDIT";
        // Titles over four characters look up a wider image by length, such as "TabWidth_6" for
        // six characters, and fall back to the default skin. Shorter titles keep the tab's current
        // image.
        if (title.GetLength() > 4) {
            CString name;
            name.Format(L"%s_%d", L"TabWidth", title.GetLength());
            const CString wide = DuiSystem::Instance()->GetString(name);
            if (!wide.IsEmpty()) {
                image.Format(L"skin:%s", wide.GetString());
            }
        }
        // Fills any gap with blank entries so that indexes still match: with one entry and index
        // 3, the list grows to four. The reference below is taken afterwards because resizing can
        // move the entries.
        if (m_vecFunctionTab.size() <= static_cast<size_t>(index)) {
            m_vecFunctionTab.resize(static_cast<size_t>(index) + 1);
        }
        FunctionTabInfo& info = m_vecFunctionTab[static_cast<size_t>(index)];
        info.strXml = BuildTabTemplate(title, xmlName);
        info.strViewName = xmlName;

        CControlBase* fresh = CreateContentPanel(L"div");
        if (fresh != nullptr) {
            fresh->SetAttribute(L"name", item.strName, TRUE);
            fresh->SetAttribute(L"scroll", L"0", TRUE);
            SetDialogCreateParam(fresh, xmlName);
            // Only the selected tab gets its view now. For another tab the panel stays empty, and
            // SelectItem builds an ordinary view from the stored XML on entry.
            if (index == m_nDownItem) {
                DuiXmlDocument tab;
                tab.LoadText(info.strXml.c_str());
                const DuiXmlNode root = tab.Child(L"tab");
                const DuiSystem::CXmlChildDepthScope placed(item.nXmlDepth);
                LoadTabContent(fresh, root, root.Attribute(L"div").Value());
            }
            CControlBase* old = item.pControl;
            item.pControl = fresh;
            if (old != nullptr) {
                ReplaceChild(old, fresh);
            } else {
                AddControl(fresh);
            }
        }
        if (title.GetLength() > 4) {
            SetTabImage(m_vecItemInfo[static_cast<size_t>(index)], image);
        }
    }
    RecalcLayout();
    return 1;
}
