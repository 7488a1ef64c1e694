#pragma once
// CDuiText ("text"): the toolkit's static text. It renders its whole title
// into its rendering cache and copies the visible part to the window, so a
// text taller than the control scrolls with its own vertical scroll bar
// (child id 1). The title may carry colour markup: "<#RRGGBB>" (or
// "<#AARRGGBB>", or "<key:token>") colours the text that follows it up to the
// next tag or the end of the line; text before the first tag is not shown.
// Besides it offers a highlighted substring ("mask"), a one-pixel shadow, a
// hover colour, an icon before the text, a solid or see-through background
// and font-size fitting. UI thread only.

#include <vector>

#include "core/color/Color.h"
#include "ui/toolkit/ControlBaseFont.h"

class CDuiScrollVertical;

class CDuiText : public CControlBaseFont {
public:
    // One coloured run of the title: the colour text as the markup gave it
    // (hexadecimal digits, or "key:" and a design token) and its text.
    struct Segment {
        CString color;
        CString text;
    };

    CDuiText(HWND hWnd, CDuiObject* parent);

    static LPCTSTR GetClassNameStatic() { return L"text"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"text"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    LRESULT OnMessage(UINT childId, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(int left, int top, int right, int bottom) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT direction, CPoint point, UINT steps) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Repaints only when the text differs from the last one set.
    void SetTitle(const CString& title) override;
    // Parses the markup: the title becomes the segments' texts run together
    // (the text itself when it holds no tag).
    void SetTitleText(const CString& title) override;

    // The height of the title laid out at the control's width (8 less with
    // scrolling), in the control's font and alignment.
    int GetTextHeight();
    // The scroll bar's image (image value grammar); on success the text
    // scrolls.
    HRESULT SetScrollImage(const CString& value, BOOL loading);

    const std::vector<Segment>& GetSegments() const { return m_vecSegments; }
    const CString& GetRawTitle() const { return m_strRawTitle; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScrollV; }
    BOOL IsScrollEnabled() const { return m_bEnableScroll; }
    // The greater of the last measured text height and the control height.
    int GetStoredTextHeight() const { return m_nTextHeight; }
    // 0 normal, 1 pointer over the control, 2 left button pressed on it.
    int GetHoverState() const { return m_nHoverState; }

private:
    HRESULT SetFlaggedColor(CColor& color, BOOL& flag, const CString& value, BOOL loading);
    // The text height for the paint: shows the scroll bar when the text is
    // taller than the control and gives it the height as its range.
    int MeasureForPaint();
    BOOL SetHoverState(int state);
    void DrawBackground(CDC& dc, int drawHeight, int offset);
    void DrawTitle(int drawHeight);

    CDuiScrollVertical* m_pScrollV = nullptr;  // child id 1, owned through the child list
    BOOL m_bEnableScroll = FALSE;
    int m_nScrollWidth = 8;
    int m_nSingleLine = 0;
    BOOL m_bHoverColorSet = FALSE;
    BOOL m_bShadowColorSet = FALSE;
    BOOL m_bBackColorSet = FALSE;
    CColor m_clrBack{0xFF008000u};
    CColor m_clrText{0xFE000000u};
    CColor m_clrHover{0xFF805050u};
    CColor m_clrShadow{0xFF505050u};
    CColor m_clrMark{0xFFED801Bu};
    CString m_strMask;
    int m_nMaskStart = 0;
    int m_nHoverState = 0;
    int m_nTextHeight = 0;
    int m_nBkTransparent = 0;  // percent
    std::vector<Segment> m_vecSegments;
    CString m_strRawTitle;
    bool m_bAdaptiveSize = false;
};
