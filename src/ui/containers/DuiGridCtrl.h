#pragma once
// CDuiGridCtrl ("gridctrl"): the toolkit's data grid. A header of titled
// columns (optionally banded by header groups) over rows of cells; cells hold
// one or two lines of text, a link, an image or controls made from XML. Rows
// may carry a check box and images at both ends; leading columns may stay in
// place while the rest scrolls sideways; a header click sorts; long grids
// may be paged, with a page picker popup. The grid renders the rows in view
// into its memory image and copies it to the window. The class is split over
// three sources:
//   DuiGridCtrl.cpp        records, attributes, XML, operations, layout
//   DuiGridCtrlPaint.cpp   painting, header group labels, the pager
//   DuiGridCtrlInput.cpp   mouse, wheel, keys, sorting, paging, events
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/DuiPanel.h"

namespace Gdiplus {
class Font;
class Graphics;
class Image;
}  // namespace Gdiplus

class CPopupPageNum;

// Event ids of the grid beyond the control base's.
enum DuiGridMessage : UINT {
    MSG_GRID_CHECK_CHANGE = 4,
    MSG_GRID_PAGE_PICKED = 27,   // page picker to the grid: wParam the page
    MSG_GRID_PAGE_CHANGED = 38,  // grid to its handlers: wParam the page
};

// Sort orders of a column.
enum GridSortOrder : int {
    GRID_SORT_DESCENDING = 0,
    GRID_SORT_ASCENDING = 1,
    GRID_SORT_DEFAULT = 2,
};

// Alignment value of a column that leaves the control's own alignment.
constexpr int kGridAlignUnset = 0xFFFF;

// An image that rows and cells load from files: shared by the copies of a
// record, released with the last of them.
using GridImagePtr = std::shared_ptr<Gdiplus::Image>;

// One of the grid's six skin images.
struct GridImageSlot {
    Gdiplus::Image* image = nullptr;  // owned
    int frameWidth = 0;
    int height = 0;
};

struct GridColumnInfo {
    CRect rc;
    CString title;
    DWORD textColor = 0;
    int width = -1;
    int align = kGridAlignUnset;
    int valign = kGridAlignUnset;
    std::vector<CString> groupKeys;  // deepest first
    BOOL sortable = FALSE;
    CString separatorMark;
    BOOL autoWidth = FALSE;
    int headerAlign = 0x4000;
    int headerVAlign = 0x1000;
};

struct GridItemInfo {
    CRect rc;
    CString title;
    CString content;
    int imageIndex = -1;
    GridImagePtr image;
    int imageWidth = 0;
    int imageHeight = 0;
    DWORD textColor = 0;
    CString link;
    CString linkAction;
    BOOL titleCut = FALSE;
    BOOL contentCut = FALSE;
    BOOL titleFont = FALSE;
    int underline = 0;
    std::vector<CControlBase*> controls;  // children of the grid, not owned here
    int span = 1;
    // Measured text widths for the cut flags, valid for one font generation.
    int measuredFontGeneration = -1;
    int titleWidth = 0;
    int contentWidth = 0;
};

struct GridRowInfo {
    CRect rc;
    CString id;
    int check = -1;
    CRect rcCheck;
    int leftImageIndex = -1;
    GridImagePtr leftImage;
    int leftImageWidth = 0;
    int leftImageHeight = 0;
    int rightImageIndex = -1;
    GridImagePtr rightImage;
    int rightImageWidth = 0;
    int rightImageHeight = 0;
    BOOL useTextColor = FALSE;
    DWORD textColor = 0;
    BOOL useBackColor = FALSE;
    DWORD backColor = 0;
    int hoverItem = -1;
    std::vector<GridItemInfo> items;
    int height = -1;
    // Listed by the grid as a row whose check rectangle a layout has to
    // empty (drawn or handed out since the last one).
    bool checkListed = false;
};

// Owner's comparison of two cells (either may be null): negative, zero or
// positive.
using GridSortCallback = std::function<int(const GridItemInfo*, const GridItemInfo*)>;

