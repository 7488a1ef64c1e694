// CDuiPanel: construction, attributes, loading of children and layout files,
// child events, visibility, and the host interface.

#include "ui/toolkit/DuiPanel.h"

#include <algorithm>

#include "platform/string/Numeric.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiPanelChildNodes.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// Nothing refers to this object by name; constructing it at static initialisation is what enters
// the panel in the built-in control table.
DuiControlRegistration<CDuiPanel> g_panelSlot(DuiControlTable::Builtin);

// The innermost child-node scope alive on this thread.
thread_local CDuiPanelChildNodeScope* t_childNodeScope = nullptr;

}  // namespace

thread_local DuiPanelLoadingChild g_duiPanelLoadingChild;

// The live scopes form a linked stack per thread. The initialiser list saves the current head in
// m_pOuter before the body replaces it, so the scopes must end in the reverse order of their
// creation, on the same thread, as local objects do.
CDuiPanelChildNodeScope::CDuiPanelChildNodeScope(const CDuiPanel* panel,
                                                 std::function<void(DuiXmlNode)> observer)
    : m_pPanel(panel), m_observer(std::move(observer)), m_pOuter(t_childNodeScope) {
    t_childNodeScope = this;
}

CDuiPanelChildNodeScope::~CDuiPanelChildNodeScope() {
    t_childNodeScope = m_pOuter;
}

// Searches from the innermost scope outwards and stops at the first one made for this panel.
// Scopes of other panels are passed over, so a nested panel's children never reach the observer of
// the container around it; without a matching scope the node is dropped.
void CDuiPanelChildNodeScope::Observe(const CDuiPanel* panel, DuiXmlNode child) {
    for (CDuiPanelChildNodeScope* scope = t_childNodeScope; scope != nullptr; scope = scope->m_pOuter) {
        if (scope->m_pPanel == panel) {
            scope->m_observer(child);
            return;
        }
    }
}

// The bars are added before anything else, so they take positions 0 and 1 of the child list.
// OnLButtonDown relies on that when it tests the first two children for a press on a bar.
CDuiPanel::CDuiPanel(HWND hWnd, CDuiObject* parent)
    : CControlBaseFont(hWnd, parent), m_nXmlDepth(DuiSystem::GetXmlChildDepth()) {
    m_pVScroll = new CDuiScrollVertical(hWnd, this, kVerticalBarId, CRect(0, 0, 0, 0), TRUE);
    AddControl(m_pVScroll);
    m_pHScroll = new CDuiScrollHorizontal(hWnd, this, kHorizontalBarId, CRect(0, 0, 0, 0), TRUE);
    AddControl(m_pHScroll);
    m_bDblClk = TRUE;
}

CDuiPanel::~CDuiPanel() {
    // The handler goes first, while the panel and its children are still whole.
    if (m_pDuiHandler != nullptr) {
        DuiSystem::RemoveDuiHandler(m_pDuiHandler);
        m_pDuiHandler = nullptr;
    }
    // The children (the scroll bars among them) go with the control base; the
    // bars must not be reached through these fields on the way.
    m_pVScroll = nullptr;
    m_pHScroll = nullptr;
}

BOOL CDuiPanel::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"div") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

// ---- Attributes --------------------------------------------------------------------------

