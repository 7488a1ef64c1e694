// CDuiTreeCtrl: records, attributes, XML loading, the operations that build
// the tree and the node layout.

#include "ui/containers/DuiTreeCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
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
#include "ui/toolkit/DuiXmlInclude.h"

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
    PlacePendingNodes();
    return index >= 0 && index < GetNodeCount() ? &m_vecNodes[index] : nullptr;
}

int CDuiTreeCtrl::ContentWidth() const {
    return (m_rc.right - m_rc.left) - m_nScrollWidth;
}

// ---- Attributes ------------------------------------------------------------------------------

HRESULT CDuiTreeCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Sizes, images and alignment all shape the rows: every node is laid out
    // again at the next layout.
    MarkChangedFrom(0);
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
    // The rows waiting for their layout take the image they were added with;
    // the indentation and the check boxes follow the new one at the next.
    MarkChangedFrom(0);
    SIZE whole{0, 0};
    size = SIZE{0, 0};
    if (!LoadDuiImageValue(value, m_nImageEcm, target, whole)) {
        return MarkAfterLoad(E_FAIL, loading);
    }
    size = SIZE{whole.cx / frames, whole.cy};
    return MarkAfterLoad(loading, loading);
}

bool CDuiTreeCtrl::SetStripResource(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames,
                                    UINT resourceId, const CString& resourceType) {
    MarkChangedFrom(0);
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
    return MarkAfterLoad(SetStripResource(m_pImageCheckBox, m_sizeCheck, 6, resourceId, resourceType));
}
bool CDuiTreeCtrl::SetCollapseImageResource(UINT resourceId, const CString& resourceType) {
    return MarkAfterLoad(SetStripResource(m_pImageCollapse, m_sizeCollapse, 8, resourceId, resourceType));
}
bool CDuiTreeCtrl::SetSepImageResource(UINT resourceId, const CString& resourceType) {
    return MarkAfterLoad(SetStripResource(m_pImageSeperator, m_sizeSeperator, 1, resourceId, resourceType));
}
bool CDuiTreeCtrl::SetToggleImageResource(UINT resourceId, const CString& resourceType) {
    return MarkAfterLoad(SetStripResource(m_pImageToggle, m_sizeToggle, 6, resourceId, resourceType));
}

// ---- XML -------------------------------------------------------------------------------------

struct CDuiTreeCtrl::KeptChildren {
    std::vector<DuiXmlNode> columns;
    std::vector<DuiXmlNode> nodes;
    int depth = 0;  // the nesting level of the walk that read them
};

int CDuiTreeCtrl::Load(DuiXmlNode element) {
    // One load for the whole tree, so that the walks over nodes and items
    // after the panel's own walk add to the same count.
    const CDuiXmlLoad load;
    // A layout file the tree's "xml" attribute names loads into it while
    // its own element loads: each element keeps its own columns and nodes.
    KeptChildren kept;
    KeptChildren* const outer = m_pKeptChildren;
    m_pKeptChildren = &kept;
    const int loaded = CDuiPanel::Load(element);
    m_pKeptChildren = outer;
    if (!loaded) {
        return FALSE;
    }
    for (const DuiXmlNode& node : kept.columns) {
        const CString width = Attr(node, L"width");
        InsertColumn(-1, Substituted(Attr(node, L"title")), width.IsEmpty() ? -1 : ParseLayoutNumber(width),
                     ArgbAttribute(node, L"crtext"));
    }
    {
        // The nodes load at the level of the walk that read them, and are
        // laid out once, at the end, instead of once per node.
        const DuiSystem::CXmlChildDepthScope level(kept.depth);
        m_bLoadingNodes = TRUE;
        for (const DuiXmlNode& node : kept.nodes) {
            LoadNode(0, node);
        }
        m_bLoadingNodes = FALSE;
    }
    if (m_bLoadReported) {
        m_bLoadReported = false;
        // Shown only within the tree: the whole tree is asked for.
        ReportChildArea(m_rc);
    }
    UpdateHScrollBar();
    LayoutNodes();
    return TRUE;
}

void CDuiTreeCtrl::LoadChildren(const CRect& rect, DuiXmlNode node) {
    if (m_pKeptChildren == nullptr || !node.IsValid()) {
        CDuiPanel::LoadChildren(rect, node);
        return;
    }
    KeptChildren& kept = *m_pKeptChildren;
    // The children of an enabled "version_ctrl" come from a level deeper:
    // columns and nodes are read as the tree's own children only.
    kept.depth = DuiSystem::GetXmlChildDepth() + 1;
    DuiSystem::ForEachXmlChild(node, [this, &kept](DuiXmlNode child) {
        const bool own = DuiSystem::GetXmlChildDepth() == kept.depth;
        if (own && std::wcscmp(child.Name(), L"column") == 0) {
            kept.columns.push_back(child);
        } else if (own && std::wcscmp(child.Name(), L"node") == 0) {
            kept.nodes.push_back(child);
        } else {
            LoadChildNode(child);
        }
    });
    UpdateScrollBars();
    m_bChildrenLoaded = TRUE;
}

