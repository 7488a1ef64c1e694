/*
 * Builds a strip of tabs from layout nodes or from code, places them in a row or a column and
 * shows the selected tab's content panel. Loading reads the attributes first, then turns tab nodes
 * into records and panels; insertions from a layout and from code meet in InsertItem. LayoutTabs
 * resumes after the tabs that are still placed correctly, using one saved state per tab, so
 * m_vecTabLayout has to stay in step with m_vecItemInfo. ShowSelectedPanel likewise relies on a
 * record of which panels are hidden; code that shows, hides or removes panels another way must
 * update or drop that record.
 */
#include "ui/containers/DuiTabCtrl.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/containers/DuiImageValue.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Constructed during static initialisation. Nothing below reads the variable, so it matters
// through its constructor alone.
DuiControlRegistration<CDuiTabCtrl> g_tabSlot(DuiControlTable::Builtin);

// Text that does not start with a number gives 0, so an "id" of "abc" becomes id 0 and not the
// running index that a missing "id" gets.
int ToInt(const CString& value) {
    return StrToIntW(value.GetString());
}

// Takes the type by name or by digit. Anything else, an absent attribute included, is
// TAB_CUSTOM_NONE, for which LoadTabNode sets no preset colours.
TabCustomType ParseCustomType(const CString& value) {
    if (value == L"TopRound" || value == L"1") {
        return TAB_CUSTOM_TOP_ROUND;
    }
    if (value == L"RoundCorner" || value == L"2") {
        return TAB_CUSTOM_ROUND_CORNER;
    }
    if (value == L"RcEdge" || value == L"3") {
        return TAB_CUSTOM_RC_EDGE;
    }
    if (value == L"RcEdge_OffBottom" || value == L"4") {
        return TAB_CUSTOM_RC_EDGE_OFF_BOTTOM;
    }
    return TAB_CUSTOM_NONE;
}

// What every inserted tab holds besides its look.
void SetItemFields(TabItemInfo& item, int id, const CString& name, const CString& title,
                   const CString& action, CControlBase* panel, int outlink, int customWidth) {
    item.strText = title;
    item.strAction = action;
    item.nItemID = id;
    item.strName = name;
    item.bOutLink = outlink;
    item.pControl = panel;
    item.nCustomWidth = customWidth;
}

// The tab's own image, divided into its frames.
void TakeItemImage(TabItemInfo& item, Gdiplus::Image* image) {
    // The record owns the image from here on. The frame count may come straight from "img-count",
    // so the maximum with 1 keeps a 0 or a negative count from reaching the division. An image 90
    // pixels wide with 3 frames gives frames of 30.
    item.pImage.reset(image);
    item.nFrameWidth = static_cast<int>(image->GetWidth()) / std::max(1, item.nImageCount);
    item.nImageHeight = static_cast<int>(image->GetHeight());
}

// A tab's length: the wanted one, or with a minimum set, no more than the
// space each tab has and no less than the minimum.
int FitTabLength(int wanted, int minimum, int available) {
    // With 120 wanted and a minimum of 60, 200 available gives 120, 80 gives 80, and 40 gives 60,
    // in which case the tabs together run past the control. A minimum of 0 or less turns the
    // fitting off and the wanted length stands.
    if (minimum <= 0) {
        return wanted;
    }
    int length = wanted;
    if (available < length) {
        length = available;
    }
    if (available < minimum) {
        length = minimum;
    }
    return length;
}

// Stores the value; true when it changed.
bool StoreIfChanged(int& field, int value) {
    // The result travels up through FitItemSize, so that callers lay the tabs out again only when
    // their common size really changed.
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

bool IsVisibleValue(const CString& value) {
    // Empty counts as visible because a tab node without the attribute arrives here as empty text.
    // Any other text than these two hides the tab.
    return value.IsEmpty() || value == L"1" || value == L"true";
}

// Counts a reading of tab nodes for as long as it lasts.
class TabReadingScope {
public:
    // A count and not a flag, because a tab node can include a file whose nodes are read by a
    // nested scope. When the inner scope ends the outer reading is still going on, and the count
    // is then still above 0.
    explicit TabReadingScope(int& count) : m_count(count) { ++m_count; }
    ~TabReadingScope() { --m_count; }
    TabReadingScope(const TabReadingScope&) = delete;
    TabReadingScope& operator=(const TabReadingScope&) = delete;

private:
    int& m_count;
};

}  // namespace

// The depth of the XML walk at creation is kept for InsertItem, which places tabs added later by
// code one level below the control. The frame count of 3 is what the strip insertions divide the
// control's own image by.
CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* parent)
    : CControlBaseFont(hWnd, parent), m_nXmlDepth(DuiSystem::GetXmlChildDepth()) {
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
    m_nImagePicCount = 3;
}

// The content panels go with the children; the images with their records.
CDuiTabCtrl::~CDuiTabCtrl() = default;

BOOL CDuiTabCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"tabctrl") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiTabCtrl::SetStripImage(const CString& value, BOOL loading, std::unique_ptr<Gdiplus::Image>& image,
                                   SIZE& size, int frames) {
    // An empty value is refused before anything is touched, so the image and size set earlier
    // stay. After a failed load the size is zeroed, so that the layout reserves no room for it.
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    SIZE whole{0, 0};
    if (!LoadDuiImageValue(value, m_nImageEcm, image, whole)) {
        size = SIZE{0, 0};
        return E_FAIL;
    }
    // The size kept is that of one frame, the frames standing side by side: a button image of 64
    // by 16 with 4 frames is stored as 16 by 16.
    size = SIZE{whole.cx / frames, whole.cy};
    return LoadingResult(loading);
}

