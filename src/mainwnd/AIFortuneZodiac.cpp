/*
 * Draws a picture turned by m_fAngle with a pulsing halo over it, and turns it so that the clicked
 * sector comes to the top. A click only sets m_fRotation, the degrees still to go; the timer then
 * moves that amount into m_fAngle step by step and asks for a repaint. A non-zero m_fRotation also
 * serves as the lock that refuses further clicks. The halo runs on the same tick, whether or not
 * the wheel is turning.
 */
#include "mainwnd/AIFortuneZodiac.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/window/Input.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {

DuiControlRegistration<CAIFortuneZodiac> g_zodiacSlot(DuiControlTable::Application);

// With 5 degrees a tick, a quarter turn takes 18 ticks, nominally 90 ms, and the longest turn of
// 180 degrees takes 36.
constexpr UINT kTickMs = 5;
// The halo turns back up once it has faded to this alpha.
constexpr int kHaloAlphaFloor = 50;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

CAIFortuneZodiac::CAIFortuneZodiac(HWND hWnd, CDuiObject* parent) : CDuiPicture(hWnd, parent) {
    CTimer::SetTimer(kTickMs, CString(), FALSE);
}

CAIFortuneZodiac::~CAIFortuneZodiac() {
    // The ticks call into this object, so they have to stop before its members go.
    KillAllTimers();
}

BOOL CAIFortuneZodiac::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"ai-zodiac") {
        return TRUE;
    }
    return CDuiPicture::IsClassName(className);
}

HRESULT CAIFortuneZodiac::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The picture base has the first say; the halo's names are looked at only when it answers
    // E_FAIL.
    const HRESULT hr = CDuiPicture::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    if (name == L"halo-alpha-max") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // The current alpha moves along with the limit, so the halo is not left above a lowered
        // maximum.
        m_nHaloAlphaMax = ParseLayoutNumber(value);
        m_nHaloAlpha = m_nHaloAlphaMax;
        return loading ? 1 : 0;
    }
    if (name == L"halo-alpha-change-unit") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // The first change fades the halo. Held as layout numbers are, the
        // step's negation and the pulse's sums stay within an int.
        m_nHaloAlphaStep = -ParseLayoutNumber(value);
        return loading ? 1 : 0;
    }
    if (name == L"halo-size") {
        m_nHaloSize = ParseLayoutNumber(value);
        return 0;
    }
    return E_FAIL;
}

// ---- Painting ------------------------------------------------------------------

void CAIFortuneZodiac::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    // The picture holds only what the target shows of the wheel.
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const int frameWidth = m_sizeImage.cx;
        const int imageHeight = m_sizeImage.cy;
        // The wheel turns about the middle of its picture.
        const auto centreX = static_cast<Gdiplus::REAL>(frameWidth / 2);
        const auto centreY = static_cast<Gdiplus::REAL>(imageHeight / 2);
        // GDI+ puts each new transform in front of the earlier ones, so a point passes through
        // these three calls from last to first: the centre is moved to the origin, the picture is
        // turned, and the centre is moved back.
        graphics.TranslateTransform(centreX, centreY);
        graphics.RotateTransform(m_fAngle);
        graphics.TranslateTransform(-centreX, -centreY);
        if (m_pImage != nullptr) {
            graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, width, height), 0, 0, frameWidth, imageHeight,
                               Gdiplus::UnitPixel, nullptr);
        }
        // A circle about the same centre the wheel turns on, so the rotation still in force does
        // not shift it.
        Gdiplus::GraphicsPath halo;
        halo.AddEllipse(frameWidth / 2 - m_nHaloSize / 2, imageHeight / 2 - m_nHaloSize / 2, m_nHaloSize,
                        m_nHaloSize);
        Gdiplus::PathGradientBrush brush(&halo);
        // The pulse may step past either end of a byte, and the attribute may set a larger
        // maximum. Clamping keeps the value within the top eight bits: 255 gives 0xFFFFFFFF,
        // opaque white.
        const auto alpha = static_cast<Gdiplus::ARGB>(std::clamp(m_nHaloAlpha, 0, 255));
        brush.SetCenterColor(Gdiplus::Color(alpha << 24 | 0xFFFFFFu));
        // White with no alpha, so the halo fades out towards its rim without darkening.
        Gdiplus::Color surround(0x00FFFFFFu);
        INT count = 1;
        brush.SetSurroundColors(&surround, &count);
        graphics.FillPath(&brush, &halo);
    }
    DrawShownFrame(dc, 0);
}