class CDuiGridCtrl : public CDuiPanel {
public:
    CDuiGridCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiGridCtrl() override;

    // ---- Object part -----------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"gridctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"gridctrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    // A child taken away leaves the cell that held it.
    int RemoveControl(CControlBase* control) override;
    bool DetachControl(CControlBase* control) override;
    void SetUpdate(BOOL update, COLORREF unused = 0) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;
    // One walk over the grid's children: keeps its columns and rows for
    // Load and makes the other children.
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    // ---- Control part ----------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    BOOL OnControlScrollStep(UINT code, UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The grid scrolls its rows itself: children keep their own places,
    // and the rows draw again where a bar moved to.
    void SyncScrollOffset(int) override {}
    void OnScrollBarMoved(CControlBase*) override { UpdateControl(TRUE); }
    void SetFont(const CString& face, int size, int style) override;
    HRESULT SetFontByName(const CString& fontName, BOOL loading) override;

    // ---- Content ----------------------------------------------------------
    int InsertColumn(int index, const CString& title, int width = -1, DWORD textColor = 0,
                     int align = kGridAlignUnset, int valign = kGridAlignUnset,
                     const CString& groups = CString(), const CString& separatorMark = CString(),
                     BOOL sortable = FALSE, int headerAlign = 0x4000, int headerVAlign = 0x1000);
    int InsertRow(int index, const CString& id, int leftImageIndex = -1, DWORD textColor = 0,
                  const CString& leftImageFile = CString(), int rightImageIndex = -1,
                  const CString& rightImageFile = CString(), int check = -1, DWORD backColor = 0);
    int InsertRowRecord(int index, const GridRowInfo& row);
    // Removes a row with its cells and cell controls; the current and hover
    // rows follow the rows that stay. False when out of range.
    BOOL DeleteRow(int row);
    void DeleteAllRows();
    BOOL SetSubItem(int row, int column, const CString& title, const CString& content = CString(),
                    BOOL titleFont = FALSE, int imageIndex = -1, DWORD textColor = 0,
                    const CString& imageFile = CString(), int underline = 0);
    BOOL SetSubItemLink(int row, int column, const CString& link, const CString& linkAction = CString(),
                        int imageIndex = -1, DWORD textColor = 0, const CString& imageFile = CString());
    GridItemInfo* GetSubItem(int row, int column);
    GridRowInfo* GetRowInfo(int row);
    int GetRowHeight(const GridRowInfo& row) const;
    int GetTotalColumnsWidth() const;
    int GetPageStartOffset() const;
    int SetColumnWidth(int column, int width, int nextWidth);
    void ResizeColumn(int column, int contentX);
    void EnsureVisible(int row);
    void SortColumn(int column, int order);
    void SortRowsNumeric(int column, int order, int first = 0, int last = -1);
    void SortRowsText(int column, int order, int first = 0, int last = -1);
    void SortRowsByCallback(const GridSortCallback& callback, int column, BOOL ascending, int first = 0,
                            int last = -1);
    void ShowCellTip(int row, int column, const CString& text);
    void HideCellTip();
    void CreateFonts();
    // Lays out the rows, the vertical bar and the pager.
    void CalcPages();
    // Sets the current page (held between 1 and the page count), lays out,
    // repaints and reports 38; false when it did not change.
    BOOL SetCurrentPage(int page);