HRESULT CDuiTabCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Sizes, insets, gaps and images all place the tabs: every tab is laid
    // out again by the next pass.
    MarkTabsChangedFrom(0);
    // The base class goes first, and only what it answers with E_FAIL is looked up below. A name
    // the base accepts therefore never reaches this control's own branches.
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"tab-type") {
        if (value == L"horizontal") {
            m_nTabType = TAB_TYPE_HORIZONTAL;
        } else if (value == L"vertical") {
            m_nTabType = TAB_TYPE_VERTICAL;
        } else {
            return E_FAIL;
        }
        return LoadingResult(loading);
    }
    if (name == L"img-sep") {
        return SetStripImage(value, loading, m_pImageSeperator, m_sizeSeperator, 1);
    }
    if (name == L"img-hover") {
        return SetStripImage(value, loading, m_pImageHover, m_sizeHover, 2);
    }
    if (name == L"img-tabbtn") {
        return SetStripImage(value, loading, m_pImageTabBtn, m_sizeTabBtn, 4);
    }
    if (name == L"tabbtnpos") {
        // Up to four values are read, but LayoutTab uses the first two, as left and top, and falls
        // back to its built-in place when fewer than two were given.
        m_nTabBtnPosCount = ParsePosText(value, m_posTabBtn, 4);
        return LoadingResult(loading);
    }
    if (name == L"tabimg-mode") {
        if (value == L"normal") {
            m_nTabImageMode = TAB_IMAGE_NORMAL;
        } else if (value == L"extrude") {
            m_nTabImageMode = TAB_IMAGE_EXTRUDE;
        } else if (value == L"mid") {
            m_nTabImageMode = TAB_IMAGE_MID;
        } else {
            return E_FAIL;
        }
        return LoadingResult(loading);
    }
    if (name == L"crtext" || name == L"crhover" || name == L"crpush") {
        // The reference picks the field, so a single assignment serves the three names.
        CColor& colour =
            name == L"crtext" ? m_clrText : (name == L"crhover" ? m_clrTextHover : m_clrTextDown);
        colour = ParseColor(value, name == L"crtext" ? 0xE1FFFFFF : 0);
        return LoadingResult(loading);
    }
    struct IntAttribute {
        const wchar_t* name;
        int* field;
    };
    // Built anew on each call because it holds addresses of this object's fields. The names must
    // match the layout text letter by letter, "pading" included. The switches among them go
    // through the same number parser as the sizes. "optimization" has to be set before tab nodes
    // are read, since FillTabPanel decides by it whether a tab's content is loaded at once.
    const IntAttribute integers[] = {
        {L"item-width", &m_nItemWidth},
        {L"item-width-min", &m_nItemWidthMin},
        {L"item-height", &m_nItemHeight},
        {L"item-height-min", &m_nItemHeightMin},
        {L"tab-height", &m_nTabHeight},
        {L"tab-width", &m_nTabWidth},
        {L"tab-left-pading", &m_nTabLeftPading},
        {L"tab-right-pading", &m_nTabRightPading},
        {L"tab-top-pading", &m_nTabTopPading},
        {L"tab-bottom-pading", &m_nTabBottomPading},
        {L"animate", &m_bAnimateChangeTab},
        {L"animate-count", &m_nAnimateCount},
        {L"width-lt", &m_nWLT},
        {L"height-lt", &m_nHLT},
        {L"width-rb", &m_nWRB},
        {L"height-rb", &m_nHRB},
        {L"tab-tip", &m_bTabTooltip},
        {L"img-sep-width", &m_nSepWidth},
        {L"space", &m_nSpace},
        {L"focus", &m_bFocus},
        {L"optimization", &m_bOptimization},
    };
    for (const IntAttribute& attribute : integers) {
        if (name == attribute.name) {
            *attribute.field = ParseLayoutNumber(value);
            return LoadingResult(loading);
        }
    }
    return E_FAIL;
}

// ---- Loading ---------------------------------------------------------------------------------

int CDuiTabCtrl::Load(DuiXmlNode element) {
    return LoadNode(element, TRUE);
}

int CDuiTabCtrl::LoadAttributesAndTabs(DuiXmlNode element) {
    if (!element.IsValid()) {
        return 0;
    }
    // The attributes must be in place before the first tab node: the insertions below read the
    // item width, the image settings and the hover frame while they build each tab.
    CDuiObject::Load(element);
    // Starting sizes taken from the hover image. In a horizontal strip its frame width replaces
    // "item-width", while "tab-height" is kept when set; in a vertical strip the image only fills
    // sizes that are still 0. The item size is a start value: FitItemSize computes it again as
    // soon as there is a tab.
    if (Horizontal()) {
        m_nTabItemWidth = m_nItemWidth;
        if (m_pImageHover != nullptr) {
            m_nTabItemWidth = m_sizeHover.cx;
            if (m_nTabHeight == 0) {
                m_nTabHeight = m_sizeHover.cy;
            }
        }
    } else {
        m_nTabItemHeight = m_nItemHeight;
        if (m_nTabItemHeight == 0 && m_pImageHover != nullptr) {
            m_nTabItemHeight = m_sizeHover.cy;
        }
        if (m_nTabWidth == 0 && m_pImageHover != nullptr) {
            m_nTabWidth = m_sizeHover.cx;
        }
    }
    // New tabs are appended, so the running index starts at the present count and has to equal the
    // index the next tab will get. LoadTabNode uses it to reach the record it has just inserted.
    m_nLoadIndex = GetItemCount();
    m_bAllVisible = TRUE;
    const TabReadingScope reading(m_nReadingTabs);
    DuiSystem::ForEachXmlChild(element, [this](DuiXmlNode child) { LoadTabNode(child); });
    return 1;
}

// With panelPass FALSE the panels are left alone; LoadTabXml uses that for an included file and
// settles the panels itself afterwards. The result is 0 for an invalid element and 1 otherwise,
// even when no tab was added.
int CDuiTabCtrl::LoadNode(DuiXmlNode element, BOOL panelPass) {
    if (LoadAttributesAndTabs(element) == 0) {
        return 0;
    }
    if (panelPass) {
        // The loop below sets visibility on the panels directly, so the record ShowSelectedPanel
        // relies on is dropped first and the next settling goes over all tabs.
        UnsettlePanels();
        for (int i = 0; i < GetItemCount(); ++i) {
            TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(i)];
            if (item.pControl == nullptr) {
                continue;
            }
            if (i == m_nDownItem) {
                // Content put off by FillTabPanel is built now for the selected tab, before its
                // panel is shown. The other tabs keep their XML text until they are needed.
                if (m_bOptimization) {
                    BuildDeferredContent(i);
                }
                item.pControl->SetVisible(TRUE);
            } else {
                item.pControl->SetVisible(FALSE);
            }
        }
        FinishPanelPass();
    }
    return 1;
}

void CDuiTabCtrl::FinishPanelPass() {
    // LoadTabNode hides a tab only after the insertion has laid it out as a shown one, and may
    // have moved the selection past the last tab. A full relayout closes the gap and lets
    // FixSelection choose a tab that exists.
    if (!m_bAllVisible) {
        RecalcLayout();
    }
    m_bInit = 1;
}

