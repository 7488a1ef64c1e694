// CDuiTreeCtrl: records, attributes, XML loading, the operations that build
// the tree and the node layout.

#include "ui/containers/DuiTreeCtrl.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/containers/DuiImageValue.h"
#include "ui/containers/DuiRowXml.h"
#include "ui/controls/DuiScrollHorizontal.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"

using namespace DuiRowXml;

namespace {

DuiControlRegistration<CDuiTreeCtrl> g_treeSlot(DuiControlTable::Builtin);

}  // namespace

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* parent) : CDuiPanel(hWnd, parent) {
    m_strFontTitle = DuiSystem::GetDefaultFont(CString());
    m_bDblClk = TRUE;
    m_pVScroll->SetVisible(FALSE);
    m_pHScroll->SetVisible(FALSE);
}

// The hosted controls go with the tree's children.
CDuiTreeCtrl::~CDuiTreeCtrl() = default;

BOOL CDuiTreeCtrl::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"treectrl") {
        return TRUE;
    }
    return CDuiPanel::IsClassName(className);
}

const TreeColumnInfo* CDuiTreeCtrl::GetColumnInfo(int column) const {
    return column >= 0 && column < GetColumnCount() ? &m_vecColumns[column] : nullptr;
}

const TreeNodeInfo* CDuiTreeCtrl::GetNodeAt(int index) const {
    return index >= 0 && index < GetNodeCount() ? &m_vecNodes[index] : nullptr;
}

int CDuiTreeCtrl::ContentWidth() const {
    return (m_rc.right - m_rc.left) - m_nScrollWidth;
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiTreeCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const auto colour = [&value](CColor& target) {
        target = ParseColor(value, 0);
        return 1;
    };
    if (name == L"img-sep")
        return SetSepImage(value, loading);
    if (name == L"img-check")
        return SetCheckImage(value, loading);
    if (name == L"img-collapse")
        return SetCollapseImage(value, loading);
    if (name == L"img-toggle")
        return SetToggleImage(value, loading);
    if (name == L"font-title") {
        if (!ReadTitleFont(value, m_strFontTitle, m_nFontTitleWidth, m_fontTitleStyle)) {
            return E_FAIL;
        }
        return loading ? 1 : 0;
    }
    if (name == L"crtext")
        return colour(m_clrText);
    if (name == L"crhover")
        return colour(m_clrTextHover);
    if (name == L"crpush")
        return colour(m_clrTextDown);
    if (name == L"crtitle")
        return colour(m_clrTitle);
    if (name == L"crsep")
        return colour(m_clrSeperator);
    if (name == L"crrowhover")
        return colour(m_clrRowHover);
    if (name == L"crrowcurrent")
        return colour(m_clrRowCurrent);
    static const struct {
        const wchar_t* name;
        int CDuiTreeCtrl::*field;
    } kIntegers[] = {
        {L"row-height", &CDuiTreeCtrl::m_nRowHeight},   {L"header-height", &CDuiTreeCtrl::m_nHeaderHeight},
        {L"left-pos", &CDuiTreeCtrl::m_nLeftPos},       {L"wrap", &CDuiTreeCtrl::m_bTextWrap},
        {L"down-row", &CDuiTreeCtrl::m_bEnableDownRow}, {L"bk-transparent", &CDuiTreeCtrl::m_nBkTransparent},
        {L"grid-tip", &CDuiTreeCtrl::m_bGridTooltip}};
    for (const auto& entry : kIntegers) {
        if (name == entry.name) {
            // Held within the bounds of a position, so sums of a few fit.
            this->*entry.field = ParseLayoutNumber(value);
            return 1;
        }
    }
    return E_FAIL;
}

HRESULT CDuiTreeCtrl::SetStripImage(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames,
                                    const CString& value, BOOL loading) {
    SIZE whole{0, 0};
    size = SIZE{0, 0};
    if (!LoadDuiImageValue(value, m_nImageEcm, target, whole)) {
        return E_FAIL;
    }
    size = SIZE{whole.cx / frames, whole.cy};
    return loading;
}

