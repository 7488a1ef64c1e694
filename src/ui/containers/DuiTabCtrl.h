#pragma once
// CDuiTabCtrl ("tabctrl"): a strip of tabs, horizontal or vertical, along
// one edge of the control; every tab owns one content panel (a "div" child
// of the control) and exactly the selected tab's panel is visible. Tabs come
// from "tab" nodes of the layout, from included layouts ("tabxml") or from
// code. The strip is rendered once into three state bands (normal, hover,
// selected) and composed on every paint. The class is split over:
//   DuiTabCtrl.cpp        data, attributes, loading, insertion, layout
//   DuiTabCtrlPaint.cpp   the state bands, custom tab images, the slide
//   DuiTabCtrlInput.cpp   selection, mouse, keys, tooltips, animation, state
// UI thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/color/Color.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiSlides.h"

class CDuiPanel;
namespace Gdiplus {
class Font;
class Graphics;
class StringFormat;
}  // namespace Gdiplus

enum TabType { TAB_TYPE_HORIZONTAL = 0, TAB_TYPE_VERTICAL = 1 };
enum TabImageMode { TAB_IMAGE_NORMAL = 0, TAB_IMAGE_EXTRUDE = 1, TAB_IMAGE_MID = 2 };
enum TabCustomType {
    TAB_CUSTOM_NONE = 0,
    TAB_CUSTOM_TOP_ROUND = 1,
    TAB_CUSTOM_ROUND_CORNER = 2,
    TAB_CUSTOM_RC_EDGE = 3,
    TAB_CUSTOM_RC_EDGE_OFF_BOTTOM = 4,
};

// A custom-shaped tab's three frames (normal, hover, selected), drawn from
// its colour list at the tab height it was inserted with.
struct TabCustomImage {
    TabCustomType type = TAB_CUSTOM_NONE;
    Gdiplus::ARGB border[3]{};
    Gdiplus::ARGB fill[3]{};
    int frameWidth = 0;
    int height = 0;
    // The pixels the window lets the tab keep its frames in (as its image);
    // without them the frames are drawn where they show, when they show.
    CDrawingBudget::Grant kept;
};

struct TabItemInfo {
    int bVisible = 1;
    std::unique_ptr<Gdiplus::Image> pImage;
    std::unique_ptr<TabCustomImage> pCustomImage;  // a custom-shaped tab's frames
    CString strImageFile;                          // kept so that RefreshSkin can load the image again
    int nFrameWidth = 0;                           // image width divided by the frame count
    int nImageHeight = 0;
    int nImageCount = 3;
    int nImageIndex = -1;  // frame of the control's own image ("img-index")
    CRect rc;              // in the control's coordinates (those of its window)
    CString strText;
    CString strAction;
    int nItemID = 0;
    CString strName;
    int bOutLink = 0;
    CRect rcButton;  // relative to the control's top-left corner
    int buttonState = 0;
    int bNeedTip = 0;                  // the title did not fit when it was drawn
    CControlBase* pControl = nullptr;  // the content panel, owned by the child list
    int bLoaded = 0;                   // content built (deferred loading)
    std::wstring strXml;               // the tab node, for deferred loading
    int nXmlDepth = 0;                 // the walk depth the tab stands at; its content counts from there
    int nCustomWidth = 0;
    CString strCustomColor;
    TabCustomType customType = TAB_CUSTOM_NONE;
};

class CDuiTabCtrl : public CControlBaseFont {
public:
    CDuiTabCtrl(HWND hWnd, CDuiObject* parent);
    ~CDuiTabCtrl() override;
    CDuiTabCtrl(const CDuiTabCtrl&) = delete;
    CDuiTabCtrl& operator=(const CDuiTabCtrl&) = delete;

    static LPCTSTR GetClassNameStatic() { return L"tabctrl"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"tabctrl"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // Loads the node with the panel pass.
    int Load(DuiXmlNode element) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void SetVisible(BOOL visible) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT flags, CPoint point, UINT delta) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlKeyUp(UINT key, UINT repeat, UINT flags) override;
    BOOL OnControlTimer() override;
    // While the pages slide, a page's request repaints the whole control:
    // they show moved, the page sliding out hidden between the steps.
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    bool DrawsHiddenChild(const CControlBase* child) const override;
    // While the pages slide, each shows what lies beneath the control moved.
    bool ShowsBeneathMoved() const override { return m_bRunTime != FALSE; }
    // Marking the content for redraw walks every panel's controls; once they
    // are all marked, marking them again before they are drawn stops here.
    void SetUpdate(BOOL update, COLORREF unused = 0) override;
    // {name: {"select": index, child states...}}, only while visible.
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;
    void RefreshSkin() override;
    // A tab's panel taken out by its address leaves its tab (which shows no
    // panel from then on) and every list of panels to hide, so that nothing
    // made later at its address is taken for it.
    int RemoveControl(CControlBase* control) override;
    bool DetachControl(CControlBase* control) override;

