#pragma once
// The memory DC of a sliding or scrolled widget's content that holds only
// the part its target shows. The widget draws into it in content
// coordinates as it would into a picture of the whole content (a viewport
// origin maps them into the small picture), and copies it to the target
// from the same coordinates: pixels outside the picture read as they did
// past the end of a whole picture. A content far wider than a bitmap may be
// thus still draws what shows, in time and memory of the shown part.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/ScratchPicture.h"

class CShownContentDC {
public:
    // `control` copies the content to the target's area `view` large at the
    // control's top left corner, target point p showing content point
    // p + `shift`. `extent` (content coordinates) is what a picture of the
    // whole content held; content outside it is never shown.
    CShownContentDC(CDC& target, CControlBase& control, CSize view, CPoint shift, const CRect& extent)
        : m_held(HeldPart(target, control, view, shift, extent)) {
        m_dc.CreateCompatibleDC(&target);
        // Made at every draw: over scratch memory reused from draw to draw.
        m_scratch.MakeBitmap(m_bitmap, target, m_held.Width(), m_held.Height());
        m_previous = m_dc.SelectObject(static_cast<CGdiObject*>(&m_bitmap));
        m_dc.SetViewportOrg(-m_held.left, -m_held.top);
    }
    ~CShownContentDC() {
        m_dc.SelectObject(m_previous);
        m_dc.DeleteDC();
        m_bitmap.DeleteObject();
    }
    CShownContentDC(const CShownContentDC&) = delete;
    CShownContentDC& operator=(const CShownContentDC&) = delete;

    CDC& Dc() { return m_dc; }
    // The content the picture holds (at least one pixel).
    const CRect& Held() const { return m_held; }

    // The content the target shows of `view` (see above) within `extent`;
    // when none, one pixel just before the view's content, which the copy
    // to the view never reaches.
    static CRect HeldPart(CDC& target, CControlBase& control, CSize view, CPoint shift, const CRect& extent) {
        // A view narrower than nothing (a widget smaller than its scroll
        // bar) is copied mirrored from the content beside it: the whole
        // picture, as before.
        if (view.cx < 0 || view.cy < 0) {
            return extent;
        }
        const RECT rc = control.GetRect();
        const CRect shown = control.GetShownPart(target, view);
        const std::int64_t left = std::int64_t{rc.left} + shift.x;
        const std::int64_t top = std::int64_t{rc.top} + shift.y;
        const CRect content(Clamped(left + shown.left), Clamped(top + shown.top), Clamped(left + shown.right),
                            Clamped(top + shown.bottom));
        CRect held;
        if (shown.IsRectEmpty() || !held.IntersectRect(&content, &extent)) {
            const int x = Clamped(left - 1);
            const int y = Clamped(top - 1);
            return CRect(x, y, x + 1, y + 1);
        }
        return held;
    }
    // A whole picture's extent: `width` by `height` from the origin, as
    // large as a bitmap was asked to be (at least 1 by 1).
    static CRect Extent(std::int64_t width, std::int64_t height) {
        return CRect(0, 0, Clamped(std::max<std::int64_t>(width, 1)),
                     Clamped(std::max<std::int64_t>(height, 1)));
    }

private:
    static int Clamped(std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
    }

    CRect m_held;
    CScratchPicture m_scratch;  // outlives the bitmap over it
    CDC m_dc;
    CBitmap m_bitmap;
    CGdiObject* m_previous = nullptr;
};