    // ---- State ------------------------------------------------------------
    int GetColumnCount() const { return static_cast<int>(m_vecColumnInfo.size()); }
    int GetRowCount() const { return static_cast<int>(m_vecRowInfo.size()); }
    const GridColumnInfo* GetColumnInfo(int column) const;
    int GetCurrentRow() const { return m_nDownRow; }
    void SetCurrentRow(int row) {
        m_nDownRow = row;
        UpdateControl(TRUE);
    }
    int GetHoverRow() const { return m_nHoverRow; }
    int GetSortColumn() const { return m_nSortColumn; }
    int GetSortOrder() const { return m_nSortOrder; }
    int GetCurrentPage() const { return m_nCurPage; }
    int GetPageCount() const;
    int GetPageRowSize() const { return m_nPageRowSize; }
    BOOL IsPaging() const;
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVirtualTop() const { return m_nVirtualTop; }
    int GetVirtualLeft() const { return m_nVirtualLeft; }
    int GetHeaderCheck() const { return m_nHeaderCheck; }
    const CRect& GetPrevPageRect() const { return m_rcPageButtons[0]; }
    const CRect& GetPageTextRect() const { return m_rcPageButtons[1]; }
    const CRect& GetNextPageRect() const { return m_rcPageButtons[2]; }
    CPopupPageNum* GetPagePicker() const { return m_pPagePicker; }
    void ForgetPagePicker() { m_pPagePicker = nullptr; }
    void SetSortCallback(GridSortCallback callback) { m_sortCallback = std::move(callback); }
    void SetSortExcludedColumns(std::vector<int> columns) { m_vecSortExcluded = std::move(columns); }
    void SetLayoutLock(BOOL locked) { m_bLayoutLock = locked; }
    const GridImageSlot& GetImageSlot(int slot) const { return m_images[slot]; }

    // Image slots in attribute order.
    enum ImageSlot { ImgHeader, ImgHeaderSort, ImgColSep, ImgSep, ImgCheck, ImgColSepData, ImageSlotCount };

protected:
    // ---- Model helpers (DuiGridCtrl.cpp) ---------------------------------
    HRESULT SetImageSlot(ImageSlot slot, const CString& value);
    void ReleaseImages();
    void LayoutColumns();
    // Places a column at x; answers its right edge.
    int PlaceColumn(int column, int x);
    // Places an appended column after the last one; false when the columns
    // before it were laid out for another width or header and all of them
    // have to be laid out again.
    BOOL LayoutAppendedColumn();
    void UpdateHorizontalBar();
    void UpdateHorizontalBar(int totalWidth);
    void LayoutRow(GridRowInfo& row, int y);
    // Empties the row's check rectangle when a row layout came after it was
    // drawn.
    // The row may get a check rectangle from now on: the next layout that
    // empties them goes to it.
    void ListCheckRect(int row);
    // Empties the check rectangles of the rows listed since the last such
    // layout: those of the other rows are empty already.
    void EmptyListedCheckRects();
    // Lays out an appended row after the last one, with the bar and the
    // pager; false when the rows before it are not laid out and all of them
    // have to be.
    BOOL LayoutAppendedRow(int index);
    int SumPageRowsHeight() const;
    // The vertical bar over the rows' height, and with paging the pager
    // below it; `appended` after a row was added at the end.
    void PlaceVerticalBarAndPager(int rowsHeight, BOOL appended);
    // The image of a row or cell value: a file, or a frame of the control's
    // strip.
    void LoadCellImage(const CString& value, int& index, GridImagePtr& image, int& width, int& height);
    void SizeFromStrip(int index, GridImagePtr& image, int& width, int& height);
    GridItemInfo* PrepareCell(int row, int column, BOOL titleFont);
    void LoadColumnNode(DuiXmlNode node);
    void LoadRowNode(DuiXmlNode node);
    // The <item> of the row at index that fills the column.
    void LoadItemNode(int index, int column, DuiXmlNode item);
    void LoadItemControls(DuiXmlNode node, GridItemInfo& item);
    void DeleteRowControls(GridRowInfo& row);
    void ForgetCellControl(CControlBase* control);
    int ResolvedColumnWidth(int column, int x) const;
    int PageFirstRow() const;
    int PageEndRow() const;
    int VisibleWidth() const;
    // Marks for redraw the shown children drawn after `child` over `given`
    // (window coordinates).
    // Whether a cell control lies or shows elsewhere than the last paint put it.
    bool LeftItsCellPlace(CControlBase* child) const;
    void MarkDrawnOver(CControlBase* child, const RECT& given);