void CDuiTabCtrl::BuildDeferredContent(int index) {
    TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
    if (item.bLoaded || item.pControl == nullptr) {
        return;
    }
    // Marked first: content that fails to load is not tried again.
    item.bLoaded = 1;
    // The tab's element is parsed again from the text KeepTabNode stored, because the document it
    // was first read from may be gone by now.
    DuiXmlDocument document;
    if (!document.LoadText(item.strXml.c_str())) {
        return;
    }
    const DuiXmlNode root = document.Child(L"tab");
    if (root.IsValid()) {
        // The content is loaded at the depth its tab had in the layout, not at the depth of
        // whoever asks for it now, so nested content is counted the same whether it is built at
        // once or later.
        const DuiSystem::CXmlChildDepthScope placed(item.nXmlDepth);
        LoadTabContent(item.pControl, root, root.Attribute(L"div").Value());
    }
}

void CDuiTabCtrl::LoadTabNode(DuiXmlNode node) {
    if (CString(node.Name()) != L"tab") {
        return;
    }
    const DuiXmlNode idNode = node.Attribute(L"id");
    const int id = idNode.IsValid() ? ToInt(idNode.Value()) : m_nLoadIndex;
    const CString name = node.Attribute(L"name").Value();
    // A second tab with a name already in use is skipped and the running index stays put. Unnamed
    // tabs are not compared. The test comes before "tabxml", so an including node whose name is
    // taken does not include its file.
    if (HasItemNamed(name)) {
        return;
    }
    const CString tabXml = node.Attribute(L"tabxml").Value();
    // An including node stands for the tabs of its file, and its remaining attributes are not
    // read. LoadTabXml restores the running index, so it is set again here: with 2 tabs before and
    // 3 in the file it goes from 2 to 5.
    if (!tabXml.IsEmpty()) {
        LoadTabXml(tabXml);
        m_nLoadIndex = GetItemCount();
        return;
    }
    const CString action = node.Attribute(L"action").Value();
    const CString outlinkText = node.Attribute(L"outlink").Value();
    const int outlink = (outlinkText == L"1" || outlinkText == L"true") ? 1 : 0;
    CString image = node.Attribute(L"image").Value();
    const TabCustomType customType = ParseCustomType(node.Attribute(L"custom-type").Value());
    CString customColor = node.Attribute(L"custom-color").Value();
    const DuiXmlNode customWidthNode = node.Attribute(L"custom-width");
    // Without "custom-width" the common item width is passed on. If that is 0 too, most of the
    // insertions take the width from an image frame.
    const int customWidth =
        customWidthNode.IsValid() ? ParseLayoutNumber(customWidthNode.Value()) : m_nItemWidth;
    const DuiXmlNode imageIndexNode = node.Attribute(L"img-index");
    const int imageIndex = imageIndexNode.IsValid() ? ToInt(imageIndexNode.Value()) : -1;
    const DuiXmlNode imageCountNode = node.Attribute(L"img-count");
    const int imageCount = imageCountNode.IsValid() ? ToInt(imageCountNode.Value()) : -1;
    DuiXmlNode visibleNode = node.Attribute(L"visible");
    if (!visibleNode.IsValid()) {
        visibleNode = node.Attribute(L"show");
    }
    const bool visible = IsVisibleValue(visibleNode.Value());
    // "active" takes effect only as "true" and "scroll" only as "1", unlike "visible" and
    // "outlink", which accept both spellings.
    const bool active = CString(node.Attribute(L"active").Value()) == L"true";
    const CString div = node.Attribute(L"div").Value();
    const bool scroll = CString(node.Attribute(L"scroll").Value()) == L"1";
    const CString title = node.Attribute(L"title").Value();
    if (customType != TAB_CUSTOM_NONE) {
        SetPresetColors(customColor);
    }

    // No panel comes back when no window can be found for it. The tab is then still added, but
    // without content, which is why pControl is tested for null throughout.
    CControlBase* panel = CreateContentPanel(L"div");
    if (panel != nullptr) {
        panel->SetAttribute(L"name", name, TRUE);
        panel->SetAttribute(L"scroll", scroll ? L"1" : L"0", TRUE);
        AddControl(panel);
        FillTabPanel(panel, node, div);
    }

    // The look is chosen in this order: custom colours, an image file (the value has a dot), a
    // resource number, a frame of the control's strip. So "tab.png" is a file even when
    // "img-index" is given, "120" without "img-index" is resource 120, and "img-index" 2 takes the
    // third frame. With none of them the tab is inserted with an empty image path.
    if (!customColor.IsEmpty()) {
        InsertCustomItem(-1, id, name, title, action, customColor, panel, customType, outlink, customWidth);
    } else {
        CString resolved = image;
        if (image.Left(5) == L"skin:") {
            resolved = DuiSystem::Instance()->GetSkin(image);
        }
        if (resolved.Find(L'.') >= 0) {
            InsertImageItem(-1, id, name, title, action, resolved, panel, imageCount, outlink, customWidth);
        } else if (imageIndex == -1) {
            if (!resolved.IsEmpty()) {
                InsertResourceItem(-1, id, name, title, action, static_cast<UINT>(ToInt(resolved)), panel,
                                   imageCount, outlink, customWidth, L"PNG");
            } else {
                InsertImageItem(-1, id, name, title, action, CString(), panel, imageCount, outlink,
                                customWidth);
            }
        } else {
            InsertStripTab(id, name, title, action, imageIndex, panel, outlink, customWidth);
        }
    }
    KeepTabNode(m_nLoadIndex, node);
    if (ValidIndex(m_nLoadIndex)) {
        // The insertion has already given the tab room, so hiding it marks the layout from this
        // tab on; the next pass empties its rectangles and moves the later tabs up.
        m_vecItemInfo[static_cast<size_t>(m_nLoadIndex)].bVisible = visible ? 1 : 0;
        if (!visible) {
            MarkTabsChangedFrom(m_nLoadIndex);
        }
    }
    if (!visible) {
        m_bAllVisible = FALSE;
        // The selection moves on to the next index, although that tab may not have been read yet.
        // With tabs 0 and 1 hidden, a selection of 0 goes to 1 and then to 2. If nothing follows,
        // FixSelection finds the index past the end and picks another tab.
        if (m_nDownItem == m_nLoadIndex) {
            m_nDownItem = m_nLoadIndex + 1;
            m_nHoverItem = m_nDownItem;
        }
    }
    // Set after the visibility step, so "active" wins over the move above. Of several active tabs
    // the last one read stays selected.
    if (active) {
        m_nDownItem = m_nLoadIndex;
        m_nHoverItem = m_nLoadIndex;
    }
    ++m_nLoadIndex;
}

void CDuiTabCtrl::FillTabPanel(CControlBase* panel, DuiXmlNode node, const CString& div) {
    // With "optimization" the panel stays empty and hidden, and BuildDeferredContent fills it
    // later from the stored XML text.
    if (m_bOptimization) {
        panel->SetVisible(FALSE);
    } else {
        LoadTabContent(panel, node, div);
    }
}