int CDuiTreeCtrl::OnControlUpdate(int left, int top, int right, int bottom, BOOL update,
                                  CControlBase* child) {
    if ((!m_bLoadingNodes && !m_bPlacingHosted) || child == nullptr) {
        if (child != nullptr && m_bChildrenLoaded && !m_bDrawingOwnPicture && IsHostedControl(child)) {
            // Moved or shown by anyone but the tree's own paint, a row's
            // control is placed back in its row by that paint only: the
            // picture is made again, which places it, from the control's
            // flag.
            m_bUpdate = FALSE;
            m_mapHostedShown.erase(child);
        }
        return CDuiPanel::OnControlUpdate(left, top, right, bottom, update, child);
    }
    // A control loading into an item is not yet among the tree's children,
    // so no child drawn after it needs drawing again: the tree repaints what
    // they all reported, once the nodes have loaded. The controls a paint
    // places and shows or hides are gathered too, and the children over
    // them marked in one walk afterwards (PlacedHostedControls).
    if (update) {
        child->SetUpdate(FALSE);
    }
    const CRect given(left, top, right, bottom);
    if (m_bLoadReported) {
        m_rcLoadReported.UnionRect(&m_rcLoadReported, &given);
    } else {
        m_rcLoadReported = given;
        m_bLoadReported = true;
    }
    return 0;
}

bool CDuiTreeCtrl::IsHostedControl(const CControlBase* child) const {
    return child != static_cast<const CControlBase*>(m_pVScroll) &&
           child != static_cast<const CControlBase*>(m_pHScroll);
}

void CDuiTreeCtrl::ForgetHostedControl(CControlBase* control) {
    // A row that kept it would place and draw it at the next paint.
    for (auto* nodes : {&m_vecNodes, &m_vecPending}) {
        for (TreeNodeInfo& node : *nodes) {
            for (TreeItemInfo& item : node.items) {
                if (std::erase(item.vecControl, control) > 0) {
                    return;
                }
            }
        }
    }
}

int CDuiTreeCtrl::RemoveControl(CControlBase* control) {
    m_mapHostedShown.erase(control);
    ForgetHostedControl(control);
    return CDuiPanel::RemoveControl(control);
}

bool CDuiTreeCtrl::DetachControl(CControlBase* control) {
    m_mapHostedShown.erase(control);
    ForgetHostedControl(control);
    return CDuiPanel::DetachControl(control);
}

void CDuiTreeCtrl::PlacedHostedControls() {
    if (!m_bLoadReported) {
        return;
    }
    m_bLoadReported = false;
    const RECT reported = m_rcLoadReported;
    // The children drawn over what moved, shown or hid render again, as each
    // report would have had them, in one walk for the paint instead of one
    // walk per control placed.
    if (m_bChildrenLoaded) {
        for (CControlBase* other : m_vecControl) {
            const RECT rect = other->GetRect();
            RECT overlap{};
            if (!::IntersectRect(&overlap, &rect, &reported) || !other->IsControlVisible()) {
                continue;
            }
            other->SetUpdate(FALSE);
        }
    }
    // Shown only within the tree: the whole tree is asked for.
    ReportChildArea(m_rc);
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
    // 3. Items and their controls, each item an element of the load.
    int i = 0;
    DuiSystem::ForEachXmlChildNamed(child, L"item", [this, id, &i](DuiXmlNode itemNode) {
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
        ++i;
    });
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
    PlacePendingNodes();
    TreeColumnInfo column;
    column.strTitle = title;
    column.nWidth = ClampPosCoordinate(std::int64_t{width});
    column.clrText = textColor;
    const bool append = index < 0 || index >= GetColumnCount();
    if (append) {
        m_vecColumns.push_back(column);
    } else {
        m_vecColumns.insert(m_vecColumns.begin() + index, column);
    }
    if (append && m_columnsLaidOut.valid && m_columnsLaidOut.width == m_rc.right - m_rc.left &&
        m_columnsLaidOut.header == m_nHeaderHeight) {
        // The columns before it keep their places, and no node has an item
        // in it yet: the nodes keep their layout.
        LayoutAppendedColumn();
    } else {
        m_bColumnsWidthKnown = false;
        LayoutColumns();
        MarkChangedFrom(0);  // the items follow their columns at the next layout
    }
    // The repaint below covers the bar and every child: the bar's own report
    // would go over every hosted control after it for each column added.
    PlaceHScrollBar(FALSE);
    UpdateControl(TRUE);
    return 1;
}

void CDuiTreeCtrl::LayoutColumns() {
    m_columnsLaidOut = ColumnsLaidOut{true, m_rc.right - m_rc.left, m_nHeaderHeight, 0};
    for (int i = 0; i < GetColumnCount(); ++i) {
        PlaceColumn(i);
    }
}

