#pragma once
// CDuiCalendarDates ("dates"): the 31 day cells of a month ("date.01" to
// "date.31"), with single-day selection or the picking of a range of up to
// "max-select" consecutive days and a preview band while the range is being
// picked. Which cell sits where, which days exist in the shown month, the
// today mark and the set of selectable days belong to the owner; the panel
// does no calendar arithmetic of its own. Every event of a day cell goes on
// to the owner's handler after the panel has handled it. UI thread only.

#include <unordered_set>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "ui/toolkit/DuiPanel.h"

class CDuiCalendarADate;

class CDuiCalendarDates : public CDuiPanel {
public:
    CDuiCalendarDates(HWND hWnd, CDuiObject* parent);
    ~CDuiCalendarDates() override;

    static LPCTSTR GetClassNameStatic() { return L"dates"; }
    BOOL IsClassName(LPCTSTR className) override;
    LPCTSTR GetClassName() override { return L"dates"; }
    LPCTSTR GetBaseClassName() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    LRESULT OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Ignores the XML children and builds the 31 day cells.
    void LoadChildren(const CRect& rect, DuiXmlNode node) override;

    // The day of a day cell (from the last two characters of its name), or 0.
    static int DayOfCell(CControlBase* control);
    CDuiCalendarADate* GetDateCell(int day);
    void ResetCells();
    // Enables exactly the visible cells whose day is selectable.
    void ApplySelectableDays();
    void SetSelectableDays(std::unordered_set<int> days) { m_setSelectableDays = std::move(days); }

    const boost::gregorian::date& GetToday() const { return m_today; }
    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDateSize() const { return m_nDateSize; }
    int GetMaxSelect() const { return m_nMaxSelect; }
    bool IsPicking() const { return m_bPicking; }
    int GetAnchorDay() const { return m_nAnchorDay; }
    int GetRangeLength() const { return m_nRangeLength; }

private:
    void BuildDateCells();
    void SelectSingleDay(CDuiCalendarADate* cell);
    void PickRange(CDuiCalendarADate* cell);
    void PreviewRange(int hoverDay);

    boost::gregorian::date m_today;
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDateSize = 45;
    int m_nMaxSelect = 1;
    bool m_bPicking = false;
    std::unordered_set<int> m_setSelectableDays;
    int m_nAnchorDay = 0;
    int m_nRangeLength = 0;
    int m_nPreviewDay = 0;  // end day of the preview band shown, 0 when none
};
