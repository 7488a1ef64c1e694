/*
 * Builds the day cells and turns their mouse messages into a selection. OnControlEvent finds the
 * cell that reported and, depending on "max-select", either selects that one day or runs a
 * two-click pick: the first click fixes the anchor and disables the days that cannot end the
 * range, moves redraw a preview, and the second click draws the final band and enables the
 * selectable days again. The cells start disabled, so the owner has to supply the selectable days
 * and call ApplySelectableDays before a day can be clicked.
 */
#include "ui/widgets/DuiCalendarDates.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiCalendarADate.h"

namespace {

DuiControlRegistration<CDuiCalendarDates> g_datesSlot(DuiControlTable::Application);

constexpr int kDaysInGrid = 31;

// Two digits, because DayOfCell reads the last two characters back: day 7 is "date.07".
CString CellName(int day) {
    CString name;
    name.Format(L"date.%02d", day);
    return name;
}

}  // namespace

CDuiCalendarDates::CDuiCalendarDates(HWND hWnd, CDuiObject* parent)
    : CDuiPanel(hWnd, parent), m_today(boost::gregorian::day_clock::local_day()) {
    m_nYear = m_today.year();
    m_nMonth = m_today.month();
}

CDuiCalendarDates::~CDuiCalendarDates() = default;

BOOL CDuiCalendarDates::IsClassName(LPCTSTR className) {
    if (className != nullptr && (CString(className) == L"dates" || CString(className) == L"div")) {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiCalendarDates::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // BuildDateCells copies the cell size into the cells once, so "date-size" has to be set before
    // LoadChildren.
    int* const target = name == L"year"         ? &m_nYear
                        : name == L"month"      ? &m_nMonth
                        : name == L"date-size"  ? &m_nDateSize
                        : name == L"max-select" ? &m_nMaxSelect
                                                : nullptr;
    if (target == nullptr) {
        return E_FAIL;
    }
    // The date is a plain number; the cell size and the span are layout numbers.
    *target =
        target == &m_nYear || target == &m_nMonth ? StrToIntW(value.GetString()) : ParseLayoutNumber(value);
    return 1;
}

void CDuiCalendarDates::LoadChildren(const CRect&, DuiXmlNode) {
    BuildDateCells();
    m_bChildrenLoaded = TRUE;
}

void CDuiCalendarDates::BuildDateCells() {
    HWND window = nullptr;
    if (!FindOwningWindow(window)) {
        window = m_hWnd;
    }
    CString size;
    size.Format(L"%d", m_nDateSize);
    for (int day = 1; day <= kDaysInGrid; ++day) {
        auto* cell =
            dynamic_cast<CDuiCalendarADate*>(DuiSystem::CreateControlByName(L"a_date", window, this));
        // Building stops here. GetDateCell then finds no cell for this day or the later ones, and
        // the range loops end at that gap.
        if (cell == nullptr) {
            return;
        }
        cell->SetAttribute(L"name", CellName(day), TRUE);
        cell->SetAttribute(L"width", size, TRUE);
        cell->SetAttribute(L"height", size, TRUE);
        cell->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
        CString title;
        title.Format(L"%d", day);
        cell->SetTitleText(title);
        cell->SetControlDisable(TRUE);
        // Has to follow the title and the font, which OnInit copies into the cell's number.
        cell->OnInit();
        AddControl(cell);
    }
}

int CDuiCalendarDates::DayOfCell(CControlBase* control) {
    if (control == nullptr || !control->IsClassName(L"a_date")) {
        return 0;
    }
    return _wtoi(control->GetName().Right(2).GetString());
}

// Null for a day without a cell, such as 32, which the range loops use as their end.
CDuiCalendarADate* CDuiCalendarDates::GetDateCell(int day) {
    return dynamic_cast<CDuiCalendarADate*>(GetControl(CellName(day)));
}

void CDuiCalendarDates::ResetCells() {
    for (CControlBase* child : m_vecControl) {
        if (auto* cell = dynamic_cast<CDuiCalendarADate*>(child); cell != nullptr && cell->GetVisible()) {
            cell->Reset();
        }
    }
}

// Reads the set given to SetSelectableDays, so that call comes first; an empty set disables every
// visible day cell. Children that are not day cells give day 0 and are skipped.
void CDuiCalendarDates::ApplySelectableDays() {
    for (CControlBase* child : m_vecControl) {
        const int day = DayOfCell(child);
        if (day != 0 && child->GetVisible()) {
            child->SetControlDisable(m_setSelectableDays.count(day) == 0 ? TRUE : FALSE);
        }
    }
}

LRESULT CDuiCalendarDates::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* cell = dynamic_cast<CDuiCalendarADate*>(GetControlById(id));
    if (cell != nullptr) {
        switch (message) {
            case CDuiCalendarADate::kMessageClick:
                // With "max-select" below 1 a click selects nothing, but it is still passed on
                // below.
                if (m_nMaxSelect == 1) {
                    SelectSingleDay(cell);
                } else if (m_nMaxSelect > 1) {
                    PickRange(cell);
                }
                break;
            case CDuiCalendarADate::kMessageMouseOver:
                if (m_bPicking) {
                    PreviewRange(DayOfCell(cell));
                } else {
                    cell->SetCircleState(CDuiCalendarADate::CircleHover);
                }
                break;
            case CDuiCalendarADate::kMessageMouseLeave:
                if (!m_bPicking) {
                    cell->SetCircleState(CDuiCalendarADate::CircleNone);
                } else if (DayOfCell(cell) == m_nPreviewDay) {
                    // Only leaving the day the preview ends on clears it; the
                    // cell the pointer went to may have reported first.
                    PreviewRange(0);
                }
                break;
            default:
                break;
        }
    }
    // Comes last, so the owner's handler already finds the new anchor day and range length.
    return CDuiPanel::OnControlEvent(id, message, wParam, lParam);
}