void CDuiTreeCtrl::LayoutAppendedColumn() {
    const int last = GetColumnCount() - 1;
    PlaceColumn(last);
    // The width of all columns, when known for this width, grows by it.
    if (m_bColumnsWidthKnown && m_nColumnsWidthFor == m_rc.right - m_rc.left) {
        m_nColumnsWidth = AddColumnWidth(m_nColumnsWidth, m_vecColumns[last]);
    }
}

void CDuiTreeCtrl::PlaceColumn(int column) {
    TreeColumnInfo& info = m_vecColumns[column];
    const int x = m_columnsLaidOut.nextX;
    const int resolved = info.nWidth == -1 ? (m_rc.right - m_rc.left) - x : info.nWidth;
    info.rcHeader = CRect(x, 0, ClampPosCoordinate(std::int64_t{x} + resolved), m_nHeaderHeight);
    // The stored width: an automatic column adds -1.
    m_columnsLaidOut.nextX = ClampPosCoordinate(std::int64_t{x} + info.nWidth);
}

int CDuiTreeCtrl::AddColumnWidth(int total, const TreeColumnInfo& column) const {
    if (column.nWidth == -1) {
        const int rest = (m_rc.right - m_rc.left) - total;
        return ClampPosCoordinate(std::int64_t{total} + (rest < 0 ? 100 : rest));
    }
    return ClampPosCoordinate(std::int64_t{total} + column.nWidth);
}

int CDuiTreeCtrl::GetColumnsWidth() const {
    // Summed once for the control's width: every paint and every drawn row
    // asks for it.
    const int width = m_rc.right - m_rc.left;
    if (!m_bColumnsWidthKnown || m_nColumnsWidthFor != width) {
        int total = 0;
        for (const TreeColumnInfo& column : m_vecColumns) {
            total = AddColumnWidth(total, column);
        }
        m_nColumnsWidth = total;
        m_nColumnsWidthFor = width;
        m_bColumnsWidthKnown = true;
    }
    return m_nColumnsWidth;
}

void CDuiTreeCtrl::UpdateHScrollBar() {
    PlaceHScrollBar(TRUE);
}

void CDuiTreeCtrl::PlaceHScrollBar(BOOL report) {
    const int total = GetColumnsWidth();
    const BOOL visible = (m_rc.right - m_rc.left) < total ? TRUE : FALSE;
    m_pHScroll->SetVisible(visible);
    m_pHScroll->SetScrollMaxRange(total);
    if (!visible) {
        return;
    }
    if (report) {
        m_pHScroll->SetRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
                            m_rc.bottom);
    } else {
        m_pHScroll->SetControlRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth,
                                   m_rc.bottom);
    }
}

// ---- Nodes -----------------------------------------------------------------------------------

int CDuiTreeCtrl::InsertNode(int parentId, const TreeNodeInfo& node) {
    TreeNodeInfo record = node;
    if (const int taken = InsertBeforeOthers(parentId, record); taken != 0) {
        return taken;
    }
    ReadHandedOutRecords();
    // A record naming another parent than the one given, or a parent no
    // node has (yet), may stand before its parent: places then follow from
    // the flat indices only.
    if (record.nParentId != parentId || (parentId != 0 && KeptIndexOf(parentId) < 0)) {
        m_bPlainRecords = false;
    }
    record.nId = m_nNodeIdCounter++;
    record.nHoverItem = -1;
    const int position = InsertionPoint(parentId);
    // A parent that gets its first child is indented again by the layout.
    const int newParent = m_mapLastChild.count(record.nParentId) != 0 ? -1 : KeptIndexOf(record.nParentId);
    const NodeKey key{record.nId, record.nId, record.nParentId, false};
    m_vecNodes.insert(m_vecNodes.begin() + position, std::move(record));
    m_vecNodeLayout.insert(m_vecNodeLayout.begin() + position, NodeLayoutState{});
    m_vecNodeKeys.insert(m_vecNodeKeys.begin() + position, key);
    LinkNode(position);
    // Where the node went is where its tokens go, while the records are
    // plain.
    if (m_bTokensKept) {
        if (m_bPlainRecords) {
            LinkTokens(m_vecNodeKeys[position].parentId, m_vecNodeKeys[position].givenId);
        } else {
            m_bTokensKept = false;
        }
    }
    // The rows after it moved down by one.
    if (m_nDownRow >= position) {
        ++m_nDownRow;
    }
    if (m_nHoverRow >= position) {
        ++m_nHoverRow;
    }
    MarkChangedFrom(newParent >= 0 ? std::min(newParent, position) : position);
    const int id = m_vecNodes[position].nId;
    if (!m_bLoadingNodes) {
        LayoutNodesFrom(m_nLayoutFrom);
    }
    return id;
}