bool CDuiTreeCtrl::SetStripResource(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames,
                                    UINT resourceId, const CString& resourceType) {
    target.reset();
    size = SIZE{0, 0};
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_nImageEcm, image) || image == nullptr) {
        delete image;
        return false;
    }
    target.reset(image);
    size = SIZE{static_cast<LONG>(image->GetWidth()) / frames, static_cast<LONG>(image->GetHeight())};
    return true;
}

HRESULT CDuiTreeCtrl::SetCheckImage(const CString& value, BOOL loading) {
    return SetStripImage(m_pImageCheckBox, m_sizeCheck, 6, value, loading);
}
HRESULT CDuiTreeCtrl::SetCollapseImage(const CString& value, BOOL loading) {
    return SetStripImage(m_pImageCollapse, m_sizeCollapse, 8, value, loading);
}
HRESULT CDuiTreeCtrl::SetSepImage(const CString& value, BOOL loading) {
    return SetStripImage(m_pImageSeperator, m_sizeSeperator, 1, value, loading);
}
HRESULT CDuiTreeCtrl::SetToggleImage(const CString& value, BOOL loading) {
    return SetStripImage(m_pImageToggle, m_sizeToggle, 6, value, loading);
}
bool CDuiTreeCtrl::SetCheckImageResource(UINT resourceId, const CString& resourceType) {
    return SetStripResource(m_pImageCheckBox, m_sizeCheck, 6, resourceId, resourceType);
}
bool CDuiTreeCtrl::SetCollapseImageResource(UINT resourceId, const CString& resourceType) {
    return SetStripResource(m_pImageCollapse, m_sizeCollapse, 8, resourceId, resourceType);
}
bool CDuiTreeCtrl::SetSepImageResource(UINT resourceId, const CString& resourceType) {
    return SetStripResource(m_pImageSeperator, m_sizeSeperator, 1, resourceId, resourceType);
}
bool CDuiTreeCtrl::SetToggleImageResource(UINT resourceId, const CString& resourceType) {
    return SetStripResource(m_pImageToggle, m_sizeToggle, 6, resourceId, resourceType);
}

// ---- XML -------------------------------------------------------------------------------------

int CDuiTreeCtrl::Load(DuiXmlNode element) {
    if (!CDuiPanel::Load(element)) {
        return FALSE;
    }
    if (element.IsValid()) {
        for (DuiXmlNode node = element.Child(L"column"); node.IsValid(); node = node.NextSibling(L"column")) {
            const CString width = Attr(node, L"width");
            InsertColumn(-1, Substituted(Attr(node, L"title")),
                         width.IsEmpty() ? -1 : ParseLayoutNumber(width), ArgbAttribute(node, L"crtext"));
        }
        // One layout at the end instead of one per node.
        m_bLoadingNodes = TRUE;
        LoadNodes(0, element);
        m_bLoadingNodes = FALSE;
    }
    UpdateHScrollBar();
    LayoutNodes();
    return TRUE;
}

void CDuiTreeCtrl::LoadNodeImage(const CString& value, int& index, TreeImagePtr& image, SIZE& size) {
    CString file;
    SplitRowImage(value, file, index);
    int width = 0;
    int height = 0;
    image.reset();
    if (!file.IsEmpty()) {
        LoadImageForItem(file, -1, image, width, height);
    }
    size = SIZE{width, height};
}

void CDuiTreeCtrl::LoadNodes(int parentId, DuiXmlNode element) {
    // Each level of nested nodes is a level of the layout's nesting, counted
    // with the elements above the tree, so no layout can exhaust the stack.
    DuiSystem::ForEachXmlChildNamed(element, L"node",
                                    [this, parentId](DuiXmlNode child) { LoadNode(parentId, child); });
}

