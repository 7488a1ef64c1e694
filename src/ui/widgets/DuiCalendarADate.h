#pragma once
// CDuiCalendarADate ("a_date"): one day cell of a month panel: a day number
// over an optional circular marker (selected, hovered, today) and an optional
// band behind it (a range of days, over the left half, the right half or the
// whole cell). Colours come from parameters 9 to 13. The cell reports a click
// (2), a move over it (7) and a move that leaves it (8) to its parent while
// it is enabled. UI thread only.

#include "ui/toolkit/ControlBaseFont.h"

class CDuiCalendarADate : public CControlBaseFont {
public:
    enum CircleState { CircleNone = 0, CircleSelected = 1, CircleHover = 2 };
    enum BandState {
        BandNone = 0,
        BandStart = 1,
        BandInside = 2,
        BandEnd = 3,
        PreviewStart = 4,
        PreviewInside = 5,
        PreviewEnd = 6
    };
    static constexpr UINT kMessageClick = 2;
    static constexpr UINT kMessageMouseOver = 7;
    static constexpr UINT kMessageMouseLeave = 8;

    CDuiCalendarADate(HWND hWnd, CDuiObject* parent);
    ~CDuiCalendarADate() override;

    static LPCTSTR GetClassNameStatic() { return L"a_date"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"a_date"; }
    LPCTSTR GetBaseClassName() override { return L"controlfont"; }
    int OnControlUpdate(int left, int top, int right, int bottom, BOOL update, CControlBase* child) override;
    int OnInit() override;
    void SetDisable(BOOL disabled) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    void SetCircleState(int state);
    void SetBandState(int state);
    void Reset();
    // "left", "right" or "full": the part of the cell the band covers.
    void SetHalf(const CString& half);
    void SetToday(bool today);

    int GetCircleState() const { return m_nCircleState; }
    int GetBandState() const { return m_nBandState; }
    bool IsToday() const { return m_bToday; }
    CControlBase* GetBand() const { return m_pBand; }
    CControlBase* GetMarker() const { return m_pMarker; }
    CControlBase* GetDayText() const { return m_pDayText; }

private:
    CControlBase* CreatePart(const wchar_t* tag);
    void UpdateCircle();
    void UpdateBand();

    CControlBase* m_pBand = nullptr;     // child "rect", owned through the child list
    CControlBase* m_pMarker = nullptr;   // child "circle"
    CControlBase* m_pDayText = nullptr;  // child "text"
    int m_nCircleState = CircleNone;
    int m_nBandState = BandNone;
    bool m_bToday = false;
    bool m_bPointerInside = false;  // the last move reported was over the cell
};
