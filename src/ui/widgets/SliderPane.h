#pragma once
// CSliderPane ("slider_pane"): a scrolling panel whose content is a list of
// item panels made from one template div (or a layout named by
// "template-xml"). The pane creates the item panels, marks the current item
// (a background child inside it is shown), the item under the mouse (a
// hover child is shown), lets an owner-started drag reorder the items with
// automatic scrolling at its edges, and reports clicks, right presses and
// double clicks on items through function members. The owner keeps its own
// record per item (SSliderItem) and places the item panels itself.
// CObjectPane ("object_spane") reports a left click with the point too.
// UI thread only.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSlides.h"
#include "ui/toolkit/DuiXmlDocument.h"
#include "ui/toolkit/DuiXmlNode.h"

// The owner's record of one item panel; everything after the panel belongs
// to the owner. The pane only reads the panel and deletes the record.
struct SSliderItem {
    explicit SSliderItem(CControlBase* panel) : pPanel(panel) {}
    virtual ~SSliderItem() = default;
    CControlBase* pPanel = nullptr;  // a child of the pane, not owned
};

class CSliderPane : public CDuiPanel {
public:
    // The item panels that loading makes for "item-count" hold at most about
    // this many controls together (panels included); the rest are left out
    // with a logged line. Owners may acquire more items afterwards.
    static constexpr int kMaxLoadedControls = 4096;

    CSliderPane(HWND hWnd, CDuiObject* parent);
    ~CSliderPane() override;

    static LPCTSTR GetClassNameStatic() { return L"slider_pane"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"slider_pane"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    BOOL OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    BOOL OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlTimer() override;
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    // A left press on the item under the point (pane coordinates).
    virtual void OnItemClick(int x, int y);

    // Takes a spare record when there is one, else creates and loads a new
    // item panel; null when no child can be created.
    CControlBase* AcquireItem();
    // Shows the item's background child and hides the previous one.
    void SetCurrentItem(CControlBase* itemPanel);
    // Exchanges two items on screen and in the item list.
    void SwapItems(int first, int second);
    // The item panel under a point in pane coordinates, or null.
    CControlBase* HitTestItem(CPoint point);

    // ---- What the owner supplies and uses --------------------------------
    std::function<std::unique_ptr<SSliderItem>(CControlBase*)> CreateItemFunc;
    std::function<void(int, int)> ItemsSwappedFunc;
    std::function<void(CControlBase*)> ItemClickFunc;
    std::function<void(CControlBase*)> ItemRClickFunc;
    std::function<void(CControlBase*)> ItemDblClickFunc;

    // A record for reuse; its panel must already be a child of the pane.
    void AddSpareItem(std::unique_ptr<SSliderItem> item) { m_queSpareItem.push_back(std::move(item)); }
    // Starts a drag of the item at the index; the next left release ends it.
    void BeginDrag(int index);
    BOOL IsDragging() const { return m_bDragging; }
    // While dragging, the dragged item shows what lies under its slot where
    // the pointer holds it.
    bool ShowsBeneathMoved() const override { return m_bDragging != FALSE; }
    int GetDragIndex() const { return m_nDragIndex; }
    // The owner's records in display order (entries may be null).
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    SSliderItem* GetItem(int index) const;
    // Every item panel taken into use, in creation order.
    const std::vector<CControlBase*>& GetItemPanels() const { return m_vecItemPanel; }
    int GetTemplateWidth() const { return m_nTemplateWidth; }
    int GetTemplateHeight() const { return m_nTemplateHeight; }
    int GetSpace() const { return m_nSpace; }
    BOOL IsFitItemSize() const { return m_bFitItemSize; }
    int GetDirection() const { return m_nDirection; }
    CControlBase* GetCurrentBackground() const { return m_pCurrentBk; }
    CControlBase* GetCurrentHover() const { return m_pCurrentHover; }

protected:
    // Hover marking of the item under a point in pane coordinates.
    void UpdateHoverItem(CPoint point);
    // The item panel under the point, which is already in content coordinates.
    CControlBase* HitTestContentPoint(CPoint content);
    // The buffered drawing of the item panels in display order.
    BOOL DrawItemsBuffered(CDC& dc, CRect rcUpdate);
    // The cursor's y in the dialog window's client coordinates.
    int CursorClientY();

    std::vector<CControlBase*> m_vecItemPanel;  // children, creation order
    std::deque<std::unique_ptr<SSliderItem>> m_queSpareItem;
    CString m_strTemplateName = L"template";
    int m_nTemplateWidth = 0;
    int m_nTemplateHeight = 0;
    // A private copy of the template div, so items can be made after the
    // layout document is gone.
    std::unique_ptr<DuiXmlDocument> m_templateDocument;
    DuiXmlNode m_templateNode;
    int m_nItemDepth = 0;  // the walk depth of the pane's children, which items count from
    CString m_strTemplateXml;
    int m_nItemCount = 0;
    BOOL m_bFitItemSize = FALSE;
    int m_nSpace = 0;
    CString m_strItemBkName;
    CString m_strItemHoverName;
    CControlBase* m_pCurrentBk = nullptr;
    CControlBase* m_pCurrentHover = nullptr;
    BOOL m_bDragging = FALSE;
    // Held while dragging: the dragged item shows what lies under its slot.
    CDuiSlides::Note m_dragNote;
    int m_nDragIndex = -1;
    CPoint m_ptLastMouse{0, 0};
    std::mutex m_mutexDraw;
    BOOL m_bRepaintPending = FALSE;
    int m_nDirection = 0;                                 // 0 vertical, 1 horizontal
    std::vector<std::unique_ptr<SSliderItem>> m_vecItem;  // display order
};

class CObjectPane : public CSliderPane {
public:
    CObjectPane(HWND hWnd, CDuiObject* parent);
    ~CObjectPane() override = default;

    static LPCTSTR GetClassNameStatic() { return L"object_spane"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"object_spane"; }
    LPCTSTR GetBaseClassName() override { return L"slider_pane"; }
    void OnItemClick(int x, int y) override;

    // A left press on an item: the item panel and the point in content
    // coordinates.
    std::function<void(CControlBase*, CPoint)> ObjectClickFunc;
};