void CDuiTreeCtrl::LoadNode(int parentId, DuiXmlNode child) {
    // 1. The record.
    TreeNodeInfo node;
    node.nParentId = parentId;
    node.strId = Attr(child, L"id");
    const CString check = Attr(child, L"check");
    node.nCheck = check.IsEmpty() ? -1 : _wtoi(check.GetString());
    LoadNodeImage(Attr(child, L"image"), node.nImageIndex, node.pImage, node.sizeImage);
    LoadNodeImage(Attr(child, L"right-img"), node.nRightImageIndex, node.pRightImage, node.sizeRightImage);
    node.clrText = ArgbAttribute(child, L"crtext");
    node.bRowColor = node.clrText != 0 ? TRUE : FALSE;
    node.clrBack = ArgbAttribute(child, L"crback");
    node.bRowBackColor = node.clrBack != 0 ? TRUE : FALSE;
    node.bCollapse = Attr(child, L"collapse") == L"1" ? TRUE : FALSE;
    // 2. Insertion.
    const int id = InsertNode(parentId, node);
    if (id == 0) {
        return;
    }
    // 3. Items and their controls.
    int i = 0;
    for (DuiXmlNode itemNode = child.Child(L"item"); itemNode.IsValid();
         itemNode = itemNode.NextSibling(L"item"), ++i) {
        CString imageFile;
        int imageIndex = -1;
        SplitRowImage(Attr(itemNode, L"image"), imageFile, imageIndex);
        const CString link = Substituted(Attr(itemNode, L"link"));
        const DWORD colour = ArgbAttribute(itemNode, L"crtext");
        if (Attr(itemNode, L"collapse") == L"1") {
            SetSubItemCollapse(id, i, imageFile, _wtoi(Attr(itemNode, L"img-count").GetString()));
        } else if (!link.IsEmpty()) {
            SetSubItemLink(id, i, link, Substituted(Attr(itemNode, L"linkaction")), imageIndex, colour,
                           imageFile);
        } else {
            SetSubItem(id, i, Substituted(Attr(itemNode, L"title")), Substituted(Attr(itemNode, L"content")),
                       Attr(itemNode, L"font-title") == L"1" ? TRUE : FALSE, imageIndex, colour, imageFile);
        }
        if (TreeItemInfo* item = GetItemInfo(id, i)) {
            LoadItemControls(itemNode, *item);
        }
    }
    // 4. Nested nodes.
    LoadNodes(id, child);
}

void CDuiTreeCtrl::LoadItemControls(DuiXmlNode element, TreeItemInfo& item) {
    DuiSystem::ForEachXmlChild(element, [this, &item](DuiXmlNode child) {
        CControlBase* control = CreateChildControl(child.Name());
        if (control == nullptr) {
            return;
        }
        control->Load(child);
        control->SetVisible(FALSE);
        AddControl(control);
        item.vecControl.push_back(control);
    });
}

// ---- Columns ---------------------------------------------------------------------------------

int CDuiTreeCtrl::InsertColumn(int index, const CString& title, int width, DWORD textColor) {
    TreeColumnInfo column;
    column.strTitle = title;
    column.nWidth = ClampPosCoordinate(std::int64_t{width});
    column.clrText = textColor;
    if (index < 0 || index >= GetColumnCount()) {
        m_vecColumns.push_back(column);
    } else {
        m_vecColumns.insert(m_vecColumns.begin() + index, column);
    }
    LayoutColumns();
    UpdateHScrollBar();
    UpdateControl(TRUE);
    return 1;
}

void CDuiTreeCtrl::LayoutColumns() {
    int x = 0;
    for (TreeColumnInfo& info : m_vecColumns) {
        const int resolved = info.nWidth == -1 ? (m_rc.right - m_rc.left) - x : info.nWidth;
        info.rcHeader = CRect(x, 0, ClampPosCoordinate(std::int64_t{x} + resolved), m_nHeaderHeight);
        // The stored width: an automatic column adds -1.
        x = ClampPosCoordinate(std::int64_t{x} + info.nWidth);
    }
}

int CDuiTreeCtrl::GetColumnsWidth() const {
    int total = 0;
    for (const TreeColumnInfo& column : m_vecColumns) {
        if (column.nWidth == -1) {
            const int rest = (m_rc.right - m_rc.left) - total;
            total = ClampPosCoordinate(std::int64_t{total} + (rest < 0 ? 100 : rest));
        } else {
            total = ClampPosCoordinate(std::int64_t{total} + column.nWidth);
        }
    }
    return total;
}