    // ---- Painting (DuiGridCtrlPaint.cpp) ---------------------------------
    void ComputeOffsets();
    void DrawHeader(Gdiplus::Graphics& graphics, int contentWidth);
    void DrawRows(Gdiplus::Graphics& graphics, int contentWidth);
    void DrawColumnSeparators(Gdiplus::Graphics& graphics, int imageHeight);
    void DrawPager(CDC& dc);
    void DrawEdges(CDC& dc);
    void HideControlsOutsideView();
    // Whether content x (or y) from `low` to `high` reaches the part of the
    // picture being drawn.
    bool ReachesDrawnPart(int low, int high) const;
    bool ReachesDrawnRows(int low, int high) const;

    // ---- Input (DuiGridCtrlInput.cpp) ------------------------------------
    BOOL HitTestRow(int row, CPoint point) const;
    BOOL HitTestCheck(int row, CPoint point) const;
    int HitTestColumn(int row, CPoint point) const;
    int HitTestResizeHandle(CPoint point) const;
    void UpdateCellTip(int row);
    void OpenPagePicker();
    BOOL ColumnHoldsControls(int column) const;
    void SendSortDefault();
    void SortRowsStable(int column, int order, int first, int last,
                        const std::function<int(const GridRowInfo&, const GridRowInfo&)>& compare);
    void FollowRowsAfterReorder(const std::vector<int>& newOrder);

    std::vector<GridColumnInfo> m_vecColumnInfo;
    std::vector<GridRowInfo> m_vecRowInfo;

    std::unique_ptr<Gdiplus::Font> m_fontTitle;
    std::unique_ptr<Gdiplus::Font> m_fontBody;
    int m_nFontGeneration = 0;
    CString m_strFontTitle;
    int m_nFontTitleWidth = 12;
    int m_fontTitleStyle = 0;

    int m_uAlignmentHeader = 0x4000;
    int m_uVAlignmentHeader = 0x1000;
    int m_nHeaderHeight = 0;
    int m_nHeaderCheck = -1;
    BOOL m_bHeaderCheckHover = FALSE;
    CRect m_rcHeaderCheck;
    BOOL m_bHeaderBackColorSet = FALSE;

    CColor m_clrHeader{0xFF202020u};
    CColor m_clrHeaderBack{0xFFFFFFFFu};
    CColor m_clrText{0xE1404040u};
    CColor m_clrTextHover{0xFF800000u};
    CColor m_clrTextDown{0xFF0070EBu};
    CColor m_clrTitle{0xFF202020u};
    CColor m_clrSeperator{0x00000000u};
    CColor m_clrRowHover{0x00808080u};
    CColor m_clrRowCurrent{0x00808080u};
    CColor m_clrBk{0xFFFFFFFFu};
    CColor m_clrDataColumnSep{0xFFFFFFFFu};
    CColor m_clrHeaderColumnSep{0xFFFFFFFFu};
    DWORD m_clrRowSeperator = 0xFF000000;
    DWORD m_clrRowOdd = 0xFF000000;
    DWORD m_clrRowEven = 0xFF000000;

    int m_nRowHeight = 50;
    int m_nLeftPos = 0;
    int m_nLeftPadding = 0;
    int m_nRightPadding = 0;
    int m_nBkTransparent = 30;

    BOOL m_bEnableWrap = FALSE;
    BOOL m_bColumnSep = FALSE;
    BOOL m_bDataColumnSep = FALSE;
    BOOL m_bHeaderColumnSep = FALSE;
    BOOL m_bEnableDownRow = FALSE;
    BOOL m_bGridTooltip = TRUE;
    BOOL m_bModifyColumnWidth = FALSE;
    BOOL m_bSortClick = FALSE;
    BOOL m_bUseHeaderAlign = FALSE;
    BOOL m_bSingleCheck = FALSE;
    BOOL m_bHeaderRowSep = FALSE;
    BOOL m_bGridEdge = FALSE;
    BOOL m_bGridHeaderEdge = FALSE;
    BOOL m_bEnableRowColor = FALSE;