void CDuiTabCtrl::InsertStripTab(int id, const CString& name, const CString& title, const CString& action,
                                 int stripIndex, CControlBase* panel, int outlink, int) {
    // A strip tab is as wide as one frame of the control's image.
    TabItemInfo item;
    item.nImageCount = 1;
    item.nImageIndex = stripIndex;
    // The guard keeps a frame count of 0 out of the division. A strip of 90 pixels with 3 frames
    // gives tabs of 30; without a strip image the frame size is 0 and so is the tab's own width.
    const int frames = m_nImagePicCount > 0 ? m_nImagePicCount : 1;
    item.nFrameWidth = m_pImage != nullptr ? static_cast<int>(m_pImage->GetWidth()) / frames : 0;
    item.nImageHeight = m_pImage != nullptr ? static_cast<int>(m_pImage->GetHeight()) : 0;
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + item.nFrameWidth, m_rc.bottom);
    item.strText = title;
    item.strAction = action;
    item.nItemID = id;
    item.strName = name;
    item.bOutLink = outlink;
    item.pControl = panel;
    InsertItem(-1, std::move(item));
}

void CDuiTabCtrl::KeepTabNode(int index, DuiXmlNode node) {
    if (ValidIndex(index)) {
        // Stored as text and not as a node, because a node belongs to its document, and the
        // document of an included file ends with LoadTabXml.
        m_vecItemInfo[static_cast<size_t>(index)].strXml = node.Print();
    }
}

int CDuiTabCtrl::LoadTabXml(const CString& name) {
    // Named by a tab node that this control is reading, the file leaves the
    // panels to the settling at its end: while the control reads its nodes
    // the panels stand as it left them, and hiding every tab's content for
    // each file named would cost all tabs for each one. Asked for by code,
    // every panel is hidden first.
    const bool readingTabs = m_nReadingTabs > 0;
    if (!readingTabs) {
        for (TabItemInfo& item : m_vecItemInfo) {
            if (item.pControl != nullptr) {
                item.pControl->SetVisible(FALSE);
            }
        }
        // Hidden, every one.
        m_bPanelsSettled = true;
        m_vecUnsettledPanels.clear();
        m_pShownPanel = nullptr;
    }
    // The include object lives to the end of the method and so covers the nested reading. A file
    // that is refused or cannot be loaded adds no tabs, but the panels are still settled below and
    // the result is still 1.
    const CDuiXmlInclude include(name);
    DuiXmlDocument document;
    if (include.IsAllowed() && DuiSystem::Instance()->LoadXmlFile(document, name)) {
        const DuiXmlNode root = document.Child(L"tabctrl");
        if (root.IsValid()) {
            // The included nodes continue the running index of the outer load.
            const int savedIndex = m_nLoadIndex;
            // The nested load starts its own "all visible" at TRUE. Joining both values afterwards
            // keeps a hidden tab known whether it stood before the inclusion or inside the file,
            // so that FinishPanelPass still lays the strip out again.
            const BOOL savedVisible = m_bAllVisible;
            LoadNode(root, FALSE);
            m_nLoadIndex = savedIndex;
            m_bAllVisible = savedVisible && m_bAllVisible;
        }
    }
    if (readingTabs) {
        Relayout(PanelSweep::Settled);
        return 1;
    }
    if (ValidIndex(m_nDownItem) && m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl != nullptr) {
        m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl->SetVisible(TRUE);
    }
    RecalcLayout();
    return 1;
}

int CDuiTabCtrl::AddNewTab(const CString&, int) {
    return 1;
}

void CDuiTabCtrl::LoadTabContent(CControlBase* panel, DuiXmlNode node, const CString& xmlName) {
    if (panel == nullptr) {
        return;
    }
    // The children of the tab element come first, then the file named by "div", both into the same
    // panel. Only a CDuiPanel can take the file; for another kind of control the name has no
    // effect.
    panel->Load(node);
    if (!xmlName.IsEmpty()) {
        if (auto* content = dynamic_cast<CDuiPanel*>(panel)) {
            content->LoadXmlFile(xmlName);
        }
    }
}

CControlBase* CDuiTabCtrl::CreateContentPanel(const CString& className) {
    HWND window = m_hWnd;
    // A control without a window of its own borrows that of the nearest dialog or popup above it.
    // The search ends at the first one found, even if it yields no window, so a panel is never
    // created in an outer dialog.
    if (window == nullptr) {
        for (CDuiObject* object = m_pParent; object != nullptr; object = object->GetParent()) {
            if (object->IsClassName(L"dlg") || object->IsClassName(L"popup")) {
                if (auto* dialog = dynamic_cast<IDuiDialog*>(object)) {
                    window = dialog->GetDialogHWND();
                }
                break;
            }
        }
        if (window == nullptr) {
            return nullptr;
        }
    }
    return DuiSystem::CreateControlByName(className.GetString(), window, this);
}

// ---- Insertion -------------------------------------------------------------------------------

int CDuiTabCtrl::InsertItem(int index, TabItemInfo&& item) {
    // A tab read from a layout stands where the walk reading it is.
    item.nXmlDepth = std::max(DuiSystem::GetXmlChildDepth(), m_nXmlDepth + 1);
    // A separator belongs between two tabs, so the first tab adds none.
    if (!m_vecItemInfo.empty()) {
        m_vecRcSeperator.emplace_back(0, 0, 0, 0);
    }
    const int count = GetItemCount();
    // Any index outside the list, -1 included, appends.
    const int position = index >= 0 && index < count ? index : count;
    if (!item.strName.IsEmpty()) {
        // Names are counted and not just noted, because the insertion methods themselves do not
        // refuse a duplicate. EraseItem forgets a name when its last tab goes.
        ++m_mapNameCount[item.strName.GetString()];
    }
    if (item.pControl != nullptr) {
        // The new panel shows until the panels are settled again, and is
        // marked for redraw with the rest of the content.
        m_vecUnsettledPanels.push_back(item.pControl);
        item.pControl->SetUpdate(FALSE);
    }
    // Both lists grow at the same position. If their lengths ever differ, LayoutTabs throws the
    // saved states away and starts from the first tab.
    m_vecItemInfo.insert(m_vecItemInfo.begin() + position, std::move(item));
    m_vecTabLayout.insert(m_vecTabLayout.begin() + position, TabLayoutState{});
    // The tab before the new one gains the gap after it when the new one is
    // the last.
    MarkTabsChangedFrom(std::min(position, std::max(count - 1, 0)));
    LayoutTabs();
    // The flag saves a walk over all tabs at each insertion while no button state has been changed
    // since the last reset.
    if (m_bTabButtonsTouched) {
        for (TabItemInfo& each : m_vecItemInfo) {
            each.buttonState = 0;
        }
        m_bTabButtonsTouched = false;
    }
    // One more tab can leave less room for each. No mark is needed here: LayoutTabs notices that
    // the item size differs from the one the tabs were placed with and starts over.
    if (FitItemSize()) {
        Relayout(PanelSweep::Settled);
    }
    UpdateControl(TRUE);
    return 1;
}