void CDuiTreeCtrl::UpdateHScrollBar() {
    const int total = GetColumnsWidth();
    const BOOL visible = (m_rc.right - m_rc.left) < total ? TRUE : FALSE;
    m_pHScroll->SetVisible(visible);
    m_pHScroll->SetScrollMaxRange(total);
    if (visible) {
        m_pHScroll->SetRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
                            m_rc.bottom);
    }
}

// ---- Nodes -----------------------------------------------------------------------------------

int CDuiTreeCtrl::InsertNode(int parentId, const TreeNodeInfo& node) {
    TreeNodeInfo record = node;
    record.nId = m_nNodeIdCounter++;
    record.nHoverItem = -1;
    int position = GetNodeCount();
    const int last = GetLastDescendantIndex(parentId);
    if (last >= 0) {
        position = last + 1;
    } else if (const int parent = FindNodeIndex(parentId); parent >= 0) {
        position = parent + 1;
    }
    m_vecNodes.insert(m_vecNodes.begin() + position, std::move(record));
    // The rows after it moved down by one.
    if (m_nDownRow >= position) {
        ++m_nDownRow;
    }
    if (m_nHoverRow >= position) {
        ++m_nHoverRow;
    }
    const int id = m_vecNodes[position].nId;
    if (!m_bLoadingNodes) {
        LayoutNodes();
    }
    return id;
}

int CDuiTreeCtrl::InsertNode(int parentId, const CString& id, int check, DWORD textColor, DWORD backColor,
                             BOOL collapse) {
    TreeNodeInfo node;
    node.nParentId = parentId;
    node.strId = id;
    node.nCheck = check;
    node.clrText = textColor;
    node.bRowColor = textColor != 0 ? TRUE : FALSE;
    node.clrBack = backColor;
    node.bRowBackColor = backColor != 0 ? TRUE : FALSE;
    node.bCollapse = collapse;
    return InsertNode(parentId, node);
}

int CDuiTreeCtrl::FindNodeIndex(int nodeId) const {
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (m_vecNodes[i].nId == nodeId) {
            return i;
        }
    }
    return -1;
}

TreeNodeInfo* CDuiTreeCtrl::GetNodeInfo(int nodeId) {
    const int index = FindNodeIndex(nodeId);
    return index >= 0 ? &m_vecNodes[index] : nullptr;
}

TreeItemInfo* CDuiTreeCtrl::GetItemInfo(int nodeId, int item) {
    TreeNodeInfo* node = GetNodeInfo(nodeId);
    if (node == nullptr || item < 0 || item >= GetColumnCount() ||
        item >= static_cast<int>(node->items.size())) {
        return nullptr;
    }
    return &node->items[item];
}

BOOL CDuiTreeCtrl::HasChildren(int nodeId) const {
    return std::any_of(m_vecNodes.begin(), m_vecNodes.end(),
                       [nodeId](const TreeNodeInfo& node) { return node.nParentId == nodeId; })
               ? TRUE
               : FALSE;
}

int CDuiTreeCtrl::GetNodeLevel(int nodeId) const {
    int level = 0;
    int index = FindNodeIndex(nodeId);
    // Parents come before their children, so the walk ends; the bound only
    // guards against a record whose caller named itself as parent.
    while (index >= 0 && level <= GetNodeCount()) {
        const int parent = FindNodeIndex(m_vecNodes[index].nParentId);
        if (parent < 0) {
            break;
        }
        ++level;
        index = parent;
    }
    return level;
}

int CDuiTreeCtrl::GetLastDescendantIndex(int nodeId) const {
    // Down the last children until a subtree's contiguous run ends it. Parents
    // come before their children, so the walk ends; the bound, a step per
    // node, only guards against records whose callers named each other as
    // parents.
    int last = -1;
    int current = nodeId;
    for (int step = 0; step <= GetNodeCount(); ++step) {
        // A node's subtree is the contiguous run after it: walk it once.
        if (const int index = current != 0 ? FindNodeIndex(current) : -1; index >= 0) {
            std::unordered_map<int, bool> inSubtree{{current, true}};
            int runEnd = -1;
            for (int i = index + 1; i < GetNodeCount() && inSubtree.count(m_vecNodes[i].nParentId) != 0;
                 ++i) {
                inSubtree[m_vecNodes[i].nId] = true;
                runEnd = i;
            }
            if (runEnd >= 0) {
                return runEnd;
            }
        }
        int lastChild = -1;
        for (int i = 0; i < GetNodeCount(); ++i) {
            if (m_vecNodes[i].nParentId == current && m_vecNodes[i].nId != current) {
                lastChild = i;
            }
        }
        if (lastChild < 0) {
            break;
        }
        last = lastChild;
        current = m_vecNodes[lastChild].nId;
    }
    return last;
}

