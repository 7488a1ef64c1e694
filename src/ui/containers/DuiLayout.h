#pragma once
// CDuiLayout ("layout"): divides its rectangle into a column (horizontal
// type: divs stacked top to bottom) or a row (vertical type: divs side by
// side) of "div" panels separated by splitters the user drags. A div's
// extent is a pixel or percentage position, bounded by a minimum and a
// maximum, changed by dragging, saved to and restored from the layout state
// and put back by ResetDivPos. Layouts nest: a div panel may hold another
// layout. UI thread only.

#include <memory>
#include <vector>

#include "ui/toolkit/ControlBaseFont.h"

class CDuiPanel;

struct LayoutDivInfo {
    DuiPosItem divPos;           // "div-pos": the div's extent along the span
    int minPos = 0;              // "min-pos" in pixels; 0 = no minimum
    DuiPosItem maxPos;           // "max-pos"
    int explicitExtent = -1;     // set by dragging or restored state; -1 = use divPos
    CDuiPanel* panel = nullptr;  // owned by the layout's child list
    RECT splitRect{};            // the splitter after this div
    RECT thumbRect{};            // the thumb image's place, centred on the splitter
    DuiPosItem resetPos;         // "reset_pos"
    int start = 0;               // where the div begins along the span (last layout pass)
};

class CDuiLayout : public CControlBaseFont {
public:
    CDuiLayout(HWND hWnd, CDuiObject* parent);
    ~CDuiLayout() override;
    CDuiLayout(const CDuiLayout&) = delete;
    CDuiLayout& operator=(const CDuiLayout&) = delete;

    static LPCTSTR GetClassNameStatic() { return L"layout"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"layout"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;

    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    void OnPositionChange() override;
    void SetVisible(BOOL visible) override;
    void SetWindowVisible(BOOL visible) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    // {name: {"layout-div": [{"name", "pos", panel states...}, ...]}}, only
    // while the layout is visible.
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;

    // The div's extent in pixels: the explicit extent, else its position
    // resolved over the span; 0 for an index out of range.
    int GetDivExtent(int index);
    // Sets a div's extent within the span and its limits and lays out; the
    // position comes back unchanged for a disabled layout or a bad index.
    int SetDivPos(int index, int position);
    // The point's offset from the div's own start edge becomes its extent.
    int SetDivPosFromPoint(int index, int x, int y);
    // Every div back to its reset position, nested layouts included.
    void ResetDivPos();

    int GetLayoutType() const { return m_nLayoutType; }
    int GetSplitWidth() const { return m_nSplitWidth; }
    const std::vector<LayoutDivInfo>& GetDivs() const { return m_vecDivInfo; }

private:
    HRESULT SetSplitImage(const CString& value, BOOL loading);
    HRESULT SetThumbImage(const CString& value, BOOL loading);
    HRESULT LoadLayoutImage(const CString& value, BOOL loading, std::unique_ptr<Gdiplus::Image>& image,
                            SIZE& size);
    void LoadDiv(DuiXmlNode node);
    void ApplyCurrentRect();
    bool IsHorizontal() const { return m_nLayoutType == 0; }
    int Span() const;
    int MaxLimit(const DuiPosItem& item);
    int HitSplitter(CPoint point, bool thumbToo) const;
    int PointAlongSpan(int index, CPoint point) const;
    void SetResizeCursor();

    int m_nLayoutType = 0;
    std::vector<LayoutDivInfo> m_vecDivInfo;
    BOOL m_bLoaded = FALSE;
    int m_nMouseState = 0;  // 0 normal, 1 over a thumb, 2 dragging
    BOOL m_bHover = FALSE;
    int m_nDragIndex = -1;
    int m_nSplitWidth = 0;
    BOOL m_bImmediate = TRUE;
    BOOL m_bAdjustable = TRUE;
    std::unique_ptr<Gdiplus::Image> m_pSplitImage;
    SIZE m_sizeSplit{0, 0};
    std::unique_ptr<Gdiplus::Image> m_pThumbImage;
    SIZE m_sizeThumb{0, 0};
};
