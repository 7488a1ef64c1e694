/*
 * Draws a bar from its value and maximum and, while running, moves the value on by timer ticks.
 * Attributes fill the fields, OnControlTimer steps the value and asks for a repaint, and
 * DrawControl renders background, bar and text into the memory DC before showing it. The value is
 * not clamped when set.
 */
#include "ui/controls/DuiProgress.h"

#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CDuiProgress> g_progressSlot(DuiControlTable::Builtin);

}  // namespace

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_nImagePicCount = 2;
    m_uAlignment = 0x4000;
    m_uVAlignment = 0x1000;
}

CDuiProgress::~CDuiProgress() = default;

BOOL CDuiProgress::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"progress") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiProgress::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    // The names below are reached only when the base refuses the attribute.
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
    if (name == L"timer-count") {
        m_nTimerCount = ParseLayoutCount(name, value, 0, kLayoutNumberBound);
        return 1;
    }
    if (name == L"run") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // While the control is disabled "run" is ignored, yet the result is the same as for an
        // accepted value.
        if (!m_bIsDisable) {
            // Only "true" runs it ("1" does not).
            const BOOL running = value == L"true" ? TRUE : FALSE;
            const BOOL changed = running != m_bRunTime;
            m_bRunTime = running;
            if (changed && m_bIsVisible) {
                UpdateControl(TRUE);
            }
        }
        return loading ? 1 : 0;
    }
    if (name == L"img-back") {
        return SetBackImage(value, loading);
    }
    if (name == L"img-fore") {
        return SetForeImage(value, loading);
    }
    if (name == L"head-len") {
        m_nHeadLength = ParseLayoutNumber(value);
        return 1;
    }
    // The present colour goes in as the second argument, as the fallback for the parse.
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

HRESULT CDuiProgress::SetBackImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(m_back.Load(value, loading, m_nImageEcm), loading);
}

HRESULT CDuiProgress::SetForeImage(const CString& value, BOOL loading) {
    return MarkAfterLoad(m_fore.Load(value, loading, m_nImageEcm), loading);
}

BOOL CDuiProgress::OnControlTimer() {
    // A hidden or stopped bar keeps its value and tick count, and goes on from there later.
    if (!m_bRunTime || !m_bIsVisible) {
        return FALSE;
    }
    // With a timer count of 3, two ticks only count and the third steps; 0 or 1 steps at each
    // tick.
    if (++m_nCount < m_nTimerCount) {
        return FALSE;
    }
    // Counted in 64 bits: a value at the int's top starts over, not wraps.
    m_nValue = std::int64_t{m_nValue} + 1 >= m_nMaxValue ? 0 : m_nValue + 1;
    // The step above wraps before the maximum: with 100, the value 99 is followed by 0, so a
    // running bar does not show 100.
    m_nCount = 0;
    if (m_bIsVisible) {
        UpdateControl(TRUE);
    }
    // TRUE is returned only for a tick that moved the value.
    return TRUE;
}

void CDuiProgress::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // A stretched image samples from the corner of what it is drawn on: drawn
    // straight into the paint away from its corner, a bar of images showed
    // other bytes than its picture, so past the budget it draws a one-draw
    // picture.
    if (m_back.Get() == nullptr && m_fore.Get() == nullptr && m_pImage == nullptr) {
        DrawFrameStraightPastBudget(0);
    }
    if (PrepareShownFrames(dc)) {
        // The background comes first, so transparent parts of the images show what lies behind the
        // control.
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        // The memory DC holds the control alone, so drawing starts at 0, 0 and not at the corner
        // of m_rc.
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        const RECT whole{0, 0, width, height};
        // A value above the maximum draws past the end; the memory DC cuts it.
        const RECT fore{0, 0, ScaleToLength(width, m_nValue, m_nMaxValue), height};
        DrawBarTrack(graphics, m_back, m_fore, m_pImage, m_sizeImage, whole, fore, m_nHeadLength, m_nValue);
        // Drawn after the bar, so the text lies on top of it.
        if (m_bShowText) {
            DrawValueText(graphics, *this, FormatValueText(m_strTitle, m_nValue, m_nMaxValue),
                          m_clrText.GetColor(), 0, 0, width, height);
        }
    }
    // Runs even when nothing was rendered above, because frames prepared earlier still have to be
    // shown.
    DrawShownFrame(dc, 0);
}