// ---- Items -----------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::PrepareItem(int nodeId, int item, BOOL titleFont, TreeNodeInfo*& node) {
    node = GetNodeInfo(nodeId);
    if (node == nullptr || item < 0 || item >= GetColumnCount()) {
        return FALSE;
    }
    while (static_cast<int>(node->items.size()) <= item) {
        const TreeColumnInfo& column = m_vecColumns[node->items.size()];
        TreeItemInfo empty;
        empty.bUseTitleFont = titleFont;
        empty.rcItem =
            CRect(column.rcHeader.left, node->rcRow.top, column.rcHeader.right, node->rcRow.bottom);
        node->items.push_back(std::move(empty));
    }
    const TreeColumnInfo& column = m_vecColumns[item];
    node->items[item].rcItem =
        CRect(column.rcHeader.left, node->rcRow.top, column.rcHeader.right, node->rcRow.bottom);
    return TRUE;
}

void CDuiTreeCtrl::LoadImageForItem(const CString& file, int index, TreeImagePtr& image, int& width,
                                    int& height) {
    image.reset();
    width = 0;
    height = 0;
    if (!file.IsEmpty()) {
        Gdiplus::Image* loaded = nullptr;
        if (DuiSystem::Instance()->LoadImageFile(file, m_nImageEcm, loaded) && loaded != nullptr) {
            image.reset(loaded);
            width = static_cast<int>(loaded->GetWidth());
            height = static_cast<int>(loaded->GetHeight());
        } else {
            delete loaded;
        }
    } else if (index != -1 && m_pImage != nullptr && m_pImage->GetLastStatus() == Gdiplus::Ok) {
        width = m_sizeImage.cx;
        height = m_sizeImage.cy;
    }
}

