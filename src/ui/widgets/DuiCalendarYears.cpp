/*
 * Lays out one button for each year, newest first, and keeps one of them selected. LoadChildren
 * builds the cells from the attributes, computes the height of the content and then lays the panel
 * out, so the attributes have to be set before it runs. Index 0 is the year read at construction,
 * and each further index is one year earlier; CellOrigin turns the index into a place. A click is
 * read back from the name of the button and sent to the parent as a year.
 */
#include "ui/widgets/DuiCalendarYears.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "core/centres/ParamCenter.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiPosItem.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiStyledTagButton.h"

namespace {

DuiControlRegistration<CDuiCalendarYears> g_yearsSlot(DuiControlTable::Application);

constexpr int kParamCurrentYearFrame = 9;

int LocalYear() {
    return boost::gregorian::day_clock::local_day().year();
}

CString Number(const wchar_t* format, int value) {
    CString text;
    text.Format(format, value);
    return text;
}

}  // namespace

CDuiCalendarYears::CDuiCalendarYears(HWND hWnd, CDuiObject* parent)
    : CDuiPanel(hWnd, parent), m_nThisYear(LocalYear()) {}

CDuiCalendarYears::~CDuiCalendarYears() = default;

BOOL CDuiCalendarYears::IsClassName(LPCTSTR className) {
    if (className != nullptr &&
        (std::wcscmp(className, L"years") == 0 || std::wcscmp(className, L"div") == 0)) {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiCalendarYears::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CDuiPanel::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // The pointer picks both the field to write and, below, the way the text is parsed.
    int* const target = name == L"end-year"       ? &m_nEndYear
                        : name == L"item-width"   ? &m_nItemWidth
                        : name == L"item-height"  ? &m_nItemHeight
                        : name == L"item-per-row" ? &m_nItemsPerRow
                        : name == L"row-space"    ? &m_nRowSpace
                                                  : nullptr;
    if (target == nullptr) {
        return E_FAIL;
    }
    // Sizes and gaps are layout numbers, so that a row's offset fits; the
    // year is a plain number.
    *target = target == &m_nEndYear ? StrToIntW(value.GetString()) : ParseLayoutNumber(value);
    if (target == &m_nItemsPerRow && m_nItemsPerRow < 1) {
        m_nItemsPerRow = 1;  // the grid divides by it
    }
    return 1;
}

// From 2024 back to 2014 gives 11 years, both ends counted. Raising the end year to 1 first also
// keeps the subtraction from overflowing for a hugely negative attribute, and the result is then
// cut to kMaxYears.
int CDuiCalendarYears::GetYearCount() const {
    // Years are named and reported with four digits: none before year 1.
    const int oldest = std::max(m_nEndYear, kOldestYear);
    return oldest > m_nThisYear ? 0 : std::min(m_nThisYear - oldest + 1, kMaxYears);
}

POINT CDuiCalendarYears::CellOrigin(int index) const {
    // With the default sizes and 3 to a row, index 4 is column 1 of row 1, at x 108 and y 45 (16 +
    // 29). The products are formed in 64 bits and clamped afterwards, so they cannot wrap.
    const std::int64_t column = index % m_nItemsPerRow;
    const std::int64_t row = index / m_nItemsPerRow;
    return POINT{ClampPosCoordinate(column * m_nItemWidth),
                 ClampPosCoordinate(row * (std::int64_t{m_nRowSpace} + m_nItemHeight))};
}

void CDuiCalendarYears::LoadChildren(const CRect&, DuiXmlNode) {
    BuildYearCells();
    // Rounds up to whole rows: 11 years at 3 to a row give (11 + 3 - 1) / 3 = 4 rows, which at 45
    // each make a height of 180. The gap below the last row is included.
    const std::int64_t rows = (GetYearCount() + std::int64_t{m_nItemsPerRow} - 1) / m_nItemsPerRow;
    m_nVirtualHeight = ClampPosCoordinate(rows * (std::int64_t{m_nRowSpace} + m_nItemHeight));
    m_bChildrenLoaded = TRUE;
    // Follows the height, so that the layout works with the new content size.
    OnPositionChange();
}

void CDuiCalendarYears::AddCurrentYearFrame(const CString& pos, const CString& width, const CString& height) {
    CControlBase* frame = CreateChildControl(L"rect");
    // Without the frame the year button is still built; only the marking is lost.
    if (frame == nullptr) {
        return;
    }
    frame->SetAttribute(L"width", width, TRUE);
    frame->SetAttribute(L"height", height, TRUE);
    frame->SetAttribute(L"draw-type", L"tag", TRUE);
    frame->SetAttribute(L"crframe", CParamCenter().GetString(kParamCurrentYearFrame), TRUE);
    frame->SetAttribute(L"response", L"0", TRUE);
    frame->SetAttribute(L"pos", pos, TRUE);
    frame->OnInit();
    AddControl(frame);
}

void CDuiCalendarYears::BuildYearCells() {
    const int count = GetYearCount();
    if (count == 0) {
        return;
    }
    const int currentYear = LocalYear();
    const CString width = Number(L"%d", m_nItemWidth);
    const CString height = Number(L"%d", m_nItemHeight);
    for (int i = 0; i < count; ++i) {
        const int year = m_nThisYear - i;
        const POINT origin = CellOrigin(i);
        CString pos;
        pos.Format(L"%d,%d", origin.x, origin.y);
        // The frame is added before the button of the same place and size, which puts it
        // underneath.
        if (year == currentYear) {
            AddCurrentYearFrame(pos, width, height);
        }
        auto* cell = dynamic_cast<CDuiStyledTagButton*>(CreateChildControl(L"tag_button"));
        if (cell == nullptr) {
            return;
        }
        // Four digits with leading zeros, because the click handler reads the last four characters
        // back: year 987 is "year.0987".
        cell->SetAttribute(L"name", Number(L"year.%04d", year), TRUE);
        cell->SetTitleText(Number(L"%04d", year));
        cell->SetAttribute(L"width", width, TRUE);
        cell->SetAttribute(L"height", height, TRUE);
        cell->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
        cell->SetAttribute(L"btn-type", L"calendar", TRUE);
        cell->SetAttribute(L"showfocus", L"0", TRUE);
        cell->SetAttribute(L"pos", pos, TRUE);
        // Comes after the attributes and before the cell joins the panel.
        cell->OnInit();  // the preset; the strip is drawn with it when the cell is shown
        AddControl(cell);
    }
}

LRESULT CDuiCalendarYears::OnControlEvent(UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMessageClick) {
        auto* cell = dynamic_cast<CDuiButton*>(GetControlById(id));
        // The cast alone would accept other kinds of button, whose names need not end in a year.
        if (cell != nullptr && cell->IsClassName(L"tag_button")) {
            // The old cell is released before the new one is selected. In the reverse order a
            // second click on the same year would leave it unselected. Before the first click the
            // pointer is null and the cast yields null.
            if (auto* previous = dynamic_cast<CDuiButton*>(m_pSelectedCell)) {
                previous->SetSelected(FALSE);
            }
            m_pSelectedCell = cell;
            cell->SetSelected(TRUE);
            SendMessage(kMessageClick, 0, static_cast<LPARAM>(_wtoi(cell->GetName().Right(4).GetString())));
        }
    }
    return CDuiPanel::OnControlEvent(id, message, wParam, lParam);
}
