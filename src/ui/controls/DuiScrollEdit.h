#pragma once
// CDuiScrollEdit ("scrolledit"): a multi-line edit that draws the toolkit's
// vertical scroll bar at its right edge and keeps it in step with its native
// edit: keys, the wheel and scroll messages move the bar, and dragging the
// bar scrolls the text by whole lines. Its scroll range is the height of its
// content (lines x line height); the bar shows while that is taller than the
// limit height. It keeps its native edit up after losing focus while it
// holds text, and reports 36 when the native edit is shown and 37 at every
// hide request. UI thread only.

#include "ui/controls/DuiEdit.h"

class CDuiScrollVertical;

class CDuiScrollEdit : public CDuiEdit {
public:
    CDuiScrollEdit(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"scrolledit"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"scrolledit"; }
    LPCTSTR GetBaseClassName() override { return L"edit"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT code, CPoint point, UINT steps) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The bar moved, by whatever route: the native edit's lines follow it.
    void OnScrollBarMoved(CControlBase* bar) override;
    void ShowEditWnd() override;
    void HideEditWnd() override;
    void OnEditTextChanged() override;
    void SetTitleText(const CString& title) override;

    // The text that counts as empty when the edit decides to hide its native edit.
    void SetDefaultText(const CString& text) { m_strDefaultText = text; }
    const CString& GetDefaultText() const { return m_strDefaultText; }
    // The height of the content, the scroll bar's range; the native edit's
    // lines set it while it lives.
    void SetContentHeight(int height);
    int GetScrollRange() const { return m_nScrollRange; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetLimitHeight() const { return m_nLimitHeight; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollBar; }

private:
    bool HasLiveEdit() const;
    int LineCount() const;
    // Lines below the visible ones; 0 when everything shows.
    int HiddenLines() const;
    // The bar's range, visibility and position from the native edit (step 3
    // of placing the control).
    void SyncScrollBar();
    void MoveBarTo(int position);
    // The native edit's lines follow the bar at the position, then the bar
    // stands there; followed twice, the second changes nothing.
    void FollowBar(int position);

    CDuiScrollVertical* m_pScrollBar = nullptr;  // a child: owned through the children list
    int m_nScrollRange = 0;
    CString m_strDefaultText;
    int m_nScrollWidth = 8;
    int m_nLineHeight = 0;
    int m_nLimitHeight = 0;
};
