#pragma once
// CDuiTreeCtrl ("treectrl"): the toolkit's owner-drawn tree. Nodes are rows
// with an indentation, an expand/collapse toggle, an optional check box,
// left and right images and a row of items laid out in columns (a title and
// an optional second line, or a link, with an image; an item can also act
// as the node's toggle or host child controls). Collapsing a node hides its
// descendants. All nodes live in one flat vector in display order: every
// subtree is one contiguous run, and expanding or collapsing never reorders
// it. The class is split over two sources:
//   DuiTreeCtrl.cpp        records, attributes, XML, operations, node layout
//   DuiTreeCtrlView.cpp    painting, scrolling, mouse, keys and events
// UI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/DuiPanel.h"

namespace Gdiplus {
class Font;
class Graphics;
class Image;
class StringFormat;
}  // namespace Gdiplus

// An image a node or item loads from a file: shared by the copies of a
// record, released with the last of them.
using TreeImagePtr = std::shared_ptr<Gdiplus::Image>;

struct TreeColumnInfo {
    CRect rcHeader;
    CString strTitle;
    DWORD clrText = 0;
    int nWidth = -1;  // -1: the rest of the control
};

struct TreeItemInfo {
    CRect rcItem;
    CString strTitle;
    CString strContent;
    int nImageIndex = -1;
    TreeImagePtr pImage;
    int nImageWidth = 0;  // or the frame width of a toggle strip
    int nImageHeight = 0;
    int nImageCount = 0;  // frames of a toggle strip
    DWORD clrText = 0;
    CString strLink;
    CString strLinkAction;
    BOOL bNeedTitleTip = FALSE;
    BOOL bNeedContentTip = FALSE;
    BOOL bUseTitleFont = FALSE;
    BOOL bCollapse = FALSE;                 // the item shows the node's toggle
    std::vector<CControlBase*> vecControl;  // children of the tree, not owned here
};

struct TreeNodeInfo {
    int nParentId = 0;
    int nId = 0;
    CRect rcRow;
    CString strId;
    int nCheck = -1;
    CRect rcCheck;
    int nImageIndex = -1;
    TreeImagePtr pImage;
    SIZE sizeImage{0, 0};
    int nRightImageIndex = -1;
    TreeImagePtr pRightImage;
    SIZE sizeRightImage{0, 0};
    BOOL bRowColor = FALSE;
    DWORD clrText = 0;
    BOOL bRowBackColor = FALSE;
    DWORD clrBack = 0;
    int nHoverItem = -1;
    BOOL bCollapse = FALSE;
    BOOL bHide = FALSE;
    std::vector<TreeItemInfo> items;
};

class CDuiTreeCtrl : public CDuiPanel {
public:
    CDuiTreeCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiTreeCtrl() override;

    // ---- Object part -----------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"treectrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"treectrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // The panel's loading, then the columns and the nodes. The whole tree is
    // one load: every element it reads counts once against the load's bound.
    int Load(DuiXmlNode element) override;
    // One walk over the tree's children: "column" and "node" elements are
    // kept for after the panel's loading, the others become child controls.
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;
    // While the nodes load, the reports of the controls their items host are
    // gathered and the tree repaints once afterwards.
    bool ShowsChildByPlacing(const CControlBase* child) const override { return IsHostedControl(child); }
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    // A child taken away leaves the row that held it.
    int RemoveControl(CControlBase* control) override;
    bool DetachControl(CControlBase* control) override;

    // ---- Control part ----------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    BOOL OnControlScrollStep(UINT code, UINT direction, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The tree scrolls its nodes itself: children keep their own places,
    // and the nodes draw again where a bar moved to.
    void SyncScrollOffset(int) override {}
    void OnScrollBarMoved(CControlBase*) override { UpdateControl(TRUE); }
    CPoint GetContentShift() override { return CPoint(0, 0); }
    // Children marked for redraw stay marked until they are drawn, so they
    // are not marked again before then: marking them for each column or
    // node added went over every hosted control each time.
    void SetUpdate(BOOL update, COLORREF unused = 0) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;