int CDuiTreeCtrl::InsertBeforeOthers(int parentId, TreeNodeInfo& record) {
    // Moving every later record and index, and laying out every later row,
    // for each node put in before others made such fills cost the square of
    // the nodes. Only what an insertion shows at once is done here: its id,
    // the links, the content height and the vertical bar.
    const int placed = static_cast<int>(m_vecNodes.size());
    const bool running = !m_vecPending.empty();
    if (m_bLoadingNodes || !m_bPlainRecords || record.nParentId != parentId ||
        (parentId != 0 && (parentId < 1 || parentId >= m_nNodeIdCounter)) || !m_vecHandedOut.empty() ||
        m_bKeysChanged || !m_mapHeldIds.empty() || m_nLayoutFrom < placed || m_nRowHeight < 0 ||
        m_nHeaderHeight < 0 || !m_columnsLaidOut.valid || m_columnsLaidOut.width != m_rc.right - m_rc.left ||
        m_columnsLaidOut.header != m_nHeaderHeight) {
        return 0;
    }
    // Hosted controls of a hidden node are hidden by its layout.
    for (const TreeItemInfo& item : record.items) {
        if (!item.vecControl.empty()) {
            return 0;
        }
    }
    // A node added at the end moves nothing: it takes the whole path, which
    // lays out that node alone.
    if (!running && InsertionPoint(parentId) == placed) {
        return 0;
    }
    const bool hidden =
        parentId != 0 && (IsPending(parentId) ? m_vecPendingClosed[parentId - m_nPendingFirstId] != 0
                                              : m_vecNodeLayout[m_vecIndexOfGivenId[parentId]].closed);
    const int height = record.items.empty() ? m_nRowHeight : m_nHeaderHeight;
    const std::int64_t bottom = std::int64_t{m_nContentHeight} + (hidden ? 0 : height);
    if (bottom != ClampPosCoordinate(bottom)) {
        return 0;  // a bound reached: the order of the rows matters
    }
    if (!running) {
        if (!m_bTokensKept && !BuildTokens()) {
            return 0;
        }
        m_nPlacedCount = placed;
        m_nPendingFirstId = m_nNodeIdCounter;
        m_nPendingFrom = placed;
        if (++m_nRun == 0) {
            // The stamps wrapped: none of them stands for this run.
            std::fill(m_vecPlacedAfterRun.begin(), m_vecPlacedAfterRun.end(), 0u);
            m_nRun = 1;
        }
        const auto idOfRow = [this, placed](int row) {
            return row >= 0 && row < placed ? m_vecNodeKeys[row].givenId : 0;
        };
        m_nHoverRowId = idOfRow(m_nHoverRow);
        m_nDownRowId = idOfRow(m_nDownRow);
    }
    // After the last node of the parent's subtree, else after the parent,
    // else at the end: right before the parent's close.
    const int id = m_nNodeIdCounter++;
    m_vecIndexOfGivenId.push_back(-1);  // set when placed
    m_nPendingFrom = std::min(m_nPendingFrom, PlacedIndexAfter(2 * parentId + 1));
    LinkTokens(parentId, id);
    const auto [link, added] = m_mapLastChild.try_emplace(parentId, id);
    if (!added) {
        link->second = id;
    }
    record.nId = id;
    record.nHoverItem = -1;
    m_vecPendingClosed.push_back(hidden || record.bCollapse ? 1 : 0);
    m_vecPending.push_back(std::move(record));
    m_vecPendingFirstChild.push_back(added && parentId != 0);
    // What the layout after the insertion shows at once.
    if (!hidden) {
        m_nContentHeight = static_cast<int>(bottom);
        ++m_nShownCount;
    }
    m_pVScroll->SetVisible(m_nContentHeight > m_rc.bottom - m_rc.top ? TRUE : FALSE);
    m_pVScroll->SetScrollMaxRange(m_nContentHeight);
    UpdateControl(TRUE);
    return id;
}

bool CDuiTreeCtrl::BuildTokens() {
    const std::size_t size = 2 * static_cast<std::size_t>(m_nNodeIdCounter);
    m_vecTokenNext.assign(size, 0);
    m_vecTokenPrev.assign(size, 0);
    int last = 0;
    const auto append = [this, &last](int token) {
        m_vecTokenNext[last] = token;
        m_vecTokenPrev[token] = last;
        last = token;
    };
    // The subtrees open where the list has come to, the top level first.
    std::vector<int> open{0};
    for (const NodeKey& key : m_vecNodeKeys) {
        while (!open.empty() && open.back() != key.parentId) {
            append(2 * open.back() + 1);
            open.pop_back();
        }
        if (open.empty()) {
            m_bTokensKept = false;
            return false;
        }
        append(2 * key.givenId);
        open.push_back(key.givenId);
    }
    for (; !open.empty(); open.pop_back()) {
        append(2 * open.back() + 1);
    }
    m_vecTokenNext[1] = 0;
    m_bTokensKept = true;
    return true;
}

