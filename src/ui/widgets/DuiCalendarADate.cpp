/*
 * Builds a day cell from three stacked children (a band, a marker and a number) and turns the
 * cell's state into their look. The state setters store a value, push colours and visibility into
 * the children through UpdateCircle or UpdateBand, and then repaint the cell. The mouse handlers
 * change no look themselves: they send a message to the parent, and the dates panel answers by
 * calling the setters. Title and font have to be set before OnInit, which copies them into the
 * number.
 */
#include "ui/widgets/DuiCalendarADate.h"

#include "core/centres/ParamCenter.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

DuiControlRegistration<CDuiCalendarADate> g_dateCellSlot(DuiControlTable::Application);

// Also the fill of a selected day, so today's ring and a selection share one colour.
constexpr int kParamMarkFrame = 9;
constexpr int kParamRangeBand = 10;
// Serves both the marker of a hovered day and the band of a range still being picked.
constexpr int kParamHover = 11;
constexpr int kParamEnabledText = 12;
constexpr int kParamDisabledText = 13;

CString Param(int id) {
    return CParamCenter().GetString(id);
}

}  // namespace

CDuiCalendarADate::CDuiCalendarADate(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_pBand = CreatePart(L"rect");
    m_pMarker = CreatePart(L"circle");
    m_pDayText = CreatePart(L"text");
    if (m_pBand != nullptr) {
        m_pBand->SetAttribute(L"transparent-type", L"none", TRUE);
        m_pBand->SetAttribute(L"frame-width", L"0", TRUE);
        m_pBand->SetVisible(FALSE);
    }
    if (m_pMarker != nullptr) {
        m_pMarker->SetVisible(FALSE);
    }
    if (m_pDayText != nullptr) {
        m_pDayText->SetAttribute(L"align", L"center", TRUE);
        m_pDayText->SetAttribute(L"valign", L"middle", TRUE);
    }
}

CDuiCalendarADate::~CDuiCalendarADate() = default;

// Returns null when the tag gives no control, which is why the code here tests a part before using
// it. AddControl puts the part in the child list, which owns it, so the returned pointer must not
// be deleted.
CControlBase* CDuiCalendarADate::CreatePart(const wchar_t* tag) {
    CControlBase* part = DuiSystem::CreateControlByName(tag, m_hWnd, this);
    if (part == nullptr) {
        return nullptr;
    }
    part->SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    part->SetAttribute(L"response", L"0", TRUE);
    AddControl(part);
    return part;
}

BOOL CDuiCalendarADate::IsClassName(LPCTSTR className) {
    if (className == nullptr) {
        return FALSE;
    }
    const CString name(className);
    return (name == L"a_date" || name == L"controlfont" || name == L"control") ? TRUE : FALSE;
}

int CDuiCalendarADate::OnInit() {
    if (auto* text = dynamic_cast<CControlBaseFont*>(m_pDayText)) {
        text->SetTitleText(m_strTitle);
        text->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    }
    OnPositionChange();
    return 1;
}

int CDuiCalendarADate::OnControlUpdate(int, int, int, int, BOOL, CControlBase*) {
    UpdateControl(TRUE);
    return 1;
}

void CDuiCalendarADate::SetDisable(BOOL disabled) {
    if (m_pDayText != nullptr) {
        const CString colour = Param(disabled ? kParamDisabledText : kParamEnabledText);
        // An empty parameter leaves the number invisible (ARGB 0).
        m_pDayText->SetAttribute(L"crtext", colour.IsEmpty() ? CString(L"0,0,0,0") : colour, FALSE);
        m_pDayText->SetUpdate(FALSE);
    }
    m_bIsDisable = disabled;
    if (disabled) {
        // The move handler returns early while the cell is disabled, so a flag left set would make
        // the first move outside after re-enabling report a leave for a hover long past.
        m_bPointerInside = false;
    }
}

BOOL CDuiCalendarADate::OnControlLButtonUp(UINT, CPoint point) {
    if (!DuiPtInRect(this, point) || m_bIsDisable) {
        return FALSE;
    }
    SendMessage(kMessageClick, 0, 0);
    return TRUE;
}

