#pragma once
// CMenuItem ("menuitem"): one row of a popup menu. A text row with an
// optional icon, painted from a strip of frames rendered once per look
// (normal, hover, pressed or checked, disabled, checked and hovered, checked
// and disabled). An item is a plain command, a checkable item (optionally in
// a radio group) or a separator band; an item whose element has children
// opens a sub-menu beside itself while the mouse rests on it. UI thread only.

#include "core/color/Color.h"
#include "platform/mfc/Wnd.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiMenu;

namespace Gdiplus {
class Image;
}

// The frame of the strip that an item shows.
enum MenuItemStateFrame : int {
    MENUITEM_STATE_NORMAL = 0,
    MENUITEM_STATE_HOVER = 1,
    MENUITEM_STATE_PRESSED = 2,  // a plain item pressed, or a checkable item checked
    MENUITEM_STATE_DISABLED = 3,
    MENUITEM_STATE_CHECKED_HOVER = 4,
    MENUITEM_STATE_CHECKED_DISABLED = 5,
};

// The control event a checkable item sends when it is pressed.
constexpr UINT MSG_MENUITEM_CHECK = 4;

class CMenuItem : public CControlBaseFont {
public:
    CMenuItem(HWND hWnd, CDuiObject* parent);
    CMenuItem(HWND hWnd, CDuiObject* parent, UINT id, CRect rect, const CString& title, int leftMargin,
              BOOL checkable);
    ~CMenuItem() override;

    static LPCTSTR GetClassNameStatic() { return L"menuitem"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"menuitem"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void SetParent(CDuiObject* parent) override;
    int Load(DuiXmlNode element) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetDisable(BOOL disabled) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    // The check value of a checkable item (0 and no change for other items;
    // the current value, unchanged, while disabled).
    int SetCheck(int check);
    int GetCheck() const { return m_bChecked; }
    // Unchecks the other visible, enabled items of the same group beside it.
    int UncheckGroup();
    CDuiMenu* GetOwnerMenu();
    void ShowSubMenu();
    // The sub-menu while its window is open, else null.
    CDuiMenu* GetSubMenu() const;
    // The sub-menu tells its item that it is closing.
    void ClearSubMenu();

    int GetState() const { return m_nState; }
    BOOL IsCheckable() const { return m_bSelect; }
    BOOL IsSeparator() const { return m_bIsSeparator; }
    BOOL HasSubMenu() const { return m_bIsPopup; }
    const CString& GetMenuSource() const { return m_strMenuXml; }
    void SetMenuSource(const CString& file) { m_strMenuXml = file; }
    const CString& GetGroup() const { return m_strGroupName; }
    const CString& GetValue() const { return m_strValue; }
    const CColor& GetHoverColor() const { return m_clrHover; }

    // Set by the menu at layout.
    void SetLeftMargin(int left);
    void SetFrameWidth(int width);
    void SetTextColor(const CColor& color);
    void SetHoverColor(const CColor& color);
    void SetRowHoverImage(Gdiplus::Image* image, int width, int height);
    void SetPopupArrowImage(Gdiplus::Image* image, int frameWidth, int height);

private:
    void ChangeState(int state, BOOL& changed);
    // After a change of the value, the state, the enabled state, the group or
    // the parent: an item that a check of another may change is noted with
    // its group, so that the check visits it alone.
    void NoteGroupState();
    int FrameCount() const;

    int m_nState = MENUITEM_STATE_NORMAL;
    BOOL m_bChecked = FALSE;
    BOOL m_bDown = FALSE;
    BOOL m_bSelect = FALSE;
    BOOL m_bIsSeparator = FALSE;
    BOOL m_bIsPopup = FALSE;
    CDuiMenu* m_pPopupMenu = nullptr;  // not owned: it deletes itself with its window
    HWND m_hPopupMenu = nullptr;       // its window, to know whether it is still open
    CString m_strMenuXml;
    int m_nLeft = 30;
    int m_nFrameWidth = 0;
    CString m_strGroupName;
    CString m_strValue;
    CColor m_clrHover{static_cast<DWORD>(0xFE479CEB)};
    Gdiplus::Image* m_pImageHover = nullptr;  // not owned: the menu's
    SIZE m_sizeHover{0, 0};
    Gdiplus::Image* m_pImagePopupArrow = nullptr;  // not owned: the menu's
    SIZE m_sizePopupArrow{0, 0};
    CColor m_clrText{static_cast<DWORD>(0xFE383838)};
    CColor m_clrDisable{static_cast<DWORD>(0xFE808080)};
    int m_nTextLeft = -1;
};