HRESULT CDuiPanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The base has the first say: a name it takes never reaches the tests below. E_FAIL stands for
    // not taken here, and the same value at the end tells the caller that the panel does not know
    // the name either.
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"img-scroll") {
        return SetScrollImage(m_pVScroll, value, loading);
    }
    if (name == L"img-scrollh") {
        return SetScrollImage(m_pHScroll, value, loading);
    }
    if (name == L"scroll-width") {
        // Only stores the width. The bars move to it at the next SetControlRect.
        m_nScrollWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"xml") {
        return SetXmlFile(value, loading);
    }
    if (name == L"scroll") {
        // Text without a leading number parses to 0, which keeps wheel scrolling off;
        // PlaceChildren then reports no overflow, however large the virtual size is.
        m_nWheelScroll = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"swap") {
        // Accepts a positive number or the exact word: "1" and "true" turn it on, while "0", "-1"
        // and "True" turn it off.
        m_bDropTarget = (StrToIntW(value.GetString()) > 0 || value == L"true") ? TRUE : FALSE;
        return 1;
    }
    if (name == L"handler") {
        return BindHandler(value, loading);
    }
    if (name == L"virtual-height") {
        // Stored without placing anything. The bars take up the new size in UpdateScrollBars,
        // which runs at the end of LoadChildren and at each SetControlRect.
        m_nVirtualHeight = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"virtual-width") {
        m_nVirtualWidth = ParseLayoutNumber(value);
        return 1;
    }
    if (name == L"normal_scroll_skin") {
        // Zero leaves the present skin alone; it does not take back one already applied. As
        // attributes apply in document order, a "scroll-width" after this one replaces the width
        // of 10, and one before it is overwritten.
        if (_wtoi(value.GetString()) != 0) {
            ApplyNormalScrollSkin();
        }
        return LoadingResult(loading);
    }
    if (name == L"toast-rect") {
        m_strToastRect = value;
        ParseDuiString(m_strToastRect);
        return 1;
    }
    if (name == L"arrow-up") {
        m_pVScroll->SetArrowUpImage(value);
        return LoadingResult(loading);
    }
    if (name == L"arrow-down") {
        m_pVScroll->SetArrowDownImage(value);
        return LoadingResult(loading);
    }
    return E_FAIL;
}

HRESULT CDuiPanel::SetScrollImage(CDuiScroll* bar, const CString& value, BOOL loading) {
    // An empty value, a reference that does not resolve and an image that does not load all end in
    // E_FAIL, which SetAttribute passes on to its caller.
    if (bar == nullptr || value.IsEmpty()) {
        return E_FAIL;
    }
    CString reference;
    if (!DuiSystem::ResolveImageReference(value, reference)) {
        return E_FAIL;
    }
    if (!bar->LoadImageText(reference)) {
        return E_FAIL;
    }
    return LoadingResult(loading);
}

void CDuiPanel::ApplyNormalScrollSkin() {
    SetScrollImage(m_pVScroll, L"skin:IDB_SCROLL_V_NORMAL", TRUE);
    m_pVScroll->SetArrowUpImage(L"skin:IDB_SCROLL_ARROW_UP");
    m_pVScroll->SetArrowDownImage(L"skin:IDB_SCROLL_ARROW_DOWN");
    SetScrollImage(m_pHScroll, L"skin:IDB_SCROLL_H_NORMAL", TRUE);
    m_pHScroll->SetArrowDownImage(L"skin:IDB_SCROLL_ARROW_R");
    m_pHScroll->SetArrowUpImage(L"skin:IDB_SCROLL_ARROW_L");
    // The width must be set before SetControlRect, which places the bars by it: with the panel's
    // right edge at 300 the vertical bar then spans 290 to 300, where the default width of 8 gave
    // 292 to 300.
    m_nScrollWidth = 10;
    SetControlRect(m_rc.left, m_rc.top, m_rc.right, m_rc.bottom);
}

void CDuiPanel::SetScrollArrowSize(int length) {
    m_pVScroll->SetArrowLength(length);
    m_pHScroll->SetArrowLength(length);
}

HRESULT CDuiPanel::BindHandler(const CString& name, BOOL loading) {
    if (name.IsEmpty()) {
        return E_FAIL;
    }
    // Without an owning CDlgBase nothing is bound, yet the result is the same as after a binding;
    // only an empty name gives E_FAIL.
    if (auto* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(TRUE))) {
        dialog->CreatePanelHandler(this, name);
    }
    return LoadingResult(loading);
}

// ---- Loading ------------------------------------------------------------------------------

int CDuiPanel::Load(DuiXmlNode element) {
    // The handler is bound once the children exist, wherever the attribute
    // stands; every other attribute applies in document order.
    CString handler;
    for (DuiXmlNode attribute = element.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        const CString name = attribute.Name();
        if (name == L"handler") {
            handler = attribute.Value();
        } else {
            // An "xml" attribute calls Load again from here, through SetXmlFile, with the root of
            // the layout file. The children of that file therefore come before the inline children
            // of this element, its handler is bound before the one kept here, and attributes
            // standing after "xml" override those of the file's root.
            SetAttribute(name, attribute.Value(), TRUE);
        }
    }
    if (element.IsValid()) {
        LoadChildren(CRect(m_rc), element);
    }
    if (!handler.IsEmpty()) {
        // Goes through SetAttribute rather than straight to BindHandler, so the base and derived
        // classes see this name as they see the others.
        SetAttribute(L"handler", handler, TRUE);
    }
    return 1;
}

