#include "ui/controls/DuiCheckButton.h"

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/CheckFrames.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"

namespace {

DuiControlRegistration<CDuiCheckButton> g_checkButtonSlot(DuiControlTable::Builtin);

constexpr UINT kSpace = 32;
constexpr UINT MSG_CHECK_CHANGE = 4;

}  // namespace

CDuiCheckButton::CDuiCheckButton(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    m_bTabStop = TRUE;
    m_uVAlignment = 0x1000;
    m_nImagePicCount = kCheckFrameCount;
}

BOOL CDuiCheckButton::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"chkbtn") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiCheckButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    const HRESULT done = loading ? 1 : 0;
    if (name == L"check") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        SetCheck(value == L"true");
        return done;
    }
    if (name == L"crtext") {
        m_clrText = ParseColor(value, m_clrText.GetColor());
        return 1;
    }
    if (name == L"showfocus") {
        m_bShowFocus = ParseBoolValue(value) ? TRUE : FALSE;
        return 1;
    }
    if (name == L"custom_skin") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Whatever the name, a check box has one built-in skin.
        m_strCustomSkin = value;
        DrawDefaultSkin();
        return done;
    }
    return E_FAIL;
}

BOOL CDuiCheckButton::SetCheck(BOOL checked) {
    if (m_bIsDisable) {
        return m_bChecked;
    }
    const BOOL changed = (checked ? TRUE : FALSE) != m_bChecked;
    m_bChecked = checked ? TRUE : FALSE;
    m_nFrameIndex = CheckFrameIndex(m_bChecked, false, false);
    if (changed) {
        UpdateControl(FALSE);
    }
    return m_bChecked;
}

BOOL CDuiCheckButton::ShowFrame(int frame) {
    if (frame == m_nFrameIndex) {
        return FALSE;
    }
    m_nFrameIndex = frame;
    UpdateControl(FALSE);
    return TRUE;
}

// ---- Mouse and keys ------------------------------------------------------------------------------

BOOL CDuiCheckButton::OnControlMouseMove(UINT, CPoint point) {
    if (m_bIsDisable || m_bPressed) {
        return FALSE;
    }
    return ShowFrame(CheckFrameIndex(m_bChecked, PtInRect(point), false));
}

BOOL CDuiCheckButton::OnControlLButtonDown(UINT, CPoint point) {
    if (m_bIsDisable || !PtInRect(point)) {
        return FALSE;
    }
    m_bPressed = TRUE;
    if (m_bChecked) {
        m_bFocus = TRUE;
    }
    return ShowFrame(CheckFrameIndex(m_bChecked, true, false));
}

BOOL CDuiCheckButton::OnControlLButtonUp(UINT, CPoint point) {
    if (m_bIsDisable) {
        return FALSE;
    }
    const BOOL wasPressed = m_bPressed;
    m_bPressed = FALSE;
    if (!PtInRect(point)) {
        return ShowFrame(CheckFrameIndex(m_bChecked, false, false));
    }
    if (wasPressed) {
        m_bChecked = !m_bChecked;
        SendMessage(MSG_BUTTON_UP, 0, 0);
    }
    return ShowFrame(CheckFrameIndex(m_bChecked, true, false));
}

BOOL CDuiCheckButton::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    const bool shortcut = m_nShortcutKey != 0 && static_cast<int>(key) == m_nShortcutKey &&
                          static_cast<int>(modifier) == m_nShortcutFlag;
    const bool space = key == kSpace && modifier == 0 && m_bFocus;
    if (!shortcut && !space) {
        return FALSE;
    }
    SetCheck(!m_bChecked);
    SendMessage(MSG_CHECK_CHANGE, 0, m_bChecked);
    return TRUE;
}

// ---- State -----------------------------------------------------------------------------------------

void CDuiCheckButton::SetDisable(BOOL disabled) {
    disabled = disabled ? TRUE : FALSE;
    if (disabled == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disabled;
    m_nFrameIndex = CheckFrameIndex(m_bChecked, false, m_bIsDisable);
    InvalidateRect(&m_rc, TRUE);
}

BOOL CDuiCheckButton::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    if (!m_bIsVisible || m_bIsDisable) {
        return FALSE;
    }
    m_bFocus = focus ? TRUE : FALSE;
    UpdateControl(TRUE);
    return TRUE;
}

void CDuiCheckButton::RefreshSkin() {
    if (!m_strCustomSkin.IsEmpty()) {
        DrawDefaultSkin();  // the icon colours follow the theme
    }
    CControlBaseFont::RefreshSkin();
}

// ---- Painting ---------------------------------------------------------------------------------------

void CDuiCheckButton::DrawDefaultSkin() {
    constexpr int kCell = 25;
    auto skin =
        std::make_unique<Gdiplus::Bitmap>(kCell * kCheckFrameCount, kCell, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(skin.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const Gdiplus::ARGB outline[3] = {CColor(L"標誌 Icon/Default").GetColor(),
                                          CColor(L"標誌 Icon/Hover").GetColor(),
                                          CColor(L"標誌 Icon/Disabled").GetColor()};
        const Gdiplus::ARGB filled[3] = {CColor(L"標誌 Icon/Focused").GetColor(), outline[1], outline[2]};
        const Gdiplus::ARGB mark = CColor(L"標誌 Icon/On_Primary").GetColor();
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(frame * kCell + 4), 4, 17, 17);
            const bool checked = frame == 2 || frame == 4 || frame == 5;
            const int look = (frame == 1 || frame == 4) ? 1 : (frame == 3 || frame == 5) ? 2 : 0;
            if (!checked) {
                const Gdiplus::Pen pen(Gdiplus::Color(outline[look]), 1.0f);
                DrawRoundRect(graphics, box, 1, nullptr, &pen);
                continue;
            }
            const Gdiplus::SolidBrush fill{Gdiplus::Color(filled[look])};
            DrawRoundRect(graphics, box, 1, &fill, nullptr);
            Gdiplus::Pen markPen(Gdiplus::Color(mark), 1.0f);
            DrawCheckMark(graphics, Gdiplus::RectF(box.X + 2, box.Y + 4, 13, 9), &markPen);
        }
    }
    delete m_pImage;
    m_pImage = skin.release();
    m_sizeImage = SIZE{kCell, kCell};
    SetUpdate(FALSE);
}

void CDuiCheckButton::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    if (!m_bUpdate || m_nDCWidth != kCheckFrameCount * width || m_nDCHeight != height) {
        PrepareMemDC(dc, kCheckFrameCount * width, height);
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            m_memDC.BitBlt(frame * width, 0, width, height, &dc, m_rc.left, m_rc.top, SRCCOPY);
        }
        CheckTitleLook look;
        look.textColor = m_clrText.GetColor();
        look.focusFrame = m_bFocus && m_bShowFocus;
        RenderCheckFrames(m_memDC, *this, width, height, look);
    }
    dc.BitBlt(m_rc.left, m_rc.top, width, height, &m_memDC, m_nFrameIndex * width, 0, SRCCOPY);
}