    // ---- Columns and nodes -------------------------------------------------
    int InsertColumn(int index, const CString& title, int width = -1, DWORD textColor = 0);
    int GetColumnsWidth() const;
    void UpdateHScrollBar();
    // The record's parent id is the caller's; answers the new node's id. The
    // layout that follows starts at the first node it moved (or at an
    // earlier node changed since the last layout), so appending a node costs
    // what that node costs.
    int InsertNode(int parentId, const TreeNodeInfo& node);
    // A node record under the parent, for owners that build trees in code.
    int InsertNode(int parentId, const CString& id, int check = -1, DWORD textColor = 0, DWORD backColor = 0,
                   BOOL collapse = FALSE);
    BOOL SetSubItem(int nodeId, int item, const CString& title, const CString& content = CString(),
                    BOOL titleFont = FALSE, int imageIndex = -1, DWORD textColor = 0,
                    const CString& imageFile = CString());
    BOOL SetSubItemLink(int nodeId, int item, const CString& link, const CString& linkAction = CString(),
                        int imageIndex = -1, DWORD textColor = 0, const CString& imageFile = CString());
    BOOL SetSubItemCollapse(int nodeId, int item, const CString& imageFile = CString(), int imageCount = 0);
    // Lookups answer from the records as they are, those changed through the
    // pointers of GetNodeInfo included (read again at every lookup until the
    // next layout).
    int FindNodeIndex(int nodeId) const;
    // A record handed out for changing: the next layout starts at its node.
    TreeNodeInfo* GetNodeInfo(int nodeId);
    TreeItemInfo* GetItemInfo(int nodeId, int item);
    BOOL HasChildren(int nodeId) const;
    int GetNodeLevel(int nodeId) const;
    int GetLastDescendantIndex(int nodeId) const;
    // The whole node layout, columns included.
    void LayoutNodes();
    void LoadNodes(int parentId, DuiXmlNode element);
    HRESULT SetCheckImage(const CString& value, BOOL loading);
    HRESULT SetCollapseImage(const CString& value, BOOL loading);
    HRESULT SetSepImage(const CString& value, BOOL loading);
    HRESULT SetToggleImage(const CString& value, BOOL loading);
    bool SetCheckImageResource(UINT resourceId, const CString& resourceType);
    bool SetCollapseImageResource(UINT resourceId, const CString& resourceType);
    bool SetSepImageResource(UINT resourceId, const CString& resourceType);
    bool SetToggleImageResource(UINT resourceId, const CString& resourceType);

    // ---- View operations (DuiTreeCtrlView.cpp) ----------------------------
    int EnsureNodeVisible(int nodeId, BOOL flag = FALSE);
    void ShowItemTip(int nodeId, int item, const CString& text);
    void HideItemTip();
    BOOL PtInNodeRow(CPoint point, const TreeNodeInfo& node) const;
    BOOL PtInNodeCheck(CPoint point, const TreeNodeInfo& node) const;
    BOOL PtInNodeToggle(CPoint point, const TreeNodeInfo& node) const;
    int GetItemAt(CPoint point, const TreeNodeInfo& node) const;

    // ---- State ------------------------------------------------------------
    int GetNodeCount() const { return static_cast<int>(m_vecNodes.size() + m_vecPending.size()); }
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    const TreeColumnInfo* GetColumnInfo(int column) const;
    // The node at a flat index, or null.
    const TreeNodeInfo* GetNodeAt(int index) const;
    int GetHoverRow() const {
        PlacePendingNodes();
        return m_nHoverRow;
    }
    int GetCurrentRow() const {
        PlacePendingNodes();
        return m_nDownRow;
    }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetShownNodeCount() const { return m_nShownCount; }
    int GetFirstDrawnRow() const { return m_nFirstViewRow; }
    int GetVirtualTop() const { return m_nVirtualTop; }
    int GetVirtualLeft() const { return m_nVirtualLeft; }
    int GetToggleUnit() const { return m_sizeToggle.cx; }

private:
    // What the layout of one node leaves for the nodes after it, kept per
    // flat index beside the node, so that a layout can start at the first
    // node whose inputs changed.
    struct NodeLayoutState {
        int level = 0;        // parents standing before the node
        bool closed = false;  // hidden or collapsed: the node's children are hidden
        int bottom = 0;       // the content height after the node
        int shown = 0;        // shown nodes up to and including the node
    };

