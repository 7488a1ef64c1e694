/*
 * Implements a check box control that keeps its behaviour in m_state: mouse, key, focus and
 * disable calls are forwarded there, and painting reads the frame index and look back from it.
 * Attributes are offered to the base class first and taken here only if it fails them. When the
 * built-in skin is chosen, DrawDefaultSkin paints six cells into m_pImage with the colours of that
 * moment, so RefreshSkin has to run it again after a theme change.
 */
#include "ui/controls/DuiCheckButton.h"

#include <memory>

#include "core/color/Color.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Numeric.h"
#include "ui/controls/CheckFrames.h"
#include "ui/toolkit/DuiAttributeGrammar.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiDrawShape.h"

namespace {

DuiControlRegistration<CDuiCheckButton> g_checkButtonSlot(DuiControlTable::Builtin);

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
    // Both codes count as success under the hr >= 0 tests; 1 marks a value set while loading, 0
    // one set later.
    const HRESULT done = loading ? 1 : 0;
    if (name == L"check") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Only the exact text "true" checks the box; any other value that is not empty, such as
        // "1" or "TRUE", unchecks it.
        SetCheck(value == L"true");
        return done;
    }
    if (m_state.SetLookAttribute(name, value) >= 0) {
        return 1;
    }
    if (name == L"custom_skin") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Whatever the name, a check box has one built-in skin.
        m_state.m_strCustomSkin = value;
        DrawDefaultSkin();
        return done;
    }
    return E_FAIL;
}

BOOL CDuiCheckButton::SetCheck(BOOL checked) {
    return m_state.SetCheck(checked);
}

// ---- Mouse and keys ------------------------------------------------------------------------------

BOOL CDuiCheckButton::OnControlMouseMove(UINT, CPoint point) {
    return m_state.OnMouseMove(point);
}

BOOL CDuiCheckButton::OnControlLButtonDown(UINT, CPoint point) {
    return m_state.OnLButtonDown(point);
}

BOOL CDuiCheckButton::OnControlLButtonUp(UINT, CPoint point) {
    // The toggle is handed over as a callback, so m_state decides whether this release counts as a
    // click before the value flips.
    return m_state.OnLButtonUp(point, [this] { m_state.m_bChecked = !m_state.m_bChecked; });
}

BOOL CDuiCheckButton::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    if (!m_state.IsToggleKey(key, modifier)) {
        return FALSE;
    }
    SetCheck(!m_state.m_bChecked);
    // Sent after SetCheck and filled from m_state, so the handler gets the value the control
    // really holds, not the one asked for.
    SendMessage(MSG_CHECK_CHANGE, 0, m_state.m_bChecked);
    return TRUE;
}

// ---- State -----------------------------------------------------------------------------------------

void CDuiCheckButton::SetDisable(BOOL disabled) {
    // Brought to exactly TRUE or FALSE so that the comparison below holds: a caller passing 5
    // would otherwise look like a change from TRUE.
    disabled = disabled ? TRUE : FALSE;
    if (disabled == m_bIsDisable) {
        return;
    }
    m_bIsDisable = disabled;
    m_state.ShowDisabledChange(m_rc);
}

BOOL CDuiCheckButton::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    return m_state.TakeFocus(focus, m_bIsVisible && !m_bIsDisable);
}

void CDuiCheckButton::RefreshSkin() {
    if (!m_state.m_strCustomSkin.IsEmpty()) {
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
        // The inner block ends this object's life, and with it all drawing on the bitmap, before
        // the bitmap is handed to m_pImage.
        Gdiplus::Graphics graphics(skin.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        const Gdiplus::ARGB outline[3] = {CColor(L"標誌 Icon/Default").GetColor(),
                                          CColor(L"標誌 Icon/Hover").GetColor(),
                                          CColor(L"標誌 Icon/Disabled").GetColor()};
        const Gdiplus::ARGB filled[3] = {CColor(L"標誌 Icon/Focused").GetColor(), outline[1], outline[2]};
        const Gdiplus::ARGB mark = CColor(L"標誌 Icon/On_Primary").GetColor();
        for (int frame = 0; frame < kCheckFrameCount; ++frame) {
            // A 17 pixel box with a margin of 4 on each side of its cell: frame 2 starts at 50, so
            // its box runs from 54 to 71.
            const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(frame * kCell + 4), 4, 17, 17);
            const bool checked = frame == 2 || frame == 4 || frame == 5;
            // Picks the colour index: 0 normal, 1 hover, 2 disabled. The frames thus run
            // unchecked, unchecked hover, checked, unchecked disabled, checked hover, checked
            // disabled; frame 4 is checked with look 1.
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
    // The control owns its image, so the old one is freed before the pointer is replaced. The size
    // stored next is that of one cell, not of the whole strip.
    delete m_pImage;
    m_pImage = skin.release();
    m_sizeImage = SIZE{kCell, kCell};
    SetUpdate(FALSE);
}

void CDuiCheckButton::DrawControl(CDC& dc, CRect) {
    CheckTitleLook look;
    look.textColor = m_state.m_clrText.GetColor();
    look.focusFrame = m_state.m_bFocus && m_state.m_bShowFocus;
    DrawCheckControl(dc, *this, m_rc,
                     CheckFrameCache{m_memDC, m_bUpdate, m_nDCWidth, m_nDCHeight, m_state.m_lookRendered},
                     m_state.m_nFrameIndex, look);
}
