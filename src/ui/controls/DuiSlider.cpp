/*
 * Shows a value between 0 and a maximum as a bar with a thumb and lets the mouse change it. Press
 * and drag both go through SetValueFromPoint, which turns an x into a value, moves the thumb,
 * redraws and tells the parent. m_rcThumb, in dialog coordinates, serves the hit tests; painting
 * works out the thumb's place from the value through the same ThumbX. m_enButtonState is both the
 * mouse state and the number of the frame that is shown.
 */
#include "ui/controls/DuiSlider.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiSlider> g_sliderSlot(DuiControlTable::Builtin);

constexpr int kRows = 4;  // one per thumb state
constexpr int kThumbCells = 4;
constexpr int kStateDragging = 2;

}  // namespace

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_nImagePicCount = 2;
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

CDuiSlider::~CDuiSlider() = default;

BOOL CDuiSlider::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"slider") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiSlider::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    // Any success code ends it here: 1 counts as taken just as 0 does.
    if (hr >= 0) {
        return hr;
    }
    if (name == L"value") {
        m_nValue = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"max-value") {
        m_nMaxValue = StrToIntW(value.GetString());
        return 1;
    }
    if (name == L"img-back") {
        return SetBackImage(value, loading);
    }
    if (name == L"img-fore") {
        return SetForeImage(value, loading);
    }
    if (name == L"img-thumb") {
        return SetThumbImage(value, loading);
    }
    // The two arrays run in step: one index gives the name and the field it fills. A new number
    // needs an entry in both and a higher loop bound.
    int* const numbers[] = {&m_nSliderHeight, &m_nThumbWidth, &m_nThumbHeight, &m_nThumbTop, &m_nHeadLength};
    const wchar_t* const numberNames[] = {L"slider-height", L"thumb-width", L"thumb-height", L"thumb-top",
                                          L"head-len"};
    for (int i = 0; i < 5; ++i) {
        if (name == numberNames[i]) {
            *numbers[i] = ParseLayoutNumber(value);
            return 1;
        }
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetColor());
        return 1;
    }
    if (name == L"show-text") {
        m_bShowText = ParseBoolValue(value) ? TRUE : FALSE;
        return 0;
    }
    return E_FAIL;
}

HRESULT CDuiSlider::SetBackImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(m_back.Load(value, loading, m_nImageEcm), loading);
}

HRESULT CDuiSlider::SetForeImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(m_fore.Load(value, loading, m_nImageEcm), loading);
}

HRESULT CDuiSlider::SetThumbImage(const CString& value, BOOL loading) {
    // The cell count makes m_thumb.width the width of one cell, which DrawControl relies on when
    // it picks a state's cell.
    return MarkAfterLoad(m_thumb.Load(value, loading, m_nImageEcm, kThumbCells), loading);
}

// ---- Placing and value ---------------------------------------------------------------------------

int CDuiSlider::ThumbX(int width) const {
    // The thumb's middle stands at the value's point, kept inside the control. In a width of 200
    // with a thumb 20 wide, a point at 50 gives 40, one at 0 gives -10 and is raised to 0, and one
    // at 200 gives 190 and is cut to 180. The lower bound comes last, so a thumb wider than the
    // control starts at 0.
    int x = ScaleToLength(width, m_nValue, m_nMaxValue) - m_nThumbWidth / 2;
    x = std::min(x, width - m_nThumbWidth);
    return std::max(x, 0);
}

void CDuiSlider::PlaceThumb() {
    const int x = ThumbX(m_rc.right - m_rc.left);
    // The thumb starts at the control's top; m_nThumbTop moves the bar down, not the thumb.
    m_rcThumb = CRect(m_rc.left + x, m_rc.top, m_rc.left + x + m_nThumbWidth, m_rc.top + m_nThumbHeight);
}

void CDuiSlider::SetControlRect(int left, int top, int right, int bottom) {
    CControlBaseFont::SetControlRect(left, top, right, bottom);
    // A size of 0 stands for not given: the bar then reaches the control's bottom (30 high with a
    // thumb-top of 6 gives 24) and the thumb takes its image's size. This comes before PlaceThumb,
    // which needs the thumb's sizes.
    if (m_nSliderHeight == 0) {
        m_nSliderHeight = bottom - top - m_nThumbTop;
    }
    if (m_nThumbWidth == 0) {
        m_nThumbWidth = m_thumb.width;
    }
    if (m_nThumbHeight == 0) {
        m_nThumbHeight = m_thumb.height;
    }
    PlaceThumb();
}

