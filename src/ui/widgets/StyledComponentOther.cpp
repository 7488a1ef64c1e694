/*
 * Draws two icons, a brush and a pair of windows, from fixed offsets to the frame's corner, so the
 * frame's size does not affect them. SetAttribute stores the glyph code for the states after the
 * base class has refused the key, and Draw picks the helper by that code.
 */
#include "ui/widgets/StyledComponentOther.h"

#include <utility>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/toolkit/DuiDrawShape.h"
#include "ui/widgets/StyledComponentPath.h"

namespace {

// Rewrites the points already in the path, so call it once the path is complete. Positive degrees
// turn clockwise on screen.
void RotatePath(Gdiplus::GraphicsPath& path, Gdiplus::REAL degrees, const Gdiplus::PointF& centre) {
    Gdiplus::Matrix matrix;
    matrix.RotateAt(degrees, centre);
    path.Transform(&matrix);
}

}  // namespace

CStyledComponentOther::CStyledComponentOther(const CString& name, StyledLayoutFunction layout)
    : CStyledComponent(name, std::move(layout)) {}

HRESULT CStyledComponentOther::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    const HRESULT hr = CStyledComponent::SetAttribute(name, value, loading);
    if (hr >= 0) {
        return hr;
    }
    // Layouts spell the key this way.
    if (name == L"ohter") {
        if (value.IsEmpty()) {
            return E_FAIL;
        }
        // Other non-empty words store 0, for which Draw has no branch.
        SetAllStates(m_glyph, value == L"skin" ? 1 : value == L"origin_size" ? 2 : 0);
        return kTaken;
    }
    return E_FAIL;
}

void CStyledComponentOther::Draw(Gdiplus::Graphics& graphics, Gdiplus::RectF frame, enumButtonState state) {
    Gdiplus::Color argb;
    const int index = BeginShape(graphics, frame, state, m_glyph, argb);
    if (index < 0) {
        return;
    }
    if (m_glyph[index] == 1) {
        DrawSkin(graphics, frame, argb);
    } else if (m_glyph[index] == 2) {
        DrawOriginSize(graphics, frame, argb);
    }
}

void CStyledComponentOther::DrawSkin(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r,
                                     const Gdiplus::Color& color) {
    const Gdiplus::REAL x = r.X;
    const Gdiplus::REAL y = r.Y;
    Gdiplus::Pen pen(color, 1.6f);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    const Gdiplus::SolidBrush brush(color);
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    // The centre of the handle's box, which spans x+6 to x+13 and y+9 to y+16. Turning about it
    // leaves the box in place as a diamond.
    const Gdiplus::PointF pivot(x + 9.5f, y + 12.5f);

    // The handle.
    Gdiplus::GraphicsPath handle;
    // Starts at x+3, left of the box, so the top edge overshoots its corner and becomes the
    // projecting end after rotation.
    handle.AddLine(x + 3, y + 9, x + 11, y + 9);
    Arc(handle, x + 11, y + 9, 2, 2, 270, 90);
    Arc(handle, x + 11, y + 14, 2, 2, 0, 90);
    Arc(handle, x + 6, y + 14, 2, 2, 90, 90);
    handle.AddLine(x + 6, y + 14, x + 6, y + 9);
    RotatePath(handle, 45, pivot);
    graphics.DrawPath(&pen, &handle);

    // The ferrule.
    Gdiplus::GraphicsPath ferrule;
    // Three corners only: closing the figure cuts diagonally from lower left to upper right,
    // leaving the lower right half of the box. The 45 degree turn makes that cut level and points
    // the filled half down.
    Arc(ferrule, x + 12, y + 10, 1, 1, 270, 90);
    Arc(ferrule, x + 12, y + 15, 1, 1, 0, 90);
    Arc(ferrule, x + 7, y + 15, 1, 1, 90, 90);
    ferrule.CloseFigure();
    RotatePath(ferrule, 45, pivot);
    graphics.FillPath(&brush, &ferrule);

    // The drop of paint.
    const Gdiplus::PointF drop[3] = {{x + 19, y + 17}, {x + 17, y + 14}, {x + 15, y + 17}};
    // The tip is at y+14 and the base at y+17, one unit below the top of the circle, so the two
    // shapes overlap without a gap. Neither is rotated.
    graphics.FillPolygon(&brush, drop, 3);
    graphics.FillEllipse(&brush, x + 15, y + 16, 4.0f, 4.0f);
}

void CStyledComponentOther::DrawOriginSize(Gdiplus::Graphics& graphics, const Gdiplus::RectF& r,
                                           const Gdiplus::Color& color) {
    const Gdiplus::REAL x = r.X;
    const Gdiplus::REAL y = r.Y;
    const Gdiplus::Pen pen(color, 1.6f);
    // The front window covers x+5 to x+15 and y+9.5 to y+17.5.
    DrawRoundRect(graphics, Gdiplus::RectF(x + 5, y + 9.5f, 10, 8), 1.0f, nullptr, &pen);
    Gdiplus::GraphicsPath back;
    // Only the uncovered part of the rear window is traced: it leaves the front window's top edge
    // at x+8, goes round three corners and ends on its right edge at y+13.5. The arcs are joined
    // by the straight edges AddArc inserts.
    back.AddLine(x + 8, y + 9.5f, x + 8, y + 7.5f);
    Arc(back, x + 8, y + 5.5f, 2, 2, 180, 90);
    Arc(back, x + 16, y + 5.5f, 2, 2, 270, 90);
    Arc(back, x + 16, y + 11.5f, 2, 2, 0, 90);
    back.AddLine(x + 16, y + 13.5f, x + 15, y + 13.5f);
    graphics.DrawPath(&pen, &back);
}