    // What the lookups know of a record, kept per flat index beside it: the
    // id the counter gave it, and the id and parent id it held when last
    // read.
    struct NodeKey {
        int givenId = 0;
        int id = 0;
        int parentId = 0;
        bool handedOut = false;  // listed in m_vecHandedOut
    };
    // The columns as the column layout placed them last.
    struct ColumnsLaidOut {
        bool valid = false;
        int width = 0;   // control width they were placed for
        int header = 0;  // header height they were placed for
        int nextX = 0;   // where a column added at the end starts
    };

    int RowHeight() const { return m_nRowHeight; }
    int ContentWidth() const;
    // Every column from x = 0; a column added at the end, when the others lie
    // where the layout put them for the control as it is, is placed alone.
    void LayoutColumns();
    void LayoutAppendedColumn();
    // The column's rectangle, from where the columns before it end.
    void PlaceColumn(int column);
    // The width of the columns with one more after them.
    int AddColumnWidth(int total, const TreeColumnInfo& column) const;
    int InsertionPoint(int parentId) const;
    // Down the last children from the kept links.
    int LastDescendantOf(int nodeId) const;
    // The index and child links of the node just placed at the position.
    void LinkNode(int position);
    void RebuildChildLinks() const;
    // The flat index of the first node holding the id, from the kept keys.
    int KeptIndexOf(int nodeId) const;
    // The records handed out since the last layout read again: ids and
    // parent ids changed through their pointers reach the kept keys and
    // links. Cheap when nothing was handed out.
    void ReadHandedOutRecords() const;
    // The record at the index read into its key; true when it changed.
    bool ReadRecordKey(int index) const;
    // The record at the index, for the tree's own changes: the next layout
    // starts at its node.
    TreeNodeInfo& NodeForChange(int index);
    // The nodes from the index on are laid out again at the next layout.
    void MarkChangedFrom(int index);
    // The node layout from the first changed node on; LayoutNodes starts at
    // the first node.
    void LayoutNodesFrom(int first);
    // Steps 1 and 2 of the layout: hidden flags, levels and rows.
    void LayOutRows(int first);
    // A node that goes in before others, in a tree whose layout is current
    // and whose records name parents that stood before them: it is linked
    // into the display order's tokens and the content height grows by its
    // row, while its place in the flat vector waits for the next read.
    // Answers the new id, 0 when the insertion has to take the whole path.
    int InsertBeforeOthers(int parentId, TreeNodeInfo& record);
    // Puts the nodes linked since the last read in their places in the flat
    // vector and lays out the rows from the first one moved: once per run
    // of insertions, not once per insertion, and from the first node that
    // moves, not from the first node. Every read of nodes, indices or rows
    // calls it first; cheap when nothing waits.
    void PlacePendingNodes() const;
    void PlacePendingNodesNow();
    // The display order's tokens (see m_vecTokenNext) from the flat vector,
    // with no node waiting; false when a record's parent does not stand
    // before it.
    bool BuildTokens();
    // Links the new node's tokens right before its parent's close.
    void LinkTokens(int parentId, int id);
    // Whether the id is one of the nodes waiting to be placed.
    bool IsPending(int id) const { return !m_vecPending.empty() && id >= m_nPendingFirstId; }
    // The flat index of the first placed node after the token in display
    // order (the placed count when none): what stays put before it. Placed
    // nodes do not move during a run, so the answer holds for the run and
    // is kept per token.
    int PlacedIndexAfter(int token);
    // After a paint placed, showed or hid hosted controls: marks the children
    // over what they reported and repaints it.
    void PlacedHostedControls();
    // Shows or hides the horizontal bar for the columns' width and places
    // it; without a report to the tree when the caller repaints the tree.
    void PlaceHScrollBar(BOOL report);
    void HideNodeControls(TreeNodeInfo& node);
    // Shows or hides a hosted control as its row's place says, only when
    // that changes: each change reports to the tree, and a paint that asked
    // for the next one every time would never end. What the tree set last
    // counts, as some controls keep their own flag whatever they are told
    // (a tab control shows or hides its pages only).
    void ShowHosted(CControlBase* control, bool show);
    // Lookups for reading, which leave the layout as it is.
    const TreeNodeInfo* NodeById(int nodeId) const;
    const TreeItemInfo* ItemById(int nodeId, int item) const;
    BOOL PrepareItem(int nodeId, int item, BOOL titleFont, TreeNodeInfo*& node);
    void LoadImageForItem(const CString& file, int index, TreeImagePtr& image, int& width, int& height);
    void LoadNodeImage(const CString& value, int& index, TreeImagePtr& image, SIZE& size);
    // The columns and nodes that the walk over the tree's children read.
    struct KeptChildren;
    // One "node" element: its record, its items, then its nested nodes.
    void LoadNode(int parentId, DuiXmlNode child);
    void LoadItemControls(DuiXmlNode element, TreeItemInfo& item);
    HRESULT SetStripImage(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames,
                          const CString& value, BOOL loading);
    bool SetStripResource(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames, UINT resourceId,
                          const CString& resourceType);
    // View helpers (DuiTreeCtrlView.cpp).
    void ComputeOffsets();
    void DrawNode(Gdiplus::Graphics& graphics, int index, int top, const Gdiplus::Font& titleFont,
                  const Gdiplus::Font& textFont, const Gdiplus::StringFormat& format);
    void HideControlsOfUndrawnNodes();
    void ForgetHostedControl(CControlBase* control);
    // Whether a row holds the child: every child but the scroll bars.
    bool IsHostedControl(const CControlBase* child) const;
    // Whether the layout's running bottoms stand for the rows: laid out
    // since the last change, with no row of a negative height.
    bool RowsSearchable() const;
    // The first node whose row ends below the y (content coordinates), from
    // the running bottoms; -1 when none.
    int FirstNodeEndingBelow(std::int64_t y) const;
    void UpdateItemTip(int index);
    BOOL PressOrRightPress(CPoint point, UINT message, BOOL requireNoItems);
    BOOL InToggleOrItems(CPoint point, const TreeNodeInfo& node) const;
    BOOL ScrollByRows(UINT direction, int rows);