    // Set by the paint.
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nVirtualTop = 0;
    int m_nVirtualLeft = 0;
    int m_nRowBase = 0;        // top of the first row in view, from the first considered row
    int m_nPartialOffset = 0;  // P: how far the first row in view starts above the row area
    int m_nImageHeight = 0;    // H2
    int m_nFixedHeaderRight = 0;
    int m_nFixedRowRight = 0;

    int m_nHoverRow = -1;
    int m_nDownRow = -1;
    int m_nColumnDragState = 0;
    BOOL m_bOverHandle = FALSE;
    int m_nDragColumn = -1;
    BOOL m_bHeaderClicked = FALSE;
    int m_nSortColumn = -1;
    int m_nSortOrder = GRID_SORT_ASCENDING;
    GridSortCallback m_sortCallback;
    std::vector<int> m_vecSortExcluded;
    int m_nTipRow = -1;
    int m_nTipColumn = -1;
    int m_nTipVirtualTop = -1;

    int m_nPageRowSize = 0;
    int m_nCurPage = 1;
    CRect m_rcPageButtons[3];
    int m_nPagerTopButton = 15;
    int m_nPagerBottomButton = 15;
    int m_nPagerLine = 15;
    CPopupPageNum* m_pPagePicker = nullptr;  // not owned: it deletes itself

    int m_nFixedColumnCount = 0;
    BOOL m_bLayoutLock = FALSE;
    // Appending a row or a column lays out only what it adds, so long grids
    // fill in linear time; these say whether what is already there is laid
    // out for the grid as it is now.
    BOOL m_bRowsLaidOut = FALSE;  // cleared while the layout is locked and when columns move
    // The rows drawn or handed out since the last layout that emptied the
    // check rectangles: only they may hold one, so a row added at the end
    // empties them as a layout of every row would, at once, without going
    // over the other rows.
    std::vector<int> m_vecRowsWithCheckRect;
    int m_nPageRowsHeight = 0;  // summed heights of the current page's rows, while paging
    BOOL m_bColumnsLaidOut = FALSE;
    int m_nColumnsLaidWidth = 0;   // control width the column rectangles were made for
    int m_nColumnsLaidHeader = 0;  // header height they were made for
    int m_nCellControlCount = 0;   // controls held by cells, so plain grids skip their upkeep
    // Set while every child is marked for redraw and none has been drawn
    // since (SetUpdate, DrawSubControls).
    BOOL m_bChildrenMarked = FALSE;
    CControlBase* m_pLoadingCellControl = nullptr;  // a cell control loading, not yet a child
    // Where the last paint put each cell control, and whether it showed it.
    struct CellPlace {
        RECT rect;
        bool shown;
    };
    std::unordered_map<const CControlBase*, CellPlace> m_cellPlaces;

    // The columns and rows the walk over the grid's children kept for Load,
    // and the depth at which they stand.
    std::vector<DuiXmlNode> m_vecColumnNodes;
    std::vector<DuiXmlNode> m_vecRowNodes;
    int m_nRowNodeDepth = 0;

    GridImageSlot m_images[ImageSlotCount];

    // The picture holds only what the copies to the window show: the parts
    // of the content (image coordinates) that the fixed and the scrolled
    // columns show, each for the header and for the rows, laid side by side.
    struct ShownPieces {
        int fixedLeft = 0;  // x: content of the fixed columns' copies (none when empty)
        int fixedRight = 0;
        int scrolledLeft = 0;  // x: content of the scrolled columns' copies
        int scrolledRight = 0;
        int headerTop = 0;  // y: content of the header's copies
        int headerBottom = 0;
        int rowsTop = 0;  // y: content of the rows' copies
        int rowsBottom = 0;
        bool operator==(const ShownPieces&) const = default;
    };
    ShownPieces m_paintedPieces;
    CRect m_rcDrawnPart;           // the content the pass being drawn covers
    BOOL m_bFirstDrawPass = TRUE;  // cell controls are placed by the first pass only
};