BOOL CDuiTreeCtrl::SetSubItem(int nodeId, int item, const CString& title, const CString& content,
                              BOOL titleFont, int imageIndex, DWORD textColor, const CString& imageFile) {
    TreeNodeInfo* node = nullptr;
    if (!PrepareItem(nodeId, item, titleFont, node)) {
        return FALSE;
    }
    TreeItemInfo& target = node->items[item];
    target.strTitle = title;
    target.strContent = content;
    target.bUseTitleFont = titleFont;
    target.nImageIndex = imageIndex;
    target.clrText = textColor;
    LoadImageForItem(imageFile, imageIndex, target.pImage, target.nImageWidth, target.nImageHeight);
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemLink(int nodeId, int item, const CString& link, const CString& linkAction,
                                  int imageIndex, DWORD textColor, const CString& imageFile) {
    TreeNodeInfo* node = nullptr;
    if (!PrepareItem(nodeId, item, FALSE, node)) {
        return FALSE;
    }
    TreeItemInfo& target = node->items[item];
    target.strLink = link;
    target.strLinkAction = linkAction;
    target.nImageIndex = imageIndex;
    target.clrText = textColor;
    LoadImageForItem(imageFile, imageIndex, target.pImage, target.nImageWidth, target.nImageHeight);
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemCollapse(int nodeId, int item, const CString& imageFile, int imageCount) {
    TreeNodeInfo* node = nullptr;
    if (!PrepareItem(nodeId, item, FALSE, node)) {
        return FALSE;
    }
    TreeItemInfo& target = node->items[item];
    target.nImageCount = imageCount;
    target.bCollapse = TRUE;
    if (!imageFile.IsEmpty()) {
        if (target.nImageCount == 0) {
            target.nImageCount = 6;
        }
        LoadImageForItem(imageFile, -1, target.pImage, target.nImageWidth, target.nImageHeight);
        if (target.pImage != nullptr && target.nImageCount > 0) {
            target.nImageWidth /= target.nImageCount;
        }
    }
    return TRUE;
}

// ---- Layout ----------------------------------------------------------------------------------

void CDuiTreeCtrl::LayoutNodes() {
    // 1. Hidden flags from the collapsed nodes, with levels and children, in
    // one pass: parents come before their children, so a node is hidden
    // exactly when its parent is hidden or collapsed. (Hiding the
    // descendants of each collapsed node in turn costs a pass per node,
    // which a product tree of thousands of nodes cannot afford.)
    std::unordered_map<int, int> levelOf;
    std::unordered_map<int, bool> closedOf;
    std::unordered_map<int, bool> hasChildren;
    levelOf.reserve(m_vecNodes.size());
    closedOf.reserve(m_vecNodes.size());
    for (TreeNodeInfo& node : m_vecNodes) {
        const auto parentLevel = levelOf.find(node.nParentId);
        levelOf[node.nId] = parentLevel != levelOf.end() ? parentLevel->second + 1 : 0;
        hasChildren[node.nParentId] = true;
        const auto parentClosed = closedOf.find(node.nParentId);
        const bool hidden = parentClosed != closedOf.end() && parentClosed->second;
        node.bHide = hidden ? TRUE : FALSE;
        closedOf[node.nId] = hidden || node.bCollapse;
        if (hidden) {
            for (TreeItemInfo& item : node.items) {
                for (CControlBase* control : item.vecControl) {
                    control->SetControlVisible(FALSE);
                }
            }
        }
    }
    // Items follow their columns, which follow the control's width.
    LayoutColumns();
    for (TreeNodeInfo& node : m_vecNodes) {
        for (std::size_t j = 0; j < node.items.size() && j < m_vecColumns.size(); ++j) {
            node.items[j].rcItem.left = m_vecColumns[j].rcHeader.left;
            node.items[j].rcItem.right = m_vecColumns[j].rcHeader.right;
        }
    }
    // 2. Rows of the shown nodes.
    const int unit = m_pImageToggle != nullptr ? static_cast<int>(m_sizeToggle.cx) : 0;
    const int width = ContentWidth();
    int y = 0;
    int shown = 0;
    for (TreeNodeInfo& node : m_vecNodes) {
        if (node.bHide) {
            continue;
        }
        const int h = node.items.empty() ? m_nRowHeight : m_nHeaderHeight;
        const int bottom = ClampPosCoordinate(std::int64_t{y} + h);
        node.rcRow = CRect(0, y, width, bottom);
        const int level = levelOf[node.nId];
        const bool children = hasChildren.count(node.nId) != 0;
        const int indent = unit > 0 ? level * unit + (children ? unit : 0) : 0;
        if (node.nCheck != -1 && m_pImageCheckBox != nullptr) {
            const int checkHeight = m_sizeCheck.cy;
            const int c = (2 * checkHeight > h || m_uVAlignment == 0x1000) ? (h - checkHeight) / 2 + 1 : 3;
            node.rcCheck = CRect(indent, y + c, indent + m_sizeCheck.cx, y + c + checkHeight);
        }
        for (TreeItemInfo& item : node.items) {
            item.rcItem.top = y;
            item.rcItem.bottom = bottom;
        }
        if (unit > 0 && children && !node.items.empty()) {
            node.items[0].rcItem.left = (level + 1) * unit;
        }
        y = bottom;
        ++shown;
    }
    // 3. Content height and the vertical bar.
    m_nShownCount = shown;
    m_nContentHeight = y;
    m_pVScroll->SetVisible(y > m_rc.bottom - m_rc.top ? TRUE : FALSE);
    m_pVScroll->SetScrollMaxRange(y);
    UpdateControl(TRUE);
}

void CDuiTreeCtrl::SetControlRect(int left, int top, int right, int bottom) {
    CControlBase::SetControlRect(left, top, right, bottom);
    for (CControlBase* child : m_vecControl) {
        if (static_cast<UINT>(child->GetID()) == kVerticalBarId) {
            child->SetRect(right - m_nScrollWidth, top, right, bottom);
        }
    }
    UpdateHScrollBar();
    LayoutNodes();
}