int CDuiTabCtrl::InsertImageItem(int index, int id, const CString& name, const CString& title,
                                 const CString& action, const CString& imagePath, CControlBase* panel,
                                 int frameCount, int outlink, int customWidth) {
    TabItemInfo item;
    // -1 stands for "not given" and means three frames.
    item.nImageCount = frameCount == -1 ? 3 : frameCount;
    if (!imagePath.IsEmpty()) {
        Gdiplus::Image* image = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(imagePath, m_nImageEcm, image) && image != nullptr) {
            TakeItemImage(item, image);
        }
        // The path is kept even when the load failed, so that RefreshSkin tries the file again.
        item.strImageFile = imagePath;
    }
    // The width comes from the first of these that is not 0: the custom width, the tab image's
    // frame, the hover image's frame. It is left in the rectangle, where OwnWidth picks it up.
    const int width =
        customWidth != 0 ? customWidth : (item.nFrameWidth != 0 ? item.nFrameWidth : m_sizeHover.cx);
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + width, m_rc.bottom);
    SetItemFields(item, id, name, title, action, panel, outlink, customWidth);
    return InsertItem(index, std::move(item));
}

int CDuiTabCtrl::InsertCustomItem(int index, int id, const CString& name, const CString& title,
                                  const CString& action, const CString& colorList, CControlBase* panel,
                                  TabCustomType customType, int outlink, int customWidth) {
    TabItemInfo item;
    item.nImageCount = 3;
    item.strCustomColor = colorList;
    item.customType = customType;
    item.nCustomWidth = customWidth;
    // ParseColorList is given the item alone, so the colours, type and width are stored in it
    // first. When it yields an image, the frame size comes from there.
    if (ParseColorList(item) && item.pCustomImage != nullptr) {
        item.nFrameWidth = item.pCustomImage->frameWidth;
        item.nImageHeight = item.pCustomImage->height;
    }
    const int width =
        customWidth != 0 ? customWidth : (item.nFrameWidth != 0 ? item.nFrameWidth : m_sizeHover.cx);
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + width, m_rc.bottom);
    SetItemFields(item, id, name, title, action, panel, outlink, customWidth);
    return InsertItem(index, std::move(item));
}

int CDuiTabCtrl::InsertStripItem(int index, int id, const CString& name, const CString& title,
                                 const CString& action, int stripIndex, CControlBase* panel, int outlink,
                                 int customWidth) {
    TabItemInfo item;
    item.nImageCount = 1;
    item.nImageIndex = stripIndex;
    const int frames = m_nImagePicCount > 0 ? m_nImagePicCount : 1;
    item.nFrameWidth = m_pImage != nullptr ? static_cast<int>(m_pImage->GetWidth()) / frames : 0;
    item.nImageHeight = m_pImage != nullptr ? static_cast<int>(m_pImage->GetHeight()) : 0;
    // Unlike InsertStripTab, this honours a custom width and uses the strip's frame width only
    // when that is 0.
    const int width = customWidth != 0 ? customWidth : item.nFrameWidth;
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + width, m_rc.bottom);
    SetItemFields(item, id, name, title, action, panel, outlink, customWidth);
    return InsertItem(index, std::move(item));
}

int CDuiTabCtrl::InsertResourceItem(int index, int id, const CString& name, const CString& title,
                                    const CString& action, UINT resourceId, CControlBase* panel,
                                    int frameCount, int outlink, int customWidth,
                                    const CString& resourceType) {
    TabItemInfo item;
    item.nImageCount = frameCount == -1 ? 3 : frameCount;
    Gdiplus::Image* image = nullptr;
    // No file path is stored for a resource image, so RefreshSkin passes over it. If the resource
    // cannot be loaded the tab is still inserted, with an own width of 0 unless a custom width was
    // given.
    if (LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) && image != nullptr) {
        TakeItemImage(item, image);
    }
    const int width = customWidth != 0 ? customWidth : item.nFrameWidth;
    item.rc = CRect(m_rc.left, m_rc.top, m_rc.left + width, m_rc.bottom);
    SetItemFields(item, id, name, title, action, panel, outlink, customWidth);
    return InsertItem(index, std::move(item));
}

bool CDuiTabCtrl::HasItemNamed(const CString& name) const {
    // The empty name is never in use, so there can be many unnamed tabs and none of them is found
    // by name.
    return !name.IsEmpty() && m_mapNameCount.count(name.GetString()) != 0;
}

int CDuiTabCtrl::FindItemByName(const CString& name) const {
    // A name no tab has is answered without a walk over the tabs.
    if (!HasItemNamed(name)) {
        return -1;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vecItemInfo[static_cast<size_t>(i)].strName == name) {
            return i;
        }
    }
    return -1;
}

// ---- Deletion --------------------------------------------------------------------------------

void CDuiTabCtrl::EraseItem(int index) {
    // The panel and the name are copied out first because the record holding them is erased below.
    // The index is not checked here; callers must pass a valid one.
    CControlBase* panel = m_vecItemInfo[static_cast<size_t>(index)].pControl;
    const std::wstring name = m_vecItemInfo[static_cast<size_t>(index)].strName.GetString();
    if (const auto found = m_mapNameCount.find(name); found != m_mapNameCount.end() && --found->second == 0) {
        m_mapNameCount.erase(found);
    }
    ForgetPanel(panel);
    m_vecItemInfo.erase(m_vecItemInfo.begin() + index);
    if (index < static_cast<int>(m_vecTabLayout.size())) {
        m_vecTabLayout.erase(m_vecTabLayout.begin() + index);
    }
    // Marking starts one tab earlier because that tab loses its gap when the last tab goes. For
    // index 0 the -1 is clamped to 0.
    MarkTabsChangedFrom(index - 1);
    if (panel != nullptr) {
        // Comes last, when the record is already gone and the saved lists no longer hold the
        // panel, so no later settling can reach it through this control.
        RemoveControl(panel);
    }
}

// Used when a panel leaves as a child and not through its tab. The tab stays in the strip with no
// content, and no pointer to the panel is left behind in the records.
void CDuiTabCtrl::ForgetTabPanel(CControlBase* control) {
    ForgetPanel(control);
    for (TabItemInfo& item : m_vecItemInfo) {
        if (item.pControl == control) {
            item.pControl = nullptr;
        }
    }
}

