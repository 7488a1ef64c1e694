#pragma once
// CDuiPanel ("div"): the toolkit's container control. It holds child
// controls made from XML (inline children, or the "div" root of a layout
// file), lays them out in a content area that may be larger than the panel
// (the virtual size), scrolls that area with a vertical and a horizontal
// scroll bar (its first two children, ids 1 and 2), draws its children
// through an off-screen bitmap while the content overflows, carries an
// event handler that its dialog makes by name, saves and restores its layout
// state as JSON, can take a dropped function button, and offers the host
// interface IDuiHostWnd to what it hosts. Containers of the other control
// families derive from it. The class is split over several sources:
//   DuiPanel.cpp           construction, attributes, loading, events, host interface
//   DuiPanelScroll.cpp     geometry, scroll offsets, drawing, mouse and wheel
//   DuiPanelState.cpp      layout state
//   DuiPanelSplitPage.cpp  the split page built on a dropped function button
// UI thread only.

#include <rapidjson/document.h>

#include <vector>

#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiDamage.h"

class CDuiScrollVertical;
class CDuiScrollHorizontal;
class CDuiScroll;
class CDlgBase;

class CDuiPanel : public CControlBaseFont, public IDuiHostCarrier {
public:
    CDuiPanel(HWND hWnd, CDuiObject* parent);
    ~CDuiPanel() override;