void CDuiTreeCtrl::LinkTokens(int parentId, int id) {
    const int open = 2 * id;
    if (m_vecTokenNext.size() < static_cast<std::size_t>(open) + 2) {
        m_vecTokenNext.resize(static_cast<std::size_t>(open) + 2, 0);
        m_vecTokenPrev.resize(static_cast<std::size_t>(open) + 2, 0);
    }
    const int close = 2 * parentId + 1;
    const int before = m_vecTokenPrev[close];
    m_vecTokenNext[before] = open;
    m_vecTokenPrev[open] = before;
    m_vecTokenNext[open] = open + 1;
    m_vecTokenPrev[open + 1] = open;
    m_vecTokenNext[open + 1] = close;
    m_vecTokenPrev[close] = open + 1;
}

int CDuiTreeCtrl::PlacedIndexAfter(int token) {
    if (m_vecPlacedAfter.size() < m_vecTokenNext.size()) {
        m_vecPlacedAfter.resize(m_vecTokenNext.size(), 0);
        m_vecPlacedAfterRun.resize(m_vecTokenNext.size(), 0u);
    }
    // Forward to a placed node's open, the end, or a token answered in this
    // run; every token passed has the same answer.
    m_vecTokenWalk.clear();
    int answer = m_nPlacedCount;
    for (int at = token;;) {
        if (m_vecPlacedAfterRun[at] == m_nRun) {
            answer = m_vecPlacedAfter[at];
            break;
        }
        m_vecTokenWalk.push_back(at);
        at = m_vecTokenNext[at];
        if (at <= 1) {
            break;
        }
        if (at % 2 == 0 && at / 2 < m_nPendingFirstId) {
            answer = m_vecIndexOfGivenId[at / 2];
            break;
        }
    }
    for (const int walked : m_vecTokenWalk) {
        m_vecPlacedAfter[walked] = answer;
        m_vecPlacedAfterRun[walked] = m_nRun;
    }
    return answer;
}

void CDuiTreeCtrl::PlacePendingNodes() const {
    if (!m_vecPending.empty()) {
        // Reads of a tree that is never const: placing the waiting nodes
        // changes what the tree holds, not what it answers.
        const_cast<CDuiTreeCtrl*>(this)->PlacePendingNodesNow();
    }
}

void CDuiTreeCtrl::PlacePendingNodesNow() {
    // The placed nodes before the first one that moves keep their places;
    // the others are taken out and put back in display order with the
    // waiting ones, walking the tokens after the last node that stays.
    const int from = std::clamp(m_nPendingFrom, 0, m_nPlacedCount);
    const int pending = static_cast<int>(m_vecPending.size());
    std::vector<TreeNodeInfo> moved(std::make_move_iterator(m_vecNodes.begin() + from),
                                    std::make_move_iterator(m_vecNodes.end()));
    const std::vector<NodeLayoutState> movedLayout(m_vecNodeLayout.begin() + from, m_vecNodeLayout.end());
    const std::vector<NodeKey> movedKeys(m_vecNodeKeys.begin() + from, m_vecNodeKeys.end());
    m_vecNodes.erase(m_vecNodes.begin() + from, m_vecNodes.end());
    m_vecNodeLayout.erase(m_vecNodeLayout.begin() + from, m_vecNodeLayout.end());
    m_vecNodeKeys.erase(m_vecNodeKeys.begin() + from, m_vecNodeKeys.end());
    int first = m_nPlacedCount + pending;
    const int stays = from > 0 ? 2 * m_vecNodeKeys[from - 1].givenId : 0;
    for (int token = m_vecTokenNext[stays]; token > 1; token = m_vecTokenNext[token]) {
        if (token % 2 != 0) {
            continue;  // a subtree's close
        }
        const int given = token / 2;
        const int index = static_cast<int>(m_vecNodes.size());
        if (given >= m_nPendingFirstId) {
            const std::size_t k = static_cast<std::size_t>(given - m_nPendingFirstId);
            TreeNodeInfo& record = m_vecPending[k];
            // As each insertion's layout would: from the node, or from its
            // parent when the parent got its first child (its toggle).
            first = std::min(first, index);
            if (m_vecPendingFirstChild[k]) {
                first = std::min(first, m_vecIndexOfGivenId[record.nParentId]);
            }
            m_vecNodeKeys.push_back(NodeKey{given, given, record.nParentId, false});
            m_vecNodes.push_back(std::move(record));
            m_vecNodeLayout.emplace_back();
        } else {
            const std::size_t old = static_cast<std::size_t>(m_vecIndexOfGivenId[given] - from);
            m_vecNodes.push_back(std::move(moved[old]));
            m_vecNodeLayout.push_back(movedLayout[old]);
            m_vecNodeKeys.push_back(movedKeys[old]);
        }
        m_vecIndexOfGivenId[given] = index;
    }
    // The rows each insertion moved down by one.
    const auto rowOf = [this, pending](int row, int id) {
        if (id != 0) {
            return m_vecIndexOfGivenId[id];
        }
        return row >= m_nPlacedCount ? row + pending : row;
    };
    m_nHoverRow = rowOf(m_nHoverRow, m_nHoverRowId);
    m_nDownRow = rowOf(m_nDownRow, m_nDownRowId);
    m_vecPending.clear();
    m_vecPendingFirstChild.clear();
    m_vecPendingClosed.clear();
    m_nHoverRowId = m_nDownRowId = 0;
    // The content height and the bar were kept as each insertion went.
    m_nLayoutFrom = std::min(m_nLayoutFrom, first);
    LayOutRows(first);
}