int CDuiTabCtrl::RemoveControl(CControlBase* control) {
    // The pointers are dropped before the base class removes the control, because the panel may
    // not be usable afterwards.
    ForgetTabPanel(control);
    return CControlBaseFont::RemoveControl(control);
}

bool CDuiTabCtrl::DetachControl(CControlBase* control) {
    ForgetTabPanel(control);
    return CControlBaseFont::DetachControl(control);
}

void CDuiTabCtrl::DeleteItemByName(const CString& name) {
    const int index = FindItemByName(name);
    if (index >= 0) {
        EraseItem(index);
    }
    // Fitted before the layout, since fewer tabs can have more room: at 400 pixels, with 120
    // wanted and a minimum of 60, going from 5 tabs to 4 changes the width from 80 to 100.
    FitItemSize();
    Relayout(PanelSweep::Settled);
}

void CDuiTabCtrl::DeleteItem(int index) {
    if (!ValidIndex(index)) {
        return;
    }
    EraseItem(index);
    FitItemSize();
    Relayout(PanelSweep::Settled);
}

void CDuiTabCtrl::ReplaceChild(CControlBase* oldChild, CControlBase* newChild) {
    UnsettlePanels();
    auto it = std::find(m_vecControl.begin(), m_vecControl.end(), oldChild);
    // When the old panel is not a child, the new one is simply appended and nothing is removed.
    if (it == m_vecControl.end()) {
        AddControl(newChild);
        return;
    }
    // The new panel takes the old one's place; the old one goes the way every
    // removed child goes, so the dialog forgets it as focus or hover control.
    m_vecControl.insert(it, newChild);
    // Passed by pointer and not through the iterator, which the insertion above has invalidated.
    RemoveControl(oldChild);
}

// ---- Layout ----------------------------------------------------------------------------------

bool CDuiTabCtrl::FitItemSize() {
    return Horizontal() ? FitItemWidth() : FitItemHeight();
}

bool CDuiTabCtrl::FitItemWidth() {
    const int count = GetItemCount();
    // Without tabs there is nothing to fit, and the division below would be by 0.
    if (count == 0) {
        return false;
    }
    // The share of one tab: a control 500 wide with paddings of 10 on both sides and 4 tabs gives
    // 480 / 4 = 120.
    const int available = (m_rc.right - m_rc.left - m_nTabLeftPading - m_nTabRightPading) / count;
    return StoreIfChanged(m_nTabItemWidth, FitTabLength(m_nItemWidth, m_nItemWidthMin, available));
}

bool CDuiTabCtrl::FitItemHeight() {
    const int count = GetItemCount();
    if (count == 0) {
        return false;
    }
    const int available = (m_rc.bottom - m_rc.top - m_nTabTopPading - m_nTabBottomPading) / count;
    return StoreIfChanged(m_nTabItemHeight, FitTabLength(m_nItemHeight, m_nItemHeightMin, available));
}

void CDuiTabCtrl::SetItemWidth(int itemWidth, int minWidth, BOOL relayout) {
    m_nItemWidth = itemWidth;
    m_nItemWidthMin = minWidth;
    // The fit stands first in the condition so that the new size is stored even when relayout is
    // FALSE. The tabs then keep their old rectangles until the next layout pass.
    if (FitItemWidth() && relayout) {
        RecalcLayout();
    }
}

void CDuiTabCtrl::SetItemHeight(int itemHeight, int minHeight, BOOL relayout) {
    m_nItemHeight = itemHeight;
    m_nItemHeightMin = minHeight;
    if (FitItemHeight() && relayout) {
        RecalcLayout();
    }
}

void CDuiTabCtrl::MarkTabsChangedFrom(int index) {
    // The mark only moves towards the front, so several changes before a pass keep the earliest
    // one. With a mark of 5, changes at 3 and then at 7 leave 3. The clamp also covers a list that
    // has become shorter.
    m_nTabLayoutFrom = std::clamp(std::min(m_nTabLayoutFrom, index), 0, GetItemCount());
}

CDuiTabCtrl::StripValues CDuiTabCtrl::CurrentStripValues() const {
    StripValues values;
    values.left = m_rc.left;
    values.top = m_rc.top;
    if (Horizontal()) {
        // When every tab keeps its own width, the common width merely holds that of the last tab
        // placed. It is reported as 0, so that tabs of different widths do not look like a change
        // of the strip.
        values.ownWidths = m_nItemWidth == 0 && m_nItemWidthMin == 0;
        values.itemWidth = values.ownWidths ? 0 : m_nTabItemWidth;
        values.tabHeight = m_nTabHeight;
    } else {
        values.tabWidth = m_nTabWidth;
        values.itemHeight = m_nTabItemHeight;
    }
    return values;
}

// Works out the sizes a pass from the first tab would have reached after this tab, without running
// it. With a tab height of 0 and a first shown tab whose image is 32 high, the height is 32.
CDuiTabCtrl::StripValues CDuiTabCtrl::ValuesAfter(const TabLayoutState& state) const {
    StripValues values = CurrentStripValues();
    // A size still 0 is taken from the first shown tab.
    if (state.anyShown) {
        if (Horizontal()) {
            values.tabHeight = values.tabHeight != 0 ? values.tabHeight : state.firstImageHeight;
        } else {
            values.itemHeight = values.itemHeight != 0 ? values.itemHeight : state.firstImageHeight;
            values.tabWidth = values.tabWidth != 0 ? values.tabWidth : state.firstOwnWidth;
        }
    }
    return values;
}

int CDuiTabCtrl::OwnWidth(const TabItemInfo& item) const {
    // Before the first layout the rectangle holds the width chosen by the insertion, later the
    // width laid out last. A hidden tab's rectangle is emptied, so once shown again the tab starts
    // from its frame width.
    return item.rc.IsRectEmpty() ? item.nFrameWidth : item.rc.Width();
}