    std::vector<TreeColumnInfo> m_vecColumns;
    ColumnsLaidOut m_columnsLaidOut;
    // GetColumnsWidth, kept for the control width it was summed for.
    mutable bool m_bColumnsWidthKnown = false;
    mutable int m_nColumnsWidth = 0;
    mutable int m_nColumnsWidthFor = 0;
    std::vector<TreeNodeInfo> m_vecNodes;
    std::vector<NodeLayoutState> m_vecNodeLayout;  // beside m_vecNodes
    // The lookups' keys and links. Lookups that read the records handed out
    // for changing bring them up to date, so they change under const.
    mutable std::vector<NodeKey> m_vecNodeKeys;  // beside m_vecNodes
    std::vector<int> m_vecIndexOfGivenId{-1};    // id the counter gave -> flat index (ids start at 1)
    // Id -> the given ids of the records that hold it though the counter
    // gave them another; empty unless owners changed ids.
    mutable std::unordered_map<int, std::vector<int>> m_mapHeldIds;
    // Parent id -> given id of its last child in flat order.
    mutable std::unordered_map<int, int> m_mapLastChild;
    mutable std::vector<int> m_vecHandedOut;  // given ids handed out since the last layout
    mutable bool m_bKeysChanged = false;      // an id or parent id changed since the last layout
    int m_nLayoutFrom = 0;                    // the first node whose layout may be stale
    // Records name existing parents, the given parent, and no id or parent
    // id was changed through a pointer: the last-child links then lead to
    // ever later ids, and a node's place follows from the links alone.
    mutable bool m_bPlainRecords = true;
    // Nodes inserted before others since the last read, in insertion order
    // (ids from m_nPendingFirstId on).
    std::vector<TreeNodeInfo> m_vecPending;
    std::vector<bool> m_vecPendingFirstChild;  // the node was its parent's first child
    std::vector<char> m_vecPendingClosed;      // hidden or collapsed
    int m_nPendingFirstId = 0;
    int m_nPlacedCount = 0;  // nodes in the flat vector when the run began
    int m_nPendingFrom = 0;  // the first flat index the run moves
    // The display order as a list of tokens, kept while the records are
    // plain: each node opens (2 x id) and closes (2 x id + 1) its subtree,
    // id 0 standing for the top level, so a node goes in right before its
    // parent's close with no walk down the last children, and a placement
    // walks only the tokens after the first node it moves.
    std::vector<int> m_vecTokenNext;
    std::vector<int> m_vecTokenPrev;
    bool m_bTokensKept = false;
    // PlacedIndexAfter's answers, by token, for the run that stamped them.
    std::vector<int> m_vecPlacedAfter;
    std::vector<std::uint32_t> m_vecPlacedAfterRun;
    std::vector<int> m_vecTokenWalk;  // the tokens one answer was found for
    std::uint32_t m_nRun = 0;
    // The hover and current rows during a run, by id (0: kept as an index).
    int m_nHoverRowId = 0;
    int m_nDownRowId = 0;
    // While nodes load, or a paint places the hosted controls: whether
    // those controls asked for a repaint, and where.
    bool m_bLoadReported = false;
    CRect m_rcLoadReported;
    KeptChildren* m_pKeptChildren = nullptr;  // while the panel's loading walks the children