int CDuiTreeCtrl::InsertionPoint(int parentId) const {
    const int last = LastDescendantOf(parentId);
    if (last >= 0) {
        return last + 1;
    }
    const int parent = KeptIndexOf(parentId);
    return parent >= 0 ? parent + 1 : GetNodeCount();
}

void CDuiTreeCtrl::LinkNode(int position) {
    // Ids are handed out in order, so the new id is the next entry.
    const NodeKey& key = m_vecNodeKeys[position];
    m_vecIndexOfGivenId.push_back(position);
    for (int i = position + 1; i < GetNodeCount(); ++i) {
        m_vecIndexOfGivenId[m_vecNodeKeys[i].givenId] = i;
    }
    const auto [link, added] = m_mapLastChild.try_emplace(key.parentId, key.givenId);
    if (!added && m_vecIndexOfGivenId[link->second] < position) {
        link->second = key.givenId;
    }
}

void CDuiTreeCtrl::RebuildChildLinks() const {
    m_mapLastChild.clear();
    for (const NodeKey& key : m_vecNodeKeys) {
        m_mapLastChild[key.parentId] = key.givenId;
    }
}

void CDuiTreeCtrl::MarkChangedFrom(int index) {
    PlacePendingNodes();
    m_nLayoutFrom = std::clamp(std::min(m_nLayoutFrom, index), 0, GetNodeCount());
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

bool CDuiTreeCtrl::ReadRecordKey(int index) const {
    const TreeNodeInfo& node = m_vecNodes[index];
    NodeKey& key = m_vecNodeKeys[index];
    if (node.nId != key.id) {
        if (key.id != key.givenId) {
            const auto held = m_mapHeldIds.find(key.id);
            if (held != m_mapHeldIds.end()) {
                std::vector<int>& holders = held->second;
                holders.erase(std::remove(holders.begin(), holders.end(), key.givenId), holders.end());
                if (holders.empty()) {
                    m_mapHeldIds.erase(held);
                }
            }
        }
        if (node.nId != key.givenId) {
            m_mapHeldIds[node.nId].push_back(key.givenId);
        }
        key.id = node.nId;
        m_bKeysChanged = true;
        m_bPlainRecords = false;
    }
    if (node.nParentId == key.parentId) {
        return false;
    }
    key.parentId = node.nParentId;
    m_bKeysChanged = true;
    m_bPlainRecords = false;
    return true;
}

void CDuiTreeCtrl::ReadHandedOutRecords() const {
    PlacePendingNodes();
    bool relink = false;
    for (const int given : m_vecHandedOut) {
        relink = ReadRecordKey(m_vecIndexOfGivenId[given]) || relink;
    }
    if (relink) {
        RebuildChildLinks();
    }
}

int CDuiTreeCtrl::KeptIndexOf(int nodeId) const {
    int found = -1;
    if (nodeId > 0 && nodeId < static_cast<int>(m_vecIndexOfGivenId.size())) {
        const int index = m_vecIndexOfGivenId[nodeId];
        if (m_vecNodeKeys[index].id == nodeId) {
            found = index;
        }
    }
    if (!m_mapHeldIds.empty()) {
        const auto held = m_mapHeldIds.find(nodeId);
        if (held != m_mapHeldIds.end()) {
            for (const int given : held->second) {
                const int index = m_vecIndexOfGivenId[given];
                found = found < 0 ? index : std::min(found, index);
            }
        }
    }
    return found;
}

int CDuiTreeCtrl::FindNodeIndex(int nodeId) const {
    ReadHandedOutRecords();
    return KeptIndexOf(nodeId);
}

const TreeNodeInfo* CDuiTreeCtrl::NodeById(int nodeId) const {
    const int index = FindNodeIndex(nodeId);
    return index >= 0 ? &m_vecNodes[index] : nullptr;
}

const TreeItemInfo* CDuiTreeCtrl::ItemById(int nodeId, int item) const {
    const TreeNodeInfo* node = NodeById(nodeId);
    if (node == nullptr || item < 0 || item >= GetColumnCount() ||
        item >= static_cast<int>(node->items.size())) {
        return nullptr;
    }
    return &node->items[item];
}

TreeNodeInfo& CDuiTreeCtrl::NodeForChange(int index) {
    MarkChangedFrom(index);
    return m_vecNodes[index];
}

TreeNodeInfo* CDuiTreeCtrl::GetNodeInfo(int nodeId) {
    const int index = FindNodeIndex(nodeId);
    if (index < 0) {
        return nullptr;
    }
    // Its id and parent id may change through the pointer: the lookups read
    // it again until the next layout, which reads it too.
    NodeKey& key = m_vecNodeKeys[index];
    if (!key.handedOut) {
        key.handedOut = true;
        m_vecHandedOut.push_back(key.givenId);
    }
    return &NodeForChange(index);
}

TreeItemInfo* CDuiTreeCtrl::GetItemInfo(int nodeId, int item) {
    return ItemById(nodeId, item) != nullptr ? &NodeForChange(KeptIndexOf(nodeId)).items[item] : nullptr;
}

BOOL CDuiTreeCtrl::HasChildren(int nodeId) const {
    ReadHandedOutRecords();
    return m_mapLastChild.count(nodeId) != 0 ? TRUE : FALSE;
}

int CDuiTreeCtrl::GetNodeLevel(int nodeId) const {
    ReadHandedOutRecords();
    int level = 0;
    int index = KeptIndexOf(nodeId);
    // Parents come before their children, so the walk ends; the bound only
    // guards against a record whose caller named itself as parent.
    while (index >= 0 && level <= GetNodeCount()) {
        const int parent = KeptIndexOf(m_vecNodeKeys[index].parentId);
        if (parent < 0) {
            break;
        }
        ++level;
        index = parent;
    }
    return level;
}

int CDuiTreeCtrl::GetLastDescendantIndex(int nodeId) const {
    ReadHandedOutRecords();
    return LastDescendantOf(nodeId);
}

int CDuiTreeCtrl::LastDescendantOf(int nodeId) const {
    // Down the last children. Children stand after their parents; a last
    // child standing before its parent comes from records whose callers
    // named each other as parents, and the walk ends there. Every step
    // moves forward, so the walk ends within the node count.
    int last = -1;
    int from = KeptIndexOf(nodeId);  // -1 for the top level
    int current = nodeId;
    for (auto link = m_mapLastChild.find(current); link != m_mapLastChild.end();
         link = m_mapLastChild.find(current)) {
        const int child = m_vecIndexOfGivenId[link->second];
        if (child <= from) {
            break;
        }
        last = from = child;
        current = m_vecNodeKeys[child].id;
    }
    return last;
}

// ---- Items -----------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::PrepareItem(int nodeId, int item, BOOL titleFont, TreeNodeInfo*& node) {
    const int index = FindNodeIndex(nodeId);
    if (index < 0 || item < 0 || item >= GetColumnCount()) {
        return FALSE;
    }
    node = &NodeForChange(index);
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
    // Every item setter comes here first: the row shows the item set.
    UpdateControl(TRUE);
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
    MarkChangedFrom(0);
    m_columnsLaidOut.valid = false;
    LayoutNodesFrom(0);
}