// The saved state of a tab holds where the next one starts, the sizes taken from the first shown
// tab and the last own width. With five tabs and a mark of 4, the pass starts at the position
// saved with tab 3 and places just the last tab. Any doubt about the earlier tabs sends it back to
// tab 0.
void CDuiTabCtrl::LayoutTabs() {
    const int count = GetItemCount();
    if (static_cast<int>(m_vecTabLayout.size()) != count) {
        m_vecTabLayout.assign(static_cast<size_t>(count), TabLayoutState{});
        m_nTabLayoutFrom = 0;
    }
    // A pass from the first tab would leave the tabs before the first
    // changed one as they are when every shown tab among them was laid out
    // with the values the pass reaches there: resume after them. (Every tab
    // laid out again at each insertion costs a pass per tab.)
    int first = std::clamp(m_nTabLayoutFrom, 0, count);
    TabLayoutState carried;
    CPoint cursor(m_rc.left + m_nTabLeftPading, m_rc.top + m_nTabTopPading);
    if (first > 0) {
        const TabLayoutState& before = m_vecTabLayout[static_cast<size_t>(first - 1)];
        const StripValues reached = ValuesAfter(before);
        // Resuming needs the same strip corner and, if a tab was shown, the same sizes as those
        // the earlier tabs were placed with. When all tabs before are hidden the sizes do not
        // matter, because no rectangle depends on them.
        if (m_bStripSeenValid && reached.left == m_stripSeen.left && reached.top == m_stripSeen.top &&
            (!before.anyShown || reached == m_stripSeen)) {
            carried = before;
            cursor = before.next;
            // The skipped tabs would have left these values in the members, and LayoutTab reads
            // them for the tabs that follow. With own widths this also replaces the 0 that
            // FitItemWidth stores when no item width is set.
            if (before.anyShown && Horizontal()) {
                m_nTabHeight = reached.tabHeight;
                if (reached.ownWidths) {
                    m_nTabItemWidth = before.lastOwnWidth;
                }
            } else if (before.anyShown) {
                m_nTabWidth = reached.tabWidth;
                m_nTabItemHeight = reached.itemHeight;
            }
        } else {
            first = 0;
        }
    }
    // No shown tab is carried over, so the record of the values used starts afresh with this pass.
    if (!carried.anyShown) {
        m_bStripSeenValid = true;
        m_bStripSeenAny = false;
    }
    int unsettled = count;
    for (int i = first; i < count; ++i) {
        TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(i)];
        if (item.bVisible) {
            const int own = OwnWidth(item);
            LayoutTab(i, cursor);
            // A tab whose own width the next pass reads otherwise (its
            // rectangle came out empty, or the item width replaced its own)
            // is laid out again by that pass.
            if (OwnWidth(item) != own) {
                unsettled = std::min(unsettled, i);
            }
            const StripValues seen = CurrentStripValues();
            // The first shown tab sets the reference, after LayoutTab has filled in sizes that
            // were 0. A later tab can still differ: if the first image has height 0 and the second
            // 32, the height changes on the way. The record is then invalid and the next pass
            // starts at tab 0.
            if (!m_bStripSeenAny) {
                m_stripSeen = seen;
                m_bStripSeenAny = true;
            } else if (!(seen == m_stripSeen)) {
                m_bStripSeenValid = false;
            }
            if (!carried.anyShown) {
                carried.firstImageHeight = item.nImageHeight;
                carried.firstOwnWidth = own;
            }
            carried.anyShown = true;
            carried.lastOwnWidth = own;
        } else {
            LayoutTab(i, cursor);
        }
        // Stored for hidden tabs too, with the position unchanged, so that a later pass can resume
        // after any tab.
        carried.next = cursor;
        m_vecTabLayout[static_cast<size_t>(i)] = carried;
    }
    // Equal to the count when everything is settled, so a further pass with unchanged values
    // places no tab.
    m_nTabLayoutFrom = unsettled;
}

void CDuiTabCtrl::LayoutTab(int index, CPoint& cursor) {
    const int count = GetItemCount();
    TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(index)];
    const bool hasSeparator = static_cast<size_t>(index) < m_vecRcSeperator.size();
    // A hidden tab takes no room: its rectangles are emptied and the position does not move.
    if (!item.bVisible) {
        item.rc.SetRectEmpty();
        item.rcButton.SetRectEmpty();
        if (hasSeparator) {
            m_vecRcSeperator[static_cast<size_t>(index)].SetRectEmpty();
        }
        return;
    }
    int& x = cursor.x;
    int& y = cursor.y;
    if (Horizontal()) {
        const int own = OwnWidth(item);
        if (m_nItemWidth == 0 && m_nItemWidthMin == 0) {
            m_nTabItemWidth = own;
        }
        // A size left at 0 is filled from this tab and then holds for the tabs after it, so the
        // first shown tab with an image height decides for the strip.
        if (m_nTabHeight == 0) {
            m_nTabHeight = item.nImageHeight;
        }
        item.rc = CRect(x, y, x + m_nTabItemWidth, y + m_nTabHeight);
        // Added in 64 bits and then clamped, so that very large sizes from a layout cannot
        // overflow the running position.
        x = ClampPosCoordinate(std::int64_t{x} + m_nTabItemWidth);
    } else {
        const int own = OwnWidth(item);
        if (m_nTabItemHeight == 0) {
            m_nTabItemHeight = item.nImageHeight;
        }
        if (m_nTabWidth == 0) {
            m_nTabWidth = own;
        }
        item.rc = CRect(x, y, x + m_nTabWidth, y + m_nTabItemHeight);
        y = ClampPosCoordinate(std::int64_t{y} + m_nTabItemHeight);
    }
    // A gap follows each tab but the last in the list. A separator image takes precedence, and
    // "space" counts only without one. The separator is placed where the tab ends, before the
    // position moves on past it.
    if (index != count - 1) {
        if (m_pImageSeperator != nullptr) {
            if (hasSeparator) {
                m_vecRcSeperator[static_cast<size_t>(index)] =
                    CRect(x, y, x + m_sizeSeperator.cx, y + m_sizeSeperator.cy);
            }
            if (Horizontal()) {
                x = ClampPosCoordinate(std::int64_t{x} + m_sizeSeperator.cx);
            } else {
                y = ClampPosCoordinate(std::int64_t{y} + m_sizeSeperator.cy);
            }
        } else if (m_nSpace > 0) {
            if (Horizontal()) {
                x = ClampPosCoordinate(std::int64_t{x} + m_nSpace);
            } else {
                y = ClampPosCoordinate(std::int64_t{y} + m_nSpace);
            }
        }
    }
    if (m_pImageTabBtn != nullptr) {
        // The default place is 3 pixels from the tab's right edge and 6 from its top: a tab of 120
        // with a button of 16 gives 101. With "tabbtnpos" the values are resolved against the
        // tab's own size.
        int left = item.rc.Width() - 3 - m_sizeTabBtn.cx;
        int top = 6;
        if (m_nTabBtnPosCount >= 2) {
            const int spanX = Horizontal() ? m_nTabItemWidth : m_nTabWidth;
            const int spanY = Horizontal() ? m_nTabHeight : m_nTabItemHeight;
            left = ResolvePosItem(m_posTabBtn[0], 0, spanX);
            top = ResolvePosItem(m_posTabBtn[1], 0, spanY) + 3;
        }
        // The button's rectangle counts from the control's corner, while the tab's is in the
        // coordinates of m_rc. With the control at 50, the tab at 170 and an offset of 101, the
        // button starts at 221. Hit tests and drawing have to respect the difference.
        const int bx = item.rc.left - m_rc.left + left;
        const int by = item.rc.top - m_rc.top + top;
        item.rcButton = CRect(bx, by, bx + m_sizeTabBtn.cx, by + m_sizeTabBtn.cy);
    }
}

