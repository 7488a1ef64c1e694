#pragma once
// CDuiClipScope: while it lives, whatever is drawn on a DC lands only inside
// a rectangle (and inside the clip the DC had); the DC's clip comes back
// when it ends. A container draws its children, and a control the parts of
// it that would reach past its rectangle, within one: a paint of a part of
// the window then shows there what a paint of the whole window shows.
// UI thread only.

#include "platform/gdi/DC.h"
#include "platform/gdi/WinGdi.h"

class CDuiClipScope {
public:
    CDuiClipScope(CDC& dc, const RECT& rect) : m_dc(dc.GetSafeHdc()) {
        if (m_dc == nullptr) {
            return;
        }
        m_saved = ::CreateRectRgn(0, 0, 0, 0);
        m_hadClip = ::GetClipRgn(m_dc, m_saved) == 1;
        ::IntersectClipRect(m_dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    ~CDuiClipScope() {
        if (m_dc == nullptr) {
            return;
        }
        ::SelectClipRgn(m_dc, m_hadClip ? m_saved : nullptr);
        ::DeleteObject(m_saved);
    }
    CDuiClipScope(const CDuiClipScope&) = delete;
    CDuiClipScope& operator=(const CDuiClipScope&) = delete;

private:
    HDC m_dc = nullptr;
    HRGN m_saved = nullptr;
    bool m_hadClip = false;
};