void CDuiTreeCtrl::LayoutNodesFrom(int first) {
    PlacePendingNodes();
    LayOutRows(first);
    // 3. Content height and the vertical bar.
    m_pVScroll->SetVisible(m_nContentHeight > m_rc.bottom - m_rc.top ? TRUE : FALSE);
    m_pVScroll->SetScrollMaxRange(m_nContentHeight);
    UpdateControl(TRUE);
}

void CDuiTreeCtrl::LayOutRows(int first) {
    const int count = GetNodeCount();
    first = std::clamp(std::min(first, m_nLayoutFrom), 0, count);
    // The records from the first on, among them every record handed out for
    // changing since the last layout, read again. Ids or parent ids changed
    // through their pointers change levels, hidden flags and toggles
    // anywhere: every node is laid out.
    bool relink = false;
    for (int i = first; i < count; ++i) {
        relink = ReadRecordKey(i) || relink;
    }
    if (relink) {
        RebuildChildLinks();
    }
    if (m_bKeysChanged) {
        first = 0;
        m_bKeysChanged = false;
    }
    for (const int given : m_vecHandedOut) {
        m_vecNodeKeys[m_vecIndexOfGivenId[given]].handedOut = false;
    }
    m_vecHandedOut.clear();
    // Items follow their columns, which follow the control's width and the
    // header height.
    if (!m_columnsLaidOut.valid || m_columnsLaidOut.width != m_rc.right - m_rc.left ||
        m_columnsLaidOut.header != m_nHeaderHeight) {
        LayoutColumns();
        first = 0;
    }
    // 1. Hidden flags from the collapsed nodes, with levels, in one pass:
    // parents come before their children, so a node is hidden exactly when
    // its parent, standing before it, is hidden or collapsed. (Hiding the
    // descendants of each collapsed node in turn costs a pass per node,
    // which a product tree of thousands of nodes cannot afford.) The nodes
    // before the first keep what the last layout left them.
    for (int i = first; i < count; ++i) {
        TreeNodeInfo& node = m_vecNodes[i];
        NodeLayoutState& state = m_vecNodeLayout[i];
        const int parent = KeptIndexOf(m_vecNodeKeys[i].parentId);
        const bool placed = parent >= 0 && parent < i;
        state.level = placed ? m_vecNodeLayout[parent].level + 1 : 0;
        const bool hidden = placed && m_vecNodeLayout[parent].closed;
        node.bHide = hidden ? TRUE : FALSE;
        state.closed = hidden || node.bCollapse;
        if (hidden) {
            HideNodeControls(node);
        }
        for (std::size_t j = 0; j < node.items.size() && j < m_vecColumns.size(); ++j) {
            node.items[j].rcItem.left = m_vecColumns[j].rcHeader.left;
            node.items[j].rcItem.right = m_vecColumns[j].rcHeader.right;
        }
    }
    // 2. Rows of the shown nodes, from where the node before the first ended.
    const int unit = m_pImageToggle != nullptr ? static_cast<int>(m_sizeToggle.cx) : 0;
    const int width = ContentWidth();
    int y = first > 0 ? m_vecNodeLayout[first - 1].bottom : 0;
    int shown = first > 0 ? m_vecNodeLayout[first - 1].shown : 0;
    for (int i = first; i < count; ++i) {
        TreeNodeInfo& node = m_vecNodes[i];
        NodeLayoutState& state = m_vecNodeLayout[i];
        if (!node.bHide) {
            const int h = node.items.empty() ? m_nRowHeight : m_nHeaderHeight;
            const int bottom = ClampPosCoordinate(std::int64_t{y} + h);
            node.rcRow = CRect(0, y, width, bottom);
            const bool children = m_mapLastChild.count(m_vecNodeKeys[i].id) != 0;
            const int indent = unit > 0 ? state.level * unit + (children ? unit : 0) : 0;
            if (node.nCheck != -1 && m_pImageCheckBox != nullptr) {
                const int checkHeight = m_sizeCheck.cy;
                const int c =
                    (2 * checkHeight > h || m_uVAlignment == 0x1000) ? (h - checkHeight) / 2 + 1 : 3;
                node.rcCheck = CRect(indent, y + c, indent + m_sizeCheck.cx, y + c + checkHeight);
            }
            for (TreeItemInfo& item : node.items) {
                item.rcItem.top = y;
                item.rcItem.bottom = bottom;
            }
            if (unit > 0 && children && !node.items.empty()) {
                node.items[0].rcItem.left = (state.level + 1) * unit;
            }
            y = bottom;
            ++shown;
        }
        state.bottom = y;
        state.shown = shown;
    }
    m_nLayoutFrom = count;
    m_nShownCount = shown;
    m_nContentHeight = y;
}

