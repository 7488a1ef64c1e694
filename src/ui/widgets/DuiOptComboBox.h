#pragma once
// CDuiOptComboBox ("optcombobox"): a dark, rounded combo box made of three
// children it creates itself: a rounded rectangle as background and frame, a
// combo box that does all the list work, and an arrow at the right end that
// points down while the list is closed and up while it is open. Hovering any
// child turns frame, arrow and text to one hover colour. UI thread only.

#include "platform/gdiplus/GdiplusTypes.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiArrow;
class CDuiComboBox;
class CRectangle;

class CDuiOptComboBox : public CControlBaseFont {
public:
    CDuiOptComboBox(HWND hWnd, CDuiObject* parent);
    ~CDuiOptComboBox() override;

    static LPCTSTR GetClassNameStatic() { return L"optcombobox"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"optcombobox"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    int Load(DuiXmlNode element) override;
    int OnInit() override;
    BOOL OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SaveState(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void LoadState(const rapidjson::Value& value) override;

    void UpdateArrowDirection();
    // The drop-down of the inner combo box went away.
    void OnDropListClosed();

    CDuiComboBox* GetComboBox() const { return m_pComboBox; }
    CDuiArrow* GetArrow() const { return m_pArrow; }
    CRectangle* GetBackground() const { return m_pBackground; }
    BOOL IsHover() const { return m_bHover; }
    // The colours now written into the children.
    Gdiplus::ARGB GetShownFrameColor() const { return m_clrShownFrame; }
    Gdiplus::ARGB GetShownArrowColor() const { return m_clrShownArrow; }

private:
    bool PressOnArrow(CPoint point);
    void ApplyHoverColors();

    BOOL m_bHover = FALSE;
    CRectangle* m_pBackground = nullptr;  // children, owned by the child list
    CDuiArrow* m_pArrow = nullptr;
    CDuiComboBox* m_pComboBox = nullptr;
    Gdiplus::ARGB m_clrNormalFrame = 0xFF000000;
    Gdiplus::ARGB m_clrNormalArrow = 0xFF000000;
    Gdiplus::ARGB m_clrNormalText = 0xFF000000;
    Gdiplus::ARGB m_clrHover = 0xFF000000;
    // The rectangle and the arrow keep no readable colour: the box follows
    // what it and the layout wrote into them.
    Gdiplus::ARGB m_clrShownFrame = 0xFF596166;
    Gdiplus::ARGB m_clrShownArrow = 0xFFE1E1E1;
};