    // ---- Object part -----------------------------------------------------
    static LPCTSTR GetClassNameStatic() { return L"div"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"div"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // Applies the attributes in document order ("pos" included), creates the
    // children, and binds the "handler" last, once the children exist.
    int Load(DuiXmlNode element) override;

    // ---- Control part ----------------------------------------------------
    // Serves the children's repaint requests, then draws as the base does.
    void Draw(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void OnPositionChange() override;
    // OnPositionChange where the panel stands: its content's extent, its
    // children placed from their own positions, its drawing offset.
    void PlaceChildren();
    void SetVisible(BOOL visible) override;
    void SetWindowVisible(BOOL visible) override;
    void SetDisable(BOOL disabled) override;
    BOOL OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    BOOL OnScrollStep(UINT code, UINT flags, CPoint point) override;
    BOOL OnKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnKeyUp(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnRButtonUp(UINT flags, CPoint point) override;
    BOOL OnRButtonDblClk(UINT flags, CPoint point) override;
    // Adds the scroll offsets while wheel scrolling is on and the content
    // overflows: a point in the panel becomes a point in the content.
    void TransformPoint(CPoint& point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    // A panel never fires a "shortcut" of its own.
    BOOL OnControlKeyDown(UINT, UINT, UINT) override { return FALSE; }
    BOOL OnMouseHover(UINT flags, CPoint point) override;
    void SyncScrollOffset(int) override;
    // The children's offsets follow the bar; drawn scrolled, the content
    // draws again where the bar stands.
    void OnScrollBarMoved(CControlBase* bar) override;
    BOOL IsDropTarget() override { return m_bDropTarget; }
    // Replaces the panel's content with the split page of a dropped function
    // button; FALSE leaves the panel as it was.
    BOOL LoadSplitPage(const CString& name, const CString& mode) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // {name: {"xml": layout file, child states..., "handler": {...}}}, only
    // while the panel is visible.
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;

    // ---- Added by the panel ----------------------------------------------
    // The "xml" attribute: loads the "div" root of a layout file into the
    // panel; E_FAIL for an empty name, else the loading flag (a layout that
    // cannot be had fails silently).
    virtual HRESULT SetXmlFile(const CString& name, BOOL loading);
    // Creates the children of a node (the rectangle is for derived
    // containers), then shows each scroll bar that the virtual size needs.
    virtual void LoadChildren(const CRect& rect, DuiXmlNode node);
    // Scroll offsets of the content in pixels.
    virtual int GetScrollOffsetY();
    virtual int GetScrollOffsetX();
    // While the content overflows, repaints the whole panel (after mouse and
    // key dispatch).
    virtual void InvalidateIfScrolling();

    // Child removal: the panel forgets the child's pending repaint request
    // (what it covered is still drawn again at the next paint).
    int RemoveControl(CControlBase* control) override;
    bool DetachControl(CControlBase* control) override;

    // Loads a layout file's "div" root into the panel; false (logged) when
    // the file, its "div" or its loading fails.
    bool LoadXmlFile(const CString& name);
    CDuiScrollVertical* GetVScrollBar() const { return m_pVScroll; }
    CDuiScrollHorizontal* GetHScrollBar() const { return m_pHScroll; }
    // The arrow-button length of both bars (0: none).
    void SetScrollArrowSize(int length);

    // IDuiHostCarrier: the host interface of this panel.
    IDuiHostWnd* GetHostInterface() override { return &m_xDuiPanel; }

    BOOL IsChildrenLoaded() const { return m_bChildrenLoaded; }
    const CString& GetLayoutFile() const { return m_strXmlFile; }
    int GetVirtualWidth() const { return m_nVirtualWidth; }
    int GetVirtualHeight() const { return m_nVirtualHeight; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL IsWheelScrolling() const { return m_nWheelScroll != 0; }
    BOOL IsContentOverflow() const { return m_bContentOverflow != 0; }
    const CString& GetToastRect() const { return m_strToastRect; }

    // The host interface, living inside its panel. Its count starts at 0 and
    // does not keep the panel alive: a Release that brings it back to 0
    // deletes the panel.
    class XDuiPanel : public IDuiHostWnd {
    public:
        explicit XDuiPanel(CDuiPanel* panel) : m_pPanel(panel) {}
        XDuiPanel(const XDuiPanel&) = delete;
        XDuiPanel& operator=(const XDuiPanel&) = delete;

        HRESULT QueryInterface(REFIID iid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        CString GetAppName() override;
        CString GetExePath() override;
        CString GetAppVersion() override;
        int GetLanguage() override;
        CString GetAppRegistry() override;
        CString GetAppCopyright() override;
        CString GetAppUrlHome() override;
        CString GetAppUrlDownload() override;
        int Reserved1(WPARAM, LPARAM) override { return 0; }
        int Reserved2(WPARAM, LPARAM) override { return 0; }
        int Reserved3(WPARAM, LPARAM, WPARAM, LPARAM) override { return 0; }
        int Reserved4(WPARAM, LPARAM, WPARAM) override { return 0; }
        int GetTemplateId() override;
        int GetSkinSetting(int& kind, int& picture, COLORREF& colour, CString& file) override;
        int SetSkinSetting(int kind, int picture, COLORREF colour, LPCTSTR file) override;
        void ClientToScreen(POINT* point) override;
        HWND GetHWND() override;
        void SetTooltip(int controlId, LPCTSTR text, const RECT& rect, int width) override;
        void ClearTooltip() override;
        void SetTooltipOwnerId(int id) override;
        int GetTooltipOwnerId() override;

    private:
        CDuiPanel* m_pPanel;
        LONG m_nRefCount = 0;
    };

protected:
    // One child node of LoadChildren.
    void LoadChildNode(DuiXmlNode node);
    // Binds the handler that the owning dialog makes for the name.
    HRESULT BindHandler(const CString& name, BOOL loading);
    // "img-scroll", "img-scrollh": a "skin:" name, a resource number or a file.
    HRESULT SetScrollImage(CDuiScroll* bar, const CString& value, BOOL loading);
    // "normal_scroll_skin" on: the standard bar and arrow images, width 10.
    void ApplyNormalScrollSkin();
    // Shows each bar exactly when its direction overflows, with the virtual
    // size as its range.
    void UpdateScrollBars();
    // The dialog (found through popups) while it drags a function button
    // whose drag point lies inside this drop-target panel.
    CDlgBase* DraggingDialogOverPanel();
    // What the panel's parent repaints for a child's rectangle `area`: the
    // rectangle itself, or the whole panel while it draws scrolled.
    CRect ShownChildArea(const CRect& area);
    // Whether the children are drawn through the scrolled content picture.
    bool DrawsScrolled();
    // How far up and left of their own rectangles the content's children
    // show in the window: by the scroll while drawn scrolled.
    virtual CPoint GetContentShift();
    // One of the panel's two scroll bars, which lie in the window whether
    // or not the content scrolls.
    bool IsOwnBar(const CControlBase* child) const;
    // Where a child's rectangle `area` (its own coordinates) shows in the
    // window: drawn scrolled, the content's children move by the scroll;
    // the area controls, the bars and the panel itself lie in the window.
    CRect ShownPlace(CControlBase* child, const CRect& area);
    // Whether the panel lies inside the given one (false for null).
    bool IsWithin(const CDuiPanel* ancestor);
    // Drawing of the children into the off-screen content bitmap.
    BOOL DrawScrolledSubControls(CDC& dc, CRect rcUpdate);
    // One walk of the children for every repaint request made since the last
    // drawing: marks the later children over a requester for redraw. Those
    // that the paint under way cannot show whole are marked again after it
    // and their rectangles invalidated, so that a later paint renders them
    // over a background painted all round.
    void ServeRepaintRequests(CDC& dc, const CRect& rcUpdate);
    // Detaches the panel from its parent's lists (before the host interface
    // deletes it).
    void DetachFromParent();
    // Takes the content out before a split page loads: the panel's handler,
    // then every child but the two scroll bars (their handlers first), and
    // the area controls.
    void ClearSplitPageContent();

    // The child ids of the two scroll bars.
    static constexpr UINT kVerticalBarId = 1;
    static constexpr UINT kHorizontalBarId = 2;
    // The layout name that is kept under the name of the page it stands for.
    static constexpr wchar_t kTradeSplitLayout[] = L"layout_split_01_trade";
    static constexpr wchar_t kTradeSplitStoredAs[] = L"layout_split_01";

    XDuiPanel m_xDuiPanel{this};
    BOOL m_bChildrenLoaded = FALSE;
    CString m_strXmlFile;
    int m_nVirtualHeight = 0;
    int m_nVirtualWidth = 0;
    CDuiScrollVertical* m_pVScroll = nullptr;    // child id 1, owned through the child list
    CDuiScrollHorizontal* m_pHScroll = nullptr;  // child id 2, owned through the child list
    int m_nScrollWidth = 8;
    int m_nDrawnOffsetY = 0;
    int m_nDrawnOffsetX = 0;
    // Children's repaint requests since the last drawing.
    CDuiDamage m_damage;
    // Children to render again at the next paint (see ServeRepaintRequests);
    // only compared with the children before use.
    std::vector<CControlBase*> m_vecRedrawNext;
    // Set while the drawing re-marks every child for a new offset: their
    // requests need no walk, every child is marked already.
    bool m_bMarkingAllChildren = false;
    int m_nWheelScroll = 0;
    BOOL m_bDropTarget = FALSE;
    BYTE m_bDragHover = 0;
    BYTE m_bContentOverflow = 0;
    CString m_strToastRect;
    // The walk depth the panel was made at: a split page loaded into it
    // later counts its depth from there.
    int m_nXmlDepth = 0;
};