    // ---- Added operations -------------------------------------------------
    virtual void DeleteItemByName(const CString& name);
    virtual void DeleteItem(int index);
    // Selects with notification; returns the selection before the call.
    virtual int SelectItem(int index);
    // Appends the "tab" nodes of a "tabctrl" layout file; returns 1.
    virtual int LoadTabXml(const CString& name);
    // Nothing here; the function tab control turns a tab into a view.
    virtual int AddNewTab(const CString& xmlName, int index);
    virtual void LoadTabContent(CControlBase* panel, DuiXmlNode node, const CString& xmlName);

    // Lays out the tabs from the one before the new tab on, so that adding a
    // tab costs what that tab costs (see LayoutTabs).
    int InsertItem(int index, TabItemInfo&& item);
    int InsertImageItem(int index, int id, const CString& name, const CString& title, const CString& action,
                        const CString& imagePath, CControlBase* panel, int frameCount, int outlink,
                        int customWidth);
    int InsertCustomItem(int index, int id, const CString& name, const CString& title, const CString& action,
                         const CString& colorList, CControlBase* panel, TabCustomType customType, int outlink,
                         int customWidth);
    int InsertStripItem(int index, int id, const CString& name, const CString& title, const CString& action,
                        int stripIndex, CControlBase* panel, int outlink, int customWidth);
    int InsertResourceItem(int index, int id, const CString& name, const CString& title,
                           const CString& action, UINT resourceId, CControlBase* panel, int frameCount,
                           int outlink, int customWidth, const CString& resourceType);
    int FindItemByName(const CString& name) const;
    // Whether a tab has this name (never for an empty one), without a walk.
    bool HasItemNamed(const CString& name) const;
    int GetCurSel() const { return m_nDownItem; }
    void SetItemWidth(int itemWidth, int minWidth, BOOL relayout);
    void SetItemHeight(int itemHeight, int minHeight, BOOL relayout);
    // Lays the tabs out and shows the selected tab's panel, hiding every
    // other one, whoever showed it.
    void RecalcLayout();
    CControlBase* CreateContentPanel(const CString& className);

    // Draws a custom tab's three frames from its colour list; false leaves
    // the tab without image.
    bool ParseColorList(TabItemInfo& item);
    // Replaces an empty, "0", "1" or "2" colour list by its preset theme.
    static int SetPresetColors(CString& colorList);

    void ShowItemTooltip(int index, const CString& text);
    void ClearItemTooltip();

