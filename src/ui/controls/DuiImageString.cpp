/*
 * Draws a title as a row of pictures cut from one horizontal strip. The mask attribute fixes both
 * the number of frames and which character each frame stands for; drawing then looks every title
 * character up in the mask and copies the frame at that index. Mask and image may arrive in either
 * order, since the frame size is worked out again when the mask is set.
 */
#include "ui/controls/DuiImageString.h"

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiControlFactory.h"

namespace {
DuiControlRegistration<CDuiImageString> g_imageStringSlot(DuiControlTable::Builtin);
}  // namespace

CDuiImageString::CDuiImageString(HWND hWnd, CDuiObject* parent) : CControlBaseFont(hWnd, parent) {
    SetTitle(L"0");
}

BOOL CDuiImageString::IsClassName(LPCTSTR className) {
    if (className != nullptr && CString(className) == L"imgstr") {
        return TRUE;
    }
    return CControlBaseFont::IsClassName(className);
}

HRESULT CDuiImageString::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CControlBaseFont::SetAttribute(name, value, loading);
    if (hr != E_FAIL) {
        return hr;
    }
    // An empty mask is refused here, which keeps the division by its length below from dividing by
    // zero.
    if (name != L"mask" || value.IsEmpty()) {
        return E_FAIL;
    }
    m_strMask = value;
    // One frame per glyph. An image loaded later is cut by this count when
    // it loads; one already here is cut now.
    SetImageCount(m_strMask.GetLength());
    if (m_pImage != nullptr) {
        // A strip 200 pixels wide with the mask "0123456789" gives frames 20 wide; a remainder is
        // dropped, so 205 also gives 20.
        m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / m_strMask.GetLength();
        m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    }
    SetUpdate(FALSE);
    UpdateControl(TRUE);
    return loading ? 1 : 0;
}

void CDuiImageString::DrawControl(CDC& dc, CRect) {
    const int width = m_rc.right - m_rc.left;
    const int height = m_rc.bottom - m_rc.top;
    DrawFrameStraightPastBudget(0);
    if (PrepareShownFrames(dc)) {
        CopyShownBackground(dc, 0);
        SelectShownFrame(0);
        const int glyphWidth = m_sizeImage.cx;
        const int glyphHeight = m_sizeImage.cy;
        if (m_pImage != nullptr && glyphWidth > 0) {
            // With frames 20 wide, the title "42" takes 40 pixels and, centred in a control 100
            // wide, starts at x 30. Under the mask "0123456789" the "4" is copied from source x 80
            // and the "2" from 40, landing at x 50. A title wider than the control gets a negative
            // start when centred or right-aligned.
            const int textWidth = glyphWidth * m_strTitle.GetLength();
            int x = m_uAlignment == 0x4000 ? (width - textWidth) / 2
                                           : (m_uAlignment == 0x8000 ? width - textWidth : 0);
            const int y = m_uVAlignment == 0x1000 ? (height - glyphHeight) / 2
                                                  : (m_uVAlignment == 0x2000 ? height - glyphHeight : 0);
            Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
            for (int i = 0; i < m_strTitle.GetLength(); ++i) {
                // A character missing from the mask leaves a gap.
                const int frame = m_strMask.Find(m_strTitle[i]);
                if (frame >= 0) {
                    graphics.DrawImage(m_pImage, Gdiplus::Rect(x, y, glyphWidth, glyphHeight),
                                       frame * glyphWidth, 0, glyphWidth, glyphHeight, Gdiplus::UnitPixel,
                                       nullptr);
                }
                x += glyphWidth;
            }
        }
    }
    DrawShownFrame(dc, 0);
}
