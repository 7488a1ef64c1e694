#pragma once
// CDuiMenu: the toolkit's popup menu. A popup window whose rows (menu items
// and separator lines) are stacked from the top, built from a layout whose
// root is "menu" (or "popup"), with its own vertical scroll bar when the rows
// are taller than "max-height". A click on an item runs the item's action (or
// its handler) and closes the menu; an item with children opens a sub-menu
// beside itself. Every menu the toolkit opens tells its owner window message
// 1044 when it closes. UI thread only.

#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/DlgPopup.h"

class CMenuItem;
class CDuiScrollVertical;

// A preset for one named item, applied when the menu's window is created.
struct MenuItemState {
    CString strName;
    CString strTitle;  // applied when not empty
    int nVisible = 1;
    int nDisable = 0;
    int nCheck = -1;  // -1: leave the check value as it is
};

class CDuiMenu : public CDlgPopup {
public:
    // Controls a menu holds before included items are left out.
    static constexpr int kMaxIncludedControls = 1024;

    CDuiMenu(const CString& fontFace, int fontSize, int fontStyle);
    ~CDuiMenu() override;

    using CDlgPopup::Create;
    using CDlgPopup::Load;
    using CDlgPopup::LoadXmlFile;

    static LPCTSTR GetClassNameStatic() { return L"menu"; }
    // "menu" and "popup".
    BOOL IsClassName(LPCTSTR className) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // The attributes; with loadChildren also the window, the controls and
    // the rows of the element.
    int Load(DuiXmlNode element, BOOL loadChildren) override;
    // The controls of the element, and the row elements kept for AddRows.
    BOOL LoadControls(CRect rc, DuiXmlNode node) override;

    void InitUI(CRect rcClient) override;
    void DrawWindow(CDC& dc, CRect rcClient) override;
    LRESULT OnControlEventById(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCloseWindow() override;

    // Loads the layout's root (or, with an item name, the children of the
    // element with that name) and creates the window at (x, y). False when
    // the layout, its root or the named element is missing.
    BOOL LoadXmlFile(const CString& name, CWnd* owner, int x, int y, UINT messageId,
                     const CString& itemName = CString());
    BOOL LoadXmlContent(const CString& content, CWnd* owner, int x, int y, UINT messageId,
                        const CString& itemName = CString());
    BOOL LoadSubMenu(DuiXmlNode node, const CString& itemName);
    // Adds a file's items (or a named element's children) to this menu.
    // Items that include files add at most kMaxIncludedControls rows in all,
    // and a file is not included while its own items are being included.
    BOOL LoadXmlItems(const CString& file, const CString& itemName);
    BOOL Create(CWnd* owner, int x, int y, UINT messageId);

    // Adds a row; the result is the number of entries of the controls list.
    int AddMenuItem(const CString& title, UINT itemId, int imageResourceId = -1, BOOL select = FALSE,
                    int position = -1);
    int AddMenuItemWithImage(const CString& title, UINT itemId, const CString& image, BOOL select = FALSE,
                             int position = -1);
    BOOL LayoutItems();

    CDuiMenu* GetParentMenu();
    CMenuItem* GetItemAtPoint(CPoint point);

    HRESULT SetPopupArrowImage(const CString& value, BOOL loading);
    HRESULT SetRowHoverImage(const CString& value, BOOL loading);
    HRESULT SetScrollImage(const CString& value, BOOL loading);

    // Presets for named items; a sub-menu gets a copy of its menu's list.
    void AddItemState(const MenuItemState& state) { m_vecMenuItemState.push_back(state); }
    void SetItemStates(const std::vector<MenuItemState>& states) { m_vecMenuItemState = states; }
    const std::vector<MenuItemState>& GetItemStates() const { return m_vecMenuItemState; }

    // Set by openers that build a menu in code.
    void SetMenuWidth(int width) { m_nWidth2 = width; }
    void SetItemHeight(int height) { m_nItemHeight = height; }
    void SetLeftMargin(int left) { m_nLeft = left; }
    void SetFrameWidth(int width) { m_nFrameWidth = width; }
    void SetRowHoverColor(const CColor& color) { m_clrRowHover = color; }

    int GetMenuWidth() const { return m_nWidth2; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetLeftMargin() const { return m_nLeft; }
    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetXmlContent() const { return m_strXmlContent; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollV; }
    // The scroll offset of the rows, in pixels.
    int GetScrollOffset();

protected:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // A shown menu stays whole inside the work area of the monitor it opens
    // on, wherever its opener placed it: near a screen edge or a panel
    // (the tray's among them) it moves in rather than being cut off.
    void OnWindowPosChanging(WINDOWPOS* pos) override;

private:
    BOOL LoadRoot(DuiXmlNode root, const CString& itemName);
    // Whether the menu holds kMaxIncludedControls controls (logged once).
    bool MenuControlsFull();
    // Makes the rows of the row elements the controls walk kept.
    void AddRows();
    // A row with the menu's font; the menu widens to fit its title.
    CMenuItem* MakeItem(const CString& title, UINT itemId, BOOL select);
    // A "PNG" resource of the executable (-1: none) or an image file (empty: none).
    static void SetItemImage(CMenuItem& item, int imageResourceId);
    static void SetItemImage(CMenuItem& item, const CString& image);
    // Inserts before the entry at position + 1 (the scroll bar comes first),
    // appends when that is outside the list, and lays the menu out.
    int InsertItem(CMenuItem* item, int position);
    BOOL IsSeparatorLine(CControlBase* control) const;
    HRESULT LoadImageValue(const CString& value, BOOL loading, Gdiplus::Image*& image);

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth;
    int m_nFontStyle;
    int m_nLeft = 30;
    int m_nItemHeight = 30;
    int m_nWidth2 = 113;  // the menu width; grows to fit the titles
    int m_nFrameWidth = 0;
    int m_nTopHeight = 0;
    int m_nBottomHeight = 0;
    int m_nSepHeight = 4;
    int m_nX = 0;
    int m_nY = 0;
    CWnd* m_pOwnerWnd = nullptr;
    CColor m_clrRowHover{static_cast<DWORD>(0xFE479CEB)};
    std::vector<MenuItemState> m_vecMenuItemState;
    CString m_strXmlContent;
    int m_nMaxHeight = 0;
    int m_nContentHeight = 0;
    CDuiScrollVertical* m_pScrollV = nullptr;  // an entry of the controls list
    int m_nScrollWidth = 8;
    CColor m_clrBack{static_cast<DWORD>(0xFFFFFFFF)};
    bool m_bSetBackColor = false;
    CColor m_clrText{static_cast<DWORD>(0xFE383838)};
    Gdiplus::Image* m_pImageRowHover = nullptr;
    SIZE m_sizeRowHover{0, 0};
    Gdiplus::Image* m_pImagePopupArrow = nullptr;
    SIZE m_sizePopupArrow{0, 0};
    // The rectangles the layout gave the stacked rows, before scrolling.
    std::vector<std::pair<CControlBase*, CRect>> m_vecRowRect;
    int m_nIncludeDepth = 0;  // nesting of LoadXmlItems
    // The files whose items are being included, outermost first: a file is
    // never included into itself.
    std::vector<CString> m_vecIncluding;
    bool m_bIncludeCapLogged = false;
    // The <item> row elements (and every element after the first of them)
    // that the controls walk read, until AddRows makes them rows.
    std::vector<DuiXmlNode> m_vecRowNodes;
};