    int GetItemCount() const { return static_cast<int>(m_vecItemInfo.size()); }
    const TabItemInfo& GetItem(int index) const { return m_vecItemInfo.at(static_cast<size_t>(index)); }
    int GetHoverItem() const { return m_nHoverItem; }
    int GetTabType() const { return m_nTabType; }
    int GetTabHeight() const { return m_nTabHeight; }
    int GetTabWidth() const { return m_nTabWidth; }
    int GetCurrentItemWidth() const { return m_nTabItemWidth; }
    const std::vector<CRect>& GetSeparators() const { return m_vecRcSeperator; }
    BOOL IsAnimating() const { return m_bRunTime; }

protected:
    // Steps 1 to 3 of loading (attributes, initial item size, tab nodes),
    // then the panel pass when asked.
    virtual int LoadNode(DuiXmlNode element, BOOL panelPass);
    int LoadAttributesAndTabs(DuiXmlNode element);
    virtual void LoadTabNode(DuiXmlNode node);
    // Steps of reading a tab node that the function tab control changes:
    // what the new content panel gets, how a strip tab is inserted, and
    // where the node's text is kept.
    virtual void FillTabPanel(CControlBase* panel, DuiXmlNode node, const CString& div);
    virtual void InsertStripTab(int id, const CString& name, const CString& title, const CString& action,
                                int stripIndex, CControlBase* panel, int outlink, int customWidth);
    virtual void KeepTabNode(int index, DuiXmlNode node);
    // The panel pass of loading, when it ran.
    void FinishPanelPass();
    // Shared tail of a selection: the message, the panels, the animation.
    void ApplySelection(int index, BOOL forceFocus);
    void QueueTabAction(int index);
    void BuildDeferredContent(int index);
    // Lays every tab out (steps 1 to 5 of RecalcLayout). A pass resumes
    // after the tabs that it would leave as they are: those before the first
    // changed tab, when they were laid out with the strip's values as they
    // stand now (see StripValues).
    void LayoutTabs();
    // The tabs from the index on are laid out again by the next pass.
    void MarkTabsChangedFrom(int index);
    // Panels were shown or hidden other than by ShowSelectedPanel: the next
    // settling goes over every panel.
    void UnsettlePanels();
    // The panel goes with its tab: it is no longer one that may show.
    void ForgetPanel(CControlBase* panel);
    // ForgetPanel, and no tab names it.
    void ForgetTabPanel(CControlBase* control);
    // Fits the current item width (horizontal) or height (vertical) to the
    // strip; true when it changed.
    bool FitItemSize();
    bool FitItemWidth();
    bool FitItemHeight();
    void FixSelection();
    // Which panels a settling goes over.
    enum class PanelSweep {
        Every,    // every tab's panel, whoever showed or hid it
        Settled,  // once settled, only those this control may have left shown since
    };
    // Shows the selected tab's panel and hides the others. A selection and
    // RecalcLayout go over every panel; adding, deleting and including tabs
    // settle only the panels that this control may have left shown (going
    // over every panel there would cost a walk over all tabs for each tab).
    void ShowSelectedPanel(BOOL giveFocus, PanelSweep sweep);
    // RecalcLayout with the panels settled as the sweep says.
    void Relayout(PanelSweep sweep);
    // Takes a tab out with its content panel.
    void EraseItem(int index);
    void ReplaceChild(CControlBase* oldChild, CControlBase* newChild);
    HRESULT SetStripImage(const CString& value, BOOL loading, std::unique_ptr<Gdiplus::Image>& image,
                          SIZE& size, int frames);
    bool Horizontal() const { return m_nTabType == TAB_TYPE_HORIZONTAL; }
    bool ValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }
    int FirstTabAt(CPoint point) const;
    CString TooltipText(int index);
    void RenderBands(CDC& dc);
    void DrawTabButtons();
    // The tabs of band `band` (normal, hover, selected), placed as in a
    // whole strip; custom frames drawn only where they meet `shownBand`.
    void DrawBandTabs(Gdiplus::Graphics& graphics, Gdiplus::Font& font, Gdiplus::StringFormat& format,
                      int band, const CRect& shownBand);
    void DrawBandTabButtons(Gdiplus::Graphics& graphics, int band);
    void SetUpTitles(Gdiplus::Graphics& graphics, Gdiplus::StringFormat& format) const;
    void KeepCustomImages();
    // True when the bands are (or may be) kept for the part `shown` of the strip.
    bool KeepsBands(CDC& dc, const CRect& shown);
    // Past the window's budget: draws, for this draw only, what the bands
    // would show of the strip's part `shown` (strip coordinates) and
    // nothing more: band 0 where no hovered or selected tab lies, each of
    // those from its band. False, nothing drawn, when the bands are kept.
    bool DrawShownStrip(CDC& dc, const CRect& shown, const CSize& strip);
    // Band b's top left corner in a whole strip (b x tab height down, or
    // b x tab width across) and in the render cache, which holds only the
    // shown part of each band.
    CPoint BandStart(int band) const;
    CPoint BandPlace(int band) const;
    // The band's shown part in whole-strip coordinates.
    CRect ShownBand(int band) const;
    bool WholeStripShown() const;
    // A whole strip's render cache, all six bands, in its coordinates.
    CRect WholeCache() const;
    // Moves drawing placed as in a whole strip into the band's place in the
    // cache and clips it to the band's shown part.
    void AimAtBand(Gdiplus::Graphics& graphics, int band) const;
    // Keeps a custom tab's frames as its image when its window has room.
    void KeepCustomImage(TabItemInfo& item);
    // Draws frame `frame` of a custom tab that keeps no image, only where
    // `target` (frame width, or stretched, x image height) meets `shown`.
    static void DrawCustomFrame(Gdiplus::Graphics& graphics, const TabCustomImage& image, int frame,
                                const Gdiplus::Rect& target, const CRect& shown);

    // The strip's values that a tab's place depends on besides its own
    // record: where the strip starts, whether tabs keep their own widths,
    // and the sizes every shown tab was laid out with.
    struct StripValues {
        int left = 0;
        int top = 0;
        bool ownWidths = false;
        int itemWidth = 0;  // the current item width, unless tabs keep their own
        int tabHeight = 0;
        int tabWidth = 0;
        int itemHeight = 0;
        bool operator==(const StripValues&) const = default;
    };
    // What laying out the tabs up to one tab leaves for the tabs after it.
    struct TabLayoutState {
        CPoint next;               // where the next tab starts
        bool anyShown = false;     // a shown tab up to this one
        int lastOwnWidth = 0;      // the own width of the last shown tab
        int firstImageHeight = 0;  // the image height of the first shown tab
        int firstOwnWidth = 0;     // the own width of the first shown tab
    };
    StripValues CurrentStripValues() const;
    // The values a pass from the first tab reaches past the tab the state
    // was kept for, starting from the values the strip holds now.
    StripValues ValuesAfter(const TabLayoutState& state) const;
    int OwnWidth(const TabItemInfo& item) const;
    void LayoutTab(int index, CPoint& cursor);

    int m_nTabType = TAB_TYPE_HORIZONTAL;
    std::vector<TabItemInfo> m_vecItemInfo;
    // What the bands were rendered for: the strip's size and the part of it
    // the target showed (each band holds only that part).
    CSize m_sizeBandsFor{0, 0};
    CRect m_rcShownBand{0, 0, 0, 0};
    std::vector<CRect> m_vecRcSeperator;
    CColor m_clrText{static_cast<DWORD>(0xE1FFFFFF)};
    CColor m_clrTextHover{static_cast<DWORD>(0)};
    CColor m_clrTextDown{static_cast<DWORD>(0)};
    int m_nTabItemWidth = 0;  // current item width
    int m_nItemWidth = 0;     // "item-width"
    int m_nItemWidthMin = 0;
    int m_nTabHeight = 0;
    int m_nTabItemHeight = 0;  // current item height
    int m_nItemHeight = 0;     // "item-height"
    int m_nItemHeightMin = 0;
    int m_nTabWidth = 0;
    int m_bInit = 0;
    int m_nHoverItem = 0;
    int m_nDownItem = 0;
    int m_bAnimateChangeTab = 0;
    int m_nOldItem = -1;
    int m_nAnimateCount = 10;
    int m_nCurXPos = 0;
    int m_nCurYPos = 0;
    int m_nTabLeftPading = 0;
    int m_nTabRightPading = 0;
    int m_nTabTopPading = 0;
    int m_nTabBottomPading = 0;
    int m_nTabBtnPosCount = 0;
    DuiPosItem m_posTabBtn[4];
    int m_nTabImageMode = TAB_IMAGE_NORMAL;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
    int m_bTabTooltip = 1;
    int m_nTipItem = -1;
    int m_nSepWidth = -1;
    int m_nSpace = 0;
    int m_bFocus = 1;
    int m_bOptimization = 0;
    std::unique_ptr<Gdiplus::Image> m_pImageSeperator;
    SIZE m_sizeSeperator{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageHover;
    SIZE m_sizeHover{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pImageTabBtn;
    SIZE m_sizeTabBtn{0, 0};
    BOOL m_bRunTime = FALSE;       // the switch animation runs
    CDuiSlides::Note m_slideNote;  // held while it runs, and no longer
    // The walk depth the control was made at: tabs inserted from code stand
    // one deeper, as the layout's own do.
    int m_nXmlDepth = 0;
    // Loading state of the tab nodes being read.
    int m_nLoadIndex = 0;
    // Above 0 while this control reads tab nodes: nothing but this control
    // shows or hides its panels then.
    int m_nReadingTabs = 0;
    BOOL m_bAllVisible = TRUE;
    // Layout kept between passes (see LayoutTabs).
    std::vector<TabLayoutState> m_vecTabLayout;  // beside m_vecItemInfo
    int m_nTabLayoutFrom = 0;                    // the first tab whose place may be stale
    StripValues m_stripSeen;                     // the values every shown tab was laid out with
    bool m_bStripSeenValid = false;              // false when shown tabs saw different values
    bool m_bStripSeenAny = false;                // some shown tab was laid out
    // Panels: every tab's panel but the selected one's is hidden, except
    // those listed, once settled.
    bool m_bPanelsSettled = false;
    std::vector<CControlBase*> m_vecUnsettledPanels;
    CControlBase* m_pShownPanel = nullptr;  // the panel the last settling showed
    bool m_bContentMarked = false;          // every child is marked for redraw since the last paint
    bool m_bTabButtonsTouched = false;      // some tab button's state is not 0
    std::unordered_map<std::wstring, int> m_mapNameCount;  // tabs per non-empty name
};