// ---- Pointer ----------------------------------------------------------------------

bool CAIFortuneZodiac::IsOnWheel(CPoint point) const {
    // The wheel is the circle as wide as the box: the corners of the rectangle do not count.
    // Comparing squares saves the root, and a point exactly on the rim is still inside.
    const int radius = (m_rc.right - m_rc.left) / 2;
    const double dx = point.x - (m_rc.left + m_rc.right) / 2.0;
    const double dy = point.y - (m_rc.top + m_rc.bottom) / 2.0;
    return dx * dx + dy * dy <= static_cast<double>(radius) * radius;
}

BOOL CAIFortuneZodiac::OnControlSetCursor(UINT, CPoint point) {
    if (m_hCursor != nullptr && IsOnWheel(point)) {
        SetCursor(m_hCursor);
        return TRUE;
    }
    return FALSE;
}

int CAIFortuneZodiac::SectorFromOffset(int dx, int dy) {
    // 0 degrees points right; sector 0 spans -105 to -75 degrees.
    double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi + 105.0;
    if (angle > 360.0) {
        angle -= 360.0;
    }
    if (angle < 0.0) {
        angle += 360.0;
    }
    return std::min(static_cast<int>(angle / 30.0), kSectorCount - 1);
}

float CAIFortuneZodiac::RotationToTop(int sector) {
    // The shorter way round: clockwise for the left half.
    return sector > kSectorCount / 2 ? static_cast<float>((kSectorCount - sector) * 30)
                                     : -static_cast<float>(sector * 30);
}

BOOL CAIFortuneZodiac::OnControlLButtonDown(UINT, CPoint point) {
    if (m_fRotation != 0.0f || !IsOnWheel(point)) {
        return FALSE;
    }
    const int dx = point.x - (m_rc.left + m_rc.right) / 2;
    const int dy = point.y - (m_rc.top + m_rc.bottom) / 2;
    const int sector = SectorFromOffset(dx, dy);
    // Set before the message goes out, so a handler already sees the turn as begun. Sector 0 needs
    // no turn and leaves the wheel free for the next click, but it is reported all the same.
    m_fRotation = RotationToTop(sector);
    SendMessage(kSectorMessage, static_cast<WPARAM>(sector), 0);
    return TRUE;
}

// ---- Animation ----------------------------------------------------------------------

void CAIFortuneZodiac::OnTimer(UINT) {
    StepHalo();
    StepRotation();
    UpdateControl(TRUE, TRUE);
}

void CAIFortuneZodiac::StepHalo() {
    // From 255 in steps of 10 the alpha falls to 55 and then 45, where the sign flips; it climbs
    // back through the same values and flips again at 255.
    m_nHaloAlpha += m_nHaloAlphaStep;
    if (m_nHaloAlpha <= kHaloAlphaFloor || m_nHaloAlpha >= m_nHaloAlphaMax) {
        m_nHaloAlphaStep = -m_nHaloAlphaStep;
    }
}

void CAIFortuneZodiac::StepRotation() {
    // The turns are multiples of 30 and the step is 5, so the remainder lands on exactly 0.0f. A
    // step that does not divide 30 would overshoot and swing back and forth, and clicks would stay
    // locked out.
    if (m_fRotation > 0.0f) {
        m_fAngle += m_fRotationStep;
        if (m_fAngle > 360.0f) {
            m_fAngle = m_fRotationStep;
        }
        m_fRotation -= m_fRotationStep;
    } else if (m_fRotation < 0.0f) {
        m_fAngle -= m_fRotationStep;
        // Keeps the angle between 0 and 360: from 0 a step back gives -5, which becomes 355.
        if (m_fAngle < 0.0f) {
            m_fAngle = 360.0f - m_fRotationStep;
        }
        m_fRotation += m_fRotationStep;
    }
}