void CDuiPanel::LoadChildren(const CRect&, DuiXmlNode node) {
    if (node.IsValid()) {
        // With a virtual size the panel is placed once its first child is in,
        // so that every later child loads against the content area as it
        // would otherwise, and once more after the last; placing it (and so
        // every child before) at each child cost n * n for n children.
        enum class Placing { None, First, Pending } placing = Placing::None;
        // The depth at which the walk reports direct children. Nodes inside a version gate are
        // reported deeper: entered at depth 3, direct children come at 4 and gated ones at 5 or
        // more, so the comparison below keeps the latter from the observer while they still load
        // as children.
        const int childDepth = DuiSystem::GetXmlChildDepth() + 1;
        DuiSystem::ForEachXmlChild(node, [this, &placing, childDepth](DuiXmlNode child) {
            if (DuiSystem::GetXmlChildDepth() == childDepth) {
                CDuiPanelChildNodeScope::Observe(this, child);  // not the children of a version gate
            }
            // LoadChildNode returns nothing, so growth of the two lists is the sign that a child
            // was made. An unknown tag leaves the sum unchanged and must not count as the first
            // child.
            const std::size_t before = m_vecControl.size() + m_vecArea.size();
            LoadChildNode(child);
            if (m_vecControl.size() + m_vecArea.size() == before ||
                (m_nVirtualHeight <= 0 && m_nVirtualWidth <= 0)) {
                return;
            }
            // With three children the first is placed at once, the second and third only set
            // Pending, and one placing follows the walk: two in all. A single child stays at First
            // and needs no second placing.
            if (placing == Placing::None) {
                OnPositionChange();
                placing = Placing::First;
            } else {
                placing = Placing::Pending;
            }
        });
        if (placing == Placing::Pending) {
            OnPositionChange();
        }
        // Needed even when no child was made, because the attributes may have set a virtual size
        // since the bars were last updated.
        UpdateScrollBars();
    }
    // Until this is set, OnControlUpdate records no repaint requests for children. It stays set
    // afterwards, so when inline children follow an "xml" layout it is already TRUE while they
    // load, and g_duiPanelLoadingChild alone keeps the loading child out of the record.
    m_bChildrenLoaded = TRUE;
}

void CDuiPanel::LoadChildNode(DuiXmlNode node) {
    if (!node.IsValid()) {
        return;
    }
    const CString tag = node.Name();
    HWND window = nullptr;
    if (!FindOwningWindow(window)) {
        return;
    }
    // A tag that yields no control is skipped without a log entry, and its siblings still load.
    CControlBase* control = DuiSystem::CreateControlByName(tag.GetString(), window, this);
    if (control == nullptr) {
        return;
    }
    // Not in the child list while it loads: its reports need no walk of it.
    const DuiPanelLoadingChild outer = g_duiPanelLoadingChild;
    // The record is saved and put back because the child may itself be a panel that runs this
    // method for its own children; once they are in, the record must name the outer child again.
    g_duiPanelLoadingChild = DuiPanelLoadingChild{this, control};
    control->Load(node);
    g_duiPanelLoadingChild = outer;
    // Area controls go to a list of their own: they lie fixed in the window, while the other
    // children, apart from the bars, move with the scrolled content.
    if (control->IsClassName(L"area")) {
        AddAreaControl(control);
    } else {
        AddControl(control);
    }
}

HRESULT CDuiPanel::SetXmlFile(const CString& name, BOOL loading) {
    if (name.IsEmpty()) {
        return E_FAIL;
    }
    const CDuiXmlInclude include(name);
    DuiXmlDocument document;
    // A refused include stops here before the file is read. The include object lives until the
    // function returns, so it also spans the nested Load below.
    if (include.IsAllowed() && DuiSystem::Instance()->LoadXmlFile(document, name)) {
        m_strXmlFile = name;
        const DuiXmlNode root = document.Child(L"div");
        if (root.IsValid()) {
            Load(root);
        }
    }
    return LoadingResult(loading);
}

