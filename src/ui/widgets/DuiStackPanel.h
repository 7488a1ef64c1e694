#pragma once
// CDuiStackPanel ("stack_panel"): a panel that places its visible children
// one after the other, in a column (direction vertical) or a row (direction
// horizontal), each as long as its own "height" or "width" says or all of
// one length ("fit-item-size"), with a gap ("space") after each; the last
// child may take the rest ("last-fill"). A scrolling panel's virtual size
// follows the stacked content. UI thread only.

#include "ui/toolkit/DuiPanel.h"

class CDuiStackPanel : public CDuiPanel {
public:
    CDuiStackPanel(HWND hWnd, CDuiObject* parent);
    ~CDuiStackPanel() override = default;

    static LPCTSTR GetClassNameStatic() { return L"stack_panel"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"stack_panel"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void OnPositionChange() override;
    void SetWindowVisible(BOOL visible) override;
    // A stacked layout kept in its own file has "stack_panel" as its root.
    HRESULT SetXmlFile(const CString& name, BOOL loading) override;
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    // Writes the children's "pos" texts from their lengths and visibility;
    // also called by an owner that changed the children.
    virtual void LayoutItems();

    int GetDirection() const { return m_nDirection; }
    int GetContentLength() const { return m_nContentLength; }

protected:
    // LayoutItems, noting whether the panel showed then.
    void StackItems();
    // Whether a child takes part in the stacking.
    bool IsStackedChild(CControlBase* child);

    int m_nDirection = 0;  // 0 vertical (a column), 1 horizontal (a row)
    int m_nSpace = 0;
    int m_nContentLength = 0;
    bool m_bLastFill = false;
    bool m_bFitItemSize = false;
    bool m_bLaidOutShown = false;  // whether the panel showed at the last layout
};
