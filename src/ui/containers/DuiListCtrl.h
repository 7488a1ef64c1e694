#pragma once
// CDuiListCtrl ("listctrl"): the toolkit's owner-drawn list. A vertical run
// of rows of equal height; a row shows an optional check box, left image,
// title, second line ("content"), right-aligned time text, up to two links
// and a right image. Rows are records of the list, not child controls. The
// list keeps a hover row and a current row, shows a cut title or content as
// a tooltip, scrolls with the panel's vertical bar and reports presses,
// double clicks and check changes to its parent; a pressed link's action
// goes to the toolkit's action queue. UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/DuiPanel.h"

namespace Gdiplus {
class Font;
class Graphics;
class Image;
class StringFormat;
}  // namespace Gdiplus

// Event id of a check box changed by a list or tree row (wParam the row,
// lParam the new check).
constexpr UINT kMsgRowCheckChange = 4;

// An image a row loads from a file: shared by the copies of a record,
// released with the last of them.
using ListImagePtr = std::shared_ptr<Gdiplus::Image>;

struct ListRowInfo {
    CRect rcRow;
    CString strId;
    CString strTitle;
    CString strContent;
    CString strTime;
    int nCheck = -1;  // -1 no box, 0 not checked, 1 checked
    CRect rcCheck;
    int nImageIndex = -1;
    ListImagePtr pImage;
    SIZE sizeImage{0, 0};
    int nRightImageIndex = -1;
    ListImagePtr pRightImage;
    SIZE sizeRightImage{0, 0};
    BOOL bRowColor = FALSE;
    DWORD clrText = 0xFF000000;
    BOOL bRowBackColor = FALSE;
    DWORD clrBack = 0xFF000000;
    CString strLink1;
    CString strLinkAction1;
    CRect rcLink1;
    CString strLink2;
    CString strLinkAction2;
    CRect rcLink2;
    int nHoverLink = -1;  // 0 link 1, 1 link 2
    BOOL bTitleCut = FALSE;
    BOOL bContentCut = FALSE;
    // Listed by the control as a row whose check and link rectangles a
    // layout has to empty (drawn since the last one).
    BOOL bHitRectsListed = FALSE;
};

class CDuiListCtrl : public CDuiPanel {
public:
    CDuiListCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiListCtrl() override;

    // ---- Object part -----------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"listctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"listctrl"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;
    // One walk over the list's children: keeps its rows for Load and makes
    // the other children.
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    // ---- Control part ----------------------------------------------------
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlScrollStep(UINT code, UINT direction, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list scrolls its rows itself: children keep their own places,
    // and the rows draw again where a bar moved to.
    void SyncScrollOffset(int) override {}
    void OnScrollBarMoved(CControlBase*) override { UpdateControl(TRUE); }
    CPoint GetContentShift() override { return CPoint(0, 0); }

    // ---- Content ----------------------------------------------------------
    int InsertItem(int index, const CString& id, const CString& title, const CString& content = CString(),
                   const CString& time = CString(), int imageIndex = -1, DWORD textColor = 0,
                   const CString& imageFile = CString(), int rightImageIndex = -1,
                   const CString& rightImageFile = CString(), const CString& link1 = CString(),
                   const CString& linkAction1 = CString(), const CString& link2 = CString(),
                   const CString& linkAction2 = CString(), int check = -1, DWORD backColor = 0);
    void LayoutRows();
    int EnsureVisible(int row, BOOL flag = FALSE);
    HRESULT SetCheckImage(const CString& value, BOOL loading);
    HRESULT SetSepImage(const CString& value, BOOL loading);
    bool SetCheckImageResource(UINT resourceId, const CString& resourceType);
    bool SetSepImageResource(UINT resourceId, const CString& resourceType);
    void ShowRowTip(int row, const CString& text);
    void HideRowTip();
    BOOL PtInRow(CPoint point, const ListRowInfo& row) const;
    BOOL PtInRowCheck(CPoint point, const ListRowInfo& row) const;
    int GetRowLinkAt(CPoint point, const ListRowInfo& row) const;

    // ---- State ------------------------------------------------------------
    int GetItemCount() const { return static_cast<int>(m_vecItems.size()); }
    const ListRowInfo* GetItemInfo(int row) const;
    int GetHoverRow() const { return m_nHoverRow; }
    int GetCurrentRow() const { return m_nDownRow; }
    BOOL IsTitleOnly() const { return m_bSingleLine; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVirtualTop() const { return m_nVirtualTop; }
    int GetCheckFrameWidth() const { return m_sizeCheck.cx; }
    using CDuiPanel::SetImageResource;

private:
    int RowHeight() const;
    // Where the row starts within the rows (its index times the row height),
    // held within the bounds of a position.
    int RowTop(int row) const;
    int ContentWidth() const;
    void LayoutRowRects(BOOL clearHitRects);
    // The row is about to get check or link rectangles: the next layout
    // that empties them goes to it.
    void ListHitRects(int row);
    // Empties the check and link rectangles of the rows drawn since the
    // last such layout: those of the other rows are empty already.
    void EmptyListedHitRects();
    void ComputeOffsets();
    void LoadRowImage(const CString& file, int index, ListImagePtr& image, SIZE& size);
    // One row's rectangle for the width; the bar for the rows there are.
    void PlaceRow(int index, int width);
    void PlaceBar();
    // Lays out a row added at the end after the others; false when they
    // were laid out for another width or row height and all of them have
    // to be laid out again.
    BOOL LayoutAppendedRow(int index);
    void LoadRowNode(DuiXmlNode node);
    void DrawRow(Gdiplus::Graphics& graphics, int row, int top, const Gdiplus::Font& titleFont,
                 const Gdiplus::Font& textFont, const Gdiplus::StringFormat& mainFormat,
                 const Gdiplus::StringFormat& rightFormat);
    void UpdateRowTip(int row);
    bool SetImageResource(std::unique_ptr<Gdiplus::Image>& target, SIZE& size, int frames, UINT resourceId,
                          const CString& resourceType);

    std::vector<ListRowInfo> m_vecItems;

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
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    BOOL m_bSingleLine = TRUE;
    BOOL m_bTextWrap = FALSE;
    BOOL m_bSingleCheck = FALSE;
    int m_nHoverRow = -1;
    int m_nDownRow = -1;
    BOOL m_bEnableDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nVirtualTop = 0;
    int m_nPaintedTop = 0;  // the view top the picture was drawn for
    BOOL m_bRowTooltip = TRUE;
    BOOL m_bLoadingRows = FALSE;  // XML rows are laid out once, at the end
    std::vector<DuiXmlNode> m_vecRowNodes;
    // What the rows were last laid out for: how many, from the first, the
    // width and the row height.
    struct RowsLaidOut {
        int rows = -1;
        int width = 0;
        int rowHeight = 0;
    };
    RowsLaidOut m_rowsLaidOut;  // kept by the walk over the children for Load
    // The rows drawn since the last layout that emptied the check and link
    // rectangles: only they may hold some, so a row added at the end
    // empties them as a layout of every row would, at once, without going
    // over the other rows.
    std::vector<int> m_vecRowsWithHitRects;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    std::unique_ptr<Gdiplus::Image> m_pImageSeperator;
    SIZE m_sizeSeperator{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageCheckBox;
    SIZE m_sizeCheck{0, 0};  // frame width and height
    // The part of the rows' picture the target showed when it was drawn
    // (list coordinates): the picture holds only that part.
    CRect m_rcPaintedPart;
};