void CDuiTreeCtrl::HideNodeControls(TreeNodeInfo& node) {
    // Only the ones shown: hiding a hidden control reports to the tree for
    // nothing.
    for (TreeItemInfo& item : node.items) {
        for (CControlBase* control : item.vecControl) {
            ShowHosted(control, false);
        }
    }
}

void CDuiTreeCtrl::ShowHosted(CControlBase* control, bool show) {
    const auto found = m_mapHostedShown.find(control);
    const bool shown = found != m_mapHostedShown.end() ? found->second : control->GetVisible() != FALSE;
    if (shown == show) {
        return;
    }
    control->SetControlVisible(show ? TRUE : FALSE);
    m_mapHostedShown[control] = show;
}

void CDuiTreeCtrl::SetUpdate(BOOL update, COLORREF unused) {
    // Only drawing the children clears their marks (DrawSubControls).
    if (!update && m_bChildrenMarked) {
        m_bUpdate = FALSE;
        return;
    }
    CDuiPanel::SetUpdate(update, unused);
    m_bChildrenMarked = !update;
}

BOOL CDuiTreeCtrl::DrawSubControls(CDC& dc, CRect rcUpdate) {
    m_bChildrenMarked = FALSE;
    return CDuiPanel::DrawSubControls(dc, rcUpdate);
}

void CDuiTreeCtrl::SetControlRect(int left, int top, int right, int bottom) {
    PlacePendingNodes();
    CControlBase::SetControlRect(left, top, right, bottom);
    for (CControlBase* child : m_vecControl) {
        if (static_cast<UINT>(child->GetID()) == kVerticalBarId) {
            child->SetRect(right - m_nScrollWidth, top, right, bottom);
        }
    }
    UpdateHScrollBar();
    LayoutNodes();
}