void CDuiCalendarDates::SelectSingleDay(CDuiCalendarADate* cell) {
    // Has to come before the new selection: a selected cell ignores SetCircleState, so only Reset
    // removes the old mark, and a reset afterwards would wipe the new one.
    ResetCells();
    cell->SetCircleState(CDuiCalendarADate::CircleSelected);
    m_nAnchorDay = DayOfCell(cell);
    m_nRangeLength = 1;
}

// Called for both clicks of a pick; m_bPicking tells them apart. After the first click the range
// is one day long, and the second click sets the final length.
void CDuiCalendarDates::PickRange(CDuiCalendarADate* cell) {
    if (!m_bPicking) {
        m_bPicking = true;
        m_nPreviewDay = 0;
        ResetCells();
        m_nAnchorDay = DayOfCell(cell);
        m_nRangeLength = 1;
        cell->SetCircleState(CDuiCalendarADate::CircleSelected);
        // Only days inside the allowed range can end it.
        const int last = m_nAnchorDay + m_nMaxSelect - 1;
        // With anchor 10 and "max-select" 7 the last day is 16, so days 1 to 9 and 17 to 31 are
        // disabled. The second click therefore cannot fall before the anchor or exceed the limit.
        // Days already disabled within the span stay so: they cannot end the range, but the band
        // runs across them.
        for (CControlBase* child : m_vecControl) {
            const int day = DayOfCell(child);
            if (day != 0 && child->GetVisible() && !child->GetDisable() &&
                (day < m_nAnchorDay || day > last)) {
                child->SetControlDisable(TRUE);
            }
        }
        return;
    }
    const int endDay = DayOfCell(cell);
    // Both ends count: anchor 10 and end 14 give 5.
    m_nRangeLength = endDay - m_nAnchorDay + 1;
    cell->SetCircleState(CDuiCalendarADate::CircleSelected);
    // The preview may have left a band on the anchor; a single day shows just its selected marker.
    if (m_nRangeLength == 1) {
        if (CDuiCalendarADate* anchor = GetDateCell(m_nAnchorDay)) {
            anchor->SetBandState(CDuiCalendarADate::BandNone);
        }
    } else {
        for (int day = m_nAnchorDay; day <= endDay; ++day) {
            CDuiCalendarADate* inRange = GetDateCell(day);
            if (inRange == nullptr) {
                break;
            }
            inRange->SetBandState(day == m_nAnchorDay ? CDuiCalendarADate::BandStart
                                  : day == endDay     ? CDuiCalendarADate::BandEnd
                                                      : CDuiCalendarADate::BandInside);
        }
    }
    // Undoes the narrowing made by the first click.
    ApplySelectableDays();
    m_bPicking = false;
    m_nPreviewDay = 0;
}

// Redraws the whole allowed span at each call, so the preview can grow or shrink. With anchor 10,
// "max-select" 7 and the pointer back from 14 to 12, day 10 becomes the start, 11 the inside, 12
// the end, and 13 to 16 are cleared. A hover day of 0 clears them all.
void CDuiCalendarDates::PreviewRange(int hoverDay) {
    const int last = m_nAnchorDay + m_nMaxSelect - 1;
    for (int day = m_nAnchorDay; day <= last; ++day) {
        CDuiCalendarADate* cell = GetDateCell(day);
        // The span may run past the grid: anchor 29 with "max-select" 7 would reach 35, and the
        // loop ends at 32.
        if (cell == nullptr) {
            break;
        }
        if (hoverDay == 0 || day > hoverDay) {
            // Cleared, also past a preview end that moved back.
            cell->Reset();
            // Reset took the selected mark off the anchor as well, so it is put back.
            if (day == m_nAnchorDay) {
                cell->SetCircleState(CDuiCalendarADate::CircleSelected);
            }
            continue;
        }
        if (day == m_nAnchorDay) {
            cell->SetBandState(CDuiCalendarADate::PreviewStart);
        } else if (day < hoverDay) {
            cell->SetBandState(CDuiCalendarADate::PreviewInside);
        }
        if (day == hoverDay) {
            // Also on the anchor itself: a range of one day ends where it starts.
            cell->SetBandState(CDuiCalendarADate::PreviewEnd);
            cell->SetCircleState(CDuiCalendarADate::CircleHover);
        }
    }
    m_nPreviewDay = hoverDay;
}