bool CDuiPanel::LoadXmlFile(const CString& name) {
    const CDuiXmlInclude include(name);
    if (!include.IsAllowed()) {
        return false;  // the refusal tells of itself
    }
    DuiXmlDocument document;
    if (!DuiSystem::Instance()->LoadXmlFile(document, name)) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed", name);
        return false;
    }
    // The name is kept as soon as the file is read, so it stays changed even if the root turns out
    // to be missing. For "layout_split_01_trade", GetLayoutFile then answers "layout_split_01".
    m_strXmlFile = name == kTradeSplitLayout ? CString(kTradeSplitStoredAs) : name;
    const DuiXmlNode root = document.Child(L"div");
    if (!root.IsValid()) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                            name);
        return false;
    }
    // The panel's own Load returns 1 in every case; a 0 can come only from an override.
    if (Load(root) == 0) {
        DuiSystem::LogEvent(DuiLogger::LevelError, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                            name);
        return false;
    }
    return true;
}

// ---- Events ---------------------------------------------------------------------------------

LRESULT CDuiPanel::OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MSG_SCROLL_CHANGE) {
        // A bar moved: the content shows at another offset.
        UpdateControl(TRUE, FALSE);
        // The bar's child id tells the handler which direction moved: 1 is vertical, 2 horizontal.
        // OnControlScroll sends the same message with 1 for the wheel.
        CallDuiHandler(MSG_SCROLL_CHANGE, wParam, static_cast<LPARAM>(childId));
    }
    return OnControlEvent(childId, message, wParam, lParam);
}

LRESULT CDuiPanel::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only direct children are searched, not the area controls, and the first match ends the
    // search whatever it returns. The bars stand first, so a later child with id 1 or 2 would not
    // be reached.
    for (CControlBase* child : m_vecControl) {
        if (static_cast<UINT>(child->GetID()) == id) {
            return child->OnControlEvent(id, message, wParam, lParam);
        }
    }
    return CControlBaseFont::OnControlEvent(id, message, wParam, lParam);
}

// ---- Visibility and enabling -----------------------------------------------------------------

void CDuiPanel::SetVisible(BOOL visible) {
    StoreVisible(visible);
    SetWindowVisible(visible);
}

// The argument is ignored: each child is given its own visibility, so one hidden by itself stays
// hidden when the panel is shown.
void CDuiPanel::SetWindowVisible(BOOL) {
    for (CControlBase* child : m_vecControl) {
        // An edit's own window shows only when the edit takes the focus.
        child->SetWindowVisible(child->IsClassName(L"edit") ? FALSE : child->IsControlVisible());
    }
}

void CDuiPanel::SetDisable(BOOL disabled) {
    m_bIsDisable = disabled;
    // The flag replaces each child's own state, the bars included: enabling the panel also enables
    // a child that was disabled on its own.
    for (CControlBase* child : m_vecControl) {
        child->SetDisable(disabled);
    }
}

// ---- Host interface ---------------------------------------------------------------------------

void CDuiPanel::DetachFromParent() {
    if (auto* parent = dynamic_cast<CControlBase*>(m_pParent)) {
        parent->DetachControl(this);
    } else if (auto* dialog = dynamic_cast<CDlgBase*>(m_pParent)) {
        // The panel does not know which of the dialog's four lists holds it, so all are cleaned; a
        // list without it is left unchanged. This only unlinks the panel, and deleting it remains
        // with the caller.
        for (auto* list : {&dialog->GetBodyControls(), &dialog->GetBodyAreaControls(),
                           &dialog->GetBaseControls(), &dialog->GetBaseAreaControls()}) {
            list->erase(std::remove(list->begin(), list->end(), this), list->end());
        }
    }
}

// Answers each interface id with the same pointer and does not raise the count. A holder that will
// call Release has to call AddRef itself.
HRESULT CDuiPanel::XDuiPanel::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = static_cast<IDuiHostWnd*>(this);
    }
    return S_OK;
}

ULONG CDuiPanel::XDuiPanel::AddRef() {
    return static_cast<ULONG>(++m_nRefCount);
}