    CString m_strFontTitle;
    int m_nFontTitleWidth = 12;
    int m_fontTitleStyle = 0;
    CColor m_clrText{0xE1404040u};
    CColor m_clrTextHover{0xFF800000u};
    CColor m_clrTextDown{0xFF0070EBu};
    CColor m_clrTitle{0xFF202020u};
    CColor m_clrSeperator{0u};
    CColor m_clrRowHover{0x00808080u};
    CColor m_clrRowCurrent{0x00808080u};
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nHeaderHeight = 30;
    int m_nContentHeight = 0;
    int m_nBkTransparent = 30;
    BOOL m_bTextWrap = FALSE;
    int m_nHoverRow = -1;
    int m_nDownRow = -1;
    BOOL m_bEnableDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = -1;
    int m_nVirtualTop = 0;
    int m_nPaintedTop = 0;  // the view top and left the picture was drawn for
    int m_nPaintedLeft = 0;
    int m_nVirtualLeft = 0;
    int m_nShownCount = 0;
    BOOL m_bGridTooltip = TRUE;
    int m_nTipNode = 0;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    int m_nNodeIdCounter = 1;
    BOOL m_bLoadingNodes = FALSE;  // XML nodes are laid out once, at the end
    // Set while every child is marked for redraw and none has been drawn
    // since (SetUpdate, DrawSubControls).
    BOOL m_bChildrenMarked = FALSE;
    BOOL m_bPlacingHosted = FALSE;  // while a paint places the hosted controls
    // Whether the tree last showed each hosted control, until anyone else
    // shows, hides or moves it (ShowHosted).
    std::unordered_map<const CControlBase*, bool> m_mapHostedShown;
    std::unique_ptr<Gdiplus::Image> m_pImageSeperator;
    SIZE m_sizeSeperator{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageCheckBox;
    SIZE m_sizeCheck{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageCollapse;
    SIZE m_sizeCollapse{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageToggle;
    SIZE m_sizeToggle{0, 0};
};