// The reverse of ThumbX: with the control's left at 10, a width of 200 and a maximum of 100, x =
// 60 lies 50 in and gives 25. Points outside the control are held to the ends, and a negative
// maximum counts as 0 so that the clamp's bounds stay in order.
int CDuiSlider::SetValueFromPoint(int x) {
    // A control of no width has no values to point at: it answers 0.
    const int value = std::clamp(ScaleToLength(x - m_rc.left, m_nMaxValue, m_rc.right - m_rc.left), 0,
                                 std::max(m_nMaxValue, 0));
    if (value == m_nValue) {
        return m_nValue;
    }
    m_nValue = value;
    // Reads the new m_nValue, so it follows the assignment; the parent hears of the change once
    // value and thumb agree.
    PlaceThumb();
    UpdateControl(TRUE);
    SendMessage(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nValue), 0);
    return m_nValue;
}

// ---- Mouse -------------------------------------------------------------------------------------------

BOOL CDuiSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    // Tested before SetValueFromPoint, which moves the thumb under the pointer; the other way
    // round, a click on the bar would start a drag as well.
    if (m_rcThumb.PtInRect(point)) {
        m_enButtonState = kStateDragging;
    }
    SetValueFromPoint(point.x);
    if (oldState != m_enButtonState) {
        UpdateControl(FALSE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiSlider::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // A drag goes on wherever the pointer is, even outside the control.
    if (m_enButtonState == kStateDragging) {
        SetValueFromPoint(point.x);
        return TRUE;
    }
    if (m_bMouseDown) {
        return FALSE;
    }
    const int oldState = m_enButtonState;
    const BOOL oldInside = m_bMouseInside;
    if (PtInRect(point)) {
        m_bMouseInside = TRUE;
        m_enButtonState = m_rcThumb.PtInRect(point) ? 1 : 0;
    } else {
        m_bMouseInside = FALSE;
        m_enButtonState = 0;
    }
    if (oldState == m_enButtonState && oldInside == m_bMouseInside && m_bUpdate) {
        return FALSE;
    }
    SetUpdate(FALSE);
    UpdateControl(FALSE);
    return TRUE;
}

BOOL CDuiSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    // Dragging is state 2, which differs from both results here, so a release ends a drag whether
    // or not it is over the thumb.
    const int state = m_rcThumb.PtInRect(point) ? 1 : 0;
    if (state == m_enButtonState) {
        return FALSE;
    }
    m_enButtonState = state;
    UpdateControl(FALSE);
    return TRUE;
}

// ---- Painting ------------------------------------------------------------------------------------

void CDuiSlider::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // One frame per thumb state, each the part of the control that shows.
    // A state's row is drawn at y = row x H as ever; the memory DC is aimed
    // so that it lands in its frame.
    const int shownRow = m_enButtonState;
    // Stretched images sample from the corner of what they are drawn on:
    // drawn straight into the paint they showed other bytes than the
    // picture, so a slider of images draws a one-draw picture past the
    // budget.
    const bool stretchesImages =
        m_back.Get() != nullptr || m_fore.Get() != nullptr || m_pImage != nullptr || m_thumb.Get() != nullptr;
    if (shownRow >= 0 && shownRow < kRows && !stretchesImages) {
        DrawFrameStraightPastBudget(shownRow);
    }
    if (PrepareShownFrames(dc, kRows)) {
        const int foreWidth = ScaleToLength(width, m_nValue, m_nMaxValue);
        const CString text = FormatValueText(m_strTitle, m_nValue, m_nMaxValue);
        const DWORD textColor = m_clrText.GetColor();
        for (int row = 0; row < kRows; ++row) {
            if (!DrawsFrame(row)) {
                continue;
            }
            const int y = row * height;
            CopyShownBackground(dc, row);
            SelectShownFrame(row);
            // With a width of 100 and a height of 20, row 2 is drawn at y = 40, and the shift of
            // (200, -40) brings it to the top of the frame that begins at x = 200.
            m_memDC.OffsetViewportOrg(row * width, -y);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            const RECT bar{0, y + m_nThumbTop, width, y + m_nThumbTop + m_nSliderHeight};
            const RECT fore{0, bar.top, foreWidth, bar.bottom};
            DrawBarTrack(graphics, m_back, m_fore, m_pImage, m_sizeImage, bar, fore, m_nHeadLength, m_nValue);
            if (m_thumb.Get() != nullptr) {
                // The cells lie side by side: when they are 16 wide, row 2 is cut from x = 32.
                graphics.DrawImage(m_thumb.Get(),
                                   Gdiplus::Rect(ThumbX(width), y, m_nThumbWidth, m_nThumbHeight),
                                   row * m_thumb.width, 0, m_thumb.width, m_thumb.height, Gdiplus::UnitPixel);
            }
            if (m_bShowText) {
                DrawValueText(graphics, *this, text, textColor, 0, y, width, height);
            }
        }
    }
    DrawShownFrame(dc, m_enButtonState);
}