ULONG CDuiPanel::XDuiPanel::Release() {
    // The count is copied to a local because the member is gone once the panel is deleted, and the
    // return below still needs it. One AddRef brings it to 1 and the matching Release to 0, which
    // deletes the panel.
    const LONG count = --m_nRefCount;
    if (count == 0) {
        // The interface lives inside the panel: nothing of it after this.
        CDuiPanel* panel = m_pPanel;
        DuiSystem::LogEvent(DuiLogger::LevelDebug, L"CDuiPanel::XDuiPanel::Release delete panel %s",
                            panel->GetName());
        // The order matters: the area is invalidated while the panel still hangs on its parent,
        // then the parent forgets it, and the deletion comes last so that no list keeps a dangling
        // pointer.
        const RECT area = panel->GetRect();
        panel->InvalidateRect(&area, TRUE);  // what it covered shows again
        panel->DetachFromParent();
        delete panel;
    }
    return static_cast<ULONG>(count);
}

CString CDuiPanel::XDuiPanel::GetAppName() {
    // Read by key at each call, like the other application values below; nothing is cached in the
    // interface.
    return DuiSystem::Instance()->GetString(L"APP_NAME");
}

CString CDuiPanel::XDuiPanel::GetExePath() {
    return DuiSystem::GetExePath();
}

CString CDuiPanel::XDuiPanel::GetAppVersion() {
    return DuiSystem::Instance()->GetString(L"APP_VER");
}

int CDuiPanel::XDuiPanel::GetLanguage() {
    return static_cast<int>(DuiSystem::Instance()->GetLanguageId());
}

CString CDuiPanel::XDuiPanel::GetAppRegistry() {
    return DuiSystem::Instance()->GetConfig(L"APP_REGISTRY");
}

CString CDuiPanel::XDuiPanel::GetAppCopyright() {
    return DuiSystem::Instance()->GetString(L"APP_COPYRIGHT");
}

CString CDuiPanel::XDuiPanel::GetAppUrlHome() {
    return DuiSystem::Instance()->GetString(L"APP_URL_HOME");
}

CString CDuiPanel::XDuiPanel::GetAppUrlDownload() {
    return DuiSystem::Instance()->GetString(L"APP_URL_DOWNLOAD");
}

int CDuiPanel::XDuiPanel::GetTemplateId() {
    return static_cast<int>(DuiSystem::Instance()->GetAppResourceId());
}

int CDuiPanel::XDuiPanel::GetSkinSetting(int& kind, int& picture, COLORREF& colour, CString& file) {
    return DuiSystem::GetSkinSetting(kind, picture, colour, file);
}

int CDuiPanel::XDuiPanel::SetSkinSetting(int kind, int picture, COLORREF colour, LPCTSTR file) {
    return DuiSystem::SetSkinSetting(kind, picture, colour, CString(file != nullptr ? file : L""));
}

void CDuiPanel::XDuiPanel::ClientToScreen(POINT* point) {
    if (point != nullptr) {
        // Converts the point in place. Naming CControlBase calls that version directly, so an
        // override in a class derived from the panel is not used; the window and tooltip calls
        // below do the same.
        m_pPanel->CControlBase::ClientToScreen(*point);
    }
}

HWND CDuiPanel::XDuiPanel::GetHWND() {
    return m_pPanel->CControlBase::GetHWND();
}

void CDuiPanel::XDuiPanel::SetTooltip(int, LPCTSTR text, const RECT& rect, int width) {
    // The control id is ignored: the panel itself is passed as the tooltip's control, and a null
    // text becomes an empty one.
    m_pPanel->ShowTooltip(m_pPanel, CString(text != nullptr ? text : L""), CRect(rect), FALSE, width);
}

void CDuiPanel::XDuiPanel::ClearTooltip() {
    m_pPanel->CControlBase::ClearTooltip();
}

void CDuiPanel::XDuiPanel::SetTooltipOwnerId(int id) {
    m_pPanel->CControlBase::SetTooltipOwnerId(id);
}

int CDuiPanel::XDuiPanel::GetTooltipOwnerId() {
    return m_pPanel->CControlBase::GetTooltipOwnerId();
}
