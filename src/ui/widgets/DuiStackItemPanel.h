#pragma once
// CDuiStackItemPanel ("stackitem_panel"): a one-row stack whose overflowing
// items are scrolled one item at a time with two small buttons at its right
// end (move previous, move behind), when "leftright" allows it. The row is
// drawn and hit-tested shifted by the scroll offset. UI thread only.

#include "ui/widgets/DuiStackPanel.h"

class CDuiStackItemPanel : public CDuiStackPanel {
public:
    CDuiStackItemPanel(HWND hWnd, CDuiObject* parent);
    ~CDuiStackItemPanel() override = default;

    static LPCTSTR GetClassNameStatic() { return L"stackitem_panel"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"stackitem_panel"; }
    LPCTSTR GetBaseClassName() override { return L"stack_panel"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnLButtonUp(UINT flags, CPoint point) override;
    void InvalidateIfScrolling() override;
    void LayoutItems() override;

    // Shifts the row by one item: forward (move behind) or back.
    void MoveItems(bool forward);

    int GetScrollOffset() const { return m_nScrollOffset; }
    bool IsScrolling() const { return m_bScrolling; }
    CControlBase* GetMovePreviousButton() const { return m_pMovePrevious; }
    CControlBase* GetMoveBehindButton() const { return m_pMoveBehind; }

private:
    bool IsMoveButton(const CControlBase* child) const {
        return child == m_pMovePrevious || child == m_pMoveBehind;
    }
    CRect ButtonStrip() const;
    CControlBase* MoveButtonAt(CPoint point) const;
    int ItemWidth(int position);

    int m_nButtonStripWidth = 30;
    int m_nButtonWidth = 11;
    BOOL m_bLeftRight = FALSE;
    CControlBase* m_pMovePrevious = nullptr;  // owned by the child list
    CControlBase* m_pMoveBehind = nullptr;    // owned by the child list
    int m_nMovePreviousId = 0;
    int m_nMoveBehindId = 0;
    int m_nFirstItem = 0;
    int m_nCurrentItem = 0;
    int m_nScrollOffset = 0;
    bool m_bScrolling = false;
};
