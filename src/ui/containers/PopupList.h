#pragma once
// CPopupList: the drop-down list of the combo boxes. A popup window that
// paints a vertical list of rows (name, optional description and right-hand
// description, value, icon, colours) itself, keeps one selected row that
// follows the mouse and the arrow keys, scrolls with its own scroll bar, and
// tells its owner object when a row is chosen (event 16) or when the delete
// button of the selected row is clicked (event 17). CCustomPopupList hands
// the painting of the rows to a drawing delegate of its owner. UI thread only.

#include <utility>
#include <vector>

#include "ui/toolkit/DlgPopup.h"

class CDuiScrollVertical;

struct PopupListItem {
    UINT nResourceID = 0;
    CString strImageFile;
    Gdiplus::Image* pImage = nullptr;  // owned by the list
    SIZE sizeImage{0, 0};
    CString strName;
    CString strDesc;
    CString strRightDesc;
    CString strValue;
    CRect rcItem;  // content coordinates
    DWORD clrText = 0xFF000000;
    DWORD clrDesc = 0xFF000000;
    DWORD clrRightDesc = 0xFF000000;
};

enum PopupListDeleteState : int {
    POPUPLIST_DELETE_NORMAL = 0,
    POPUPLIST_DELETE_HOVER = 1,
    POPUPLIST_DELETE_PRESSED = 2,
};

// Control events the list sends to its owner object: wParam the list's
// message id, lParam the row.
constexpr UINT MSG_POPUPLIST_CHOOSE = 16;
constexpr UINT MSG_POPUPLIST_DELETE = 17;

class CPopupList : public CDlgPopup {
public:
    CPopupList();
    ~CPopupList() override;

    using CDlgPopup::Load;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element, BOOL loadChildren) override;

    void DrawWindow(CDC& dc, CRect rcClient) override;
    void DrawWindowTop(CDC& dc, CRect rcClient) override;
    BOOL OnPopupMouseMove(CPoint point) override;
    BOOL OnPopupLButtonDown(CPoint point) override;
    BOOL OnPopupLButtonUp(CPoint point) override;
    BOOL OnPopupKeyDown(UINT key, UINT repeat, UINT flags) override;

    // Append a row; the result is the row count.
    int AddItem(const CString& name, const CString& desc, const CString& value, UINT resourceId,
                const CString& imageFile, DWORD clrText = 0xFF000000, DWORD clrDesc = 0xFF000000);
    int AddItemWithRightDesc(const CString& name, const CString& desc, const CString& rightDesc,
                             const CString& value, UINT resourceId, const CString& imageFile,
                             DWORD clrText = 0xFF000000, DWORD clrDesc = 0xFF000000,
                             DWORD clrRightDesc = 0xFF000000);
    BOOL DeleteItem(int row);
    void SetSelectItem(const CString& value);
    BOOL GetItemName(int row, CString& name) const;
    BOOL GetItemValue(int row, CString& value) const;
    void SetFont(const CString& face, int size, int style);
    void SetHoverColor(DWORD argb) { m_clrHover = argb; }
    BOOL SetHeadImage(UINT resourceId, const CString& resourceType);
    BOOL SetHeadImage(const CString& file);
    BOOL SetDeleteImage(UINT resourceId, const CString& resourceType);
    BOOL SetDeleteImage(const CString& file);
    HRESULT SetScrollImage(const CString& value, BOOL loading);
    void LayoutItems(BOOL scrollToSelection);

    // Set by the opener before the window is created.
    void SetWidth(int width) { m_nListWidth = width; }
    void SetHeightLimit(int height) { m_nHeightLimit = height; }
    void SetPadding(int padding) { m_nPadding = padding; }
    void SetItemHeight(int height) { m_nItemHeight = height; }
    void SetBackColor(COLORREF colour) { m_clrBack = colour; }
    void SetNoFrame(BOOL noFrame) { m_bNoFrame = noFrame; }
    // The window told (message 1032) when the list is destroyed.
    void SetNotifyWindow(HWND* window) { m_pNotifyWnd = window; }

    int GetSelectItem() const { return m_nSelectItem; }
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    const PopupListItem& GetItem(int row) const { return m_vecItem[static_cast<size_t>(row)]; }
    int GetContentHeight() const { return m_nContentHeight; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    CRect GetDeleteRect() const { return m_rcDelete; }
    int GetDeleteState() const { return m_nDeleteState; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollV; }
    // The scroll offset of the rows, in pixels.
    int GetScrollOffset();

protected:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    BOOL LoadListImage(UINT resourceId, const CString& resourceType, const CString& file,
                       Gdiplus::Image*& image);
    void UpdateDeleteState(CPoint content);
    void MoveSelection(int row);
    int PageRows();
    // The rows [first, end) that reach into the content from top to bottom.
    std::pair<int, int> RowsAcross(int top, int bottom) const;

    // What the rows were last laid out for (LayoutItems).
    struct RowsLaidOut {
        int rows = 0;  // how many, from the first
        int select = -1;
        BOOL singleLine = TRUE;
        bool scrolling = false;
        int width = 0;
        int padding = 0;
        int itemHeight = 0;
        int scrollWidth = 0;
        bool SamePlaces(const RowsLaidOut& other) const {
            return select == other.select && singleLine == other.singleLine && scrolling == other.scrolling &&
                   width == other.width && padding == other.padding && itemHeight == other.itemHeight &&
                   scrollWidth == other.scrollWidth;
        }
    };
    RowsLaidOut m_rowsLaidOut;
    int m_nDescRows = 0;  // rows with a description

    CRect m_rcDelete;
    int m_nDeleteState = POPUPLIST_DELETE_NORMAL;
    std::vector<PopupListItem> m_vecItem;
    int m_nSelectItem = -1;
    int m_nListWidth = 191;
    int m_nHeightLimit = 0;
    CString m_strFont;
    int m_nFontWidth = 14;
    int m_nFontDescWidth = 12;
    int m_nFontStyle = 0;
    DWORD m_clrHover = 0xE10093D1;
    BOOL m_bSingleLine = TRUE;
    int m_nContentHeight = 0;
    CDuiScrollVertical* m_pScrollV = nullptr;  // an entry of the controls list
    int m_nScrollWidth = 8;
    COLORREF m_clrBack = RGB(0xFF, 0xFF, 0xFF);
    HWND* m_pNotifyWnd = nullptr;
    int m_nPadding = 2;
    int m_nItemHeight = 24;
    Gdiplus::Image* m_pHeadImage = nullptr;
    SIZE m_sizeHeadImage{0, 0};  // one frame
    Gdiplus::Image* m_pDeleteImage = nullptr;
    SIZE m_sizeDeleteImage{0, 0};  // one frame
};

// What a custom list's owner paints the list with.
class IPopupListDrawer {
public:
    virtual ~IPopupListDrawer() = default;
    virtual void DrawPopupList(CPopupList* list, CDC& dc, CRect rcClient) = 0;
};

class CCustomPopupList : public CPopupList {
public:
    void SetDrawer(IPopupListDrawer* drawer) { m_pDrawer = drawer; }
    void DrawWindow(CDC& dc, CRect rcClient) override;

private:
    IPopupListDrawer* m_pDrawer = nullptr;  // not owned
};