void CDuiTabCtrl::FixSelection() {
    const int count = GetItemCount();
    // Acts only on an index past the end, as left by a deletion or by hidden tabs at the end. It
    // takes the last tab that is visible and no out-link, or -1 when there is none.
    if (m_nDownItem >= count) {
        m_nDownItem = -1;
        for (int i = count - 1; i >= 0; --i) {
            const TabItemInfo& item = m_vecItemInfo[static_cast<size_t>(i)];
            if (item.bVisible && !item.bOutLink) {
                m_nDownItem = i;
                break;
            }
        }
    }
    if (m_nHoverItem >= count) {
        m_nHoverItem = -1;
    }
}

void CDuiTabCtrl::UnsettlePanels() {
    // The three members belong together: "settled" means that every panel is hidden except those
    // in the list and the one shown last. Without that knowledge the next ShowSelectedPanel goes
    // over every tab.
    m_bPanelsSettled = false;
    m_vecUnsettledPanels.clear();
    m_pShownPanel = nullptr;
}

void CDuiTabCtrl::ForgetPanel(CControlBase* panel) {
    if (panel == nullptr) {
        return;
    }
    if (m_pShownPanel == panel) {
        m_pShownPanel = nullptr;
    }
    // Tabs are most often taken out last first, as they were added; the
    // next settling empties the list.
    const auto found = std::find(m_vecUnsettledPanels.rbegin(), m_vecUnsettledPanels.rend(), panel);
    if (found != m_vecUnsettledPanels.rend()) {
        // The base of a reverse iterator points one element further on, so stepping ahead by one
        // first gives the forward iterator of the very element found.
        m_vecUnsettledPanels.erase(std::next(found).base());
    }
}

void CDuiTabCtrl::ShowSelectedPanel(BOOL giveFocus, PanelSweep sweep) {
    CControlBase* selected =
        ValidIndex(m_nDownItem) ? m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl : nullptr;
    // The short way visits just the panels whose state is not known to be hidden, so adding many
    // tabs does not cost a walk over all of them each time. It is correct only as long as the
    // settled record is.
    if (sweep == PanelSweep::Settled && m_bPanelsSettled) {
        // Hidden already, but for the panels of new tabs and the one shown
        // last.
        for (CControlBase* panel : m_vecUnsettledPanels) {
            if (panel != selected) {
                panel->SetControlVisible(FALSE);
            }
        }
        if (m_pShownPanel != nullptr && m_pShownPanel != selected) {
            m_pShownPanel->SetControlVisible(FALSE);
        }
        if (selected != nullptr) {
            // While the control reads its tab nodes, the panel it showed last
            // stands as it left it: showing it again would go over its
            // content once more for every tab read.
            if (m_nReadingTabs == 0 || selected != m_pShownPanel || !selected->GetVisible()) {
                selected->SetControlVisible(TRUE);
            }
            if (giveFocus) {
                selected->SetWindowFocus();
            }
        }
    } else {
        // The long way sets every panel whatever the record says, which repairs a state that other
        // code has changed.
        for (int i = 0; i < GetItemCount(); ++i) {
            CControlBase* panel = m_vecItemInfo[static_cast<size_t>(i)].pControl;
            if (panel == nullptr) {
                continue;
            }
            if (i == m_nDownItem) {
                panel->SetControlVisible(TRUE);
                if (giveFocus) {
                    panel->SetWindowFocus();
                }
            } else {
                panel->SetControlVisible(FALSE);
            }
        }
    }
    // Both ways end in the same known state: everything hidden but the selected tab's panel, if
    // there is one.
    m_bPanelsSettled = true;
    m_vecUnsettledPanels.clear();
    m_pShownPanel = selected;
}

void CDuiTabCtrl::RecalcLayout() {
    // "Every" concerns the panels alone; the tabs are still laid out from the first changed one.
    Relayout(PanelSweep::Every);
}

void CDuiTabCtrl::Relayout(PanelSweep sweep) {
    LayoutTabs();
    // Has to run before the panels are settled, because ShowSelectedPanel goes by the selected
    // index. With "focus" set, each relayout also hands the focus to the selected panel.
    FixSelection();
    ShowSelectedPanel(m_bFocus ? TRUE : FALSE, sweep);
    UpdateControl(TRUE);
}

void CDuiTabCtrl::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    // The fit reads the new rectangle, so the base class stores it first. The fit's result is not
    // needed, as the tabs are laid out in any case.
    MarkTabsChangedFrom(0);
    FitItemSize();
    LayoutTabs();
    UpdateControl(TRUE);
}

void CDuiTabCtrl::SetVisible(BOOL visible) {
    for (int i = 0; i < GetItemCount(); ++i) {
        CControlBase* panel = m_vecItemInfo[static_cast<size_t>(i)].pControl;
        if (panel != nullptr) {
            panel->SetVisible(visible && i == m_nDownItem ? TRUE : FALSE);
        }
    }
    // Every panel but the selected tab's is hidden now.
    m_bPanelsSettled = true;
    m_vecUnsettledPanels.clear();
    // After a call with FALSE this names a panel that is hidden as well. ShowSelectedPanel
    // therefore asks the panel whether it is visible before it skips showing it.
    m_pShownPanel =
        ValidIndex(m_nDownItem) ? m_vecItemInfo[static_cast<size_t>(m_nDownItem)].pControl : nullptr;
}

void CDuiTabCtrl::RefreshSkin() {
    for (TabItemInfo& item : m_vecItemInfo) {
        // Only images loaded from a file are read again here; strip, custom and resource tabs have
        // no path.
        if (item.strImageFile.IsEmpty()) {
            continue;
        }
        // The old image goes first, so a file that can no longer be loaded leaves the tab without
        // one. The path stays, and the next refresh tries again.
        item.pImage.reset();
        Gdiplus::Image* image = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(item.strImageFile, m_nImageEcm, image) && image != nullptr) {
            item.pImage.reset(image);
        }
    }
    CControlBaseFont::RefreshSkin();
}
