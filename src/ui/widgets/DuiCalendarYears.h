#pragma once
// CDuiCalendarYears ("years"): a grid of year buttons (calendar tag buttons
// "year.YYYY") from this year back to "end-year" (never before year 1, at
// most kMaxYears of them), "item-per-row" to a row, with a frame under the
// current year. A click keeps the year in the pressed look and reports it to
// the parent (message 2, lParam the year). UI thread only.

#include "ui/toolkit/DuiPanel.h"

class CDuiCalendarYears : public CDuiPanel {
public:
    static constexpr UINT kMessageClick = 2;
    // Whatever "end-year" says, a grid shows no year before year 1 and at
    // most this many years: every cell is a button that a focus change or a
    // click repaints, each against its siblings.
    static constexpr int kOldestYear = 1;
    static constexpr int kMaxYears = 200;

    CDuiCalendarYears(HWND hWnd, CDuiObject* parent);
    ~CDuiCalendarYears() override;

    static LPCTSTR GetClassNameStatic() { return L"years"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"years"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Ignores the XML children, builds the year cells and sizes the content.
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    int GetThisYear() const { return m_nThisYear; }
    int GetEndYear() const { return m_nEndYear; }
    int GetItemsPerRow() const { return m_nItemsPerRow; }
    CControlBase* GetSelectedCell() const { return m_pSelectedCell; }
    // How many years the grid shows (0 when "end-year" lies after this year).
    int GetYearCount() const;

private:
    void BuildYearCells();
    // The top-left corner of the cell at this index, within the panel.
    POINT CellOrigin(int index) const;
    void AddCurrentYearFrame(const CString& pos, const CString& width, const CString& height);

    int m_nThisYear = 0;
    int m_nEndYear = 2014;
    int m_nItemWidth = 108;
    int m_nItemHeight = 29;
    int m_nItemsPerRow = 3;  // at least 1
    int m_nRowSpace = 16;
    CControlBase* m_pSelectedCell = nullptr;  // a child, not owned here
};