// Four moves in, in, out, out send over, over, leave and nothing.
BOOL CDuiCalendarADate::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    if (DuiPtInRect(this, point)) {
        m_bPointerInside = true;
        SendMessage(kMessageMouseOver, 0, 0);
    } else if (m_bPointerInside) {
        // Only the move that leaves the cell is reported, not every move
        // elsewhere in the month.
        m_bPointerInside = false;
        SendMessage(kMessageMouseLeave, 0, 0);
    }
    return TRUE;
}

// Ring and fill are chosen separately: today, when not hovered or selected, gets a ring without a
// fill, and a selected day that is not today gets a fill without a ring. With neither colour, also
// when the parameters are empty, the marker is hidden.
void CDuiCalendarADate::UpdateCircle() {
    if (m_pMarker == nullptr) {
        return;
    }
    const CString frame = m_bToday ? Param(kParamMarkFrame) : CString();
    const CString fill = m_nCircleState == CircleSelected ? Param(kParamMarkFrame)
                         : m_nCircleState == CircleHover  ? Param(kParamHover)
                                                          : CString();
    if (!frame.IsEmpty() || !fill.IsEmpty()) {
        m_pMarker->SetAttribute(L"crframe", frame, FALSE);
        m_pMarker->SetAttribute(L"color", fill, FALSE);
        m_pMarker->SetUpdate(FALSE);
        m_pMarker->SetVisible(TRUE);
    } else {
        m_pMarker->SetVisible(FALSE);
    }
}

void CDuiCalendarADate::SetHalf(const CString& half) {
    if (m_pBand == nullptr) {
        return;
    }
    if (half == L"left") {
        m_pBand->SetPosText(L"0,0,%50,-0");
    } else if (half == L"right") {
        m_pBand->SetPosText(L"%50,0,-0,-0");
    } else if (half == L"full") {
        m_pBand->SetPosText(L"0,0,-0,-0");
    }
}

void CDuiCalendarADate::UpdateBand() {
    if (m_pBand == nullptr) {
        return;
    }
    CString colour;
    // The tests rely on the numeric order of BandState: 1 to 3 is a picked range, 4 to 6 a
    // preview. BandNone leaves the colour empty, which hides the band below.
    if (m_nBandState >= BandStart && m_nBandState <= BandEnd) {
        colour = Param(kParamRangeBand);
    } else if (m_nBandState >= PreviewStart && m_nBandState <= PreviewEnd) {
        colour = Param(kParamHover);
    }
    // A range starts in the right half of its first cell and ends in the left half of its last, so
    // the band runs from marker centre to marker centre.
    if (m_nBandState == BandStart || m_nBandState == PreviewStart) {
        SetHalf(L"right");
    } else if (m_nBandState == BandInside || m_nBandState == PreviewInside) {
        SetHalf(L"full");
    } else if (m_nBandState == BandEnd || m_nBandState == PreviewEnd) {
        SetHalf(L"left");
    }
    if (colour.IsEmpty()) {
        m_pBand->SetControlVisible(FALSE);
        return;
    }
    m_pBand->OnPositionChange();
    m_pBand->SetAttribute(L"color", colour, FALSE);
    m_pBand->SetUpdate(FALSE);
    m_pBand->SetVisible(TRUE);
}

void CDuiCalendarADate::SetCircleState(int state) {
    // Hovering or leaving a selected day keeps it selected.
    if (m_nCircleState == CircleSelected) {
        return;
    }
    m_nCircleState = state;
    UpdateCircle();
    UpdateControl(TRUE);
}

void CDuiCalendarADate::SetBandState(int state) {
    m_nBandState = state;
    UpdateBand();
    UpdateControl(TRUE);
}

// Writes the fields directly, because SetCircleState refuses to leave CircleSelected. The today
// flag is kept, so today still has its ring afterwards.
void CDuiCalendarADate::Reset() {
    m_nCircleState = CircleNone;
    m_nBandState = BandNone;
    UpdateCircle();
    UpdateBand();
    UpdateControl(TRUE);
}

void CDuiCalendarADate::SetToday(bool today) {
    m_bToday = today;
    UpdateCircle();
    UpdateControl(TRUE);
}
