#pragma once
// CSliderCyclePanel ("cycle_panel"): a vertically scrolling list for long
// data lists that keeps only as many item panels ("slots") alive as fit on
// screen, plus one. Slots are made from the panel's "template" element; as
// the view scrolls, slots that leave it at one end are reused at the other
// and refilled with the entries that came into view. The owner supplies the
// data (shared references to its own objects), the data count and two
// functions: one makes the record of a new slot, one fills a slot from an
// entry. Clicks, right presses and double clicks on entries go to the
// handler chain as messages 30, 31 and 32; a "select" overlay lies under
// the selected entry and a "hover" overlay under the one below the mouse;
// an entry can be dragged to a new place, with automatic scrolling.
// UI thread only; the owner's fill function is never called while the
// panel holds one of its locks.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiXmlDocument.h"

// Event ids of the cycle panel: wParam the SCycleSlot showing the entry,
// lParam the data index.
enum DuiCycleMessage : UINT {
    MSG_CYCLE_ITEM_CLICK = 30,
    MSG_CYCLE_ITEM_RDOWN = 31,
    MSG_CYCLE_ITEM_DBLCLK = 32,
};

// One slot: a panel made from the template and the data entry it shows.
// Freed by the cycle panel as a plain record.
struct SCycleSlot {
    CControlBase* pPanel = nullptr;  // a child of the cycle panel
    int nDataIndex = -1;
    bool bRefresh = false;
};

class CSliderCyclePanel : public CDuiPanel, public IDuiPositionOwner {
public:
    using CycleData = std::shared_ptr<void>;
    // Fills a slot's panel from the data entry at the index.
    using ItemUpdateFunction = std::function<void(int dataIndex, SCycleSlot* slot, const CycleData& entry)>;
    // Makes the record of a new slot panel (allocated with new; the cycle
    // panel takes it over).
    using CreateSlotFunction = std::function<SCycleSlot*(CControlBase* panel)>;

    CSliderCyclePanel(HWND hWnd, CDuiObject* parent);
    ~CSliderCyclePanel() override;

    // ---- Object part -----------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"cycle_panel"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"cycle_panel"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // ---- Control part ----------------------------------------------------
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    BOOL OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnTimer() override;
    // Points stay as they are: slots are placed by their offsets instead.
    void TransformPoint(CPoint&) override {}
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    // No offsets are pushed to the children.
    void SyncScrollOffset(int) override {}
    // The vertical bar moved, by whatever route: the slots follow it.
    void OnScrollBarMoved(CControlBase* bar) override;
    // The slots are drawn at their own rectangles, placed for the scroll.
    CPoint GetContentShift() override { return CPoint(0, 0); }
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;
    int GetScrollOffsetY() override;
    // After each mouse dispatch the whole panel is repainted.
    void InvalidateIfScrolling() override;

    // ---- Added by the cycle panel ------------------------------------------
    virtual void OnItemClick(int x, int y);
    virtual void OnItemRButtonDown(int x, int y);
    virtual void OnItemDblClk(int x, int y);
    virtual void OnItemHover(int x, int y);

    // IDuiPositionOwner: a control inside a slot panel is shown (and hit)
    // where its slot is drawn.
    void OffsetItemRect(int key, RECT* rect) override;
    // Refills the slots marked for refresh.
    void UpdateItemDirty();
    // Exchanges two data entries (a drag step); the slots showing them are
    // refilled.
    void SwapData(int a, int b);
    // Sets the offsets of the slot panels from the vertical offset.
    using CDuiPanel::SetOffset;
    void SetOffset();

    // ---- State for owners and tests ----------------------------------------
    int GetPitch() const { return m_nItemSize + m_nSpace; }
    int GetVisibleSlotCount() const { return static_cast<int>(m_dequeVisible.size()); }
    int GetSpareSlotCount() const { return static_cast<int>(m_dequeSpare.size()); }
    SCycleSlot* GetVisibleSlot(int i) const;
    int GetFirstIndex() const { return m_nFirstIndex; }
    int GetLastIndex() const { return m_nLastIndex; }
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    int GetHoverIndex() const { return m_nHoverIndex; }
    CControlBase* GetSelectOverlay() const { return m_pSelectOverlay; }
    CControlBase* GetHoverOverlay() const { return m_pHoverOverlay; }

    // Set by the owner.
    ItemUpdateFunction ItemUpdateFunc;
    CreateSlotFunction CreateSlotFunc;
    std::vector<CycleData> m_vecData;  // the owner changes it on the UI thread
    int m_nDataCount = 0;
    bool m_bDragging = false;
    int m_nDragIndex = -1;
    bool m_bRoundClip = false;
    bool m_bReportScroll = false;

protected:
    SCycleSlot* AcquireSlot();
    void EnsureSlotCount();
    void AssignRange(int first);
    void OnScrolled();
    SCycleSlot* HitSlot(int x, int y);
    SCycleSlot* FindSlot(int dataIndex);
    void OnItemEvent(int x, int y, UINT message);
    void DrawSlots(CDC& dc, CDC* dragDc, int offset, int follow, const CRect& rcUpdate, CRect& dragRect);
    // Where the dragged entry's slot is drawn at the offset (empty when no
    // slot shows it).
    CRect DraggedSlotRect(int offset) const;
    CycleData DataAt(int index);

private:
    CString m_strRootName = L"cycle_panel";
    DuiXmlDocument m_xmlCopy;
    DuiXmlNode m_templateNode;
    int m_nSlotDepth = 0;  // the walk depth of the panel's children, which slots count from
    CControlBase* m_pSelectOverlay = nullptr;  // a child of the panel
    CControlBase* m_pHoverOverlay = nullptr;   // a child of the panel
    int m_nSelectedIndex = -1;
    int m_nHoverIndex = -1;
    std::deque<std::unique_ptr<SCycleSlot>> m_dequeVisible;
    std::deque<std::unique_ptr<SCycleSlot>> m_dequeSpare;
    std::map<int, CControlBase*> m_mapSlotKeys;  // position-owner key of each slot panel
    int m_nNextSlotKey = 1;
    int m_nItemSize = 0;
    int m_nSpace = 0;
    int m_nFirstIndex = -1;
    int m_nLastIndex = -1;
    bool m_bOffsetStale = false;
    bool m_bRepaintPending = false;
    int m_nLastOffsetY = 0;
    std::mutex m_slotLock;
    std::mutex m_dataLock;
    CPoint m_ptLastMouse{0, 0};
};
